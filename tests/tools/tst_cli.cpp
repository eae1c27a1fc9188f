#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include "engine/db/Database.h"

// The command-line tool as a user runs it: a separate process on a fresh
// program folder, judged by its output and exit status.
class TestCli : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  struct Run {
    int status = -1;
    QString out, err;
  };

  Run cli(const QStringList& args, const QProcessEnvironment& env = {}) {
    QProcess p;
    if (!env.isEmpty()) p.setProcessEnvironment(env);
    p.setProgram(QString::fromLocal8Bit(qgetenv("QUILLMAR_BINARY_DIR")) +
                 "/tools/quillmar-cli");
    p.setArguments(QStringList{"--appdir", dir_.path()} + args);
    p.start();
    if (!p.waitForFinished(120000)) {
      p.kill();
      return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

 private slots:
  void initCreatesTheProgramFolder() {
    Run r = cli({"init"});
    QCOMPARE(r.status, 0);
    for (const char* f : {"data/MUTILDB.FDB", "data/qmSale.FDB", "SysSet.ini", "Backup", "GridDB"})
      QVERIFY2(QFileInfo::exists(dir_.filePath(f)), f);
    // A second init leaves everything as it is.
    QDateTime before = QFileInfo(dir_.filePath("data/qmSale.FDB")).lastModified();
    QCOMPARE(cli({"init"}).status, 0);
    QCOMPARE(QFileInfo(dir_.filePath("data/qmSale.FDB")).lastModified(), before);
  }

  void createAndListAccountSets() {
    Run r = cli({"create-set", "测试账套", "--note", "第一个 😀"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains("建立账套成功。"));
    QVERIFY(QFileInfo::exists(dir_.filePath("data/测试账套.FDB")));

    r = cli({"create-set", "测试账套"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("该账套文件已存在，请重新输入。"), qPrintable(r.err));

    r = cli({"create-set", "../outside"});
    QCOMPARE(r.status, 1);
    QVERIFY(!QFileInfo::exists(dir_.filePath("outside.FDB")));

    r = cli({"list-sets"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out.count("测试账套\t"), 1);
    QVERIFY(r.out.contains("第一个 😀"));
  }

  void schemaAndQuery() {
    Run r = cli({"schema", "测试账套"});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains("\nBUSBILL_2.SPQTY NUMERIC(18,4)\n"), qPrintable(r.out.left(400)));
    QVERIFY(r.out.contains("\nZLSPINFO.SPSTATE BOOLEAN\n"));

    r = cli({"query", "测试账套", "SELECT USERCODE, USESTATE FROM ZLUSERINFO"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QString("USERCODE\tUSESTATE\nadmin\t1\n"));
  }

  // The engine's lock folder is the user's own: what another user prepared
  // in its place is refused before the engine writes anything there.
  void lockFolderOfAnotherIsRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("own, fresh") << "fresh";
    QTest::newRow("link to the victim's folder") << "link";
    QTest::newRow("folder open to everyone") << "open";
  }

  void lockFolderOfAnotherIsRefused() {
    QFETCH(QString, kind);
    QTemporaryDir runtime, victim;
    QFile own(victim.filePath("own.txt"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("mine");
    own.close();
    const QString place = runtime.filePath("quillmar");
    if (kind == "link") QVERIFY(QFile::link(victim.path(), place));
    if (kind == "open") {
      QVERIFY(QDir().mkpath(place + "/fb"));
      QVERIFY(QFile::setPermissions(place, QFileDevice::Permissions(0x7777)));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("FIREBIRD_LOCK");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("TMPDIR", runtime.path());
    Run r = cli({"query", "测试账套", "SELECT COUNT(*) FROM ZLUSERINFO"}, env);
    if (kind == "fresh") {
      QCOMPARE(r.status, 0);
      QVERIFY(QFileInfo(place + "/fb").isDir());
      QCOMPARE(QFileInfo(place).permissions() & 0x0077, QFileDevice::Permissions());
      return;
    }
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("锁文件夹") && r.err.contains(place), qPrintable(r.err));
    QCOMPARE(QDir(victim.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"own.txt"});
  }

  // A generator moved by a "read-only" query stays moved (generators are
  // outside transactions): such queries are refused and the generator stays.
  void queryCannotMoveAGenerator_data() {
    QTest::addColumn<QString>("select");
    QTest::newRow("gen_id") << "GEN_ID(%1, 1000)";
    QTest::newRow("gen_id backwards") << "gen_id(%1, -5)";
    QTest::newRow("next value for") << "NEXT VALUE FOR %1";
  }

  void queryCannotMoveAGenerator() {
    QFETCH(QString, select);
    Run r = cli({"query", "测试账套",
                 "SELECT FIRST 1 TRIM(RDB$GENERATOR_NAME) FROM RDB$RELATION_FIELDS "
                 "WHERE RDB$GENERATOR_NAME IS NOT NULL ORDER BY RDB$RELATION_NAME"});
    QCOMPARE(r.status, 0);
    const QString generator = r.out.section('\n', 1, 1);
    QVERIFY2(!generator.isEmpty(), qPrintable(r.out));
    const QStringList readIt{"query", "测试账套",
                             QString("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(generator)};
    const Run before = cli(readIt);
    QCOMPARE(before.status, 0);
    r = cli({"query", "测试账套",
             QString("SELECT %1 FROM RDB$DATABASE").arg(select.arg(generator))});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("生成器"), qPrintable(r.err));
    QCOMPARE(cli(readIt).out, before.out);
  }

  // Local mode: the embedded engine lets one process open an account set.
  // The second hears why in words the operator understands.
  void accountSetInUseByAnotherProcess() {
    qm::db::initEnvironment();
    auto held = qm::db::Connection::attach({dir_.filePath("data/测试账套.FDB")});
    Run r = cli({"query", "测试账套", "SELECT COUNT(*) FROM ZLUSERINFO"});
    held.reset();
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("账套正在被本机上的另一个程序使用") && r.err.contains("网络模式"),
             qPrintable(r.err));
    QVERIFY2(!r.err.contains("engine instance"), qPrintable(r.err));
  }

  void errorsEndWithAStatusAndAMessage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList{} << 2 << "usage";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "frobnicate";
    QTest::newRow("query without sql") << QStringList{"query", "测试账套"} << 2 << "usage";
    QTest::newRow("missing set") << QStringList{"schema", "没有这个"} << 1 << "账套文件不存在";
    QTest::newRow("write refused") << QStringList{"query", "测试账套", "DELETE FROM ZLUSERINFO"}
                                   << 1 << "SELECT";
    // The template and the catalogue are no account sets: a change there
    // would reach every account set made later.
    QTest::newRow("exec on the template")
        << QStringList{"exec", "qmSale", "UPDATE ZLUSERINFO SET USERPWD = 'x'"} << 1 << "系统内置账套";
    QTest::newRow("query on the template")
        << QStringList{"query", "QMSALE", "SELECT COUNT(*) FROM ZLUSERINFO"} << 1 << "系统内置账套";
    QTest::newRow("exec on the catalogue")
        << QStringList{"exec", "MUTILDB", "DELETE FROM MUTILDBTABLE"} << 1 << "系统内置账套";
    QTest::newRow("schema of the catalogue")
        << QStringList{"schema", "mutildb"} << 1 << "系统内置账套";
    QTest::newRow("create with a colon")
        << QStringList{"create-set", "总店:2024"} << 1 << "账套名称不能包含“:”";
    QTest::newRow("bad sql") << QStringList{"query", "测试账套", "SELECT NOPE FROM ZLUSERINFO"}
                             << 1 << "NOPE";
  }

  void errorsEndWithAStatusAndAMessage() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    Run r = cli(args);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // The refused statement changed nothing.
    QCOMPARE(cli({"query", "测试账套", "SELECT COUNT(*) FROM ZLUSERINFO"}).out,
             QString("COUNT\n1\n"));
  }

  // A scheduled backup and a restore, as cron would run them.
  void backupAndRestore() {
    QVERIFY(cli({"create-set", "备份账套"}).status == 0);
    const QString fbz = dir_.filePath("外面/每日.fbz");
    QDir().mkpath(dir_.filePath("外面"));
    Run r = cli({"backup", "备份账套", fbz});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(r.out.contains("已成功备份当前账套。"));
    QVERIFY(QFileInfo(fbz).size() > 4);

    QVERIFY(cli({"exec", "备份账套", "DELETE FROM ZLUSERINFO"}).status == 0);
    r = cli({"restore", "备份账套", fbz});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(r.out.contains("数据恢复成功，请重新启动本软件。"));
    QCOMPARE(cli({"query", "备份账套", "SELECT USERCODE FROM ZLUSERINFO"}).out,
             QString("USERCODE\nadmin\n"));

    QFile bad(dir_.filePath("外面/坏.fbz"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a backup at all");
    bad.close();
    r = cli({"restore", "备份账套", bad.fileName()});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("恢复失败。"), qPrintable(r.err));
    QCOMPARE(cli({"backup", "备份账套", dir_.filePath("外面/x.zip")}).status, 2);
    r = cli({"backup", "没有的账套", fbz});
    QCOMPARE(r.status, 1);
  }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
