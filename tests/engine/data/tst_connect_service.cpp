/*
 * Tests quillmar-dbservice as a separate process, both over its line protocol on a loopback port
 * and through its administration commands. initTestCase starts one service for the whole run on a
 * temporary data folder with a one-second limit for clients. It also runs init-catalogue once into
 * initialised_, and later cases copy that folder instead of running init-catalogue again. exchange
 * sends raw bytes and collects everything until the service closes, so each protocol case checks a
 * single reply line. The administration cases run DbServiceProcess::admin on a fresh folder and
 * compare the exit status, the error text and the folder's files before and after.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "engine/common/PasswordHash.h"
#include "engine/data/Connect.h"
#include "engine/data/DbServiceProcess.h"
#include "support/TestAccountSet.h"

using namespace qm;
using qm::test::DbServiceProcess;

// quillmar-dbservice, the account-set service of a server, as its clients
// and its administrator meet it: a separate process on a loopback port.
class TestConnectService : public QObject {
  Q_OBJECT

  // A data folder whose path needs UTF-8 on the wire.
  QTemporaryDir data_{QDir::tempPath() + "/账套服务-XXXXXX"};
  // Started once in initTestCase; every protocol case connects to its port.
  DbServiceProcess service_;
  // Expected reply to dir: the canonical data path with a trailing slash.
  QString dirReply_;
  // A data folder after init-catalogue, copied for each case that needs one
  // (making the template takes seconds).
  QTemporaryDir initialised_;

  // Copies the files of a folder. QDir::System also lists entries such as broken symlinks, and
  // links are recreated pointing at the same target rather than copied, so the catalogue's second
  // spelling stays a link.
  static bool copyFolder(const QString& from, const QString& to) {
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::System)) {
      const bool ok = f.isSymLink() ? QFile::link(f.symLinkTarget(), to + "/" + f.fileName())
                                    : QFile::copy(f.filePath(), to + "/" + f.fileName());
      // Stops at the first failure; files already copied are left in place.
      if (!ok) return false;
    }
    return true;
  }

  // Sends raw bytes, returns everything received until the service closed
  // the connection.
  QByteArray exchange(const QByteArray& request) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(service_.port()));
    // On a connect timeout a marker comes back instead of a reply, so the comparison fails and
    // shows why.
    if (!s.waitForConnected(10000)) return "(no connection)";
    s.write(request);
    QByteArray got;
    QDeadlineTimer deadline(20000);  // hang guard
    // Reads in 200 ms slices until the peer closes or 20 seconds pass; the service is expected to
    // close after its one reply.
    while (s.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
      s.waitForReadyRead(200);
      got += s.readAll();
    }
    // Picks up bytes that arrived together with the close.
    got += s.readAll();
    // The marker makes a service that left the connection open fail the comparison.
    if (s.state() == QAbstractSocket::ConnectedState) got += "(still open)";
    return got;
  }

 private slots:
  void initTestCase() {
    test::prepareProcess();
    QVERIFY(data_.isValid());
    QVERIFY2(QFileInfo::exists(DbServiceProcess::program()), "build quillmar-dbservice first");
    QString why;
    // --timeout 1 gives the service a one-second limit for silent clients, which
    // aSilentClientIsCutOffWithoutBlockingOthers relies on.
    QVERIFY2(service_.start(data_.path(), &why, {"--timeout", "1"}), qPrintable(why));
    // canonicalFilePath resolves symlinks in the temporary path, so the text matches the reply
    // exactly.
    dirReply_ = QFileInfo(data_.path()).canonicalFilePath() + "/";
    // The template is made once here; administrationRefuses copies it with copyFolder.
    const auto r = DbServiceProcess::admin(initialised_.path(), {"init-catalogue"});
    QVERIFY2(r.status == 0, qPrintable(r.err));
  }

  void oneLineInOneLineOut_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("reply");
    const QString dir = QFileInfo(data_.path()).canonicalFilePath() + "/";
    const QString unknown = "未知的命令。";
    // A service started without the server's database password serves no
    // backup: "bak" and "DBK" are refused before anything is read.
    const QString unsupported = "服务器没有设置数据库密码，不能执行此命令。";
    const QString tooLong = "命令行太长。";
    QTest::newRow("dir") << QByteArray("dir\r\n") << dir;
    QTest::newRow("dir, bare LF") << QByteArray("dir\n") << dir;
    // Only the first line is answered: after the dir reply the service closes, so the later lines
    // get nothing.
    QTest::newRow("dir, then more lines") << QByteArray("dir\r\nbak x\r\ndir\r\n") << dir;
    // Commands are matched with their letter case, so DIR is unknown.
    QTest::newRow("letter case counts") << QByteArray("DIR\r\n") << unknown;
    QTest::newRow("a path") << QByteArray("/etc/passwd\r\n") << unknown;
    QTest::newRow("dir with a path") << QByteArray("dir ../..\r\n") << unknown;
    // bak is followed directly by the set name, with no space between them.
    QTest::newRow("backup") << QByteArray("bak总店\r\n") << unsupported;
    QTest::newRow("backup transfer") << QByteArray("DBK../../etc/passwd\r\n") << unsupported;
    // Bytes that are not UTF-8 are answered as an unknown command.
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe\r\n") << unknown;
    QTest::newRow("empty line") << QByteArray("\r\n") << unknown;
    // 5000 bytes with no line end get the too-long reply instead of a wait for more; with a line
    // end the reply is the same.
    QTest::newRow("long line, no end") << QByteArray(5000, 'd') << tooLong;
    QTest::newRow("long line") << QByteArray(5000, 'd') + "\r\n" << tooLong;
    // 4096 bytes plus LF is still within the limit and is refused only as unknown, so the limit
    // lies between 4096 and 5000 bytes.
    QTest::newRow("line of the limit") << QByteArray(4096, 'd') + "\n" << unknown;
  }

  void oneLineInOneLineOut() {
    QFETCH(QByteArray, request);
    QFETCH(QString, reply);
    // Each reply is one line ending in CRLF, with nothing else before the close.
    QCOMPARE(QString::fromUtf8(exchange(request)), reply + "\r\n");
  }

  void theClientReadsTheDataFolder() {
    // The client returns the reply without its CRLF, so it equals dirReply_ directly.
    QCOMPARE(data::askAccountSetService("127.0.0.1", service_.port(), "dir"), dirReply_);
    QCOMPARE(data::askAccountSetService("127.0.0.1", service_.port(), "bak x"),
             QString("服务器没有设置数据库密码，不能执行此命令。"));
  }

  // A connection that sends nothing must not hold up the service: dir is answered while silent is
  // still open, and silent is later closed without any bytes sent to it.
  void aSilentClientIsCutOffWithoutBlockingOthers() {
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, quint16(service_.port()));
    QVERIFY(silent.waitForConnected(10000));
    // Served while the silent one waits.
    QCOMPARE(data::askAccountSetService("127.0.0.1", service_.port(), "dir"), dirReply_);
    // The service gives up on it (after its one-second limit).
    QVERIFY(silent.state() == QAbstractSocket::UnconnectedState ||
            silent.waitForDisconnected(30000));
    // The service closes without writing a reply.
    QCOMPARE(silent.readAll(), QByteArray());
  }

  // before lists admin commands that must succeed first. status is the expected exit code: 1 for a
  // refused request, 2 for bad usage.
  void administrationRefuses_data() {
    QTest::addColumn<bool>("catalogue");             // start after init-catalogue
    QTest::addColumn<QList<QStringList>>("before");  // commands that succeed first
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    const QList<QStringList> plain;
    QTest::newRow("no catalogue yet")
        << false << plain << QStringList{"create-set", "a"} << 1 << "账套列表不存在";
    QTest::newRow("catalogue twice")
        << true << plain << QStringList{"init-catalogue", "--hosted"} << 1 << "账套列表已存在";
    QTest::newRow("name leaving the folder")
        << true << plain << QStringList{"create-set", "../外面"} << 1 << "账套名称不能包含";
    QTest::newRow("the catalogue's name")
        << true << plain << QStringList{"create-set", "MUTILDB"} << 1 << "系统内置账套";
    QTest::newRow("the template's name")
        << true << plain << QStringList{"create-set", "qmsale.fdb"} << 1 << "系统内置账套";
    QTest::newRow("same name twice")
        << true << QList<QStringList>{{"create-set", "总店"}} << QStringList{"create-set", "总店"}
        << 1 << "该账套文件已存在";
    // Set names are compared without regard to letter case, so SHOP clashes with Shop.
    QTest::newRow("same name, other case")
        << true << QList<QStringList>{{"create-set", "Shop"}} << QStringList{"create-set", "SHOP"}
        << 1 << "该账套文件已存在";
    QTest::newRow("tenant without tenant table")
        << true << plain << QStringList{"create-set", "a", "--tenant", "QUJD"} << 1 << "没有租户表";
    QTest::newRow("unknown command")
        << true << plain << QStringList{"delete-everything"} << 2 << "未知的命令";
    QTest::newRow("service option with a command")
        << true << plain << QStringList{"--port", "1", "list-sets"} << 2 << "用法";
  }

  void administrationRefuses() {
    QFETCH(bool, catalogue);
    QFETCH(QList<QStringList>, before);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, error);
    // data sits inside a fresh parent, so anything written beside the folder would show up in the
    // parent's listing.
    QTemporaryDir parent;
    const QString dir = parent.filePath("data");
    QVERIFY(QDir().mkpath(dir));
    if (catalogue) QVERIFY(copyFolder(initialised_.path(), dir));
    for (const QStringList& b : before) {
      const auto r = DbServiceProcess::admin(dir, b);
      QVERIFY2(r.status == 0, qPrintable(r.err));
    }
    // The snapshot is taken after the preparatory commands, so only the refused command's effect
    // is compared.
    const QStringList filesBefore = QDir(dir).entryList(QDir::Files | QDir::System);
    const auto r = DbServiceProcess::admin(dir, args);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(error), qPrintable(r.err));
    // Nothing was made, in the folder or beside it.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::System), filesBefore);
    QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"data"});
  }

  void administrationFillsAHostedCatalogue() {
    QTemporaryDir dir;
    // keyA owns two sets and keyB one, so the tenant table must hold two rows, not three.
    const QString keyA = "QUFB", keyB = "QkJC";
    for (const QStringList& args :
         QList<QStringList>{{"init-catalogue", "--hosted"},
                            {"create-set", "甲一", "--note", "甲的第一个", "--tenant", keyA},
                            {"create-set", "乙一", "--tenant", keyB},
                            {"create-set", "甲二", "--tenant", keyA},
                            {"create-set", "无主"}}) {
      const auto r = DbServiceProcess::admin(dir.path(), args);
      QVERIFY2(r.status == 0, qPrintable(r.err));
    }
    // The second spelling of the catalogue is the same file.
    const QFileInfo link(dir.filePath("MutilDB.FDB"));
    // MutilDB.FDB is a symlink resolving to Mutildb.FDB, so both spellings open one file.
    QVERIFY(link.isSymLink());
    QCOMPARE(link.canonicalFilePath(), QFileInfo(dir.filePath("Mutildb.FDB")).canonicalFilePath());

    auto catalogue = test::attach(dir.filePath("Mutildb.FDB"));
    db::Transaction tx(*catalogue);
    // LEFT JOIN keeps the set without a tenant, whose UKEY comes back empty; ordering by ID gives
    // creation order.
    db::Statement st = tx.prepare(
        "SELECT a.DBNAME, a.DBPWD, a.DBNOTE, b.UKEY FROM MUTILDBTABLE a "
        "LEFT JOIN ZlCustom b ON b.iID = a.UID ORDER BY a.ID");
    st.execute();
    QStringList rows;
    while (st.next()) {
      // Each DBPWD must be accepted by verifyPassword for 586, so it is compared through the hash
      // check, not as text.
      QVERIFY(verifyPassword("586", st.text(1)));
      rows << st.text(0) + "|" + st.text(2) + "|" + st.text(3);
    }
    // An empty note and a missing tenant both show as empty text.
    QCOMPARE(rows, (QStringList{"甲一|甲的第一个|QUFB", "乙一||QkJC", "甲二||QUFB", "无主||"}));
    QCOMPARE(db::valueToText(tx.scalar("SELECT COUNT(*) FROM ZlCustom")), QString("2"));
    tx.commit();
    catalogue.reset();  // one process at a time opens a file directly

    const auto list = DbServiceProcess::admin(dir.path(), {"list-sets"});
    QCOMPARE(list.status, 0);
    // list-sets prints tab-separated fields with the name first and the tenant key last on the
    // line.
    QVERIFY2(list.out.contains("甲一\t"), qPrintable(list.out));
    QVERIFY(list.out.contains("\tQkJC\n"));

    // Made by root, the files belong to the Firebird server's user.
    const passwd* fb = ::getpwnam("firebird");
    // Ownership is checked only when running as root and a firebird user exists; otherwise the
    // block is skipped.
    if (::geteuid() == 0 && fb) {
      for (const char* f : {"Mutildb.FDB", "甲一.FDB"}) {
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(dir.filePath(f)).constData(), &st), 0);
        QCOMPARE(st.st_uid, fb->pw_uid);
        // Only the owner and the group may read and write: mode 0660.
        QCOMPARE(st.st_mode & 0777, mode_t(0660));
      }
    }
  }
};

QTEST_GUILESS_MAIN(TestConnectService)
#include "tst_connect_service.moc"
