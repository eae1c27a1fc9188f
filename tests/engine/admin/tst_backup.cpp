#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <QtEndian>
#include <QtTest>
#include <iostream>
#include <thread>

#include "engine/admin/Backup.h"
#include "engine/admin/ServerBackup.h"
#include "engine/common/Compression.h"
#include "support/DataFixtures.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::admin;

// Backups and restores of a local account set on real files: what is
// restored is exactly what was backed up, and a bad source never touches
// the account set.
class TestBackup : public QObject {
  Q_OBJECT

  static QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  static QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  // A program folder with account set "甲" holding goods G1.
  struct Folder {
    test::TestAppDir app;
    QString db;
    Folder() : db(app.accountSetPath("甲")) {
      QFile::copy(test::templatePath(), db);
      QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
      auto conn = test::attach(db);
      test::addGoods(*conn, "G1", "甲商品");
    }
    std::int64_t goods() {
      auto conn = test::attach(db);
      return test::countRows(*conn, "SELECT COUNT(*) FROM ZLSPINFO");
    }
  };

 private slots:
  void initTestCase() { test::prepareProcess(); }

  void backupThenRestoreGivesTheBackedUpFileByteForByte() {
    Folder f;
    const QByteArray backedUp = bytes(f.db);
    const QString fbz = f.app.path() + "Backup/甲.fbz";
    const AdminOutcome b = BackupAccountSet(f.app.path(), "甲", fbz, ExistingBackup::Replace, nullptr);
    QVERIFY2(b.ok, qPrintable(b.text()));
    QCOMPARE(b.message, msg::kBackupDone);
    // Only the backup: no plain copy beside it.
    QCOMPARE(entries(f.app.path() + "Backup"), QStringList{"甲.fbz"});

    {  // work goes on after the backup
      auto conn = test::attach(f.db);
      test::addGoods(*conn, "G2", "后来的商品");
    }
    const QStringList dataBefore = entries(f.app.dataDir());
    const AdminOutcome r = RestoreAccountSet(f.app.path(), "甲", fbz);
    QVERIFY2(r.ok, qPrintable(r.text()));
    QCOMPARE(r.message, msg::kRestoreDone);
    QVERIFY(bytes(f.db) == backedUp);
    QCOMPARE(f.goods(), 1);
    // The replaced file is kept in Backup/ and still holds the later work;
    // no temporary file remains in the data folder.
    QVERIFY(r.path.startsWith(f.app.path() + "Backup/"));
    QCOMPARE(test::countRows(*test::attach(r.path), "SELECT COUNT(*) FROM ZLSPINFO"), 2);
    QCOMPARE(entries(f.app.dataDir()), dataBefore);
    QCOMPARE(entries(f.app.path() + "Backup").size(), 2);
  }

  void restoreFromAPlainDatabaseFile() {
    Folder f;
    const QString other = f.app.path() + "其他.FDB";
    QVERIFY(QFile::copy(test::templatePath(), other));
    QVERIFY(RestoreAccountSet(f.app.path(), "甲", other).ok);
    QCOMPARE(f.goods(), 0);
    QVERIFY(QFileInfo::exists(other));  // the user's file stays where it was
  }

  // An account set of before the tables that opening adds (the report
  // sums) is an account set: its backup restores.
  void anAccountSetOfBeforeTheSumsRestores() {
    Folder f;
    const QString older = f.app.path() + "older.fdb";
    QVERIFY(QFile::copy(test::templatePath(), older));
    QFile(older).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
      auto conn = test::attach(older);
      for (const char* t : {"QMSUMDAY", "QMSUMMONTH", "QMSUMBILL", "QMSUMKEY", "QMSUMSTATE"})
        conn->executeImmediate(QString("DROP TABLE %1").arg(t));
    }
    const AdminOutcome r = RestoreAccountSet(f.app.path(), "甲", older);
    QVERIFY2(r.ok, qPrintable(r.text()));
  }

  void badSourcesFailAndLeaveTheAccountSetAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("not a backup") << "garbage";
    QTest::newRow("truncated backup") << "truncated";
    QTest::newRow("backup of a database that is no account set") << "foreign";
    QTest::newRow("database that is no account set") << "foreign-fdb";
    QTest::newRow("missing file") << "missing";
  }
  void badSourcesFailAndLeaveTheAccountSetAlone() {
    QFETCH(QString, kind);
    Folder f;
    const QString work = f.app.path() + "work/";
    QDir().mkpath(work);
    QString source = work + "x.fbz";
    if (kind == "garbage") {
      QFile g(source);
      QVERIFY(g.open(QIODevice::WriteOnly));
      g.write(QByteArray(5000, 'z'));
    } else if (kind == "truncated") {
      QVERIFY(BackupClosedFile(f.db, work + "full.fbz", ExistingBackup::Refuse).ok);
      const QByteArray full = bytes(work + "full.fbz");
      QFile t(source);
      QVERIFY(t.open(QIODevice::WriteOnly));
      t.write(full.left(full.size() / 2));
    } else if (kind == "foreign" || kind == "foreign-fdb") {
      const QString plain = work + "plain.fdb";
      db::Connection::create({plain})->executeImmediate("CREATE TABLE T (I INTEGER)");
      if (kind == "foreign")
        QVERIFY(BackupClosedFile(plain, source, ExistingBackup::Refuse).ok);
      else
        source = plain;
    } else {
      source = work + "none.fbz";
    }
    const QByteArray before = bytes(f.db);
    const QStringList dataBefore = entries(f.app.dataDir());
    const AdminOutcome r = RestoreAccountSet(f.app.path(), "甲", source);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, kind == "missing" ? msg::kRestoreSourceMissing : msg::kRestoreFailed);
    qInfo().noquote() << kind << "→" << r.text();
    QVERIFY(bytes(f.db) == before);
    QCOMPARE(entries(f.app.dataDir()), dataBefore);
    QVERIFY(entries(f.app.path() + "Backup").isEmpty());
  }

  void backupUnderTheLockOfAnOpenAttachment() {
    Folder f;
    auto conn = test::attach(f.db);
    test::addGoods(*conn, "G2", "乙商品");
    const QString fbz = f.app.path() + "Backup/lock.fbz";
    const AdminOutcome b = BackupAccountSet(f.app.path(), "甲", fbz, ExistingBackup::Refuse, conn.get());
    QVERIFY2(b.ok && b.detail.isEmpty(), qPrintable(b.text()));
    // The attachment works on normally, and the database left backup state.
    test::addGoods(*conn, "G3", "丙商品");
    QVERIFY(!QFileInfo::exists(f.db + ".delta"));
    conn.reset();
    // The copy opens on its own as a normal database with the rows of the
    // moment of the backup.
    const QString copy = f.app.path() + "copy.fdb";
    QVERIFY(DecompressFile(fbz, copy));
    QVERIFY(IsAccountSetFile(copy));
    QCOMPARE(test::countRows(*test::attach(copy), "SELECT COUNT(*) FROM ZLSPINFO"), 2);
  }

  void anExistingBackupIsReplacedOrRefused() {
    Folder f;
    const QString fbz = f.app.path() + "Backup/same.fbz";
    QVERIFY(BackupClosedFile(f.db, fbz, ExistingBackup::Refuse).ok);
    const QByteArray first = bytes(fbz);
    // Two exit backups in the same second: the second fails, the first stays.
    const AdminOutcome again = BackupClosedFile(f.db, fbz, ExistingBackup::Refuse);
    QVERIFY(!again.ok);
    QVERIFY(bytes(fbz) == first);
    QVERIFY(BackupClosedFile(f.db, fbz, ExistingBackup::Replace).ok);
  }

  // The exit backup's name may already be taken by a link planted in the
  // backup folder: the backup fails at its target and the file the link
  // names is untouched.
  void theExitBackupNeverWritesThroughALink_data() {
    QTest::addColumn<int>("existing");
    QTest::newRow("exit backup (refuse)") << int(ExistingBackup::Refuse);
    QTest::newRow("menu backup (replace)") << int(ExistingBackup::Replace);
  }
  void theExitBackupNeverWritesThroughALink() {
    QFETCH(int, existing);
    Folder f;
    const QString victim = f.app.accountSetPath("丁");
    QVERIFY(QFile::copy(test::templatePath(), victim));
    const QByteArray before = bytes(victim);
    QVERIFY(QDir().mkpath(f.app.path() + "Backup"));
    const QString target = f.app.path() + "Backup/2024-03-05 07_08_09.fbz";
    QVERIFY(QFile::link(victim, target));
    const AdminOutcome o = BackupAccountSet(f.app.path(), "甲", target,
                                            ExistingBackup(existing), nullptr);
    QVERIFY(!o.ok);
    QVERIFY2(o.detail.contains("符号链接"), qPrintable(o.text()));
    QVERIFY(bytes(victim) == before);
    QVERIFY(QFileInfo(target).isSymLink());
  }

  // A cloud download whose peer answers with something that is no length,
  // or stops in the middle of the transfer: the client still ends with
  // "END", so that the service drops its copy, and writes nothing.
  void theDownloadEndsWithEndOnEveryPath_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("firstBlock");
    QTest::newRow("answer is not a number") << QByteArray("账套不存在") << QByteArray();
    QTest::newRow("transfer stops") << QByteArray("100000") << QByteArray(1000, 'x');
  }
  void theDownloadEndsWithEndOnEveryPath() {
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, firstBlock);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    QCOMPARE(::listen(listener, 1), 0);
    socklen_t len = sizeof at;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len);
    QByteArray heard;
    // The peer: answers the command at once (no challenge), then reads
    // whatever comes until the client closes.
    std::thread peer([&] {
      const int c = ::accept(listener, nullptr, nullptr);
      if (c < 0) return;
      timeval tv{5, 0};
      ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      char buf[4096];
      auto readSome = [&] {
        const ssize_t n = ::read(c, buf, sizeof buf);
        if (n > 0) heard.append(buf, n);
        return n;
      };
      while (!heard.contains('\n') && readSome() > 0) {
      }
      const QByteArray reply = answer + "\r\n" + firstBlock;
      ::write(c, reply.constData(), size_t(reply.size()));
      while (readSome() > 0) {
      }
      ::close(c);
    });
    QTemporaryDir work;
    const QString target = work.filePath("DBK.fbz");
    AdminOutcome r;
    try {
      r = DownloadServerBackup("127.0.0.1", ntohs(at.sin_port), "总店", "pw", target, {}, 1500);
    } catch (const std::exception& e) {
      r.message = QString::fromUtf8(e.what());
    }
    peer.join();
    ::close(listener);
    QVERIFY(!r.ok);
    QVERIFY2(heard.endsWith("END\r\n"), heard.constData());
    QVERIFY(QDir(work.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
  }

  // Another program writes to the account set while it is restored: every
  // write it commits is kept, in the copy kept of the replaced file or in the
  // account set itself (the restore then refused). Either the writer came
  // first and the restore is refused, or the restore came first and the
  // writer cannot open the account set.
  void aRestoreKeepsEveryOtherProgramOut_data() {
    QTest::addColumn<bool>("writerFirst");
    QTest::newRow("writer already at work") << true;
    QTest::newRow("writer starts during the restore") << false;
  }
  void aRestoreKeepsEveryOtherProgramOut() {
    QFETCH(bool, writerFirst);
    Folder f;
    const QString fbz = f.app.path() + "Backup/before.fbz";
    QVERIFY(BackupClosedFile(f.db, fbz, ExistingBackup::Refuse).ok);
    QProcess writer;
    QString firstLine;
    auto startWriter = [&] {
      writer.start(QCoreApplication::applicationFilePath(), {"--writer", f.db});
      // Its first line: a committed row, or why it could not open the file.
      while (!writer.canReadLine() && writer.waitForReadyRead(30000)) {
      }
      firstLine = QString::fromUtf8(writer.readLine()).trimmed();
    };
    if (writerFirst) {
      startWriter();
      QCOMPARE(firstLine, QString("1"));
    }
    const AdminOutcome r = RestoreAccountSet(f.app.path(), "甲", fbz, [&](qint64, qint64) {
      if (writer.state() == QProcess::NotRunning) startWriter();
      return true;
    });
    QTest::qWait(300);  // the writer goes on, if it can
    writer.write("stop\n");
    QVERIFY(writer.state() == QProcess::NotRunning || writer.waitForFinished(30000));
    const QStringList lines =
        QString(firstLine + '\n' + QString::fromUtf8(writer.readAllStandardOutput())).split('\n');
    std::int64_t committed = 0;
    for (const QString& l : lines) {
      bool isNumber = false;
      const std::int64_t n = l.trimmed().toLongLong(&isNumber);
      if (isNumber) committed = n;
    }
    qInfo().noquote() << "restore:" << r.text() << "| writer:" << firstLine << committed;
    const QString written = "SELECT COUNT(*) FROM ZLTYPE WHERE TYPE = 99";
    const std::int64_t inSet = test::countRows(*test::attach(f.db), written);
    const std::int64_t inKept =
        r.ok && !r.path.isEmpty() ? test::countRows(*test::attach(r.path), written) : 0;
    QCOMPARE(inSet + inKept, committed);
    if (writerFirst) {
      QVERIFY(!r.ok);
      QCOMPARE(r.message, msg::kRestoreReplaceFailed);
      QVERIFY(committed > 1);
    } else {
      QVERIFY2(r.ok, qPrintable(r.text()));
      QCOMPARE(committed, 0);
    }
  }

  void namesOfBackups() {
    QCOMPARE(MenuBackupPath("/b/x"), QString("/b/x.fbz"));
    QCOMPARE(MenuBackupPath("/b/x.fbz"), QString("/b/x.fbz"));
    QCOMPARE(MenuBackupPath("/b/x.FDB"), QString("/b/x.fbz"));
    const QDateTime at(QDate(2024, 3, 5), QTime(7, 8, 9));
    QCOMPARE(ExitBackupPath("/app/", "", at).path, QString("/app/Backup/2024-03-05 07_08_09.fbz"));
    QTemporaryDir dir;
    QCOMPARE(ExitBackupPath("/app/", dir.path(), at).path,
             dir.path() + "/2024-03-05 07_08_09.fbz");
    const ExitBackupTarget missing = ExitBackupPath("/app/", dir.path() + "/无", at);
    QVERIFY(missing.path.isEmpty());
    QCOMPARE(missing.problem, msg::kExitDirMissing);
  }

  void theHeaderMendTouchesOnlyTheBackupState() {
    QByteArray page(64, '\0');
    page[0] = 1;                                       // header page
    qToLittleEndian<quint16>(0x0412, page.data() + 42);  // stalled + other flags
    QByteArray other = page;
    admin::detail::ClearBackupState(page.data(), 0, page.size());
    QCOMPARE(qFromLittleEndian<quint16>(page.constData() + 42), quint16(0x0012));
    QCOMPARE(page.mid(0, 42), other.mid(0, 42));
    admin::detail::ClearBackupState(other.data(), 8192, other.size());  // not the file's start
    QCOMPARE(qFromLittleEndian<quint16>(other.constData() + 42), quint16(0x0412));
  }
};

// The other program of aRestoreKeepsEveryOtherProgramOut: opens the
// account set, then commits one row at a time, printing how many it has
// committed, until it reads a line or ten seconds pass.
static int runWriter(const QString& dbFile) {
  test::prepareProcess();
  std::unique_ptr<db::Connection> conn;
  try {
    conn = test::attach(dbFile);
  } catch (const db::DbError& e) {
    std::cout << "refused: " << e.text().toStdString() << std::endl;
    return 3;
  }
  ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
  QElapsedTimer since;
  since.start();
  for (int n = 1; since.elapsed() < 10000; ++n) {
    try {
      db::inTransaction(*conn, [&](db::Transaction& tx) {
        tx.exec("INSERT INTO ZLTYPE (TYPENAME, TYPE) VALUES (?, 99)", {QString("w%1").arg(n)});
      });
    } catch (const db::DbError& e) {
      std::cout << "failed: " << e.text().toStdString() << std::endl;
      return 4;
    }
    std::cout << n << std::endl;
    char c;
    if (::read(0, &c, 1) > 0) break;
    QThread::msleep(20);
  }
  return 0;
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 3 && QByteArray(argv[1]) == "--writer") return runWriter(QString::fromLocal8Bit(argv[2]));
  TestBackup tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}
#include "tst_backup.moc"
