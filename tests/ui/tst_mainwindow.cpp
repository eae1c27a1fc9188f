/*
 * Drives the main window built from a MainContext and, where a test needs one, a PageRegistry, and
 * checks its caption, status panels, menu and page tabs. The menu is compared with the
 * data::mainMenu catalogue, item by item, and the registry decides which items are enabled. Pages
 * are opened by triggering menu actions; a test::Recorder notes each page's close request and can
 * make named page classes refuse to close. Modal windows are handled by a ModalDriver built before
 * the command that opens them: its callback gets the window, acts on it, and fired() tells whether
 * it ran. The help test catches URLs with its own handler, and the first-paint test swaps in hooks
 * that record what happens.
 */
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QtTest>

#include "app/AboutDialog.h"
#include "app/Application.h"
#include "app/CloseDialog.h"
#include "app/HomePage.h"
#include "ui/MessageRecorder.h"
#include "app/PageArea.h"
#include "app/StartTip.h"
#include "engine/common/Version.h"
#include "ui/MainWindowFixture.h"

using namespace qm;
using namespace qm::ui;
using qm::test::ModalDriver;

namespace {

// Caption of the home tab, which is always the first tab.
const QString kHome = QStringLiteral("软件首页");
// Three pages of the basic-data menu and their tab captions.
const QStringList kItems = {"mmSpInfo", "mmCustom", "mmEmp"};
// Parallel to kItems: the page opened by kItems[i] has caption kCaptions[i] and class kClasses[i].
const QStringList kCaptions = {"商品资料管理", "客户供应商资料管理", "员工资料管理"};
const QStringList kClasses = {"TfrmZlSp", "TfrmZlCustom", "TfrmZlEmployee"};

// Triggers the menu action with the given name only if it exists and is enabled; QVERIFY2 failures
// return from this helper and print the item name.
void choose(TfrmMain& main, const QString& item) {
  QAction* a = main.menuAction(item);
  QVERIFY2(a, qPrintable(item));
  QVERIFY2(a->isEnabled(), qPrintable(item));
  a->trigger();
}

// Trimmed title of the active page, or an empty string when there is no active page.
QString activeCaption(TfrmMain& main) {
  QWidget* p = main.pageArea()->activePage();
  return p ? p->windowTitle().trimmed() : QString();
}

// Receives the URLs the program asks the desktop to open.
class UrlSink : public QObject {
  Q_OBJECT
 public:
  // URLs in the order they were asked for.
  QList<QUrl> urls;
 public slots:
  // Must be a slot, because QDesktopServices calls the handler by its method name.
  void openUrl(const QUrl& url) { urls << url; }
};

}  // namespace

// The frame after the login: caption, menu, status bar, page tabs, exit,
// restart, about and help.
class TestMainWindow : public QObject {
  Q_OBJECT
 private slots:
  // Runs once, before the first test.
  void initTestCase() { setupApplication(*qApp); }

  void captionAndStatusBar_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("edition");
    QTest::newRow("local") << int(ConnectionMode::Local) << "单机版";
    QTest::newRow("network") << int(ConnectionMode::Network) << "网络版";
    // Cloud mode shows the same edition text as network mode.
    QTest::newRow("cloud") << int(ConnectionMode::Cloud) << "网络版";
  }
  void captionAndStatusBar() {
    QFETCH(int, mode);
    QFETCH(QString, edition);
    MainContext ctx = test::plainContext();
    ctx.mode = static_cast<ConnectionMode>(mode);
    ctx.curUserCode = "0002";
    ctx.curUserName = "张三";
    TfrmMain main(ctx);
    QCOMPARE(main.windowTitle(),
             "Quillmar进销存普及版 " + GetMajorMinorVersion() + " - 【测试公司】");
    // Six panels; the third and fourth are not checked here.
    const QStringList panels = main.statusTexts();
    QCOMPARE(panels.size(), 6);
    QCOMPARE(panels[0], QString("当前帐套：测试账套"));
    QCOMPARE(panels[1], QString("操作员：[0002]张三"));
    QCOMPARE(panels[4], "程序版本：" + GetFileVersionText());
    QCOMPARE(panels[5], edition);
    const auto labels = main.findChild<QStatusBar*>("sbMain")->findChildren<QLabel*>();
    QList<int> widths;
    for (QLabel* l : labels) widths << l->width();
    // Widths are read in the order findChildren returns the labels, and each one is fixed.
    QCOMPARE(widths, (QList<int>{200, 220, 220, 220, 230, 100}));
  }

  // Every entry of the menu catalogue is in the menu with its caption and
  // component name, in order, with the separators and the sub-menus.
  void menuFollowsTheCatalogue() {
    // Separators become "-", actions become "name:caption", and sub-menu items are indented by two
    // spaces under their parent. The expected list is built the same way from the catalogue
    // entries with the same top index, so the catalogue must list each sub-item right after its
    // parent.
    TfrmMain main(test::plainContext());
    QMenuBar* bar = main.mainMenu();
    QCOMPARE(bar->objectName(), QString("MainMenu"));
    const auto tops = bar->actions();
    QCOMPARE(int(tops.size()), int(data::topMenuCaptions().size()));
    for (int t = 0; t < tops.size(); ++t) {
      QCOMPARE(tops[t]->text(), data::topMenuCaptions()[size_t(t)]);
      QStringList seen, expected;
      for (QAction* a : tops[t]->menu()->actions()) {
        seen << (a->isSeparator() ? QString("-") : a->objectName() + ":" + a->text());
        if (QMenu* sub = a->menu())
          for (QAction* s : sub->actions()) seen << "  " + s->objectName() + ":" + s->text();
      }
      for (const data::MenuItem& m : data::mainMenu()) {
        if (m.top != t) continue;
        if (m.action == data::MenuAction::Separator)
          expected << "-";
        else
          expected << (m.parentName.isEmpty() ? "" : "  ") + m.name + ":" + m.caption;
      }
      QCOMPARE(seen, expected);
    }
    QStringList periodItems;
    for (const char* name : {"mmDaySaleReport", "mmMonthSaleReport", "mmYearSaleReport"})
      for (QAction* a : main.menuAction(name)->menu()->actions()) periodItems << a->text();
    QCOMPARE(periodItems, QStringList({"按整单统计", "按商品统计", "按整单统计", "按商品统计",
                                       "按整单统计", "按商品统计"}));
  }

  // An item whose window is not registered stays disabled; a sub-menu is
  // enabled when one of its items is. The main window's own commands and
  // the about window are in the program's table from the start.
  void itemsWithoutAWindowAreDisabled() {
    // This registry holds only the two test pages, one dialog and one command, so the enabled list
    // covers exactly the items these reach.
    ui::PageRegistry r;
    test::Recorder rec;
    test::addTestPages(r, rec, {"TfrmZlSp", "TfrmDaySale"});
    r.dialog("TfrmGroup", [](const PageEnv&) {});
    r.command("mmClose", [](const PageEnv&) {});
    // mmDaySaleReport is a sub-menu; it is enabled because its item mmDaySale has a registered
    // page.
    const QStringList enabled = {
        "mmSpInfo",    "mmDaySaleReport", "mmDaySale", "mmColor",   "mmPinPai", "mmSpKG", "mmDW",
        "mmMoneyType", "mmShType",        "mmCarNO",   "mmOutType", "mmInType", "mmClose"};
    TfrmMain main(test::plainContext(), r);
    for (const data::MenuItem& m : data::mainMenu()) {
      if (m.action == data::MenuAction::Separator) continue;
      QCOMPARE(main.menuAction(m.name)->isEnabled(), enabled.contains(m.name));
    }
    // Built without a registry argument, this window's own commands and the about window are
    // enabled all the same.
    TfrmMain standard(test::plainContext());
    for (const char* name : {"mmClose", "N9", "mmOut", "mmHelp", "mmAbout"})
      QVERIFY2(standard.menuAction(name)->isEnabled(), name);
  }

  void homePageFirstWithStripHidden() {
    TfrmMain main(test::plainContext());
    QCOMPARE(main.pageArea()->tabCaptions(), QStringList{kHome});
    QCOMPARE(main.pageArea()->activePage(), static_cast<QWidget*>(main.homePage()));
    QVERIFY(main.pageArea()->tabBar()->isHidden());
    QCOMPARE(main.pageArea()->tabBar()->objectName(), QString("MainPage"));
  }

  // Choosing mmSpInfo a second time activates the page already open and adds no tab.
  void pageKindOpensOnce() {
    test::Recorder rec;
    TfrmMain main(test::plainContext(), test::registryWithEverything(rec));
    main.show();
    choose(main, "mmSpInfo");
    QWidget* first = main.pageArea()->activePage();
    choose(main, "mmCustom");
    QCOMPARE(activeCaption(main), QString("客户供应商资料管理"));
    choose(main, "mmSpInfo");
    QCOMPARE(main.pageArea()->tabCaptions(),
             QStringList({kHome, "商品资料管理", "客户供应商资料管理"}));
    QCOMPARE(main.pageArea()->activePage(), first);
    QVERIFY(first->isVisible());
    QVERIFY(main.pageArea()->tabBar()->isVisible());
  }

  // Closing a page: by a double click on the strip (the active page) or by
  // the page itself. The tab before the closed one becomes active; with the
  // home page alone the strip is hidden.
  void closingAPage_data() {
    // For example, "middle of three pages, double click" has tabs home, A, B and C; closing tab 2
    // (B) leaves home, A and C, with A active as the tab before the closed one.
    QTest::addColumn<int>("opened");     // pages opened after the home page
    QTest::addColumn<int>("closed");     // tab index of the page closed
    QTest::addColumn<bool>("byItself");  // the page closes itself
    QTest::addColumn<QString>("active");
    QTest::addColumn<bool>("stripVisible");
    QTest::newRow("middle of home and two, double click") << 2 << 1 << false << kHome << true;
    QTest::newRow("middle of three pages, double click") << 3 << 2 << false << kCaptions[0] << true;
    QTest::newRow("middle of three pages, by itself") << 3 << 2 << true << kCaptions[0] << true;
    QTest::newRow("last of three pages, by itself") << 3 << 3 << true << kCaptions[1] << true;
    QTest::newRow("the only page, double click") << 1 << 1 << false << kHome << false;
    QTest::newRow("the only page, by itself") << 1 << 1 << true << kHome << false;
  }
  void closingAPage() {
    QFETCH(int, opened);
    QFETCH(int, closed);
    QFETCH(bool, byItself);
    QFETCH(QString, active);
    QFETCH(bool, stripVisible);
    test::Recorder rec;
    TfrmMain main(test::plainContext(), test::registryWithEverything(rec));
    main.show();
    for (int i = 0; i < opened; ++i) choose(main, kItems[i]);
    QTabBar* strip = main.pageArea()->tabBar();
    // Tab indexes count the home page as 0, so closed is one more than the matching index into
    // kItems and kCaptions.
    QWidget* page = main.pageArea()->pages().at(closed);
    if (byItself) {
      QVERIFY(page->close());
      // Lets deferred deletions finish so the closed page is gone before the tabs are read.
      test::flushDeletes();
    } else {
      // Made current first, because a double click closes the active page.
      strip->setCurrentIndex(closed);
      QTest::mouseDClick(strip, Qt::LeftButton, {}, strip->tabRect(closed).center());
    }
    // For opened 3 and closed 3, the list home, A, B, C loses index 3 and becomes home, A, B.
    QStringList expected = QStringList{kHome} + kCaptions.mid(0, opened);
    expected.removeAt(closed);
    QCOMPARE(main.pageArea()->tabCaptions(), expected);
    QCOMPARE(activeCaption(main), active);
    QVERIFY(main.pageArea()->activePage()->isVisible());
    QCOMPARE(strip->isVisible(), stripVisible);
    // The page kind opens anew.
    choose(main, kItems[closed - 1]);
    QCOMPARE(activeCaption(main), kCaptions[closed - 1]);
    QCOMPARE(main.pageArea()->tabCaptions().size(), expected.size() + 1);
  }

  void homePageRefusesEveryClose() {
    test::Recorder rec;
    TfrmMain main(test::plainContext(), test::registryWithEverything(rec));
    main.show();
    // The home page refuses close() directly, and below it also refuses a double click while it is
    // the active tab.
    QVERIFY(!main.homePage()->close());
    choose(main, "mmSpInfo");
    QTabBar* strip = main.pageArea()->tabBar();
    strip->setCurrentIndex(0);
    QTest::mouseDClick(strip, Qt::LeftButton, {}, strip->tabRect(0).center());
    QCOMPARE(main.pageArea()->tabCaptions(), QStringList({kHome, "商品资料管理"}));
    QVERIFY(main.homePage()->isVisible());
  }

  // "关闭所有页面" asks every page, last tab first; pages may refuse.
  void closeAllPages_data() {
    // Class names of the pages that refuse when asked to close.
    QTest::addColumn<QStringList>("refusing");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<bool>("stripVisible");
    QTest::newRow("all agree") << QStringList() << QStringList{kHome} << false;
    QTest::newRow("one refuses") << QStringList{"TfrmZlCustom"}
                                 << QStringList({kHome, "客户供应商资料管理"}) << true;
  }
  void closeAllPages() {
    QFETCH(QStringList, refusing);
    QFETCH(QStringList, left);
    QFETCH(bool, stripVisible);
    test::Recorder rec;
    rec.refusing = refusing;
    TfrmMain main(test::plainContext(), test::registryWithEverything(rec));
    main.show();
    for (const QString& item : kItems) choose(main, item);
    choose(main, "mmClose");
    // Every page is asked, last tab first, including one that then refuses.
    QCOMPARE(rec.closeRequests, QStringList({kCaptions[2], kCaptions[1], kCaptions[0]}));
    QCOMPARE(main.pageArea()->tabCaptions(), left);
    QCOMPARE(main.pageArea()->tabBar()->isVisible(), stripVisible);
    // Closing all pages leaves the main window open.
    QVERIFY(main.isVisible());
  }

  // The exit dialog: "X" keeps everything open; "直接退出" closes all pages
  // and the window. "备份退出" waits for the backup.
  void exitDialog_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("ends");
    QTest::newRow("X") << "btnCancel" << false;
    QTest::newRow("直接退出") << "btnExit" << true;
  }
  void exitDialog() {
    QFETCH(QString, button);
    QFETCH(bool, ends);
    test::Recorder rec;
    TfrmMain main(test::plainContext(), test::registryWithEverything(rec));
    main.show();
    choose(main, "mmSpInfo");
    choose(main, "mmCustom");
    QStringList texts;
    bool backupEnabled = true;
    bool frameless = false;
    // The callback records the button texts, whether backup is enabled and whether the window is
    // frameless, then presses the row's button.
    ModalDriver<TfrmClose> driver([&](TfrmClose* d) {
      for (QPushButton* b : d->findChildren<QPushButton*>()) texts << b->text();
      backupEnabled = d->findChild<QPushButton*>("btnBackup")->isEnabled();
      frameless = d->windowFlags() & Qt::FramelessWindowHint;
      d->findChild<QPushButton*>(button)->click();
    });
    choose(main, "mmOut");
    QVERIFY(driver.fired());
    QVERIFY(frameless);
    // Sorted because findChildren's order is not part of what is checked.
    texts.sort();
    QCOMPARE(texts, QStringList({"X", "备份退出", "直接退出"}));
    QVERIFY(backupEnabled);  // the standard registry has the exit backup
    QCOMPARE(main.isVisible(), !ends);
    if (ends) {
      // Direct exit asks the open pages last tab first, then hides the window.
      QCOMPARE(rec.closeRequests, QStringList({kCaptions[1], kCaptions[0]}));
      QCOMPARE(main.pageArea()->tabCaptions(), QStringList{kHome});
    } else {
      QVERIFY(rec.closeRequests.isEmpty());
      QCOMPARE(main.pageArea()->tabCaptions().size(), 3);
    }
  }

  void backupExitRunsTheBackup() {
    test::Recorder rec;
    ui::PageRegistry r = test::registryWithEverything(rec);
    QString backedUp;
    // The backup reports 1 of 2 and then 2 of 2, and records which account set it was given.
    r.exitBackup([&](const MainContext& ctx, const std::function<void(qint64, qint64)>& progress) {
      progress(1, 2);
      progress(2, 2);
      backedUp = ctx.curDbName;
    });
    TfrmMain main(test::plainContext(), r);
    main.show();
    QString shown;
    int bar = -1;
    ModalDriver<TfrmClose> driver([&](TfrmClose* d) {
      auto* b = d->findChild<QPushButton*>("btnBackup");
      // Rejects when backup is disabled, so the test fails on the checks below instead of waiting.
      if (!b->isEnabled()) return d->reject();
      b->click();
      // Read after click() returns, by which time the backup has reported its last step.
      shown = d->findChild<QLabel*>("lblBackup")->text();
      bar = d->findChild<QProgressBar*>("pbBackup")->value();
    });
    // Closing the window also opens the exit dialog.
    main.close();
    QVERIFY(driver.fired());
    // The last step reported 2 of 2, and the bar is expected at 1000.
    QCOMPARE(bar, 1000);
    QCOMPARE(backedUp, QString("测试账套"));
    QCOMPARE(shown, QString("正在备份...请不要执行任何操作"));
    QVERIFY(!main.isVisible());
  }

  // "重启软件" ends this run whatever the exit dialog decided; the start-up
  // then starts the fresh copy.
  void restartEndsTheRunWhateverWasChosen_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("X") << "btnCancel";
    QTest::newRow("直接退出") << "btnExit";
  }
  void restartEndsTheRunWhateverWasChosen() {
    QFETCH(QString, button);
    test::Recorder rec;
    TfrmMain main(test::plainContext(), test::registryWithEverything(rec));
    main.show();
    choose(main, "mmSpInfo");
    ModalDriver<TfrmClose> driver(
        [&](TfrmClose* d) { d->findChild<QPushButton*>(button)->click(); });
    QVERIFY(!main.restartRequested());
    choose(main, "N9");
    QVERIFY(driver.fired());
    // The restart request holds even when the dialog's X was pressed, and the window still closes
    // after asking the page.
    QVERIFY(main.restartRequested());
    QVERIFY(!main.isVisible());
    QCOMPARE(rec.closeRequests, QStringList{"商品资料管理"});
  }

  void aboutShowsTitleAndVersion() {
    TfrmMain main(test::plainContext());
    QStringList texts;
    ModalDriver<TfrmAbout> driver([&](TfrmAbout* d) {
      for (QLabel* l : d->findChildren<QLabel*>()) texts << l->text();
      d->findChild<QPushButton*>("btnOK")->click();
    });
    choose(main, "mmAbout");
    QVERIFY(driver.fired());
    // Labels in order: product name, then "v" with the file version.
    QCOMPARE(texts, QStringList({"Quillmar进销存普及版", "v" + GetFileVersionText()}));
  }

  // "操作说明" opens the guide shipped with the program in the browser.
  void helpOpensTheShippedGuide() {
    UrlSink sink;
    // Sends every file URL to the sink instead of the desktop browser; it is undone right after
    // the command.
    QDesktopServices::setUrlHandler("file", &sink, "openUrl");
    qm::ui::MessageRecorder messages;
    qm::ui::MessageRecorderGuard guard(messages);
    TfrmMain main(test::plainContext());
    choose(main, "mmHelp");
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(messages.messageTexts(), QStringList());
    QCOMPARE(sink.urls.size(), 1);
    // The URL must name a local file that exists, holds the title and has one section per topic
    // listed.
    QFile guide(sink.urls[0].toLocalFile());
    QVERIFY2(guide.open(QIODevice::ReadOnly), qPrintable(guide.fileName()));
    const QString html = QString::fromUtf8(guide.readAll());
    QVERIFY(html.contains("操作说明"));
    for (const char* topic :
         {"选择账套", "登录", "基础资料", "采购", "销售", "库存", "收款", "报表", "备份"})
      QVERIFY2(html.contains(QString::fromUtf8(topic)), topic);
  }

  // First paint: the stock warning window when iShowWarning is 1 and the
  // list has rows, then the tips when HelpTip is 1; HelpTip = 0 is written
  // only when "以后不再提示这个窗口" was ticked. Both act once.
  void firstPaintRules_data() {
    // For "warning without rows", iShowWarning is set but the row check returns false, so nothing
    // happens; for "tips, ticked", the tips window shows and then HelpTip=0 is saved.
    QTest::addColumn<bool>("showWarning");
    QTest::addColumn<bool>("hasRows");
    QTest::addColumn<bool>("helpTip");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing") << false << true << false << false << QStringList();
    QTest::newRow("warning with rows")
        << true << true << false << false << QStringList{"TfrmShowStockWarning"};
    QTest::newRow("warning without rows") << true << false << false << false << QStringList();
    QTest::newRow("tips, not ticked") << false << false << true << false << QStringList{"提示"};
    QTest::newRow("tips, ticked") << false << false << true << true
                                  << QStringList({"提示", "HelpTip=0"});
    QTest::newRow("both") << true << true << true << false
                          << QStringList({"TfrmShowStockWarning", "提示"});
  }
  void firstPaintRules() {
    QFETCH(bool, showWarning);
    QFETCH(bool, hasRows);
    QFETCH(bool, helpTip);
    QFETCH(bool, tick);
    QFETCH(QStringList, expected);
    QStringList happened;
    MainContext ctx = test::plainContext();
    ctx.settings.iShowWarning = showWarning;
    ctx.settings.HelpTip = helpTip;
    // Stands in for the row check of the stock warning list.
    ctx.ifShowStockWarning = [&] { return hasRows; };
    // Records each saved setting as key=value and reports success.
    ctx.saveSetting = [&](const QString& key, const QString& value) {
      happened << key + "=" + value;
      return true;
    };
    ui::PageRegistry r = PageRegistry::standard();
    // Replaces the stock warning window with a recorder of its class name.
    r.dialog("TfrmShowStockWarning", [&](const PageEnv&) { happened << "TfrmShowStockWarning"; });
    TfrmMain main(ctx, r);
    ModalDriver<TfrmStartTip> driver([&](TfrmStartTip* d) {
      happened << d->windowTitle();
      // A tips window without the stay-on-top flag adds an entry that no expected list holds.
      if (!(d->windowFlags() & Qt::WindowStaysOnTopHint)) happened << "not on top";
      if (tick) d->findChild<QCheckBox*>("cbNoTip")->setChecked(true);
      d->close();
    });
    main.firstPaint();
    // Called twice; each expected list has one entry per action, so the second call must do
    // nothing.
    main.firstPaint();
    QCOMPARE(happened, expected);
  }

  void tipsDialogTexts() {
    TfrmStartTip tip;
    QStringList texts;
    for (QLabel* l : tip.findChildren<QLabel*>()) texts << l->text();
    // The first label is the heading and the last one holds the tutorial link text.
    QCOMPARE(texts.first(), QString("操作流程："));
    for (const char* step : {"第一步：设置好 基础资料", "第二步：录出入库单据",
                             "第三步：自动生成统计表", "第四步：其它项设置"})
      QVERIFY2(texts.contains(QString::fromUtf8(step)), step);
    QVERIFY(texts.last().contains("点击查看使用教程"));
    QCOMPARE(tip.findChild<QCheckBox*>("cbNoTip")->text(), QString("以后不再提示这个窗口"));
  }
};

// Creates the application object and runs every private slot of TestMainWindow in order.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
