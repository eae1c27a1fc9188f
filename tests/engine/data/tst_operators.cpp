// Operators at login (by hash), the recovery of a forgotten password and the
// rights decisions made from an operator's rows.

#include <QtTest>

#include "engine/common/PasswordHash.h"
#include "engine/data/MenuCatalogue.h"
#include "engine/data/OperatorRights.h"
#include "engine/data/Operators.h"
#include "engine/db/Database.h"
#include "support/DataFixtures.h"
#include "support/TestAccountSet.h"

using namespace qm;

namespace {
// Runs f inside db::inTransaction on conn and returns what f returns, forwarding f unchanged.
template <class F>
auto inTx(db::Connection& conn, F&& f) {
  return db::inTransaction(conn, std::forward<F>(f));
}
}  // namespace

// Each slot creates its own TestAccountSet, so operators added for one data row never reach
// another.
class TestOperators : public QObject {
  Q_OBJECT

 private slots:
  void login_data();
  void login();
  void offeredNames();
  void recovery_data();
  void recovery();
  void passwordsAreNotStoredAsText();
  void rights();
  void administratorUntouched();
};

void TestOperators::login_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("code");  // empty: refused
  // A new account set logs admin in with an empty password; the next row shows that the typed name
  // and password are trimmed first.
  QTest::newRow("new account set: admin, empty password") << "admin"
                                                          << ""
                                                          << "admin";
  QTest::newRow("admin, blanks only") << " admin "
                                      << "   "
                                      << "admin";
  QTest::newRow("admin, wrong password") << "admin"
                                         << "x"
                                         << "";
  // 王五's stored password is "Secret1"; the rows after this one show that only the typed password
  // is trimmed, that letter case counts and that inner blanks count.
  QTest::newRow("operator") << "王五"
                            << "Secret1"
                            << "w5";
  QTest::newRow("typed password trimmed") << "王五"
                                          << "  Secret1 "
                                          << "w5";
  QTest::newRow("letter case counts") << "王五"
                                      << "secret1"
                                      << "";
  QTest::newRow("blanks inside count") << "王五"
                                       << "Secret 1"
                                       << "";
  QTest::newRow("empty password of an operator who has one") << "王五"
                                                             << ""
                                                             << "";
  // 赵六 is refused even with his right password because he is added as stopped.
  QTest::newRow("stopped operator") << "赵六"
                                    << "pw"
                                    << "";
  QTest::newRow("missing operator") << "无名"
                                    << ""
                                    << "";
  // 钱七's stored password keeps its blanks, " a b ", while the typed one is trimmed to "a b", so
  // they differ.
  QTest::newRow("stored password with blanks kept") << "钱七"
                                                    << " a b "
                                                    << "";
  // Two operators share the name 同名; the password decides which of them logs in, by code s2 or s1.
  QTest::newRow("same name, second operator's password") << "同名"
                                                         << "two"
                                                         << "s2";
  QTest::newRow("same name, first operator's password") << "同名"
                                                        << "one"
                                                        << "s1";
}

void TestOperators::login() {
  QFETCH(QString, name);
  QFETCH(QString, password);
  QFETCH(QString, code);
  test::TestAccountSet set;
  auto& c = set.conn();
  test::addOperator(c, "w5", "王五", "Secret1");
  // The 0 here is what marks 赵六 as stopped, for both login and offeredNames.
  test::addOperator(c, "z6", "赵六", "pw", 0);
  test::addOperator(c, "q7", "钱七", " a b ");
  test::addOperator(c, "s1", "同名", "one");
  test::addOperator(c, "s2", "同名", "two");
  const auto who =
      inTx(c, [&](db::Transaction& tx) { return data::checkLogin(tx, name, password); });
  if (code.isEmpty()) {
    QVERIFY(!who);
  } else {
    QVERIFY(who);
    QCOMPARE(who->userCode, code);
    // The returned name is the trimmed input, so " admin " comes back as "admin".
    QCOMPARE(who->userName, name.trimmed());
  }
}

void TestOperators::offeredNames() {
  test::TestAccountSet set;
  test::addOperator(set.conn(), "w5", "王五", "x");
  test::addOperator(set.conn(), "z6", "赵六", "x", 0);
  QStringList names =
      inTx(set.conn(), [](db::Transaction& tx) { return data::activeOperatorNames(tx); });
  // Sorted because the order of activeOperatorNames is not checked; the built-in admin is offered
  // and the stopped 赵六 is not.
  names.sort();
  QCOMPARE(names, (QStringList{"admin", "王五"}));
}

void TestOperators::recovery_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("question");
  QTest::addColumn<QString>("answer");
  QTest::addColumn<bool>("reset");
  QTest::newRow("all match") << "王五"
                             << "母亲的名字"
                             << "李梅" << true;
  // Name, question and answer are trimmed before comparing, but the next row's "李 梅" with an inner
  // blank fails.
  QTest::newRow("trimmed") << " 王五 "
                           << " 母亲的名字 "
                           << " 李梅 " << true;
  QTest::newRow("wrong answer") << "王五"
                                << "母亲的名字"
                                << "李 梅" << false;
  QTest::newRow("wrong question") << "王五"
                                  << "父亲的名字"
                                  << "李梅" << false;
  QTest::newRow("wrong name") << "赵六"
                              << "母亲的名字"
                              << "李梅" << false;
  // 孙八's stored answer is empty, and an empty typed answer still does not reset his password.
  QTest::newRow("operator without an answer") << "孙八"
                                              << "问题"
                                              << "" << false;
}

void TestOperators::recovery() {
  QFETCH(QString, name);
  QFETCH(QString, question);
  QFETCH(QString, answer);
  QFETCH(bool, reset);
  test::TestAccountSet set;
  auto& c = set.conn();
  test::addOperator(c, "w5", "王五", "old", 1, "母亲的名字", "李梅");
  test::addOperator(c, "z6", "赵六", "old", 1, "母亲的名字", "王芳");
  test::addOperator(c, "s8", "孙八", "old", 1, "问题", "");
  const auto result = inTx(c, [&](db::Transaction& tx) {
    // The new password is passed with blanks; the checks below find it stored as "new1".
    return data::resetForgottenPassword(tx, name, question, answer, QStringLiteral(" new1 "));
  });
  QCOMPARE(result == data::RecoveryResult::PasswordReset, reset);
  // Rows about 孙八 check his code s8; every other row checks 王五 (w5), who must keep "old" whenever
  // the reset was refused.
  const QString who = name.trimmed() == QLatin1String("孙八") ? "s8" : "w5";
  inTx(c, [&](db::Transaction& tx) {
    QCOMPARE(data::verifyOperatorPassword(tx, who, QStringLiteral("new1")), reset);
    QCOMPARE(data::verifyOperatorPassword(tx, who, QStringLiteral("old")), !reset);
    // The other operator keeps his password.
    QVERIFY(data::verifyOperatorPassword(tx, "z6", QStringLiteral("old")));
  });
  // After a reset the new password also works at login by name.
  if (reset)
    QVERIFY(inTx(c, [](db::Transaction& tx) {
      return data::checkLogin(tx, QStringLiteral("王五"), QStringLiteral("new1")).has_value();
    }));
}

void TestOperators::passwordsAreNotStoredAsText() {
  test::TestAccountSet set;
  test::addOperator(set.conn(), "w5", "王五", "old", 1, "问题", "答案");
  inTx(set.conn(), [](db::Transaction& tx) {
    data::resetForgottenPassword(tx, "王五", "问题", "答案", "新密码");
  });
  inTx(set.conn(), [](db::Transaction& tx) {
    // Reads the raw columns: the password and the answer are both stored as hashes, and the new
    // password's text does not appear.
    db::Statement st = tx.prepare(
        QStringLiteral("SELECT USERPASSWORD, USERDAAN FROM ZLUSERINFO WHERE USERCODE='w5'"));
    st.execute();
    QVERIFY(st.next());
    QVERIFY(isPasswordHash(st.text(0)));
    QVERIFY(!st.text(0).contains(QStringLiteral("新密码")));
    QVERIFY(isPasswordHash(st.text(1)));
  });
  // An empty typed password matches an empty stored one, as for a new account set's admin; a
  // non-empty one does not.
  QVERIFY(data::passwordMatches(QString(), QString()));
  QVERIFY(!data::passwordMatches(QStringLiteral("x"), QString()));
  // A stored text that is not a hash never matches, not even itself.
  QVERIFY(!data::passwordMatches(QStringLiteral("plain"), QStringLiteral("plain")));
}

void TestOperators::rights() {
  test::TestAccountSet set;
  auto& c = set.conn();
  test::addOperator(c, "w5", "王五", "x");
  // "mmCKJH" names a menu item alone; "mmSXCH/btnAdd" and "mmSXCH/btnSh" name controls on the page
  // of mmSXCH.
  test::grantRights(c, "w5", {"mmSXCH/btnAdd", "mmCKJH", "mmSXCH/btnSh"});
  const data::OperatorRights r =
      inTx(c, [](db::Transaction& tx) { return data::OperatorRights::load(tx, " w5 "); });
  QVERIFY(!r.isAdministrator());
  QVERIFY(!r.rows().empty());
  // Menu items: disabled with CanPop 0, enabled with 1, untouched without a row.
  QCOMPARE(r.menuItemEnabled(QStringLiteral("mmCKJH")), std::optional<bool>(false));
  // Menu lookups ignore letter case.
  QCOMPARE(r.menuItemEnabled(QStringLiteral("MMCKJH")), std::optional<bool>(false));
  // mmSXCH, named only as the page of its controls, reads as enabled.
  QCOMPARE(r.menuItemEnabled(QStringLiteral("mmSXCH")), std::optional<bool>(true));
  QCOMPARE(r.menuItemEnabled(QStringLiteral("mmNoSuchItem")), std::nullopt);
  // Page controls are never menu decisions.
  QCOMPARE(r.menuItemEnabled(QStringLiteral("btnAdd")), std::nullopt);
  // Page controls of the item's page.
  QStringList denied = r.disabledPageControls(QStringLiteral("MMSXCH"));
  denied.sort();
  QCOMPARE(denied, (QStringList{"btnAdd", "btnSh"}));
  // Control names also ignore case; a control without a row stays usable.
  QVERIFY(r.pageControlDisabled(QStringLiteral("mmSXCH"), QStringLiteral("BTNADD")));
  QVERIFY(!r.pageControlDisabled(QStringLiteral("mmSXCH"), QStringLiteral("btnMod")));
  // The same button on another page stays usable.
  QVERIFY(!r.pageControlDisabled(QStringLiteral("mmSXTH"), QStringLiteral("btnAdd")));
  // A menu item with no controls listed has none disabled.
  QVERIFY(r.disabledPageControls(QStringLiteral("mmCKJH")).isEmpty());
}

void TestOperators::administratorUntouched() {
  test::TestAccountSet set;
  auto& c = set.conn();
  // Even rows with CanPop 0 under the administrator's code are not read.
  test::grantRights(c, "admin", {"mmSXCH", "mmSXCH/btnAdd"});
  // Both spellings, plain and padded upper case, are recognised as the administrator.
  for (const QString& code : {QStringLiteral("admin"), QStringLiteral(" ADMIN ")}) {
    const data::OperatorRights r =
        inTx(c, [&](db::Transaction& tx) { return data::OperatorRights::load(tx, code); });
    QVERIFY(r.isAdministrator());
    // For the administrator no decision is made at all: no menu state and no disabled controls.
    QCOMPARE(r.menuItemEnabled(QStringLiteral("mmSXCH")), std::nullopt);
    QVERIFY(r.disabledPageControls(QStringLiteral("mmSXCH")).isEmpty());
  }
}

QTEST_GUILESS_MAIN(TestOperators)
#include "tst_operators.moc"
