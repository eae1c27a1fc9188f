#include <QAbstractButton>
#include <QAction>
#include <QMenuBar>
#include <QtTest>

#include "app/Application.h"
#include "app/HomePage.h"
#include "ui/MessageRecorder.h"
#include "app/PageArea.h"
#include "engine/data/Tdm.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"
#include "ui/MainWindowFixture.h"

using namespace qm;
using namespace qm::ui;

namespace {

const QString kNoRight =
    QStringLiteral("没有该功能的操作权限，请在系统管理-操作员选项分配操作权限。");

// The menu items (directly under a top menu) that are disabled.
QStringList disabledItems(TfrmMain& main) {
  QStringList names;
  for (const data::MenuItem& m : data::mainMenu())
    if (m.action != data::MenuAction::Separator && !main.menuAction(m.name)->isEnabled())
      names << m.name;
  return names;
}

}  // namespace

// Operator rights from a real account set reach the main menu and the home
// page: a logged-in operator without the right to "销售送货管理" cannot
// open it from anywhere; the administrator can use everything.
class TestMainWindowRights : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { setupApplication(*qApp); }

  void operatorWithoutTheRight() {
    test::TestDataModule tdm;
    test::addOperator(tdm.dm().fdCon(), "0002", "张三", "pw");
    test::grantRights(tdm.dm().fdCon(), "0002", {"mmSXCH"});
    QVERIFY(tdm.dm().login("张三", "pw"));

    MessageRecorder messages;
    MessageRecorderGuard guard(messages);
    test::Recorder rec;
    TfrmMain main(mainContextOf(tdm.dm()), test::registryWithEverything(rec));
    QCOMPARE(main.statusTexts()[1], QString("操作员：[0002]张三"));
    QCOMPARE(main.menuAction("mmSXCH")->text(), QString("销售送货管理"));
    QCOMPARE(disabledItems(main), QStringList{"mmSXCH"});

    main.homePage()->shortcut(2, "销售送货单")->click();
    main.homePage()->shortcut(0, "录销售单")->click();
    QCOMPARE(messages.messageTexts(), QStringList({kNoRight, kNoRight}));
    QCOMPARE(messages.messages()[0].title, QString("错误提示"));
    QCOMPARE(main.pageArea()->tabCaptions(), QStringList{"软件首页"});

    // Other shortcuts work for him.
    main.homePage()->shortcut(2, "销售退货单")->click();
    QCOMPARE(main.pageArea()->tabCaptions(), QStringList({"软件首页", "销售退货单管理"}));
    QCOMPARE(messages.messageTexts().size(), 2);
  }

  // Rights rows never hide a denial from the administrator, and the
  // administrator's menu is entirely enabled.
  void administratorSeesEverything() {
    test::TestDataModule tdm;
    test::grantRights(tdm.dm().fdCon(), "admin", {"mmSXCH", "mmSpInfo"});
    QVERIFY(tdm.dm().login("admin", QString()));

    MessageRecorder messages;
    MessageRecorderGuard guard(messages);
    test::Recorder rec;
    TfrmMain main(mainContextOf(tdm.dm()), test::registryWithEverything(rec));
    QCOMPARE(disabledItems(main), QStringList());
    main.homePage()->shortcut(0, "录销售单")->click();
    QCOMPARE(messages.messageTexts(), QStringList());
    QCOMPARE(main.pageArea()->tabCaptions(), QStringList({"软件首页", "销售送货单管理"}));
  }
};

QTEST_MAIN(TestMainWindowRights)
#include "tst_mainwindow_rights.moc"
