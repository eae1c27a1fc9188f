// The demo account set: master data, opening balances, the services every
// bill goes through, and the run over the days.

#include "engine/demo/DemoAccountSet.h"

#include <deque>

#include "engine/admin/SystemSettings.h"
#include "engine/bills/BillChecks.h"
#include "engine/common/Pinyin.h"
#include "engine/data/Codes.h"
#include "engine/data/IndexStatistics.h"
#include "engine/data/TemplateSeed.h"
#include "engine/db/ReadOnly.h"
#include "engine/demo/DemoBusiness.h"
#include "engine/finance/MoneyBillChecks.h"
#include "engine/finance/MoneyBillService.h"
#include "engine/finance/MoneyDocService.h"
#include "engine/masterdata/Banks.h"
#include "engine/masterdata/ClassTrees.h"
#include "engine/masterdata/Employees.h"
#include "engine/masterdata/Goods.h"
#include "engine/masterdata/TradingUnits.h"
#include "engine/masterdata/Warehouses.h"

namespace qm::demo {

namespace {

// Wraps UTF-8 literals, since the Chinese texts here are given as narrow string literals.
QString u(const char* s) { return QString::fromUtf8(s); }

// Customers of the demo: 26 shops, wholesalers and offices.
constexpr int kCustomers = 26;
// The number of goods created for the demo.
constexpr int kGoods = 300;
// The pace of the business without --lines: sales lines on a weekday.
constexpr std::int64_t kSalesLinesPerDay = 26;

// Indexed by warehouse number: 0 is the wholesale warehouse and 1 is the shop's, matching the
// notes createMasterData gives them.
const char* const kWarehouses[] = {"总仓", "门市部仓库"};
// Each row pairs an account code with its name: column 0 becomes the bank account's code and
// column 1 its name.
const char* const kAccounts[][2] = {{"01", "现金"}, {"02", "工商银行基本户"}};

// The table name is concatenated straight into the SQL, so callers pass only fixed identifiers. A
// result that is not a 64-bit integer counts as 0.
std::int64_t countOf(db::Connection& conn, const char* table) {
  return db::inReadOnlyTransaction(conn, [&](db::Transaction& tx) {
    const db::Value v = tx.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    const auto* n = std::get_if<std::int64_t>(&v);
    return n ? *n : std::int64_t(0);
  });
}

// Joins the fault messages with a full-width semicolon, so every fault of a refused bill shows in
// one message.
QString faultsText(const std::vector<bills::BillFault>& faults) {
  QStringList out;
  for (const auto& f : faults) out << f.message;
  return out.join(u'；');
}

}  // namespace

// The first table with any row decides the answer, and each count runs in its own read-only
// transaction.
bool isEmptyAccountSet(db::Connection& conn) {
  // Identifiers from this fixed list only.
  for (const char* table : {"ZLSPINFO", "ZLCUSTOM", "ZLEMPLOYEE", "BUSBILL", "RKBILL", "DBBILL",
                            "PDBILL", "SKFKBILL", "YSYFMONEY", "SZBILL", "INITMONEY"})
    if (countOf(conn, table) > 0) return false;
  return true;
}

DemoSummary fillDemoAccountSet(db::Connection& conn, const DemoOptions& options) {
  // All three checks run before anything is written, so a refused fill leaves the set untouched.
  if (options.months < 0 || options.months > kMaxDemoMonths)
    throw DemoRefused(u("月数必须在 0 到 %1 之间。").arg(kMaxDemoMonths));
  if (options.lines < 0 || options.lines > kMaxDemoLines)
    throw DemoRefused(u("单据行数必须在 0 到 %1 之间。").arg(kMaxDemoLines));
  if (!isEmptyAccountSet(conn))
    throw DemoRefused(u("账套中已有商品、往来单位、职员或单据，演示数据只能填入空账套。"));
  // The business keeps a reference to conn and a copy of options for the whole run.
  DemoBusiness business(conn, options);
  const DemoSummary summary = business.run();
  // The tables were empty when their indexes were built; the command line
  // and the benchmarks read the set without the program's opening.
  if (options.months > 0) data::refreshUnsetIndexStatistics(conn);
  return summary;
}

// The fill runs with forcedWrites off. Afterwards the file is attached once more with forcedWrites
// on, and that connection is dropped at once, whether or not the fill succeeded.
DemoSummary fillDemoAccountSetFile(const QString& databasePath, const DemoOptions& options) {
  db::ConnectParams fast;
  fast.database = databasePath;
  fast.forcedWrites = false;
  // Left empty when the fill throws. It is dereferenced only after the rethrow has been ruled out.
  std::optional<DemoSummary> summary;
  std::exception_ptr failure;
  {
    // The block ends the first connection before the second attach opens the file again.
    std::unique_ptr<db::Connection> conn = db::Connection::attach(fast);
    try {
      summary = fillDemoAccountSet(*conn, options);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  db::ConnectParams safe = fast;
  safe.forcedWrites = true;
  db::Connection::attach(safe);
  // Any failure of the fill surfaces only after the second attach.
  if (failure) std::rethrow_exception(failure);
  return *summary;
}

DemoBusiness::DemoBusiness(db::Connection& conn, const DemoOptions& options)
    : conn_(conn), o_(options), rnd_(options.seed) {
  // An invalid date in the options means the run ends on the current date.
  if (!o_.today.isValid()) o_.today = QDate::currentDate();
  ctx_.formats = o_.formats;
  ctx_.operatorName = o_.operatorName.isEmpty() ? data::kAdminName : o_.operatorName;
  // The run starts the day after the date months back. With months 0, start_ is today + 1, which
  // makes days 0 below.
  start_ = o_.today.addMonths(-o_.months).addDays(1);
}

// w must be 0 or 1, the bounds of kWarehouses. There is no check.
QString DemoBusiness::warehouseName(int w) const { return u(kWarehouses[w]); }
QString DemoBusiness::bankName(int account) const { return u(kAccounts[account][1]); }

DemoSummary DemoBusiness::run() {
  // Names draw from a forked generator, so building the master data does not share a sequence with
  // rnd_.
  DemoRandom names(rnd_.fork());
  goods_ = makeGoods(names, kGoods);
  units_ = makeUnits(names, kCustomers);
  employees_ = makeEmployees(names);
  customers_ = kCustomers;
  // Per goods there are two counts, one per warehouse, kept in step with what audits post in
  // saveBill.
  stock_.assign(goods_.size(), {0, 0});
  prepaid_.assign(units_.size(), Money());
  open_.assign(units_.size(), {});
  for (const DemoGoods& g : goods_) popularityTotal_ += g.popularity;

  // Counts both ends. With months 1, the days run from the day after one month back through today.
  const int days = o_.months > 0 ? int(start_.daysTo(o_.today)) + 1 : 0;
  salesLinesPerDay_ = kSalesLinesPerDay;
  // Sales are about two thirds of all lines; the rest follows from them.
  if (o_.lines > 0 && days > 0) salesLinesPerDay_ = std::max<std::int64_t>(1, o_.lines * 64 / 100 / days);

  if (o_.progress) o_.progress(u("正在建立基础资料..."), 0);
  // Master data and openings are dated and stamped on the day before the business begins.
  day_ = start_.addDays(-1);
  nextStamp();
  createMasterData();
  summary_.from = start_;
  summary_.to = o_.today;
  // Months 0 creates master data only, and the summary carries no date range.
  if (days == 0) {
    summary_.from = summary_.to = QDate();
    return summary_;
  }
  {
    // Opening balances and opening stock commit together: a refusal in either rolls both back when
    // tx is destroyed.
    db::Transaction tx(conn_);
    createOpenings(tx);
    openingStock(tx);
    tx.commit();
  }
  // A total of lines asked for: the sales pace of the days left is set from
  // the lines the last week made per line of sales planned (stock running
  // out, restocking, returns and transfers change that share with the size
  // of the business; a week holds every kind of day).
  std::deque<std::pair<std::int64_t, std::int64_t>> week;  // (pace, lines made) a day
  for (int i = 0; i < days; ++i) {
    day_ = start_.addDays(i);
    stampSeq_ = 0;
    const std::int64_t linesBefore = summary_.lines;
    // Each day is its own transaction. A DemoRefused thrown inside rolls back only that day's
    // bills, and earlier days stay committed.
    db::Transaction tx(conn_);
    runDay(tx, day_, i);
    if (i == days - 1) drafts(tx);
    tx.commit();
    // Keeps a window of the last seven days' pace and the lines actually made.
    week.emplace_back(salesLinesPerDay_, summary_.lines - linesBefore);
    if (week.size() > 7) week.pop_front();
    std::int64_t paces = 0, made = 0;
    for (const auto& [pace, lines] : week) paces += pace, made += lines;
    if (o_.lines > 0 && made > 0 && i + 1 < days) {
      const std::int64_t left = std::max<std::int64_t>(0, o_.lines - summary_.lines);
      // Example: the window's paces sum to 182 and it made 280 lines, with 5000 lines left over 50
      // days. The new pace is 5000 * 182 / 280 / 50 = 65.
      salesLinesPerDay_ =
          std::max<std::int64_t>(1, left * paces / made / std::int64_t(days - i - 1));
    }
    // Reports on the first of each month and on the last day. Day index 49 of 100 reports 50
    // percent.
    if (o_.progress && (day_.day() == 1 || i == days - 1))
      o_.progress(u("正在生成演示单据：%1 ...").arg(day_.toString(QStringLiteral("yyyy-MM"))),
                  int(std::int64_t(i + 1) * 100 / days));
  }
  return summary_;
}

void DemoBusiness::nextStamp() {
  // Bills of a day are entered from half past eight, a few minutes apart.
  ctx_.enteredAt = QDateTime(day_, QTime(8, 30)).addSecs(std::int64_t(stampSeq_++) * 157 % 36000);
}

void DemoBusiness::count(const QString& kind, bool draft) {
  ++summary_.bills;
  ++summary_.billsByKind[kind];
  // Drafts also count as bills, so drafts is a subset of bills.
  if (draft) ++summary_.drafts;
}

void DemoBusiness::addOpen(int unit, const QString& code, Money billMoney, Money yhMoney,
                           Money ysMoney, const QString& billMan) {
  finance::OpenBill ob;
  ob.billCode = code;
  ob.dDate = day_;
  ob.billMan = billMan;
  ob.cusCode = units_[size_t(unit)].code;
  ob.cusName = units_[size_t(unit)].name;
  ob.billMoney = billMoney;
  ob.yhMoney = yhMoney;
  // The whole receivable starts unpaid: noMoney equals ysMoney.
  ob.ysMoney = ob.noMoney = ysMoney;
  open_[size_t(unit)].push_back(ob);
}

// Classes come first because employees, units and goods need their class ids. The company contact
// is the first employee, and the warehouse keeper's phone is the fifth employee's.
void DemoBusiness::createMasterData() {
  masterdata::SaveContext sc;
  sc.operatorName = ctx_.operatorName;
  sc.priceFormat = o_.formats.price;
  sc.countFormat = o_.formats.count;
  sc.moneyFormat = o_.formats.money;
  sc.now = ctx_.enteredAt;

  data::CompanyHeader company;
  company.CompanyName = u("杭州泓远商贸有限公司");
  company.CompanyAddr = u("浙江省杭州市拱墅区石祥路288号");
  company.CompanyPhone = QStringLiteral("0571-88231576");
  company.CompanyFax = QStringLiteral("0571-88231577");
  company.CompanyMan = employees_[0].name;
  company.CompanyEmail = QStringLiteral("service@hongyuan-demo.cn");
  company.CompanyURL = QStringLiteral("www.hongyuan-demo.cn");
  company.CompanyNote = u("演示账套：所有单位、商品和单据均为虚构。");
  company.CompanyYB = QStringLiteral("310011");
  admin::saveCompanyHeader(conn_, data::kAdminCode, company);

  auto addClasses = [&](masterdata::ClassTable table, const std::vector<DemoClass>& classes) {
    std::vector<std::int64_t> ids;
    for (const DemoClass& c : classes) {
      // A class's parent is an index into the entries already added, so parents must come before
      // their children. A negative parent is placed under id 0.
      const std::int64_t parent = c.parent < 0 ? 0 : ids[size_t(c.parent)];
      // A class that could not be added stores id 0.
      ids.push_back(masterdata::addClass(conn_, table, parent, c.name).value_or(0));
    }
    return ids;
  };
  goodsClassIds_ = addClasses(masterdata::ClassTable::Goods, goodsClasses());
  unitClassIds_ = addClasses(masterdata::ClassTable::TradingUnit, unitClasses());
  std::vector<DemoClass> depts;
  for (const QString& d : departments()) depts.push_back({d, -1});
  const std::vector<std::int64_t> deptIds = addClasses(masterdata::ClassTable::Employee, depts);

  const QStringList deptNames = departments();
  for (const DemoEmployee& d : employees_) {
    masterdata::Employee e;
    e.code = d.code;
    e.name = d.name;
    e.sex = d.sex;
    e.phone = d.phone;
    e.address = d.address;
    e.joined = start_.addYears(-1).addDays(-int(rnd_.below(900)));
    // A department name missing from departments() would make indexOf return -1.
    e.classId = deptIds[size_t(deptNames.indexOf(d.department))];
    e.imCode = PinyinInitials(d.name);
    masterdata::insertEmployee(conn_, e, sc);
    ++summary_.employees;
  }

  for (int w = 0; w < 2; ++w) {
    masterdata::Warehouse x;
    x.name = warehouseName(w);
    x.address = w == 0 ? u("浙江省杭州市拱墅区石祥路288号仓库区") : u("浙江省杭州市拱墅区石祥路288号一楼");
    x.keeper = handler(4);
    x.phone = employees_[4].phone;
    x.note = w == 0 ? u("批发发货") : u("门市零售");
    masterdata::insertWarehouse(conn_, x, sc);
    ++summary_.warehouses;
  }

  for (int a = 0; a < 2; ++a) {
    masterdata::BankAccount x;
    x.code = QString::fromLatin1(kAccounts[a][0]);
    x.name = bankName(a);
    // The cash account opens with 8000 and the bank account with 350000.
    x.openingBalance = Money::fromInt(a == 0 ? 8000 : 350000);
    x.note = a == 0 ? u("门市收银") : u("工商银行杭州石祥路支行");
    masterdata::insertBankAccount(conn_, x, sc);
    ++summary_.accounts;
  }

  for (const DemoUnit& d : units_) {
    masterdata::TradingUnit x;
    x.code = d.code;
    x.name = d.name;
    x.contact = d.contact;
    x.phone = d.phone;
    x.address = d.address;
    x.bank = d.bank;
    x.account = d.account;
    x.taxNo = d.taxNo;
    x.classId = unitClassIds_[size_t(d.subClass)];
    x.imCode = PinyinInitials(d.name);
    if (d.advance) x.note = d.customer ? u("预付货款客户") : u("先款后货");
    masterdata::insertTradingUnit(conn_, x, sc);
    ++summary_.units;
  }

  for (const DemoGoods& d : goods_) {
    masterdata::Goods x;
    x.code = d.code;
    x.name = d.name;
    x.brand = d.brand;
    x.modelSize = d.spec;
    x.barcode = d.barcode;
    x.unit = d.unit;
    x.classId = goodsClassIds_[size_t(d.subClass)];
    x.inPrice = d.inPrice;
    x.outPrice = d.outPrice;
    x.low = Money::fromInt(5);
    x.high = Money::fromInt(500);
    x.imCode = masterdata::goodsShortCode(d.name);
    masterdata::insertGoods(conn_, x, sc);
    ++summary_.goods;
  }
}

void DemoBusiness::createOpenings(db::Transaction& tx) {
  // Opening receivables of some wholesalers and offices, opening payables of
  // some suppliers, dated the day before the business starts.
  for (size_t i = 0; i < units_.size(); ++i) {
    const DemoUnit& d = units_[i];
    // Retail units never get an opening balance. Of the rest, customers pass chance(45) and
    // suppliers chance(50).
    if (d.retail || !rnd_.chance(d.customer ? 45 : 50)) continue;
    finance::MoneyDoc doc;
    doc.kind = d.customer ? finance::MoneyDocKind::YS : finance::MoneyDocKind::YF;
    doc.dDate = day_;
    doc.billMan = handler(5);
    doc.cusCode = d.code;
    doc.cusName = d.name;
    // Customers owe 2000 to 15000 and suppliers are owed 5000 to 30000, always a multiple of 10.
    doc.billMoney = Money::fromInt(rnd_.between(d.customer ? 200 : 500, d.customer ? 1500 : 3000) * 10);
    doc.billNote = u("上年结转欠款");
    // The document is saved without audit, but it is still recorded as open for later receipts and
    // payments.
    const QString code = saveMoneyDoc(tx, doc, false);
    addOpen(int(i), code, doc.billMoney, Money(), doc.billMoney, doc.billMan);
  }
}

// ---- the services every bill goes through ----

bills::Bill DemoBusiness::newBill(bills::BillKind kind, const QString& handlerName, int warehouse) {
  // Every new bill advances the entry stamp, so bills of a day get increasing times.
  nextStamp();
  bills::Bill b;
  b.header.kind = kind;
  b.header.dDate = day_;
  b.header.billMan = handlerName;
  // A negative warehouse leaves ckName empty, for bills that name their warehouses elsewhere.
  if (warehouse >= 0) b.header.ckName = warehouseName(warehouse);
  return b;
}

void DemoBusiness::setPartner(bills::Bill& bill, int unit) {
  const DemoUnit& d = units_[size_t(unit)];
  bill.header.cusCode = d.code;
  bill.header.cusName = d.name;
  bill.header.cusAddr = d.address;
  bill.header.cusPhone = d.phone;
  bill.header.cusMan = d.contact;
}

void DemoBusiness::addLine(db::Transaction& tx, bills::Bill& bill, int g, std::int64_t qty,
                           std::optional<Money> price) {
  const bills::BillKind kind = bill.header.kind;
  // Transfer bills (DB) look goods up in the outgoing warehouse. Every other kind uses the bill's
  // own warehouse.
  const QString ck = kind == bills::BillKind::DB ? bill.header.outCk : bill.header.ckName;
  std::optional<bills::BillLine> line =
      bills::lineForGoods(tx, kind, ck, goods_[size_t(g)].code, o_.formats, fill_);
  if (!line) throw DemoRefused(u("商品【%1】不存在。").arg(goods_[size_t(g)].code));
  if (kind == bills::BillKind::PD) {
    // Stock-count bills (PD) set the counted quantity and ignore price.
    line->spPdQty = Money::fromInt(qty);
  } else {
    line->spQty = Money::fromInt(qty);
    // The price is rounded to the price format before recalcLine computes the line's amounts.
    if (price) line->spPrice = o_.formats.asPrice(*price);
  }
  // Line numbers are 1-based and follow the order in which lines are added.
  line->sh = int(bill.lines.size()) + 1;
  bills::recalcLine(*line, kind, o_.formats, false);
  bill.lines.push_back(*line);
}

QString DemoBusiness::saveBill(db::Transaction& tx, bills::Bill& bill, bool audit) {
  using bills::BillKind;
  // Totals are computed before the code is drawn and the checks run, since the checks read the
  // header amounts.
  bills::recalcTotals(bill, o_.formats);
  // The code the form shows before the save (the save draws it again).
  const bills::BillKindInfo& info = bills::billKindInfo(bill.header.kind);
  bill.header.billCode = data::GetBillCode(tx, QLatin1String(info.headerTable),
                                           QStringLiteral("BILLCODE"), QLatin1String(info.prefix),
                                           day_);
  const auto faults = bills::CheckBillInput(tx, bill);
  // Throws out of the day and rolls back its transaction. Nothing of this bill stays.
  if (!faults.empty()) throw DemoRefused(faultsText(faults));
  const QString code = bills::SaveNewBill(tx, bill, ctx_);
  // An unaudited bill counts as a draft.
  count(QString::fromLatin1(bills::billKindInfo(bill.header.kind).code), !audit);
  summary_.lines += std::int64_t(bill.lines.size());
  if (!audit) return code;
  const bills::AuditResult r = bills::AuditBill(tx, bill.header.kind, code, ctx_);
  if (!r.ok()) throw DemoRefused(r.message);
  if (bills::billKindInfo(bill.header.kind).isBusBill) {
    const bills::BillHeader& h = bill.header;
    // The unit index comes from the customer code with its first character dropped, minus 1: code
    // digits 7 give unit 6.
    addOpen(h.cusCode.mid(1).toInt() - 1, code, h.billMoney, h.yhMoney, h.ysMoney, h.billMan);
  }
  // The stock as the audit posted it.
  const BillKind k = bill.header.kind;
  // Any warehouse other than the second one counts as warehouse 0.
  const int w = bill.header.ckName == warehouseName(1) ? 1 : 0;
  for (const bills::BillLine& l : bill.lines) {
    // Lines whose goods code does not map into goods_ are skipped.
    int g = l.spCode.mid(1).toInt() - 1;
    if (g < 0 || g >= int(goods_.size())) continue;
    // PD lines may carry no spQty; they then count as zero.
    const std::int64_t q = (k == BillKind::PD ? l.spQty.value_or(Money()) : *l.spQty).raw() / 10000;
    auto& s = stock_[size_t(g)];
    switch (k) {
      // Sales, purchase returns and issues take stock out. Sales returns, purchases, receipts and
      // counts add it.
      case BillKind::XS: case BillKind::TH: case BillKind::CK: s[size_t(w)] -= q; break;
      case BillKind::XT: case BillKind::JH: case BillKind::RK: case BillKind::PD: s[size_t(w)] += q; break;
      case BillKind::DB: {
        const int in = bill.header.inCk == warehouseName(1) ? 1 : 0;
        // A transfer adds to the incoming warehouse and takes the same amount from the other one.
        s[size_t(in)] += q;
        s[size_t(1 - in)] -= q;
        break;
      }
    }
  }
  return code;
}

QString DemoBusiness::saveMoneyBill(db::Transaction& tx, finance::MoneyBill& bill, bool audit) {
  nextStamp();
  bill.header.billCode =
      data::GetBillCode(tx, QStringLiteral("SKFKBILL"), QStringLiteral("BILLCODE"),
                        QLatin1String(finance::moneyBillKindInfo(bill.header.kind).prefix), day_);
  auto faults = finance::CheckMoneyBillInput(tx, bill, o_.formats);
  // Settlement offers are checked only when the input itself has no faults.
  if (faults.empty()) faults = finance::checkSettledBillsOffered(tx, bill);
  if (!faults.empty()) {
    QStringList m;
    for (const auto& f : faults) m << f.message;
    throw DemoRefused(m.join(u'；'));
  }
  const QString code = finance::SaveNewMoneyBill(tx, bill, ctx_);
  // As with goods bills, an unaudited money bill counts as a draft.
  count(QString::fromLatin1(finance::moneyBillKindInfo(bill.header.kind).code), !audit);
  if (audit) {
    const bills::AuditResult r = finance::AuditMoneyBill(tx, bill.header.kind, code, ctx_);
    if (!r.ok()) throw DemoRefused(r.message);
  }
  return code;
}

QString DemoBusiness::saveMoneyDoc(db::Transaction& tx, finance::MoneyDoc& doc, bool audit) {
  nextStamp();
  const finance::MoneyDocKindInfo& info = finance::moneyDocKindInfo(doc.kind);
  doc.billCode = data::GetBillCode(tx, QLatin1String(info.table), QStringLiteral("BILLCODE"),
                                   QLatin1String(info.prefix), day_);
  if (const auto f = finance::CheckMoneyDocInput(tx, doc, doc.billMoney.toString(), true))
    throw DemoRefused(f->message);
  const QString code = finance::SaveNewMoneyDoc(tx, doc, ctx_);
  // Only a kind that needs an audit counts as a draft when saved without one. Kinds without an
  // audit never count as drafts.
  count(QString::fromLatin1(info.code), audit ? false : info.audited);
  if (audit && info.audited) {
    const bills::AuditResult r = finance::AuditMoneyDoc(tx, doc.kind, code, ctx_);
    if (!r.ok()) throw DemoRefused(r.message);
    // An empty customer code gives -1, so no unit's prepaid total changes.
    const int unit = doc.cusCode.isEmpty() ? -1 : doc.cusCode.mid(1).toInt() - 1;
    // Only audited RS and RF documents add their amount to the unit's prepaid total.
    if (unit >= 0 && (doc.kind == finance::MoneyDocKind::RS || doc.kind == finance::MoneyDocKind::RF))
      prepaid_[size_t(unit)] += doc.billMoney;
  }
  return code;
}

}  // namespace qm::demo
