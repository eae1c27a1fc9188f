// The data module: creation per mode, InitVar, the login through it and the
// services it opens to the pages.

#include <QtTest>

#include "engine/common/IniFile.h"
#include "engine/common/PasswordHash.h"
#include "engine/data/IndexStatistics.h"
#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"

using namespace qm;

// Each slot builds its own data-module fixture, so settings and logins never carry over from one
// test to another.
class TestTdm : public QObject {
  Q_OBJECT

 private slots:
  void createLocal();
  void createFailsWithTheConnectionText();
  void initVarLoadsTheRun();
  void loginFixesTheOperator();
  void loginRefusals();
  void currentPasswordIsNotKept();
  void plainStoredPasswordIsHashedAtLogin();
  void servicesThroughTheFacade();
  void listsFetchOnDemandOrAll();
  void openingRecomputesUnsetIndexStatistics();
};

// A local Tdm opens fdCon and has no second connection. The progress callback gets the
// connection's step first, then the three InitVar texts, which must be the last three in order.
void TestTdm::createLocal() {
  test::TestDataModule fixture;
  QStringList progress;
  data::TdmParams p;
  p.appDir = fixture.appDir();
  p.mode = ConnectionMode::Local;
  p.curDbName = QStringLiteral("测试账套");
  p.progress = [&](const QString& t) { progress << t; };
  auto dm = data::Tdm::create(p);
  QVERIFY(dm->fdCon().isOpen());
  QVERIFY(!dm->fdMutilCon());
  QCOMPARE(dm->CurDBName(), QStringLiteral("测试账套"));
  QCOMPARE(dm->connectionMode(), ConnectionMode::Local);
  // The connection's step first, then InitVar's texts in order.
  QVERIFY(progress.size() >= 3);
  QCOMPARE(
      progress.mid(progress.size() - 3),
      (QStringList{"正在载入软件环境信息...", "正在载入全局信息...", "正在载入自定义字段信息..."}));
}

// A missing account set makes create throw DataModuleError. The error is marked as a connection
// failure and carries the text shown to the user.
void TestTdm::createFailsWithTheConnectionText() {
  test::TestDataModule fixture;
  data::TdmParams p;
  p.appDir = fixture.appDir();
  p.mode = ConnectionMode::Local;
  p.curDbName = QStringLiteral("不存在的账套");
  try {
    data::Tdm::create(p);
    QFAIL("created without an account set");
  } catch (const data::DataModuleError& e) {
    QVERIFY(e.connectionFailed());
    QCOMPARE(e.message(), QStringLiteral("账套文件不存在，不能启动应用程序！"));
  }
}

// The first load wrote SysSet.ini with FloatSet/CountSet set to "0.". The settings mirror it, and
// the connection's default lock timeout is taken from LockTimeout.
void TestTdm::initVarLoadsTheRun() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  // The first load wrote the first-run file.
  QVERIFY(QFile::exists(fixture.appDir() + QStringLiteral("SysSet.ini")));
  const IniFile ini(fixture.appDir() + QStringLiteral("SysSet.ini"));
  QCOMPARE(ini.readString(QStringLiteral("FloatSet"), QStringLiteral("CountSet")),
           QStringLiteral("0."));
  QCOMPARE(dm.settings().CountSet, QStringLiteral("0."));
  QCOMPARE(dm.settings().LastLoginUser, QStringLiteral("admin"));
  QCOMPARE(dm.company().CompanyName, QStringLiteral("我的公司"));
  QCOMPARE(dm.fdCon().defaultTxOptions().lockTimeoutSeconds, dm.settings().LockTimeout);

  // Values changed in the file and the account set are read at the next start.
  QVERIFY(ini.writeString(QStringLiteral("SysSet"), QStringLiteral("iPage"), QStringLiteral("1")));
  db::inTransaction(dm.fdCon(), [](db::Transaction& tx) {
    tx.exec(QStringLiteral("UPDATE ZLCOMPANY SET COMPANYNAME = ?, COMPANYPHONE = ?"),
            {QStringLiteral(" 青木商贸 "), QStringLiteral("010-1234")});
    tx.exec(
        QStringLiteral("INSERT INTO SYSFIELDINFO (FTABLENAME, FFIELDNAME, SHOWNAME, FLAG) "
                       "VALUES ('ZLSPINFO', 'SPFIELD1', '产地', '')"));
  });
  // Captions are read when the module starts, so a row inserted afterwards is not seen until the
  // next start.
  QVERIFY(dm.GetFieldInfo({QStringLiteral("ZLSPINFO"), {}, QStringLiteral("SPFIELD1")}).isEmpty());
  // Reopening rebuilds the module. It reads iPage from the file, the company name trimmed, and the
  // new caption.
  fixture.reopen();
  auto& again = fixture.dm();
  QVERIFY(again.settings().iPage);
  QCOMPARE(again.company().CompanyName, QStringLiteral("青木商贸"));
  QCOMPARE(again.company().CompanyPhone, QStringLiteral("010-1234"));
  QCOMPARE(again.GetFieldInfo({QStringLiteral("ZLSPINFO"), {}, QStringLiteral("SPFIELD1")}),
           QStringLiteral("产地"));
}

// Login trims the name and password and records the user's name and code. It also writes
// LastLoginUser to the ini file and to the in-memory settings. The module's WriteLog puts the
// current user name into FIELD02.
void TestTdm::loginFixesTheOperator() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  test::addOperator(dm.fdCon(), "w5", "王五", "pw");
  test::grantRights(dm.fdCon(), "w5", {"mmSXCH"});
  QVERIFY(dm.CurUserName().isEmpty());
  QVERIFY(dm.login(QStringLiteral(" 王五 "), QStringLiteral(" pw ")));
  QCOMPARE(dm.CurUserName(), QStringLiteral("王五"));
  QCOMPARE(dm.CurUserCode(), QStringLiteral("w5"));
  QVERIFY(!dm.isAdministrator());
  QCOMPARE(dm.rights().menuItemEnabled(QStringLiteral("mmSXCH")), std::optional<bool>(false));
  // LastLoginUser is rewritten in the file and in memory.
  QCOMPARE(dm.settings().LastLoginUser, QStringLiteral("王五"));
  QCOMPARE(IniFile(fixture.appDir() + QStringLiteral("SysSet.ini"))
               .readString(QStringLiteral("SysSet"), QStringLiteral("LastLoginUser")),
           QStringLiteral("王五"));
  // The log names the operator.
  dm.WriteLog(QStringLiteral("执行了数据初始化清除操作"));
  QCOMPARE(test::countRows(dm.fdCon(),
                           QStringLiteral("SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD02 = ? AND "
                                          "FIELD04 = ?"),
                           {QStringLiteral("王五"), QStringLiteral("执行了数据初始化清除操作")}),
           std::int64_t(1));
}

// An operator added with 0 as the last fixture value is refused even with the right password, and
// admin is refused with a wrong one. Neither refusal sets a current user or changes LastLoginUser.
// The fixture's admin logs in with an empty password.
void TestTdm::loginRefusals() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  test::addOperator(dm.fdCon(), "z6", "赵六", "pw", 0);
  QVERIFY(!dm.login(QStringLiteral("赵六"), QStringLiteral("pw")));
  QVERIFY(!dm.login(QStringLiteral("admin"), QStringLiteral("x")));
  QVERIFY(dm.CurUserName().isEmpty());
  QCOMPARE(dm.settings().LastLoginUser, QStringLiteral("admin"));
  QVERIFY(dm.login(QStringLiteral("admin"), QString()));
  QVERIFY(dm.isAdministrator());
  QVERIFY(dm.rights().isAdministrator());
}

// With no one logged in, the check fails. After login the input is trimmed, so " Pw9 " passes, but
// letter case counts.
void TestTdm::currentPasswordIsNotKept() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  QVERIFY(!dm.verifyCurrentPassword(QString()));  // nobody logged in
  test::addOperator(dm.fdCon(), "w5", "王五", "Pw9");
  QVERIFY(dm.login(QStringLiteral("王五"), QStringLiteral("Pw9")));
  QVERIFY(dm.verifyCurrentPassword(QStringLiteral(" Pw9 ")));
  QVERIFY(!dm.verifyCurrentPassword(QStringLiteral("pw9")));
}

// An account set filled by another tool may hold operator passwords in the
// clear: the right one logs in once, and from then on only its hash is kept.
void TestTdm::plainStoredPasswordIsHashedAtLogin() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  db::inTransaction(dm.fdCon(), [](db::Transaction& tx) {
    tx.exec(QStringLiteral("INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE) "
                           "VALUES ('p1', '孙八', 'Plain8', 1)"));
  });
  // Reads the stored password text of p1, or an empty string when the row is missing.
  const auto stored = [&] {
    return db::inTransaction(dm.fdCon(), [](db::Transaction& tx) {
      db::Statement st = tx.prepare(
          QStringLiteral("SELECT USERPASSWORD FROM ZLUSERINFO WHERE USERCODE = 'p1'"));
      st.execute();
      return st.next() ? st.text(0) : QString();
    });
  };
  // The wrong case is refused and leaves the plain text as it was. The right password, trimmed,
  // logs in and replaces the text with a hash that verifyPassword accepts for Plain8.
  QVERIFY(!dm.login(QStringLiteral("孙八"), QStringLiteral("plain8")));
  QCOMPARE(stored(), QStringLiteral("Plain8"));  // a wrong password changes nothing
  QVERIFY(dm.login(QStringLiteral("孙八"), QStringLiteral(" Plain8 ")));
  QCOMPARE(dm.CurUserCode(), QStringLiteral("p1"));
  const QString hash = stored();
  QVERIFY2(isPasswordHash(hash), qPrintable(hash));
  QVERIFY(!hash.contains(QStringLiteral("Plain8")));
  QVERIFY(verifyPassword(QStringLiteral("Plain8"), hash));
  // The next login goes through the hash.
  QVERIFY(dm.login(QStringLiteral("孙八"), QStringLiteral("Plain8")));
  // Entering the stored hash as a password is refused and does not change the stored hash.
  QVERIFY(!dm.login(QStringLiteral("孙八"), hash));  // the hash is no password
  QCOMPARE(stored(), hash);
}

// The facade calls take no transaction. saveSetting takes effect at once: ManType 1 makes
// GetDefaultEmp give the logged-in admin. A stock of 4.9999 against 5 is short. The next code
// after S00001 is S00002. The first bill of the day is prefix + yyyyMMdd + "-00001". A saved width
// of 900 comes back as 100.
void TestTdm::servicesThroughTheFacade() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  test::addGoods(dm.fdCon(), "S00001", "螺丝", true, "10", "0");
  test::addStock(dm.fdCon(), "总仓", "S00001", "4.9999");
  test::addWarehouse(dm.fdCon(), "总仓");
  QVERIFY(dm.login(QStringLiteral("admin"), QString()));
  QVERIFY(dm.saveSetting(QStringLiteral("ManType"), QStringLiteral("1")));
  QVERIFY(dm.saveSetting(QStringLiteral("DefaultCK"), QStringLiteral("总仓")));
  QCOMPARE(dm.GetDefaultEmp(), QStringLiteral("admin"));
  QCOMPARE(dm.GetDefaultCK(), QStringLiteral("总仓"));
  QVERIFY(dm.CheckStock(QStringLiteral("S00001"), QStringLiteral("总仓"), Money::fromInt(5)));
  QVERIFY(
      dm.HaveValue(QStringLiteral("ZLSPINFO"), QStringLiteral("SPCODE"), QStringLiteral("S00001")));
  QCOMPARE(dm.GetAutoCode(QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), QStringLiteral("S"))
               .code,
           QStringLiteral("S00002"));
  QCOMPARE(
      dm.GetBillCode(QStringLiteral("BUSBILL"), QStringLiteral("BillCode"), QStringLiteral("XS.")),
      QStringLiteral("XS.") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
          QStringLiteral("-00001"));
  QCOMPARE(dm.IfShowStockWarning().size(), size_t(1));
  QVERIFY(dm.SaveDBGridCol(QStringLiteral("TfrmZlSp"), {{QStringLiteral("SPCODE"), 900, true}}));
  QCOMPARE(
      dm.GetDBGridCol(QStringLiteral("TfrmZlSp"), {{QStringLiteral("SPCODE"), 50, true}})[0].width,
      100);
}

// Fetching starts in full mode. Saving iPage and PageCount switches it to on-demand with batches
// of 250, yet fetchAll still returns both rows. S1 comes first although it was added second.
void TestTdm::listsFetchOnDemandOrAll() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  QVERIFY(!dm.fetchPolicy().onDemand);
  QVERIFY(dm.saveSetting(QStringLiteral("iPage"), QStringLiteral("1")));
  QVERIFY(dm.saveSetting(QStringLiteral("PageCount"), QStringLiteral("250")));
  QVERIFY(dm.fetchPolicy().onDemand);
  QCOMPARE(dm.fetchPolicy().batchSize, 250);
  test::addGoods(dm.fdCon(), "S2", "b");
  test::addGoods(dm.fdCon(), "S1", "a");
  auto src = dm.openQuery(QStringLiteral("fdSpInfo"), data::QueryCondition(" WHERE 1=1"));
  const auto rows = src->fetchAll();
  QCOMPARE(rows.size(), size_t(2));
  QCOMPARE(std::get<QString>(rows[0][src->columnIndex(QStringLiteral("SPCODE"))]),
           QStringLiteral("S1"));
}

// An index keeps the selectivity it had when built (0 for an empty table)
// until it is recomputed: opening the account set recomputes those of the
// tables that now hold rows, and only those.
void TestTdm::openingRecomputesUnsetIndexStatistics() {
  test::TestDataModule fixture;
  // Reads the index's selectivity from the Firebird system table RDB$INDICES, with an unset value
  // read as 0 and -1 when no such index exists.
  const auto statistics = [](db::Connection& conn, const char* index) {
    return db::inTransaction(conn, [&](db::Transaction& tx) {
      db::Statement st = tx.prepare(QStringLiteral(
          "SELECT COALESCE(RDB$STATISTICS, 0) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"));
      st.bind(0, QString::fromLatin1(index)).execute();
      return st.next() ? db::valueToText(st.value(0)).toDouble() : -1.0;
    });
  };
  {
    // The bills are written over a second connection that ends with this block, before the module
    // is created.
    auto conn = fixture.attachAgain();
    db::inTransaction(*conn, [&](db::Transaction& tx) {
      // i % 10 gives ten different dates among forty bills, so the expected selectivity is 1/10 =
      // 0.1.
      for (int i = 1; i <= 40; ++i)
        tx.exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, DDATE, BILLTYPE, ISSH) "
                               "VALUES (?, ?, 'XS', TRUE)"),
                {QStringLiteral("XS.T%1").arg(i), QDate(2024, 1, 1).addDays(i % 10)});
    });
    // Right after the inserts the statistics are still 0, so any later change comes from opening
    // the account set.
    QCOMPARE(statistics(*conn, "IX_BUSBILL_DDATE"), 0.0);
    QCOMPARE(statistics(*conn, "IX_DBBILL_DDATE"), 0.0);
  }
  data::TdmParams p;
  p.appDir = fixture.appDir();
  p.mode = ConnectionMode::Local;
  p.curDbName = QStringLiteral("测试账套");
  auto dm = data::Tdm::create(p);
  // 10 different dates among 40 bills.
  QVERIFY(qAbs(statistics(dm->fdCon(), "IX_BUSBILL_DDATE") - 0.1) < 1e-6);
  QVERIFY(statistics(dm->fdCon(), "PK_BUSBILL") > 0.0);
  // DBBILL holds no rows, so its index keeps 0. The call that follows returns 0 because nothing
  // unset remains on a table with rows.
  QCOMPARE(statistics(dm->fdCon(), "IX_DBBILL_DDATE"), 0.0);  // no transfers: left alone
  // Nothing left to do at the next opening.
  QCOMPARE(data::refreshUnsetIndexStatistics(dm->fdCon()), 0);
}

QTEST_GUILESS_MAIN(TestTdm)
#include "tst_tdm.moc"
