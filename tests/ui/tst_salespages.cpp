// The statistics, profit and sales pages over the three-month account set
// (support/SalesBills.h), driven as an operator: each page from the page
// registry shows, cell for cell and with its footer, what its engine
// definition gives for the panel's values; "统计类型" changes the columns;
// the period lists set the dates without running; the chart pane's bars add
// up to the grid's footer, hide, show again and export a PNG.

#include <QCategoryAxis>
#include <QtTest>

#include <QBarSet>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QToolButton>

#include "app/Application.h"
#include "app/HomePage.h"
#include "app/MainContext.h"
#include "app/MainWindow.h"
#include "engine/data/Tdm.h"
#include "engine/reports/ReportRun.h"
#include "reports/ReportChartPane.h"
#include "reports/ReportPage.h"
#include "support/SalesBills.h"
#include "support/TestDataModule.h"
#include "ui/MessageRecorder.h"

using namespace qm;
using namespace qm::ui;

namespace {

// Fixture built afresh by each test. Members are constructed in declaration order, so the recorder
// exists before its guard and the data module before the main window. Destruction runs in reverse,
// so the window goes before the data module it was built over. The constructor writes the sales
// bills into the data module's connection and logs in as admin with an empty password before the
// window is made.
struct Run {
  MessageRecorder messages;
  MessageRecorderGuard guard{messages};
  test::TestDataModule tdm;
  std::unique_ptr<TfrmMain> main;
  Run() {
    test::makeSalesBills(tdm.dm().fdCon());
    tdm.dm().login(QStringLiteral("admin"), QString());
    // The window gets a default-constructed PageRegistry, while open() takes its factories from
    // PageRegistry::standard(), so pages are built by the fixture and not by the window.
    main = std::make_unique<TfrmMain>(mainContextOf(tdm.dm()), PageRegistry());
  }
  PageEnv env(const QString& page) {
    // Stays null when no menu entry has that class name; the loop never breaks, so with duplicates
    // the last match is used.
    const data::MenuItem* item = nullptr;
    for (const data::MenuItem& m : data::mainMenu())
      if (m.className == page) item = &m;
    return PageEnv{*main, main->context(), item};
  }
  // The page as the menu makes it.
  std::unique_ptr<TfrmReportPage> open(const QString& page) {
    PageRegistry registry = PageRegistry::standard();
    const PageFactory* make = registry.pageFactory(page);
    // Returns nullptr both for an unknown page and, below, for a widget that is not a
    // TfrmReportPage; each caller checks the result with QVERIFY.
    if (!make) return nullptr;
    // Held in a unique_ptr first so that a widget of the wrong type is deleted on the early
    // return.
    std::unique_ptr<QWidget> w((*make)(env(page)));
    auto* p = dynamic_cast<TfrmReportPage*>(w.get());
    if (!p) return nullptr;
    // Ownership is given up only after the cast has succeeded, and passes to the pointer returned
    // below.
    w.release();
    p->resize(1200, 760);
    p->show();
    // Waiting for exposure lets the mouse clicks that follow reach visible widgets.
    if (!QTest::qWaitForWindowExposed(p)) return nullptr;
    // Whatever dates the page opened on, the run is set to 2024-01-01..2024-03-31 to cover the
    // three-month account set.
    p->dDate1->setDate(QDate(2024, 1, 1));
    p->dDate2->setDate(QDate(2024, 3, 31));
    return std::unique_ptr<TfrmReportPage>(p);
  }
  db::Connection& conn() { return tdm.dm().fdCon(); }
};

// The grid as lines (titles, rows, footer) in the run's column order.
QStringList gridLines(DataGrid& grid, const std::vector<reports::ReportColumn>& columns) {
  // Loads every row first, so loadedRows() counts all of them and not only a first batch.
  grid.fetchAll();
  QStringList lines, cells;
  // Titles come in the order of the passed columns, not the grid's own order, so both sides line
  // up with the engine lines.
  for (const reports::ReportColumn& c : columns) cells << grid.columnTitle(c.field);
  lines << cells.join('\t');
  for (int r = 0; r < grid.loadedRows(); ++r) {
    cells.clear();
    for (const reports::ReportColumn& c : columns) cells << grid.text(r, c.field);
    lines << cells.join('\t');
  }
  // The first footer cell is the fixed text "合计" and the loop starts at 1; with three columns the
  // footer line is "合计\tf1\tf2", and the first column's footer is never read.
  cells = QStringList{QStringLiteral("合计")};
  for (size_t i = 1; i < columns.size(); ++i) cells << grid.footerText(columns[i].field);
  lines << cells.join('\t');
  return lines;
}

QStringList engineLines(Run& run, const reports::ReportDefinition& def, const reports::ReportParams& p) {
  // Runs the definition straight against the connection with the data module's field captions,
  // then formats with the settings' formats, giving lines comparable with gridLines().
  const reports::ReportTable t = reports::runReport(run.conn(), def, p, &run.tdm.dm().fieldCaptions());
  return reports::reportLines(t, reports::ReportFormats::of(run.tdm.dm().settings()));
}

}  // namespace

class TestSalesPages : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before any test, so every Run finds the application already set up.
  void initTestCase() { setupApplication(*qApp); }

  // Each page after "生成报表" shows what the definition gives.
  void pageShowsTheDefinition_data() {
    // An empty filter means none is set; grouping 0 keeps the default cbbType index; rows -1 skips
    // the row count check.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("grouping");
    QTest::addColumn<int>("rows");
    // Each registered page, run on its default panel with no row count.
    for (const char* p : {"TfrmCKCount", "TfrmXSCount", "TfrmOtherCount", "TfrmSpLR",
                          "TfrmBillLRSum", "TfrmDaySaleBill", "TfrmDaySale", "TfrmMonthSaleBill",
                          "TfrmMonthSale", "TfrmYearSaleBill", "TfrmYearSale", "TfrmKhSum",
                          "TfrmEmpSum"})
      QTest::newRow(p) << p << "" << "" << 0 << -1;
    QTest::newRow("sales by handler") << "TfrmXSCount" << "" << "" << 1 << 3;
    QTest::newRow("sales by goods, customer") << "TfrmXSCount" << "unit" << "客户'二" << 2 << 2;
    QTest::newRow("other in-type") << "TfrmOtherCount" << "in-type" << "领用" << 2 << 2;
    QTest::newRow("day audited") << "TfrmDaySale" << "audit" << "已审核" << 0 << 5;
    QTest::newRow("day bills unaudited") << "TfrmDaySaleBill" << "audit" << "未审核" << 0 << 1;
    QTest::newRow("line profit customer") << "TfrmSpLR" << "customer" << "客户'二" << 0 << 3;
    QTest::newRow("handlers 李四") << "TfrmEmpSum" << "handler" << "李四" << 0 << 1;
  }
  void pageShowsTheDefinition() {
    QFETCH(QString, page);
    QFETCH(QString, filter);
    QFETCH(QString, value);
    QFETCH(int, grouping);
    QFETCH(int, rows);
    Run run;
    auto p = run.open(page);
    QVERIFY(p);
    QCOMPARE(p->windowTitle(), p->definition().caption);
    // btnView has to be hidden on every page in this table.
    QVERIFY(!p->btnView->isVisible());
    if (grouping > 0) p->cbbType->setCurrentIndex(grouping);
    if (!filter.isEmpty()) {
      // The filter's value widget stays disabled until setFilter chooses that filter.
      QVERIFY(!p->filterValue(filter)->isEnabled());
      p->setFilter(filter, value);
      QVERIFY(p->filterValue(filter)->isEnabled());
    }
    QTest::mouseClick(p->btnCount, Qt::LeftButton);
    // Read after the click, so these are the parameters the run actually used.
    const reports::ReportParams params = p->params();
    QCOMPARE(params.grouping, grouping);
    const QStringList shown = gridLines(*p->DBGrid, p->definition().columnsOf(params));
    QCOMPARE(shown, engineLines(run, p->definition(), params));
    // Data rows are the lines minus the title line and the footer line: "sales by handler" expects
    // 5 lines, which is 3 rows.
    if (rows >= 0) QCOMPARE(shown.size() - 2, rows);
    // A run that shows any message fails, even when the grid matches.
    QVERIFY(run.messages.messageTexts().isEmpty());
  }

  // "统计类型" decides the columns of the next run; the list takes no typing.
  void groupingChangesTheColumns() {
    Run run;
    auto p = run.open("TfrmCKCount");
    QVERIFY(p);
    QVERIFY(!p->cbbType->isEditable());
    QCOMPARE(p->cbbType->currentText(), QStringLiteral("按供应商统计"));
    QTest::mouseClick(p->btnCount, Qt::LeftButton);
    QCOMPARE(p->DBGrid->columnTitle("CUSNAME"), QStringLiteral("供应商名称"));
    QCOMPARE(p->DBGrid->columnTitle("SPNAME"), QStringLiteral("货品名称"));
    // Index 1 groups by handler: CUSNAME is gone, BILLMAN appears and SPNAME gets a different
    // title.
    p->cbbType->setCurrentIndex(1);
    QTest::mouseClick(p->btnCount, Qt::LeftButton);
    QCOMPARE(p->DBGrid->columnOf("CUSNAME"), -1);
    QCOMPARE(p->DBGrid->text(0, "BILLMAN"), QStringLiteral("张三"));
    QCOMPARE(p->DBGrid->columnTitle("SPNAME"), QStringLiteral("商品名称"));
    QCOMPARE(p->DBGrid->footerSum("TSPQTY"), Money::fromInt(3));
  }

  // The panel's reminders and the state options where the pages have them.
  void panels() {
    Run run;
    // Several pages stay open in one Run; each unique_ptr lives to the end of the test.
    auto bill = run.open("TfrmBillLRSum");
    QVERIFY(bill && bill->lblNote);
    QCOMPARE(bill->lblNote->text(), QStringLiteral("提醒：未审核单据不在统计范围内\n利润=应收金额-成本金额"));
    QVERIFY(!bill->gbState);
    auto line = run.open("TfrmSpLR");
    QCOMPARE(line->lblNote->text(), QStringLiteral("未审核单据不在统计范围内"));
    auto kh = run.open("TfrmKhSum");
    QVERIFY(kh->gbState && kh->rbComfir->isChecked());
    kh->rbAll->click();
    // The footer is checked right after the radio click, with no press of btnCount in between.
    QCOMPARE(kh->DBGrid->footerSum("BILLMONEY"), Money::fromInt(260));
    auto day = run.open("TfrmDaySale");
    QVERIFY(!day->gbState);
    // filterValue() returns a plain widget; on this page the audit value is a combo with exactly
    // two items.
    auto* audit = qobject_cast<QComboBox*>(day->filterValue("audit"));
    QVERIFY(audit);
    QCOMPARE(audit->count(), 2);
    QCOMPARE(audit->itemText(0), QStringLiteral("未审核"));
  }

  // Choosing a period sets the dates and does not run the report; "上月"
  // steps from the end date shown.
  void periodLists() {
    Run run;
    auto month = run.open("TfrmMonthSaleBill");
    QVERIFY(month && month->cbbPeriod);
    QCOMPARE(month->cbbPeriod->currentText(), QStringLiteral("本月"));
    // Runs once to record the row count that the period choice must leave unchanged.
    QTest::mouseClick(month->btnCount, Qt::LeftButton);
    const int before = month->DBGrid->loadedRows();
    // "上月" steps from the end date: from 2024-03-31 it gives 2024-02-01..2024-02-29, which takes
    // in the leap day.
    month->dDate2->setDate(QDate(2024, 3, 31));
    month->cbbPeriod->setCurrentIndex(month->cbbPeriod->findText("上月"));
    // setCurrentIndex() does not emit activated(), so the signal a user's choice sends is emitted
    // by hand.
    emit month->cbbPeriod->activated(month->cbbPeriod->currentIndex());
    QCOMPARE(month->dDate1->date(), QDate(2024, 2, 1));
    QCOMPARE(month->dDate2->date(), QDate(2024, 2, 29));
    QCOMPARE(month->DBGrid->loadedRows(), before);
    auto year = run.open("TfrmYearSale");
    QCOMPARE(year->cbbPeriod->currentText(), QStringLiteral("今年"));
    QCOMPARE(year->cbbPeriod->count(), 11);
    // "近3年" covers three whole calendar years: with y as the current year, from y-2-01-01 to
    // y-12-31.
    emit year->cbbPeriod->activated(year->cbbPeriod->findText("近3年"));
    const int y = QDate::currentDate().year();
    QCOMPARE(year->dDate1->date(), QDate(y - 2, 1, 1));
    QCOMPARE(year->dDate2->date(), QDate(y, 12, 31));
    // The yearly page opens on the whole current year.
    TfrmYearSaleBill opened(run.env("TfrmYearSaleBill"));
    QCOMPARE(opened.dDate1->date(), QDate(y, 1, 1));
    QCOMPARE(opened.dDate2->date(), QDate(y, 12, 31));
  }

  // The chart's bars add up to the grid's footer for the same filters.
  void chartFollowsTheGrid_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("bars");
    QTest::newRow("day goods") << "TfrmDaySale" << "" << "" << 4;
    QTest::newRow("month goods audited") << "TfrmMonthSale" << "audit" << "已审核" << 3;
    QTest::newRow("year goods G2") << "TfrmYearSale" << "goods-code" << "G2" << 1;
    QTest::newRow("month bills customer") << "TfrmMonthSaleBill" << "customer" << "客户一" << 2;
    QTest::newRow("customers") << "TfrmKhSum" << "" << "" << 2;
    QTest::newRow("handlers") << "TfrmEmpSum" << "" << "" << 2;
  }
  void chartFollowsTheGrid() {
    QFETCH(QString, page);
    QFETCH(QString, filter);
    QFETCH(QString, value);
    QFETCH(int, bars);
    Run run;
    auto p = run.open(page);
    // The chart pane is expected to be visible as soon as the page opens.
    QVERIFY(p && p->chartPane && p->chartPane->isVisible());
    if (!filter.isEmpty()) p->setFilter(filter, value);
    QTest::mouseClick(p->btnCount, Qt::LeftButton);
    QBarSet* set = p->chartPane->barSet();
    QVERIFY(set);
    QCOMPARE(set->count(), bars);
    const QString field = p->definition().chart.valueField;
    const Money footer = p->DBGrid->footerSum(field);
    double drawn = 0;
    for (int i = 0; i < set->count(); ++i) drawn += set->at(i);
    // Bars hold doubles, so both sides are compared in cents: a footer of 260.00 scales to 26000,
    // and drawn*100 is rounded to match.
    QCOMPARE(qRound64(drawn * 100), footer.toScaled(-2));
    Money exact;
    // Points keep Money values, so their sum must equal the footer exactly, with no rounding.
    for (const reports::ChartPoint& pt : p->chartPane->points()) exact += pt.value;
    QCOMPARE(exact, footer);
    QCOMPARE(set->label(), p->DBGrid->columnTitle(field));
  }

  // The pane hides and shows again, and exports a PNG.
  void chartHideShowExport() {
    Run run;
    auto p = run.open("TfrmDaySaleBill");
    QVERIFY(p);
    QTest::mouseClick(p->btnCount, Qt::LeftButton);
    // Hiding through the pane's own button also unchecks btnChart.
    QTest::mouseClick(p->chartPane->btnHide, Qt::LeftButton);
    QVERIFY(p->chartPane->isHidden());
    QVERIFY(!p->btnChart->isChecked());
    // A hidden chart does not follow; shown again it catches up.
    p->setFilter("customer", QStringLiteral("客户一"));
    QTest::mouseClick(p->btnCount, Qt::LeftButton);
    // Showing the pane again must bring in the latest run: the customer filter leaves 2 bars.
    p->btnChart->click();
    QVERIFY(p->chartPane->isVisible());
    QCOMPARE(p->chartPane->barSet()->count(), 2);
    QTemporaryDir dir;
    const QString file = dir.filePath("chart.png");
    // Answers the save dialog ahead of time with a path inside the temporary directory.
    run.messages.answerFile(file);
    QTest::mouseClick(p->chartPane->btnExport, Qt::LeftButton);
    QImage image(file);
    // A file that loads as an image wider than 100 px shows the export wrote a real chart.
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 100);
    QCOMPARE(run.messages.messageTexts(), QStringList{QStringLiteral("图表已导出到：") + file});
    // Screenshots are only saved and never asserted, and only when QM_SCREENSHOTS is set.
    if (!qEnvironmentVariableIsEmpty("QM_SCREENSHOTS"))
      p->grab().save(qEnvironmentVariable("QM_SCREENSHOTS") + "/daysalebill.png");
  }

  // The home page's chart: the audited sales of each of the last 30 days,
  // today's last.
  void homeSalesChart() {
    Run run;
    const QDate today = QDate::currentDate();
    // 2 × 12 today gives the last point, 24.
    test::saveSalesBill(run.conn(), test::salesBill(bills::BillKind::XS, today, "C1", "张三",
                                                    {{"G1", "2", "12", "8"}}));
    // 29 days back is the first of the 30 points: 1 × 12 = 12.
    test::saveSalesBill(run.conn(), test::salesBill(bills::BillKind::XS, today.addDays(-29), "C2",
                                                    "李四", {{"G1", "1", "12", "8"}}));
    // Saved with false; the expected 24 for today shows its 5 × 12 is left out.
    test::saveSalesBill(run.conn(),
                        test::salesBill(bills::BillKind::XS, today, "C1", "张三", {{"G1", "5", "12"}}),
                        false);
    TfrmUI home(*run.main);
    ReportChartPane* chart = home.salesChart();
    QVERIFY(chart);
    QCOMPARE(int(chart->points().size()), 30);
    QCOMPARE(chart->points().back().label, today.toString("MM-dd"));
    QCOMPARE(chart->points().back().value, Money::fromInt(24));
    QCOMPARE(chart->points().front().value, Money::fromInt(12));
    QCOMPARE(chart->barSet()->count(), 30);
    // Index 29 is today, the last bar.
    QCOMPARE(chart->barSet()->at(29), 24.0);
    // On the tab the home page opens on, its amounts in the money format.
    QVERIFY(home.tabs()->currentWidget()->isAncestorOf(chart));
    // Each axis label has to survive a round trip through this money format.
    const QString moneySet = run.main->context().settings.MoneySet;
    const QStringList labels = chart->valueAxis()->categoriesLabels();
    QVERIFY(labels.size() >= 3);
    for (const QString& label : labels) {
      // Commas are removed before parsing, and formatting the parsed value must give back the
      // label exactly.
      const auto value = Money::parse(QString(label).remove(','));
      QVERIFY2(value && value->format(moneySet) == label, qPrintable(label));
    }
    if (!qEnvironmentVariableIsEmpty("QM_SCREENSHOTS")) {
      // Switches to tab 0 before the screenshot is taken.
      home.tabs()->setCurrentIndex(0);
      home.resize(1200, 800);
      home.show();
      QVERIFY(QTest::qWaitForWindowExposed(&home));
      home.grab().save(qEnvironmentVariable("QM_SCREENSHOTS") + "/home.png");
    }
  }
};

// Makes main(), which creates the application object and runs every private slot of the class.
QTEST_MAIN(TestSalesPages)
#include "tst_salespages.moc"
