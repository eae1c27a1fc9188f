// The statistics, profit and sales reports over a small account set of
// three months (support/SalesBills.h): rows and footers against figures
// worked out by hand, the profit rules (cost fixed on the line, returns
// not subtracted, freight left out, the discount lowering only the bill's
// profit), the groupings and state options, the one-sided type filters of
// the stock statistics, the period lists and the chart bars.

#include <QProcess>
#include <QtTest>

#include "engine/common/SysSet.h"
#include "engine/data/FieldCaptions.h"

#include "engine/reports/ReportCharts.h"
#include "engine/reports/ReportRun.h"
#include "engine/reports/SalesPeriods.h"
#include "support/SalesBills.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::reports;

Q_DECLARE_METATYPE(qm::reports::BillStateOption)

namespace {

// Money from text such as "120.0000".
Money m(const QString& text) { return Money::fromText(text); }

// The first quarter of 2024, the range of the account set's bills, audited bills only unless told
// otherwise.
ReportParams quarter(BillStateOption s = BillStateOption::Audited) {
  ReportParams p;
  p.from = QDate(2024, 1, 1);
  p.to = QDate(2024, 3, 31);
  p.state = s;
  return p;
}

// Finds the column by field name and prints the cell with four decimals; row must be below
// rows.size(). An unknown field gives "<no column>", so the comparison fails visibly.
QString cell(const ReportTable& t, size_t row, const QString& field) {
  for (size_t c = 0; c < t.columns.size(); ++c)
    if (t.columns[c].field == field) return cellText(t.rows[row][c], QStringLiteral("0.0000"));
  return QStringLiteral("<no column>");
}

// "key=value" pairs of a filter list ("unit=客户一;grouping=1").
ReportParams withOptions(ReportParams p, const QString& options) {
  // Empty pieces from a trailing or doubled ';' are skipped.
  for (const QString& kv : options.split(u';', Qt::SkipEmptyParts)) {
    // The key is the text before the first '=' and the value all the rest, so a value may itself
    // hold '='.
    const QString k = kv.section(u'=', 0, 0), v = kv.section(u'=', 1);
    // "grouping" sets the grouping and every other key becomes a filter: "unit=客户'二;grouping=2"
    // gives the unit filter 客户'二 and grouping 2.
    if (k == QLatin1String("grouping"))
      p.grouping = v.toInt();
    else
      p.filters.insert(k, v);
  }
  return p;
}

// Every row as "key|key|…: f1 f2 …" with the named fields, sorted.
QStringList rowsOf(const ReportTable& t, const QStringList& keys, const QStringList& values) {
  QStringList out;
  for (size_t r = 0; r < t.rows.size(); ++r) {
    QStringList k, v;
    for (const QString& f : keys) k << cell(t, r, f);
    // Values pass through Money, so "72.0000" prints as "72", as the expected lists write it.
    for (const QString& f : values) v << m(cell(t, r, f)).toString();
    out << k.join(u'|') + QStringLiteral(": ") + v.join(u' ');
  }
  // Sorting makes the comparison independent of the report's row order.
  out.sort();
  return out;
}

}  // namespace

class TestSalesReports : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TestAccountSet> set_;
  // Codes of the bills makeSalesBills wrote, such as xsJan and xsFebOpen, for the tests that name
  // a bill.
  test::SalesBills bills_;
  db::Connection& conn() { return set_->conn(); }

 private slots:
  void initTestCase() {
    test::prepareProcess();
    set_ = std::make_unique<test::TestAccountSet>();
    bills_ = test::makeSalesBills(conn());
  }

  // ---- statistics: forward and return side by side ----

  void countReports_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<BillStateOption>("state");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("rows");
    const auto A = BillStateOption::Audited, All = BillStateOption::All,
               U = BillStateOption::Unaudited;
    const QStringList unit{"CUSNAME", "SPCODE"}, man{"BILLMAN", "SPCODE"}, goods{"SPCODE"};
    // Returns are shown beside the sales, not subtracted.
    QTest::newRow("sales by customer")
        << "TfrmXSCount" << A << "" << unit
        << QStringList{"客户'二|G1: 6 72 0 0", "客户'二|G2: 2 8 0 0", "客户一|G1: 10 120 2 24",
                       "客户一|G2: 5 20 0 0"};
    // The handlers split the same goods: 张三's 11 of G1 and 李四's 5 make the 16 of the goods row
    // below.
    QTest::newRow("sales by handler")
        << "TfrmXSCount" << A << "grouping=1" << man
        << QStringList{"张三|G1: 11 132 2 24", "张三|G2: 7 28 0 0", "李四|G1: 5 60 0 0"};
    QTest::newRow("sales by goods")
        << "TfrmXSCount" << A << "grouping=2" << goods
        << QStringList{"G1: 16 192 2 24", "G2: 7 28 0 0"};
    // All states add the open G2 sale of 10 for 40 to the audited 7 for 28, giving 17 for 68.
    QTest::newRow("sales all states")
        << "TfrmXSCount" << All << "grouping=2" << goods
        << QStringList{"G1: 16 192 2 24", "G2: 17 68 0 0"};
    QTest::newRow("sales unaudited")
        << "TfrmXSCount" << U << "grouping=2" << goods << QStringList{"G2: 10 40 0 0"};
    // The apostrophe in the customer name must pass through the filter as plain text.
    QTest::newRow("sales customer with apostrophe")
        << "TfrmXSCount" << A << "unit=客户'二;grouping=2" << goods
        << QStringList{"G1: 6 72 0 0", "G2: 2 8 0 0"};
    QTest::newRow("sales class 螺母类")
        << "TfrmXSCount" << A << "class=2)螺母类;grouping=2" << goods << QStringList{"G2: 7 28 0 0"};
    // One row holds 10 bought for 80 and 3 returned for 24.
    QTest::newRow("purchase bought and returned on one row")
        << "TfrmCKCount" << A << "" << unit << QStringList{"供应商一|G1: 10 80 3 24"};
    QTest::newRow("other")
        << "TfrmOtherCount" << A << "grouping=2" << goods
        << QStringList{"G1: 1 8 4 32", "G2: 2 2 0 0"};
    // A stock-in type leaves the stock-out figures unfiltered, and the
    // other way round.
    QTest::newRow("other in-type 盘盈")
        << "TfrmOtherCount" << A << "in-type=盘盈;grouping=2" << goods
        << QStringList{"G1: 1 8 4 32", "G2: 2 2 0 0"};
    // By these rows the in-type acts on TSPQTY and TSPMONEY only: 领用 matches no stock-in, so G1's
    // 4 32 drops to 0 0 while SPQTY and SPMONEY stay.
    QTest::newRow("other in-type 领用")
        << "TfrmOtherCount" << A << "in-type=领用;grouping=2" << goods
        << QStringList{"G1: 1 8 0 0", "G2: 2 2 0 0"};
    // The out-type acts on SPQTY and SPMONEY only; G2, with no 领用 stock-out and no stock-in, drops
    // out, and G1's in side stays 4 32.
    QTest::newRow("other out-type 领用")
        << "TfrmOtherCount" << A << "out-type=领用;grouping=2" << goods
        << QStringList{"G1: 1 8 4 32"};
  }
  void countReports() {
    QFETCH(QString, page);
    QFETCH(BillStateOption, state);
    QFETCH(QString, options);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, rows);
    const ReportDefinition& def = reportDefinition(page);
    // The row's options go on top of the quarter in the row's state.
    const ReportTable t = runReport(conn(), def, withOptions(quarter(state), options));
    QCOMPARE(rowsOf(t, keys, {"SPQTY", "SPMONEY", "TSPQTY", "TSPMONEY"}), rows);
    // The footers add up the rows.
    for (const char* f : {"SPQTY", "SPMONEY", "TSPQTY", "TSPMONEY"}) {
      // Adds up the formatted cells of each column and expects the footer to equal them exactly.
      Money total;
      for (size_t r = 0; r < t.rows.size(); ++r) total += m(cell(t, r, f));
      QCOMPARE(t.sums.value(f), total);
    }
  }

  // A goods item sold under two names is one row, named as the goods list
  // names it now, on the statistics by goods and the goods sales pages.
  void renamedGoodsItemIsOneRow() {
    // A separate account set, so the rename and the extra bill leave the shared one as the other
    // tests expect it.
    test::TestAccountSet set;
    test::makeSalesBills(set.conn());
    ReportParams year = quarter();
    year.to = QDate(2024, 12, 31);
    QCOMPARE(rowsOf(runReport(set.conn(), reportDefinition("TfrmYearSale"), year),
                    {"DDATE", "SPCODE", "SPNAME"}, {"SPQTY", "SPMONEY"}),
             QStringList({"2024|G1|螺丝: 17 204", "2024|G2|螺母: 17 68"}));
    // Renames G1 and sets its SPKG in the goods list only.
    set.conn().executeImmediate("UPDATE ZLSPINFO SET SPNAME = '自攻螺丝', SPKG = 'M3' WHERE SPCODE = 'G1'");
    // A further XS bill of 2 at 12, which the audited reports below count.
    bills::Bill b = test::salesBill(bills::BillKind::XS, QDate(2024, 3, 20), "C1", "张三", {{"G1", "2", "12"}});
    b.lines[0].spName = QStringLiteral("自攻螺丝");
    test::saveSalesBill(set.conn(), b);

    ReportTable t = runReport(set.conn(), reportDefinition("TfrmXSCount"), withOptions(quarter(), "grouping=2"));
    // 18 for 216 is the earlier 16 for 192 plus 2 for 24, all on one G1 row named 自攻螺丝 with M3,
    // though the older lines carry another name.
    QCOMPARE(rowsOf(t, {"SPCODE", "SPNAME", "SPKG"}, {"SPQTY", "SPMONEY", "TSPQTY", "TSPMONEY"}),
             QStringList({"G1|自攻螺丝|M3: 18 216 2 24", "G2|螺母|: 7 28 0 0"}));
    t = runReport(set.conn(), reportDefinition("TfrmXSCount"), quarter());
    // 客户一's G1 rises from 10 to 12.
    QCOMPARE(rowsOf(t, {"CUSNAME", "SPCODE", "SPNAME"}, {"SPQTY"}),
             QStringList({"客户'二|G1|自攻螺丝: 6", "客户'二|G2|螺母: 2", "客户一|G1|自攻螺丝: 12",
                          "客户一|G2|螺母: 5"}));
    t = runReport(set.conn(), reportDefinition("TfrmYearSale"), year);
    // The year rises from 17 for 204 to 19 for 228, again in one G1 row.
    QCOMPARE(rowsOf(t, {"DDATE", "SPCODE", "SPNAME"}, {"SPQTY", "SPMONEY"}),
             QStringList({"2024|G1|自攻螺丝: 19 228", "2024|G2|螺母: 17 68"}));
  }

  // The grouping decides the columns and the goods name's title.
  void countColumnsFollowTheGrouping() {
    const ReportDefinition& def = reportDefinition("TfrmCKCount");
    QCOMPARE(def.groupings, QStringList({"按供应商统计", "按经手人统计", "按商品统计"}));
    ReportParams p = quarter();
    // This check runs the report; the rest read the columns from the definition alone.
    QCOMPARE(runReport(conn(), def, p).columns.front().title, QStringLiteral("供应商编码"));
    // Under grouping 0 the fourth column is titled 货品名称, under grouping 1 the third is 商品名称.
    QCOMPARE(def.columnsOf(p)[3].title, QStringLiteral("货品名称"));
    p.grouping = 1;
    QCOMPARE(def.columnsOf(p).front().field, QStringLiteral("BILLMAN"));
    QCOMPARE(def.columnsOf(p)[2].title, QStringLiteral("商品名称"));
    p.grouping = 2;
    QCOMPARE(def.columnsOf(p).front().field, QStringLiteral("SPCODE"));
    // Grouping 2 gives eleven columns.
    QCOMPARE(int(def.columnsOf(p).size()), 11);
  }

  // ---- profit ----

  void billProfit() {
    const ReportDefinition& def = reportDefinition("TfrmBillLRSum");
    const ReportTable t = runReport(conn(), def, quarter());
    // Profit is YSMONEY less SPINMONEY, and YSMONEY is BILLMONEY less YHMONEY: January 140 − 10 =
    // 130 and 130 − 85 = 45, February 60 − 40 = 20, March 18 − 10 = 8.
    QCOMPARE(rowsOf(t, {"BILLCODE"}, {"BILLMONEY", "YHMONEY", "YSMONEY", "SPINMONEY", "MYMONEY"}),
             QStringList({bills_.xsJan + ": 140 10 130 85 45", bills_.xsFeb + ": 60 0 60 40 20",
                          bills_.xsMar + ": 20 2 18 10 8"}));
    // 45 + 20 + 8 = 73; 130 + 60 + 18 = 208; 85 + 40 + 10 = 135.
    QCOMPARE(t.sums.value("MYMONEY"), m("73"));
    QCOMPARE(t.sums.value("YSMONEY"), m("208"));
    QCOMPARE(t.sums.value("SPINMONEY"), m("135"));
    // In bill code order.
    for (size_t r = 1; r < t.rows.size(); ++r)
      QVERIFY(cell(t, r - 1, "BILLCODE") < cell(t, r, "BILLCODE"));
  }

  // An audited sale without lines (written by hand) has no cost and no row.
  void billProfitLeavesOutABillWithoutLines() {
    test::TestAccountSet set;
    test::makeSalesBills(set.conn());
    // A bill header with ISSH true and no lines.
    set.conn().executeImmediate(
        "INSERT INTO BUSBILL (BILLCODE, DDATE, BILLTYPE, ISSH, CUSCODE, YSMONEY) "
        "VALUES ('XS.20240301-99999', '2024-03-01', 'XS', TRUE, 'C1', 50)");
    const ReportTable t = runReport(set.conn(), reportDefinition("TfrmBillLRSum"), quarter());
    // Still three rows and 208, not 258: the 50 of the bill without lines is not added.
    QCOMPARE(int(t.rows.size()), 3);
    QCOMPARE(t.sums.value("YSMONEY"), m("208"));
  }

  // The lines' profits leave the discount out: the January bill's lines
  // earn 55 where the bill earns 45.
  void lineProfit() {
    const ReportDefinition& def = reportDefinition("TfrmSpLR");
    const ReportTable t = runReport(conn(), def, quarter());
    QCOMPARE(int(t.rows.size()), 5);
    QCOMPARE(t.sums.value("SPQTY"), m("23"));
    // SPMONEY 220 is 140 + 60 + 20, the bills' totals before discount, so the lines' profit 220 −
    // 135 = 85 exceeds the bills' 73 by the 10 + 2 of discount.
    QCOMPARE(t.sums.value("SPMONEY"), m("220"));
    QCOMPARE(t.sums.value("SPINMONEY"), m("135"));
    QCOMPARE(t.sums.value("MYMONEY"), m("85"));
    QCOMPARE(t.sums.value("JK"), m("5"));
    ReportParams p = quarter();
    p.filters["customer"] = QStringLiteral("客户一");
    const ReportTable jan = runReport(conn(), def, p);
    // MYPRICE matches SPINMONEY per unit sold: 80 / 10 = 8 for G1 and 5 / 5 = 1 for G2; 120 − 80 =
    // 40 and 20 − 5 = 15 make the 55.
    QCOMPARE(rowsOf(jan, {"SPCODE"}, {"SPMONEY", "MYPRICE", "SPINMONEY", "MYMONEY"}),
             QStringList({"G1: 120 8 80 40", "G2: 20 1 5 15"}));
    p.filters["class"] = QStringLiteral("2)螺母类");
    // The class filter narrows the customer's rows to the one goods item in 螺母类.
    QCOMPARE(int(runReport(conn(), def, p).rows.size()), 1);
  }

  void profitFilters_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("profit");
    // 客户'二 has the February and March bills: 20 + 8 = 28.
    QTest::newRow("bill customer apostrophe") << "TfrmBillLRSum" << "customer=客户'二" << 2 << "28";
    QTest::newRow("bill handler 李四") << "TfrmBillLRSum" << "handler=李四" << 1 << "20";
    // A filter of blanks filters nothing: all three bills and 73.
    QTest::newRow("bill blank filter") << "TfrmBillLRSum" << "handler=  " << 3 << "73";
    // 张三's lines: 85 less 李四's February 20 gives 65.
    QTest::newRow("line handler 张三") << "TfrmSpLR" << "handler=张三" << 4 << "65";
    QTest::newRow("line goods G2") << "TfrmSpLR" << "goods-code=G2" << 2 << "21";
    // Only G2 is in 螺母类, so the class gives G2's 21; 五金 gives the rest, 85 − 21 = 64.
    QTest::newRow("line class 螺母类") << "TfrmSpLR" << "class=2)螺母类" << 2 << "21";
    QTest::newRow("line class 五金") << "TfrmSpLR" << "class=1)五金" << 3 << "64";
    // 客户'二's lines earn 20 in February and 10 in March, the March bill's 8 plus its 2 of discount.
    QTest::newRow("line customer apostrophe") << "TfrmSpLR" << "customer=客户'二" << 3 << "30";
  }
  void profitFilters() {
    QFETCH(QString, page);
    QFETCH(QString, options);
    QFETCH(int, rows);
    QFETCH(QString, profit);
    const ReportTable t = runReport(conn(), reportDefinition(page), withOptions(quarter(), options));
    QCOMPARE(int(t.rows.size()), rows);
    QCOMPARE(t.sums.value("MYMONEY"), m(profit));
  }

  // A later change of the average cost changes no stored profit; auditing
  // the open bill adds it; returns and freight never count.
  void profitRules() {
    test::TestAccountSet set;
    const test::SalesBills b = test::makeSalesBills(set.conn());
    const ReportDefinition& bill = reportDefinition("TfrmBillLRSum");
    // Raising both the stock cost and the goods cost to 99 leaves the 73 as it was, so the profit
    // does not read those tables.
    set.conn().executeImmediate("UPDATE STOCKINFO SET SPPRICE = 99");
    set.conn().executeImmediate("UPDATE ZLSPINFO SET SPINPRICE = 99");
    ReportTable t = runReport(set.conn(), bill, quarter());
    QCOMPARE(t.sums.value("MYMONEY"), m("73"));
    // Auditing the open February bill after the change adds its 40 less a cost of 10, not a cost
    // at 99.
    QVERIFY(bills::AuditBill(set.conn(), bills::BillKind::XS, b.xsFebOpen, test::kSalesCtx).ok());
    t = runReport(set.conn(), bill, quarter());
    QCOMPARE(int(t.rows.size()), 4);
    QCOMPARE(t.sums.value("MYMONEY"), m("103"));  // 73 + 40 − 10
    // More freight and another return change nothing.
    set.conn().executeImmediate("UPDATE BUSBILL SET WLMONEY = 500");
    // A further XT return inside the quarter.
    test::saveSalesBill(set.conn(), test::salesBill(bills::BillKind::XT, QDate(2024, 3, 20), "C2",
                                                    "张三", {{"G1", "1", "12"}}));
    t = runReport(set.conn(), bill, quarter());
    QCOMPARE(t.sums.value("MYMONEY"), m("103"));
    // The lines gain the same 30 from the newly audited bill: 85 + 30 = 115.
    QCOMPARE(runReport(set.conn(), reportDefinition("TfrmSpLR"), quarter()).sums.value("MYMONEY"),
             m("115"));
  }

  // ---- sales by period, customer and handler ----

  void salesReports_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<BillStateOption>("state");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("rows");
    const auto A = BillStateOption::Audited, All = BillStateOption::All,
               U = BillStateOption::Unaudited;
    // Each expected row reads the keys, then the named values in order.
    const QStringList goods{"DDATE", "SPCODE"}, qm{"SPQTY", "SPMONEY"};
    const QStringList totals{"BILLMONEY", "YHMONEY", "YSMONEY", "GETEDMONEY"};
    const QStringList partner{"BILLMONEY", "BILLQTY", "YHMONEY", "YSMONEY", "GETEDMONEY"};
    // Without the audit-state filter the open February bill counts.
    QTest::newRow("day goods")
        << "TfrmDaySale" << A << "" << goods << qm
        << QStringList{"2024-01-10|G1: 10 120", "2024-01-10|G2: 5 20", "2024-02-05|G1: 5 60",
                       "2024-02-20|G2: 10 40", "2024-03-15|G1: 1 12", "2024-03-15|G2: 2 8"};
    // On these pages the audit filter, not the state, picks the bills; with 已审核 the open 02-20 row
    // goes.
    QTest::newRow("day goods audited")
        << "TfrmDaySale" << A << "audit=已审核;goods-code=G2" << goods << qm
        << QStringList{"2024-01-10|G2: 5 20", "2024-03-15|G2: 2 8"};
    QTest::newRow("day goods unaudited")
        << "TfrmDaySale" << A << "audit=未审核" << goods << qm << QStringList{"2024-02-20|G2: 10 40"};
    // 客户一's rows include the open February bill of 10 for 40.
    QTest::newRow("month goods customer")
        << "TfrmMonthSale" << A << "customer=客户一" << goods << qm
        << QStringList{"2024-01|G1: 10 120", "2024-01|G2: 5 20", "2024-02|G2: 10 40"};
    // G2's 17 is the audited 7 plus the open 10.
    QTest::newRow("year goods") << "TfrmYearSale" << A << "" << goods << qm
                                << QStringList{"2024|G1: 16 192", "2024|G2: 17 68"};
    QTest::newRow("year goods class 五金 only")
        << "TfrmYearSale" << A << "class=1)五金" << goods << qm << QStringList{"2024|G1: 16 192"};
    // Each row reads BILLMONEY YHMONEY YSMONEY GETEDMONEY; 25 has been received against the 02-05
    // bill.
    QTest::newRow("day bills")
        << "TfrmDaySaleBill" << A << "" << QStringList{"DDATE"} << totals
        << QStringList{"2024-01-10: 140 10 130 0", "2024-02-05: 60 0 60 25", "2024-02-20: 40 0 40 0",
                       "2024-03-15: 20 2 18 0"};
    // February's 100 is the audited 60 and the open 40.
    QTest::newRow("month bills")
        << "TfrmMonthSaleBill" << A << "" << QStringList{"DDATE"} << totals
        << QStringList{"2024-01: 140 10 130 0", "2024-02: 100 0 100 25", "2024-03: 20 2 18 0"};
    // 张三's audited bills, January's 140/10/130 and March's 20/2/18, give 160, 12 and 148.
    QTest::newRow("year bills audited handler")
        << "TfrmYearSaleBill" << A << "audit=已审核;handler=张三" << QStringList{"DDATE"} << totals
        << QStringList{"2024: 160 12 148 0"};
    // 客户'二: 60 + 20 = 80 in money and 6 + 2 = 8 in quantity; these pages follow the state option,
    // so the open bill is left out.
    QTest::newRow("customers")
        << "TfrmKhSum" << A << "" << QStringList{"CUSNAME"} << partner
        << QStringList{"客户'二: 80 8 2 78 25", "客户一: 140 15 10 130 0"};
    // All states add the open bill: 140 + 40 = 180 and 15 + 10 = 25.
    QTest::newRow("customers all")
        << "TfrmKhSum" << All << "customer=客户一" << QStringList{"CUSNAME"} << partner
        << QStringList{"客户一: 180 25 10 170 0"};
    // 张三's quantity of 18 is January's 15 and March's 3.
    QTest::newRow("handlers")
        << "TfrmEmpSum" << A << "" << QStringList{"BILLMAN"} << partner
        << QStringList{"张三: 160 18 12 148 0", "李四: 60 5 0 60 25"};
    // Unaudited leaves only 李四's open bill: 40 for a quantity of 10.
    QTest::newRow("handlers unaudited")
        << "TfrmEmpSum" << U << "" << QStringList{"BILLMAN"} << partner
        << QStringList{"李四: 40 10 0 40 0"};
  }
  void salesReports() {
    QFETCH(QString, page);
    QFETCH(BillStateOption, state);
    QFETCH(QString, options);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    QFETCH(QStringList, rows);
    const ReportDefinition& def = reportDefinition(page);
    const ReportTable t = runReport(conn(), def, withOptions(quarter(state), options));
    QCOMPARE(rowsOf(t, keys, values), rows);
    for (const QString& f : values) {
      // column(f) must find the field; only the columns the definition sums have a footer to
      // check.
      if (!def.column(f)->sum) continue;
      Money total;
      for (size_t r = 0; r < t.rows.size(); ++r) total += m(cell(t, r, f));
      QCOMPARE(t.sums.value(f), total);
    }
  }

  // The columns, their order and formats as the pages show them.
  void salesColumns() {
    QStringList titles;
    for (const ReportColumn& c : reportDefinition("TfrmEmpSum").columns) titles << c.title;
    QCOMPARE(titles, QStringList({"经手人", "单据总金额", "优惠总金额", "应收总金额", "已收总金额",
                                  "送货总数量"}));
    const ReportDefinition& day = reportDefinition("TfrmDaySale");
    QCOMPARE(day.column("SPQTY")->format, data::ColumnFormat::Money);
    QCOMPARE(reportDefinition("TfrmKhSum").column("BILLQTY")->format, data::ColumnFormat::Count);
    QCOMPARE(reportDefinition("TfrmSpLR").column("SPQTY")->format, data::ColumnFormat::Money);
    QCOMPARE(reportDefinition("TfrmMonthSaleBill").columns.front().title, QStringLiteral("月份"));
    QCOMPARE(reportDefinition("TfrmYearSale").defaultRange, DefaultRange::Year);
  }

  // ---- the period lists ----

  void monthEntries_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    const QDate d = QDate(2024, 3, 10);
    // 本月 follows today even when the end shown is in July.
    QTest::newRow("本月") << "本月" << d << QDate(2024, 7, 1) << QDate(2024, 3, 1) << QDate(2024, 3, 31);
    // 上月 and 下月 step from the end shown: 上月 from 2024-07-31 gives June, and 下月 from 2024-12-05
    // crosses into January 2025.
    QTest::newRow("上月 from the end shown")
        << "上月" << d << QDate(2024, 7, 31) << QDate(2024, 6, 1) << QDate(2024, 6, 30);
    QTest::newRow("下月 over the year")
        << "下月" << d << QDate(2024, 12, 5) << QDate(2025, 1, 1) << QDate(2025, 1, 31);
    // 近2月 is this month and the one before, reaching back over the year's start.
    QTest::newRow("近2月 in January")
        << "近2月" << QDate(2024, 1, 20) << QDate() << QDate(2023, 12, 1) << QDate(2024, 1, 31);
    // 近6月 in March starts on 2023-10-01: October to March is six months.
    QTest::newRow("近6月 in March") << "近6月" << d << QDate() << QDate(2023, 10, 1) << QDate(2024, 3, 31);
    QTest::newRow("今年") << "今年" << d << QDate() << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    QTest::newRow("上半年") << "上半年" << d << QDate() << QDate(2024, 1, 1) << QDate(2024, 6, 30);
    // 下半年 starts on June 1.
    QTest::newRow("下半年 from June") << "下半年" << d << QDate() << QDate(2024, 6, 1) << QDate(2024, 12, 31);
  }
  void monthEntries() {
    QFETCH(QString, entry);
    QFETCH(QDate, today);
    QFETCH(QDate, end);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    // The test requires a period for each of these entries.
    const auto p = salesMonthPeriod(entry, today, end);
    QVERIFY(p);
    QCOMPARE(p->begin, from);
    QCOMPARE(p->end, to);
  }

  void yearEntries() {
    const QDate today(2024, 5, 6);
    QCOMPARE(salesYearEntries().size(), 11);
    QCOMPARE(salesYearPeriod("今年", today)->begin, QDate(2024, 1, 1));
    QCOMPARE(salesYearPeriod("去年", today)->end, QDate(2023, 12, 31));
    // 近2年 is this year and last; 近10年 runs from 2015-01-01 to 2024-12-31.
    QCOMPARE(salesYearPeriod("近2年", today)->begin, QDate(2023, 1, 1));
    QCOMPARE(salesYearPeriod("近10年", today)->begin, QDate(2015, 1, 1));
    QCOMPARE(salesYearPeriod("近10年", today)->end, QDate(2024, 12, 31));
    // 近11年 is past the list and gives no period, and neither does 下周 among the month entries.
    QVERIFY(!salesYearPeriod("近11年", today));
    QVERIFY(!salesMonthPeriod("下周", today, today));
  }

  // ---- charts ----

  // The bars add up to the grid's footer: periods in order, the top
  // entries with the rest gathered in "其他".
  void chartBars() {
    const ReportChart periods{ChartKind::Periods, "DDATE", "SPMONEY"};
    const std::vector<std::pair<QString, Money>> rows = {
        {"2024-02", m("5")}, {"2024-01", m("1.25")}, {"2024-02", m("2")}, {"2024-03", m("0")}};
    // Repeated labels add up and the periods come in order: 2024-02's 5 + 2 = 7 follows 2024-01,
    // and the zero period stays.
    QCOMPARE(chartPoints(periods, rows),
             (std::vector<ChartPoint>{{"2024-01", m("1.25")}, {"2024-02", m("7")}, {"2024-03", m("0")}}));
    ReportChart top{ChartKind::Top, "CUSNAME", "BILLMONEY", 2};
    const std::vector<std::pair<QString, Money>> units = {
        {"甲", m("10")}, {"乙", m("30")}, {"丙", m("20")}, {"丁", m("5")}};
    // With top 2 the largest two, 乙 30 and 丙 20, stand alone, and 甲 10 and 丁 5 make 其他 15; the
    // bars still total 75.
    QCOMPARE(chartPoints(top, units),
             (std::vector<ChartPoint>{{"乙", m("30")}, {"丙", m("20")}, {"其他", m("15")}}));
    top.top = 4;
    // With top 4 all four units fit and no 其他 bar is added.
    QCOMPARE(int(chartPoints(top, units).size()), 4);
  }

  // The home page's chart: the audited sales of each of the last days.
  void recentSales() {
    // Forty days ending 2024-03-15 start on 02-05, as February 2024 has 29 days; every day gets a
    // point, with or without sales.
    const auto days = recentDailySales(conn(), QDate(2024, 3, 15), 40);
    QCOMPARE(int(days.size()), 40);
    QCOMPARE(days.front().label, QStringLiteral("02-05"));
    QCOMPARE(days.front().value, m("60"));
    QCOMPARE(days.back().label, QStringLiteral("03-15"));
    QCOMPARE(days.back().value, m("20"));
    Money total;
    for (const ChartPoint& p : days) total += p.value;
    QCOMPARE(total, m("80"));  // the open bill of 02-20 is left out
  }

  // quillmar-cli report prints what the definition gives, the grouping
  // chosen by --group.
  void cliPrintsTheDefinition_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("grouping");
    QTest::newRow("sales by handler") << "TfrmXSCount" << QStringList{"--group", "handler"} << 1;
    QTest::newRow("other by goods, in-type")
        << "TfrmOtherCount" << QStringList{"--group", "按商品统计", "--in-type", "盘盈"} << 2;
    QTest::newRow("bill profit") << "TfrmBillLRSum" << QStringList{"--customer", "客户'二"} << 0;
    QTest::newRow("line profit") << "TfrmSpLR" << QStringList() << 0;
    QTest::newRow("month goods audited") << "TfrmMonthSale" << QStringList{"--audit", "已审核"} << 0;
    QTest::newRow("customers all") << "TfrmKhSum" << QStringList{"--state", "all"} << 0;
  }
  void cliPrintsTheDefinition() {
    QFETCH(QString, page);
    QFETCH(QStringList, options);
    QFETCH(int, grouping);
    test::TestAppDir dir;
    const QString path = dir.dataDir() + "/销售.FDB";
    QVERIFY(QFile::copy(test::templatePath(), path));
    // Makes the copy readable and writable by its owner, whatever permissions the template
    // carries.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QStringList expected;
    {
      // The connection lives only in this block, so it is closed before the CLI opens the same
      // file.
      auto conn = test::attach(path);
      test::makeSalesBills(*conn);
      ReportParams p = quarter();
      p.grouping = grouping;
      // Options come in pairs: "--state" always means all states, "--group" is given by the
      // grouping column, and any other key, stripped of its "--", becomes a filter with the next
      // value.
      for (int i = 0; i + 1 < options.size(); i += 2) {
        const QString key = options[i].mid(2);
        if (key == "state")
          p.state = BillStateOption::All;
        else if (key != "group")
          p.filters[key] = options[i + 1];
      }
      QString error;
      // The settings and captions of this app directory format the expected lines as the CLI
      // should format its own.
      const ReportFormats formats = ReportFormats::of(loadSettings(dir.path(), &error));
      const data::FieldCaptions captions =
          db::inTransaction(*conn, [](db::Transaction& tx) { return data::FieldCaptions::load(tx); });
      expected = reportLines(runReport(*conn, reportDefinition(page), p, &captions), formats);
    }
    // More than two lines, so the report has rows to compare.
    QVERIFY(expected.size() > 2);
    QProcess cli;
    // The CLI is started from tools/quillmar-cli under the directory in QUILLMAR_BINARY_DIR.
    cli.setProgram(QString::fromLocal8Bit(qgetenv("QUILLMAR_BINARY_DIR")) + "/tools/quillmar-cli");
    // 销售 names the account set by the file copied above.
    cli.setArguments(QStringList{"--appdir", dir.path(), "report", "销售", page, "--from",
                                 "2024-01-01", "--to", "2024-03-31"} +
                     options);
    cli.start();
    // Allows the CLI up to 120 seconds.
    QVERIFY(cli.waitForFinished(120000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QCOMPARE(cli.exitCode(), 0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // Empty output lines are dropped before the comparison.
    QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), expected);
  }

  // --group only on the statistics pages, with a known grouping.
  void cliRefusesABadGroup() {
    test::TestAppDir dir;
    QVERIFY(QFile::copy(test::templatePath(), dir.dataDir() + "/销售.FDB"));
    QFile::setPermissions(dir.dataDir() + "/销售.FDB", QFile::ReadOwner | QFile::WriteOwner);
    // "month" is no grouping of the statistics page, and TfrmKhSum is no statistics page, so
    // neither takes this --group.
    for (const QStringList& args : {QStringList{"TfrmXSCount", "--group", "month"},
                                    QStringList{"TfrmKhSum", "--group", "goods"}}) {
      QProcess cli;
      cli.setProgram(QString::fromLocal8Bit(qgetenv("QUILLMAR_BINARY_DIR")) + "/tools/quillmar-cli");
      cli.setArguments(QStringList{"--appdir", dir.path(), "report", "销售"} + args);
      cli.start();
      QVERIFY(cli.waitForFinished(120000));
      // Each must end with a non-zero exit code and name --group in its error text.
      QVERIFY(cli.exitCode() != 0);
      QVERIFY(QString::fromUtf8(cli.readAllStandardError()).contains("--group"));
    }
  }
};

QTEST_GUILESS_MAIN(TestSalesReports)
#include "tst_salesreports.moc"
