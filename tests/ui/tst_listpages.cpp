// The list page bases driven through small test pages over real named
// queries: the master-data search bar, the command rule of toolbar, popup
// menu and double click, rights, layout on close and show, the "更多" menu,
// report row checks and the money-line check of the bill lists.

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "ui/MessageRecorder.h"
#include "app/PageArea.h"
#include "engine/data/MenuCatalogue.h"
#include "engine/data/Tdm.h"
#include "forms/base/ListPages.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"

using namespace qm;
using namespace qm::ui;

namespace {

// A goods page: the search bar's fields and RefreshRecord on a dataset.
class GoodsPage : public TfrmBaseBaseInfoLeftManager {
 public:
  // The page name "frmZlSp" becomes the object name and the layout file's name
  // (GridDB/frmZlSp.db). dataset lets dateSearch list bills from fdSXCH1 under the same search
  // bar.
  GoodsPage(const PageEnv& env, QString dataset = QStringLiteral("fdSpInfo"))
      : TfrmBaseBaseInfoLeftManager(env, QStringLiteral("frmZlSp")), dataset_(std::move(dataset)) {
    setWindowTitle(QStringLiteral(" 商品资料管理 "));
    setTableName(QStringLiteral("ZLSPINFO"));
    // SPHI carries a third flag. firstShowLoadsTheList reads the footer sum of that column as
    // 20.5, which comes from goods S010.
    DBGrid->setColumns({{"SPCODE", "商品编码"}, {"SPNAME", "商品名称"}, {"SPHI", "上限", true}});
  }
  // Names of the hooks the base called, in order. Tests compare this list to prove which command,
  // if any, ran.
  QStringList calls;
  // Each condition passed to RefreshRecord. After btnRefresh, the last one must have empty text.
  QList<data::QueryCondition> wheres;
  // Read by FillSearchFields whenever the base fills the field box, so dateSearch can swap in
  // DDATE before the page is shown.
  QList<TFieldObj> fields = {{"SPCODE", "商品编码"}, {"SPNAME", "商品名称"}};

  // SPCODE of each loaded row in grid order, which is what the search results are compared
  // against.
  QStringList codes() const {
    QStringList list;
    for (int r = 0; r < DBGrid->loadedRows(); ++r) list << DBGrid->text(r, "SPCODE");
    return list;
  }

 protected:
  void FillSearchFields() override {
    for (const TFieldObj& f : fields) addSearchField(f);
  }
  // Opens the real named query with the condition built by the search bar, so results come from
  // the database.
  void RefreshRecord(const data::QueryCondition& AWhere) override {
    calls << QStringLiteral("RefreshRecord");
    wheres << AWhere;
    DBGrid->open(dm(), dataset_, AWhere);
  }
  // The record commands only record their names, so tests see whether the command rule let them
  // through.
  void AddRecord() override { calls << QStringLiteral("AddRecord"); }
  void EditRecord() override { calls << QStringLiteral("EditRecord"); }
  void DelRecord() override { calls << QStringLiteral("DelRecord"); }
  void ViewRecord() override { calls << QStringLiteral("ViewRecord"); }

 private:
  QString dataset_;
};

// A bill list over fdSXCH1 that loads only bills of type XS.
class BillsPage : public TfrmBaseDataNotLeftManager {
 public:
  using TfrmBaseDataNotLeftManager::TfrmBaseDataNotLeftManager;
  QStringList calls;

 protected:
  void RefreshRecord() override {
    calls << QStringLiteral("RefreshRecord");
    DBGridMain->open(dm(), QStringLiteral("fdSXCH1"),
                     data::QueryCondition(QStringLiteral(" WHERE BILLTYPE='XS'")));
  }
  void ViewRecord() override { calls << QStringLiteral("ViewRecord"); }
  void AddRecord() override { calls << QStringLiteral("AddRecord"); }
  void ConfirRecord() override { calls << QStringLiteral("ConfirRecord"); }
};

// With withRows false, the query opens with " WHERE 1=0". The grid stays empty, so the no-data
// warnings of 查看, 导出 and 打印 can be checked.
class StockReport : public TfrmBaseQueryLeftManager {
 public:
  using TfrmBaseQueryLeftManager::TfrmBaseQueryLeftManager;
  QStringList calls;
  bool withRows = false;

 protected:
  void RefreshRecord() override {
    calls << QStringLiteral("RefreshRecord");
    DBGrid->open(dm(), QStringLiteral("fdSpInfo"),
                 data::QueryCondition(withRows ? QString() : QStringLiteral(" WHERE 1=0")));
  }
  void ViewRecord() override { calls << QStringLiteral("ViewRecord"); }
  void PrintRecord() override { calls << QStringLiteral("PrintRecord"); }
};

// The run of a test: an account set with goods, the operator logged in,
// the main window the pages belong to.
struct Run {
  // No real message or progress window (tests install their own recorder
  // to read the messages).
  MessageRecorder quiet;
  // Declared after the recorder, so the recorder already exists when the guard installs it and
  // outlives the guard on destruction.
  MessageRecorderGuard quietGuard{quiet};
  // Adds four goods. admin logs in with an empty password; any other user becomes operator 0002
  // with the given module/button rights denied, for example "mmSpInfo/btnAdd".
  explicit Run(const QString& user = QStringLiteral("admin"), const QStringList& denied = {}) {
    auto& conn = tdm.dm().fdCon();
    test::addGoods(conn, "S001", "苹果");
    // The quote and the statement in this name let search prove that key text is matched
    // literally: the table still holds 4 rows afterwards.
    test::addGoods(conn, "S002", "O'Brien 梨'; DELETE FROM ZLSPINFO; --");
    test::addGoods(conn, "S003", "青苹果", false);
    test::addGoods(conn, "S010", "香蕉", true, "1", "20.5");
    if (user != QStringLiteral("admin")) {
      test::addOperator(conn, "0002", user, "pw");
      test::grantRights(conn, "0002", denied);
      login = tdm.dm().login(user, QStringLiteral("pw"));
    } else {
      login = tdm.dm().login(user, QString());
    }
    // Maps TfrmZlSp to GoodsPage, so ShowMPIForm in closedPageLeavesTheMainWindow opens this test
    // page.
    PageRegistry registry;
    registry.page(QStringLiteral("TfrmZlSp"), [](const PageEnv& e) { return new GoodsPage(e); });
    main = std::make_unique<TfrmMain>(mainContextOf(tdm.dm()), registry);
  }
  // The menu item gives the page its module name ("mmSpInfo" by default), which the rights are
  // keyed by.
  PageEnv env(const char* item = "mmSpInfo") {
    return PageEnv{*main, main->context(), data::findMenuItem(QLatin1String(item))};
  }
  // Declared before main, so the main window is destroyed before the data module it was built on.
  test::TestDataModule tdm;
  bool login = false;
  std::unique_ptr<TfrmMain> main;
};

// The first show is what loads the list, so callers wait until the page is exposed before
// checking.
void showPage(QWidget& page) {
  page.resize(900, 600);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
}

}  // namespace

class TestListPages : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { setupApplication(*qApp); }
  void firstShowLoadsTheList();
  void search_data();
  void search();
  void searchNeedsAField();
  void dateSearch();
  void masterDataCommandRule();
  void billListCommandRule();
  void rightsOnShow();
  void layoutOnCloseAndShow();
  void defaultColumnWidths();
  void closeHook();
  void closedPageLeavesTheMainWindow();
  void reportRowChecks();
  void moneyLinesOfABill();
};

void TestListPages::firstShowLoadsTheList() {
  Run run;
  QVERIFY(run.login);
  GoodsPage page(run.env());
  // Construction alone runs no query.
  QVERIFY(page.calls.isEmpty());  // nothing before the page is shown
  showPage(page);
  QCOMPARE(page.calls, QStringList{"RefreshRecord"});
  QCOMPARE(page.codes(), (QStringList{"S001", "S002", "S003", "S010"}));
  QCOMPARE(page.DBGrid->objectName(), QStringLiteral("DBGrid"));
  QCOMPARE(page.objectName(), QStringLiteral("frmZlSp"));
  QCOMPARE(page.moduleName(), QStringLiteral("mmSpInfo"));
  QCOMPARE(page.DBGrid->footerSum("SPHI"), Money::fromText("20.5"));
  // The field box is filled, nothing chosen.
  QCOMPARE(page.cbbField->count(), 2);
  // The box is filled on show, but no field is chosen, so a search must pick one first.
  QCOMPARE(page.cbbField->currentIndex(), -1);
  // btnRefresh: all rows again, with an empty condition.
  page.btnRefresh->click();
  QCOMPARE(page.calls.size(), 2);
  QVERIFY(page.wheres.last().text().isEmpty());
}

void TestListPages::search_data() {
  QTest::addColumn<int>("field");  // index in the field box
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("exact");
  QTest::addColumn<QStringList>("codes");
  // The key text is trimmed, so " S001 " still matches exactly.
  QTest::newRow("exact code") << 0 << " S001 " << true << QStringList{"S001"};
  QTest::newRow("exact needs the whole value") << 1 << "苹果" << true << QStringList{"S001"};
  // With cbxLike off, "苹果" also finds 青苹果 (S003).
  QTest::newRow("containment") << 1 << "苹果" << false << QStringList{"S001", "S003"};
  QTest::newRow("empty text lists all")
      << 1 << "  " << true << QStringList{"S001", "S002", "S003", "S010"};
  QTest::newRow("quotes and SQL found literally")
      << 1 << "梨'; DELETE FROM ZLSPINFO; --" << false << QStringList{"S002"};
  QTest::newRow("quote, exact") << 1 << "O'Brien 梨'; DELETE FROM ZLSPINFO; --" << true
                                << QStringList{"S002"};
  // On the code field this text finds nothing and changes nothing.
  QTest::newRow("nothing") << 0 << "' OR '1'='1" << false << QStringList{};
}

void TestListPages::search() {
  QFETCH(int, field);
  QFETCH(QString, text);
  QFETCH(bool, exact);
  QFETCH(QStringList, codes);
  Run run;
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  GoodsPage page(run.env());
  showPage(page);
  page.cbbField->setCurrentIndex(field);
  page.edtKey->setText(text);
  page.cbxLike->setChecked(exact);
  QTest::keyClick(page.edtKey, Qt::Key_Return);  // Enter in the text box searches
  // One load from the first show plus one from the search.
  QCOMPARE(page.calls.size(), 2);
  QCOMPARE(page.codes(), codes);
  QCOMPARE(rec.messageTexts(), QStringList());
  // Still 4 rows, so no part of the key text ran as SQL.
  QCOMPARE(test::countRows(run.tdm.dm().fdCon(), "SELECT COUNT(*) FROM ZLSPINFO"), 4);
  // The button does the same.
  page.btnSearch->click();
  QCOMPARE(page.calls.size(), 3);
  QCOMPARE(page.codes(), codes);
}

void TestListPages::searchNeedsAField() {
  Run run;
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  GoodsPage page(run.env());
  showPage(page);
  page.edtKey->setText(QStringLiteral("苹果"));
  page.btnSearch->click();
  QCOMPARE(rec.messageTexts(), QStringList{"请选择查询字段。"});
  QCOMPARE(rec.messages()[0].kind, MessageKind::Info);
  // Only the first show's load: a search without a field refreshes nothing.
  QCOMPARE(page.calls.size(), 1);
  // Opening the box filled it anew.
  QCOMPARE(page.cbbField->count(), 2);
  // Closes the popup the refused search opened.
  page.cbbField->hidePopup();
}

void TestListPages::dateSearch() {
  Run run;
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  test::addBusBill(run.tdm.dm().fdCon(), "XS.A");
  test::addBusBill(run.tdm.dm().fdCon(), "XS.B");
  db::inTransaction(run.tdm.dm().fdCon(), [](db::Transaction& tx) {
    tx.exec(QStringLiteral("UPDATE BUSBILL SET DDATE='2011-01-01' WHERE BILLCODE='XS.A'"));
    tx.exec(QStringLiteral("UPDATE BUSBILL SET DDATE='2011-01-02' WHERE BILLCODE='XS.B'"));
  });
  GoodsPage page(run.env(), QStringLiteral("fdSXCH1"));
  page.fields = {{"DDATE", "业务日期"}};
  page.DBGrid->setColumns({{"BILLCODE", "单据编号"}});
  showPage(page);
  page.cbbField->setCurrentIndex(0);
  // "2011-1-1" is not in the padded form, so it is refused and the grid keeps both bills.
  page.edtKey->setText(QStringLiteral("2011-1-1"));
  page.btnSearch->click();
  QCOMPARE(rec.messageTexts(), QStringList{"日期非法，请重新输入。格式如：2011-01-01"});
  QCOMPARE(rec.messages()[0].kind, MessageKind::Warning);
  QCOMPARE(page.calls.size(), 1);  // nothing refreshed
  QCOMPARE(page.DBGrid->loadedRows(), 2);
  // The padded date matches only XS.B, dated 2011-01-02.
  page.edtKey->setText(QStringLiteral("2011-01-02"));
  page.btnSearch->click();
  QCOMPARE(page.DBGrid->loadedRows(), 1);
  QCOMPARE(page.DBGrid->text(0, "BILLCODE"), QStringLiteral("XS.B"));
}

void TestListPages::masterDataCommandRule() {
  Run run;
  GoodsPage page(run.env());
  showPage(page);
  // Cleared so that only the commands triggered below are recorded.
  page.calls.clear();
  // btnView is hidden in the base but enabled: its popup item does nothing.
  QVERIFY(page.btnView->isEnabled());
  QVERIFY(page.btnView->isHidden());
  page.popupAction("btnView")->trigger();
  QVERIFY(page.calls.isEmpty());
  page.btnView->show();
  page.popupAction("btnView")->trigger();
  QCOMPARE(page.calls, QStringList{"ViewRecord"});
  // A disabled button's item does nothing either; the shortcut neither.
  page.calls.clear();
  page.btnAdd->setEnabled(false);
  page.popupAction("btnAdd")->trigger();
  page.DBGrid->setFocus();
  QTest::keyClick(page.DBGrid, Qt::Key_A, Qt::ControlModifier);
  QVERIFY(page.calls.isEmpty());
  page.btnAdd->setEnabled(true);
  QTest::keyClick(page.DBGrid, Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(page.calls, QStringList{"AddRecord"});
  QCOMPARE(page.popupAction("btnDel")->text(), QStringLiteral("删除记当"));
  QCOMPARE(page.popupAction("btnDel")->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
  QVERIFY(!page.popupAction("btnPrint")->isVisible());
  // btnPrint starts hidden and disabled, and its popup item is hidden with it.
  QVERIFY(page.btnPrint->isHidden() && !page.btnPrint->isEnabled());
  // A double click edits, under btnMod's rule.
  page.calls.clear();
  // The code cell of the second row; a double click there takes the edit command.
  const QRect cell =
      page.DBGrid->visualRect(page.DBGrid->model()->index(1, page.DBGrid->columnOf("SPCODE")));
  QTest::mouseDClick(page.DBGrid->viewport(), Qt::LeftButton, {}, cell.center());
  QCOMPARE(page.calls, QStringList{"EditRecord"});
  // Hiding btnMod stops the double click too: the list stays at a single EditRecord.
  page.btnMod->hide();
  QTest::mouseDClick(page.DBGrid->viewport(), Qt::LeftButton, {}, cell.center());
  QCOMPARE(page.calls, QStringList{"EditRecord"});
}

void TestListPages::billListCommandRule() {
  Run run;
  test::addBusBill(run.tdm.dm().fdCon(), "XS.1");
  BillsPage page(run.env("mmSXCH"), QStringLiteral("frmSXCH"));
  showPage(page);
  QCOMPARE(page.calls, QStringList{"RefreshRecord"});
  QCOMPARE(page.DBGridMain->loadedRows(), 1);
  page.calls.clear();
  // On bill lists only the enabled state counts.
  page.btnSh->hide();
  // On a bill list a hidden but enabled button still runs its command.
  page.popupAction("btnSh")->trigger();
  QCOMPARE(page.calls, QStringList{"ConfirRecord"});
  page.btnView->setEnabled(false);
  const QRect cell = page.DBGridMain->visualRect(page.DBGridMain->model()->index(0, 0));
  // With btnView disabled the double click does nothing, so calls still holds only ConfirRecord.
  QTest::mouseDClick(page.DBGridMain->viewport(), Qt::LeftButton, {}, cell.center());
  QCOMPARE(page.calls, QStringList{"ConfirRecord"});
  page.btnView->setEnabled(true);
  QTest::mouseDClick(page.DBGridMain->viewport(), Qt::LeftButton, {}, cell.center());
  QCOMPARE(page.calls, (QStringList{"ConfirRecord", "ViewRecord"}));
  QCOMPARE(page.popupAction("btnNoSh")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
  QCOMPARE(page.btnAdd->text(), QStringLiteral("新建"));
  // The first cell's background is read from the model's BackgroundRole.
  QCOMPARE(page.DBGridMain->model()
               ->data(page.DBGridMain->model()->index(0, 0), Qt::BackgroundRole)
               .value<QColor>(),
           QColor(0xF5, 0xF5, 0xF5));
}

void TestListPages::rightsOnShow() {
  Run run(QStringLiteral("张三"), {"mmSpInfo/btnAdd", "mmSpInfo/btnDel"});
  QVERIFY(run.login);
  GoodsPage page(run.env());
  // Rights are not yet applied at construction; showing the page applies them.
  QVERIFY(page.btnAdd->isEnabled());
  showPage(page);
  QVERIFY(!page.btnAdd->isEnabled());
  QVERIFY(!page.btnDel->isEnabled());
  QVERIFY(page.btnMod->isEnabled());
  page.calls.clear();
  // Denied commands stay blocked from the popup menu as well.
  page.popupAction("btnAdd")->trigger();
  page.popupAction("btnDel")->trigger();
  QVERIFY(page.calls.isEmpty());
}

void TestListPages::layoutOnCloseAndShow() {
  Run run;
  // Each page's column layout is stored under AppDir in GridDB, named after the page.
  const QString layoutFile = run.tdm.dm().AppDir() + QStringLiteral("GridDB/frmZlSp.db");
  {
    GoodsPage page(run.env());
    showPage(page);
    QHeaderView* h = page.DBGrid->horizontalHeader();
    const int name = page.DBGrid->columnOf("SPNAME");
    h->resizeSection(name, 233);
    h->moveSection(h->visualIndex(name), 0);
    QVERIFY(!QFile::exists(layoutFile));
    // Closing the page writes the file, which did not exist before.
    QVERIFY(page.close());
    QVERIFY(QFile::exists(layoutFile));
  }
  // A new page of the same name restores the width 233 and SPNAME as the first visual column.
  GoodsPage page(run.env());
  showPage(page);
  QHeaderView* h = page.DBGrid->horizontalHeader();
  const int name = page.DBGrid->columnOf("SPNAME");
  QCOMPARE(h->sectionSize(name), 233);
  QCOMPARE(h->visualIndex(name), 0);
}

void TestListPages::defaultColumnWidths() {
  Run run;
  GoodsPage page(run.env());
  showPage(page);
  QHeaderView* h = page.DBGrid->horizontalHeader();
  h->resizeSection(page.DBGrid->columnOf("SPCODE"), 61);
  // The second action of the "更多" menu restores the default widths: SPCODE goes from 61 back to
  // 120, and SPNOTE is hidden.
  page.moreMenu()->actions().at(1)->trigger();
  QCOMPARE(page.moreMenu()->actions().at(1)->text(), QStringLiteral("恢复默认表格列宽度"));
  QCOMPARE(h->sectionSize(page.DBGrid->columnOf("SPCODE")), 120);
  QVERIFY(h->isSectionHidden(page.DBGrid->columnOf("SPNOTE")));
  // Stored at once.
  GoodsPage again(run.env());
  showPage(again);
  QCOMPARE(again.DBGrid->horizontalHeader()->sectionSize(again.DBGrid->columnOf("SPCODE")), 120);
}

void TestListPages::closeHook() {
  class Refusing : public GoodsPage {
   public:
    using GoodsPage::GoodsPage;
    bool refuse = true;
    int closed = 0;

   protected:
    // canClose decides whether close() succeeds. pageClosed runs only when it does.
    bool canClose() override { return !refuse; }
    void pageClosed() override { ++closed; }
  };
  Run run;
  Refusing page(run.env());
  showPage(page);
  QVERIFY(!page.close());
  QVERIFY(page.isVisible());
  QCOMPARE(page.closed, 0);
  page.refuse = false;
  // btnClose goes through the same canClose check as close().
  page.btnClose->click();
  QVERIFY(!page.isVisible());
  QCOMPARE(page.closed, 1);
}

void TestListPages::closedPageLeavesTheMainWindow() {
  Run run;
  auto* page = dynamic_cast<GoodsPage*>(run.main->ShowMPIForm(QStringLiteral("TfrmZlSp")));
  QVERIFY(page);
  // The window title " 商品资料管理 " shows as the tab caption without its spaces, next to the home tab.
  QCOMPARE(run.main->pageArea()->tabCaptions(), (QStringList{"软件首页", "商品资料管理"}));
  QPointer<GoodsPage> gone(page);
  page->btnClose->click();
  // The closed page is deleted later, so deferred deletes are run before checking that it is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(gone.isNull());
  QCOMPARE(run.main->pageArea()->tabCaptions(), QStringList{"软件首页"});
  // The menu opens a new page next time.
  QVERIFY(run.main->ShowMPIForm(QStringLiteral("TfrmZlSp")));
  QCOMPARE(run.main->pageArea()->tabCaptions(), (QStringList{"软件首页", "商品资料管理"}));
}

void TestListPages::reportRowChecks() {
  Run run;
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  StockReport page(run.env("mmViewStock"), QStringLiteral("frmViewStock"));
  showPage(page);
  // A report page runs no query on show.
  QVERIFY(page.calls.isEmpty());  // a report waits for "生成报表"
  QCOMPARE(page.btnCount->text(), QStringLiteral("生成报表"));
  // The start date defaults to the first day of the current month.
  QCOMPARE(page.dDate1->date(),
           QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
  page.btnView->click();
  page.btnExcel->click();
  page.btnPrint->click();
  QCOMPARE(rec.messageTexts(),
           (QStringList{"没有数据可查看。", "没有数据可导出。", "没有数据可打印。"}));
  page.btnCount->click();
  QCOMPARE(page.calls, QStringList{"RefreshRecord"});
  // The progress window opened for the refresh was closed again.
  QCOMPARE(rec.progressDepth(), 0);
  page.withRows = true;
  page.btnRefresh->click();
  page.btnView->click();
  page.btnPrint->click();
  QCOMPARE(page.calls,
           (QStringList{"RefreshRecord", "RefreshRecord", "ViewRecord", "PrintRecord"}));
  // With rows present, 查看 and 打印 run and add no further warnings.
  QCOMPARE(rec.messageTexts().size(), 3);
  QVERIFY(!page.columnNamesEditable());
}

void TestListPages::moneyLinesOfABill() {
  Run run;
  // Two XS bills; only the first gets a money line in SKFKBILL_2.
  test::addBusBill(run.tdm.dm().fdCon(), "XS.20240101-00001");
  test::addBusBill(run.tdm.dm().fdCon(), "XS.20240101-00002");
  db::inTransaction(run.tdm.dm().fdCon(), [](db::Transaction& tx) {
    tx.exec(
        QStringLiteral("INSERT INTO SKFKBILL_2 (BILLCODE, SH, BUSBILLCODE, GETEDMONEY) "
                       "VALUES ('SK.1', 1, 'XS.20240101-00001', 10)"));
  });
  BillsPage page(run.env("mmSXCH"), QStringLiteral("frmSXCH"));
  // The code is trimmed before lookup, so the spaces do not matter.
  QVERIFY(page.CheckSXSKBill(QStringLiteral(" XS.20240101-00001 ")));
  // CheckJHFKBill also finds the line for this code.
  QVERIFY(page.CheckJHFKBill(QStringLiteral("XS.20240101-00001")));
  QVERIFY(!page.CheckSXSKBill(QStringLiteral("XS.20240101-00002")));
  // A code that is only a prefix of a linked bill ("-0000" against "-00001") is not matched.
  QVERIFY(!page.CheckSXSKBill(QStringLiteral("XS.20240101-0000")));
}

QTEST_MAIN(TestListPages)
#include "tst_listpages.moc"
