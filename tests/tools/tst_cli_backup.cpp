#include <sys/stat.h>

#include <csignal>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "engine/common/Compression.h"
#include "engine/db/Database.h"
#include "support/CliProcess.h"
#include "support/TestAccountSet.h"

// quillmar-cli backup and restore as a scheduled job runs them, against what
// a careless or hostile neighbour leaves in the way: links, foreign files,
// an open umask.
class TestCliBackup : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  qm::test::CliRun cli(const QStringList& args) { return qm::test::runCli(dir_.path(), args); }
  QString path(const QString& name) const { return dir_.filePath(name); }

  static QByteArray bytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static unsigned mode(const QString& file) {
    struct stat st {};
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
  }
  static void write(const QString& file, const QByteArray& content) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  // What the program leaves in data/ besides the account sets and lists.
  QStringList leftovers() const {
    return QDir(path("data")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
        .filter(QRegularExpression("^\\.|\\.tmp$|restore|check"));
  }
  // quillmar-cli with a deadline of its own: a run that hangs is killed
  // and reported as -1.
  qm::test::CliRun cliWithin(const QStringList& args, int ms) {
    QProcess p;
    p.setProgram(QString::fromLocal8Bit(qgetenv("QUILLMAR_BINARY_DIR")) + "/tools/quillmar-cli");
    p.setArguments(QStringList{"--appdir", dir_.path()} + args);
    p.start();
    if (!p.waitForFinished(ms)) {
      p.kill();
      p.waitForFinished();
      return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

 private slots:
  void initTestCase() {
    qm::test::prepareProcess();
    ::umask(022);  // files made without an explicit mode would be world-readable
    QCOMPARE(cli({"init"}).status, 0);
    QCOMPARE(cli({"create-set", "甲"}).status, 0);
    QCOMPARE(cli({"create-set", "丁"}).status, 0);
  }

  // A backup's target that is not a backup of ours is never written: not
  // through a link to another account set, not over a file of the user.
  void aBackupNeverDestroysWhatIsAtItsName_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to another account set") << "link";
    QTest::newRow("link to a name that does not exist") << "dangling";
    QTest::newRow("a file that is no backup") << "foreign";
  }
  void aBackupNeverDestroysWhatIsAtItsName() {
    QFETCH(QString, kind);
    const QString target = path("nightly-" + kind + ".fbz");
    const QString victim = path("data/丁.FDB");
    const QByteArray before = bytes(victim);
    if (kind == "link") QVERIFY(QFile::link(victim, target));
    if (kind == "dangling") QVERIFY(QFile::link(path("elsewhere.FDB"), target));
    if (kind == "foreign") write(target, "the user's own notes");
    const QByteArray targetBefore = kind == "foreign" ? bytes(target) : QByteArray();

    const qm::test::CliRun r = cli({"backup", "甲", target});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("备份失败。"), qPrintable(r.err));
    QVERIFY(bytes(victim) == before);
    if (kind == "foreign") {
      QVERIFY(bytes(target) == targetBefore);
    } else {
      QVERIFY(QFileInfo(target).isSymLink());
      QVERIFY(!QFileInfo::exists(path("elsewhere.FDB")));
    }
    // The account set still opens.
    QCOMPARE(cli({"query", "丁", "SELECT COUNT(*) FROM ZLUSERINFO"}).status, 0);
  }

  // An earlier backup of that name is replaced, as a nightly job expects.
  void anEarlierBackupIsReplaced() {
    const QString target = path("again.fbz");
    QCOMPARE(cli({"backup", "甲", target}).status, 0);
    const qm::test::CliRun r = cli({"backup", "甲", target});
    QVERIFY2(r.status == 0, qPrintable(r.err));
  }

  // Files that are databases but no account set of ours are refused before
  // anything changes: one that has only the table names (every command
  // would fail on it), one that lacks a column, and one whose ON CONNECT
  // trigger never ends (the restore must not hang on it). No temporary file
  // is left in data/.
  void aRestoreRefusesWhatIsNoAccountSet_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("the tables' names only") << "names";
    QTest::newRow("a column missing") << "column";
    QTest::newRow("an ON CONNECT trigger that never ends") << "trigger";
  }
  void aRestoreRefusesWhatIsNoAccountSet() {
    QFETCH(QString, kind);
    QTemporaryDir work;
    const QString source = work.filePath("candidate.fdb");
    {
      std::unique_ptr<qm::db::Connection> conn;
      if (kind == "names") {
        conn = qm::db::Connection::create({source});
        for (const char* t : {"ZLUSERINFO", "ZLSPINFO", "ZLCUSTOM", "BUSBILL", "BUSBILL_2",
                              "STOCKINFO"})
          conn->executeImmediate(QString("CREATE TABLE %1 (X INTEGER)").arg(t));
      } else {
        QVERIFY(QFile::copy(path("data/丁.FDB"), source));
        QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner));
        conn = qm::db::Connection::attach({source});
        if (kind == "column") conn->executeImmediate("ALTER TABLE ZLCKINFO DROP CKNOTE");
        else
          conn->executeImmediate(
              "CREATE TRIGGER ENDLESS ON CONNECT AS DECLARE I INTEGER = 0; "
              "BEGIN WHILE (1 = 1) DO I = I + 1; END");
      }
    }
    const QByteArray before = bytes(path("data/甲.FDB"));
    const qm::test::CliRun r = cliWithin({"restore", "甲", source}, 30000);
    QVERIFY2(r.status == 1, qPrintable(QString("status %1: %2").arg(r.status).arg(r.err)));
    QVERIFY2(r.err.contains("恢复失败。"), qPrintable(r.err));
    QCOMPARE(leftovers(), QStringList());
    QVERIFY(bytes(path("data/甲.FDB")) == before);
    const qm::test::CliRun q = cli({"query", "甲", "SELECT COUNT(*) FROM ZLSPINFO"});
    QVERIFY2(q.status == 0, qPrintable(q.err));
  }

  // An account set that no longer opens (a disk fault tore it) is restored
  // from its backup; the message says the old file was damaged, not that
  // it is in use.
  void aDamagedAccountSetIsRestorable() {
    const QString fbz = path("before-damage.fbz");
    QCOMPARE(cli({"backup", "甲", fbz}).status, 0);
    QFile db(path("data/甲.FDB"));
    QVERIFY(db.open(QIODevice::ReadWrite));
    db.write(QByteArray(32768, '\xEE'));  // the header pages are gone
    db.close();
    const qm::test::CliRun r = cli({"restore", "甲", fbz});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("数据恢复成功") && r.out.contains("已损坏"), qPrintable(r.out));
    QVERIFY(!r.out.contains("占用") && !r.err.contains("占用"));
    QCOMPARE(cli({"query", "甲", "SELECT COUNT(*) FROM ZLSPINFO"}).status, 0);
    QCOMPARE(leftovers(), QStringList());
  }

  // SIGTERM or SIGINT ends a run after Firebird attached (the client
  // library takes both signals when it attaches): a long statement is
  // cancelled, a restore stops and removes its temporary files, the
  // account set stays as it was, and the status says which signal ended it.
  void aSignalEndsTheRunCleanly_data() {
    QTest::addColumn<QString>("work");
    QTest::addColumn<int>("signal");
    QTest::newRow("long query, SIGTERM") << "query" << int(SIGTERM);
    QTest::newRow("restore, SIGINT") << "restore" << int(SIGINT);
  }
  void aSignalEndsTheRunCleanly() {
    QFETCH(QString, work);
    QFETCH(int, signal);
    QTemporaryDir scratch;
    QStringList args;
    if (work == "query") {
      args = {"query", "甲",
              "SELECT COUNT(*) FROM RDB$FIELDS a, RDB$FIELDS b, RDB$FIELDS c, RDB$FIELDS d"};
    } else {
      // A backup whose unpacking takes a while: 256 MB of zeros.
      const QString fbz = scratch.filePath("big.fbz");
      QByteArray zeros(256 * 1024 * 1024, '\0');
      QVERIFY(qm::CompressStream(zeros));
      write(fbz, zeros);
      args = {"restore", "甲", fbz};
    }
    const QByteArray before = bytes(path("data/甲.FDB"));
    QProcess p;
    p.setProgram(QString::fromLocal8Bit(qgetenv("QUILLMAR_BINARY_DIR")) + "/tools/quillmar-cli");
    p.setArguments(QStringList{"--appdir", dir_.path()} + args);
    p.start();
    QVERIFY(p.waitForStarted());
    // Under way: the restore's temporary file exists, the query runs.
    QDeadlineTimer deadline(60000);
    if (work == "restore") {
      while (leftovers().isEmpty() && !deadline.hasExpired() && p.state() == QProcess::Running)
        QThread::msleep(5);
      QVERIFY2(!leftovers().isEmpty(), "the restore ended before it could be interrupted");
    } else {
      QTest::qWait(2500);
    }
    QCOMPARE(p.state(), QProcess::Running);
    ::kill(pid_t(p.processId()), signal);
    const bool ended = p.waitForFinished(20000);
    if (!ended) {
      p.kill();
      p.waitForFinished();
    }
    QVERIFY2(ended, "the run went on after the signal");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 128 + signal);
    QCOMPARE(leftovers(), QStringList());
    // (A query's attachment touches the header; a restore touches nothing.)
    if (work == "restore") QVERIFY(bytes(path("data/甲.FDB")) == before);
    QCOMPARE(cli({"query", "甲", "SELECT COUNT(*) FROM ZLSPINFO"}).status, 0);
  }

  // backup --verify makes the check a restore would make, without one.
  void aBackupIsVerified() {
    const QString good = path("verify.fbz");
    QCOMPARE(cli({"backup", "甲", good}).status, 0);
    qm::test::CliRun r = cli({"backup", "--verify", good});
    QVERIFY2(r.status == 0 && r.out.contains("备份文件完好"), qPrintable(r.out + r.err));
    const QByteArray whole = bytes(good);
    write(path("cut.fbz"), whole.left(whole.size() / 2));
    r = cli({"backup", "--verify", path("cut.fbz")});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("备份文件不能使用"), qPrintable(r.err));
    QTemporaryDir work;
    qm::db::Connection::create({work.filePath("plain.fdb")})
        ->executeImmediate("CREATE TABLE ZLSPINFO (X INTEGER)");
    QVERIFY(qm::CompressFile(work.filePath("plain.fdb"), path("foreign.fbz")));
    r = cli({"backup", "--verify", path("foreign.fbz")});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("缺少表"), qPrintable(r.err));
  }

  // Backups, restored account sets and the kept copies have the account
  // sets' mode (rw-rw----), whatever the umask.
  void filesHaveTheAccountSetsMode() {
    QCOMPARE(mode(path("data/甲.FDB")), 0660u);
    const QString fbz = path("mode.fbz");
    QCOMPARE(cli({"backup", "甲", fbz}).status, 0);
    QCOMPARE(mode(fbz), 0660u);
    const qm::test::CliRun r = cli({"restore", "甲", fbz});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(mode(path("data/甲.FDB")), 0660u);
    const QStringList kept =
        QDir(path("Backup")).entryList({"甲*恢复前*"}, QDir::Files, QDir::Name);
    QVERIFY(!kept.isEmpty());
    for (const QString& k : kept) QCOMPARE(mode(path("Backup/" + k)), 0660u);
  }
};

QTEST_GUILESS_MAIN(TestCliBackup)
#include "tst_cli_backup.moc"
