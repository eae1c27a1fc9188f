/*
 * Runs the connection code of network and cloud mode against live processes. initTestCase starts
 * the Firebird server, fills both data folders with the administration command and then starts one
 * account-set service per folder, and every later slot depends on that state. Each slot names the
 * service port and the Firebird port through a ServerPortsForTests object, builds its settings the
 * way the settings dialog saves them, and checks connection strings, progress texts, listed names
 * and the error text of failures. Slots run in declaration order, so serverDown, which stops both
 * the server and the network-mode service, comes last.
 */
#include <pwd.h>
#include <unistd.h>

#include <QTcpServer>
#include <QtTest>

#include "engine/common/SysSet.h"
#include "engine/data/AccountSets.h"
#include "engine/data/Connect.h"
#include "engine/data/DbServiceProcess.h"
#include "support/FbTestServer.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::data;
using qm::test::DbServiceProcess;

// Network and cloud mode end to end: a private Firebird server and the
// account-set service on the loopback address, a catalogue and account sets
// in the server's data folder made by the server's administration command,
// and the program's connections reaching them with the settings of SysSet.ini.
class TestNetwork : public QObject {
  Q_OBJECT

  test::FbTestServer server_;
  // lanService_ serves lanDir_ and cloudService_ serves cloudDir_; each slot passes the matching
  // service's port.
  DbServiceProcess lanService_, cloudService_;
  QString lanDir_, cloudDir_;  // the server's data folders of the two modes
  // Keys built by tenantKey: keyA_ and keyB_ own account sets in the cloud catalogue, and
  // keyUnknown_ owns none.
  QString keyA_, keyB_, keyUnknown_;

  // Keeps row order, so comparisons also check the order in which the sets were created.
  static QStringList names(const std::vector<AccountSetRow>& rows) {
    QStringList n;
    for (const AccountSetRow& r : rows) n << r.name;
    return n;
  }

  // Returns the first USERCODE; a freshly created set reads "admin", which shows the connection
  // reached a real account set.
  static QString adminCode(db::Connection& conn) {
    db::Transaction tx(conn);
    return db::valueToText(tx.scalar(QStringLiteral("SELECT USERCODE FROM ZLUSERINFO")));
  }

  // Builds the folder as the service reports it: the canonical path with a trailing slash, so a
  // file name appends directly, e.g. dir + "总店.FDB".
  static QString dirReply(const QString& dir) { return QFileInfo(dir).canonicalFilePath() + "/"; }

  // A tenant key naming this server and its password.
  QString tenantKey(const QString& tenant, const QString& password) const {
    // The fields are joined by single blanks and carry the loopback address and the server
    // password, so the key alone leads to this server in cloud mode.
    return EncodeBase64Text(tenant + " 0001 备注 127.0.0.1 " + password);
  }

  // Servercfg as the settings dialog writes it, read back from SysSet.ini.
  Settings networkSettings(const QString& password) {
    // The temporary folder is removed when the method returns, after loadSettings has read the
    // values back, so each call starts from an empty SysSet.ini.
    QTemporaryDir app;
    saveSetting(app.path(), "DBType", 929);
    // The padded address checks that blanks are dropped: the database strings compared later start
    // with a plain 127.0.0.1.
    saveSetting(app.path(), "ServerIP", " 127.0.0.1 ");
    saveSetting(app.path(), "ServerPort", QString::number(server_.port()));
    saveSetting(app.path(), "LoginNetName", "SYSDBA");
    // The password is saved encoded, as the dialog stores it, so loading must decode it.
    saveSetting(app.path(), "PWD", EncodeBase64Text(password));
    return loadSettings(app.path());
  }

  void runAdmin(const QString& dir, const QStringList& args) {
    const auto r = DbServiceProcess::admin(dir, args);
    // The failure text carries the arguments and the command's error output.
    QVERIFY2(r.status == 0, qPrintable(args.join(' ') + ": " + r.err));
  }

  // Expects step to throw ConnectError; an exception of any other type is not caught here.
  void expectRemoteFailure(const std::function<void()>& step, const QString& secret) {
    QElapsedTimer clock;
    clock.start();
    try {
      step();
      QFAIL("no error");
    } catch (const ConnectError& e) {
      // The message must start with this prefix, carry more than five further characters of cause
      // and not contain secret; it is logged for reading.
      const QString prefix = "连接到远程服务器失败。";
      QVERIFY2(e.message().startsWith(prefix), qPrintable(e.message()));
      QVERIFY2(e.message().size() > prefix.size() + 5, "the cause follows the prefix");
      QVERIFY2(!e.message().contains(secret), "no password in the message");
      qInfo().noquote() << e.message();
    }
    // The step must give up within 120000 ms, two minutes.
    QVERIFY2(clock.elapsed() < 120000, "hang guard");
  }

 private slots:
  void initTestCase() {
    test::prepareProcess();
    // The service program runs both the administration commands and the two services.
    QVERIFY2(QFileInfo::exists(DbServiceProcess::program()), "build quillmar-dbservice first");
    QString why;
    // Without a Firebird server the whole test case is skipped rather than failed.
    if (!server_.start(&why)) QSKIP(qPrintable("no Firebird server for the test: " + why));

    lanDir_ = server_.dataDir() + "/局域网";
    cloudDir_ = server_.dataDir() + "/云端";
    for (const QString& d : {lanDir_, cloudDir_}) {
      QVERIFY(QDir().mkpath(d));
      // When run as root and a firebird account exists, the folders are handed to that account so
      // the server process can create database files in them.
      if (const passwd* fb = ::getpwnam("firebird"); fb && ::geteuid() == 0)
        QCOMPARE(::chown(QFile::encodeName(d).constData(), fb->pw_uid, fb->pw_gid), 0);
    }
    // The catalogue must exist before create-set registers sets in it; the two network sets are
    // listed later in this order.
    runAdmin(lanDir_, {"init-catalogue"});
    runAdmin(lanDir_, {"create-set", "总店", "--note", "本部"});
    runAdmin(lanDir_, {"create-set", "分店"});

    keyA_ = tenantKey("甲公司", server_.password());
    keyB_ = tenantKey("乙公司", server_.password());
    keyUnknown_ = tenantKey("丙公司", server_.password());
    // The cloud catalogue is hosted; sets are created for tenants A, B, A, so a full listing reads
    // 甲一, 乙一, 甲二 while tenant A alone sees 甲一, 甲二.
    runAdmin(cloudDir_, {"init-catalogue", "--hosted"});
    runAdmin(cloudDir_, {"create-set", "甲一", "--tenant", keyA_});
    runAdmin(cloudDir_, {"create-set", "乙一", "--tenant", keyB_});
    runAdmin(cloudDir_, {"create-set", "甲二", "--tenant", keyA_});

    // The services start only after their folders are filled.
    QVERIFY2(lanService_.start(lanDir_, &why), qPrintable(why));
    QVERIFY2(cloudService_.start(cloudDir_, &why), qPrintable(why));
  }

  void cleanupTestCase() {
    // The services stop before the server they use.
    lanService_.stop();
    cloudService_.stop();
    server_.stop();
  }

  void networkModeListsTheServersCatalogue() {
    // The first port is the account-set service's and the second the Firebird server's;
    // networkModeFailures passes an unused port as the first one for "no service on the port".
    ServerPortsForTests ports(lanService_.port(), server_.port());
    QStringList progress;
    CatalogueSession session =
        connectCatalogue({}, networkSettings(server_.password()), ConnectionMode::Network,
                         [&](const QString& t) { progress << t; });
    // Opening the catalogue reports exactly one progress text.
    QCOMPARE(progress, QStringList{"正在连接到账套列表..."});
    QCOMPARE(session.serverDataDir, dirReply(lanDir_));
    // The database string is host/port:folder plus the catalogue file, with the folder taken from
    // the service's reply, not from the settings.
    QCOMPARE(session.conn->params().database,
             QString("127.0.0.1/%1:%2Mutildb.FDB").arg(server_.port()).arg(dirReply(lanDir_)));
    QCOMPARE(names(listCatalogue(session)), (QStringList{"总店", "分店"}));
  }

  void networkModeOpensTheAccountSet() {
    ServerPortsForTests ports(lanService_.port(), server_.port());
    Settings s = networkSettings(server_.password());
    s.LockTimeout = 9;
    // Only the data folder is kept from this first connection.
    const QString dir = connectCatalogue({}, s, ConnectionMode::Network).serverDataDir;

    QStringList progress;
    auto mutil =
        ConnToMutil(ConnectionMode::Network, s, {}, dir, [&](const QString& t) { progress << t; });
    // The data module's path ends in MutilDB.FDB, while the catalogue session used Mutildb.FDB.
    QVERIFY(mutil->params().database.endsWith(":" + dir + "MutilDB.FDB"));
    // The other spelling reaches the same catalogue.
    QCOMPARE(names(listAccountSets(*mutil)), (QStringList{"总店", "分店"}));

    // The name is given with blanks, and the database string below shows it trimmed.
    auto set = ConnToNetFireBird(s, dir, " 总店 ", [&](const QString& t) { progress << t; });
    // ConnToMutil and ConnToNetFireBird together report exactly these two texts in this order.
    QCOMPARE(progress, (QStringList{"正在连接到账套文件...", "正在连接到账套..."}));
    QCOMPARE(set->params().database,
             QString("127.0.0.1/%1:%2总店.FDB").arg(server_.port()).arg(dir));
    QCOMPARE(adminCode(*set), QString("admin"));
    // LockTimeout from the settings reaches the default transaction options of both connections.
    QCOMPARE(set->defaultTxOptions().lockTimeoutSeconds, 9);
    QCOMPARE(mutil->defaultTxOptions().lockTimeoutSeconds, 9);
  }

  void networkModeFailures_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("fault");
    // Nine rows cross each step with each case; the two rows after the loops add cases that apply
    // to one step only.
    for (const char* step : {"catalogue", "catalogue of the data module", "account set"}) {
      for (const char* fault : {"wrong password", "wrong user", "no Firebird on the port"})
        QTest::newRow(qPrintable(QString("%1, %2").arg(step, fault))) << step << fault;
    }
    QTest::newRow("catalogue, no service") << "catalogue"
                                           << "no service on the port";
    QTest::newRow("account set, no such file") << "account set"
                                               << "no such account set";
  }

  void networkModeFailures() {
    QFETCH(QString, step);
    QFETCH(QString, fault);
    // Listening on port 0 takes a free port from the system; closing the server at the end of the
    // block leaves nothing listening there.
    int deadPort = 0;
    {
      QTcpServer s;
      QVERIFY(s.listen(QHostAddress::LocalHost, 0));
      deadPort = s.serverPort();
    }
    // The wrong password contains the real one, so the secret check in expectRemoteFailure also
    // catches the typed password in the message.
    const QString wrongPassword = "wrong-" + server_.password();
    Settings s = networkSettings(fault == "wrong password" ? wrongPassword : server_.password());
    if (fault == "wrong user") s.LoginNetName = "NOBODY";
    if (fault == "no Firebird on the port") s.ServerPort = QString::number(deadPort);
    // Only the "no service on the port" row sends the catalogue request to the unused port.
    ServerPortsForTests ports(fault == "no service on the port" ? deadPort : lanService_.port(),
                              server_.port());
    const QString dir = dirReply(lanDir_);
    const QString name = fault == "no such account set" ? "没有这个" : "总店";
    expectRemoteFailure(
        [&] {
          // "catalogue of the data module" takes the else branch, ConnToMutil.
          if (step == "catalogue")
            connectCatalogue({}, s, ConnectionMode::Network);
          else if (step == "account set")
            ConnToNetFireBird(s, dir, name);
          else
            ConnToMutil(ConnectionMode::Network, s, {}, dir);
        },
        server_.password());
  }

  void cloudModeListsTheTenantsAccountSets_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("sets");
    QTest::newRow("tenant A") << keyA_ << QStringList{"甲一", "甲二"};
    QTest::newRow("tenant B") << keyB_ << QStringList{"乙一"};
    // A key with no account sets lists nothing, without an error.
    QTest::newRow("a tenant without account sets") << keyUnknown_ << QStringList{};
  }

  void cloudModeListsTheTenantsAccountSets() {
    QFETCH(QString, key);
    QFETCH(QStringList, sets);
    ServerPortsForTests ports(cloudService_.port(), server_.port());
    // No server settings are filled in here; the key in UKEY decides the tenant.
    Settings s = defaultSettings({});
    s.UKEY = key;
    CatalogueSession session = connectCatalogue({}, s, ConnectionMode::Cloud);
    QCOMPARE(session.tenantKey, key);
    QCOMPARE(session.serverDataDir, dirReply(cloudDir_));
    // The session logs in as SYSDBA although only the key was set.
    QCOMPARE(session.conn->params().user, QString("SYSDBA"));
    // listCatalogue keeps only the sets of session.tenantKey, in creation order.
    QCOMPARE(names(listCatalogue(session)), sets);
  }

  void cloudTenantKeyIsNeverPartOfTheSql_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("quote, always true") << "' OR '1'='1";
    QTest::newRow("comment") << "x' OR 1=1 --";
    QTest::newRow("doubled quotes") << "'' OR ''=''";
  }

  void cloudTenantKeyIsNeverPartOfTheSql() {
    QFETCH(QString, key);
    ServerPortsForTests ports(cloudService_.port(), server_.port());
    Settings s = defaultSettings({});
    s.UKEY = keyA_;
    CatalogueSession session = connectCatalogue({}, s, ConnectionMode::Cloud);
    // Swapping the key after connecting keeps a working session; had the key been pasted into the
    // SQL, "' OR '1'='1" would make the filter true for every row and list all three sets, so an
    // empty list shows it is compared as a value.
    session.tenantKey = key;
    QCOMPARE(names(listCatalogue(session)), QStringList{});
  }

  void cloudModeOpensTheAccountSet() {
    ServerPortsForTests ports(cloudService_.port(), server_.port());
    const QString dir = dirReply(cloudDir_);
    // listAccountSets on the catalogue connection lists the sets of every tenant in creation
    // order, unlike listCatalogue.
    auto mutil = ConnToMutil(ConnectionMode::Cloud, defaultSettings({}), keyA_, dir);
    QCOMPARE(names(listAccountSets(*mutil)), (QStringList{"甲一", "乙一", "甲二"}));
    auto set = ConnToYunFireBird(keyA_, dir, "甲二");
    QCOMPARE(set->params().database,
             QString("127.0.0.1/%1:%2甲二.FDB").arg(server_.port()).arg(dir));
    QCOMPARE(adminCode(*set), QString("admin"));

    // Same tenant, wrong password: both the set and the catalogue must refuse, and the message
    // must not show that password.
    const QString wrongKey = tenantKey("甲公司", "wrong-password");
    expectRemoteFailure([&] { ConnToYunFireBird(wrongKey, dir, "甲二"); }, "wrong-password");
    // ConnToMutil gets empty settings here; in cloud mode the key supplies the server.
    expectRemoteFailure([&] { ConnToMutil(ConnectionMode::Cloud, {}, wrongKey, dir); },
                        "wrong-password");
  }

  void administrationWhileClientsWork() {
    ServerPortsForTests ports(lanService_.port(), server_.port());
    const Settings s = networkSettings(server_.password());
    const QString dir = dirReply(lanDir_);
    // The data module keeps the catalogue open for the whole run.
    auto mutil = ConnToMutil(ConnectionMode::Network, s, {}, dir);

    // While mutil holds the catalogue open, create-set without --fb exits with 1, names --fb in
    // its error and creates no file.
    auto r = DbServiceProcess::admin(lanDir_, {"create-set", "新店"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("--fb"), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(lanDir_ + "/新店.FDB"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ISC_PASSWORD", server_.password());
    // With --fb host/port and ISC_PASSWORD in the environment the command goes through the running
    // server and succeeds.
    r = DbServiceProcess::admin(
        lanDir_, {"--fb", QString("127.0.0.1/%1").arg(server_.port()), "create-set", "新店"}, env);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // The connection opened before the change sees the new set appended.
    QCOMPARE(names(listAccountSets(*mutil)), (QStringList{"总店", "分店", "新店"}));
    QCOMPARE(adminCode(*ConnToNetFireBird(s, dir, "新店")), QString("admin"));
  }

  // Last: the server goes.
  void serverDown() {
    // Ports and settings are taken while the server still runs.
    ServerPortsForTests ports(lanService_.port(), server_.port());
    const Settings s = networkSettings(server_.password());
    server_.stop();
    QVERIFY(!server_.isRunning());
    // With the server down, both the catalogue and the account set fail with the same message
    // form.
    expectRemoteFailure([&] { connectCatalogue({}, s, ConnectionMode::Network); },
                        server_.password());
    expectRemoteFailure([&] { ConnToNetFireBird(s, dirReply(lanDir_), "总店"); },
                        server_.password());
    // With the service stopped as well, the catalogue still fails the same way.
    lanService_.stop();
    expectRemoteFailure([&] { connectCatalogue({}, s, ConnectionMode::Network); },
                        server_.password());
  }
};

QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
