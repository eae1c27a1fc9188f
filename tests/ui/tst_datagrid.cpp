// The data grid of the list pages: footer sums, sorting by a title, the
// check column, the saved layout, row colours and a 100,000-row list opened
// on demand.

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QtTest>

#include "ui/MessageRecorder.h"
#include "engine/data/Tdm.h"
#include "forms/base/DataGrid.h"
#include "forms/base/GridFooter.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"

using namespace qm;
using namespace qm::ui;

namespace {

// Sales bills XS.<n> (n from 1, six digits): YSMONEY from `amounts` in turn
// (empty text: no amount), GETEDMONEY 0.5, ISSH on even numbers.
void addBills(db::Connection& conn, int count, const QStringList& amounts) {
  // All rows go in one transaction through one prepared statement, so even 100,000 bills insert
  // quickly.
  db::inTransaction(conn, [&](db::Transaction& tx) {
    db::Statement ins = tx.prepare(QStringLiteral(
        "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, CUSNAME, YSMONEY, GETEDMONEY, ISSH) "
        "VALUES (?, 'XS', ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= count; ++i) {
      // The amounts cycle: with four amounts, bill 5 takes amounts[0].
      const QString a = amounts.at((i - 1) % amounts.size());
      // Six-digit zero padding (7 gives XS.000007) makes text order match number order.
      ins.bind(0, QStringLiteral("XS.%1").arg(i, 6, 10, QLatin1Char('0')))
          .bind(1, QDate(2024, 3, 1).addDays(i % 28))
          .bind(2, QStringLiteral("客户%1").arg((i * 7) % 10))
          .bind(3, a.isEmpty() ? db::Value() : db::Value(Money::fromText(a)))
          .bind(4, Money::fromText(QStringLiteral("0.5")))
          .bind(5, i % 2 == 0)
          .execute();
    }
  });
}

// The kind is bound as the named parameter :kind, not pasted into the SQL.
data::QueryCondition salesBills() {
  data::QueryCondition c(QStringLiteral(" WHERE BILLTYPE=:kind"));
  c.bind(QStringLiteral("kind"), QStringLiteral("XS"));
  return c;
}

// Walks the rows in view order and maps each one to its source row, so the result shows the
// current sort.
QStringList columnTexts(const DataGrid& grid, const QString& field) {
  QStringList list;
  for (int r = 0; r < grid.sortModel()->rowCount(); ++r)
    list << grid.text(grid.sourceRowAt(r), field);
  return list;
}

// The column is scrolled into view and events are processed first, so sectionViewportPosition is
// valid. The click lands 5 pixels inside the section's left edge.
void clickTitle(DataGrid& grid, const QString& field) {
  QHeaderView* h = grid.horizontalHeader();
  const int col = grid.columnOf(field);
  grid.scrollTo(grid.model()->index(0, col));
  QCoreApplication::processEvents();
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                    QPoint(h->sectionViewportPosition(col) + 5, h->height() / 2));
}

// The vertical header is the check column. The click lands 5 pixels into the row's section.
void clickCheck(DataGrid& grid, int viewRow) {
  QHeaderView* v = grid.verticalHeader();
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                    QPoint(v->width() / 2, v->sectionViewportPosition(viewRow) + 5));
}

}  // namespace

class TestDataGrid : public QObject {
  Q_OBJECT

 private slots:
  void footerSumsAreExact();
  void sortByTitle();
  void sortOnDemandReadsTheRestFirst();
  void checkColumn();
  void layoutSavedRestoredAndKept();
  void columnsFitWithoutALayout();
  void rowColours();
  void columnsOfThePage();
  void largeListOnDemand();
  void tcolorConversion();
};

void TestDataGrid::footerSumsAreExact() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  QVERIFY(dm.saveSetting(QStringLiteral("MoneySet"), QStringLiteral("#,##0.00")));
  // 1234.5678 + 0.0001 - 0.0004 = 1234.5675. The empty amount adds nothing, and "#,##0.00" shows
  // the sum as 1,234.57.
  addBills(dm.fdCon(), 4, {"1234.5678", "0.0001", "", "-0.0004"});
  DataGrid grid;
  grid.setColumns(
      {{"BILLCODE", "单据编号"}, {"YSMONEY", "应收金额", true}, {"NOGET", "未收金额", true}});
  grid.open(dm, QStringLiteral("fdSXCH1"), salesBills());
  QVERIFY(grid.allRowsLoaded());
  // Field names match in any case.
  QCOMPARE(grid.footerSum("ysmoney"), Money::fromText("1234.5675"));
  QCOMPARE(grid.footerText("YSMONEY"), QStringLiteral("1,234.57"));
  // NOGET = YSMONEY - GETEDMONEY on the rows with an amount due.
  QCOMPARE(grid.footerSum("NOGET"), Money::fromText("1233.0675"));
  // The footer sums come from the query, not from the loaded rows, even when every row is loaded.
  QVERIFY(!grid.footerFromLoadedRows());
  QVERIFY(grid.footer()->isVisibleTo(&grid));
  // A column without a sum shows nothing; a sum switched on later counts.
  QCOMPARE(grid.footerText("BILLCODE"), QString());
  grid.setFooterSum("GETEDMONEY");
  // All four bills count here, including the one without an amount: 4 × 0.5 = 2.
  QCOMPARE(grid.footerSum("GETEDMONEY"), Money::fromText("2"));
  // By titles, as the pages name them.
  grid.setFooterSumTitles(QStringLiteral(" 应收金额 "));
  QCOMPARE(grid.footerFields(), QStringList{"YSMONEY"});
}

void TestDataGrid::sortByTitle() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  addBills(dm.fdCon(), 5, {"30", "", "10", "2.5", "100"});
  DataGrid grid;
  grid.setColumns({{"BILLCODE", "单据编号"}, {"YSMONEY", "应收金额"}, {"CUSNAME", "客户"}});
  grid.resize(600, 300);
  grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&grid));
  grid.open(dm, QStringLiteral("fdSXCH1"), salesBills());
  grid.setCurrentSourceRow(3);  // XS.000004, 2.5

  // The first click sorts ascending and the second sorts descending. XS.000005 holds 100, so it
  // leads the descending order.
  clickTitle(grid, "YSMONEY");
  // Amounts compare as amounts (2.5 < 10 < 30 < 100), empty first.
  QCOMPARE(columnTexts(grid, "YSMONEY"), (QStringList{"", "2.50", "10.00", "30.00", "100.00"}));
  QCOMPARE(grid.currentText("BILLCODE"), QStringLiteral("XS.000004"));  // the row stays current
  clickTitle(grid, "YSMONEY");
  QCOMPARE(columnTexts(grid, "YSMONEY"), (QStringList{"100.00", "30.00", "10.00", "2.50", ""}));
  QCOMPARE(grid.text(grid.sourceRowAt(0), "BILLCODE"), QStringLiteral("XS.000005"));

  // Reopening goes back to the query's order.
  grid.reload();
  QCOMPARE(columnTexts(grid, "BILLCODE").first(), QStringLiteral("XS.000001"));
}

void TestDataGrid::sortOnDemandReadsTheRestFirst() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  addBills(dm.fdCon(), 250, {"1"});
  // With iPage set to 1, opening leaves some of the 250 rows unread. Sorting must read them all
  // first, or the last bill could not come first.
  QVERIFY(dm.saveSetting(QStringLiteral("iPage"), QStringLiteral("1")));
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  DataGrid grid;
  grid.resize(600, 300);
  grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&grid));
  grid.open(dm, QStringLiteral("fdSXCH1"), salesBills());
  QVERIFY(!grid.allRowsLoaded());
  clickTitle(grid, "BILLCODE");
  clickTitle(grid, "BILLCODE");  // descending: the last bill of the whole list first
  QVERIFY(grid.allRowsLoaded());
  QCOMPARE(grid.loadedRows(), 250);
  QCOMPARE(grid.text(grid.sourceRowAt(0), "BILLCODE"), QStringLiteral("XS.000250"));
  // Any progress display opened while reading the rest has been closed again.
  QCOMPARE(rec.progressDepth(), 0);
}

void TestDataGrid::checkColumn() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  // Amounts run 5, 1, 3, 5, 1, 3. The checked source rows 1 and 4 (XS.000002 and XS.000005) both
  // hold 1, so an ascending sort puts a checked row first.
  addBills(dm.fdCon(), 6, {"5", "1", "3"});
  DataGrid grid;
  grid.resize(600, 300);
  grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&grid));
  grid.open(dm, QStringLiteral("fdSXCH1"), salesBills());
  QVERIFY(!grid.verticalHeader()->isVisible());
  // The vertical header, used as the check column, shows only in multi-select mode.
  grid.setMultiSelect(true);
  QVERIFY(grid.verticalHeader()->isVisible());
  QSignalSpy changed(&grid, &DataGrid::checkedRowsChanged);
  clickCheck(grid, 1);
  clickCheck(grid, 4);
  clickCheck(grid, 5);
  clickCheck(grid, 5);  // a second click clears it again
  QCOMPARE(grid.checkedRows(), (QList<int>{1, 4}));
  QVERIFY(changed.count() >= 4);

  // Checks belong to rows, not to places: sorting keeps them.
  clickTitle(grid, "YSMONEY");
  QCOMPARE(grid.checkedRows(), (QList<int>{1, 4}));
  QVERIFY(grid.isRowChecked(grid.sourceRowAt(0)));  // an amount of 1 sorts first

  // Space toggles the current row.
  grid.setFocus();
  // Space toggles the current source row, here row 2.
  grid.setCurrentSourceRow(2);
  QTest::keyClick(&grid, Qt::Key_Space);
  QCOMPARE(grid.checkedRows(), (QList<int>{1, 2, 4}));

  grid.setAllChecked(true);
  QCOMPARE(grid.checkedRows().size(), 6);
  grid.reload();  // a fresh list has nothing checked
  QVERIFY(grid.checkedRows().isEmpty());
  grid.setMultiSelect(false);
  QVERIFY(!grid.verticalHeader()->isVisible());
}

void TestDataGrid::layoutSavedRestoredAndKept() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  addBills(dm.fdCon(), 3, {"1"});
  const std::vector<GridColumnSpec> columns = {
      {"BILLCODE", "单据编号"}, {"DDATE", "业务日期"}, {"YSMONEY", "应收金额"}};
  {
    DataGrid grid;
    grid.setColumns(columns);
    // The layout is kept under the application folder by page name. The second grid with the same
    // name restores it when it opens.
    grid.setLayoutName(dm.AppDir(), QStringLiteral("frmTestGrid"));
    grid.open(dm, QStringLiteral("fdSXCH1"), salesBills());
    QHeaderView* h = grid.horizontalHeader();
    const int money = grid.columnOf("YSMONEY");
    QCOMPARE(h->visualIndex(money), 2);
    h->moveSection(h->visualIndex(money), 0);
    h->resizeSection(money, 171);
    // The header's state survives reopening the list.
    grid.reload();
    QCOMPARE(h->visualIndex(money), 0);
    QCOMPARE(h->sectionSize(money), 171);
    QCOMPARE(grid.sortModel()->headerData(money, Qt::Horizontal).toString(),
             QStringLiteral("应收金额"));
    h->resizeSection(grid.columnOf("BILLCODE"), 100);
    // Section order and widths are saved, including the BILLCODE width of 100 set after the
    // reload.
    QVERIFY(grid.saveLayout());
  }
  DataGrid grid;
  grid.setColumns(columns);
  grid.setLayoutName(dm.AppDir(), QStringLiteral("frmTestGrid"));
  QHeaderView* h = grid.horizontalHeader();
  grid.open(dm, QStringLiteral("fdSXCH1"), salesBills());
  const int money = grid.columnOf("YSMONEY");
  QCOMPARE(h->visualIndex(money), 0);
  QCOMPARE(h->sectionSize(money), 171);
  QCOMPARE(h->sectionSize(grid.columnOf("BILLCODE")), 100);
  QVERIFY(!grid.isColumnVisible("BILLNOTE"));  // not a column of the page
}

// Without a saved layout every column shows its title and its texts whole:
// a bill code, a date, the money format's widest usual amount; a long name
// is capped. A saved layout (above) wins over this.
void TestDataGrid::columnsFitWithoutALayout() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  addBills(dm.fdCon(), 3, {"571.68", "70.26", "123456.5"});
  // Bill 1 gets a long code and a 60-character customer name, so that the width is capped for
  // CUSNAME.
  db::inTransaction(dm.fdCon(), [](db::Transaction& tx) {
    tx.exec(QStringLiteral("UPDATE BUSBILL SET BILLCODE = 'XS.20261201-00001', CUSNAME = '%1' "
                           "WHERE BILLCODE = 'XS.000001'")
                .arg(QString(60, QChar(0x5546))));
  });
  DataGrid grid;
  grid.setColumns({{"BILLCODE", "单据编号"}, {"DDATE", "业务日期"}, {"CUSNAME", "客户名称"},
                   {"YSMONEY", "应收金额"}, {"ISSH", "审核"}});
  grid.setLayoutName(dm.AppDir(), QStringLiteral("frmFitGrid"));  // none saved
  grid.open(dm, QStringLiteral("fdSXCH1"), salesBills());
  grid.resize(1200, 400);
  QHeaderView* h = grid.horizontalHeader();
  const QFontMetrics cells(grid.font()), titles(h->font());
  // CUSNAME is left out of this loop because its width is capped, not fitted to its text.
  for (const char* field : {"BILLCODE", "DDATE", "YSMONEY", "ISSH"}) {
    const int c = grid.columnOf(field);
    const int title = titles.horizontalAdvance(grid.columnTitle(field));
    // The section must be wider than the title plus 12 and each cell text plus 6.
    QVERIFY2(h->sectionSize(c) > title + 12, field);
    for (int r = 0; r < grid.loadedRows(); ++r) {
      const QString text = grid.queryModel()->displayText(r, c);
      QVERIFY2(h->sectionSize(c) > cells.horizontalAdvance(text) + 6, qPrintable(text));
    }
  }
  // Room for the money format's wide amounts, not just the ones loaded.
  QVERIFY(h->sectionSize(grid.columnOf("YSMONEY")) >
          cells.horizontalAdvance(Money::fromInt(9999999).format(grid.queryModel()->displayFormat(
              grid.columnOf("YSMONEY")))));
  // A very long name is capped.
  const int name = h->sectionSize(grid.columnOf("CUSNAME"));
  QVERIFY(name > 150 && name <= 280);
}

void TestDataGrid::rowColours() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  addBills(dm.fdCon(), 4, {"1"});
  DataGrid grid;
  // The shade goes on every other row starting with the first (rows 0 and 2), and the other rows
  // stay white.
  grid.setOddRowColor(colorFromTColor(kBillListShade));
  grid.open(dm, QStringLiteral("fdSXCH1"), salesBills());
  const QAbstractItemModel* m = grid.model();
  const auto fg = [&](int row) {
    return m->data(m->index(row, 0), Qt::ForegroundRole).value<QColor>();
  };
  const auto bg = [&](int row) {
    return m->data(m->index(row, 0), Qt::BackgroundRole).value<QColor>();
  };
  // Rows 1 and 3 (XS.000001, XS.000003) are not audited.
  QCOMPARE(fg(0), QColor(Qt::red));
  QVERIFY(fg(1) != QColor(Qt::red));
  QCOMPARE(bg(0), QColor(0xF5, 0xF5, 0xF5));
  QCOMPARE(bg(1), QColor(Qt::white));
  QCOMPARE(bg(2), QColor(0xF5, 0xF5, 0xF5));
  grid.setRedUnaudited(false);
  QVERIFY(fg(0) != QColor(Qt::red));
  // The page's hook.
  grid.setRowColorHook([](const DataGrid& g, int row) {
    // An invalid QColor leaves the row's default colour, so only XS.000004 turns gray.
    return g.text(row, "BILLCODE").endsWith('4') ? QColor(Qt::gray) : QColor();
  });
  QCOMPARE(fg(3), QColor(Qt::gray));
  QVERIFY(fg(2) != QColor(Qt::gray));
}

void TestDataGrid::columnsOfThePage() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  addBills(dm.fdCon(), 2, {"1"});
  db::inTransaction(dm.fdCon(), [](db::Transaction& tx) {
    tx.exec(
        QStringLiteral("INSERT INTO SYSFIELDINFO (FTABLENAME, FFIELDNAME, SHOWNAME, FLAG) "
                       "VALUES ('BUSBILL', 'CUSNAME', ' 购货单位 ', 'SXCH')"));
  });
  fixture.reopen();
  auto& dm2 = fixture.dm();
  DataGrid grid;
  grid.setColumns({{"BILLCODE", "单据编号"}, {"CUSNAME", "客户名称"}});
  grid.open(dm2, QStringLiteral("fdSXCH1"), salesBills());
  // One stored row matches BUSBILL under SXCH. The header text takes effect after reload.
  QCOMPARE(grid.applyFieldInfo(dm2, {"BUSBILL", "SXCH", {}}), 1);
  grid.reload();
  const int cus = grid.columnOf("cusname");
  QCOMPARE(grid.model()->headerData(cus, Qt::Horizontal).toString(), QStringLiteral("购货单位"));
  QCOMPARE(grid.horizontalHeader()->visualIndex(cus), 1);
  // YSMONEY is in the query but not among the page's columns, so it starts hidden until it is
  // asked for.
  QVERIFY(!grid.isColumnVisible("YSMONEY"));
  grid.setColumnVisible("YSMONEY", true);
  QVERIFY(grid.isColumnVisible("YSMONEY"));
  // Cells by field name, whatever the case.
  QCOMPARE(grid.text(1, "billcode"), QStringLiteral("XS.000002"));
  QCOMPARE(grid.money(0, "YsMoney"), Money::fromText("1"));
  QVERIFY(grid.boolean(1, "ISSH"));
  // An unknown field or a row past the end gives an empty value, not an error.
  QVERIFY(std::holds_alternative<std::monostate>(grid.value(0, "NOSUCHFIELD")));
  QVERIFY(std::holds_alternative<std::monostate>(grid.value(7, "BILLCODE")));
  // Closing empties the grid and leaves no current row.
  grid.close();
  QVERIFY(grid.isEmpty());
  QCOMPARE(grid.currentSourceRow(), -1);
}

void TestDataGrid::largeListOnDemand() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  // Bills with i mod 3 = 1 take 1.0001 (33334 of them), bills with i mod 3 = 2 take 2 (33333), and
  // the rest have no amount.
  addBills(dm.fdCon(), 100000, {"1.0001", "2", ""});
  QVERIFY(dm.saveSetting(QStringLiteral("iPage"), QStringLiteral("1")));
  DataGrid grid;
  grid.setColumns(
      {{"BILLCODE", "单据编号"}, {"YSMONEY", "应收金额", true}, {"NOGET", "未收金额", true}});
  grid.resize(900, 600);
  grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&grid));
  QElapsedTimer t;
  t.start();
  grid.open(dm, QStringLiteral("fdSXCH1"), salesBills());
  QCoreApplication::processEvents();
  // The footer covers the whole list without reading it.
  // 33334 x 1.0001 + 33333 x 2; NOGET less 66667 x 0.5 received
  QCOMPARE(grid.footerSum("YSMONEY"), Money::fromText("100003.3334"));
  QCOMPARE(grid.footerSum("NOGET"), Money::fromText("66669.8334"));
  QVERIFY(!grid.footerFromLoadedRows());
  QCoreApplication::processEvents();
  // The first screen must read under 1000 of the 100,000 rows, while the footer still covers them
  // all.
  QVERIFY2(grid.loadedRows() < 1000, qPrintable(QString::number(grid.loadedRows())));
  qInfo("first screen with footer: %lld ms, %d rows read", t.elapsed(), grid.loadedRows());
  QCOMPARE(grid.currentText("BILLCODE"), QStringLiteral("XS.000001"));
  // Scrolling down reads on.
  const int before = grid.loadedRows();
  // Scrolling to the bottom reads more rows but not the whole list.
  grid.scrollToBottom();
  QCoreApplication::processEvents();
  QVERIFY(grid.loadedRows() > before);
  QVERIFY(grid.loadedRows() < 100000);
}

void TestDataGrid::tcolorConversion() {
  // A TColor keeps red in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
  QCOMPARE(colorFromTColor(0x0000FF), QColor(255, 0, 0));  // clRed
  QCOMPARE(colorFromTColor(0xFF0000), QColor(0, 0, 255));  // clBlue
  QCOMPARE(colorFromTColor(kMasterDataShade), QColor(0xF6, 0xF6, 0xF6));
  QCOMPARE(colorFromTColor(kBillListShade), QColor(0xF5, 0xF5, 0xF5));
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
