// The days of the demo business: sales and returns, purchases when stock
// runs low, transfers to the shop, other stock bills, month-end stocktakes,
// receipts and payments on each unit's terms, advances, income and expense.

#include <set>

#include "engine/data/Codes.h"
#include "engine/demo/DemoBusiness.h"
#include "engine/finance/MoneyBillService.h"

namespace qm::demo {

using bills::BillKind;

namespace {

// Turns a UTF-8 literal into a QString; every Chinese note, fee type and in/out type in this file
// goes through it.
QString u(const char* s) { return QString::fromUtf8(s); }

// Warehouse indexes: they pick the column of a goods' two-element stock row and are the warehouse
// argument of newBill, except for transfers, which pass -1 and name both warehouses.
constexpr int kMain = 0, kShop = 1;
// Roles: the index of the employee in makeEmployees().
constexpr int kManager = 0, kSales1 = 1, kBuyer = 3, kKeeper = 4, kAccountant = 5;
// Upper bound on recentSales_ and recentPurchases_; once it is passed, the oldest remembered line
// is dropped, so returns only draw on the latest 300 lines.
constexpr size_t kRemembered = 300;
// Stock bills with more goods than this are split into several bills of at most 25 lines each.
constexpr size_t kMaxLinesPerBill = 25;

// The amount with its cents dropped: what a customer's "抹零" leaves off.
Money cents(Money m) { return Money::fromRaw(m.raw() % 10000); }

// Multiplies by percent hundredths: percentOf(m, 95) is 95 % of m, and percentOf(m, 104) is 4 %
// above it.
Money percentOf(Money m, int percent) { return m * Money::fromScaled(percent, -2); }

}  // namespace

// Share of the daily sales lines (popularity / popularityTotal_) times the mean quantity of a line
// ((1 + maxQty) / 2, the mean of between(1, maxQty)) times 1000, which folds into the factor 500.
// Example: 100 lines a day, popularity 5 of 100, maxQty 9 gives 100*5*10*500/100 = 25000, i.e. 25
// units a day.
std::int64_t DemoBusiness::demand1000(int g) const {
  const DemoGoods& d = goods_[size_t(g)];
  return salesLinesPerDay_ * d.popularity * (1 + d.maxQty) * 500 / popularityTotal_;
}

// Weighted draw by popularity: with popularities 3, 5, 2 and r = 6, the first step leaves 3 and
// the second leaves -2, so goods 1 is chosen. The final return is reached only if popularityTotal_
// exceeds the sum of the popularities.
int DemoBusiness::pickGoods() {
  std::int64_t r = std::int64_t(rnd_.below(std::uint64_t(popularityTotal_)));
  for (size_t g = 0; g < goods_.size(); ++g) {
    r -= goods_[g].popularity;
    if (r < 0) return int(g);
  }
  return int(goods_.size()) - 1;
}

// Runs one day's work in a fixed order, so the same seed draws the same numbers. Sales come first,
// so returns can see today's sales and restock sees today's shortfall. Both settlements run after
// the day's bills. The stocktake comes last, so it counts the stock after every movement of the
// month's final day.
void DemoBusiness::runDay(db::Transaction& tx, const QDate& day, int dayIndex) {
  const int dow = day.dayOfWeek();
  // Sunday sells half and Saturday 80 % of the usual pace, then a ±20 % swing is applied, with at
  // least one line. Example: 200 lines on a Saturday gives 160, and a draw of 90 gives 144.
  std::int64_t target = salesLinesPerDay_ * (dow == 7 ? 50 : dow == 6 ? 80 : 100) / 100;
  target = std::max<std::int64_t>(1, target * rnd_.between(80, 120) / 100);
  // Advances come on each first of the month, and also on the first day of business when it is not
  // the 1st.
  if (day.day() == 1 || dayIndex == 0) advances(tx);
  sales(tx, target);
  // About one return per hundred target lines, plus one more a quarter of the time.
  const std::int64_t returns = target / 100 + (rnd_.chance(25) ? 1 : 0);
  for (std::int64_t i = 0; i < returns; ++i) salesReturn(tx);
  if (dow != 7) restock(tx);
  if (dow == 1 || dow == 4) transfers(tx);
  if (rnd_.chance(10)) purchaseReturn(tx);
  if (dow == 3 && rnd_.chance(60)) otherIn(tx);
  if (dow == 5 && rnd_.chance(60)) otherOut(tx);
  settle(tx, dayIndex, true);
  settle(tx, dayIndex, false);
  incomeAndExpense(tx);
  // The next day falls in another month, so this is the month's last day.
  if (day.addDays(1).month() != day.month()) {
    stocktake(tx, kMain);
    stocktake(tx, kShop);
  }
}

// The loop runs one step past the last goods. That extra step flushes the unfinished bill, so 60
// goods give bills of 25, 25 and 10 lines. The main warehouse starts with 30 days of demand plus
// 10 units; the shop starts with 3 days plus 4.
void DemoBusiness::openingStock(db::Transaction& tx) {
  // What the shelves held the day before: "其它入库" of the opening stock.
  for (int w = kMain; w <= kShop; ++w) {
    bills::Bill b;
    for (int g = 0; g <= int(goods_.size()); ++g) {
      // Checked before a line is added: a bill is saved once it holds 25 lines, or at the extra
      // step if it holds any.
      if (b.lines.size() >= kMaxLinesPerBill || (g == int(goods_.size()) && !b.lines.empty())) {
        saveBill(tx, b);
        b.lines.clear();
      }
      if (g == int(goods_.size())) break;
      if (b.lines.empty()) {
        b = newBill(BillKind::RK, handler(kKeeper), w);
        b.header.inOutType = u("其它入库");
        b.header.billNote = u("期初库存");
      }
      const std::int64_t q = w == kMain ? demand1000(g) * 30 / 1000 + 10 : demand1000(g) * 3 / 1000 + 4;
      addLine(tx, b, g, q, goods_[size_t(g)].inPrice);
    }
  }
}

// Adds bills until the day's line target is reached. Customers are units_[0, customers_). Retail
// customers buy from the shop with cash and pick up the goods themselves; other customers buy from
// the main warehouse by transfer with delivery. Customers of sub-class 3 are served by the
// manager; the rest alternate between the two sales staff by c % 2.
void DemoBusiness::sales(db::Transaction& tx, std::int64_t targetLines) {
  static const QString kSelf = u("自提"), kDeliver = u("送货上门");
  static const QString kCash = u("现金"), kTransfer = u("转账");
  std::int64_t lines = 0;
  while (lines < targetLines) {
    const int c = int(rnd_.below(std::uint64_t(customers_)));
    const DemoUnit& d = units_[size_t(c)];
    const int w = d.retail ? kShop : kMain;
    bills::Bill b = newBill(BillKind::XS, handler(d.subClass == 3 ? kManager : kSales1 + c % 2), w);
    setPartner(b, c);
    b.header.shType = d.retail ? kSelf : kDeliver;
    b.header.moneyType = d.retail ? kCash : kTransfer;
    // Lines per bill: retail 1–4, sub-class 1 (wholesale) 3–8, others 2–6.
    const int n = d.retail ? rnd_.between(1, 4) : d.subClass == 1 ? rnd_.between(3, 8) : rnd_.between(2, 6);
    std::set<int> used;
    // At most 3n tries, so goods that are sold out or already on the bill cannot keep the loop
    // going. The set is filled only for goods that are in stock.
    for (int tries = 0; tries < n * 3 && int(b.lines.size()) < n; ++tries) {
      const int g = pickGoods();
      const std::int64_t have = stockOf(g, w);
      if (have <= 0 || !used.insert(g).second) continue;
      const DemoGoods& gd = goods_[size_t(g)];
      const int most = d.retail ? std::max(1, gd.maxQty / 2) : gd.maxQty;
      // A line never asks for more than the warehouse holds. Retail lines are capped at half of
      // maxQty, but at least 1.
      const std::int64_t q = std::min<std::int64_t>(rnd_.between(1, most), have);
      // Wholesalers buy 5 % below the list price.
      addLine(tx, b, g, q, d.subClass == 1 ? percentOf(gd.outPrice, 95) : gd.outPrice);
    }
    // An empty bill still counts as one line, so the loop ends even when most goods are sold out.
    if (b.lines.empty()) {
      ++lines;
      continue;
    }
    // For 30 % of non-retail bills, the totals are recalculated first so billMoney is current.
    // Then the part below raw 10000 is given as a discount, for example raw 12345600 gives a
    // discount of raw 5600. A zero remainder gives no discount.
    if (!d.retail && rnd_.chance(30)) {
      bills::recalcTotals(b, o_.formats);
      if (!cents(b.header.billMoney).isZero())
        bills::setDiscountAmount(b, cents(b.header.billMoney), o_.formats);
    }
    // The bill is saved and audited before its lines are remembered. The goods index comes back
    // from the code after its first character (1-based); the quantity is in whole units; the price
    // is jkPrice when set, otherwise spPrice.
    saveBill(tx, b);
    for (const bills::BillLine& l : b.lines) {
      recentSales_.push_back({c, l.spCode.mid(1).toInt() - 1, w, l.spQty->raw() / 10000,
                              l.jkPrice.value_or(*l.spPrice), day_});
      if (recentSales_.size() > kRemembered) recentSales_.pop_front();
    }
    lines += std::int64_t(b.lines.size());
  }
}

// A remembered sale is taken out whether or not it is returned, so no line is returned twice.
// Sales older than 30 days are only dropped. The return goes back to the same warehouse at the
// sold price, for 1 to min(qty, 3) units.
void DemoBusiness::salesReturn(db::Transaction& tx) {
  if (recentSales_.empty()) return;
  const size_t i = size_t(rnd_.below(recentSales_.size()));
  const Traded t = recentSales_[i];
  recentSales_.erase(recentSales_.begin() + std::ptrdiff_t(i));
  if (t.day.daysTo(day_) > 30) return;
  static const QStringList notes = {u("质量问题退货"), u("包装破损退回"), u("临期商品退回"),
                                    u("订多了，退回部分")};
  bills::Bill b = newBill(BillKind::XT, handler(kSales1 + t.unit % 2), t.warehouse);
  setPartner(b, t.unit);
  b.header.billNote = notes[int(rnd_.below(std::uint64_t(notes.size())))];
  addLine(tx, b, t.goods, rnd_.between(1, int(std::min<std::int64_t>(t.qty, 3))), t.price);
  saveBill(tx, b);
}

// Reorders when the stock in both warehouses falls below 10 days of demand plus 3, ordering up to
// 45 days plus 10. Example: 25 units a day and 200 held is below 253, so it orders 1125 + 10 - 200
// = 935. Orders are grouped by supplier; supplier s is unit customers_ + s.
void DemoBusiness::restock(db::Transaction& tx) {
  std::vector<std::vector<std::pair<int, std::int64_t>>> orders(units_.size());
  for (int g = 0; g < int(goods_.size()); ++g) {
    const std::int64_t have = stockOf(g, kMain) + stockOf(g, kShop);
    const std::int64_t need = demand1000(g);
    if (have >= need * 10 / 1000 + 3) continue;
    orders[size_t(goods_[size_t(g)].supplier)].push_back({g, need * 45 / 1000 + 10 - have});
  }
  for (size_t s = 0; s < orders.size(); ++s) {
    for (size_t first = 0; first < orders[s].size(); first += kMaxLinesPerBill) {
      const int supplier = customers_ + int(s);
      bills::Bill b = newBill(BillKind::JH, handler(kBuyer), kMain);
      setPartner(b, supplier);
      b.header.shType = u("送货上门");
      b.header.moneyType = u("转账");
      for (size_t k = first; k < std::min(orders[s].size(), first + kMaxLinesPerBill); ++k) {
        const int g = orders[s][k].first;
        // Purchase prices move a little from delivery to delivery.
        addLine(tx, b, g, orders[s][k].second,
                percentOf(goods_[size_t(g)].inPrice, rnd_.between(97, 104)));
      }
      // For 40 % of purchase bills, the part below raw 10000 is given as a discount, as for sales.
      if (rnd_.chance(40)) {
        bills::recalcTotals(b, o_.formats);
        if (!cents(b.header.billMoney).isZero())
          bills::setDiscountAmount(b, cents(b.header.billMoney), o_.formats);
      }
      saveBill(tx, b);
      // Purchases always go to the main warehouse; they are remembered for purchaseReturn.
      for (const bills::BillLine& l : b.lines) {
        recentPurchases_.push_back({supplier, l.spCode.mid(1).toInt() - 1, kMain,
                                    l.spQty->raw() / 10000, l.jkPrice.value_or(*l.spPrice), day_});
        if (recentPurchases_.size() > kRemembered) recentPurchases_.pop_front();
      }
    }
  }
}

// Returns at most 2 units, no more than were bought and no more than the main warehouse still
// holds. The remembered line is dropped even when nothing can be returned.
void DemoBusiness::purchaseReturn(db::Transaction& tx) {
  if (recentPurchases_.empty()) return;
  const size_t i = size_t(rnd_.below(recentPurchases_.size()));
  const Traded t = recentPurchases_[i];
  recentPurchases_.erase(recentPurchases_.begin() + std::ptrdiff_t(i));
  const std::int64_t q = std::min<std::int64_t>({t.qty, 2, stockOf(t.goods, kMain)});
  if (q <= 0) return;
  bills::Bill b = newBill(BillKind::TH, handler(kBuyer), kMain);
  setPartner(b, t.unit);
  b.header.billNote = rnd_.chance(50) ? u("来货破损，退回厂家") : u("批次质量问题");
  addLine(tx, b, t.goods, rnd_.between(1, int(q)), t.price);
  saveBill(tx, b);
}

// The shop's target is 3 days of demand plus 4 units, as in the opening stock. Goods are moved
// only when the shop holds less than half of that target, and only as much as the main warehouse
// has. Example: target 79 and shop 30 gives 60 < 79, so 49 units are moved.
void DemoBusiness::transfers(db::Transaction& tx) {
  std::vector<std::pair<int, std::int64_t>> moves;
  for (int g = 0; g < int(goods_.size()); ++g) {
    const std::int64_t target = demand1000(g) * 3 / 1000 + 4;
    const std::int64_t shop = stockOf(g, kShop);
    if (shop * 2 >= target) continue;
    const std::int64_t q = std::min(target - shop, stockOf(g, kMain));
    if (q > 0) moves.push_back({g, q});
  }
  for (size_t first = 0; first < moves.size(); first += kMaxLinesPerBill) {
    bills::Bill b = newBill(BillKind::DB, handler(kKeeper), -1);
    b.header.outCk = warehouseName(kMain);
    b.header.inCk = warehouseName(kShop);
    b.header.billNote = u("门市补货");
    for (size_t k = first; k < std::min(moves.size(), first + kMaxLinesPerBill); ++k)
      addLine(tx, b, moves[k].first, moves[k].second);
    saveBill(tx, b);
  }
}

// Only the first 12 suppliers act as makers; supplier s is matched to brands()[s].
void DemoBusiness::otherIn(db::Transaction& tx) {
  // A maker's promotion goods.
  const int maker = customers_ + int(rnd_.below(12));
  std::vector<int> ofMaker;
  for (int g = 0; g < int(goods_.size()); ++g)
    if (goods_[size_t(g)].brand == brands()[maker - customers_]) ofMaker.push_back(g);
  if (ofMaker.empty()) return;
  bills::Bill b = newBill(BillKind::RK, handler(kKeeper), kMain);
  setPartner(b, maker);
  b.header.inOutType = u("赠品入库");
  b.header.billNote = u("厂家促销赠品");
  const int g = rnd_.pick(ofMaker);
  addLine(tx, b, g, rnd_.between(2, 6), goods_[size_t(g)].inPrice);
  saveBill(tx, b);
}

// A write-off or an internal use of 1–2 units from a random warehouse; it is skipped when that
// goods is out of stock there.
void DemoBusiness::otherOut(db::Transaction& tx) {
  const int w = rnd_.chance(50) ? kMain : kShop;
  const int g = pickGoods();
  if (stockOf(g, w) <= 0) return;
  const bool damaged = rnd_.chance(50);
  bills::Bill b = newBill(BillKind::CK, handler(kKeeper), w);
  b.header.inOutType = damaged ? u("报损出库") : u("领用出库");
  b.header.billNote = damaged ? u("搬运破损") : u("门市陈列样品");
  addLine(tx, b, g, rnd_.between(1, int(std::min<std::int64_t>(2, stockOf(g, w)))));
  saveBill(tx, b);
}

// Picks up to 12 random goods that are in stock, then sorts them back into goods order. The
// counted quantity equals the stock 80 % of the time, is 1 short 10 %, 2 short 5 % and 1 over 5 %,
// and never goes below 0.
void DemoBusiness::stocktake(db::Transaction& tx, int warehouse) {
  std::vector<int> candidates;
  for (int g = 0; g < int(goods_.size()); ++g)
    if (stockOf(g, warehouse) > 0) candidates.push_back(g);
  rnd_.shuffle(candidates);
  if (candidates.size() > 12) candidates.resize(12);
  std::sort(candidates.begin(), candidates.end());
  if (candidates.empty()) return;
  bills::Bill b = newBill(BillKind::PD, handler(kKeeper), warehouse);
  b.header.billNote = u("月末抽盘");
  for (int g : candidates) {
    const int r = int(rnd_.below(100));
    const std::int64_t diff = r < 80 ? 0 : r < 90 ? -1 : r < 95 ? -2 : 1;
    addLine(tx, b, g, std::max<std::int64_t>(0, stockOf(g, warehouse) + diff));
  }
  saveBill(tx, b);
}

// Customers settle receivables (SK) and suppliers, units_[customers_, end), settle payables (FK).
// Retail customers pay on 85 % of days; others pay every payEvery days, shifted by payOffset. Only
// bills dated on or before day_ - payTerm are paid. The scan stops at the first later bill, so the
// open list must be kept in date order.
void DemoBusiness::settle(db::Transaction& tx, int dayIndex, bool customers) {
  const finance::MoneyBillKind kind = customers ? finance::MoneyBillKind::SK : finance::MoneyBillKind::FK;
  const int first = customers ? 0 : customers_;
  const int last = customers ? customers_ : int(units_.size());
  for (int c = first; c < last; ++c) {
    const DemoUnit& d = units_[size_t(c)];
    if (d.retail ? !rnd_.chance(85) : (dayIndex + d.payOffset) % d.payEvery != 0) continue;
    const QDate due = day_.addDays(-d.payTerm);
    std::deque<finance::OpenBill>& open = open_[size_t(c)];
    if (open.empty() || open.front().dDate > due) continue;
    finance::MoneyBill mb;
    finance::MoneyBillHeader& h = mb.header;
    h.kind = kind;
    h.dDate = day_;
    h.billMan = handler(kAccountant);
    h.cusCode = d.code;
    h.cusName = d.name;
    // Retail customers use account 0 with bank code "01"; every other unit uses account 1 with
    // bank code "02".
    const int account = d.retail ? 0 : 1;
    h.bankCode = account == 0 ? QStringLiteral("01") : QStringLiteral("02");
    h.bankName = bankName(account);
    h.billNote = customers ? u("收回货款") : u("支付货款");
    Money total;
    for (const finance::OpenBill& ob : open) {
      if (ob.dDate > due) break;
      finance::MoneyBillLine l;
      if (!finance::fillLineFromOpenBill(kind, ob, l)) continue;
      l.busBillCode = ob.billCode;
      l.sh = int(mb.lines.size()) + 1;
      total += *l.amount;
      mb.lines.push_back(l);
    }
    // Nothing is due, or returns cancel the sales, so there is nothing to pay.
    if (mb.lines.empty() || total <= Money()) continue;
    // Now and then a unit pays only part of its newest bill.
    finance::MoneyBillLine& lastLine = mb.lines.back();
    // Now and then half of the newest line is paid, cut to whole units. Example: raw 3456700 /
    // 20000 gives fromInt(172). The total drops by the unpaid rest.
    if (!d.retail && rnd_.chance(12) && *lastLine.amount > Money::fromInt(2)) {
      const Money part = Money::fromInt(lastLine.amount->raw() / 20000);
      total -= *lastLine.amount - part;
      lastLine.amount = part;
      lastLine.note = u("部分付款");
    }
    // Takes lines from the oldest while their sum still fits the advance balance, then drops the
    // rest. If even the first line does not fit, the bill is paid normally.
    if (d.advance && prepaid_[size_t(c)] > Money()) {
      // Settled from the advance balance: as many bills as it covers.
      Money covered;
      size_t n = 0;
      while (n < mb.lines.size() && covered + *mb.lines[n].amount <= prepaid_[size_t(c)])
        covered += *mb.lines[n++].amount;
      if (n > 0 && covered > Money()) {
        mb.lines.resize(n);
        total = covered;
        h.ysyf = true;
        h.billNote = customers ? u("从预收款中扣除") : u("从预付款中扣除");
        prepaid_[size_t(c)] -= total;
      }
    }
    saveMoneyBill(tx, mb);
    // What the audit settled leaves the open list when settled in full.
    for (const finance::MoneyBillLine& l : mb.lines) {
      for (auto it = open.begin(); it != open.end(); ++it) {
        if (it->billCode != l.busBillCode) continue;
        const bool isReturn = *l.amount < Money();
        const Money settledNow = isReturn ? -*l.amount : *l.amount;
        it->getedMoney += settledNow;
        it->noMoney -= settledNow;
        if (it->noMoney.isZero()) open.erase(it);
        break;
      }
    }
  }
}

// Every advance unit gets one document through account "02": RS for a customer, RF for a supplier.
// Customers pay 3–12 thousand and suppliers 10–30 thousand, times max(1, salesLinesPerDay_ / 26).
// Example: 130 lines a day gives a scale of 5, so a draw of 7 means 35000.
void DemoBusiness::advances(db::Transaction& tx) {
  for (int c = 0; c < int(units_.size()); ++c) {
    const DemoUnit& d = units_[size_t(c)];
    if (!d.advance) continue;
    finance::MoneyDoc doc;
    doc.kind = d.customer ? finance::MoneyDocKind::RS : finance::MoneyDocKind::RF;
    doc.dDate = day_;
    doc.billMan = handler(kAccountant);
    doc.cusCode = d.code;
    doc.cusName = d.name;
    doc.bankCode = QStringLiteral("02");
    doc.bankName = bankName(1);
    const std::int64_t scale = std::max<std::int64_t>(1, salesLinesPerDay_ / 26);
    doc.billMoney = Money::fromInt(std::int64_t(rnd_.between(d.customer ? 3 : 10, d.customer ? 12 : 30)) *
                                   1000 * scale);
    doc.billNote = d.customer ? u("本月预付货款") : u("预付本月货款");
    saveMoneyDoc(tx, doc);
  }
}

// Expenses and income on a calendar: rent on the 1st, wages of 30000–36000 on the 10th, utilities
// and phone on the 15th, freight on 25 % of non-Sundays, office supplies on Mondays, and random
// travel and scrap income.
void DemoBusiness::incomeAndExpense(db::Transaction& tx) {
  auto spend = [&](const char* fee, int account, int amount, const char* note, bool income = false) {
    finance::MoneyDoc doc;
    doc.kind = finance::MoneyDocKind::SZ;
    doc.dDate = day_;
    doc.billMan = handler(kAccountant);
    doc.bankCode = account == 0 ? QStringLiteral("01") : QStringLiteral("02");
    doc.bankName = bankName(account);
    doc.szType = income ? finance::kIncomeType : finance::kExpenseType;
    doc.feeType = u(fee);
    doc.billMoney = Money::fromInt(amount);
    doc.billNote = u(note);
    saveMoneyDoc(tx, doc);
  };
  const int dow = day_.dayOfWeek();
  if (day_.day() == 1) spend("房租", 1, 8000, "门市及仓库本月租金");
  if (day_.day() == 10) spend("工资", 1, rnd_.between(300, 360) * 100, "上月工资");
  if (day_.day() == 15) {
    spend("水电费", 1, rnd_.between(600, 1500), "上月水电费");
    spend("通讯费", 1, rnd_.between(300, 500), "电话及宽带费");
  }
  if (dow != 7 && rnd_.chance(25)) spend("运费", 0, rnd_.between(5, 30) * 10, "送货车辆油费及过路费");
  if (dow == 1) spend("办公费", 0, rnd_.between(50, 400), "办公用品及打印耗材");
  if (rnd_.chance(5)) spend("差旅费", 1, rnd_.between(200, 1200), "外出拜访客户");
  if (rnd_.chance(10)) spend("日常收入", 0, rnd_.between(30, 300), "废旧纸箱回收", true);
}

// Saved with audit off, so these three documents stay drafts. The sales draft skips repeated
// goods, so it holds 1–3 lines. It checks no stock, because nothing is deducted before an audit.
void DemoBusiness::drafts(db::Transaction& tx) {
  // The last day's work still open: a delivery, a purchase and an expense
  // waiting for their audit.
  const int c = int(rnd_.below(std::uint64_t(customers_)));
  bills::Bill xs = newBill(BillKind::XS, handler(kSales1), kMain);
  setPartner(xs, c);
  xs.header.billNote = u("待审核");
  for (int i = 0; i < 3; ++i) {
    const int g = pickGoods();
    if (std::none_of(xs.lines.begin(), xs.lines.end(),
                     [&](const bills::BillLine& l) { return l.spCode == goods_[size_t(g)].code; }))
      addLine(tx, xs, g, rnd_.between(1, 3), goods_[size_t(g)].outPrice);
  }
  saveBill(tx, xs, false);

  const int g = pickGoods();
  bills::Bill jh = newBill(BillKind::JH, handler(kBuyer), kMain);
  // The purchase draft goes to the supplier of the goods it orders.
  setPartner(jh, customers_ + goods_[size_t(g)].supplier);
  jh.header.billNote = u("明日到货");
  addLine(tx, jh, g, rnd_.between(10, 30), goods_[size_t(g)].inPrice);
  saveBill(tx, jh, false);

  finance::MoneyDoc doc;
  doc.kind = finance::MoneyDocKind::SZ;
  doc.dDate = day_;
  doc.billMan = handler(kAccountant);
  doc.bankCode = QStringLiteral("01");
  doc.bankName = bankName(0);
  doc.szType = finance::kExpenseType;
  doc.feeType = u("办公费");
  doc.billMoney = Money::fromInt(rnd_.between(50, 200));
  doc.billNote = u("待审核报销");
  saveMoneyDoc(tx, doc, false);
}

}  // namespace qm::demo
