// Operators and rights as the administrator manages them, the operators'
// own password and question, and the system settings' saving rules: always
// on a real account set, with the acting operator checked by the engine.

#include <QFile>
#include <QtTest>

#include "engine/admin/OperatorAdmin.h"
#include "engine/admin/SystemSettings.h"
#include "engine/common/IniFile.h"
#include "engine/data/OperatorRights.h"
#include "engine/data/Operators.h"
#include "engine/data/Tdm.h"
#include "engine/db/ReadOnly.h"
#include "support/DataFixtures.h"
#include "support/TestAccountSet.h"
#include "support/TestDataModule.h"

using namespace qm;
using namespace qm::admin;

namespace {

// Acting operator code for the administrator; permissionRule rows show this code matched ignoring
// case ("ADMIN", "Admin").
const QString kAdmin = QStringLiteral("admin");

// Input that passes every check; each test changes one field from it. inUse is not set here, yet
// the added operator loads as in use.
OperatorInput clerk(const QString& password = QStringLiteral("pw1")) {
  OperatorInput in;
  in.code = QStringLiteral("E01");
  in.name = QStringLiteral("张三");
  in.password = in.password2 = password;
  in.question = passwordQuestions().first();
  in.answer = QStringLiteral("小红");
  in.note = QStringLiteral("柜台");
  return in;
}

// Runs checkLogin in a read-only transaction and reports whether it returned a value, so a wrong
// password or a stopped operator gives false.
bool canLogin(db::Connection& conn, const QString& name, const QString& pw) {
  return db::inReadOnlyTransaction(
      conn, [&](db::Transaction& tx) { return data::checkLogin(tx, name, pw).has_value(); });
}

// Returns the message of the OperatorRefused thrown by f, or an empty string when f returns
// normally; other exceptions pass through. Comparing against an empty message therefore asserts
// that the call succeeded.
QString refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const OperatorRefused& e) {
    return e.message();
  }
  return {};
}

// The keys of a section of the ini file with their values.
QMap<QString, QString> iniValues(const QString& appDir) {
  // Keys come back as "section/key" over every section, so comparing whole maps catches any key
  // written outside the page; appDir must end with a separator because it is joined directly.
  QFile f(appDir + QStringLiteral("SysSet.ini"));
  f.open(QIODevice::ReadOnly);
  const IniDocument doc = IniDocument::fromBytes(f.readAll());
  QMap<QString, QString> out;
  for (const QString& s : doc.sections())
    for (const QString& k : doc.keys(s)) out[s + u'/' + k] = doc.readString(s, k);
  return out;
}

}  // namespace

class TestOperatorAdmin : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { test::prepareProcess(); }

  // A new operator gets one rights row per catalogue row, none granted, a
  // hashed password and answer; he can log in and is offered no menu.
  void addingCopiesTheCatalogueUngranted() {
    test::TestAccountSet set;
    addOperator(set.conn(), kAdmin, clerk());
    auto& c = set.conn();
    // One rights row per catalogue row in ZLFUNMODULE, and none of them with CANPOP set.
    QCOMPARE(test::countRows(c, "SELECT COUNT(*) FROM ZLUSERMODULE WHERE USERCODE = 'E01'"),
             test::countRows(c, "SELECT COUNT(*) FROM ZLFUNMODULE"));
    QCOMPARE(test::countRows(c,
                             "SELECT COUNT(*) FROM ZLUSERMODULE WHERE USERCODE = 'E01' "
                             "AND CANPOP <> 0"),
             std::int64_t(0));
    // Neither stored column equals the typed text, which is all this test can show of the hashing.
    QCOMPARE(test::countRows(c,
                             "SELECT COUNT(*) FROM ZLUSERINFO WHERE USERCODE = 'E01' AND "
                             "(USERPASSWORD = 'pw1' OR USERDAAN = '小红')"),
             std::int64_t(0));
    QVERIFY(canLogin(c, "张三", "pw1"));
    const data::OperatorRights r = db::inReadOnlyTransaction(
        c, [](db::Transaction& tx) { return data::OperatorRights::load(tx, "E01"); });
    // An engaged false means the item is known to the rights but not granted, not merely absent.
    QCOMPARE(r.menuItemEnabled("mmSXCH"), std::optional<bool>(false));
    const OperatorRow row = loadOperator(c, "E01");
    QCOMPARE(row.name, QString("张三"));
    QCOMPARE(row.note, QString("柜台"));
    QVERIFY(row.inUse);
  }

  // Each row changes one field of clerk() and names the expected refusal; "E01" clashes with the
  // clerk that addingChecks adds first.
  void addingChecks_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password2");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<QString>("message");
    const QString q = passwordQuestions().first();
    QTest::newRow("no code") << ""
                             << "李四"
                             << "pw1" << q << "a" << true << msg::kCodeEmpty;
    QTest::newRow("no name") << "E02"
                             << " "
                             << "pw1" << q << "a" << true << msg::kNameEmpty;
    QTest::newRow("no question") << "E02"
                                 << "李四"
                                 << "pw1"
                                 << ""
                                 << "a" << true << msg::kQuestionEmpty;
    QTest::newRow("no answer") << "E02"
                               << "李四"
                               << "pw1" << q << " " << true << msg::kAnswerEmpty;
    QTest::newRow("passwords differ") << "E02"
                                      << "李四"
                                      << "pw2" << q << "a" << true << msg::kPasswordsDiffer;
    QTest::newRow("code taken") << "E01"
                                << "李四"
                                << "pw1" << q << "a" << true << msg::kCodeExists;
    // Code and name are matched against the administrator's code ignoring case and surrounding
    // blanks, and against the name "管理员". With code "Admin" and inUse false the answer is
    // kAdminStop, not kReservedName, so for that input the stop check is met first.
    QTest::newRow("admin code") << "ADMIN"
                                << "李四"
                                << "pw1" << q << "a" << true << msg::kReservedName;
    QTest::newRow("admin stopped") << "Admin"
                                   << "李四"
                                   << "pw1" << q << "a" << false << msg::kAdminStop;
    QTest::newRow("reserved name") << "E02"
                                   << "管理员"
                                   << "pw1" << q << "a" << true << msg::kReservedName;
    // The administrator's code is a name it logs in and stamps saves by.
    QTest::newRow("an employee named admin") << "E02"
                                             << " Admin "
                                             << "pw1" << q << "a" << true << msg::kReservedName;
  }
  void addingChecks() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, password2);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(bool, inUse);
    QFETCH(QString, message);
    test::TestAccountSet set;
    addOperator(set.conn(), kAdmin, clerk());
    OperatorInput in = clerk();
    in.code = code;
    in.name = name;
    in.password2 = password2;
    in.question = question;
    in.answer = answer;
    in.inUse = inUse;
    // A refusal writes nothing: rights rows are unchanged and ZLUSERINFO still holds 2 rows, the
    // administrator and E01.
    const auto before = test::countRows(set.conn(), "SELECT COUNT(*) FROM ZLUSERMODULE");
    QCOMPARE(refusal([&] { addOperator(set.conn(), kAdmin, in); }), message);
    QCOMPARE(test::countRows(set.conn(), "SELECT COUNT(*) FROM ZLUSERMODULE"), before);
    QCOMPARE(test::countRows(set.conn(), "SELECT COUNT(*) FROM ZLUSERINFO"), std::int64_t(2));
  }

  void passwordCharacters_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("valid");
    // Empty passes; a blank, Chinese characters, '$' and a length of 21 each fail.
    QTest::newRow("letters, digits, signs") << "aZ09._!~" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blank inside") << "a b" << false;
    QTest::newRow("Chinese") << "密码" << false;
    QTest::newRow("other sign") << "a$b" << false;
    QTest::newRow("21 characters") << QString(21, u'a') << false;
  }
  void passwordCharacters() {
    QFETCH(QString, password);
    QFETCH(bool, valid);
    QCOMPARE(isValidPassword(password), valid);
  }

  // The page's permission rule: who may do what with which row.
  void permissionRule_data() {
    // The command is carried as an int because the data row holds plain values; permissionRule
    // casts it back.
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("message");
    using C = OperatorCommand;
    auto row = [](const char* n, C c, const char* a, const char* r, const QString& m) {
      QTest::newRow(n) << int(c) << QString(a) << QString(r) << m;
    };
    // An empty message means allowed. Row codes match the actor ignoring case, so "e01" is the
    // clerk's own row, and even his own row is refused on edit and on saving rights.
    row("edit: no row", C::Edit, "admin", "", msg::kEditNoRow);
    row("edit: admin any", C::Edit, "admin", "E01", {});
    row("edit: clerk other", C::Edit, "E01", "E02", msg::kEditOther);
    row("edit: clerk own", C::Edit, "E01", "e01", msg::kEditOwn);
    row("delete: no row", C::Delete, "admin", "", msg::kDeleteNoRow);
    row("delete: clerk", C::Delete, "E01", "E02", msg::kDeleteNotAdmin);
    row("delete: the administrator", C::Delete, "ADMIN", "admin", msg::kDeleteAdmin);
    row("delete: admin other", C::Delete, "admin", "E01", {});
    row("rights: administrator row", C::SaveRights, "admin", "Admin", msg::kRightsAdmin);
    row("rights: clerk other", C::SaveRights, "E01", "E02", msg::kRightsOther);
    row("rights: clerk own", C::SaveRights, "E01", "E01", msg::kRightsOwn);
    row("rights: admin other", C::SaveRights, "admin", "E01", {});
    row("tick all: clerk other", C::TickAll, "E01", "E02", msg::kAllOther);
    row("tick all: administrator row", C::TickAll, "admin", "admin", msg::kAllAdmin);
    // Unticking the administrator's row as a clerk gives the "other operator" message, not the
    // administrator one.
    row("untick all: clerk other", C::UntickAll, "E01", "admin", msg::kNoneOther);
    row("untick all: administrator row", C::UntickAll, "admin", "admin", msg::kNoneAdmin);
    row("untick all: admin other", C::UntickAll, "admin", "E01", {});
  }
  void permissionRule() {
    QFETCH(int, command);
    QFETCH(QString, actor);
    QFETCH(QString, row);
    QFETCH(QString, message);
    // refusalFor needs no account set: it decides from command, actor and row code alone.
    QCOMPARE(refusalFor(OperatorCommand(command), actor, row), message);
  }

  // Tick and untick, save, reload: the same tree. The clerk cannot save
  // rights, not even his own; nobody gives the administrator rights rows.
  void rightsTreeRoundTrip() {
    test::TestAccountSet set;
    auto& c = set.conn();
    addOperator(c, kAdmin, clerk());
    std::vector<RightNode> tree = loadRightsTree(c, "E01");
    // The clerk's tree holds more than 10 top-level nodes, enough to find mmSXCH among them.
    QVERIFY(tree.size() > 10);
    // Top-level rows are the menu items; page buttons hang under theirs.
    const auto sxch = std::find_if(tree.begin(), tree.end(),
                                   [](const RightNode& n) { return n.enName == "mmSXCH"; });
    QVERIFY(sxch != tree.end());
    QCOMPARE(sxch->chName, QString("销售送货管理"));
    QVERIFY(!sxch->children.empty());
    // Three distinct nodes are ticked: a menu item, its first page button and the first top-level
    // node, matching the 3 rows counted after the save.
    sxch->canPop = true;
    sxch->children.front().canPop = true;
    tree.front().canPop = true;

    // ticksOf flattens the tree into mainKey and canPop pairs; the reload is compared position by
    // position, so the order must come back the same.
    const std::vector<RightTick> ticks = ticksOf(tree);
    // Both refusals leave every CANPOP at 0, as the next check confirms.
    QCOMPARE(refusal([&] { saveRights(c, "E01", "E01", ticks); }), msg::kRightsOwn);
    QCOMPARE(refusal([&] { saveRights(c, kAdmin, "admin", ticks); }), msg::kRightsAdmin);
    QCOMPARE(test::countRows(c, "SELECT COUNT(*) FROM ZLUSERMODULE WHERE CANPOP = 1"),
             std::int64_t(0));

    // The return value counts every tick written, granted or not, so it equals the whole list's
    // size.
    QCOMPARE(saveRights(c, kAdmin, "E01", ticks), int(ticks.size()));
    const std::vector<RightTick> again = ticksOf(loadRightsTree(c, "E01"));
    QCOMPARE(again.size(), ticks.size());
    for (size_t i = 0; i < ticks.size(); ++i) {
      QCOMPARE(again[i].mainKey, ticks[i].mainKey);
      QCOMPARE(again[i].canPop, ticks[i].canPop);
    }
    QCOMPARE(test::countRows(c, "SELECT COUNT(*) FROM ZLUSERMODULE WHERE CANPOP = 1"),
             std::int64_t(3));
    // Saving another operator's rights never creates rows for the administrator's code.
    QCOMPARE(test::countRows(c, "SELECT COUNT(*) FROM ZLUSERMODULE WHERE USERCODE = 'admin'"),
             std::int64_t(0));
  }

  void rightsByName() {
    test::TestAccountSet set;
    auto& c = set.conn();
    addOperator(c, kAdmin, clerk());
    setRightsByName(c, kAdmin, "E01", {"mmSXCH/*", "mmSXSK"}, true);
    setRightsByName(c, kAdmin, "E01", {"mmSXCH/btnDel"}, false);
    const data::OperatorRights r = db::inReadOnlyTransaction(
        c, [](db::Transaction& tx) { return data::OperatorRights::load(tx, "E01"); });
    QCOMPARE(r.menuItemEnabled("mmSXCH"), std::optional<bool>(true));
    QCOMPARE(r.menuItemEnabled("mmSXSK"), std::optional<bool>(true));
    QCOMPARE(r.menuItemEnabled("mmSpLR"), std::optional<bool>(false));
    QCOMPARE(r.disabledPageControls("mmSXCH"), QStringList{"btnDel"});
    // An unknown name is refused with some message; a clerk setting his own rights gets
    // kRightsOwn.
    QVERIFY(!refusal([&] { setRightsByName(c, kAdmin, "E01", {"mmNothing"}, true); }).isEmpty());
    QCOMPARE(refusal([&] { setRightsByName(c, "E01", "E01", {"*"}, true); }), msg::kRightsOwn);
  }

  // Editing keeps what is left empty; the administrator stays in use;
  // deleting takes the rights rows along.
  void editAndDelete() {
    test::TestAccountSet set;
    auto& c = set.conn();
    addOperator(c, kAdmin, clerk());
    // Empty password, question and answer are kept from the stored row; the new name and inUse =
    // false are applied.
    OperatorInput in = clerk(QString());
    in.name = QStringLiteral("张三丰");
    in.question.clear();
    in.answer.clear();
    in.inUse = false;
    // E01 editing his own row is refused before any change.
    QCOMPARE(refusal([&] { editOperator(c, "E01", in); }), msg::kEditOwn);
    editOperator(c, kAdmin, in);
    OperatorRow row = loadOperator(c, "E01");
    QCOMPARE(row.name, QString("张三丰"));
    QCOMPARE(row.question, passwordQuestions().first());
    QVERIFY(!row.inUse);
    // Stopping alone blocks login; turning the operator back on restores it with the old password.
    QVERIFY(!canLogin(c, "张三丰", "pw1"));  // stopped
    in.inUse = true;
    editOperator(c, kAdmin, in);
    QVERIFY(canLogin(c, "张三丰", "pw1"));  // the password stayed
    in.password = in.password2 = QStringLiteral("new.1");
    editOperator(c, kAdmin, in);
    QVERIFY(canLogin(c, "张三丰", "new.1"));
    // Edits leave the rights rows alone: still one per catalogue row.
    QCOMPARE(test::countRows(c, "SELECT COUNT(*) FROM ZLUSERMODULE WHERE USERCODE = 'E01'"),
             test::countRows(c, "SELECT COUNT(*) FROM ZLFUNMODULE"));

    OperatorInput admin;
    admin.code = kAdmin;
    admin.name = kAdmin;
    admin.inUse = false;
    // Stopping the administrator is refused even when he acts on himself.
    QCOMPARE(refusal([&] { editOperator(c, kAdmin, admin); }), msg::kAdminStop);

    // Only the administrator may delete, and never his own row.
    QCOMPARE(refusal([&] { deleteOperator(c, "E01", "admin"); }), msg::kDeleteNotAdmin);
    QCOMPARE(refusal([&] { deleteOperator(c, kAdmin, "admin"); }), msg::kDeleteAdmin);
    deleteOperator(c, kAdmin, "E01");
    // Deleting E01 takes his rights rows along; the total is 0 because the administrator has none,
    // leaving one operator.
    QCOMPARE(test::countRows(c, "SELECT COUNT(*) FROM ZLUSERMODULE"), std::int64_t(0));
    QCOMPARE(test::countRows(c, "SELECT COUNT(*) FROM ZLUSERINFO"), std::int64_t(1));
  }

  void ownPassword_data() {
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("new1");
    QTest::addColumn<QString>("new2");
    QTest::addColumn<QString>("message");
    // Blanks around the old and repeated passwords are trimmed ("changed"); the old password is
    // compared case-sensitively ("PW1" fails).
    QTest::newRow("changed") << " pw1 "
                             << "pw2"
                             << " pw2" << QString();
    QTest::newRow("old wrong") << "PW1"
                               << "pw2"
                               << "pw2" << msg::kOldPasswordWrong;
    QTest::newRow("new differ") << "pw1"
                                << "pw2"
                                << "pw3" << msg::kNewPasswordsDiffer;
  }
  void ownPassword() {
    QFETCH(QString, old);
    QFETCH(QString, new1);
    QFETCH(QString, new2);
    QFETCH(QString, message);
    test::TestAccountSet set;
    auto& c = set.conn();
    addOperator(c, kAdmin, clerk());
    // Another operator of the same name keeps his password.
    test::addOperator(c, "E09", "张三", "other");
    QCOMPARE(refusal([&] { changeOwnPassword(c, "E01", old, new1, new2); }), message);
    QCOMPARE(canLogin(c, "张三", "pw2"), message.isEmpty());
    QCOMPARE(canLogin(c, "张三", "pw1"), !message.isEmpty());
    QVERIFY(canLogin(c, "张三", "other"));
    // An empty operator code is refused before any password check.
    QCOMPARE(refusal([&] { changeOwnPassword(c, "", "", "", ""); }), msg::kNoCurrentOperator);
  }

  void ownQuestionChange() {
    test::TestAccountSet set;
    auto& c = set.conn();
    addOperator(c, kAdmin, clerk());
    const QString q = passwordQuestions().first();
    const QString q2 = passwordQuestions().at(4);
    // A wrong answer and a wrong password give the same message, so the refusal does not tell
    // which one failed.
    QCOMPARE(refusal([&] { changeOwnQuestion(c, "E01", "pw1", q, "小明", q2, "五月"); }),
             msg::kQuestionCheckFailed);
    QCOMPARE(refusal([&] { changeOwnQuestion(c, "E01", "pwX", q, "小红", q2, "五月"); }),
             msg::kQuestionCheckFailed);
    // The answer is trimmed, so " 小红 " matches the stored "小红".
    changeOwnQuestion(c, "E01", "pw1", q, " 小红 ", q2, "五月");
    QCOMPARE(ownQuestion(c, "E01"), q2);
    // The recovery takes the new answer.
    const auto reset = db::inTransaction(c, [&](db::Transaction& tx) {
      // Recovery goes by name, with the question and answer just set.
      return data::resetForgottenPassword(tx, "张三", q2, "五月", "pw9");
    });
    QCOMPARE(reset, data::RecoveryResult::PasswordReset);
    QVERIFY(canLogin(c, "张三", "pw9"));
    // The administrator of a new account set has no question yet: the empty
    // question and answer match.
    changeOwnQuestion(c, kAdmin, "", "", "", q, "答案");
    QCOMPARE(ownQuestion(c, kAdmin), q);
  }

  void decimalFormats_data() {
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("format");
    // Zero digits still keeps the point, "0."; decimalDigits reads each format back to its count.
    QTest::newRow("0") << 0 << "0.";
    QTest::newRow("2") << 2 << "0.00";
    QTest::newRow("3") << 3 << "0.000";
    QTest::newRow("4") << 4 << "0.0000";
  }
  void decimalFormats() {
    QFETCH(int, digits);
    QFETCH(QString, format);
    QCOMPARE(decimalFormat(digits), format);
    QCOMPARE(decimalDigits(format), digits);
  }

  // Each page writes its own keys and no other; the company header goes
  // into the account set and the run at once; a clerk without the right to
  // "系统参数设置" is refused by the engine.
  void settingsPages() {
    test::TestDataModule tdm;
    data::Tdm& dm = tdm.dm();
    // A new data module lets the administrator log in with an empty password.
    QVERIFY(dm.login("admin", ""));
    // Snapshot of every key, so later checks can show which keys each save touched.
    const auto before = iniValues(tdm.appDir());

    DecimalPage d = decimalPageOf(dm.settings());
    d.count = 3;
    QVERIFY(saveSettingsPage(dm, decimalPageKeys(d), nullptr));
    auto after = iniValues(tdm.appDir());
    QCOMPARE(after.value("FloatSet/CountSet"), QString("0.000"));
    QCOMPARE(dm.settings().CountSet, QString("0.000"));
    after.remove("FloatSet/CountSet");
    auto expected = before;
    expected.remove("FloatSet/CountSet");
    // Of all keys, only FloatSet/CountSet changed.
    QCOMPARE(after, expected);

    ParameterPage p = parameterPageOf(dm.settings(), dm.AppDir());
    // The backup directory defaults to AppDir followed by "Backup".
    QCOMPARE(p.AutoDir, dm.AppDir() + "Backup");
    p.iDefaultUI = 6;
    p.ManType = true;
    p.IME = QStringLiteral(" ibus ");
    p.SameSpName = true;
    // The IME is trimmed and booleans are written as "1"; the earlier CountSet and LastLoginUser
    // are left as they were.
    QVERIFY(saveSettingsPage(dm, parameterPageKeys(p), nullptr));
    after = iniValues(tdm.appDir());
    QCOMPARE(after.value("SysSet/iDefaultUI"), QString("6"));
    QCOMPARE(after.value("SysSet/IME"), QString("ibus"));
    QCOMPARE(after.value("SysSet/SameSpName"), QString("1"));
    QCOMPARE(after.value("FloatSet/CountSet"), QString("0.000"));
    QCOMPARE(after.value("SysSet/LastLoginUser"), before.value("SysSet/LastLoginUser"));
    QVERIFY(dm.settings().ManType);
    QCOMPARE(dm.settings().IME, QString("ibus"));
    // fontSizeOf("x") gives 8.
    QCOMPARE(fontSizeOf("x"), 8);

    data::CompanyHeader h;
    // An empty company name is refused; the saved name is trimmed and ZLCOMPANY keeps one row.
    QCOMPARE(refusal([&] { saveCompany(dm, h); }), msg::kCompanyNameEmpty);
    h.CompanyName = QStringLiteral(" 星光商贸 ");
    h.CompanyPhone = QStringLiteral("0571-1234");
    saveCompany(dm, h);
    QCOMPARE(loadCompany(dm).CompanyName, QString("星光商贸"));
    QCOMPARE(test::countRows(dm.fdCon(),
                             "SELECT COUNT(*) FROM ZLCOMPANY WHERE COMPANYNAME = "
                             "'星光商贸' AND COMPANYPHONE = '0571-1234'"),
             std::int64_t(1));
    QCOMPARE(test::countRows(dm.fdCon(), "SELECT COUNT(*) FROM ZLCOMPANY"), std::int64_t(1));

    // A clerk: refused without the right, allowed with it.
    test::addOperator(dm.fdCon(), "E01", "张三", "pw");
    // The fixture grant alone does not pass the engine's check: the saves below are refused and
    // maySaveSettings is false until setRightsByName grants mmSysSet.
    test::grantRights(dm.fdCon(), "E01", {"mmSysSet"});
    QVERIFY(dm.login("张三", "pw"));
    QCOMPARE(refusal([&] {
               // Three digit counts of 4; the refused save leaves FloatSet/MoneySet as in the
               // snapshot.
               saveSettingsPage(dm, decimalPageKeys({4, 4, 4}), nullptr);
             }),
             msg::kNoSettingsRight);
    QCOMPARE(refusal([&] { saveCompany(dm, h); }), msg::kNoSettingsRight);
    QCOMPARE(iniValues(tdm.appDir()).value("FloatSet/MoneySet"), before.value("FloatSet/MoneySet"));
    QVERIFY(!maySaveSettings(dm.fdCon(), "E01"));
    setRightsByName(dm.fdCon(), kAdmin, "E01", {"mmSysSet"}, true);
    QVERIFY(maySaveSettings(dm.fdCon(), "E01"));
  }
};

QTEST_GUILESS_MAIN(TestOperatorAdmin)
#include "tst_operatoradmin.moc"
