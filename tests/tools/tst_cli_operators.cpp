/*
 * Drives the quillmar-cli operator commands as child processes against one temporary program
 * folder that every slot shares. The slots therefore rely on QtTest's declaration order:
 * initTestCase makes the folder, the account set and employee E01 before addGrantListAndRefuse
 * uses them. Each call feeds standard input, then reads back the exit status and both output
 * streams.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// quillmar-cli operator as a script runs it: passwords come in on standard
// input and never appear in the output; the rules are the operators page's.
class TestCliOperators : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  struct Run {
    int status = -1;
    QString out, err;
  };

  // Passwords and answers go in as lines on standard input. Closing the write channel lets the
  // tool see end of input instead of waiting for more. A run that lasts past two minutes is killed
  // and yields the default Run; its status of -1 fails every status check, and a crash also
  // reports -1.
  Run cli(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.setProgram(QString::fromLocal8Bit(qgetenv("QUILLMAR_BINARY_DIR")) + "/tools/quillmar-cli");
    p.setArguments(QStringList{"--appdir", dir_.path()} + args);
    p.start();
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
      p.kill();
      return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

 private slots:
  void initTestCase() {
    QCOMPARE(cli({"init"}).status, 0);
    QCOMPARE(cli({"create-set", "总店"}).status, 0);
    QCOMPARE(
        cli({"exec", "总店",
             "INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E01', '张三', TRUE)"})
            .status,
        0);
  }

  void addGrantListAndRefuse() {
    Run r =
        cli({"operator", "add", "总店", "E01", "--question", "我的家乡在那里"}, "Clerk.1\n杭州\n");
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(!r.out.contains("Clerk.1") && !r.err.contains("Clerk.1"));

    // The same employee twice: the page's message.
    r = cli({"operator", "add", "总店", "E01", "--question", "q"}, "x\ny\n");
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("该操作员的编号已经存在"), qPrintable(r.err));

    r = cli({"operator", "grant", "总店", "E01", "mmSXCH/*", "mmSXSK"});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(cli({"operator", "revoke", "总店", "E01", "mmSXCH/btnDel"}).status, 0);
    r = cli({"operator", "rights", "总店", "E01"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains("mmSXCH\t销售送货管理\t1\n"));
    QVERIFY(r.out.contains("mmSXCH/btnDel\t删除\t0\n"));
    QVERIFY(r.out.contains("mmSXCH/btnAdd\t新建\t1\n"));
    QVERIFY(r.out.contains("mmSpInfo\t商品资料管理\t0\n"));

    r = cli({"operator", "list", "总店"});
    // Each list row is code, name, state and an empty fourth field, tab-separated, with admin
    // first.
    QCOMPARE(r.out, QString("admin\tadmin\t使用\t\nE01\t张三\t使用\t\n"));

    // The administrator keeps everything.
    r = cli({"operator", "state", "总店", "admin", "stop"});
    QCOMPARE(r.status, 1);
    QVERIFY(r.err.contains("系统内置帐号，不能停用。"));
    r = cli({"operator", "grant", "总店", "admin", "*"});
    QCOMPARE(r.status, 1);
    QVERIFY(r.err.contains("当前选中的为系统管理员，不能更改权限。"));
    // A password of characters a password may not hold.
    r = cli({"operator", "password", "总店", "E01"}, "密 码\n");
    QCOMPARE(r.status, 1);
    QVERIFY(r.err.contains("非法的密码字符。"));
    QCOMPARE(cli({"operator", "password", "总店", "E01"}, "New.2\n").status, 0);

    QCOMPARE(cli({"operator", "delete", "总店", "E01"}).status, 0);
    QCOMPARE(cli({"operator", "list", "总店"}).out, QString("admin\tadmin\t使用\t\n"));
  }
};

QTEST_GUILESS_MAIN(TestCliOperators)
#include "tst_cli_operators.moc"
