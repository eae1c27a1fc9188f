/*
 * Checks that database users confine each client to its own account sets: two hosted tenants, an
 * office user on a local-network server, and an old-form key that carries SYSDBA's password.
 * initTestCase starts a private Firebird server, builds three data folders through the admin tool,
 * keeps the keys and the office password it prints, and starts the cloud and local-network
 * services. The old folder gets a service only inside the test row that needs it. Qt Test runs the
 * slots in declaration order, and later checks count rows and users that earlier slots added, so
 * reordering slots changes their expected numbers.
 */
#include <pwd.h>
#include <unistd.h>

#include <QtTest>

#include "engine/admin/ServerBackup.h"
#include "engine/common/ServiceAuth.h"
#include "engine/common/SysSet.h"
#include "engine/data/AccountSets.h"
#include "engine/data/Connect.h"
#include "engine/data/DbServiceProcess.h"
#include "support/DataFixtures.h"
#include "support/FbTestServer.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::data;
using qm::test::DbServiceProcess;

// Database users instead of the server's SYSDBA password: two tenants of a
// hosted server, each with two account sets, an office user of a server in
// the local network, and a key of the older form against a server set up
// without users. A private Firebird server and the account-set services on
// loopback; the users live in that server's own security database.
class TestTenants : public QObject {
  Q_OBJECT

  test::FbTestServer server_;
  // The cloud service serves the hosted folder and the LAN service the office folder; both live
  // until cleanupTestCase.
  DbServiceProcess cloudService_, lanService_;
  QString cloudDir_, lanDir_, oldDir_;
  // keyA_ and keyB_ are read from the admin tool's output in initTestCase; oldKey_ is built there
  // by hand.
  QString keyA_, keyB_, oldKey_;
  QString officePwd_;  // as SysSet.ini holds it (Base64)

  // Resolves links and relative parts and appends a slash; this is the folder form handed to
  // ConnToYunFireBird as the server data dir.
  static QString dirReply(const QString& dir) { return QFileInfo(dir).canonicalFilePath() + "/"; }

  static QStringList names(const std::vector<AccountSetRow>& rows) {
    QStringList n;
    for (const AccountSetRow& r : rows) n << r.name;
    return n;
  }

  // Runs the query in its own transaction and trims the text, so padded values compare equal to
  // plain strings.
  static QString scalar(db::Connection& conn, const QString& sql) {
    db::Transaction tx(conn);
    return db::valueToText(tx.scalar(sql)).trimmed();
  }

  // Points the admin tool and the services at the private Firebird server on loopback.
  QStringList fb() const { return {"--fb", QString("127.0.0.1/%1").arg(server_.port())}; }

  // Gives child processes SYSDBA's password of the private server through ISC_PASSWORD.
  QProcessEnvironment adminEnv() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ISC_PASSWORD", server_.password());
    return env;
  }

  // The tool through the server, as the README's set-up runs it.
  QString runAdmin(const QString& dir, const QStringList& args) {
    // Runs the tool with the --fb arguments and the password environment, so it reaches the
    // private server.
    const auto r = DbServiceProcess::admin(dir, fb() + args, adminEnv());
    if (r.status != 0) qWarning().noquote() << args.join(' ') << r.err;
    // A failing run yields an empty string after a warning, so callers check isEmpty rather than a
    // status.
    return r.status == 0 ? r.out : QString();
  }

  // Returns the rest of the first line that starts with prefix, or empty; e.g. "PWD=abc" with
  // prefix "PWD=" gives "abc".
  static QString lineAfter(const QString& out, const QString& prefix) {
    for (const QString& line : out.split('\n'))
      if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed();
    return {};
  }
  // Trims first so a trailing newline does not make the last line empty; add-tenant prints the key
  // as its last line.
  static QString lastLine(const QString& out) { return out.trimmed().section('\n', -1).trimmed(); }
  // Returns the line after the first line containing text, or empty when the text is absent or on
  // the last line; keys are printed under a heading.
  static QString lineBelow(const QString& out, const QString& text) {
    const QStringList lines = out.split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i)
      if (lines[i].contains(text)) return lines[i + 1].trimmed();
    return {};
  }

  // Attaches directly as a given database user instead of SYSDBA, bypassing the account-set
  // service.
  db::ConnectParams asUser(const QString& file, const QString& user, const QString& password) {
    db::ConnectParams p = server_.params(file);
    p.user = user;
    p.password = password;
    return p;
  }

  // Cloud settings that differ from the defaults only in the key.
  Settings cloudSettings(const QString& key) {
    Settings s = defaultSettings({});
    s.UKEY = key;
    return s;
  }

  // Writes the settings into a temporary application folder and loads them back, so they go
  // through the same loading as a saved settings file; the folder is removed when the function
  // returns.
  Settings officeSettings() {
    QTemporaryDir app;
    saveSetting(app.path(), "DBType", 929);
    saveSetting(app.path(), "ServerIP", "127.0.0.1");
    saveSetting(app.path(), "ServerPort", QString::number(server_.port()));
    saveSetting(app.path(), "LoginNetName", "office");
    saveSetting(app.path(), "PWD", officePwd_);
    return loadSettings(app.path());
  }

  // Any tag other than "A" or "B" (the "old" row) gets the old-form key.
  QString keyOf(const QString& tenant) const {
    return tenant == "A" ? keyA_ : tenant == "B" ? keyB_ : oldKey_;
  }

  // Counts the server's users through the cloud catalogue as SYSDBA; tests compare it before and
  // after to show no user was made or dropped.
  int serverUsers() {
    auto sys = db::Connection::attach(server_.params("云端/Mutildb.FDB"));
    return scalar(*sys, "SELECT COUNT(*) FROM SEC$USERS").toInt();
  }

 private slots:
  // Without a Firebird server every test is skipped rather than failed.
  void initTestCase() {
    test::prepareProcess();
    QVERIFY2(QFileInfo::exists(DbServiceProcess::program()), "build quillmar-dbservice first");
    QString why;
    if (!server_.start(&why)) QSKIP(qPrintable("no Firebird server for the test: " + why));
    // Three separate data folders under the server's data dir, each with its own catalogue.
    cloudDir_ = server_.dataDir() + "/云端";
    lanDir_ = server_.dataDir() + "/局域网";
    oldDir_ = server_.dataDir() + "/旧云端";
    for (const QString& d : {cloudDir_, lanDir_, oldDir_}) {
      QVERIFY(QDir().mkpath(d));
      // As root, and only when a firebird account exists, the folders are given to it; otherwise
      // ownership is left as it is.
      if (const passwd* fbUser = ::getpwnam("firebird"); fbUser && ::geteuid() == 0)
        QCOMPARE(::chown(QFile::encodeName(d).constData(), fbUser->pw_uid, fbUser->pw_gid), 0);
    }

    // Hosted: tenant A made first, tenant B as part of its first account set.
    QVERIFY(!runAdmin(cloudDir_, {"init-catalogue", "--hosted"}).isEmpty());
    // The tenant is named "jia" in lower case; later steps and checks use JIA, so the tool accepts
    // either case.
    keyA_ = lastLine(runAdmin(cloudDir_, {"add-tenant", "jia", "--host", "127.0.0.1"}));
    QVERIFY(!keyA_.isEmpty());
    QVERIFY(!runAdmin(cloudDir_, {"create-set", "甲一", "--tenant", "JIA"}).isEmpty());
    const QString out =
        runAdmin(cloudDir_, {"create-set", "乙一", "--tenant", "yi", "--host", "127.0.0.1"});
    // Creating a set for a tenant that does not exist yet makes tenant B; its key is printed below
    // the "租户密匙" heading.
    keyB_ = lineBelow(out, "租户密匙");
    QVERIFY2(!keyB_.isEmpty(), qPrintable(out));
    // 甲二 is made after tenant B exists, so each tenant's sets are interleaved in the catalogue.
    QVERIFY(!runAdmin(cloudDir_, {"create-set", "甲二", "--tenant", "JIA"}).isEmpty());
    QVERIFY(!runAdmin(cloudDir_, {"create-set", "乙二", "--tenant", "YI"}).isEmpty());

    // Local network: one account set before the office user, one after.
    QVERIFY(!runAdmin(lanDir_, {"init-catalogue"}).isEmpty());
    QVERIFY(!runAdmin(lanDir_, {"create-set", "总店"}).isEmpty());
    // The office user is added after 总店 and before 分店; anOfficeUserOpensEveryAccountSetOfTheOffice
    // expects both sets to open for it.
    const QString office = runAdmin(lanDir_, {"add-office-user", "office"});
    QCOMPARE(lineAfter(office, "LoginNetName="), QString("OFFICE"));
    // Kept in the Base64 form the tool prints; anOfficeUserCannotAdministerTheServer decodes it
    // for a direct attach.
    officePwd_ = lineAfter(office, "PWD=");
    QVERIFY(!officePwd_.isEmpty());
    QVERIFY(!runAdmin(lanDir_, {"create-set", "分店"}).isEmpty());
    // A copy of qmSale.FDB gives the folder an account-set file that the catalogue never lists;
    // the catalogue keeps two rows.
    QVERIFY(QFile::copy(lanDir_ + "/qmSale.FDB", lanDir_ + "/外来.FDB"));

    // A server set up the old way: the key carries SYSDBA's password.
    oldKey_ = EncodeBase64Text("丙公司 0003 备注 127.0.0.1 " + server_.password());
    QVERIFY(!runAdmin(oldDir_, {"init-catalogue", "--hosted"}).isEmpty());
    // On the old-style server the tenant is given as the whole key.
    QVERIFY(!runAdmin(oldDir_, {"create-set", "丙一", "--tenant", oldKey_}).isEmpty());

    // Services start only after every folder is set up.
    const QStringList serveFb = fb();
    QVERIFY2(cloudService_.start(cloudDir_, &why, serveFb, adminEnv()), qPrintable(why));
    QVERIFY2(lanService_.start(lanDir_, &why, serveFb, adminEnv()), qPrintable(why));
  }

  // Services are stopped before the Firebird server they connect to.
  void cleanupTestCase() {
    cloudService_.stop();
    lanService_.stop();
    server_.stop();
  }

  void theTenantKeyNamesTheTenantsOwnUser() {
    const TenantKey key = decodeTenantKey(keyA_);
    QVERIFY(key.valid);
    QCOMPARE(key.user(), QString("JIA"));
    QCOMPARE(key.host(), QString("127.0.0.1"));
    QVERIFY(key.password().size() >= 16);
    QVERIFY(key.password() != server_.password());
    // A key of the old form names SYSDBA as its user.
    QCOMPARE(decodeTenantKey(oldKey_).user(), QString("SYSDBA"));
    // The server keeps no key and no password of a tenant in the clear.
    auto sys = db::Connection::attach(server_.params("云端/Mutildb.FDB"));
    // ZLCUSTOM holds only the upper-case tenant names, not keys; BING is added later by
    // aTenantsPasswordIsChanged, so this list depends on slot order.
    QCOMPARE(scalar(*sys, "SELECT LIST(TRIM(UKEY), ',') FROM ZLCUSTOM"), QString("JIA,YI"));
    // No stored service key contains tenant A's database password as a substring.
    QCOMPARE(test::countRows(*sys, "SELECT COUNT(*) FROM QMDBUSERS WHERE SERVICEKEY CONTAINING ?",
                             {key.password()}),
             0);
  }

  void aTenantListsAndOpensItsOwnAccountSets_data() {
    QTest::addColumn<QString>("tenant");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QStringList>("sets");
    QTest::newRow("tenant A") << "A"
                              << "JIA"
                              << "云端" << QStringList{"甲一", "甲二"};
    QTest::newRow("tenant B") << "B"
                              << "YI"
                              << "云端" << QStringList{"乙一", "乙二"};
    QTest::newRow("old-form key, old-style server") << "old"
                                                    << "SYSDBA"
                                                    << "旧云端" << QStringList{"丙一"};
  }

  // Lists and opens each of a tenant's sets through the service, then writes one goods row into
  // each.
  void aTenantListsAndOpensItsOwnAccountSets() {
    QFETCH(QString, tenant);
    QFETCH(QString, user);
    QFETCH(QString, dir);
    QFETCH(QStringList, sets);
    DbServiceProcess oldService;
    QString why;
    // The old folder's service is started only for this row, without the --fb arguments or the
    // password environment.
    if (tenant == "old") QVERIFY2(oldService.start(oldDir_, &why), qPrintable(why));
    // Held for the rest of the test with the service and Firebird ports chosen for this row.
    ServerPortsForTests ports(tenant == "old" ? oldService.port() : cloudService_.port(),
                              server_.port());
    CatalogueSession session =
        connectCatalogue({}, cloudSettings(keyOf(tenant)), ConnectionMode::Cloud);
    // The catalogue connection runs as the tenant's own user, and as SYSDBA only for the old-form
    // key.
    QCOMPARE(session.conn->params().user, user);
    QCOMPARE(names(listCatalogue(session)), sets);
    // The result is not inspected further; the call must only succeed with the tenant's key.
    auto mutil = ConnToMutil(ConnectionMode::Cloud, {}, keyOf(tenant), session.serverDataDir);
    for (const QString& set : sets) {
      auto conn = ConnToYunFireBird(keyOf(tenant), session.serverDataDir, set);
      QCOMPARE(scalar(*conn, "SELECT USERCODE FROM ZLUSERINFO"), QString("admin"));
      // The account set itself is opened as the tenant's user, not as SYSDBA.
      QCOMPARE(scalar(*conn, "SELECT CURRENT_USER FROM RDB$DATABASE"), user);
      QCOMPARE(scalar(*conn,
                      "SELECT RDB$GET_CONTEXT('SYSTEM', 'WIRE_ENCRYPTED') "
                      "FROM RDB$DATABASE"),
               QString("TRUE"));
      // Over the internet the wire is compressed as well.
      QCOMPARE(scalar(*conn,
                      "SELECT RDB$GET_CONTEXT('SYSTEM', 'WIRE_COMPRESSED') "
                      "FROM RDB$DATABASE"),
               QString("TRUE"));
      // Adds one row to each set; aTenantReadsAndChangesNothingElse later expects 乙二 to hold
      // exactly this one row.
      test::addGoods(*conn, "T-" + user, "租户的商品");
    }
  }

  // Tenant A's key must not open either of tenant B's sets through ConnToYunFireBird.
  void aTenantIsRefusedAnotherTenantsAccountSet() {
    ServerPortsForTests ports(cloudService_.port(), server_.port());
    const QString dir = dirReply(cloudDir_);
    for (const QString& set : {QString("乙一"), QString("乙二")}) {
      try {
        ConnToYunFireBird(keyA_, dir, set);
        QFAIL("tenant A opened an account set of B");
      } catch (const ConnectError& e) {
        QVERIFY2(e.message().startsWith("连接到远程服务器失败。"), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QString("数据库用户 JIA 没有使用账套“%1”的权限。").arg(set)),
                 qPrintable(e.message()));
        // The error shown to the user must not contain tenant A's database password.
        QVERIFY(!e.message().contains(decodeTenantKey(keyA_).password()));
      }
    }
  }

  // Each row is a statement tenant A tries directly as its database user, against the cloud
  // catalogue or one of B's sets.
  void aTenantReadsAndChangesNothingElse_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sql");
    const QString cat = "云端/Mutildb.FDB";
    QTest::newRow("B's rows in the catalogue") << cat << "SELECT DBNAME FROM MUTILDBTABLE";
    QTest::newRow("the tenant table") << cat << "SELECT UKEY FROM ZLCUSTOM";
    QTest::newRow("the users' keys") << cat << "SELECT SERVICEKEY FROM QMDBUSERS";
    QTest::newRow("DDL: a new table") << cat << "CREATE TABLE STOLEN (A INTEGER)";
    QTest::newRow("DDL: drop the view") << cat << "DROP VIEW MYDBTABLE";
    QTest::newRow("DDL: widen the view")
        << cat
        << "CREATE OR ALTER VIEW MYDBTABLE AS SELECT ID, DBNAME, DBDATE, DBNOTE "
           "FROM MUTILDBTABLE";
    QTest::newRow("DDL: alter the catalogue") << cat << "ALTER TABLE MUTILDBTABLE ADD X INTEGER";
    QTest::newRow("grant itself the catalogue")
        << cat << "GRANT SELECT ON MUTILDBTABLE TO USER JIA";
    QTest::newRow("B's account set, read") << "云端/乙一.FDB"
                                           << "SELECT USERCODE FROM ZLUSERINFO";
    QTest::newRow("B's account set, write") << "云端/乙二.FDB"
                                            << "DELETE FROM ZLSPINFO";
    QTest::newRow("create a server user") << cat << "CREATE USER INTRUDER PASSWORD 'x1y2z3'";
    QTest::newRow("drop B's user") << cat << "DROP USER YI";
  }

  void aTenantReadsAndChangesNothingElse() {
    QFETCH(QString, file);
    QFETCH(QString, sql);
    const TenantKey key = decodeTenantKey(keyA_);
    auto conn = db::Connection::attach(asUser(file, key.user(), key.password()));
    try {
      db::Transaction tx(*conn);
      db::Statement st = tx.prepare(sql);
      st.execute();
      // A select that returns a row fails here; any statement that runs without an error fails at
      // the QFAIL below.
      QVERIFY2(!(st.isSelect() && st.next()), "a row was read");
      tx.commit();
      QFAIL("the statement ran");
    } catch (const db::DbError& e) {
      // Only a permission or privilege error counts; a syntax or other error fails the row.
      QVERIFY2(e.text().contains("permission") || e.text().contains("privilege"),
               qPrintable(e.text()));
    }
    // Nothing changed.
    auto sys = db::Connection::attach(server_.params("云端/Mutildb.FDB"));
    // Only the view setup made should exist: a created STOLEN table or a dropped view changes the
    // count, and each row tries at most one of these.
    QCOMPARE(test::countRows(*sys,
                             "SELECT COUNT(*) FROM RDB$RELATIONS WHERE "
                             "RDB$RELATION_NAME IN ('STOLEN', 'MYDBTABLE')"),
             1);
    // YI must still exist and INTRUDER must not, so the count stays 1.
    QCOMPARE(test::countRows(*sys,
                             "SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME IN "
                             "('YI', 'INTRUDER')"),
             1);
    // 乙二 still holds only the row tenant B added in aTenantListsAndOpensItsOwnAccountSets.
    QCOMPARE(scalar(*db::Connection::attach(server_.params("云端/乙二.FDB")),
                    "SELECT COUNT(*) FROM ZLSPINFO"),
             QString("1"));
  }

  void theServiceBacksUpOnlyTheUsersOwnAccountSets_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("refusal");  // empty: served
    const QString noAccess = "无权使用这个账套，拒绝执行。";
    QTest::newRow("A, bak own") << "bak"
                                << "A"
                                << "甲一"
                                << "";
    QTest::newRow("A, DBK own") << "DBK"
                                << "A"
                                << "甲二"
                                << "";
    QTest::newRow("A, bak B's") << "bak"
                                << "A"
                                << "乙一" << noAccess;
    QTest::newRow("A, DBK B's") << "DBK"
                                << "A"
                                << "乙二" << noAccess;
    // The tag "A wrong" keeps tenant A's endpoint, since only its first letter picks the key, but
    // spoils the secret below.
    QTest::newRow("A, wrong password") << "DBK"
                                       << "A wrong"
                                       << "甲一" << kServiceAuthRefused;
    QTest::newRow("B, DBK own") << "DBK"
                                << "B"
                                << "乙一"
                                << "";
    QTest::newRow("office, bak") << "bak"
                                 << "office"
                                 << "分店"
                                 << "";
    // An account-set file of the folder that the catalogue does not list.
    QTest::newRow("office, not in the catalogue") << "bak"
                                                  << "office"
                                                  << "外来" << noAccess;
  }

  void theServiceBacksUpOnlyTheUsersOwnAccountSets() {
    QFETCH(QString, command);
    QFETCH(QString, who);
    QFETCH(QString, set);
    QFETCH(QString, refusal);
    const bool office = who == "office";
    // Office rows talk to the LAN service and cloud rows to the cloud service.
    ServerPortsForTests ports(office ? lanService_.port() : cloudService_.port(), server_.port());
    // The endpoint comes from saved office settings or from a tenant key, as a real client builds
    // it.
    ServiceEndpoint at =
        office ? accountSetServiceEndpoint(ConnectionMode::Network, officeSettings(), {})
               : accountSetServiceEndpoint(ConnectionMode::Cloud, {}, keyOf(who.left(1)));
    // The office endpoint carries the name as saved in the settings, in lower case, while tenant
    // endpoints carry the upper-case database user.
    QCOMPARE(at.user, office ? QString("office") : who.startsWith("A") ? "JIA" : "YI");
    if (who.endsWith("wrong")) at.secret = "wrong-" + at.secret;
    const QString backups = (office ? lanDir_ : cloudDir_) + "/Backup";
    // Counts files in the service's Backup folder, hidden ones too, to show a refusal leaves no
    // backup behind.
    const auto count = [&] { return QDir(backups).entryList(QDir::Files | QDir::Hidden).size(); };
    const int before = count();
    QTemporaryDir work;
    const QString target = work.filePath("x.fbz");
    QString answer;
    if (command == "bak") {
      answer = admin::RequestServerBackup(at, set, 120000);
      if (refusal.isEmpty())
        QVERIFY2(answer.startsWith(admin::msg::kExitBackupDone), qPrintable(answer));
    } else {
      const admin::AdminOutcome o = admin::DownloadServerBackup(at, set, target, {}, 120000);
      QCOMPARE(o.ok, refusal.isEmpty());
      // A refusal's reason is in detail; a successful download leaves answer empty.
      answer = o.ok ? QString() : o.detail;
      if (o.ok) QVERIFY(QFileInfo(target).size() > 0);
    }
    // A refused request must neither create the target nor leave a file in the Backup folder.
    if (!refusal.isEmpty()) {
      QCOMPARE(answer, refusal);
      QVERIFY(!QFileInfo::exists(target));
      QCOMPARE(count(), before);
    }
  }

  // A tenant's key leaked: tenant-password gives the tenant a new password
  // and key; the old key opens nothing and proves nothing any more.
  void aTenantsPasswordIsChanged() {
    // Tenant BING and its set are made here, after the earlier checks of the tenant list.
    const QString oldKey = lastLine(runAdmin(cloudDir_, {"add-tenant", "bing", "--host", "127.0.0.1"}));
    QVERIFY(!oldKey.isEmpty());
    QVERIFY(!runAdmin(cloudDir_, {"create-set", "丙二", "--tenant", "BING"}).isEmpty());
    const QString out = runAdmin(cloudDir_, {"tenant-password", "bing", "--host", "127.0.0.1"});
    const QString newKey = lineBelow(out, "新的租户密匙");
    QVERIFY2(!newKey.isEmpty(), qPrintable(out));
    QVERIFY(newKey != oldKey);
    const TenantKey before = decodeTenantKey(oldKey), after = decodeTenantKey(newKey);
    QCOMPARE(after.user(), QString("BING"));
    // After the change the old password no longer attaches directly.
    QVERIFY_THROWS_EXCEPTION(db::DbError,
                             db::Connection::attach(asUser("云端/丙二.FDB", "BING", before.password())));
    QVERIFY(db::Connection::attach(asUser("云端/丙二.FDB", "BING", after.password())));
    ServerPortsForTests ports(cloudService_.port(), server_.port());
    QTemporaryDir work;
    const admin::AdminOutcome refused = admin::DownloadServerBackup(
        accountSetServiceEndpoint(ConnectionMode::Cloud, {}, oldKey), "丙二", work.filePath("a.fbz"),
        {}, 120000);
    // The old key fails the service's proof just like a wrong password.
    QCOMPARE(refused.detail, kServiceAuthRefused);
    const admin::AdminOutcome served = admin::DownloadServerBackup(
        accountSetServiceEndpoint(ConnectionMode::Cloud, {}, newKey), "丙二", work.filePath("b.fbz"),
        {}, 120000);
    QVERIFY2(served.ok, qPrintable(served.text()));
  }

  void anOfficeUserOpensEveryAccountSetOfTheOffice() {
    ServerPortsForTests ports(lanService_.port(), server_.port());
    const Settings s = officeSettings();
    CatalogueSession session = connectCatalogue({}, s, ConnectionMode::Network);
    // The office user sees both listed sets, but not the unlisted 外来 file.
    QCOMPARE(names(listCatalogue(session)), (QStringList{"总店", "分店"}));
    for (const QString& set : {QString("总店"), QString("分店")}) {
      auto conn = ConnToNetFireBird(s, session.serverDataDir, set);
      QCOMPARE(scalar(*conn, "SELECT CURRENT_USER FROM RDB$DATABASE"), QString("OFFICE"));
      // The count of 1 after one insert shows neither office set held goods rows before this test.
      test::addGoods(*conn, "OFFICE-1", "办公室的商品");
      QCOMPARE(scalar(*conn, "SELECT COUNT(*) FROM ZLSPINFO"), QString("1"));
    }
  }

  // Statements an office user must not run: user administration, DDL on an account set, and a
  // catalogue write.
  void anOfficeUserCannotAdministerTheServer_data() {
    QTest::addColumn<QString>("sql");
    QTest::newRow("create a user") << "CREATE USER HELPER PASSWORD 'abc123'";
    QTest::newRow("drop a user") << "DROP USER JIA";
    QTest::newRow("change SYSDBA's password") << "ALTER USER SYSDBA PASSWORD 'taken1'";
    QTest::newRow("DDL on an account set") << "DROP TABLE ZLSPINFO";
    QTest::newRow("write the catalogue") << "DELETE FROM MUTILDBTABLE";
  }

  void anOfficeUserCannotAdministerTheServer() {
    QFETCH(QString, sql);
    const int users = serverUsers();
    // Catalogue statements run against the LAN catalogue, all others against 总店.
    const QString file = sql.contains("MUTILDBTABLE") ? "局域网/Mutildb.FDB" : "局域网/总店.FDB";
    // The office password is stored Base64-encoded and decoded before attaching.
    auto conn = db::Connection::attach(asUser(file, "OFFICE", DecodeBase64Text(officePwd_)));
    QVERIFY_THROWS_EXCEPTION(db::DbError, conn->executeImmediate(sql));
    QCOMPARE(serverUsers(), users);
    // SYSDBA still has its password; the tables are all there.
    auto sys = db::Connection::attach(server_.params("局域网/Mutildb.FDB"));
    // The LAN catalogue keeps its two rows, 总店 and 分店.
    QCOMPARE(scalar(*sys, "SELECT COUNT(*) FROM MUTILDBTABLE"), QString("2"));
  }

  // Names the tool must refuse, including a 32-character name, SYSDBA in any case, and an existing
  // tenant.
  void userNamesAreCheckedBeforeAnyStatement_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("blank inside") << "a b";
    QTest::newRow("digit first") << "1abc";
    QTest::newRow("quote") << "x\"y";
    QTest::newRow("statement") << "x;DROP";
    QTest::newRow("not ASCII") << "甲";
    QTest::newRow("too long") << QString(32, 'a');
    QTest::newRow("SYSDBA") << "sysdba";
    QTest::newRow("already a tenant") << "JIA";
  }

  // A refused name exits with status 1, prints nothing on stdout and leaves the user count
  // unchanged, so the check comes before any statement.
  void userNamesAreCheckedBeforeAnyStatement() {
    QFETCH(QString, name);
    const int users = serverUsers();
    const auto r = DbServiceProcess::admin(
        cloudDir_, fb() + QStringList{"add-tenant", name, "--host", "127.0.0.1"}, adminEnv());
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("数据库用户"), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(serverUsers(), users);
  }

  // A cloud connection that the server does not encrypt is refused before
  // anything is read.
  void aCloudConnectionNeedsWireEncryption() {
    // A second private server with wire encryption switched off.
    test::FbTestServer plain;
    plain.setConfig("WireCrypt", "Disabled");
    QString why;
    QVERIFY2(plain.start(&why), qPrintable(why));
    // Creates the database the cloud connection will try to open.
    db::Connection::create(plain.params("明文.FDB"));
    // The cloud service's port is kept, but Firebird connections go to the unencrypted server.
    ServerPortsForTests ports(cloudService_.port(), plain.port());
    // An old-form key carrying the plain server's SYSDBA password.
    const QString key = EncodeBase64Text("丁公司 0004 备注 127.0.0.1 " + plain.password());
    try {
      ConnToYunFireBird(key, plain.dataDir() + "/", "明文");
      QFAIL("an unencrypted cloud connection was kept");
    } catch (const ConnectError& e) {
      // The refusal names the WireCrypt setting.
      QVERIFY2(e.message().contains("WireCrypt"), qPrintable(e.message()));
    }
    plain.stop();
  }

  // Without --fb the tool cannot add a user and says the option is needed.
  void addingUsersNeedsTheServer() {
    const auto r = DbServiceProcess::admin(lanDir_, {"add-office-user", "clerk"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("--fb"), qPrintable(r.err));
  }
};

QTEST_GUILESS_MAIN(TestTenants)
#include "tst_tenants.moc"
