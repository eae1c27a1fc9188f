// The report sums: every grouped report gives from the sums exactly what it
// gives from the bill lines, over many ranges of a generated account set
// with every kind of bill, drafts, un-audits and re-audits, settled sales
// and code changes; the sums follow audits, settlements, code changes and
// data clearing, are made for an account set without them, and the check
// finds a sums row that differs.

#include <QtTest>
#include <random>

#include "engine/admin/DataClearing.h"
#include "engine/data/ReportSums.h"
#include "engine/masterdata/CodeCascade.h"
#include "engine/reports/ReportRun.h"
#include "support/SalesBills.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::reports;
using bills::BillKind;

namespace {

// A small, fixed random source (the standard distributions differ between
// libraries).
struct Dice {
  // A fixed seed makes every run generate the same account set, so a failing range comes back with
  // the same bills on the next run.
  std::mt19937 gen{20241231};
  // Maps one draw to 0 … n−1 by the remainder, so dice(4) gives 0, 1, 2 or 3; n must be positive.
  int operator()(int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); }
};

const char* const kWarehouses[] = {"甲仓", "乙仓", "丙仓"};
// The empty handler gives about a quarter of the bills no handler, so the sums must group a blank
// name as the lines do.
const char* const kHandlers[] = {"张三", "李四", "王五", ""};
const char* const kCustomers[] = {"C1", "C2", "C3"};
const char* const kSuppliers[] = {"S1", "S2"};

BillKind randomKind(Dice& dice) {
  // XS fills four of the twelve slots and JH two, so dice(12) draws an XS bill a third of the
  // time, a JH bill a sixth, and each other kind a twelfth.
  static const BillKind kinds[] = {BillKind::XS, BillKind::XS, BillKind::XS, BillKind::XS,
                                   BillKind::JH, BillKind::JH, BillKind::XT, BillKind::TH,
                                   BillKind::RK, BillKind::CK, BillKind::DB, BillKind::PD};
  return kinds[dice(12)];
}

bills::Bill randomBill(Dice& dice, const QDate& day) {
  using namespace bills;
  const BillKind kind = randomKind(dice);
  // JH and TH bills take one of the two suppliers; every other kind takes one of the three
  // customers.
  const bool supplier = kind == BillKind::JH || kind == BillKind::TH;
  Bill b = test::salesBill(kind, day, supplier ? kSuppliers[dice(2)] : kCustomers[dice(3)],
                           kHandlers[dice(4)], {});
  b.header.ckName = QString::fromUtf8(kWarehouses[dice(3)]);
  // The in-warehouse is always 甲仓, and 1 + dice(2) picks index 1 or 2 for the out-warehouse, so a
  // bill never moves goods from a warehouse into itself.
  b.header.inCk = QString::fromUtf8(kWarehouses[0]);
  b.header.outCk = QString::fromUtf8(kWarehouses[1 + dice(2)]);
  b.header.inOutType = QStringLiteral("其它");
  // One to four lines per bill.
  const int lines = 1 + dice(4);
  for (int i = 0; i < lines; ++i) {
    BillLine l;
    l.sh = i + 1;
    l.spCode = QStringLiteral("G%1").arg(1 + dice(8));  // a goods item may come twice
    l.spName = QStringLiteral("货品") + l.spCode;
    l.spDw = QStringLiteral("个");
    // PD lines carry a system quantity of 10 and a counted one of 8 … 12, so the difference can
    // fall below, at or above zero.
    if (kind == BillKind::PD) {
      l.spSysQty = Money::fromInt(10);
      l.spPdQty = Money::fromInt(8 + dice(5));
    } else {
      // The quantity text comes from two draws: 3 and 57 give "3.57", but 3 and 5 give "3.5", so
      // quantities have one or two decimals.
      l.spQty = Money::fromText(QStringLiteral("%1.%2").arg(1 + dice(9)).arg(dice(100)));
      // Prices run from 2.25 to 21.25.
      l.spPrice = Money::fromText(QStringLiteral("%1.25").arg(2 + dice(20)));
      l.jk = Money::fromInt(1);
      l.spInPrice = Money::fromInt(1);
    }
    b.lines.push_back(l);
  }
  // The totals are recalculated from the lines before any discount is set.
  recalcBill(b, test::kSalesCtx.formats);
  // About a third of the XS bills get a discount of 1, 2 or 3.
  if (kind == BillKind::XS && dice(3) == 0)
    setDiscountAmount(b, Money::fromInt(1 + dice(3)), test::kSalesCtx.formats);
  return b;
}

// What generate hands back to initTestCase: the audited bills with their kinds, to pick un-audits
// from, and the audited XS codes alone, in save order, to settle receipts against.
struct Generated {
  std::vector<std::pair<BillKind, QString>> audited;
  std::vector<QString> salesAudited;
};

// 2023-11 … 2025-02: bills of every kind, a fifth of them drafts.
Generated generate(db::Connection& conn, Dice& dice, int bills) {
  // Two goods classes, ID 1 and 2, for the class filters of the runs.
  conn.executeImmediate(QStringLiteral(
      "INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '五金')"));
  conn.executeImmediate(QStringLiteral(
      "INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (2, 0, '工具')"));
  for (int g = 1; g <= 8; ++g) {
    test::addPricedGoods(conn, QStringLiteral("G%1").arg(g), QStringLiteral("货品G%1").arg(g),
                         QStringLiteral("1"), QStringLiteral("9"));
  }
  // Strips the leading G and puts G1–G4 into class 1 and G5–G8 into class 2; G3 is renamed only
  // later, so every code here still ends in a number.
  conn.executeImmediate(
      QStringLiteral("UPDATE ZLSPINFO SET CLASSID = IIF(CAST(SUBSTRING(SPCODE FROM 2) AS "
                     "INTEGER) <= 4, 1, 2)"));
  for (const char* w : kWarehouses) test::addWarehouse(conn, QString::fromUtf8(w));
  for (const char* c : kCustomers)
    test::addCustomer(conn, QString::fromLatin1(c), test::salesCustomerName(QString::fromLatin1(c)));
  for (const char* s : kSuppliers)
    test::addCustomer(conn, QString::fromLatin1(s), QStringLiteral("供应商") + QString::fromLatin1(s));
  test::addBank(conn, QStringLiteral("B1"), QStringLiteral("现金"));
  Generated out;
  const QDate first(2023, 11, 1);
  // dice(days + 1) below draws 0 … days, so the last day of February 2025 can be drawn too.
  const int days = static_cast<int>(first.daysTo(QDate(2025, 2, 28)));
  // One transaction for them all: a commit per bill is most of the time.
  db::inTransaction(conn, [&](db::Transaction& tx) {
    for (int i = 0; i < bills; ++i) {
      bills::Bill b = randomBill(dice, first.addDays(dice(days + 1)));
      const QString code = bills::SaveNewBill(tx, b, test::kSalesCtx);
      // dice(5) is 0 one time in five: that bill stays saved but unaudited.
      if (dice(5) == 0) continue;  // a draft
      // Inside the lambda a failing QVERIFY returns from the lambda only; QTest still records the
      // failure.
      QVERIFY(bills::AuditBill(tx, b.header.kind, code, test::kSalesCtx).ok());
      out.audited.emplace_back(b.header.kind, code);
      if (b.header.kind == BillKind::XS) out.salesAudited.push_back(code);
    }
  });
  return out;
}

// Every grouped report with the runs its options make.
struct Run {
  QString page;
  ReportParams params;
  QString label;
};

// `turn` picks the state options and audit filters of this range, so that
// the ranges together try every one and each stays cheap.
std::vector<Run> runsOver(const QDate& from, const QDate& to, int turn) {
  std::vector<Run> runs;
  // Each run gets the range through this lambda, which sets from and to on its own copy of the
  // params.
  const auto add = [&](const char* page, const QString& label, ReportParams p) {
    p.from = from;
    p.to = to;
    runs.push_back({QString::fromLatin1(page), p, label});
  };
  const BillStateOption states[] = {BillStateOption::Audited, BillStateOption::Unaudited,
                                    BillStateOption::All};
  const char* const audits[] = {"", "已审核", "未审核"};
  add("TfrmInOutSum", {}, {});
  {
    ReportParams p;
    p.filters.insert(QStringLiteral("warehouse"), QStringLiteral("乙仓"));
    add("TfrmInOutSum", QStringLiteral("乙仓"), p);
  }
  // n starts at turn and rises by one per use, so with turn 1 the TfrmCKCount groupings 0, 1 and 2
  // get states[1], states[2] and states[0]; over turns 0, 1 and 2 each page and grouping meets
  // each state once.
  int n = turn;
  for (const char* page : {"TfrmCKCount", "TfrmXSCount", "TfrmOtherCount"})
    for (int g = 0; g < 3; ++g) {
      ReportParams p;
      p.grouping = g;
      p.state = states[n++ % 3];
      add(page, QStringLiteral("grouping %1 state %2").arg(g).arg(int(p.state)), p);
    }
  {
    ReportParams p;
    p.grouping = 2;
    p.state = BillStateOption::All;
    // The class value names the ZLSPCLASS row 2 that generate inserts, so this run sees only
    // G5–G8.
    p.filters.insert(QStringLiteral("class"), QStringLiteral("2)工具"));
    p.filters.insert(QStringLiteral("warehouse"), QStringLiteral("甲仓"));
    add("TfrmXSCount", QStringLiteral("class 2, 甲仓"), p);
    ReportParams u;
    u.filters.insert(QStringLiteral("unit"), test::salesCustomerName(QStringLiteral("C2")));
    u.filters.insert(QStringLiteral("handler"), QStringLiteral("李四"));
    add("TfrmXSCount", QStringLiteral("C2, 李四"), u);
  }
  for (const char* page : {"TfrmDaySale", "TfrmMonthSale", "TfrmYearSale", "TfrmDaySaleBill",
                           "TfrmMonthSaleBill", "TfrmYearSaleBill"}) {
    ReportParams p;
    // The period pages draw their audit filter from the same counter: with turn 0 the first of
    // them, TfrmDaySale, meets n = 9 and gets audits[0], the empty filter, and so an empty label.
    const QString audit = QString::fromUtf8(audits[n++ % 3]);
    p.filters.insert(QStringLiteral("audit"), audit);
    add(page, audit, p);
  }
  {
    ReportParams p;
    p.filters.insert(QStringLiteral("customer"), test::salesCustomerName(QStringLiteral("C1")));
    p.filters.insert(QStringLiteral("goods-code"), QStringLiteral("G2"));
    add("TfrmMonthSale", QStringLiteral("C1, G2"), p);
    ReportParams h;
    h.filters.insert(QStringLiteral("handler"), QStringLiteral("张三"));
    add("TfrmDaySaleBill", QStringLiteral("张三"), h);
  }
  for (const char* page : {"TfrmKhSum", "TfrmEmpSum"}) {
    ReportParams p;
    p.state = states[n++ % 3];
    add(page, QStringLiteral("state %1").arg(int(p.state)), p);
  }
  // 23 runs in all: 2 in-out, 9 statistics, 2 filtered sales, 6 period pages, 2 more filtered and
  // 2 partner pages.
  return runs;
}

// One text per row, the cells joined by '|', so whole tables compare as string lists.
QStringList rowsText(const ReportTable& t) {
  QStringList out;
  for (const auto& row : t.rows) {
    QStringList cells;
    for (const db::Value& v : row)
      cells << (std::holds_alternative<std::monostate>(v) ? QStringLiteral("<null>")
                                                          : db::valueToText(v));
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

// Runs every grouped report from the sums and from the lines over the
// range; returns the first difference ("" when none) and counts the rows.
QString compareOver(db::Connection& conn, const QDate& from, const QDate& to, int turn,
                    qint64* rows) {
  for (const Run& r : runsOver(from, to, turn)) {
    const ReportDefinition& def = reportDefinition(r.page);
    // The same definition runs twice, the copy with fromLines set, so only the source of the
    // figures differs.
    ReportParams lines = r.params;
    lines.fromLines = true;
    const QStringList a = rowsText(runReport(conn, def, r.params));
    const QStringList b = rowsText(runReport(conn, def, lines));
    *rows += a.size();
    // The lists are compared in order, so both sources must also order their rows alike.
    if (a != b)
      return QStringLiteral("%1 (%2) %3 … %4:\nsums  %5\nlines %6")
          .arg(r.page, r.label, from.toString(Qt::ISODate), to.toString(Qt::ISODate),
               a.join(QStringLiteral("\n      ")), b.join(QStringLiteral("\n      ")));
  }
  return {};
}

data::SumsCheck check(db::Connection& conn) { return data::checkReportSums(conn); }

}  // namespace

class TestReportSums : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TestAccountSet> set_;
  db::Connection& conn() { return set_->conn(); }

 private slots:
  void initTestCase() {
    test::prepareProcess();
    set_ = std::make_unique<test::TestAccountSet>();
    Dice dice;
    // 160 bills, about four in five of them audited.
    Generated g = generate(conn(), dice, 160);
    // Un-audits, some audited again.
    for (int i = 0; i < 16 && !g.audited.empty(); ++i) {
      // The same bill can be drawn more than once.
      const auto [kind, code] = g.audited[size_t(dice(int(g.audited.size())))];
      const bills::AuditResult r = bills::UnauditBill(conn(), kind, code, test::kSalesCtx);
      // A bill is audited again only when its un-audit reports Done and only on even turns; odd
      // turns leave it unaudited.
      if (r.status == bills::AuditStatus::Done && i % 2 == 0)
        QVERIFY(bills::AuditBill(conn(), kind, code, test::kSalesCtx).status ==
                bills::AuditStatus::Done);
    }
    // Receipts settle part of some audited sales.
    int settled = 0;
    // Walks the XS bills in save order and settles 1.5 on each of the first four still audited
    // after the un-audits, paid through bank B1.
    for (const QString& code : g.salesAudited) {
      if (settled == 4) break;
      const auto b = bills::LoadBill(conn(), BillKind::XS, code);
      // Skips a bill that cannot be loaded or was left unaudited above.
      if (!b || !b->header.isSh) continue;
      finance::MoneyBill receipt = test::moneyBill(conn(), finance::MoneyBillKind::SK,
                                                   b->header.cusCode, QStringLiteral("B1"),
                                                   {{code, QStringLiteral("1.5")}});
      const QString rc = finance::CheckAndSaveMoneyBill(conn(), receipt, test::kSalesCtx, false);
      finance::AuditMoneyBill(conn(), finance::MoneyBillKind::SK, rc, test::kSalesCtx);
      ++settled;
    }
    // Requires four audited XS bills to remain.
    QCOMPARE(settled, 4);
    // Code changes of a goods item, a trading unit and a warehouse.
    using masterdata::CodeKind;
    // Each change must report Changed; every later check and comparison runs against sums that
    // must follow G3X, C9 and 丁仓.
    QCOMPARE(masterdata::changeCode(conn(), CodeKind::Goods, QStringLiteral("G3"), QStringLiteral("G3X")),
             masterdata::CodeChangeOutcome::Changed);
    QCOMPARE(masterdata::changeCode(conn(), CodeKind::TradingUnit, QStringLiteral("C3"),
                                    QStringLiteral("C9")),
             masterdata::CodeChangeOutcome::Changed);
    QCOMPARE(masterdata::changeCode(conn(), CodeKind::Warehouse, QStringLiteral("丙仓"),
                                    QStringLiteral("丁仓")),
             masterdata::CodeChangeOutcome::Changed);
  }

  void sumsAgreeWithTheBills() {
    const data::SumsCheck c = check(conn());
    QVERIFY(c.complete);
    // No differing rows in any of the day, month and bill sums.
    QCOMPARE(c.dayRows, 0);
    QCOMPARE(c.monthRows, 0);
    QCOMPARE(c.billRows, 0);
  }

  void everyGroupedReportEqualsItsLines_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("turn");
    const auto d = [](int y, int m, int day) { return QDate(y, m, day); };
    QTest::newRow("one day") << d(2024, 5, 17) << d(2024, 5, 17) << 0;
    QTest::newRow("a month") << d(2024, 6, 1) << d(2024, 6, 30) << 1;
    QTest::newRow("a year") << d(2024, 1, 1) << d(2024, 12, 31) << 2;
    // This range reaches past the generated dates, 2023-11 … 2025-02, at both ends.
    QTest::newRow("everything") << d(2023, 1, 1) << d(2025, 12, 31) << 0;
    QTest::newRow("partial months at both ends") << d(2024, 2, 10) << d(2024, 7, 20) << 1;
    QTest::newRow("across the year's end") << d(2024, 11, 15) << d(2025, 1, 10) << 2;
    QTest::newRow("within one month") << d(2024, 3, 5) << d(2024, 3, 25) << 0;
    // Starts on the leap day 2024-02-29.
    QTest::newRow("to a month's end") << d(2024, 2, 29) << d(2024, 4, 30) << 1;
    QTest::newRow("from a month's start") << d(2024, 9, 1) << d(2024, 10, 3) << 2;
    Dice dice;
    // Reseeded to 7, so these ranges are drawn apart from the bills yet stay the same on every
    // run.
    dice.gen.seed(7);
    const QDate first(2023, 10, 20);
    for (int i = 0; i < 6; ++i) {
      // From 2023-10-20 plus 0 … 499 days, then 0 … 199 days on, so a range can begin before the
      // first bill or end after the last; turns 3 … 5 act as 0 … 2.
      const QDate from = first.addDays(dice(500));
      QTest::newRow(qPrintable(QStringLiteral("random %1").arg(i)))
          << from << from.addDays(dice(200)) << i;
    }
  }
  void everyGroupedReportEqualsItsLines() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, turn);
    // rows is filled but not checked here.
    qint64 rows = 0;
    const QString diff = compareOver(conn(), from, to, turn, &rows);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
  }

  void theDataAreNotTrivial() {
    // The comparison above compared the sums with the lines, and saw rows
    // of every report over a year.
    for (int turn = 0; turn < 3; ++turn) {
      // Over turns 0 … 2 the 2024 runs meet every state and audit filter once per page and
      // grouping.
      for (const Run& r : runsOver(QDate(2024, 1, 1), QDate(2024, 12, 31), turn)) {
        // The SQL built without fromLines must read a QMSUM table; otherwise the comparison would
        // set the lines against themselves.
        QVERIFY2(reportDefinition(r.page).build(r.params).sql.contains(QStringLiteral("QMSUM")),
                 qPrintable(r.page + QLatin1Char(' ') + r.label));
        // Runs labelled "state 1", the 未审核 audit filter and the combined filters, whose labels
        // hold a comma, are not required to have rows over 2024.
        if (r.label.contains(QStringLiteral("state 1")) || r.label == QStringLiteral("未审核") ||
            r.label.contains(QStringLiteral(",")))
          continue;
        QVERIFY2(!runReport(conn(), reportDefinition(r.page), r.params).rows.empty(),
                 qPrintable(r.page + QLatin1Char(' ') + r.label));
      }
    }
  }

  void theCheckFindsADifferentRow() {
    // Adds 1 to SPQTY in every QMSUMDAY row of the earliest period and leaves the month sums
    // alone.
    conn().executeImmediate(QStringLiteral(
        "UPDATE QMSUMDAY SET SPQTY = SPQTY + 1 WHERE PERIOD = (SELECT MIN(PERIOD) FROM QMSUMDAY)"));
    const data::SumsCheck c = check(conn());
    QVERIFY(!c.ok());
    QVERIFY(c.dayRows > 0);
    // The month rows still match, so each sums table is checked against the bills on its own, not
    // against the day rows.
    QCOMPARE(c.monthRows, 0);
    // Rebuilding restores the sums for the slots after this one; QtTest runs the slots in
    // declaration order.
    data::rebuildReportSums(conn());
    QVERIFY(check(conn()).ok());
  }

  // An account set made before the sums: opening it makes them.
  void anOlderAccountSetGetsItsSums() {
    // Drops all five sums tables, as an account set made before them has none.
    for (const char* t : {"QMSUMDAY", "QMSUMMONTH", "QMSUMBILL", "QMSUMKEY", "QMSUMSTATE"})
      conn().executeImmediate(QStringLiteral("DROP TABLE ") + QString::fromLatin1(t));
    QVERIFY(!check(conn()).complete);
    QStringList heard;
    // The first call makes the sums, returns true and sends exactly one progress text.
    QVERIFY(data::ensureReportSums(conn(), [&](const QString& s) { heard << s; }));
    QCOMPARE(heard, QStringList{data::kProgressMakingSums});
    QVERIFY(check(conn()).ok());
    // A second call finds the sums present and returns false.
    QVERIFY(!data::ensureReportSums(conn()));
    qint64 rows = 0;
    const QString diff = compareOver(conn(), QDate(2024, 2, 10), QDate(2024, 11, 20), 1, &rows);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
  }

  // Emptying the sales bills' lines leaves sums of the other kinds only.
  void dataClearingKeepsThemRight() {
    std::vector<bool> ticked;
    // One flag per clearable table in their listed order, ticking only BUSBILL_2.
    for (const admin::ClearableTable& t : admin::clearableTables())
      ticked.push_back(t.table == QLatin1String("BUSBILL_2"));
    const admin::ClearResult r = admin::ClearTables(conn(), ticked, true, QStringLiteral("管理员"));
    // At least one table must report Cleared.
    QVERIFY(std::find(r.status.begin(), r.status.end(), admin::ClearStatus::Cleared) != r.status.end());
    QVERIFY(check(conn()).ok());
    // No day sums of the moves XS, XT, JH or TH may remain.
    QCOMPARE(test::countRows(conn(), QStringLiteral("SELECT COUNT(*) FROM QMSUMDAY WHERE MOVE IN "
                                                    "('XS', 'XT', 'JH', 'TH')")),
             0);
    qint64 rows = 0;
    const QString diff = compareOver(conn(), QDate(2023, 1, 1), QDate(2025, 12, 31), 2, &rows);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
  }
};

QTEST_GUILESS_MAIN(TestReportSums)
#include "tst_reportsums.moc"
