// The bill commands of quillmar-cli: bill save / audit / unaudit, exec and
// stock. They go through the same engine services as the bill windows.

#include <QFile>
#include <algorithm>
#include <functional>
#include <limits>

#include "BillFile.h"
#include "CliCommands.h"
#include "MoneyBillFile.h"
#include "MoneyDocFile.h"
#include "engine/bills/BillChecks.h"
#include "engine/bills/BillService.h"
#include "engine/bills/StockPosting.h"
#include "engine/common/SysSet.h"
#include "engine/db/Database.h"
#include "engine/finance/MoneyBillService.h"
#include "engine/finance/MoneyDocService.h"

namespace qm::cli {

using namespace qm::bills;

namespace {

// A file of bills is text: thousands of bills fit in far less.
constexpr qint64 kMaxBillFileBytes = 16 * 1024 * 1024;

// Short usage shown in the command list; the full text is billHelp(). The trailing --operator
// applies to every subcommand, because cmdBill takes it out before it dispatches.
const QString kBillUsage = QStringLiteral(
    "save NAME FILE.json | audit NAME CODE... | unaudit NAME CODE... [--operator NAME]");

// Printed to stdout for "bill --help", "bill help" or any --help after the subcommand; printed to
// stderr with kUsage when no subcommand is given; appended to the unknown-subcommand error.
QString billHelp() {
  return QStringLiteral(
      "用法 / usage:\n"
      "  quillmar-cli [--appdir DIR] bill save NAME FILE.json [--operator OP]\n"
      "  quillmar-cli [--appdir DIR] bill audit NAME CODE... [--operator OP]\n"
      "  quillmar-cli [--appdir DIR] bill unaudit NAME CODE... [--operator OP]\n"
      "\n"
      "bill save 把 JSON 文件中的单据存为草稿（未审核），每行输出一个新单据编号。\n"
      "  整个文件在一个事务中保存：任何一处错误都不写入任何内容，并逐条列出\n"
      "  “单据序号、行号、字段”及原因。检查与单据窗口相同（经手人、往来单位、\n"
      "  仓库、出入库类型、商品是否存在及停用、行是否完整、数字是否合法）。\n"
      "bill save stores the bills of a JSON file as drafts (not audited) and prints\n"
      "  their new codes, one per line. The whole file is one transaction: on any\n"
      "  fault nothing is written and every fault is listed as \"bill N, line N,\n"
      "  field: reason\". The checks are those of the bill window.\n"
      "\n"
      "文件格式 / file format: a JSON array of bills\n"
      "  kind       XS 销售送货 | XT 销售退货 | JH 采购进货 | TH 采购退货 |\n"
      "             RK 其它入库 | CK 其它出库 | DB 仓库调货 | PD 仓库盘点 |\n"
      "             SK 销售收款 | FK 采购付款 | RS 预收款 | RF 预付款 | SZ 日常收支 |\n"
      "             YS 期初应收款 | YF 期初应付款 (see below)\n"
      "  date       \"yyyy-MM-dd\"（默认今天 / default today）\n"
      "  handler    经手人 / handler (employee name)\n"
      "  unit       往来单位编码 / trading-unit code (required for XS XT JH TH)\n"
      "  warehouse  仓库 / warehouse; DB uses from (调出) and to (调入)\n"
      "  inouttype  出入库类型 / in/out type (required for RK CK)\n"
      "  note       摘要 / note\n"
      "  discount   优惠金额 / discount amount of the whole bill (XS JH)\n"
      "  lines      [{goods, qty, price, discount, amount, note}]\n"
      "             goods 商品编码; qty 数量 (PD: 实际库存 counted quantity);\n"
      "             price 单价 (默认取商品资料 / default from the goods);\n"
      "             discount 折扣 (XS JH, 0.8 = 8折); amount 金额 (不填则按窗口规则\n"
      "             计算 / computed as the window does when absent); note 备注\n"
      "\n"
      "收款单与付款单 / receipts and payments (kind SK 销售收款 | FK 采购付款):\n"
      "  date, handler, note  同上 / as above\n"
      "  unit       客户（FK：供应商）编码 / customer (FK: supplier) code\n"
      "  account    结算帐户编码 / settlement-account code (always required)\n"
      "  prepaid    true：从预收（FK：预付）余额结算，不超过余额 / settled from the\n"
      "             unit's prepayment balance, which must cover the total\n"
      "  lines      [{bill, amount, note}]\n"
      "             bill 待结算单据编号：SK 为 XS/XT 单据或 YS. 期初应收款，FK 为\n"
      "             JH/TH 单据或 YF. 期初应付款（须已审核且未结清，属于该单位）/\n"
      "             the open bill settled: SK an XS or XT bill or a YS. opening\n"
      "             receivable, FK a JH or TH bill or a YF. opening payable (audited,\n"
      "             not settled, of the unit);\n"
      "             amount 本次结算金额，退货单为负数 / the amount settled, negative\n"
      "             for a return; note 备注\n"
      "  审核时才影响已收付金额、结算帐户或预收付余额 / only the audit moves\n"
      "  settled amounts, account balances or prepayment balances.\n"
      "\n"
      "预收款、预付款 / advances received and paid (kind RS | RF):\n"
      "  date, handler, note  同上 / as above\n"
      "  unit       客户（RF：供应商）编码 / customer (RF: supplier) code\n"
      "  account    结算帐户编码（须启用）/ settlement-account code (in use)\n"
      "  amount     本次金额（不能为 0，可为负数）/ the amount (not 0, may be negative)\n"
      "  审核：RS 增加客户预收余额并存入帐户；RF 增加供应商预付余额并从帐户付出。\n"
      "  audit: RS raises the customer's advance balance and puts the money into\n"
      "  the account; RF raises the supplier's and takes it out of the account.\n"
      "日常收支 / income and expense (kind SZ):\n"
      "  date, handler, account, amount, note  同上 / as above\n"
      "  type       收支类型：日常收入 | 日常支出 / income or expense\n"
      "  feetype    费用类型 / fee category (any text)\n"
      "  审核：日常收入存入帐户，日常支出从帐户付出 / audit: income into the\n"
      "  account, expense out of it.\n"
      "期初应收款、期初应付款 / opening receivables and payables (kind YS | YF):\n"
      "  date, handler, unit, amount, note  同上 / as above\n"
      "  每个往来单位每边只能有一笔；保存即生效，不需审核 / at most one per unit\n"
      "  and side; effective when saved (no audit), settled later by SK/FK.\n"
      "\n"
      "  数字可写作 JSON 数字（可带指数，如 1e2）或字符串，按原值精确读取；\n"
      "  多于四位小数或超出金额范围的数字会被拒绝（不会四舍五入）。\n"
      "  Numbers may be JSON numbers (exponents such as 1e2 included) or strings and\n"
      "  are read exactly: a number needing more than 4 decimals, or beyond the\n"
      "  range of the amounts, is refused, never rounded. Texts longer than their\n"
      "  column and a discount below 0 or above the bill's amount are refused too.\n"
      "  文件最大 16 MB / the file may hold at most 16 MB.\n"
      "\n"
      "bill audit / unaudit 审核或去审单据（与单据列表相同：只从未审核/已审核状态\n"
      "  改变，并按规则过账库存；SK./FK./RS./RF./SZ. 单据移动已收付金额、帐户或\n"
      "  预收付余额）。\n"
      "  任何一张失败时退出状态为 1。\n"
      "bill audit / unaudit audit or un-audit bills as the bill list does (the state\n"
      "  changes only from the expected one; stock is posted by the rules; SK./FK./\n"
      "  RS./RF./SZ. codes move settled amounts, accounts or prepayment balances).\n"
      "  Exit\n"
      "  status 1 when any bill fails; each is reported.\n"
      "\n"
      "--operator OP  操作员（默认账套管理员）/ operator name (default: the\n"
      "  account set's administrator), stored as OPERMAN or SHMAN.\n");
}

// The --operator option taken out of the arguments.
QString takeOperator(QStringList& args) {
  // Only the first --operator is taken, in either the "--operator OP" or the "--operator=OP" form,
  // and it is removed so that the subcommands see only their positional arguments. A second
  // --operator stays in args: bill save then fails its count check, and bill audit treats it as a
  // code.
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--operator")) {
      // A trailing "--operator" with nothing after it is a usage error, not an empty operator.
      if (i + 1 >= args.size()) throw CliError{QStringLiteral("--operator 缺少操作员名称"), kUsage};
      const QString op = args[i + 1];
      args.remove(i, 2);
      return op;
    }
    // "--operator=" is 11 characters, so mid(11) is the text after '='; "--operator=" alone gives
    // an empty name, and the callers then fall back to defaultOperator.
    if (args[i].startsWith(QLatin1String("--operator="))) {
      const QString op = args[i].mid(11);
      args.removeAt(i);
      return op;
    }
  }
  // An empty result means "no option given", and the callers treat it that way.
  return {};
}

// Reads the name of the user whose code is 'admin' in a transaction of its own; a blank name after
// trimming falls back to the literal "admin".
QString defaultOperator(db::Connection& conn) {
  const QString name = db::inTransaction(conn, [](db::Transaction& tx) {
    return db::valueToText(
        tx.scalar(QStringLiteral("SELECT USERNAME FROM ZLUSERINFO WHERE USERCODE = 'admin'")));
  });
  return name.trimmed().isEmpty() ? QStringLiteral("admin") : name.trimmed();
}

// Any error text from loadSettings is dropped; the settings it returns are used as they are.
Settings settingsOf(Context& ctx) {
  QString error;
  return loadSettings(ctx.appDir, &error);
}

// Reads the whole file before the account set is opened, sorts the bills among three readers, then
// checks and saves everything in one transaction, so that codes are printed only when every bill
// was saved.
int billSave(Context& ctx, QStringList args, const QString& opOption) {
  if (args.size() != 2)
    throw CliError{QStringLiteral("用法 / usage: quillmar-cli bill save NAME FILE.json"), kUsage};
  QFile file(args[1]);
  if (!file.open(QIODevice::ReadOnly))
    throw CliError{
        QStringLiteral("无法读取文件 / cannot read %1: %2").arg(args[1], file.errorString())};
  // Read no more than a file of bills can hold: a device or a runaway file
  // is refused before it fills the memory.
  const QByteArray bytes = file.read(kMaxBillFileBytes + 1);
  // One byte more than the limit is read, so a file of exactly 16 MB passes and anything longer is
  // caught here without being read whole.
  if (bytes.size() > kMaxBillFileBytes)
    throw CliError{QStringLiteral("文件太大（最多 %1 MB）/ the file is larger than %1 MB: %2")
                       .arg(kMaxBillFileBytes / (1024 * 1024))
                       .arg(args[1])};
  JsonValue doc;
  QString error;
  // A JSON syntax error stops the command before any connection is opened.
  if (!parseJson(QString::fromUtf8(bytes), &doc, &error)) throw CliError{error};

  auto conn = openAccountSetConnection(ctx, args[0]);
  const Settings settings = settingsOf(ctx);
  BillFileOptions o;
  o.formats = NumberFormats::fromSettings(settings);
  // The two settings are handed over in this order to the line-fill settings that readBillFile
  // uses when it fills lines from the goods.
  o.fill = {settings.iOutPriceInCos, settings.iInPriceInCos};
  // The operator is fixed once, before the transaction, and the same BillContext is used for every
  // save.
  const BillContext bctx{opOption.isEmpty() ? defaultOperator(*conn) : opOption, o.formats};

  // Receipts and payments, and the single-row money documents, have their
  // own readers; the stock bills keep theirs. Faults and codes keep the
  // bills' places in the file.
  JsonValue stockDoc = doc;
  // stockPlace[k] is the 1-based file position of stock bill k+1. Example: for the file [SK, JH,
  // XS], moneyItems holds place 1, stockDoc holds JH and XS, and stockPlace is {2, 3}.
  std::vector<int> stockPlace;
  std::vector<std::pair<int, const JsonValue*>> moneyItems;
  std::vector<std::pair<int, const JsonValue*>> docItems;
  // When the document is not an array, stockDoc stays the whole document, so readBillFile reports
  // the shape fault.
  if (doc.type == JsonValue::Type::Array) {
    stockDoc.items.clear();
    for (size_t i = 0; i < doc.items.size(); ++i) {
      const int place = static_cast<int>(i) + 1;
      if (isMoneyBillObject(doc.items[i])) {
        moneyItems.push_back({place, &doc.items[i]});
      } else if (isMoneyDocObject(doc.items[i])) {
        docItems.push_back({place, &doc.items[i]});
      } else {
        stockDoc.items.push_back(doc.items[i]);
        stockPlace.push_back(place);
      }
    }
  }
  // Turns readBillFile's 1-based bill index back into the file position; indexes outside the
  // table, such as 0 for a fault of the whole file, pass unchanged. Example: with stockPlace {2,
  // 3}, stock bill 2 becomes file bill 3.
  auto placeOf = [&](int stockIndex) {
    return stockIndex > 0 && stockIndex <= static_cast<int>(stockPlace.size())
               ? stockPlace[static_cast<size_t>(stockIndex - 1)]
               : stockIndex;
  };

  // Read, check and save in one unit: a fault or a database error leaves
  // the account set as it was.
  std::vector<FileFault> faults;
  std::vector<QString> codes;
  std::vector<QString> warnings;
  // The save refuses what the checks let through only if they missed
  // something (two opening rows of one unit in the file); the whole file
  // then stays unsaved, as for any fault.
  struct Refused {};
  try {
    db::inTransaction(*conn, [&](db::Transaction& tx) {
      // The results are emptied on entry, so no run of this body keeps what an earlier run
      // collected.
      faults.clear();
      codes.clear();
      warnings.clear();
      BillFileResult r;
      // readBillFile runs when there are stock bills, when there are no money items at all (so an
      // empty array still goes through it), or when the document is not an array.
      if (!stockDoc.items.empty() || (moneyItems.empty() && docItems.empty()) ||
          doc.type != JsonValue::Type::Array) {
        r = readBillFile(tx, stockDoc, o);
        // Taken by value so that the renumbered copy goes into faults and r.faults is left alone.
        for (FileFault f : r.faults) {
          f.bill = placeOf(f.bill);
          faults.push_back(f);
        }
      }
      MoneyBillFileResult m;
      // The saves below pair m.bills[i] with moneyItems[i].first, so they rely on m.bills
      // following the order of moneyItems.
      for (const auto& [place, item] : moneyItems) readMoneyBill(tx, place, *item, o.formats, m);
      faults.insert(faults.end(), m.faults.begin(), m.faults.end());
      MoneyDocFileResult d;
      std::vector<int> docPlace;
      // Only the items that actually produced a document get a place, which keeps docPlace[i] the
      // file position of d.docs[i].
      for (const auto& [place, item] : docItems) {
        const size_t had = d.docs.size();
        readMoneyDoc(tx, place, *item, d);
        if (d.docs.size() > had) docPlace.push_back(place);
      }
      faults.insert(faults.end(), d.faults.begin(), d.faults.end());
      // The faults of the three readers are merged by file position; the stable sort keeps each
      // bill's faults in the order its reader gave them.
      std::stable_sort(faults.begin(), faults.end(),
                       [](const FileFault& a, const FileFault& b) { return a.bill < b.bill; });
      // On any fault, nothing has been saved yet; the faults are printed after the transaction
      // ends.
      if (!faults.empty()) return;

      // Saved in file order, so that the codes follow the file.
      std::vector<std::pair<int, std::function<void()>>> saves;
      for (size_t i = 0; i < r.bills.size(); ++i) {
        const int at = placeOf(static_cast<int>(i) + 1);
        // Captures r, tx, codes and warnings by reference, which holds because every closure runs
        // at the end of this same body; i and at are copied.
        saves.push_back({at, [&, i, at] {
                           Bill& b = r.bills[i];
                           // Shortages only add warnings; they never stop the save. The warnings
                           // are printed only when the whole file is saved.
                           if (settings.iStockTip)
                             for (const StockShortage& s : stockShortages(tx, b))
                               warnings.push_back(
                                   QStringLiteral("bill %1, line %2, qty: 提示：商品【%3】的当前"
                                                  "出库数量大于该商品的库存数量 / exceeds the stock")
                                       .arg(at)
                                       .arg(s.line)
                                       .arg(s.spCode));
                           try {
                             codes.push_back(SaveNewBill(tx, b, bctx));
                           } catch (const BillRefused& refused) {
                             faults.push_back({at, 0, QStringLiteral("bill"), refused.message()});
                             throw Refused{};
                           }
                         }});
      }
      // Money bills were fully checked by readMoneyBill and are saved without a second check.
      for (size_t i = 0; i < m.bills.size(); ++i)
        saves.push_back({moneyItems[i].first, [&, i] {
                           codes.push_back(finance::SaveNewMoneyBill(tx, m.bills[i], bctx));
                         }});
      for (size_t i = 0; i < d.docs.size(); ++i)
        saves.push_back({docPlace[i], [&, i] {
                           MoneyDocFileItem& item = d.docs[i];
                           // Checked again against what the file saved before it.
                           item.doc.billCode = QStringLiteral("-");
                           // Checked again here, inside the transaction, because documents of this
                           // file saved before this one are now visible; two opening rows for one
                           // unit are caught only this way.
                           if (const auto f = finance::CheckMoneyDocInput(tx, item.doc,
                                                                          item.amountText, true)) {
                             faults.push_back(
                                 {docPlace[i], 0, moneyDocFaultField(f->field), f->message});
                             throw Refused{};
                           }
                           item.doc.billCode.clear();
                           codes.push_back(finance::SaveNewMoneyDoc(tx, item.doc, bctx));
                         }});
      // Every file position occurs in exactly one of the three lists, so the sort gives plain file
      // order.
      std::stable_sort(saves.begin(), saves.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      // A Refused or a database error thrown by any save leaves inTransaction and stops the
      // remaining saves.
      for (auto& s : saves) s.second();
    });
  } catch (const Refused&) {
    codes.clear();
  }
  // Every fault goes to stderr, followed by their count, and the exit status is kFailed.
  if (!faults.empty()) {
    for (const FileFault& f : faults) ctx.err << f.text() << '\n';
    ctx.err
        << QStringLiteral("未保存任何单据 / nothing was saved (%1 faults)\n").arg(faults.size());
    return kFailed;
  }
  // Warnings go to stderr before the codes go to stdout, and only after a successful save.
  for (const QString& w : warnings) ctx.err << w << '\n';
  for (const QString& c : codes) ctx.out << c << '\n';
  return kOk;
}

// Each code is audited or un-audited on its own through the services, so a failure is reported and
// counted but never stops the codes after it.
int billAudit(Context& ctx, QStringList args, const QString& opOption, bool audit) {
  if (args.size() < 2)
    throw CliError{QStringLiteral("用法 / usage: quillmar-cli bill %1 NAME CODE...")
                       .arg(audit ? QStringLiteral("audit") : QStringLiteral("unaudit")),
                   kUsage};
  // After takeFirst, args holds only the codes.
  auto conn = openAccountSetConnection(ctx, args.takeFirst());
  const BillContext bctx{opOption.isEmpty() ? defaultOperator(*conn) : opOption,
                         NumberFormats::fromSettings(settingsOf(ctx))};
  int failed = 0;
  for (const QString& code : args) {
    const std::optional<finance::MoneyBillKind> moneyKind = finance::moneyBillKindOfCode(code);
    std::optional<finance::MoneyDocKind> docKind = finance::moneyDocKindOfCode(code);
    // Opening rows are effective when saved: there is nothing to audit.
    if (docKind && !finance::moneyDocKindInfo(*docKind).audited) docKind.reset();
    const std::optional<BillKind> kind = billKindOfCode(code);
    // A code that matches no kind is reported as not found and counted as a failure without
    // touching the database.
    if (!kind && !moneyKind && !docKind) {
      ctx.err << code << ": " << kMsgBillNotFound << '\n';
      ++failed;
      continue;
    }
    try {
      // Precedence is money document, then money bill, then stock bill; the stock audit is made as
      // from the list page.
      const AuditResult r =
          docKind     ? (audit ? finance::AuditMoneyDoc(*conn, *docKind, code, bctx)
                               : finance::UnauditMoneyDoc(*conn, *docKind, code, bctx))
          : moneyKind ? (audit ? finance::AuditMoneyBill(*conn, *moneyKind, code, bctx)
                               : finance::UnauditMoneyBill(*conn, *moneyKind, code, bctx))
          : audit     ? AuditBill(*conn, *kind, code, bctx, AuditOrigin::ListPage)
                      : UnauditBill(*conn, *kind, code, bctx);
      // Money documents have their own success messages; money bills and stock bills share the
      // other pair.
      if (r.ok()) {
        ctx.out << code << ": "
                << (docKind ? (audit ? QStringLiteral("单据审核成功。")
                                     : QStringLiteral("单据去审核成功。"))
                            : (audit ? QStringLiteral("审核成功") : QStringLiteral("去审成功。")))
                << '\n';
      } else {
        ctx.err << code << ": " << r.message << '\n';
        ++failed;
      }
    } catch (const db::DbError& e) {
      ctx.err << code << ": "
              << (audit ? QStringLiteral("单据审核失败。") : QStringLiteral("单据去审失败。"))
              << e.text() << '\n';
      ++failed;
    } catch (const std::exception& e) {
      ctx.err << code << ": "
              << (audit ? QStringLiteral("单据审核失败。") : QStringLiteral("单据去审失败。"))
              << QString::fromUtf8(e.what()) << '\n';
      ++failed;
    }
  }
  ctx.out.flush();
  // Exit 1 (kFailed) when at least one code failed, whatever the others did.
  return failed ? kFailed : kOk;
}

// With no arguments, help goes to stderr and the status is kUsage; an explicit help request goes
// to stdout with kOk.
int cmdBill(Context& ctx, const QStringList& argsIn) {
  QStringList args = argsIn;
  if (args.isEmpty() || args.first() == QLatin1String("--help") ||
      args.first() == QLatin1String("help")) {
    (args.isEmpty() ? ctx.err : ctx.out) << billHelp();
    return args.isEmpty() ? kUsage : kOk;
  }
  const QString sub = args.takeFirst();
  // --help anywhere after the subcommand wins over every other argument.
  if (args.contains(QStringLiteral("--help"))) {
    ctx.out << billHelp();
    return kOk;
  }
  // The operator is taken before dispatch, so it may be placed anywhere among the subcommand's
  // arguments.
  const QString op = takeOperator(args);
  if (sub == QLatin1String("save")) return billSave(ctx, args, op);
  if (sub == QLatin1String("audit")) return billAudit(ctx, args, op, true);
  if (sub == QLatin1String("unaudit")) return billAudit(ctx, args, op, false);
  throw CliError{QStringLiteral("未知的子命令 / unknown subcommand: %1\n").arg(sub) + billHelp(),
                 kUsage};
}

// Runs the statement exactly as given in a transaction of its own and commits; unlike query, no
// read-only check is made.
int cmdExec(Context& ctx, const QStringList& args) {
  if (args.size() != 2)
    throw CliError{QStringLiteral("用法 / usage: quillmar-cli exec NAME \"SQL\""), kUsage};
  auto conn = openAccountSetConnection(ctx, args[0]);
  db::Transaction tx(*conn);
  db::Statement st = tx.prepare(args[1]);
  st.execute();
  // A SELECT reports 0 rows; any other statement reports the driver's affected-row count.
  const int rows = st.isSelect() ? 0 : st.affectedRows();
  st.close();
  tx.commit();
  ctx.out << QStringLiteral("执行成功，%1 行受影响 / done, %1 rows changed\n").arg(rows);
  return kOk;
}

// Only the first --warehouse is taken; without it an empty warehouse is passed to readStockRows.
int cmdStock(Context& ctx, const QStringList& argsIn) {
  QStringList args = argsIn;
  QString warehouse;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--warehouse")) {
      if (i + 1 >= args.size()) throw CliError{QStringLiteral("--warehouse 缺少仓库名称"), kUsage};
      warehouse = args[i + 1];
      args.remove(i, 2);
      break;
    }
  }
  // Exactly one positional argument, the account set name, may remain.
  if (args.size() != 1)
    throw CliError{QStringLiteral("用法 / usage: quillmar-cli stock NAME [--warehouse W]"), kUsage};
  auto conn = openAccountSetConnection(ctx, args[0]);
  const auto rows =
      db::inTransaction(*conn, [&](db::Transaction& tx) { return readStockRows(tx, warehouse); });
  // Quantity and price are printed with four decimals, and the text fields are escaped, so each
  // row is one tab-separated line.
  const QString four = QStringLiteral("0.0000");
  for (const StockRow& r : rows)
    ctx.out << escapeTsvField(r.ckName) << '\t' << escapeTsvField(r.spCode) << '\t'
            << r.qty.format(four) << '\t' << r.price.format(four) << '\n';
  return kOk;
}

}  // namespace

// Registered in the order bill, exec, stock, which is the order they appear in the main help.
void registerBillCommands() {
  registerCommand(
      {QStringLiteral("bill"), kBillUsage,
       QStringLiteral("单据：保存 JSON 文件中的单据、审核、去审（bill --help 查看详情）\n"
                      "      bills: save a JSON file of bills, audit, un-audit "
                      "(see bill --help)"),
       cmdBill});
  // The help text states the rows changed or the database error; that error comes from run()'s
  // DbError handler.
  registerCommand({QStringLiteral("exec"), QStringLiteral("NAME \"SQL\""),
                   QStringLiteral("在单独的事务中执行一条语句，报告受影响的行数或数据库错误\n"
                                  "      runs one statement in its own transaction; reports the "
                                  "rows changed or the database error"),
                   cmdExec});
  // Columns are warehouse, goods code, quantity and average cost, matching cmdStock's output
  // order.
  registerCommand({QStringLiteral("stock"), QStringLiteral("NAME [--warehouse W]"),
                   QStringLiteral("库存：仓库、商品编码、数量、平均成本（制表符分隔，四位小数）\n"
                                  "      stock rows: warehouse, goods code, quantity, average "
                                  "cost (tab-separated, 4 decimals)"),
                   cmdStock});
}

}  // namespace qm::cli
