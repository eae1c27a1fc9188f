#include <pwd.h>
#include <unistd.h>

#include <QtEndian>
#include <QtTest>

#include "engine/admin/Backup.h"
#include "engine/admin/ServerBackup.h"
#include "engine/common/Compression.h"
#include "engine/common/ServiceAuth.h"
#include "engine/data/Connect.h"
#include "engine/data/DbServiceProcess.h"
#include "support/DataFixtures.h"
#include "support/FbTestServer.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::admin;
using qm::test::DbServiceProcess;

// "bak" and "DBK" through the real account-set service and a real Firebird
// server on loopback, while a client keeps the account set open.
class TestServerBackup : public QObject {
  Q_OBJECT

  test::FbTestServer server_;
  DbServiceProcess service_;
  QString dataDir_;
  std::unique_ptr<db::Connection> client_;  // a client working on the account set

  QString dbFile() const { return dataDir_ + "/总店.FDB"; }

  QStringList backups() const {
    return QDir(dataDir_ + "/Backup").entryList(QDir::Files | QDir::Hidden);
  }

 private slots:
  void initTestCase() {
    test::prepareProcess();
    QVERIFY2(QFileInfo::exists(DbServiceProcess::program()), "build quillmar-dbservice first");
    QString why;
    if (!server_.start(&why)) QSKIP(qPrintable("no Firebird server for the test: " + why));
    dataDir_ = server_.dataDir() + "/服务";
    QVERIFY(QDir().mkpath(dataDir_));
    if (const passwd* fb = ::getpwnam("firebird"); fb && ::geteuid() == 0)
      QCOMPARE(::chown(QFile::encodeName(dataDir_).constData(), fb->pw_uid, fb->pw_gid), 0);
    auto r = DbServiceProcess::admin(dataDir_, {"init-catalogue"});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    r = DbServiceProcess::admin(dataDir_, {"create-set", "总店"});
    QVERIFY2(r.status == 0, qPrintable(r.err));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ISC_USER", "SYSDBA");
    env.insert("ISC_PASSWORD", server_.password());
    QVERIFY2(service_.start(dataDir_, &why,
                            {"--fb", QStringLiteral("127.0.0.1/%1").arg(server_.port())}, env),
             qPrintable(why));

    db::ConnectParams p = server_.params("服务/总店.FDB");
    client_ = db::Connection::attach(p);
    test::addGoods(*client_, "G1", "服务器上的商品");
  }

  void cleanupTestCase() {
    client_.reset();
    service_.stop();
    server_.stop();
  }

  void bakWithTheRightProofBacksUpOnTheServer() {
    const QString reply =
        RequestServerBackup("127.0.0.1", service_.port(), "总店", server_.password(), 120000);
    QVERIFY2(reply.startsWith(msg::kExitBackupDone), qPrintable(reply));
    const QString file = reply.mid(msg::kExitBackupDone.size());
    QVERIFY(file.startsWith(QFileInfo(dataDir_).canonicalFilePath() + "/Backup/"));
    QTemporaryDir work;
    QVERIFY(DecompressFile(file, work.filePath("copy.fdb")));
    QVERIFY(IsAccountSetFile(work.filePath("copy.fdb")));
    QCOMPARE(test::countRows(*test::attach(work.filePath("copy.fdb")),
                             "SELECT COUNT(*) FROM ZLSPINFO"),
             1);
    // The client works on; the database left backup state.
    test::addGoods(*client_, "G2", "后来的商品");
    QVERIFY(!QFileInfo::exists(dbFile() + ".delta"));
  }

  void wrongOrMissingProofIsRefused_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("secret");
    QTest::newRow("bak, wrong password") << "bak" << "not-the-password";
    QTest::newRow("DBK, wrong password") << "DBK" << "not-the-password";
    QTest::newRow("bak, empty password") << "bak" << "";
  }
  void wrongOrMissingProofIsRefused() {
    QFETCH(QString, command);
    QFETCH(QString, secret);
    const QStringList before = backups();
    if (command == "bak") {
      QCOMPARE(RequestServerBackup("127.0.0.1", service_.port(), "总店", secret, 60000),
               kServiceAuthRefused);
    } else {
      QTemporaryDir work;
      const AdminOutcome r = DownloadServerBackup("127.0.0.1", service_.port(), "总店", secret,
                                                  work.filePath("x.fbz"), {}, 60000);
      QVERIFY(!r.ok);
      QCOMPARE(r.detail, kServiceAuthRefused);
      QVERIFY(!QFileInfo::exists(work.filePath("x.fbz")));
    }
    QCOMPARE(backups(), before);
  }

  void aProofHoldsForItsOwnCommandAndChallengeOnly() {
    const QString challenge = NewServiceChallenge();
    const QString proof = ServiceProofLine("bak总店", challenge, "pw");
    QVERIFY(VerifyServiceProof("bak总店", challenge, proof, "pw"));
    QVERIFY(!VerifyServiceProof("bak分店", challenge, proof, "pw"));
    QVERIFY(!VerifyServiceProof("DBK总店", challenge, proof, "pw"));
    QVERIFY(!VerifyServiceProof("bak总店", NewServiceChallenge(), proof, "pw"));
    QVERIFY(!proof.contains("pw"));
  }

  void namesOutsideTheDataFolderAreRefused() {
    const QStringList before = backups();
    const QString reply =
        RequestServerBackup("127.0.0.1", service_.port(), "../服务/总店", server_.password());
    QVERIFY2(!reply.startsWith(msg::kExitBackupDone), qPrintable(reply));
    QCOMPARE(backups(), before);
  }

  void dbkDownloadsTheAccountSet() {
    QTemporaryDir work;
    const QString target = work.filePath("DBK_总店.fbz");
    qint64 lastDone = 0, lastTotal = 0;
    int steps = 0;
    const QStringList before = backups();
    const AdminOutcome r = DownloadServerBackup(
        "127.0.0.1", service_.port(), "总店", server_.password(), target,
        [&](qint64 done, qint64 total) {
          lastDone = done;
          lastTotal = total;
          ++steps;
          return true;
        },
        120000);
    QVERIFY2(r.ok, qPrintable(r.text()));
    QCOMPARE(r.message, kDownloadDone + target);
    QVERIFY(steps > 1);  // several blocks
    QCOMPARE(lastDone, lastTotal);
    QCOMPARE(QFileInfo(target).size(), lastTotal);
    // The download is the server's account set: the same size and rows.
    // (The server's file itself moves on: the backup lock's own
    // transactions and its end touch a few pages.)
    QVERIFY(DecompressFile(target, work.filePath("copy.fdb")));
    QCOMPARE(QFileInfo(work.filePath("copy.fdb")).size(), QFileInfo(dbFile()).size());
    QVERIFY(IsAccountSetFile(work.filePath("copy.fdb")));
    QCOMPARE(test::countRows(*test::attach(work.filePath("copy.fdb")),
                             "SELECT COUNT(*) FROM ZLSPINFO"),
             2);
    QCOMPARE(test::countRows(*client_, "SELECT COUNT(*) FROM ZLSPINFO"), 2);
    // The service's temporary backup is gone.
    QCOMPARE(backups(), before);
  }
};

QTEST_GUILESS_MAIN(TestServerBackup)
#include "tst_serverbackup.moc"
