// The report definitions over a small account set of every bill kind
// (support/ReportBills.h): rows and footers against figures worked out by
// hand, state options, date bounds and filters; the stock maintenance
// commands; and quillmar-cli report printing exactly what the definition
// gives.

#include <QProcess>
#include <QtTest>

#include "engine/bills/StockPosting.h"
#include "engine/common/SysSet.h"
#include "engine/data/FieldCaptions.h"
#include "engine/data/RowSource.h"
#include "engine/reports/ReportRun.h"
#include "engine/reports/StockMaintenance.h"
#include "support/ReportBills.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::reports;

Q_DECLARE_METATYPE(qm::reports::BillStateOption)

namespace {

// Shorthand for parsing decimal text into Money.
Money m(const QString& text) { return Money::fromText(text); }

// Wraps a connection with default Settings for the maintenance commands.
data::AccountSetHandle handle(db::Connection& conn) { return data::AccountSetHandle(conn, Settings{}); }

// All of March 2024, first and last days included. The state defaults to audited bills only.
ReportParams march(BillStateOption s = BillStateOption::Audited) {
  ReportParams p;
  p.from = QDate(2024, 3, 1);
  p.to = QDate(2024, 3, 31);
  p.state = s;
  return p;
}

// A row's cells by field, as text with 4 decimals for numbers.
QString cell(const ReportTable& t, size_t row, const QString& field) {
  // Finds the column by field and formats the cell with four decimals. If no column has that
  // field, it returns a marker text, which makes any comparison fail visibly.
  for (size_t c = 0; c < t.columns.size(); ++c)
    if (t.columns[c].field == field) return cellText(t.rows[row][c], QStringLiteral("0.0000"));
  return QStringLiteral("<no column>");
}

// The row whose key fields have the given values; -1 when none.
int findRow(const ReportTable& t, const QStringList& keys, const QStringList& values) {
  // Linear scan that returns the first row matching every key. With an empty key list, row 0
  // matches.
  for (size_t r = 0; r < t.rows.size(); ++r) {
    bool all = true;
    // &= evaluates every key, even after one has already failed.
    for (int i = 0; i < keys.size(); ++i) all &= cell(t, r, keys[i]) == values[i];
    if (all) return static_cast<int>(r);
  }
  return -1;
}

}  // namespace

// One account set is built once and shared. Tests that change data build their own set, so the
// shared figures stay valid.
class TestReports : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TestAccountSet> set_;
  db::Connection& conn() { return set_->conn(); }

 private slots:
  void initTestCase() {
    // Sets up the process before any account set is created.
    test::prepareProcess();
    set_ = std::make_unique<test::TestAccountSet>();
    // Fills the shared set with the bills every report figure below is worked out from.
    test::makeReportBills(conn());
  }

  void stockAfterTheAudits() {
    // Three rows mean only the warehouse/goods pairs named by bills have stock rows.
    const auto rows = db::inTransaction(conn(), [](db::Transaction& tx) { return bills::readStockRows(tx); });
    QCOMPARE(int(rows.size()), 3);
    const auto qty = [&](const char* ck, const char* sp) {
      for (const auto& r : rows)
        if (r.ckName == QString::fromUtf8(ck) && r.spCode == QLatin1String(sp)) return r.qty;
      // -999 marks a missing pair, so a missing row fails the comparison.
      return Money::fromInt(-999);
    };
    QCOMPARE(qty("甲仓", "G1"), m("10"));
    QCOMPARE(qty("甲仓", "G2"), m("18"));
    QCOMPARE(qty("乙仓", "G1"), m("4"));
  }

  // The summary of March: every movement column of the three pairs.
  void inOutSummary() {
    const ReportTable t = runReport(conn(), reportDefinition("TfrmInOutSum"), march());
    QCOMPARE(int(t.rows.size()), 3);
    struct Expect {
      const char* ck;
      const char* sp;
      QStringList fields;
      QStringList values;
    };
    // One field list serves all three expected rows.
    const QStringList f = {"CKJHQTY", "CKJHMONEY", "CKTHQTY", "SXCHQTY", "SXCHMONEY", "SXTHQTY",
                           "SPRKQTY", "SPRKMONEY", "SPCKQTY", "KCPDQTY", "CKDBINQTY",
                           "CKDBOUTQTY", "CKDBOUTMONEY", "RKQTY", "RKMONEY", "CKQTY",
                           "CKMONEY", "THISQTY", "NOWQTY"};
    // The values agree by hand. For 甲仓 G1, RKQTY 11 = 10 + 1 and CKQTY 5 = 3 + 2, giving THISQTY
    // 6. For 乙仓 G1, RK 5 = 4 + 2 − 1. The footer's NOWQTY 32 = 10 + 18 + 4.
    const std::vector<Expect> expect = {
        {"甲仓", "G1", f,
         {"10", "80", "0", "3", "36", "1", "0", "0", "0", "0", "0", "2", "16", "11", "92", "5",
          "52", "6", "10"}},
        {"甲仓", "G2", f,
         {"20", "20", "2", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "20", "20", "2", "2",
          "18", "18"}},
        {"乙仓", "G1", f,
         {"0", "0", "0", "0", "0", "0", "4", "32", "1", "-1", "2", "0", "0", "5", "48", "1", "8",
          "4", "4"}}};
    for (const Expect& e : expect) {
      const int r = findRow(t, {"CKNAME", "SPCODE"}, {QString::fromUtf8(e.ck), QString::fromLatin1(e.sp)});
      QVERIFY2(r >= 0, e.sp);
      for (int i = 0; i < e.fields.size(); ++i)
        QCOMPARE(m(cell(t, size_t(r), e.fields[i])), m(e.values[i]));
    }
    QCOMPARE(t.sums.value("NOWQTY"), m("32"));
    QCOMPARE(t.sums.value("RKMONEY"), m("160"));
    QCOMPARE(t.sums.value("THISQTY"), m("28"));
    // A filter on the warehouse keeps its pairs only.
    ReportParams p = march();
    // The warehouse filter keeps only the one 乙仓 row.
    p.filters["warehouse"] = QStringLiteral("乙仓");
    QCOMPARE(int(runReport(conn(), reportDefinition("TfrmInOutSum"), p).rows.size()), 1);
  }

  // A goods item renamed between two bills is still one row per warehouse,
  // with the goods list's texts, and its stock counts once in the footer.
  // A filter on a goods text compares the goods list's text.
  void inOutSummaryOfARenamedGoodsItem() {
    // A private set is used because this test renames a goods item and adds a bill.
    test::TestAccountSet set;
    test::makeReportBills(set.conn());
    // G1 is renamed in the goods list after the existing bills were saved under the old name.
    set.conn().executeImmediate(
        QStringLiteral("UPDATE ZLSPINFO SET SPNAME = '自攻螺丝', SPDW = '只' WHERE SPCODE = 'G1'"));
    // The new purchase adds 6 to 甲仓 G1. Purchases become 10 + 6 = 16, as does the stock, and the
    // footer rises from 32 to 38.
    bills::Bill b = test::reportBill(bills::BillKind::JH, QDate(2024, 3, 12), QStringLiteral("甲仓"),
                                     QStringLiteral("S1"), {{"G1", "6", "8"}});
    b.lines[0].spName = QStringLiteral("自攻螺丝");
    test::saveReportBill(set.conn(), b);

    const ReportTable t = runReport(set.conn(), reportDefinition("TfrmInOutSum"), march());
    // Still three rows: the old and new names do not split G1 into two rows.
    QCOMPARE(int(t.rows.size()), 3);
    const int r = findRow(t, {"CKNAME", "SPCODE"}, {"甲仓", "G1"});
    QVERIFY(r >= 0);
    QCOMPARE(cell(t, size_t(r), "SPNAME"), QStringLiteral("自攻螺丝"));
    QCOMPARE(cell(t, size_t(r), "SPDW"), QStringLiteral("只"));
    QCOMPARE(m(cell(t, size_t(r), "CKJHQTY")), m("16"));
    QCOMPARE(m(cell(t, size_t(r), "NOWQTY")), m("16"));
    QCOMPARE(t.sums.value("NOWQTY"), m("38"));
    // Rows come in goods code and warehouse order.
    QCOMPARE(cell(t, 0, "SPCODE") + cell(t, 0, "CKNAME") + cell(t, 1, "SPCODE") +
                 cell(t, 1, "CKNAME") + cell(t, 2, "SPCODE"),
             QStringLiteral("G1乙仓G1甲仓G2"));

    ReportParams p = march();
    // The exact new name matches G1 in both warehouses. A part of it, 螺丝, matches nothing, so the
    // filter compares whole texts.
    p.filters["goods-name"] = QStringLiteral("自攻螺丝");
    QCOMPARE(int(runReport(set.conn(), reportDefinition("TfrmInOutSum"), p).rows.size()), 2);
    p.filters["goods-name"] = QStringLiteral("螺丝");
    QCOMPARE(int(runReport(set.conn(), reportDefinition("TfrmInOutSum"), p).rows.size()), 0);
    p.filters.clear();
    p.filters["goods-code"] = QStringLiteral("G2");
    QCOMPARE(int(runReport(set.conn(), reportDefinition("TfrmInOutSum"), p).rows.size()), 1);
  }

  // Rows and footers of the details and bill details; first and last day
  // of the range included, the days around it not; the state options.
  void detailReports_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<BillStateOption>("state");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("sumField");
    QTest::addColumn<QString>("sum");
    // Short names for the three state options used in the rows below.
    const auto A = BillStateOption::Audited, U = BillStateOption::Unaudited, All = BillStateOption::All;
    // Audited gives 10 rows summing to 28, unaudited 1 row of −1, and all 11 rows 28 − 1 = 27.
    QTest::newRow("detail audited") << "TfrmInOutDetail" << A << "" << "" << 10 << "SPQTY" << "28";
    QTest::newRow("detail unaudited") << "TfrmInOutDetail" << U << "" << "" << 1 << "SPQTY" << "-1";
    QTest::newRow("detail all") << "TfrmInOutDetail" << All << "" << "" << 11 << "SPQTY" << "27";
    QTest::newRow("detail 乙仓") << "TfrmInOutDetail" << A << "warehouse" << "乙仓" << 4 << "SPQTY" << "4";
    QTest::newRow("detail goods") << "TfrmInOutDetail" << A << "goods-code" << "G2" << 2 << "SPQTY" << "18";
    QTest::newRow("unit qty") << "TfrmInOutDetailByUnit" << A << "" << "" << 7 << "SPQTY" << "29";
    QTest::newRow("unit money") << "TfrmInOutDetailByUnit" << A << "" << "" << 7 << "SPMONEY" << "98";
    QTest::newRow("unit 客户一") << "TfrmInOutDetailByUnit" << All << "unit" << "客户一" << 3 << "SPMONEY" << "-36";
    // No bill has this handler. An empty result sums to 0.
    QTest::newRow("unit handler") << "TfrmInOutDetailByUnit" << A << "handler" << "李四" << 0 << "SPQTY" << "0";
    QTest::newRow("sxch audited") << "TfrmSXCHDetail" << A << "" << "" << 1 << "SPMONEY" << "36";
    // The test sums SPPRICE itself over both rows. The footer is compared only if the definition
    // sums that column.
    QTest::newRow("sxch price sum") << "TfrmSXCHDetail" << All << "" << "" << 2 << "SPPRICE" << "24";
    QTest::newRow("sxch unaudited") << "TfrmSXCHDetail" << U << "" << "" << 1 << "SPQTY" << "1";
    QTest::newRow("sxth") << "TfrmSXTHDetail" << A << "" << "" << 1 << "SPMONEY" << "12";
    // Two March purchases are found, counting a bill dated on the range's first day.
    QTest::newRow("ckjh first day") << "TfrmCKJHDetail" << A << "" << "" << 2 << "SPMONEY" << "100";
    QTest::newRow("ckjh class 螺母类") << "TfrmCKJHDetail" << A << "class" << "2)螺母类" << 1 << "SPQTY" << "20";
    // The class filter matches only goods in the named class itself. 1)五金 and 2)螺母类 each give one
    // of the two purchases.
    QTest::newRow("ckjh class 五金 only") << "TfrmCKJHDetail" << A << "class" << "1)五金" << 1 << "SPQTY" << "10";
    QTest::newRow("ckjh supplier") << "TfrmCKJHDetail" << A << "unit" << "供应商一" << 2 << "SPQTY" << "30";
    QTest::newRow("ckth") << "TfrmCKTHDetail" << A << "" << "" << 1 << "SPQTY" << "2";
    QTest::newRow("sprk") << "TfrmSPRKDetail" << A << "" << "" << 1 << "SPMONEY" << "32";
    QTest::newRow("spck") << "TfrmSPCKDetail" << A << "" << "" << 1 << "SPQTY" << "1";
    QTest::newRow("kcpd") << "TfrmKCPDDetail" << A << "" << "" << 1 << "SPQTY" << "-1";
    QTest::newRow("ckdb in 乙仓") << "TfrmCKDBDetail" << A << "in-warehouse" << "乙仓" << 1 << "SPMONEY" << "16";
    // The one transfer goes into 乙仓, so filtering on 甲仓 as the receiving warehouse gives nothing.
    QTest::newRow("ckdb in 甲仓") << "TfrmCKDBDetail" << A << "in-warehouse" << "甲仓" << 0 << "SPMONEY" << "0";
  }
  void detailReports() {
    QFETCH(QString, page);
    QFETCH(BillStateOption, state);
    QFETCH(QString, filter);
    QFETCH(QString, value);
    QFETCH(int, rows);
    QFETCH(QString, sumField);
    QFETCH(QString, sum);
    ReportParams p = march(state);
    // An empty filter name means no filter is set.
    if (!filter.isEmpty()) p.filters[filter] = value;
    const ReportDefinition& def = reportDefinition(page);
    const ReportTable t = runReport(conn(), def, p);
    QCOMPARE(int(t.rows.size()), rows);
    // The total is summed from the cells, independent of the report's own footer.
    Money total;
    for (size_t r = 0; r < t.rows.size(); ++r) total += m(cell(t, r, sumField));
    QCOMPARE(total, m(sum));
    // The footer is checked only for columns whose definition sums them. def.column must find the
    // field.
    if (def.column(sumField)->sum) QCOMPARE(t.sums.value(sumField), m(sum));
  }

  // Every page's query runs and gives every column its definition names.
  void everyDefinitionRuns() {
    for (const ReportDefinition& d : reportDefinitions()) {
      // Every query is built with the All state, then opened as a row source.
      data::RowSource src(conn(), d.build(march(BillStateOption::All)));
      for (const ReportColumn& c : d.columns)
        QVERIFY2(src.columnIndex(c.field) >= 0, qPrintable(d.page + " " + c.field));
    }
  }

  void stockReport_data() {
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<qint64>("classId");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("qty");
    // All three stock rows together hold 10 + 18 + 4 = 32.
    QTest::newRow("all") << "" << qint64(0) << "" << "" << false << 3 << "32";
    QTest::newRow("乙仓") << "乙仓" << qint64(0) << "" << "" << false << 1 << "4";
    // The class id list is passed directly. {1, 2} covers the class and its subclass, so all rows
    // remain.
    QTest::newRow("class 五金 and below") << "" << qint64(1) << "" << "" << false << 3 << "32";
    QTest::newRow("class 螺母类") << "" << qint64(2) << "" << "" << false << 1 << "18";
    QTest::newRow("like 螺") << "" << qint64(0) << "商品名称" << "螺" << false << 3 << "32";
    QTest::newRow("exact 螺母") << "" << qint64(0) << "商品名称" << "螺母" << true << 1 << "18";
    // An exact search for 螺 matches no full goods name, so no rows and a sum of 0.
    QTest::newRow("exact 螺") << "" << qint64(0) << "商品名称" << "螺" << true << 0 << "0";
    // A search key without a search field is ignored.
    QTest::newRow("key without field") << "" << qint64(0) << "" << "x" << false << 3 << "32";
    QTest::newRow("code in 甲仓") << "甲仓" << qint64(0) << "商品编码" << "G1" << false << 1 << "10";
  }
  void stockReport() {
    QFETCH(QString, warehouse);
    QFETCH(qint64, classId);
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(bool, exact);
    QFETCH(int, rows);
    QFETCH(QString, qty);
    ReportParams p;
    if (!warehouse.isEmpty()) p.filters["warehouse"] = warehouse;
    if (classId == 1) p.classIds = {1, 2};
    if (classId == 2) p.classIds = {2};
    p.searchField = field;
    p.searchKey = key;
    p.exactSearch = exact;
    // The stock report uses no date range, so default params with only filters are passed.
    const ReportTable t = runReport(conn(), reportDefinition("TfrmViewStock"), p);
    QCOMPARE(int(t.rows.size()), rows);
    QCOMPARE(t.sums.value("SPQTY"), m(qty));
  }

  // iShowZero hides zero and empty quantities, not negative ones; SpState
  // hides goods no longer in use; the warning list: limits of 0 are none.
  void stockHidingAndWarnings() {
    test::TestAccountSet set;
    // As these rows use them, the flag marks goods in use, the fourth argument is the lower limit
    // and the fifth the upper.
    test::addGoods(set.conn(), "Z0", "零", true, "0", "0");
    test::addGoods(set.conn(), "ZN", "空", true);
    test::addGoods(set.conn(), "NEG", "负", true, "0", "0");
    test::addGoods(set.conn(), "OFF", "停", false, "5", "0");
    test::addGoods(set.conn(), "LOW", "低", true, "5", "0");
    test::addGoods(set.conn(), "HI", "高", true, "0", "3");
    test::addStock(set.conn(), "仓", "Z0", "0");
    // An empty quantity is stored for ZN, to be hidden like a zero.
    test::addStock(set.conn(), "仓", "ZN", "");
    test::addStock(set.conn(), "仓", "NEG", "-2");
    test::addStock(set.conn(), "仓", "OFF", "1");
    test::addStock(set.conn(), "仓", "LOW", "4");
    test::addStock(set.conn(), "仓", "HI", "4");
    const ReportDefinition& def = reportDefinition("TfrmViewStock");
    ReportParams p;
    // With no options, all six stock rows are shown.
    QCOMPARE(int(runReport(set.conn(), def, p).rows.size()), 6);
    p.hideZeroStock = true;
    // Hiding zero stock drops Z0 and ZN but keeps NEG at −2, leaving four rows.
    QCOMPARE(int(runReport(set.conn(), def, p).rows.size()), 4);
    p.hideDisabledGoods = true;
    // Hiding disabled goods also drops OFF, leaving three.
    QCOMPARE(int(runReport(set.conn(), def, p).rows.size()), 3);
    const ReportTable w = runReport(set.conn(), reportDefinition("TfrmShowStockWarning"), {});
    QStringList codes;
    for (size_t r = 0; r < w.rows.size(); ++r) codes << cell(w, r, "SPCODE");
    codes.sort();
    // The warning list holds HI (4 over 3) and LOW (4 under 5). OFF is not on it, though 1 is
    // under its lower limit of 5.
    QCOMPARE(codes, QStringList({"HI", "LOW"}));
    StockReminder counts;
    const ReportTable all = runReport(set.conn(), def, {});
    // Empty cells are read as 0 before counting.
    for (size_t r = 0; r < all.rows.size(); ++r)
      counts.add(m(cell(all, r, "SPQTY").isEmpty() ? "0" : cell(all, r, "SPQTY")),
                 m(cell(all, r, "SPLOW").isEmpty() ? "0" : cell(all, r, "SPLOW")),
                 m(cell(all, r, "SPHI").isEmpty() ? "0" : cell(all, r, "SPHI")));
    // NEG is the only negative row. Limits of 0 raise no warning for any row.
    QCOMPARE(counts.negative, 1);
    QCOMPARE(counts.aboveHigh, 1);
    QCOMPARE(counts.belowLow, 2);  // LOW and the disabled OFF
  }

  // The title line, the rows in the display formats, the footer line.
  void linesAndFormats() {
    ReportFormats f;
    // The count format is set to "0.". With it, SPQTY prints as 3 in both the row and the footer.
    f.count = QStringLiteral("0.");
    const ReportTable t = runReport(conn(), reportDefinition("TfrmSXCHDetail"), march());
    const QStringList lines = reportLines(t, f);
    // One title line, the single audited sale row, and the footer line.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QStringLiteral("单据编号\t业务日期\t经手人\t客户编码")));
    // The sale dated 2024-03-31, the range's last day, is included.
    QVERIFY2(lines[1].contains(QStringLiteral("\t2024-03-31\t张三\tC1\t客户一\t")), qPrintable(lines[1]));
    const QStringList footer = lines[2].split('\t');
    // The footer has one cell per column, with 合计 in the first.
    QCOMPARE(footer.size(), int(t.columns.size()));
    QCOMPARE(footer[0], QStringLiteral("合计"));
    int qty = -1;
    for (size_t c = 0; c < t.columns.size(); ++c)
      if (t.columns[c].field == "SPQTY") qty = int(c);
    QCOMPARE(footer[qty], QStringLiteral("3"));
    QCOMPARE(lines[1].split('\t')[qty], QStringLiteral("3"));
  }

  // ---- the maintenance commands ----

  void costCommands() {
    test::TestAccountSet set;
    test::makeReportBills(set.conn());
    // Reads one pair's stock price in its own transaction.
    auto price = [&](const char* ck, const char* sp) {
      return db::inTransaction(set.conn(), [&](db::Transaction& tx) {
        return bills::readStock(tx, QString::fromUtf8(ck), QString::fromLatin1(sp)).price;
      });
    };
    // The other pairs' prices are recorded first, to show that each command changes only the pairs
    // it is given.
    const Money g2 = price("甲仓", "G2");
    const Money b1 = price("乙仓", "G1");
    // Returns the number of rows changed: one.
    QCOMPARE(setStockCost(handle(set.conn()), {"甲仓", "G1"}, m("9.5")), 1);
    QCOMPARE(price("甲仓", "G1"), m("9.5"));
    QCOMPARE(price("甲仓", "G2"), g2);
    QCOMPARE(price("乙仓", "G1"), b1);
    // The preset price comes from the goods list's SPINPRICE.
    set.conn().executeImmediate("UPDATE ZLSPINFO SET SPINPRICE = 6.25 WHERE SPCODE = 'G1'");
    QCOMPARE(setStockCostToPreset(handle(set.conn()), {{"乙仓", "G1"}}), 1);
    QCOMPARE(price("乙仓", "G1"), m("6.25"));
    QCOMPARE(price("甲仓", "G1"), m("9.5"));
    // The latest purchase by its input stamp; 乙仓 has none and is skipped.
    set.conn().executeImmediate(
        "UPDATE BUSBILL SET INPUTDATE = CASE WHEN DDATE = '2024-02-29' THEN '2024-03-02 10:00:00' "
        "ELSE '2024-03-01 10:00:00' END WHERE BILLTYPE = 'JH'");
    // 乙仓 G1 has no purchase, so it keeps 6.25 and only one row is counted.
    QCOMPARE(setStockCostToLastPurchase(handle(set.conn()), {{"甲仓", "G1"}, {"乙仓", "G1"}}), 1);
    QCOMPARE(price("甲仓", "G1"), m("7"));
    QCOMPARE(price("乙仓", "G1"), m("6.25"));
    // Both 甲仓 pairs are set to their preset. G2's preset gives 1.
    QCOMPARE(setStockCostToPreset(handle(set.conn()), {{"甲仓", "G1"}, {"甲仓", "G2"}}), 2);
    QCOMPARE(price("甲仓", "G2"), m("1"));
  }

  // Damaged quantities come back from the audited bills; a row no audited
  // bill names keeps its quantity; no row is made.
  void recount() {
    test::TestAccountSet set;
    test::makeReportBills(set.conn());
    // G3 gets a stock row of 7 that no bill names.
    test::addGoods(set.conn(), "G3", "垫片");
    test::addStock(set.conn(), "甲仓", "G3", "7");
    const auto before = db::inTransaction(set.conn(), [](db::Transaction& tx) { return bills::readStockRows(tx); });
    // Every row named by a bill is set to 999. The G3 row is left alone.
    set.conn().executeImmediate("UPDATE STOCKINFO SET SPQTY = 999 WHERE SPCODE <> 'G3'");
    int lastTotal = 0;
    // The progress callback receives the total, here the three rows named by bills. G3 is not
    // among them.
    QCOMPARE(recountStock(handle(set.conn()), [&](int, int total) { lastTotal = total; }), 3);
    QCOMPARE(lastTotal, 3);
    const auto after = db::inTransaction(set.conn(), [](db::Transaction& tx) { return bills::readStockRows(tx); });
    QCOMPARE(after.size(), before.size());
    // The rows are compared by position, which relies on readStockRows returning them in the same
    // order.
    for (size_t i = 0; i < after.size(); ++i) {
      QCOMPARE(after[i].spCode, before[i].spCode);
      QCOMPARE(after[i].qty, before[i].qty);
      QCOMPARE(after[i].price, before[i].price);
    }
    // Deleting every bill of a goods item leaves its rows as they are.
    set.conn().executeImmediate("DELETE FROM BUSBILL_2 WHERE SPCODE = 'G2'");
    recountStock(handle(set.conn()));
    QCOMPARE(test::countRows(set.conn(), "SELECT COUNT(*) FROM STOCKINFO WHERE SPCODE = 'G2' AND SPQTY = 18"), 1);
  }

  // A recount waits for an audit that holds the stock rows and counts it.
  void recountWaitsForAnAudit() {
    test::TestAccountSet set;
    test::makeReportBills(set.conn());
    // A second attachment opens a transaction and audits the unaudited sale. It holds its stock
    // row until commit.
    auto other = test::attach(set.path());
    db::Transaction audit(*other);
    const QString code = db::valueToText(audit.scalar(
        "SELECT BILLCODE FROM BUSBILL WHERE BILLTYPE = 'XS' AND ISSH = FALSE"));
    QVERIFY(bills::AuditBill(audit, bills::BillKind::XS, code, test::kReportCtx).ok());
    // The audit holds 甲仓 G1: the recount cannot lock it and fails after
    // its lock wait, changing nothing.
    db::TxOptions quick = set.conn().defaultTxOptions();
    // A one-second lock wait makes the recount fail quickly instead of waiting.
    quick.lockTimeoutSeconds = 1;
    set.conn().setDefaultTxOptions(quick);
    QVERIFY_THROWS_EXCEPTION(db::DbError, recountStock(handle(set.conn())));
    audit.commit();
    // After the commit the recount succeeds. 甲仓 G1 becomes 10 − 1 = 9, including the sale of 1.
    QCOMPARE(recountStock(handle(set.conn())), 3);
    QCOMPARE(test::countRows(set.conn(),
                             "SELECT COUNT(*) FROM STOCKINFO WHERE CKNAME = '甲仓' AND SPCODE = 'G1' "
                             "AND SPQTY = 9"),
             1);
  }

  void deleteStockRows() {
    test::TestAccountSet set;
    test::makeReportBills(set.conn());
    test::addGoods(set.conn(), "G3", "垫片");
    test::addStock(set.conn(), "乙仓", "G3", "1");
    // The shared set's three rows plus these two make five.
    test::addStock(set.conn(), "乙仓", "G2", "1");
    // Named by a bill: 甲仓 G1 (audited bills), 乙仓 G1 (transfer in).
    QVERIFY(stockRowReferenced(handle(set.conn()), {"甲仓", "G1"}));
    QVERIFY(stockRowReferenced(handle(set.conn()), {"乙仓", "G1"}));
    // A row named by a bill is kept, and the call returns false.
    QVERIFY(!deleteStockRow(handle(set.conn()), {"甲仓", "G1"}));
    // An unaudited bill is enough to keep the row.
    test::saveReportBill(set.conn(),
                         test::reportBill(bills::BillKind::RK, QDate(2024, 3, 7), "乙仓", {}, {{"G2", "1", "1"}}),
                         false);
    QVERIFY(!deleteStockRow(handle(set.conn()), {"乙仓", "G2"}));
    QVERIFY(deleteStockRow(handle(set.conn()), {"乙仓", "G3"}));
    // Only G3's row is gone: 5 − 1 = 4.
    QCOMPARE(test::countRows(set.conn(), "SELECT COUNT(*) FROM STOCKINFO"), 4);
  }

  // ---- the command line ----

  // quillmar-cli report prints what the definition gives, line for line.
  void cliPrintsTheDefinition_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("page");
    QTest::newRow("summary") << QStringList() << "TfrmInOutSum";
    QTest::newRow("detail all 甲仓") << QStringList{"--state", "all", "--warehouse", "甲仓"} << "TfrmInOutDetail";
    QTest::newRow("by unit") << QStringList() << "TfrmInOutDetailByUnit";
    QTest::newRow("sxch") << QStringList{"--state", "all"} << "TfrmSXCHDetail";
    QTest::newRow("ckjh class") << QStringList{"--class", "2"} << "TfrmCKJHDetail";
    QTest::newRow("ckdb") << QStringList{"--out-warehouse", "甲仓"} << "TfrmCKDBDetail";
    QTest::newRow("stock") << QStringList{"--warehouse", "甲仓"} << "TfrmViewStock";
    QTest::newRow("warning") << QStringList() << "TfrmShowStockWarning";
  }
  void cliPrintsTheDefinition() {
    QFETCH(QStringList, options);
    QFETCH(QString, page);
    // A private app directory holds settings and an account file named 报表.FDB. The command opens
    // it by the name 报表.
    test::TestAppDir dir;
    const QString path = dir.dataDir() + "/报表.FDB";
    QVERIFY(QFile::copy(test::templatePath(), path));
    // Owner read and write are set, so the copy can be written whatever permissions the template
    // file had.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QStringList expected;
    {
      // This connection goes out of scope at the end of the block, before the command opens the
      // file.
      auto conn = test::attach(path);
      test::makeReportBills(*conn);
      ReportParams p = march();
      // Options are turned into params in pairs. "--state all" gives All, any other state value
      // gives Unaudited, and any other option becomes a filter named without its dashes.
      for (int i = 0; i + 1 < options.size(); i += 2) {
        const QString key = options[i].mid(2);
        if (key == "state")
          p.state = options[i + 1] == "all" ? BillStateOption::All : BillStateOption::Unaudited;
        else
          p.filters[key] = options[i + 1];
      }
      const ReportDefinition& def = reportDefinition(page);
      // The same settings and captions the command reads.
      QString error;
      // The expected lines use the same settings file and field captions the command reads, so
      // formats and titles match.
      const ReportFormats formats = ReportFormats::of(loadSettings(dir.path(), &error));
      const data::FieldCaptions captions =
          db::inTransaction(*conn, [](db::Transaction& tx) { return data::FieldCaptions::load(tx); });
      expected = reportLines(runReport(*conn, def, p, &captions), formats);
    }
    QProcess cli;
    // The command-line binary is found through QUILLMAR_BINARY_DIR.
    cli.setProgram(QString::fromLocal8Bit(qgetenv("QUILLMAR_BINARY_DIR")) + "/tools/quillmar-cli");
    cli.setArguments(QStringList{"--appdir", dir.path(), "report", "报表", page, "--from",
                                 "2024-03-01", "--to", "2024-03-31"} +
                     options);
    cli.start();
    // The command runs in a separate process and may take a while, hence the long wait.
    QVERIFY(cli.waitForFinished(120000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QCOMPARE(cli.exitCode(), 0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // Skipping empty parts drops the empty text after the final newline, so the line lists compare
    // equal.
    const QStringList got = QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(got, expected);
  }
};

QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
