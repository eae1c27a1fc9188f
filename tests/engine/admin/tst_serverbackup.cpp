#include <pwd.h>
#include <unistd.h>

#include <QSslCertificate>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>
#include <thread>

#include "engine/admin/Backup.h"
#include "engine/admin/ServerBackup.h"
#include "engine/common/Compression.h"
#include "engine/common/ServiceAuth.h"
#include "engine/data/Connect.h"
#include "engine/data/DbServiceProcess.h"
#include "engine/data/ServiceChannel.h"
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

  // The service's resident memory in KiB (VmRSS of /proc).
  qint64 serviceMemory() const {
    QFile status(QString("/proc/%1/status").arg(service_.pid()));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
  }

  // 0 normal, 1 under the backup lock.
  static std::int64_t backupState(db::Connection& conn) {
    return test::countRows(conn, "SELECT MON$BACKUP_STATE FROM MON$DATABASE");
  }

  AdminOutcome download(const QString& target, const QString& name = "总店") {
    try {
      return DownloadServerBackup("127.0.0.1", service_.port(), name, server_.password(), target,
                                  {}, 120000);
    } catch (const std::exception& e) {
      return {false, QString::fromUtf8(e.what()), {}, {}};
    }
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

  // Before a client has proved who it is, the service says nothing about
  // which account sets exist: a database user's wrong proof gets the same
  // answer for an account set that exists and for one that does not.
  void nothingIsToldBeforeTheProof_data() {
    QTest::addColumn<QString>("user");
    QTest::newRow("unknown user") << "NOBODY";
    QTest::newRow("SYSDBA") << "SYSDBA";
  }
  void nothingIsToldBeforeTheProof() {
    QFETCH(QString, user);
    const data::ServiceEndpoint at{"127.0.0.1", service_.port(), "not-the-password", user};
    const QString present = RequestServerBackup(at, "总店", 60000);
    const QString absent = RequestServerBackup(at, "没有这个账套", 60000);
    QCOMPARE(present, kServiceAuthRefused);
    QCOMPARE(absent, present);
    QTemporaryDir work;
    const AdminOutcome d1 = DownloadServerBackup(at, "总店", work.filePath("a.fbz"), {}, 60000);
    const AdminOutcome d2 =
        DownloadServerBackup(at, "没有这个账套", work.filePath("b.fbz"), {}, 60000);
    QCOMPARE(d1.detail, kServiceAuthRefused);
    QCOMPARE(d2.detail, d1.detail);
  }

  // A proved client that sends thousands of transfer requests and never
  // reads the blocks does not make the service hold them all: it reads the
  // next request only when the block before has gone out, and goes on
  // serving others.
  void aClientThatNeverReadsCannotExhaustTheService() {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(service_.port()));
    QVERIFY(s.waitForConnected(10000));
    auto readLine = [&] {
      while (!s.canReadLine() && s.waitForReadyRead(60000)) {
      }
      return QString::fromUtf8(s.readLine()).trimmed();
    };
    const QString command = "DBK总店";
    s.write((command + "\r\n").toUtf8());
    const QString challenge = readLine();
    s.write((ServiceProofLine(command, challenge, server_.password()) + "\r\n").toUtf8());
    bool isNumber = false;
    readLine().toLongLong(&isNumber);
    QVERIFY(isNumber);
    const qint64 before = serviceMemory();
    QVERIFY(before > 0);
    // Never read from here on: the service's answers pile up in the
    // network first, then wherever the service keeps them.
    s.setReadBufferSize(1);
    QByteArray requests;
    for (int i = 0; i < 5000; ++i) requests += "0\r\n";
    s.write(requests);
    s.waitForBytesWritten(10000);
    QTest::qWait(3000);
    const qint64 after = serviceMemory();
    qInfo() << "service memory (KiB) before" << before << "after" << after;
    QVERIFY2(after - before < 64 * 1024, qPrintable(QString("%1 KiB more").arg(after - before)));
    // Others are still served.
    QTcpSocket other;
    other.connectToHost(QHostAddress::LocalHost, quint16(service_.port()));
    QVERIFY(other.waitForConnected(10000));
    other.write("dir\r\n");
    while (!other.canReadLine() && other.waitForReadyRead(10000)) {
    }
    QCOMPARE(QString::fromUtf8(other.readLine()).trimmed(),
             QFileInfo(dataDir_).canonicalFilePath() + "/");
    s.abort();
  }

  // Several downloads of the same account set at once all succeed, one
  // after the other on the server, and none meets the engine's backup
  // state.
  void parallelDownloadsOfOneAccountSet() {
    QTemporaryDir work;
    constexpr int kClients = 3;
    std::vector<AdminOutcome> results(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
      clients.emplace_back(
          [&, i] { results[size_t(i)] = download(work.filePath(QString("p%1.fbz").arg(i))); });
    for (std::thread& t : clients) t.join();
    for (const AdminOutcome& r : results) QVERIFY2(r.ok, qPrintable(r.text()));
    QCOMPARE(backupState(*client_), 0);
  }

  // A backup that died between BEGIN and END BACKUP leaves the account set
  // in backup state: the next download ends it and succeeds.
  void aBackupStateLeftByACrashIsEnded() {
    client_->executeImmediate("ALTER DATABASE BEGIN BACKUP");
    QCOMPARE(backupState(*client_), 1);
    QTemporaryDir work;
    const AdminOutcome r = download(work.filePath("after-crash.fbz"));
    QVERIFY2(r.ok, qPrintable(r.text()));
    QCOMPARE(backupState(*client_), 0);
  }

  // The download's target is never written through a link.
  void aDownloadNeverWritesThroughALink() {
    QTemporaryDir work;
    const QString victim = work.filePath("丁.FDB");
    QVERIFY(QFile::copy(test::templatePath(), victim));
    const QString target = work.filePath("DBK_总店.fbz");
    QVERIFY(QFile::link(victim, target));
    const QByteArray before = [&] {
      QFile f(victim);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const AdminOutcome r = download(target);
    QVERIFY(!r.ok);
    QFile f(victim);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == before);
    QVERIFY(QFileInfo(target).isSymLink());
  }

  // systemctl stop sends SIGTERM: the service ends at once, after Firebird
  // attached in it, with the status that says so.
  void aTerminationSignalStopsTheService() {
    DbServiceProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ISC_USER", "SYSDBA");
    env.insert("ISC_PASSWORD", server_.password());
    QString why;
    QVERIFY2(second.start(dataDir_, &why,
                          {"--fb", QStringLiteral("127.0.0.1/%1").arg(server_.port())}, env),
             qPrintable(why));
    const QString reply =
        RequestServerBackup("127.0.0.1", second.port(), "总店", server_.password(), 120000);
    QVERIFY2(reply.startsWith(msg::kExitBackupDone), qPrintable(reply));
    QCOMPARE(second.signalAndWait(SIGTERM, 15000), 143);
  }

  // The service with a certificate speaks TLS only; a client that pins
  // the certificate downloads over it, a client pinning another one sends
  // nothing, and a service that would listen beyond this machine without a
  // certificate does not start.
  void theServiceSpeaksTlsWithItsCertificate() {
    QTemporaryDir keys;
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                              "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                              keys.filePath("key.pem"), "-out", keys.filePath("cert.pem"), "-days",
                              "2", "-subj", "/CN=quillmar-test"});
    QVERIFY(openssl.waitForFinished(60000));
    QCOMPARE(openssl.exitCode(), 0);
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(keys.filePath("cert.pem"));
    QCOMPARE(certs.size(), 1);
    const QString pin =
        QString::fromLatin1(certs.first().digest(QCryptographicHash::Sha256).toHex(':'));

    DbServiceProcess tls;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ISC_USER", "SYSDBA");
    env.insert("ISC_PASSWORD", server_.password());
    QString why;
    QVERIFY2(tls.start(dataDir_, &why,
                       {"--fb", QStringLiteral("127.0.0.1/%1").arg(server_.port()), "--tls-cert",
                        keys.filePath("cert.pem"), "--tls-key", keys.filePath("key.pem")},
                       env),
             qPrintable(why));
    struct Unpin {
      ~Unpin() { data::setServiceCertificatePin({}); }
    } unpin;
    QTemporaryDir work;
    auto downloadFrom = [&](const QString& target) {
      try {
        return DownloadServerBackup("127.0.0.1", tls.port(), "总店", server_.password(), target,
                                    {}, 120000);
      } catch (const std::exception& e) {
        return AdminOutcome{false, QString::fromUtf8(e.what()), {}, {}};
      }
    };
    // A plain client gets nothing from it.
    data::setServiceCertificatePin({});
    QVERIFY(!downloadFrom(work.filePath("plain.fbz")).ok);
    QVERIFY(!QFileInfo::exists(work.filePath("plain.fbz")));
    // Another certificate pinned: refused before anything is sent.
    data::setServiceCertificatePin(QString(64, 'a'));
    const AdminOutcome wrong = downloadFrom(work.filePath("wrong.fbz"));
    QVERIFY(!wrong.ok);
    QVERIFY2(wrong.text().contains("证书指纹"), qPrintable(wrong.text()));
    // The pinned certificate (as openssl prints it, with colons).
    data::setServiceCertificatePin(pin);
    const AdminOutcome r = downloadFrom(work.filePath("tls.fbz"));
    QVERIFY2(r.ok, qPrintable(r.text()));
    QVERIFY(DecompressFile(work.filePath("tls.fbz"), work.filePath("tls.fdb")));
    QVERIFY(IsAccountSetFile(work.filePath("tls.fdb")));

    // Beyond loopback only with a certificate (the address is never bound).
    DbServiceProcess open;
    QVERIFY(!open.start(dataDir_, &why, {"--bind", "192.0.2.1"}, env));
    QVERIFY2(why.contains("--tls-cert"), qPrintable(why));
  }

  void plainConnectionsOnlyToThisMachine() {
    QVERIFY(!data::serviceNeedsTls("127.0.0.1", {}));
    QVERIFY(!data::serviceNeedsTls("127.8.9.1", {}));
    QVERIFY(!data::serviceNeedsTls("localhost", {}));
    QVERIFY(!data::serviceNeedsTls("::1", {}));
    QVERIFY(data::serviceNeedsTls("127.0.0.1", "ab"));
    QVERIFY(data::serviceNeedsTls("192.168.1.10", {}));
    QVERIFY(data::serviceNeedsTls("cloud.example.com", {}));
    QCOMPARE(data::normalisedCertificatePin("AB:cd 01"), QString("abcd01"));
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
