// quillmar-cli print as a user runs it: a bill and a report kind to PDF,
// the PDF read back as text, and the failures with their messages.

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "support/CliProcess.h"

class TestCliPrint : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  const QString set_ = QStringLiteral("打印测试");
  // Filled by initTestCase from the bill save output; every later slot prints this bill.
  QString code_;

  using Run = qm::test::CliRun;
  Run cli(const QStringList& args) { return qm::test::runCli(dir_.path(), args); }

  // Passing "-" makes pdftotext write to standard output. Its result is not checked, so a failed
  // conversion gives empty text and the caller's contains checks fail.
  QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }

 private slots:
  void initTestCase() {
    // A skip in initTestCase skips every slot of the class, since none can read a PDF back.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY(dir_.isValid());
    QCOMPARE(cli({"create-set", set_}).status, 0);
    for (const char* sql :
         {"INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('总仓', TRUE)",
          "INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES ('K1', '西湖百货', TRUE)",
          "INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E1', '张三', TRUE)",
          "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPOUTPRICE) VALUES ('G1', '青花瓷碗', "
          "TRUE, 25)"})
      QCOMPARE(cli({"exec", set_, QString::fromUtf8(sql)}).status, 0);
    QFile f(dir_.filePath("b.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // One sales bill of 4 × G1 at an outgoing price of 25, so the printed total is 100, the amount
    // that billToPdf looks for in capital numerals.
    f.write(R"([{"kind":"XS","handler":"张三","unit":"K1","warehouse":"总仓",
                 "lines":[{"goods":"G1","qty":4}]}])");
    f.close();
    const Run r = cli({"bill", "save", set_, dir_.filePath("b.json")});
    QCOMPARE(r.status, 0);
    // The save command prints the new bill's code; trimming drops the newline.
    code_ = r.out.trimmed();
  }

  void billToPdf() {
    const QString pdf = dir_.filePath("note.pdf");
    const Run r = cli({"print", set_, code_, "--pdf", pdf});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(r.err.isEmpty());
    // A successful print writes exactly one line: the PDF path, the template title and the page
    // count, tab-separated, with nothing on standard error.
    QCOMPARE(r.out, QStringLiteral("%1\t销售送货单\t1 页 / pages\n").arg(pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("西湖百货")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("青花瓷碗")));
    QVERIFY(text.contains(QStringLiteral("壹佰零拾零元零角零分")));
    QVERIFY(text.contains(code_));
  }

  void namedTemplateAndReportKind() {
    const QString pdf = dir_.filePath("stock.pdf");
    // A template of another kind may be named.
    Run r = cli({"print", set_, code_, "--pdf", pdf, "--template", "销售退货单"});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(pdfText(pdf).contains(QStringLiteral("销售退货单")));
    // Report kinds take a code such as btDaySale instead of a bill code, and they need a period.
    // This one is wide enough to take in the bill saved today.
    r = cli({"print", set_, "btDaySale", "--from", "2000-01-01", "--to", "2099-12-31", "--pdf", pdf});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("销售日报表")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("2000-01-01")));
  }

  // Labels from the command line over the label dialog's engine call:
  // each goods row's exact price, the copies asked for; a barcode Code 128
  // cannot hold is marked and named while the other labels print; copies
  // that are no count and goods without a barcode are refused.
  void labelsToPdf() {
    // G2 has a 13-digit numeric barcode. G3's barcode holds characters that Code 128 cannot
    // encode, so its label is printed with a marker and named on standard error.
    for (const char* sql :
         {"INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPOUTPRICE, SPSN) VALUES ('G2', "
          "'青花瓷盘', TRUE, 9.9, '6901234567892')",
          "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPOUTPRICE, SPSN) VALUES ('G3', "
          "'白瓷杯', TRUE, 3, '条码12')"})
      QCOMPARE(cli({"exec", set_, QString::fromUtf8(sql)}).status, 0);
    const QString pdf = dir_.filePath("labels.pdf");
    // G2:3 asks for three copies and bare G3 for one, which gives the four pages checked next.
    Run r = cli({"labels", set_, "--goods", "G2:3", "--goods", "G3", "--pdf", pdf});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(r.out.startsWith(pdf + "\t") && r.out.endsWith("\t4 页 / pages\n"), qPrintable(r.out));
    QVERIFY2(r.err.startsWith(QStringLiteral("商品“G3 白瓷杯”：条码“条码12”不能打印为auto条码")),
             qPrintable(r.err));
    const QString text = pdfText(pdf);
    // The price of 9.9 is shown with two decimals, once on each of G2's three labels.
    QCOMPARE(text.count(QStringLiteral("售价：￥9.90")), 3);
    QVERIFY2(text.contains(QStringLiteral("【条码无法打印】条码12")), qPrintable(text));
    // A count that is not a whole number is a command-line error, exit status 2, while data errors
    // such as the missing barcode below give 1.
    r = cli({"labels", set_, "--goods", "G2:2.5", "--pdf", pdf});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(QStringLiteral("份数不是0到10000之间的整数")), qPrintable(r.err));
    r = cli({"labels", set_, "--goods", "G1", "--pdf", pdf});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("商品“G1”没有条形码")), qPrintable(r.err));
  }

  // Status 2 marks rows refused as bad usage before any data is read, and 1 marks rows refused
  // because of the data.
  void failures_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // A well-formed code of a sales bill that was never saved.
    QTest::newRow("missing bill") << QStringList{"XS.20000101-00001", "--pdf", "x.pdf"} << 1
                                  << QStringLiteral("单据不存在，原因：没保存或已被删除。");
    QTest::newRow("not a bill") << QStringList{"AB.1", "--pdf", "x.pdf"} << 1
                                << QStringLiteral("不属于可打印的单据");
    QTest::newRow("unknown template")
        << QStringList{"CODE", "--pdf", "x.pdf", "--template", "没有这个"} << 1
        << QStringLiteral("报表格式“没有这个”不存在。");
    QTest::newRow("report without period") << QStringList{"btDaySale", "--pdf", "x.pdf"} << 2
                                           << QStringLiteral("--from");
    // btInOutDetail is refused even with a valid period, because it is shown as a report page
    // rather than printed.
    QTest::newRow("report of a page") << QStringList{"btInOutDetail", "--from", "2024-01-01", "--to",
                                                     "2024-01-31", "--pdf", "x.pdf"}
                                      << 1 << QStringLiteral("报表页面");
    QTest::newRow("no pdf") << QStringList{"CODE"} << 2 << QStringLiteral("usage");
  }
  void failures() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    // CODE and x.pdf in the rows are placeholders, swapped here for the saved bill and a path
    // inside the temporary folder.
    args.replaceInStrings(QStringLiteral("CODE"), code_);
    args.replaceInStrings(QStringLiteral("x.pdf"), dir_.filePath("x.pdf"));
    // Every row runs as print on the test account set, followed by the row's own arguments.
    const Run r = cli(QStringList{"print", set_} + args);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
  }
};

QTEST_MAIN(TestCliPrint)
#include "tst_cli_print.moc"
