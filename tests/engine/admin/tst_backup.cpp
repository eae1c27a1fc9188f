#include <QtEndian>
#include <QtTest>

#include "engine/admin/Backup.h"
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

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
