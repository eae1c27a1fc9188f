// The operators page, the operator dialog, the own password and question
// dialogs and the settings window, driven as an operator would on a real
// account set: the owner creates a counter clerk and ticks what the clerk
// may do; the clerk's next run offers exactly that and the clerk cannot
// change rights himself.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "admin/OperatorDialogs.h"
#include "admin/SysSetDialog.h"
#include "admin/UserManager.h"
#include "app/Application.h"
#include "app/MainContext.h"
#include "app/MainWindow.h"
#include "app/PageArea.h"
#include "engine/admin/OperatorAdmin.h"
#include "engine/admin/SystemSettings.h"
#include "engine/data/Tdm.h"
#include "forms/base/DataGrid.h"
#include "forms/base/InputDialogs.h"
#include "forms/base/QueryModel.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"
#include "ui/MainWindowFixture.h"
#include "ui/InputMethods.h"
#include "ui/MessageRecorder.h"

using namespace qm;
using namespace qm::ui;

namespace {

QStringList enabledMenuFunctions(TfrmMain& main) {
  QStringList names;
  for (const data::MenuItem& m : data::mainMenu())
    if (m.isMenuFunction() && m.action != data::MenuAction::SubMenu &&
        main.menuAction(m.name)->isEnabled())
      names << m.name;
  return names;
}

// Finds the named button anywhere below `w`, not only among its direct children. If the lookup
// fails, the test fails with the button's name as the message, and only this helper returns: the
// caller goes on to its next step.
void click(QWidget* w, const char* name) {
  auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
  QVERIFY2(b, name);
  b->click();
}

// A picture under <build>/screenshots, for anyone to look at.
void shot(QWidget* w, const QString& name) {
  // The directory comes from QUILLMAR_BINARY_DIR, or else the current directory, and is created
  // when missing. Nothing checks whether the picture was saved, so a failed grab or save never
  // fails a test.
  const QString dir = qEnvironmentVariable("QUILLMAR_BINARY_DIR", QDir::currentPath()) +
                      QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

}  // namespace

// QtTest runs the private slots in declaration order, after initTestCase. Each test builds its own
// TestDataModule, so no database state passes from one test to the next.
class TestOperatorWindows : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    setupApplication(*qApp);
    test::prepareProcess();
  }

  // One employee, E01, is added but is not yet an operator. The administrator logs in with an
  // empty password.
  void ownerGrantsTheClerkSalesOnly() {
    test::TestDataModule tdm;
    data::Tdm& dm = tdm.dm();
    test::addEmployee(dm.fdCon(), "E01", "张三");
    QVERIFY(dm.login("admin", ""));

    // The recorder and its guard are declared before both main windows, so they outlive every
    // window and dialog the test opens.
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    test::Recorder pages;
    {
      TfrmMain main(mainContextOf(dm), test::registryWithEverything(pages));
      main.show();
      main.menuAction("mmOperMan")->trigger();
      auto* page = qobject_cast<TfrmUserManager*>(main.pageArea()->activePage());
      QVERIFY(page);
      QCOMPARE(main.pageArea()->tabCaptions().last(), QString("操作员权限管理"));
      // Only the administrator is an operator at this point; E01 is still just an employee.
      QCOMPARE(page->dbgUser()->rowCount(), 1);  // the administrator

      // The administrator's row refuses rights, ticks and deletion.
      page->selectRow(0);
      // The list is cleared so that it then holds exactly four refusals, one for each click below,
      // in click order.
      rec.clear();
      click(page, "btnSaveQX");
      click(page, "btnAll");
      click(page, "btnNone");
      click(page, "btnDel");
      QCOMPARE(rec.messageTexts(), QStringList({admin::msg::kRightsAdmin, admin::msg::kAllAdmin,
                                                admin::msg::kNoneAdmin, admin::msg::kDeleteAdmin}));

      // "新建": the operator dialog with the employee, typed passwords.
      rec.clear();
      {
        // The driver handles the modal dialog that the btnAdd click opens below, so it must be
        // installed before that click. A failing QVERIFY inside it returns only from the lambda.
        ModalDriverGuard driver([](QDialog& d) {
          auto* dlg = qobject_cast<TfrmEditUser*>(&d);
          QVERIFY(dlg);
          QCOMPARE(dlg->windowTitle(), QString("新增操作员"));
          dlg->setEmployee("E01", "张三");
          // Only password characters can be typed.
          QTest::keyClicks(dlg->edtPwd1(), "ab c$1");
          QCOMPARE(dlg->edtPwd1()->text(), QString("abc1"));
          QTest::keyClicks(dlg->edtPwd2(), "abc1");
          dlg->cbbWen()->setEditText(admin::passwordQuestions().at(2));
          dlg->edtTi()->setText("李娟");
          shot(dlg, "operator-edit");
          dlg->btnSave()->click();
        });
        click(page, "btnAdd");
      }
      // The two character refusals come first, then the success message from the save.
      QCOMPARE(rec.messageTexts(),
               QStringList({admin::msg::kBadPasswordChar, admin::msg::kBadPasswordChar,
                            "添加操作员成功，请返回操作员管理界面分配权限。"}));
      QCOMPARE(page->dbgUser()->rowCount(), 2);
      // After a successful add, the new operator's row is the one selected, so the tree below
      // shows E01's rights.
      QCOMPARE(page->selectedCode(), QString("E01"));
      // A new operator starts with nothing ticked.
      for (QTreeWidgetItem* n : page->treeNodes()) QCOMPARE(n->checkState(0), Qt::Unchecked);

      // Tick the sales delivery list with its buttons but "删除", and the
      // receipts; "全选" then "全清" store nothing.
      click(page, "btnAll");
      click(page, "btnNone");
      // The parent is ticked first, then each of its children. Only then is btnDel unticked, found
      // with the second argument naming the menu it belongs under.
      page->node("mmSXCH")->setCheckState(0, Qt::Checked);
      QTreeWidgetItem* sxch = page->node("mmSXCH");
      for (int i = 0; i < sxch->childCount(); ++i) sxch->child(i)->setCheckState(0, Qt::Checked);
      page->node("btnDel", "mmSXCH")->setCheckState(0, Qt::Unchecked);
      page->node("mmSXSK")->setCheckState(0, Qt::Checked);
      QCOMPARE(test::countRows(dm.fdCon(), "SELECT COUNT(*) FROM ZLUSERMODULE WHERE CANPOP = 1"),
               std::int64_t(0));
      // The confirmation question is answered yes in advance, so the recorded list holds both the
      // question and the success message.
      rec.clear();
      rec.answerQuestion(true);
      click(page, "btnSaveQX");
      QCOMPARE(rec.messageTexts(), QStringList({"确定要更改操作员：张三 的权限吗？",
                                                "操作员权限已分配成功，该操作员下次登陆时生效。"}));
      // Reloading the row shows what was stored.
      page->RefreshRecord();
      // The resize and the expanded view matter only for the screenshot.
      main.resize(1100, 700);
      page->findChild<QRadioButton*>("rbExpand")->setChecked(true);
      shot(&main, "operator-manager");
      QCOMPARE(page->node("mmSXCH")->checkState(0), Qt::Checked);
      QCOMPARE(page->node("btnDel", "mmSXCH")->checkState(0), Qt::Unchecked);
      QCOMPARE(page->node("mmSpInfo")->checkState(0), Qt::Unchecked);
    }

    // The clerk's run: only what the owner ticked.
    QVERIFY(dm.login("张三", "abc1"));
    TfrmMain main(mainContextOf(dm), test::registryWithEverything(pages));
    main.show();
    // The names come in menu order, and only the two ticked functions may be enabled.
    QCOMPARE(enabledMenuFunctions(main), QStringList({"mmSXCH", "mmSXSK"}));
    main.menuAction("mmSXCH")->trigger();
    QWidget* list = main.pageArea()->activePage();
    QVERIFY(list);
    // The ticks on the list's buttons are enforced too: btnDel, left unticked, is disabled and
    // btnAdd is enabled.
    QVERIFY(!list->findChild<QWidget*>("btnDel")->isEnabled());
    QVERIFY(list->findChild<QWidget*>("btnAdd")->isEnabled());

    // Should he reach the operators page, it is read-only and every save
    // is refused.
    const data::MenuItem* item = data::findMenuItem("mmOperMan");
    // The page is built directly from its menu item, because the clerk's own menu entry for it is
    // disabled.
    TfrmUserManager page(PageEnv{main, main.context(), item});
    page.show();
    QCOMPARE(page.dbgUser()->rowCount(), 2);
    page.selectRow(1);
    QCOMPARE(page.selectedCode(), QString("E01"));
    // For the clerk, tree items cannot be ticked at all.
    QVERIFY(!(page.node("mmSXCH")->flags() & Qt::ItemIsUserCheckable));
    rec.clear();
    click(&page, "btnSaveQX");
    click(&page, "btnAdd");
    click(&page, "btnMod");
    // There are three refusals, in click order: rights for himself, adding when not the
    // administrator, and editing himself.
    QCOMPARE(rec.messageTexts(),
             QStringList({admin::msg::kRightsOwn, admin::msg::kAddNotAdmin, admin::msg::kEditOwn}));
    // Each node's id is read from UserRole + 1 and ticked. saveRights is then called on the engine
    // directly, bypassing the page, and must still throw OperatorRefused for the clerk.
    std::vector<admin::RightTick> all;
    for (QTreeWidgetItem* n : page.treeNodes())
      all.push_back({n->data(0, Qt::UserRole + 1).toInt(), true});
    QVERIFY_THROWS_EXCEPTION(admin::OperatorRefused,
                             admin::saveRights(dm, dm.CurUserCode(), "E01", all));
    page.close();
  }

  // E01 becomes an operator with password "old1", the first stock question and the answer "小红".
  void ownPasswordAndQuestion() {
    test::TestDataModule tdm;
    data::Tdm& dm = tdm.dm();
    test::addOperator(dm.fdCon(), "E01", "张三", "old1", 1, admin::passwordQuestions().first(),
                      "小红");
    QVERIFY(dm.login("张三", "old1"));
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);

    // The fields keep their text between clicks, so each of the three saves differs from the one
    // before by a single field. The first save has a wrong old password, the second has mismatched
    // new passwords, and the third succeeds and accepts the dialog.
    TfrmModPWD pwd(dm);
    QCOMPARE(pwd.findChild<QLineEdit*>("edtUser")->text(), QString("张三"));
    pwd.edtOld()->setText("wrong");
    pwd.edtNew1()->setText("new.2");
    pwd.edtNew2()->setText("new.2");
    pwd.btnSave()->click();
    pwd.edtOld()->setText("old1");
    pwd.edtNew2()->setText("new.3");
    pwd.btnSave()->click();
    pwd.edtNew2()->setText("new.2");
    pwd.btnSave()->click();
    QCOMPARE(rec.messageTexts(),
             QStringList({admin::msg::kOldPasswordWrong, admin::msg::kNewPasswordsDiffer,
                          "已成功修改当前用户密码，请您记住新密码。"}));
    QCOMPARE(pwd.result(), int(QDialog::Accepted));
    // The screen lock checks against the new one.
    QVERIFY(dm.verifyCurrentPassword("new.2"));
    QVERIFY(!dm.verifyCurrentPassword("old1"));

    rec.clear();
    // The dialog opens showing the current question. The first OK has the wrong answer, "小明", and
    // is refused; the second has "小红" and stores the fourth stock question.
    TfrmModWenTi wen(dm);
    QCOMPARE(wen.cbbOldWen()->currentText(), admin::passwordQuestions().first());
    wen.edtPwd()->setText("new.2");
    wen.edtOldTi()->setText("小明");
    wen.cbbNewWen()->setEditText(admin::passwordQuestions().at(3));
    wen.edtNewTi()->setText("杭州");
    wen.btnOk()->click();
    wen.edtOldTi()->setText("小红");
    wen.btnOk()->click();
    QCOMPARE(rec.messageTexts(), QStringList({admin::msg::kQuestionCheckFailed,
                                              "新的密码提示问题修改成功，请您记住新的内容。"}));
    QCOMPARE(admin::ownQuestion(dm, "E01"), admin::passwordQuestions().at(3));
  }

  // "小数点设置" saved from the menu: an open list shows the new money
  // format at once; the company page refuses a blank name.
  void settingsApplyAtOnce() {
    test::TestDataModule tdm;
    data::Tdm& dm = tdm.dm();
    // The bank row is written before login, so the bank list opened below has exactly one row,
    // with 12.5.
    db::inTransaction(dm.fdCon(), [](db::Transaction& tx) {
      tx.exec("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKMONEY) VALUES ('01', '现金', 12.5)");
    });
    QVERIFY(dm.login("admin", ""));
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    test::Recorder pages;
    TfrmMain main(mainContextOf(dm), test::registryWithEverything(pages));
    main.show();
    main.menuAction("mmZlBank")->trigger();
    DataGrid* grid = main.pageArea()->activePage()->findChild<DataGrid*>();
    QVERIFY(grid);
    QueryModel* m = grid->queryModel();
    const int col = m->columnOf("BANKMONEY");
    // Before the change, money shows with two decimals: 12.5 is displayed as "12.50".
    QCOMPARE(m->displayText(0, col), QString("12.50"));

    {
      ModalDriverGuard driver([](QDialog& d) {
        auto* set = qobject_cast<TfrmSysSet*>(&d);
        QVERIFY(set);
        // The dialog opens on the company page. A name of only spaces is refused with
        // kCompanyNameEmpty, and the dialog stays open.
        QCOMPARE(set->pages()->currentIndex(), int(TfrmSysSet::CompanyPage));
        set->companyField("CompanyName")->setText("  ");
        set->btnSave()->click();  // refused, stays open
        QVERIFY(set->result() != QDialog::Accepted);
        set->pages()->setCurrentIndex(TfrmSysSet::DecimalPage);
        // The money combo starts at index 2. Choosing index 3 stores MoneySet "0.000", and the
        // grid that is already open then shows "12.500" without being reopened.
        QCOMPARE(set->cbbMoney()->currentIndex(), 2);
        set->cbbMoney()->setCurrentIndex(3);
        set->btnSave()->click();
      });
      main.menuAction("mmSysSet")->trigger();
    }
    QCOMPARE(rec.messageTexts(),
             QStringList({admin::msg::kCompanyNameEmpty, admin::msg::kDecimalsSaved}));
    QCOMPARE(dm.settings().MoneySet, QString("0.000"));
    QCOMPARE(grid->queryModel()->displayText(0, col), QString("12.500"));
    // The refused blank name left the stored company name as it was.
    QVERIFY(admin::loadCompany(dm).CompanyName != QString());  // untouched

    // "系统参数": the home page tab and the handler rule, at once in memory.
    rec.clear();
    // This dialog is built directly and not run modally, so no modal driver is needed. The backup
    // path expected is AppDir followed by "Backup", in native separators.
    TfrmSysSet set(dm);
    set.pages()->setCurrentIndex(TfrmSysSet::ParameterPage);
    QCOMPARE(set.edtAutoDir()->text(), QDir::toNativeSeparators(dm.AppDir() + "Backup"));
    // Index 6 is saved as iDefaultUI 6. With ManType ticked, GetDefaultEmp must report the
    // logged-in "admin".
    set.cbbDefaultUI()->setCurrentIndex(6);
    set.flagBox("ManType")->setChecked(true);
    shot(&set, "sysset-parameters");
    set.btnSave()->click();
    QCOMPARE(rec.messageTexts(), QStringList{admin::msg::kParametersSaved});
    QCOMPARE(dm.settings().iDefaultUI, 6);
    QCOMPARE(dm.GetDefaultEmp(), QString("admin"));
  }

  // "设置默认输入法": the input methods by their Chinese names, the page
  // saying that the setting holds for the whole program from its next
  // start, the key saved; the start takes an installed one only.
  void inputMethodSetting() {
    // The three files are empty, so only their names can make installedInputMethods list them.
    QTemporaryDir plugins;
    for (const char* f : {"libcomposeplatforminputcontextplugin.so",
                          "libibusplatforminputcontextplugin.so",
                          "libfcitx5platforminputcontextplugin.so"}) {
      QFile file(plugins.filePath(f));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    static const QRegularExpression latin("[A-Za-z]");
    const std::vector<InputMethodChoice> choices = installedInputMethods(plugins.path());
    QStringList keys;
    for (const InputMethodChoice& c : choices) {
      keys << c.key;
      QVERIFY2(!c.caption.contains(latin), qPrintable(c.caption));
    }
    // The files are created in the order compose, ibus, fcitx5, but the keys come back as compose,
    // fcitx5, ibus, after the empty key for the desktop default.
    QCOMPARE(keys, QStringList({"", "compose", "fcitx5", "ibus"}));
    QCOMPARE(choices.front().caption, QString("桌面默认输入法"));

    test::TestDataModule tdm;
    data::Tdm& dm = tdm.dm();
    QVERIFY(dm.login("admin", ""));
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    // The dialog fills its combo without the temporary directory, so "compose" must be found among
    // the plugins that are actually installed.
    TfrmSysSet set(dm);
    set.pages()->setCurrentIndex(TfrmSysSet::ParameterPage);
    for (int i = 0; i < set.cbbIME()->count(); ++i)
      QVERIFY2(!set.cbbIME()->itemText(i).contains(latin), qPrintable(set.cbbIME()->itemText(i)));
    auto* note = set.findChild<QLabel*>("lblIMENote");
    QVERIFY(note);
    QCOMPARE(note->text(), inputMethodNote());
    QVERIFY(note->text().contains("下次启动"));
    // The index must be greater than zero, because index 0 is the desktop default with no key.
    const int compose = set.cbbIME()->findData(QString("compose"));
    QVERIFY(compose > 0);  // Qt's own plugin is always there
    set.cbbIME()->setCurrentIndex(compose);
    set.btnSave()->click();
    QCOMPARE(rec.messageTexts(), QStringList{admin::msg::kParametersSaved});
    QCOMPARE(dm.settings().IME, QString("compose"));
    // At start, the saved key is returned when a plugin answers to it. In a directory with no
    // plugins, the empty key is returned.
    QCOMPARE(inputMethodAtStart(dm.AppDir()), QString("compose"));
    // A key no plugin answers to, and none at all, leave the desktop's.
    QCOMPARE(inputMethodAtStart(dm.AppDir(), plugins.path() + "/none"), QString());
    // Index 0 saves the empty key, and the start then keeps the desktop's input method.
    set.cbbIME()->setCurrentIndex(0);
    set.btnSave()->click();
    QCOMPARE(dm.settings().IME, QString());
    QCOMPARE(inputMethodAtStart(dm.AppDir()), QString());
  }
};

// The moc output is included here because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestOperatorWindows)
#include "tst_operatorwindows.moc"
