// The login window, the password recovery window and the steps after the
// chooser, driven with QTest against a real account set; every message goes
// to the recorder.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/GetPasswordDialog.h"
#include "app/LoginDialog.h"
#include "app/LoginFlow.h"
#include "ui/MessageRecorder.h"
#include "engine/common/IniFile.h"
#include "engine/data/Tdm.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"

using namespace qm;
using namespace qm::ui;

// Lets MessageKind be held in a QVariant, which Qt's metatype system needs before the type can
// travel through test data or queued values.
Q_DECLARE_METATYPE(qm::ui::MessageKind)

namespace {

// Finds a descendant widget by its objectName and stops the whole run with qFatal when it is
// missing, so callers can use the pointer without a null check; for example,
// child<QPushButton>(dlg, "btnLogin") either returns that button or ends the run.
template <class T>
T* child(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(QLatin1String(name));
  if (!c) qFatal("no control %s", name);
  return c;
}

// Types into a field as the operator would (QTest's key clicks know ASCII
// only, so other text is inserted as an input method would).
void type(QWidget& w, const char* field, const QString& text) {
  // The field is focused and emptied first, so the text replaces what was there instead of being
  // added to it; an empty text only clears the field.
  auto* e = child<QLineEdit>(w, field);
  e->setFocus();
  e->clear();
  for (const QChar c : text) {
    // Characters below 0x80 go through key clicks; any other character is inserted directly. For
    // "李 梅" the space is a key click and the two other characters are inserted.
    if (c.unicode() < 0x80)
      QTest::keyClick(e, c.toLatin1());
    else
      e->insert(QString(c));
  }
}

// The press and release go through the button's normal mouse handling, so its clicked signal fires
// just as it would for the operator.
void click(QWidget& w, const char* button) {
  QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
}

// Writes LastLoginUser into SysSet.ini in the fixture's application directory. A failing QVERIFY
// here returns only from this helper, but the failure is still recorded against the running test.
void setLastLoginUser(test::TestDataModule& fixture, const QString& name) {
  QVERIFY(IniFile(fixture.appDir() + QStringLiteral("SysSet.ini"))
              .writeString(QStringLiteral("SysSet"), QStringLiteral("LastLoginUser"), name));
  // Reopened after the write, so a dialog built afterwards on fixture.dm() starts from the changed
  // file.
  fixture.reopen();
}

// Item texts in index order; an empty box gives an empty list.
QStringList items(QComboBox* box) {
  QStringList names;
  for (int i = 0; i < box->count(); ++i) names << box->itemText(i);
  return names;
}

}  // namespace

// Each test builds its own TestDataModule fixture, so operators added by one test never reach
// another; the recorder is rebuilt around every test by init and cleanup.
class TestLogin : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void newAccountSetLogsInWithEmptyPassword();
  void wrongPassword();
  void emptyName();
  void stoppedOperator();
  void lastLoginUserRewritten();
  void exitLeavesNoOperator();
  void anyKeyOpensTheReloadedList();
  void recoveryRefusals_data();
  void recoveryRefusals();
  void recoveryResetsThenLoginWithTheNewPassword();
  void dataModuleFailureShowsTheError();
  void loginStepAfterTheDataModule();

 private:
  // rec_ owns the recorder and guard_ is built on it, so the guard is always created after the
  // recorder and released before it.
  std::unique_ptr<MessageRecorder> rec_;
  std::unique_ptr<MessageRecorderGuard> guard_;
};

// QTest calls this before each test function and before each data row, so every run starts with an
// empty recorder.
void TestLogin::init() {
  rec_ = std::make_unique<MessageRecorder>();
  guard_ = std::make_unique<MessageRecorderGuard>(*rec_);
}

void TestLogin::cleanup() {
  // A test fails here if the recorder saw any unexpected message, and the full log is printed to
  // help; progressDepth() must also be back at 0.
  QVERIFY2(rec_->unexpected().isEmpty(), qPrintable(rec_->log().join('\n')));
  QCOMPARE(rec_->progressDepth(), 0);
  // The guard goes first because it was built on *rec_ and must not outlive it.
  guard_.reset();
  rec_.reset();
}

// A new account set proposes admin, puts focus in the password field and accepts an empty
// password.
void TestLogin::newAccountSetLogsInWithEmptyPassword() {
  test::TestDataModule fixture;
  TfrmLogin dlg(fixture.dm());
  dlg.show();
  QCOMPARE(dlg.windowTitle(), QStringLiteral("系统登陆"));
  QCOMPARE(child<QComboBox>(dlg, "cbbName")->currentText(), QStringLiteral("admin"));
  QCOMPARE(dlg.focusWidget(), child<QLineEdit>(dlg, "edtPassWord"));
  QCOMPARE(child<QLabel>(dlg, "Label1")->text(),
           QStringLiteral("初次使用密码为空，请直接点击登陆！"));
  QVERIFY(child<QPushButton>(dlg, "btnLogin")->isDefault());
  // Enter in the password field presses the login button.
  QTest::keyClick(child<QLineEdit>(dlg, "edtPassWord"), Qt::Key_Return);
  // The Enter key pressed on the password field went to the default login button, which accepted
  // the dialog.
  QVERIFY(dlg.CanLogin());
  QCOMPARE(dlg.result(), int(QDialog::Accepted));
  QVERIFY(rec_->messages().empty());
  // Exactly one progress text appears while the login is checked, and no message box.
  QCOMPARE(rec_->progressTexts(), QStringList{"正在登入系统..."});
  QCOMPARE(fixture.dm().CurUserName(), QStringLiteral("admin"));
  QCOMPARE(fixture.dm().CurUserCode(), QStringLiteral("admin"));
}

// A wrong password leaves the dialog open with its text selected and focused, so the next typing
// replaces it.
void TestLogin::wrongPassword() {
  test::TestDataModule fixture;
  TfrmLogin dlg(fixture.dm());
  dlg.show();
  type(dlg, "edtPassWord", QStringLiteral("x"));
  click(dlg, "btnLogin");
  QVERIFY(!dlg.CanLogin());
  QVERIFY(dlg.isVisible());
  QCOMPARE(rec_->messages().size(), size_t(1));
  QCOMPARE(rec_->messages()[0].kind, MessageKind::Info);
  QCOMPARE(rec_->messages()[0].text, QStringLiteral("操作员或密码不正确。"));
  QCOMPARE(rec_->messages()[0].title, QStringLiteral("友情提示"));
  auto* pw = child<QLineEdit>(dlg, "edtPassWord");
  QCOMPARE(pw->selectedText(), QStringLiteral("x"));
  QCOMPARE(dlg.focusWidget(), pw);
  QVERIFY(fixture.dm().CurUserName().isEmpty());
  // No limit on attempts: the right password still logs in.
  type(dlg, "edtPassWord", QString());
  click(dlg, "btnLogin");
  QVERIFY(dlg.CanLogin());
}

void TestLogin::emptyName() {
  test::TestDataModule fixture;
  // Two spaces trim to an empty name, so the dialog opens with no usable operator.
  setLastLoginUser(fixture, QStringLiteral("  "));
  TfrmLogin dlg(fixture.dm());
  dlg.show();
  auto* name = child<QComboBox>(dlg, "cbbName");
  QVERIFY(name->currentText().trimmed().isEmpty());
  click(dlg, "btnLogin");
  QVERIFY(!dlg.CanLogin());
  QCOMPARE(rec_->messageTexts(), QStringList{"操作员名称不能为空。"});
  QCOMPARE(rec_->messages()[0].title, QStringLiteral("友情提示"));
  // The name list is open, with the operators in use.
  QVERIFY(name->view()->isVisible());
  QCOMPARE(items(name), QStringList{"admin"});
  name->hidePopup();
  // No progress text appears, which shows the empty name is refused before the database is asked.
  QVERIFY(rec_->progressTexts().isEmpty());  // no look-up was made
}

void TestLogin::stoppedOperator() {
  test::TestDataModule fixture;
  // z6 is added with 0 and w5 with 1 as the last argument; only w5 is later offered in the list.
  test::addOperator(fixture.dm().fdCon(), "z6", "赵六", "pw", 0);
  test::addOperator(fixture.dm().fdCon(), "w5", "王五", "pw", 1);
  setLastLoginUser(fixture, QStringLiteral("赵六"));
  TfrmLogin dlg(fixture.dm());
  dlg.show();
  auto* name = child<QComboBox>(dlg, "cbbName");
  QCOMPARE(name->currentText(), QStringLiteral("赵六"));
  // Proposed from LastLoginUser, the stopped operator still cannot log in.
  type(dlg, "edtPassWord", QStringLiteral("pw"));
  click(dlg, "btnLogin");
  QVERIFY(!dlg.CanLogin());
  QCOMPARE(rec_->messageTexts(), QStringList{"操作员或密码不正确。"});
  // And the list does not offer him.
  name->showPopup();
  QStringList offered = items(name);
  // Sorted so the check does not depend on the order in which the list is filled.
  offered.sort();
  QCOMPARE(offered, (QStringList{"admin", "王五"}));
  // Once the list is reloaded the proposed name is not among its items, so no text stays current.
  QVERIFY(name->currentText().isEmpty());
  name->hidePopup();
}

void TestLogin::lastLoginUserRewritten() {
  test::TestDataModule fixture;
  // Stored password is "Pw1"; the login below types it with spaces around it and still succeeds.
  test::addOperator(fixture.dm().fdCon(), "w5", "王五", "Pw1");
  {
    TfrmLogin dlg(fixture.dm());
    dlg.show();
    auto* name = child<QComboBox>(dlg, "cbbName");
    // Opening the list reloads it, so findText can find the operator added after the dialog was
    // built.
    name->showPopup();
    name->setCurrentIndex(name->findText(QStringLiteral("王五")));
    name->hidePopup();
    type(dlg, "edtPassWord", QStringLiteral(" Pw1 "));
    click(dlg, "btnLogin");
    QVERIFY(dlg.CanLogin());
    QVERIFY(rec_->messages().empty());
  }
  // Checked after the block, once the dialog is destroyed: the session user and LastLoginUser in
  // SysSet.ini both name the chosen operator.
  QCOMPARE(fixture.dm().CurUserName(), QStringLiteral("王五"));
  QCOMPARE(fixture.dm().CurUserCode(), QStringLiteral("w5"));
  QCOMPARE(IniFile(fixture.appDir() + QStringLiteral("SysSet.ini"))
               .readString(QStringLiteral("SysSet"), QStringLiteral("LastLoginUser")),
           QStringLiteral("王五"));
  // The next start proposes him.
  fixture.reopen();
  TfrmLogin next(fixture.dm());
  QCOMPARE(child<QComboBox>(next, "cbbName")->currentText(), QStringLiteral("王五"));
}

void TestLogin::exitLeavesNoOperator() {
  test::TestDataModule fixture;
  TfrmLogin dlg(fixture.dm());
  dlg.show();
  // BitBtn2 is the exit button; it rejects the dialog and sets no current operator.
  click(dlg, "BitBtn2");
  QVERIFY(!dlg.CanLogin());
  QCOMPARE(dlg.result(), int(QDialog::Rejected));
  QVERIFY(fixture.dm().CurUserName().isEmpty());
  // The & in each caption marks the Alt shortcut letter, as usual in Qt.
  QCOMPARE(child<QPushButton>(dlg, "BitBtn2")->text(), QStringLiteral("退 出(&C)"));
  QCOMPARE(child<QPushButton>(dlg, "btnLogin")->text(), QStringLiteral("登 陆(&L)"));
}

void TestLogin::anyKeyOpensTheReloadedList() {
  test::TestDataModule fixture;
  TfrmLogin dlg(fixture.dm());
  dlg.show();
  auto* name = child<QComboBox>(dlg, "cbbName");
  // The name box cannot be edited, so a letter key does not type a name; it only opens the list.
  QVERIFY(!name->isEditable());
  // An operator added after the window opened is offered at the next opening.
  test::addOperator(fixture.dm().fdCon(), "w5", "王五", "x");
  // Key_W is sent after w5 was added, so the list it opens must hold the new operator.
  QTest::keyClick(name, Qt::Key_W);
  QVERIFY(name->view()->isVisible());
  QVERIFY(items(name).contains(QStringLiteral("王五")));
  QCOMPARE(name->currentText(), QStringLiteral("admin"));  // typing chose nothing
  name->hidePopup();
}

// Each row fills the five recovery fields and gives the one expected warning and the field that
// should then hold focus; an empty focus means no field is checked.
void TestLogin::recoveryRefusals_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("question");
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QString>("newPassword");
  QTest::addColumn<QString>("again");
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focus");
  const int warning = int(MessageKind::Warning);
  // A single space counts as an empty name, so the operator check refuses first.
  QTest::newRow("empty name") << " "
                              << "问"
                              << "答"
                              << "n"
                              << "n" << warning << "请输入操作员。"
                              << "edtUserCode";
  QTest::newRow("empty question") << "无名"
                                  << ""
                                  << "答"
                                  << "n"
                                  << "n" << warning << "请输入密码提示问题。"
                                  << "edtWen";
  QTest::newRow("empty answer") << "无名"
                                << "问"
                                << " "
                                << "n"
                                << "n" << warning << "请输入密码提示答案。"
                                << "edtTi";
  QTest::newRow("new passwords differ")
      << "王五"
      << "母亲的名字"
      << "李梅"
      << "abc"
      << "abd" << warning << "两次输入的新密码不一致，请重新输入。"
      << "edtNewPassWord";
  // The answer "李 梅" differs from the stored "李梅" only by the inner space, and that is enough to
  // refuse the recovery.
  QTest::newRow("wrong answer") << "王五"
                                << "母亲的名字"
                                << "李 梅"
                                << "n"
                                << "n" << warning << "密码找回失败，请正确填入您的信息。"
                                << "";
}

void TestLogin::recoveryRefusals() {
  QFETCH(QString, name);
  QFETCH(QString, question);
  QFETCH(QString, answer);
  QFETCH(QString, newPassword);
  QFETCH(QString, again);
  QFETCH(int, kind);
  QFETCH(QString, message);
  QFETCH(QString, focus);
  test::TestDataModule fixture;
  test::addOperator(fixture.dm().fdCon(), "w5", "王五", "old", 1, "母亲的名字", "李梅");
  TfrmGetPassWord dlg(fixture.dm());
  dlg.show();
  // Every field is typed even when the row's refusal comes from an earlier one, so every row
  // submits a fully filled form.
  type(dlg, "edtUserCode", name);
  type(dlg, "edtWen", question);
  type(dlg, "edtTi", answer);
  type(dlg, "edtNewPassWord", newPassword);
  type(dlg, "edtNewPassWord2", again);
  click(dlg, "btnOK");
  QCOMPARE(rec_->messages().size(), size_t(1));
  QCOMPARE(int(rec_->messages()[0].kind), kind);
  QCOMPARE(rec_->messages()[0].text, message);
  QCOMPARE(rec_->messages()[0].title, QStringLiteral("系统警告"));
  // Skipped for the wrong-answer row, which names no field.
  if (!focus.isEmpty()) QCOMPARE(dlg.focusWidget()->objectName(), focus);
  QVERIFY(dlg.isVisible());
  // The old password still holds.
  QVERIFY(fixture.dm().login(QStringLiteral("王五"), QStringLiteral("old")));
}

void TestLogin::recoveryResetsThenLoginWithTheNewPassword() {
  test::TestDataModule fixture;
  test::addOperator(fixture.dm().fdCon(), "w5", "王五", "old", 1, "母亲的名字", "李梅");
  {
    TfrmGetPassWord dlg(fixture.dm());
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("找回密码"));
    QCOMPARE(child<QPushButton>(dlg, "btnOK")->text(), QStringLiteral("提交(&Y)"));
    // Leaving the name field (Enter) fills the question and moves on.
    type(dlg, "edtUserCode", QStringLiteral("王五"));
    // Enter on the name field fills the question from the stored operator and moves focus to the
    // answer field.
    QTest::keyClick(child<QLineEdit>(dlg, "edtUserCode"), Qt::Key_Return);
    QCOMPARE(child<QLineEdit>(dlg, "edtWen")->text(), QStringLiteral("母亲的名字"));
    QCOMPARE(dlg.focusWidget()->objectName(), QStringLiteral("edtTi"));
    type(dlg, "edtTi", QStringLiteral("李梅"));
    type(dlg, "edtNewPassWord", QStringLiteral("New#2"));
    type(dlg, "edtNewPassWord2", QStringLiteral("New#2"));
    // Enter in the last field submits.
    QTest::keyClick(child<QLineEdit>(dlg, "edtNewPassWord2"), Qt::Key_Return);
    QCOMPARE(rec_->messageTexts(), QStringList{"恭喜您！密码已重置成功，请记住您的新密码。"});
    QCOMPARE(rec_->messages()[0].title, QStringLiteral("友情提示"));
    QVERIFY(dlg.isVisible());  // the window stays open
    // After a reset the new-password field is emptied while the window stays open.
    QVERIFY(child<QLineEdit>(dlg, "edtNewPassWord")->text().isEmpty());
  }
  // Drops the reset message so that only the messages from the login below are counted.
  rec_->clear();
  TfrmLogin login(fixture.dm());
  login.show();
  auto* name = child<QComboBox>(login, "cbbName");
  name->showPopup();
  name->setCurrentIndex(name->findText(QStringLiteral("王五")));
  name->hidePopup();
  type(login, "edtPassWord", QStringLiteral("old"));
  click(login, "btnLogin");
  // The old password is refused and then the new one is accepted, so one failure message is
  // expected.
  QVERIFY(!login.CanLogin());
  type(login, "edtPassWord", QStringLiteral("New#2"));
  click(login, "btnLogin");
  QVERIFY(login.CanLogin());
  QCOMPARE(rec_->messageTexts(), QStringList{"操作员或密码不正确。"});
  QCOMPARE(fixture.dm().CurUserCode(), QStringLiteral("w5"));
}

void TestLogin::dataModuleFailureShowsTheError() {
  test::TestDataModule fixture;
  data::TdmParams p;
  p.appDir = fixture.appDir();
  p.mode = ConnectionMode::Local;
  // No account set with this name exists in the fixture's directory.
  p.curDbName = QStringLiteral("没有的账套");
  std::unique_ptr<data::Tdm> dm;
  bool connectionFailed = false;
  // The combined start-up returns false, leaves dm empty and reports through connectionFailed that
  // the connection step failed.
  QVERIFY(!runDataModuleAndLogin(p, dm, &connectionFailed));
  QVERIFY(!dm);
  QVERIFY(connectionFailed);
  QCOMPARE(rec_->messages().size(), size_t(1));
  QCOMPARE(rec_->messages()[0].kind, MessageKind::Error);
  QCOMPARE(rec_->messages()[0].text, QStringLiteral("账套文件不存在，不能启动应用程序！"));
  QCOMPARE(rec_->messages()[0].title, QStringLiteral("错误提示"));
  // Passes when there are no top-level widgets at all, or when none of them is visible.
  QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
          std::none_of(QApplication::topLevelWidgets().begin(),
                       QApplication::topLevelWidgets().end(),
                       [](QWidget* w) { return w->isVisible(); }));
}

void TestLogin::loginStepAfterTheDataModule() {
  test::TestDataModule fixture;
  data::TdmParams p;
  p.appDir = fixture.appDir();
  p.mode = ConnectionMode::Local;
  p.curDbName = QStringLiteral("测试账套");
  // The data module is created on its own here, so the login step can then be driven separately on
  // it.
  std::unique_ptr<data::Tdm> dm = createDataModule(p);
  QVERIFY(dm);
  QVERIFY(rec_->messages().empty());
  QVERIFY(rec_->progressTexts().contains(QStringLiteral("正在载入自定义字段信息...")));
  bool sawWindow = false;
  // The callback receives the login window before it runs, so timers can be set that fire inside
  // its modal loop.
  const bool loggedIn = runLogin(*dm, nullptr, [&](TfrmLogin& w) {
    // Driven from the event loop of the modal window; the watchdog ends the
    // window should the click not take.
    QTimer::singleShot(0, &w, [&] {
      sawWindow = w.isVisible();
      QTest::mouseClick(child<QPushButton>(w, "btnLogin"), Qt::LeftButton);
    });
    // Gives up after 10000 ms by rejecting, so a click that does nothing fails the test instead of
    // hanging it.
    QTimer::singleShot(10000, &w, [&] { w.reject(); });
  });
  QVERIFY(sawWindow);
  QVERIFY(loggedIn);
  QCOMPARE(dm->CurUserName(), QStringLiteral("admin"));
}

// Creates the application object and runs every private slot of TestLogin in order.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
