/*
 * Runs quillmar-cli as a child process on one temporary program folder and judges each command by
 * its exit status, standard output, standard error and the files it leaves. Every call goes
 * through cli(), so all slots share that folder and run in declaration order: init creates it, and
 * the account set 测试账套 created by createAndListAccountSets is the one schemaAndQuery and the error
 * cases read. The cases show status 0 for success, 1 for a failed operation and 2 for a usage
 * error.
 */
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

// The command-line tool as a user runs it: a separate process on a fresh
// program folder, judged by its output and exit status.
class TestCli : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  // A status of -1 means the run timed out or did not exit normally.
  struct Run {
    int status = -1;
    QString out, err;
  };

  // The binary is found under QUILLMAR_BINARY_DIR; a run that takes over 120 s is killed and
  // returns a default Run, so a hang fails the status check instead of blocking the suite.
  Run cli(const QStringList& args) {
    QProcess p;
    p.setProgram(QString::fromLocal8Bit(qgetenv("QUILLMAR_BINARY_DIR")) +
                 "/tools/quillmar-cli");
    // --appdir comes before the command so every command acts on the temporary folder.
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
    // The second init must succeed and must not rewrite the account set, which the unchanged
    // modification time shows.
    QCOMPARE(cli({"init"}).status, 0);
    QCOMPARE(QFileInfo(dir_.filePath("data/qmSale.FDB")).lastModified(), before);
  }

  void createAndListAccountSets() {
    // The Chinese name and the emoji in the note check that non-ASCII text survives the arguments
    // and the output.
    Run r = cli({"create-set", "测试账套", "--note", "第一个 😀"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains("建立账套成功。"));
    QVERIFY(QFileInfo::exists(dir_.filePath("data/测试账套.FDB")));

    r = cli({"create-set", "测试账套"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("该账套文件已存在，请重新输入。"), qPrintable(r.err));

    // The name resolves to data/../outside.FDB, which is the program folder itself; the refusal
    // must write no such file there.
    r = cli({"create-set", "../outside"});
    QCOMPARE(r.status, 1);
    QVERIFY(!QFileInfo::exists(dir_.filePath("outside.FDB")));

    r = cli({"list-sets"});
    QCOMPARE(r.status, 0);
    // The name is listed exactly once although a second create-set tried it again; a tab separates
    // the name from its note.
    QCOMPARE(r.out.count("测试账套\t"), 1);
    QVERIFY(r.out.contains("第一个 😀"));
  }

  void schemaAndQuery() {
    Run r = cli({"schema", "测试账套"});
    QCOMPARE(r.status, 0);
    // Matching with newlines on both sides makes the text a whole line of the form TABLE.COLUMN
    // TYPE.
    QVERIFY2(r.out.contains("\nBUSBILL_2.SPQTY NUMERIC(18,4)\n"), qPrintable(r.out.left(400)));
    QVERIFY(r.out.contains("\nZLSPINFO.SPSTATE BOOLEAN\n"));

    r = cli({"query", "测试账套", "SELECT USERCODE, USESTATE FROM ZLUSERINFO"});
    QCOMPARE(r.status, 0);
    // A fresh account set holds one user, admin, with USESTATE 1; query prints a header line and
    // tab-separated rows.
    QCOMPARE(r.out, QString("USERCODE\tUSESTATE\nadmin\t1\n"));
  }

  void errorsEndWithAStatusAndAMessage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList{} << 2 << "usage";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "frobnicate";
    QTest::newRow("query without sql") << QStringList{"query", "测试账套"} << 2 << "usage";
    QTest::newRow("missing set") << QStringList{"schema", "没有这个"} << 1 << "账套文件不存在";
    // query takes only SELECT, so a DELETE through it is refused with status 1.
    QTest::newRow("write refused") << QStringList{"query", "测试账套", "DELETE FROM ZLUSERINFO"}
                                   << 1 << "SELECT";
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

    // Deleting the users makes the restore visible: afterwards admin is back.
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
    // A .zip target is a usage error with status 2, unlike the runtime failures with status 1.
    QCOMPARE(cli({"backup", "备份账套", dir_.filePath("外面/x.zip")}).status, 2);
    r = cli({"backup", "没有的账套", fbz});
    QCOMPARE(r.status, 1);
  }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
