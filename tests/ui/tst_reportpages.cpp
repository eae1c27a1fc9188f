// The report pages over the small account set of every bill kind
// (support/ReportBills.h): each page shows, cell for cell and with its
// footer, what its engine definition gives for the panel's values; the
// state options rerun the report; "查看" on an empty grid; the stock page's
// filters, colours and maintenance commands with their questions and
// messages; the stock warning window.

#include <QTreeWidget>
#include <QtTest>

#include "app/Application.h"
#include "app/MainContext.h"
#include "app/MainWindow.h"
#include "bills/WarehouseBox.h"
#include "engine/data/Tdm.h"
#include "engine/reports/ReportRun.h"
#include "forms/base/LookupField.h"
#include "masterdata/ClassTreeView.h"
#include "reports/ReportPage.h"
#include "reports/ViewStockPage.h"
#include "support/ReportBills.h"
#include "support/TestDataModule.h"
#include "ui/MessageRecorder.h"

using namespace qm;
using namespace qm::ui;

namespace {

// Members are built in declaration order and destroyed in reverse. The recorder and its guard
// therefore exist before the fixture and the main window, and outlive both, so messages from both
// ends are caught. The constructor fills the report bills, logs in as admin and builds the main
// window on that data.
struct Run {
  MessageRecorder messages;
  MessageRecorderGuard guard{messages};
  test::TestDataModule tdm;
  std::unique_ptr<TfrmMain> main;
  Run() {
    test::makeReportBills(tdm.dm().fdCon());
    tdm.dm().login(QStringLiteral("admin"), QString());
    main = std::make_unique<TfrmMain>(mainContextOf(tdm.dm()), PageRegistry());
  }
  // Looks up the menu item whose class name is the page. The loop has no break, so the last match
  // wins; with no match, item stays nullptr.
  PageEnv env(const QString& page) {
    const data::MenuItem* item = nullptr;
    for (const data::MenuItem& m : data::mainMenu())
      if (m.className == page) item = &m;
    return PageEnv{*main, main->context(), item};
  }
  db::Connection& conn() { return tdm.dm().fdCon(); }
};

// A failing QVERIFY here returns only from show, not from the calling test.
void show(QWidget& page) {
  page.resize(1200, 700);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
}

// The grid as lines: the visible titles, every row's texts and the footer,
// in the definition's column order.
QStringList gridLines(DataGrid& grid, const reports::ReportDefinition& def) {
  // fetchAll comes first so that loadedRows covers every row, not just the first batch.
  grid.fetchAll();
  QStringList lines, cells;
  for (const reports::ReportColumn& c : def.columns) cells << grid.columnTitle(c.field);
  lines << cells.join('\t');
  for (int r = 0; r < grid.loadedRows(); ++r) {
    cells.clear();
    for (const reports::ReportColumn& c : def.columns) cells << grid.text(r, c.field);
    lines << cells.join('\t');
  }
  // The footer line puts the total label in the first column's place, then the footer of each
  // other column. gridLines therefore always has two lines more than the grid has rows.
  cells = QStringList{QStringLiteral("合计")};
  for (size_t i = 1; i < def.columns.size(); ++i) cells << grid.footerText(def.columns[i].field);
  lines << cells.join('\t');
  return lines;
}

QStringList engineLines(Run& run, const reports::ReportDefinition& def, const reports::ReportParams& p) {
  // Runs the same definition and parameters straight through the engine, with the module's field
  // captions, then formats the result with the settings' formats. The grid's text must match this
  // line for line.
  const reports::ReportTable t = reports::runReport(run.conn(), def, p, &run.tdm.dm().fieldCaptions());
  return reports::reportLines(t, reports::ReportFormats::of(run.tdm.dm().settings()));
}

}  // namespace

class TestReportPages : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, before the first test.
  void initTestCase() { setupApplication(*qApp); }

  // Each page after "生成报表" on March shows the definition's rows.
  void pageShowsTheDefinition_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("rows");
    // Each listed page runs unfiltered with rows -1, which skips the row-count check.
    for (const char* p : {"TfrmInOutSum", "TfrmInOutDetail", "TfrmInOutDetailByUnit", "TfrmSXCHDetail",
                          "TfrmSXTHDetail", "TfrmCKJHDetail", "TfrmCKTHDetail", "TfrmSPRKDetail",
                          "TfrmSPCKDetail", "TfrmKCPDDetail", "TfrmCKDBDetail"})
      QTest::newRow(p) << p << "" << "" << -1;
    // Each filtered row names its filter, the value and the exact number of rows expected for
    // March.
    QTest::newRow("summary 乙仓") << "TfrmInOutSum" << "warehouse" << "乙仓" << 1;
    QTest::newRow("detail handler") << "TfrmInOutDetail" << "handler" << "张三" << 10;
    QTest::newRow("ckjh class") << "TfrmCKJHDetail" << "class" << "2)螺母类" << 1;
  }
  void pageShowsTheDefinition() {
    QFETCH(QString, page);
    QFETCH(QString, filter);
    QFETCH(QString, value);
    QFETCH(int, rows);
    Run run;
    const PageFactory* make = nullptr;
    PageRegistry registry = PageRegistry::standard();
    // The standard registry builds the page the way the application would, and the cast confirms
    // it is a report page.
    make = registry.pageFactory(page);
    QVERIFY(make);
    std::unique_ptr<QWidget> w((*make)(run.env(page)));
    auto* p = dynamic_cast<TfrmReportPage*>(w.get());
    QVERIFY(p);
    show(*p);
    QCOMPARE(p->windowTitle(), p->definition().caption);
    p->dDate1->setDate(QDate(2024, 3, 1));
    p->dDate2->setDate(QDate(2024, 3, 31));
    if (!filter.isEmpty()) {
      // A filter's value control starts disabled, and setFilter enables it.
      QVERIFY(!p->filterValue(filter)->isEnabled());
      p->setFilter(filter, value);
      QVERIFY(p->filterValue(filter)->isEnabled());
    }
    // Clicking btnCount runs the report for the dates and filter set above.
    QTest::mouseClick(p->btnCount, Qt::LeftButton);
    const QStringList shown = gridLines(*p->DBGrid, p->definition());
    QCOMPARE(shown, engineLines(run, p->definition(), p->params()));
    // Two lines are subtracted, for the title line and the footer.
    if (rows >= 0) QCOMPARE(shown.size() - 2, rows);
    QVERIFY(run.messages.messageTexts().isEmpty());
  }

  // The state options rerun the report; "查看" on an empty grid warns.
  void stateOptionsAndView() {
    Run run;
    TfrmSXCHDetail page(run.env("TfrmSXCHDetail"));
    show(page);
    page.dDate1->setDate(QDate(2024, 3, 1));
    page.dDate2->setDate(QDate(2024, 3, 31));
    // The page opens with the confirmed option on. Choosing All or Cancel reruns the report by
    // itself, with no click on btnCount.
    QVERIFY(page.rbComfir->isChecked());
    page.rbAll->click();
    QCOMPARE(page.DBGrid->loadedRows(), 2);
    page.rbCancel->click();
    // Of the two March delivery rows, one is unaudited, and its quantity of 1 makes up the whole
    // footer.
    QCOMPARE(page.DBGrid->loadedRows(), 1);
    QVERIFY(!page.DBGrid->boolean(0, "ISSH"));
    QCOMPARE(page.DBGrid->footerText("SPQTY"), QString("1"));
    // January 2025 has no bills, so the grid is empty and btnView only warns.
    page.dDate1->setDate(QDate(2025, 1, 1));
    page.dDate2->setDate(QDate(2025, 1, 31));
    page.btnCount->click();
    QVERIFY(page.DBGrid->isEmpty());
    page.runCommand("btnView");
    QCOMPARE(run.messages.messageTexts(), QStringList{"当前没有送货单明细报表。"});
    QVERIFY(!page.btnPrint->isVisible());
    // The summary page hides print and view entirely and belongs to module mmJXCSUM.
    TfrmInOutSum sum(run.env("TfrmInOutSum"));
    QVERIFY(sum.btnPrint->isHidden() && sum.btnView->isHidden());
    QCOMPARE(sum.moduleName(), QString("mmJXCSUM"));
  }

  // A run that fails when the page opens is the page's start failing:
  // "初始化失败。" and the error; "生成报表" afterwards has the report's own
  // message.
  void failingFirstRun() {
    Run run;
    // Dropping QMSUMDAY before the page is built makes its first run fail while the page is being
    // built.
    run.conn().executeImmediate(QStringLiteral("DROP TABLE QMSUMDAY"));
    TfrmInOutSum page(run.env("TfrmInOutSum"));
    show(page);
    // Building and showing the page yields exactly one error, which begins with the start-failure
    // text and names the missing table.
    QCOMPARE(run.messages.messages().size(), size_t(1));
    QCOMPARE(run.messages.messages()[0].kind, MessageKind::Error);
    QVERIFY2(run.messages.messages()[0].text.startsWith(QStringLiteral("初始化失败。")) &&
                 run.messages.messages()[0].text.contains(QStringLiteral("QMSUMDAY")),
             qPrintable(run.messages.messages()[0].text));
    // A later btnCount adds a warning instead, prefixed with the definition's errorPrefix.
    page.btnCount->click();
    QCOMPARE(run.messages.messages().size(), size_t(2));
    QCOMPARE(run.messages.messages()[1].kind, MessageKind::Warning);
    QVERIFY(run.messages.messages()[1].text.startsWith(page.definition().errorPrefix));
  }

  // The stock page: the class tree, the warehouse list, the search, the
  // row colours and the maintenance commands.
  void stockPage() {
    Run run;
    TfrmViewStock page(run.env("TfrmViewStock"));
    show(page);
    // The page loads on open: three stock rows and a quantity total of 32, matching the engine run
    // with empty parameters.
    QCOMPARE(page.DBGrid->loadedRows(), 3);
    QCOMPARE(page.DBGrid->footerText("SPQTY"), QString("32"));
    QCOMPARE(gridLines(*page.DBGrid, page.definition()),
             engineLines(run, reports::reportDefinition("TfrmViewStock"), {}));
    // Selecting class 2 narrows the grid to that class's single row.
    QVERIFY(page.tvClass->selectClass(2));
    QCOMPARE(page.DBGrid->loadedRows(), 1);
    // The selected class is drawn in red.
    {
      QTreeWidget* tree = page.tvClass->tree();
      const QRect row = tree->visualItemRect(page.tvClass->itemOf(2));
      // Counts strongly red pixels (red above 180, green and blue below 90) in the selected item's
      // row. More than 5 counts as red text.
      const QImage img = tree->viewport()->grab(row).toImage();
      int red = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
          const QColor c = img.pixelColor(x, y);
          red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
      QVERIFY2(red > 5, "the selected class's text is red");
    }
    // A warehouse after a class: that warehouse's stock of every class.
    page.cbbStock->setWarehouse("甲仓");
    // warehouseChosen applies the warehouse. Its two rows cover every class, not just class 2.
    page.warehouseChosen();
    QCOMPARE(page.DBGrid->loadedRows(), 2);
    // An exact search on the goods name 螺母 within that warehouse leaves only G2.
    page.cbbField->setCurrentText("商品名称");
    page.edtKey->setText("螺母");
    page.cbxExact->setChecked(true);
    page.btnSearch->click();
    QCOMPARE(page.DBGrid->loadedRows(), 1);
    QCOMPARE(page.DBGrid->text(0, "SPCODE"), QString("G2"));
    // Red below the threshold, grey when no longer in use.
    page.cbbStock->setWarehouse({});
    // Clearing the warehouse and refreshing brings every row back before G2 is taken out of use
    // and the grid is refreshed again.
    page.RefreshRecord();
    run.conn().executeImmediate("UPDATE ZLSPINFO SET SPSTATE = FALSE WHERE SPCODE = 'G2'");
    page.RefreshRecord();
    page.edtQty->setText("5");
    for (int r = 0; r < page.DBGrid->loadedRows(); ++r) {
      // The colour is read at the view row that shows source row r, since the texts are read by
      // source row.
      const QColor c = page.DBGrid->model()->data(page.DBGrid->model()->index(page.DBGrid->viewRowOf(r), 0), Qt::ForegroundRole).value<QColor>();
      const QString code = page.DBGrid->text(r, "SPCODE"), ck = page.DBGrid->text(r, "CKNAME");
      // G2 must be grey even though its stock may be below 5. Rows of 乙仓 must be red, and no other
      // rows are checked.
      if (code == "G2") QCOMPARE(c, QColor(Qt::gray));
      else if (ck == "乙仓") QCOMPARE(c, QColor(Qt::red));
    }
  }

  void stockCommands() {
    Run run;
    TfrmViewStock page(run.env("TfrmViewStock"));
    show(page);
    // Makes the last row that matches the warehouse and goods code current, since the loop does
    // not stop at the first match.
    const auto select = [&](const char* ck, const char* sp) {
      for (int r = 0; r < page.DBGrid->loadedRows(); ++r)
        if (page.DBGrid->text(r, "CKNAME") == QString::fromUtf8(ck) && page.DBGrid->text(r, "SPCODE") == sp)
          page.DBGrid->setCurrentSourceRow(r);
    };
    // Reads one stock row's stored price as text, straight from the database.
    const auto price = [&](const char* ck, const char* sp) {
      return db::valueToText(db::inTransaction(run.conn(), [&](db::Transaction& tx) {
        return tx.scalar("SELECT SPPRICE FROM STOCKINFO WHERE CKNAME = ? AND SPCODE = ?",
                         {QString::fromUtf8(ck), QString::fromLatin1(sp)});
      }));
    };
    select("乙仓", "G1");
    // A cost that is not a number is refused with one message and no question.
    run.messages.answerPrompt("abc");
    page.SetCustomCost();
    QCOMPARE(run.messages.messageTexts(), QStringList{"请输入合法数字。"});
    run.messages.clear();
    // Answers are queued in the order they are asked: the cost prompt first, then the
    // confirmation.
    run.messages.answerPrompt("9.876").answerQuestion(true);
    page.SetCustomCost();
    QCOMPARE(price("乙仓", "G1"), QString("9.88"));  // rounded to the price format
    QCOMPARE(run.messages.messageTexts().last(),
             QString("商品编码： G1 的平均成本价修改成功，点刷新按钮获取最新数据。"));
    run.messages.clear();
    run.messages.answerQuestion(true);
    // This data holds no purchase receipts for the row, so taking the last purchase cost only
    // reports that.
    page.SetLastPurchaseCost();
    QCOMPARE(run.messages.messageTexts().last(), QString("没有采购进货记录"));
    // The damaged quantity comes back.
    run.conn().executeImmediate("UPDATE STOCKINFO SET SPQTY = 0");
    run.messages.clear();
    // Recounting after every quantity was set to 0 shows a progress text, and after a refresh the
    // total is back to 32.
    page.Recount();
    QCOMPARE(run.messages.messageTexts(), QStringList{"计算完成，请点击本窗口的刷新按钮查看最新库存状态。"});
    QVERIFY(run.messages.progressTexts().contains("正在计算库存，请稍后..."));
    page.RefreshRecord();
    QCOMPARE(page.DBGrid->footerText("SPQTY"), QString("32"));
    run.messages.clear();
    select("甲仓", "G2");
    // G2 in 甲仓 is referenced by bills, so deleting its stock row is refused.
    page.DeleteStockRow();
    QCOMPARE(run.messages.messageTexts(), QStringList{"已有单据在引用了此件商品，不能删除。"});
    // A summary reminder over the rows: one row below its lower limit.
    run.conn().executeImmediate("UPDATE ZLSPINFO SET SPLOW = 5 WHERE SPCODE = 'G1'");
    // A lower limit of 5 on G1 puts exactly one row below its limit, and no row is negative.
    page.RefreshRecord();
    const reports::StockReminder counts = page.SummaryReminder();
    QCOMPARE(counts.belowLow, 1);
    QCOMPARE(counts.negative, 0);
  }

  void stockWarningWindow() {
    Run run;
    // An upper limit of 15 on G2 is enough to raise a warning. The window then lists G2 alone,
    // with the upper-limit column titled.
    run.conn().executeImmediate("UPDATE ZLSPINFO SET SPHI = 15 WHERE SPCODE = 'G2'");
    QVERIFY(!run.tdm.dm().IfShowStockWarning().empty());
    TfrmShowStockWarning w(run.tdm.dm());
    w.load();
    QCOMPARE(w.DBGrid->loadedRows(), 1);
    QCOMPARE(w.DBGrid->text(0, "SPCODE"), QString("G2"));
    QCOMPARE(w.DBGrid->columnTitle("SPHI"), QString("库存上限"));
    QCOMPARE(w.btnExcel->text(), QString("导出EXCEL(&E)"));
  }
};

// QTEST_MAIN supplies main(), and the .moc include supplies the meta-object code for the class
// above.
QTEST_MAIN(TestReportPages)
#include "tst_reportpages.moc"
