/*
 * Exercises the qm::data connection functions without a live database server, using Qt Test's
 * data-driven slots: each *_data slot fills a table of rows, and the matching slot runs once per
 * row after fetching its columns. Local cases build a throwaway application folder with
 * test::TestAppDir and createAccountSet. They then open the catalogue or an account set and check
 * the connection parameters, the progress texts and the lock timeout. Remote cases point the
 * clients at a loopback port with no listener, or at one that never replies, and expect a
 * ConnectError whose message is checked by prefix and by a fragment.
 */
#include <QTcpServer>
#include <QtTest>

#include "engine/common/AppPaths.h"
#include "engine/common/IniFile.h"
#include "engine/common/SysSet.h"
#include "engine/data/AccountSets.h"
#include "engine/data/Connect.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::data;

// The connection modes as far as they need no server: the tenant key, the
// local mode's catalogue and account set, the lock timeout every connection
// carries, and the failures that happen before a server is reached.
class TestConnect : public QObject {
  Q_OBJECT

  // A loopback port nobody listens on (a test server took it and let go).
  static int deadPort() {
    // Port 0 asks the system for any free port; the server is closed when s goes out of scope at
    // return, so the number handed back belongs to a port nothing listens on.
    QTcpServer s;
    // 0 tells the caller that no port could be had; callers check dead > 0.
    if (!s.listen(QHostAddress::LocalHost, 0)) return 0;
    return s.serverPort();
  }

  // Keeps only the names, in the order listCatalogue returned them, so one QCOMPARE checks both
  // the content and the order.
  static QStringList names(const std::vector<AccountSetRow>& rows) {
    QStringList n;
    for (const AccountSetRow& r : rows) n << r.name;
    return n;
  }

  // Reading a table of the account set shows the connection reaches a working database, not merely
  // that the file exists.
  static QString adminCode(db::Connection& conn) {
    db::Transaction tx(conn);
    return db::valueToText(tx.scalar(QStringLiteral("SELECT USERCODE FROM ZLUSERINFO")));
  }

 private slots:
  void initTestCase() { test::prepareProcess(); }

  // Keys are built as Base64 of UTF-8 text. In "a b c h p" the fourth blank-separated field is the
  // host and the fifth is the password, whatever blanks separate them.
  void decodesTheTenantKey_data() {
    QTest::addColumn<QByteArray>("key");  // as stored in UKEY
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("password");
    // Turns readable text into the stored UKEY form, so the rows can be written as plain text.
    auto b64 = [](const QString& text) { return text.toUtf8().toBase64(); };
    QTest::newRow("five fields") << b64("甲公司 2024 x db.example.com 秘密") << true
                                 << "db.example.com"
                                 << "秘密";
    // Fields past the fifth do not make a key invalid.
    QTest::newRow("more fields") << b64("a b c 10.0.0.5 pw extra more") << true << "10.0.0.5"
                                 << "pw";
    // Tabs, double spaces, CR/LF and U+3000 (the ideographic space) each count, and any run of
    // them is one separator.
    QTest::newRow("runs of blanks are one separator") << b64("a  b\tc \u3000 h\r\np") << true << "h"
                                                      << "p";
    QTest::newRow("blanks around the fields") << b64("  a b c h p  ") << true << "h"
                                              << "p";
    // Fewer than five fields is invalid; host and password stay empty because the test stops after
    // the validity check.
    QTest::newRow("four fields") << b64("a b c h") << false << ""
                                 << "";
    QTest::newRow("only blanks") << b64("     ") << false << ""
                                 << "";
    QTest::newRow("empty") << QByteArray() << false << ""
                           << "";
    // '!' is not a Base64 character, and a key containing it must come out invalid.
    QTest::newRow("not Base64") << QByteArray("a b c d e!") << false << ""
                                << "";
    // 0xFF and 0xFE never occur in UTF-8, so the decoded bytes fail even though the rest would
    // make five fields.
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe a b c h p").toBase64() << false << ""
                               << "";
    // Inserting CR, LF and a space at offset 12 imitates a key wrapped over several lines; the
    // decoder must skip that whitespace and still find the host and the password.
    QByteArray wrapped = b64("tenant 1 2 192.168.1.9 pass");
    wrapped.insert(12, "\r\n ");
    QTest::newRow("Base64 over several lines") << wrapped << true << "192.168.1.9"
                                               << "pass";
  }

  void decodesTheTenantKey() {
    QFETCH(QByteArray, key);
    QFETCH(bool, valid);
    QFETCH(QString, host);
    QFETCH(QString, password);
    // UKEY holds ASCII Base64, and Latin-1 maps each byte to one character, so the stored text is
    // passed through byte for byte.
    const TenantKey k = decodeTenantKey(QString::fromLatin1(key));
    QCOMPARE(k.valid, valid);
    // For invalid keys only the flag is checked.
    if (!valid) return;
    QCOMPARE(k.host(), host);
    QCOMPARE(k.password(), password);
    // Splitting on runs of blanks must not leave empty fields, which a split on single spaces
    // would do for the double-blank rows.
    for (const QString& field : k.fields) QVERIFY(!field.isEmpty());
  }

  // Field 5 names the key's database user; a key of five fields is of the
  // older form and means SYSDBA.
  void theTenantKeyNamesItsUser_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("user");
    // Five fields only: user() falls back to SYSDBA and namesUser() is false.
    QTest::newRow("older form") << "甲公司 2024 x db.example.com 秘密" << "SYSDBA";
    QTest::newRow("with its user") << "JIA 0001 quillmar db.example.com pw JIA" << "JIA";
    // The user is the field after the password, even when more fields follow it.
    QTest::newRow("fields after the user") << "a b c h pw OFFICE more" << "OFFICE";
  }

  void theTenantKeyNamesItsUser() {
    QFETCH(QString, text);
    QFETCH(QString, user);
    // Here the key is built with EncodeBase64Text instead of by hand.
    const TenantKey k = decodeTenantKey(EncodeBase64Text(text));
    QVERIFY(k.valid);
    QCOMPARE(k.user(), user);
    // namesUser must be true exactly when the key's user is not SYSDBA.
    QCOMPARE(k.namesUser(), user != "SYSDBA");
  }

  // The expected seconds clamp the setting into 1..300. 0 (a setting never loaded) means the
  // default 5, 100000 becomes 300, and -4 becomes 1.
  void everyConnectionCarriesTheLockTimeout_data() {
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("seconds");
    QTest::newRow("default") << 5 << 5;
    QTest::newRow("not loaded") << 0 << 5;
    QTest::newRow("lowest") << 1 << 1;
    QTest::newRow("some") << 17 << 17;
    QTest::newRow("highest") << 300 << 300;
    QTest::newRow("too high") << 100000 << 300;
    QTest::newRow("negative") << -4 << 1;
  }

  // Three routes to a connection are checked: an account set with explicit settings, the local
  // catalogue, and an account set whose settings are read from SysSet.ini.
  void everyConnectionCarriesTheLockTimeout() {
    QFETCH(int, setting);
    QFETCH(int, seconds);
    test::TestAppDir app;
    // An account set has to exist before it can be opened.
    QVERIFY(createAccountSet(app.path(), "锁", {}, "586").ok);
    Settings s = defaultSettings(app.path());
    s.LockTimeout = setting;
    // The Settings object is passed in directly, so the overridden LockTimeout is used without
    // writing any file.
    QCOMPARE(ConnToLocalFireBird(app.path(), s, "锁")->defaultTxOptions().lockTimeoutSeconds,
             seconds);
    QCOMPARE(connectCatalogue(app.path(), s, ConnectionMode::Local)
                 .conn->defaultTxOptions()
                 .lockTimeoutSeconds,
             seconds);
    // Without the run's settings the value comes from SysSet.ini.
    QVERIFY(saveSetting(app.path(), "LockTimeout", setting));
    // This overload takes no Settings, so it must pick up the value saved just above, clamped in
    // the same way.
    QCOMPARE(ConnToLocalFireBird(app.path(), "锁")->defaultTxOptions().lockTimeoutSeconds, seconds);
  }

  // Two account sets are made in creation order; the catalogue lists them in that order, and
  // opening one by a padded name shows that the name is trimmed.
  void localModeListsAndOpens() {
    test::TestAppDir app;
    QVERIFY(createAccountSet(app.path(), "总店", "第一个", "586").ok);
    QVERIFY(createAccountSet(app.path(), "分店", {}, "586").ok);
    QStringList progress;
    // Collects each progress text the connect functions report, so each step can be checked to
    // report exactly one message.
    const auto record = [&](const QString& t) { progress << t; };

    CatalogueSession session =
        connectCatalogue(app.path(), defaultSettings(app.path()), ConnectionMode::Local, record);
    QCOMPARE(progress, QStringList{"正在连接到账套..."});
    // Local mode has no server data folder, so serverDataDir stays empty.
    QVERIFY(session.serverDataDir.isEmpty());
    QCOMPARE(names(listCatalogue(session)), (QStringList{"总店", "分店"}));

    progress.clear();
    // The leading and trailing blanks around the name are ignored: the connection opens the file
    // of 分店 itself.
    auto conn = ConnToLocalFireBird(app.path(), " 分店 ", record);
    QCOMPARE(progress, QStringList{"正在连接到账套文件..."});
    QCOMPARE(conn->params().database, app.accountSetPath("分店"));
    // Local account sets are opened as SYSDBA.
    QCOMPARE(conn->params().user, QString("SYSDBA"));
    // The new account set carries an admin user, which shows the opened file is a working account
    // set.
    QCOMPARE(adminCode(*conn), QString("admin"));
  }

  // step picks what to break before connecting. message is either the whole expected text or, when
  // it ends in 。, a prefix that the database's own error text must follow.
  void localModeFailures_data() {
    QTest::addColumn<QString>("step");  // catalogue or account set
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");  // exact, or the prefix when it ends in "。"
    const QString missing = "账套文件不存在，不能启动应用程序！";
    QTest::newRow("no catalogue") << "catalogue"
                                  << ""
                                  << "连接到账套管理文件失败。";
    QTest::newRow("catalogue damaged") << "damaged catalogue"
                                       << ""
                                       << "连接到账套管理文件失败。";
    QTest::newRow("no such account set") << "set"
                                         << "没有这个" << missing;
    // A name of blanks trims to nothing and is reported like a missing file.
    QTest::newRow("empty name") << "set"
                                << "  " << missing;
    // 外面.FDB is copied into the folder above data/, so this row shows that a name with ../ does
    // not reach a real database outside data/ and is reported as missing.
    QTest::newRow("name leaving data/") << "set"
                                        << "../外面" << missing;
    QTest::newRow("account set damaged") << "set"
                                         << "坏账套"
                                         << "连接到账套文件失败。";
  }

  void localModeFailures() {
    QFETCH(QString, step);
    QFETCH(QString, name);
    QFETCH(QString, message);
    test::TestAppDir app;
    // A database file outside data/ and a damaged one inside.
    QVERIFY(QFile::copy(test::templatePath(), app.path() + "外面.FDB"));
    QFile junk(app.accountSetPath("坏账套"));
    // 20000 'x' bytes make a file that exists under the set's name but is no database, so the
    // failure comes from opening it rather than from the existence check.
    QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write(QByteArray(20000, 'x')) > 0);
    junk.close();
    // Removing the catalogue gives the missing case; overwriting it with text gives a catalogue
    // file that exists but is damaged.
    if (step == "catalogue") QVERIFY(QFile::remove(app.catalogPath()));
    if (step == "damaged catalogue") {
      QFile f(app.catalogPath());
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("no database") > 0);
    }
    try {
      if (step == "set")
        ConnToLocalFireBird(app.path(), name);
      else
        connectCatalogue(app.path(), defaultSettings(app.path()), ConnectionMode::Local);
      // Reached only if no ConnectError was thrown.
      QFAIL("no error");
    } catch (const ConnectError& e) {
      if (message.endsWith(u'。')) {
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        // A message longer than the prefix means the database's own text was appended after it.
        QVERIFY2(e.message().size() > message.size(), "the database's own text follows");
      } else {
        QCOMPARE(e.message(), message);
      }
    }
  }

  void serviceClientGivesUp() {
    // Nobody listens; a listener that never answers (the kernel accepts the
    // connection, nobody reads it). Both end in an error, not a hang.
    const int dead = deadPort();
    QVERIFY(dead > 0);
    // A closed port refuses the connection at once, so the error comes from the connect step.
    QVERIFY_THROWS_EXCEPTION(ConnectError, askAccountSetService("127.0.0.1", dead, "dir", 5000));
    QTcpServer silent;
    // silent listens but never accepts or reads. The kernel still completes the handshake, so the
    // client connects and then waits for a reply that never comes.
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    try {
      askAccountSetService("127.0.0.1", silent.serverPort(), "dir", 300);
      QFAIL("no error");
    } catch (const ConnectError& e) {
      // The text must say the service did not answer in time, which tells this case apart from a
      // refused connection.
      QVERIFY2(e.message().contains("没有及时回答"), qPrintable(e.message()));
    }
  }

  // Every row fails before a database server is contacted: no account-set service on the port, a
  // key that does not decode, a name with ../, or ConnToMutil asked for local mode.
  void remoteFailuresBeforeTheServer_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("detail");  // part of the text after the prefix
    QTest::newRow("network catalogue, no service") << "network catalogue"
                                                   << "账套服务";
    QTest::newRow("cloud catalogue, no service") << "cloud catalogue"
                                                 << "账套服务";
    QTest::newRow("cloud catalogue, bad key") << "cloud bad key"
                                              << "密匙无效";
    QTest::newRow("cloud account set, bad key") << "cloud set bad key"
                                                << "密匙无效";
    QTest::newRow("network account set, name leaving the folder") << "network set ../x"
                                                                  << "账套名称不能包含";
    QTest::newRow("catalogue of the data module in local mode") << "mutil local"
                                                                << "本地模式";
  }

  void remoteFailuresBeforeTheServer() {
    QFETCH(QString, step);
    QFETCH(QString, detail);
    const int dead = deadPort();
    QVERIFY(dead > 0);
    // Both ports given to ServerPortsForTests are the dead one, which has no listener.
    ServerPortsForTests ports(dead, dead);
    Settings s = defaultSettings(QString());
    s.ServerPort = QString::number(dead);
    // A valid five-field key pointing at loopback, so the cloud catalogue row fails at the service
    // rather than at the key.
    s.UKEY = QString::fromLatin1(QByteArray("t 1 2 127.0.0.1 pw").toBase64());
    // Not a valid tenant key, so both cloud calls that get it must refuse it.
    const QString badKey = "not a key";
    try {
      if (step == "network catalogue")
        connectCatalogue({}, s, ConnectionMode::Network);
      else if (step == "cloud catalogue")
        connectCatalogue({}, s, ConnectionMode::Cloud);
      else if (step == "cloud bad key")
        connectCatalogue(
            {},
            [&] {
              Settings b = s;
              b.UKEY = badKey;
              return b;
            }(),
            ConnectionMode::Cloud);
      else if (step == "cloud set bad key")
        ConnToYunFireBird(badKey, "/srv/", "a");
      else if (step == "network set ../x")
        ConnToNetFireBird(s, "/srv/", "../x");
      else
        ConnToMutil(ConnectionMode::Local, s, {}, "/srv/");
      QFAIL("no error");
    } catch (const ConnectError& e) {
      // Every remote failure shares this prefix; the detail column then tells which step failed.
      QVERIFY2(e.message().startsWith("连接到远程服务器失败。"), qPrintable(e.message()));
      QVERIFY2(e.message().contains(detail), qPrintable(e.message()));
    }
  }
};

// Creates a QCoreApplication and runs the private slots in declaration order, each *_data slot
// before its test.
QTEST_GUILESS_MAIN(TestConnect)
#include "tst_connect.moc"
