/*
 * Tests the main window's home page: its tab order, the first tab chosen from the iDefaultUI
 * setting, and how each shortcut button, report-list row and pop-up entry fires a main-menu
 * action, so the operator's rights and the page registry apply as they do in the menu. The helpers
 * in the anonymous namespace do the shared work: recordChosenItems logs which named menu actions
 * fire, denying builds rights that refuse chosen items, and act performs one home-page click,
 * optionally through a pop-up menu. Further cases cover the no-right and not-built messages, the
 * tutorial link, report-row heights, and icons for shortcuts and menu commands.
 */
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "ui/CommandIcons.h"

#include "app/Application.h"
#include "app/HomeCatalogue.h"
#include "app/HomePage.h"
#include "ui/MessageRecorder.h"
#include "app/PageArea.h"
#include "app/ShortcutButton.h"
#include "ui/MainWindowFixture.h"

using namespace qm;
using namespace qm::ui;

namespace {

// The exact text of the no-right error that the disabled cases expect.
const QString kNoRight =
    QStringLiteral("没有该功能的操作权限，请在系统管理-操作员选项分配操作权限。");

// Records the component names of the main-menu items chosen.
QStringList* recordChosenItems(TfrmMain& main) {
  // The list is heap-allocated so the connected lambdas can append to it; it is deleted when main
  // is destroyed, so the pointer is valid only while main lives.
  auto* chosen = new QStringList;
  // Only actions with an object name are recorded, and the name is what gets logged.
  for (QAction* a : main.mainMenu()->findChildren<QAction*>())
    if (!a->objectName().isEmpty())
      QObject::connect(a, &QAction::triggered, &main, [chosen, a] { *chosen << a->objectName(); });
  QObject::connect(&main, &QObject::destroyed, [chosen] { delete chosen; });
  return chosen;
}

// An operator without the rights to these menu items.
data::OperatorRights denying(const QStringList& items) {
  // Builds one rights row per menu function, with keys numbered from 1. A row is a form row, and
  // it can open unless its name is in items; entries that are not functions get no row.
  std::vector<data::RightsRow> rows;
  int key = 0;
  for (const data::MenuItem& m : data::mainMenu()) {
    if (!m.isMenuFunction()) continue;
    data::RightsRow r;
    r.mainKey = ++key;
    r.moduleEnName = m.name;
    r.ifForm = true;
    r.canPop = !items.contains(m.name);
    rows.push_back(r);
  }
  return data::OperatorRights::ofRows(rows);
}

// One action of the home page: a shortcut button, a report-list row, or an
// entry of a pop-up menu ("pmSale" / "pmSale>每日商品销售送货统计" for a
// sub-menu) after its button or row opened it.
void act(TfrmUI& home, int tab, const QString& what, const QString& popupPath = {},
         const QString& entry = {}) {
  // A shortcut button is tried first. Otherwise the text must match exactly one row of the tab's
  // report list, and that row's click signal is emitted directly.
  if (QAbstractButton* b = home.shortcut(tab, what)) {
    b->click();
  } else {
    QListWidget* list = home.reportList(tab);
    QVERIFY2(list, qPrintable(what));
    const auto items = list->findItems(what, Qt::MatchExactly);
    QVERIFY2(items.size() == 1, qPrintable(what));
    emit list->itemClicked(items[0]);
  }
  // Without a pop-up path, the click itself is the whole action.
  if (popupPath.isEmpty()) return;
  const QStringList path = popupPath.split('>');
  // The first part of the path names the pop-up menu, which the click must have made visible.
  QMenu* menu = home.popupMenu(path[0]);
  QVERIFY2(menu && menu->isVisible(), qPrintable(popupPath));
  // Each further part is the text of an action whose sub-menu is entered. If texts repeat, the
  // last match is used.
  for (int i = 1; i < path.size(); ++i) {
    QMenu* sub = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == path[i]) sub = a->menu();
    QVERIFY2(sub, qPrintable(path[i]));
    menu = sub;
  }
  QAction* found = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == entry) found = a;
  QVERIFY2(found, qPrintable(entry));
  // The entry is triggered directly and the pop-up is hidden afterwards. The hidden pop-up matters
  // for checks of visibility that follow, such as the one on pmPeriod in disabledItems.
  found->trigger();
  home.popupMenu(path[0])->hide();
}

}  // namespace

// The home page: its tabs, shortcuts, pop-ups and report lists act through
// the main-menu items, so the operator's rights apply as in the menu.
class TestHomePage : public QObject {
  Q_OBJECT
 private slots:
  // The application setup runs once, before any test in this class.
  void initTestCase() { setupApplication(*qApp); }

  void tabsInOrder() {
    TfrmMain main(test::plainContext());
    QTabWidget* tabs = main.homePage()->tabs();
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
    QCOMPARE(captions, QStringList({"快速入门", "基础信息", "销售管理", "采购管理", "仓库管理",
                                    "财务管理", "系统管理"}));
    QCOMPARE(main.homePage()->windowTitle(), QString("软件首页"));
  }

  // Values 2 and 6 select the tab at that index. Out-of-range values 9 and -1 fall back to the
  // second tab (index 1), while 0 keeps the first.
  void firstTabFollowsTheSetting_data() {
    QTest::addColumn<int>("iDefaultUI");
    QTest::addColumn<QString>("shown");
    QTest::newRow("2") << 2 << "销售管理";
    QTest::newRow("6") << 6 << "系统管理";
    QTest::newRow("9") << 9 << "基础信息";
    QTest::newRow("0") << 0 << "快速入门";
    QTest::newRow("-1") << -1 << "基础信息";
  }
  void firstTabFollowsTheSetting() {
    QFETCH(int, iDefaultUI);
    QFETCH(QString, shown);
    MainContext ctx = test::plainContext();
    ctx.settings.iDefaultUI = iDefaultUI;
    TfrmMain main(ctx);
    QTabWidget* tabs = main.homePage()->tabs();
    QCOMPARE(tabs->tabText(tabs->currentIndex()), shown);
  }

  // Every shortcut, entry and row chooses its menu item, exactly as the
  // menu does.
  void actsThroughTheMenuItems_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("popup");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("chosen");
    // Columns are tab index, button or row text, pop-up path, entry text, and the menu-item names
    // expected to fire.
    QTest::newRow("录销售单") << 0 << "录销售单"
                              << ""
                              << "" << QStringList{"mmSXCH"};
    QTest::newRow("5.结算帐户设置") << 0 << "5.结算帐户设置"
                                    << ""
                                    << "" << QStringList{"mmZlBank"};
    QTest::newRow("销售送货单") << 2 << "销售送货单"
                                << ""
                                << "" << QStringList{"mmSXCH"};
    QTest::newRow("退货明细表") << 3 << "退货明细表"
                                << ""
                                << "" << QStringList{"mmCKTHDetail"};
    QTest::newRow("仓库调货单") << 4 << "仓库调货单"
                                << ""
                                << "" << QStringList{"mmCKDB"};
    QTest::newRow("预付款单") << 5 << "预付款单"
                              << ""
                              << "" << QStringList{"mmYfMoney"};
    QTest::newRow("清除数据") << 6 << "清除数据"
                              << ""
                              << "" << QStringList{"mmClean"};
    QTest::newRow("类型设置/品牌") << 1 << "类型设置"
                                   << "pmType"
                                   << "品牌名称设置" << QStringList{"mmPinPai"};
    QTest::newRow("类型设置/入库类型") << 1 << "类型设置"
                                       << "pmType"
                                       << "入库类型设置" << QStringList{"mmInType"};
    QTest::newRow("销售查询统计/利润") << 2 << "查询统计"
                                       << "pmSale"
                                       << "整张销售送货单利润统计" << QStringList{"mmBillLR"};
    QTest::newRow("销售查询统计/每月按商品") << 2 << "查询统计"
                                             << "pmSale>每月商品销售送货统计"
                                             << "按商品统计" << QStringList{"mmMonthSale"};
    QTest::newRow("采购查询统计") << 3 << "查询统计"
                                  << "pmBuy"
                                  << "采购进货退货统计" << QStringList{"mmCKCount"};
    QTest::newRow("仓库查询统计") << 4 << "查询统计"
                                  << "pmStock"
                                  << "往来单位出入明细表" << QStringList{"mmInOutDetailByUnit"};
    QTest::newRow("销售报表行") << 2 << "客户应收款统计表"
                                << ""
                                << "" << QStringList{"mmYs"};
    QTest::newRow("销售报表行/每日按整单") << 2 << "每日商品销售统计"
                                           << "pmPeriod"
                                           << "按整单统计" << QStringList{"mmDaySaleBill"};
    QTest::newRow("销售报表行/年终按商品") << 2 << "年终商品销售统计"
                                           << "pmPeriod"
                                           << "按商品统计" << QStringList{"mmYearSale"};
    QTest::newRow("按经手人") << 2 << "按经手人统计销售报表"
                              << ""
                              << "" << QStringList{"mmEmpSum"};
    QTest::newRow("采购报表行") << 3 << "供应商应付款统计报表"
                                << ""
                                << "" << QStringList{"mmYf"};
    QTest::newRow("仓库报表行") << 4 << "库存进出存汇总表"
                                << ""
                                << "" << QStringList{"mmJXCSUM"};
  }
  // Builds a main window whose registry has every page, performs one home-page action, and expects
  // exactly the listed menu items to fire with no message shown.
  void actsThroughTheMenuItems() {
    QFETCH(int, tab);
    QFETCH(QString, what);
    QFETCH(QString, popup);
    QFETCH(QString, entry);
    QFETCH(QStringList, chosen);
    MessageRecorder messages;
    MessageRecorderGuard guard(messages);
    test::Recorder rec;
    TfrmMain main(test::plainContext(), test::registryWithEverything(rec));
    QStringList* seen = recordChosenItems(main);
    act(*main.homePage(), tab, what, popup, entry);
    QCOMPARE(*seen, chosen);
    QCOMPARE(messages.messageTexts(), QStringList());
  }

  // The two sales-delivery shortcuts open one page.
  void shortcutsOpenOnePage() {
    test::Recorder rec;
    TfrmMain main(test::plainContext(), test::registryWithEverything(rec));
    main.show();
    // This first click opens the sales-delivery page as a second tab.
    main.homePage()->shortcut(2, "销售送货单")->click();
    QCOMPARE(main.pageArea()->activePage()->windowTitle().trimmed(), QString("销售送货单管理"));
    // Switching back to the home tab lets the second click happen from the home page.
    main.pageArea()->tabBar()->setCurrentIndex(0);
    main.homePage()->shortcut(0, "录销售单")->click();
    // Both shortcuts fire mmSXCH, so the existing page is reused and becomes active again at index
    // 1.
    QCOMPARE(main.pageArea()->tabCaptions(), QStringList({"软件首页", "销售送货单管理"}));
    QCOMPARE(main.pageArea()->tabBar()->currentIndex(), 1);
  }

  // A disabled item: the no-right message, except for the silent rows,
  // which do nothing at all.
  void disabledItems_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("popup");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("message");
    QTest::newRow("销售送货单") << 2 << "销售送货单"
                                << ""
                                << "" << true;
    QTest::newRow("录销售单") << 0 << "录销售单"
                              << ""
                              << "" << true;
    QTest::newRow("客户应收款统计表 row") << 2 << "客户应收款统计表"
                                          << ""
                                          << "" << true;
    QTest::newRow("pop-up entry") << 2 << "查询统计"
                                  << "pmSale"
                                  << "客户应收款统计" << true;
    QTest::newRow("pop-up period entry") << 2 << "查询统计"
                                         << "pmSale>每日商品销售送货统计"
                                         << "按整单统计" << true;
    QTest::newRow("dictionary entry") << 1 << "类型设置"
                                      << "pmType"
                                      << "商品颜色设置" << true;
    QTest::newRow("按客户统计 row, silent") << 2 << "按客户统计销售报表"
                                            << ""
                                            << "" << false;
    QTest::newRow("period row, silent") << 2 << "每日商品销售统计"
                                        << ""
                                        << "" << false;
  }
  void disabledItems() {
    QFETCH(int, tab);
    QFETCH(QString, what);
    QFETCH(QString, popup);
    QFETCH(QString, entry);
    QFETCH(bool, message);
    MessageRecorder messages;
    MessageRecorderGuard guard(messages);
    test::Recorder rec;
    MainContext ctx = test::plainContext();
    ctx.curUserCode = "0002";
    // These five items are denied; every other menu function stays allowed.
    ctx.rights = denying({"mmSXCH", "mmYs", "mmkhsum", "mmDaySaleReport", "mmColor"});
    TfrmMain main(ctx, test::registryWithEverything(rec));
    QStringList* seen = recordChosenItems(main);
    // A shortcut of a forbidden item is drawn disabled, yet tells why when
    // chosen; the others look usable.
    if (popup.isEmpty())
      if (auto* b = qobject_cast<ShortcutButton*>(main.homePage()->shortcut(tab, what)))
        QVERIFY(!b->permitted());
    // 销售退货单 is not among the denied items, so its shortcut must report as permitted.
    auto* allowed = qobject_cast<ShortcutButton*>(main.homePage()->shortcut(2, "销售退货单"));
    QVERIFY(allowed && allowed->permitted());
    act(*main.homePage(), tab, what, popup, entry);
    // A denied action fires no menu item, opens no page, and leaves the pmPeriod pop-up hidden.
    QCOMPARE(*seen, QStringList());
    QCOMPARE(main.pageArea()->tabCaptions(), QStringList{"软件首页"});
    QVERIFY(!main.homePage()->popupMenu("pmPeriod")->isVisible());
    // Rows marked silent must produce no message at all; every other case produces exactly one
    // error, with the no-right text and title.
    if (message) {
      QCOMPARE(messages.messages().size(), size_t(1));
      QCOMPARE(messages.messages()[0].kind, MessageKind::Error);
      QCOMPARE(messages.messages()[0].text, kNoRight);
      QCOMPARE(messages.messages()[0].title, QString("错误提示"));
    } else {
      QCOMPARE(messages.messageTexts(), QStringList());
    }
  }

  // A function not in this version yet says so instead of pretending.
  void functionNotBuiltYet() {
    MessageRecorder messages;
    MessageRecorderGuard guard(messages);
    // With an empty registry, no page can be built.
    ui::PageRegistry empty;
    TfrmMain main(test::plainContext(), empty);
    main.homePage()->shortcut(1, "商品管理")->click();
    // The not-built message is shown and no tab is added.
    QCOMPARE(messages.messageTexts(), QStringList{home::kNotBuiltMessage});
    QCOMPARE(main.pageArea()->tabCaptions(), QStringList{"软件首页"});
  }

  void tutorialLinkOpensTheHelpItem() {
    test::Recorder rec;
    ui::PageRegistry r;
    // The registry holds only the help command, so the recorder sees nothing but that command.
    r.command("mmHelp", [&rec](const PageEnv&) { rec.chosen << "help"; });
    TfrmMain main(test::plainContext(), r);
    auto* link = main.homePage()->tabs()->widget(0)->findChild<QLabel*>("lblTutorialLink");
    QVERIFY(link);
    QVERIFY(link->text().contains("点这里看详细操作教程"));
    // The link's target text does not matter here; activation alone must choose the help item.
    emit link->linkActivated("#");
    QCOMPARE(rec.chosen, QStringList{"help"});
  }

  void reportListRows() {
    TfrmMain main(test::plainContext());
    // A row that is not 30 pixels high adds a marker line, so a wrong height shows up in the list
    // comparison.
    auto rows = [&](int tab) {
      QStringList texts;
      QListWidget* list = main.homePage()->reportList(tab);
      for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
        if (list->visualItemRect(list->item(i)).height() != 30) texts << "not 30 high";
      }
      return texts;
    };
    QCOMPARE(rows(3), QStringList({"采购进货明细报表", "采购退货明细报表", "采购进货退货统计报表",
                                   "供应商应付款统计报表"}));
    QCOMPARE(rows(2).size(), 11);
    QCOMPARE(rows(4).size(), 9);
  }

  // Every symbol the home page names is in the program's icon set; a
  // missing one is drawn as the caption's first character.
  void iconsFromTheThemeOrDrawn() {
    for (const home::HomeTab& tab : home::homeTabs())
      for (const home::ShortcutGroup& g : tab.groups)
        for (const home::Shortcut& s : g.shortcuts)
          if (!s.glyph.startsWith("text:"))
            QVERIFY2(hasCommandIcon(s.glyph), qPrintable(s.glyph));
    auto whitePixels = [](const QPixmap& p) {
      const QImage image = p.toImage();
      int n = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == qRgb(255, 255, 255);
      return n;
    };
    const QPixmap drawn = badgePixmap("no-such-symbol", QColor("#2f80ed"), 52, 1.0, "商品");
    QVERIFY(whitePixels(drawn) > 20);
    // With an empty caption, no character is drawn, so no pure white pixel appears.
    const QPixmap empty = badgePixmap("no-such-symbol", QColor("#2f80ed"), 52, 1.0, "");
    QCOMPARE(whitePixels(empty), 0);
  }

  // Every command of the main menu has its picture, drawn from the
  // program's own set at the pixel ratio asked for (sharp at 2x, not a
  // 1x picture scaled up), grey when disabled.
  void menuCommandsHaveIcons() {
    TfrmMain main(test::plainContext());
    int commands = 0;
    for (QAction* top : main.mainMenu()->actions()) {
      QMenu* menu = top->menu();
      QVERIFY(menu);
      QList<QAction*> items = menu->actions();
      // Sub-menu actions are appended while iterating by index, so nested menus are walked too;
      // sub-menu holders and separators are not counted as commands.
      for (int i = 0; i < items.size(); ++i) {
        QAction* a = items[i];
        if (a->isSeparator()) continue;
        if (a->menu()) {
          items += a->menu()->actions();
          continue;
        }
        ++commands;
        QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName() + " " + a->text()));
        for (const qreal dpr : {1.0, 2.0}) {
          const QPixmap pm = a->icon().pixmap(QSize(16, 16), dpr);
          QCOMPARE(pm.size(), QSize(16, 16) * dpr);
          const QImage img = pm.toImage();
          int inked = 0;
          for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) inked += qAlpha(img.pixel(x, y)) > 200;
          // An icon must have more than 8 × dpr² well-inked pixels: more than 8 at 1x and more
          // than 32 at 2x.
          QVERIFY2(inked > 8 * dpr * dpr, qPrintable(a->text()));
        }
      }
    }
    QVERIFY(commands > 60);
    const QImage grey =
        commandIcon("document-save").pixmap(QSize(24, 24), 1.0, QIcon::Disabled).toImage();
    // Every fully opaque pixel of the disabled icon must have red and blue within 20 of each
    // other.
    for (int y = 0; y < grey.height(); ++y)
      for (int x = 0; x < grey.width(); ++x)
        if (qAlpha(grey.pixel(x, y)) == 255) {
          const QColor c = grey.pixelColor(x, y);
          QVERIFY(std::abs(c.red() - c.blue()) < 20);  // no colour left
        }
  }

  void shortcutHighlightsUnderTheMouse() {
    ShortcutButton b("商品管理", "package-x-generic", QColor("#2f80ed"));
    b.resize(b.sizeHint());
    const QImage plain = b.grab().toImage();
    // Enter and leave events are sent directly, so no real mouse is needed.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&b, &enter);
    const QImage hovered = b.grab().toImage();
    QVERIFY(plain != hovered);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&b, &leave);
    // After the mouse leaves, the button must look exactly as it did before.
    QCOMPARE(b.grab().toImage(), plain);
  }
};

QTEST_MAIN(TestHomePage)
#include "tst_homepage.moc"
