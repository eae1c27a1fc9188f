// The bill commands of quillmar-cli as a user runs them: a separate process
// on a fresh program folder, judged by its output, its exit status and what
// reached the account set.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "support/CliProcess.h"

// The slots share one account set, 单据测试, and run in declaration order, so later slots rely on
// earlier ones: the transfer moves G2 out of 总仓, which saveAndAuditGiveTheStock stocked, and the
// stock figures in its expectations follow from all the bills before it.
class TestCliBills : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  const QString set_ = QStringLiteral("单据测试");
  // Bill codes carry the day the bill is saved, not the bill's own date: the first purchase is
  // dated 2024-03-15, yet its code is expected with today's date.
  QString day_ = QDate::currentDate().toString("yyyyMMdd");

  using Run = qm::test::CliRun;
  Run cli(const QStringList& args) { return qm::test::runCli(dir_.path(), args); }

  // A failed statement fails the test with the SQL and the error output; QVERIFY2 only returns
  // from this helper, so the caller goes on.
  void exec(const QString& sql) {
    const Run r = cli({"exec", set_, sql});
    QVERIFY2(r.status == 0, qPrintable(sql + ": " + r.err));
  }

  // The path is returned even when the file could not be written.
  QString file(const QString& name, const QByteArray& json) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(json);
    return path;
  }

  // Only standard output is returned, so a failed query gives an empty string.
  QString query(const QString& sql) { return cli({"query", set_, sql}).out; }

  // The number is padded to five digits: code("JH", 2) on 2024-03-15 gives "JH.20240315-00002".
  QString code(const char* kind, int n) {
    return QString("%1.%2-%3").arg(kind, day_).arg(n, 5, 10, QChar('0'));
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QCOMPARE(cli({"create-set", set_}).status, 0);
    // Two warehouses, G1 (cost 8, sale 12), G2 (cost 1, sale 2), the stopped G9, supplier S1 and
    // customer C1; the prices and the stopped goods recur in the expected amounts and faults
    // below.
    exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('总仓', TRUE)");
    exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('分仓', TRUE)");
    exec(
        "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPINPRICE, SPOUTPRICE) "
        "VALUES ('G1', '螺丝', TRUE, 8, 12)");
    exec(
        "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPINPRICE, SPOUTPRICE) "
        "VALUES ('G2', '螺母', TRUE, 1, 2)");
    exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('G9', '停用', FALSE)");
    exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES ('S1', '供应商一', TRUE)");
    exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES ('C1', '客户一', TRUE)");
  }

  void execReportsRowsAndErrors() {
    // Only G1 and G2 are active, so two rows change.
    Run r = cli({"exec", set_, "UPDATE ZLSPINFO SET SPNOTE = 'x' WHERE SPSTATE = TRUE"});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains("2 rows changed"), qPrintable(r.out));
    r = cli({"exec", set_, "UPDATE NOSUCHTABLE SET A = 1"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("NOSUCHTABLE"), qPrintable(r.err));
  }

  // Two purchases saved from one file and audited: codes in sequence and the
  // moving average (10 at 8.00, then 10 for 100.00 → 20 at 9.00); a sale
  // with a discount then takes 5 out at unchanged cost.
  void saveAndAuditGiveTheStock() {
    // The second bill gives quantity and amount as text; 100 for 10 means a price of 10, and G2 is
    // 3 × 1.5 × 0.8 = 3.6, so that bill totals 103.6.
    const QString f = file("two.json", R"([
      {"kind": "JH", "date": "2024-03-15", "handler": "张三", "unit": "S1", "warehouse": "总仓",
       "lines": [{"goods": "G1", "qty": 10, "price": 8}]},
      {"kind": "JH", "handler": "张三", "unit": "S1", "warehouse": "总仓", "note": "第二张",
       "lines": [{"goods": "G1", "qty": "10", "amount": "100"},
                 {"goods": "G2", "qty": 3, "price": "1.5", "discount": 0.8}]}
    ])");
    Run r = cli({"bill", "save", set_, f});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // One code per line, numbered in the order of the file.
    QCOMPARE(r.out, code("JH", 1) + "\n" + code("JH", 2) + "\n");
    // Saved as drafts, amounts as the form computes them; nothing posted yet.
    QCOMPARE(query("SELECT BILLCODE, BILLMONEY, CUSNAME, ISSH FROM BUSBILL ORDER BY BILLCODE"),
             "BILLCODE\tBILLMONEY\tCUSNAME\tISSH\n" + code("JH", 1) + "\t80\t供应商一\tfalse\n" +
                 code("JH", 2) + "\t103.6\t供应商一\tfalse\n");
    // Saved drafts post nothing, so stock prints no rows.
    QCOMPARE(cli({"stock", set_}).out, QString());

    r = cli({"bill", "audit", set_, code("JH", 1), code("JH", 2)});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.out.count("审核成功"), 2);
    // G1 is (10 × 8 + 100) / 20 = 9; G2's cost is the discounted 3.6 / 3 = 1.2. Columns are
    // warehouse, goods, quantity and cost, with four decimals.
    QCOMPARE(cli({"stock", set_}).out, QString("总仓\tG1\t20.0000\t9.0000\n"
                                               "总仓\tG2\t3.0000\t1.2000\n"));

    // The line has no price, so G1's sale price of 12 is used; the bill-level discount of 5 comes
    // off the amount due.
    const QString sale = file("sale.json", R"([{"kind": "XS", "handler": "李四", "unit": "C1",
        "warehouse": "总仓", "discount": 5,
        "lines": [{"goods": "G1", "qty": 5, "discount": "0.8"}]}])");
    r = cli({"bill", "save", set_, sale});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.out, code("XS", 1) + "\n");
    // Sales price 12.00 × 0.8 = 9.60 × 5 = 48.00, less 5 = 43.00 due; cost 9.00.
    QCOMPARE(query("SELECT BILLMONEY, YSMONEY FROM BUSBILL WHERE BILLTYPE = 'XS'"),
             QString("BILLMONEY\tYSMONEY\n48\t43\n"));
    // JKPRICE is the discounted sale price 9.6, SPINPRICE the moving average cost 9, and SPINMONEY
    // 5 × 9 = 45.
    QCOMPARE(query("SELECT JKPRICE, SPINPRICE, SPINMONEY FROM BUSBILL_2 WHERE BILLCODE LIKE "
                   "'XS.%'"),
             QString("JKPRICE\tSPINPRICE\tSPINMONEY\n9.6\t9\t45\n"));
    QCOMPARE(cli({"bill", "audit", set_, code("XS", 1)}).status, 0);
    QCOMPARE(cli({"stock", set_, "--warehouse", "总仓"}).out,
             QString("总仓\tG1\t15.0000\t9.0000\n总仓\tG2\t3.0000\t1.2000\n"));
    // A warehouse with no stock rows prints nothing.
    QCOMPARE(cli({"stock", set_, "--warehouse", "分仓"}).out, QString());

    // Un-audit gives the stock back.
    r = cli({"bill", "unaudit", set_, code("XS", 1)});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains("去审成功。"));
    // Un-auditing puts the 5 back, 15 + 5 = 20; the sale is then audited again so that the
    // stocktake sees 15.
    QVERIFY(cli({"stock", set_}).out.startsWith("总仓\tG1\t20.0000\t9.0000\n"));
    QCOMPARE(cli({"bill", "audit", set_, code("XS", 1)}).status, 0);

    // A stocktake counting 14.5 of the 15 books the difference exactly,
    // although the quantity format shows no decimals.
    const QString count = file("count.json", R"([{"kind": "PD", "handler": "张三",
        "warehouse": "总仓", "lines": [{"goods": "G1", "qty": "14.5"}]}])");
    r = cli({"bill", "save", set_, count});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // SPSYSQTY is the book quantity 15, SPPDQTY the count 14.5, and SPQTY their difference, -0.5.
    QCOMPARE(query("SELECT SPSYSQTY, SPPDQTY, SPQTY FROM PDBILL_2"),
             QString("SPSYSQTY\tSPPDQTY\tSPQTY\n15\t14.5\t-0.5\n"));
    QCOMPARE(cli({"bill", "audit", set_, code("PD", 1)}).status, 0);
    QVERIFY(cli({"stock", set_}).out.startsWith("总仓\tG1\t14.5000\t9.0000\n"));
  }

  // The second audit of a bill is reported and posts nothing; the other
  // codes of the same command still run, and the status tells of the failure.
  void auditTwiceReportsTheSecond() {
    const QString f = file("transfer.json", R"([{"kind": "DB", "handler": "张三",
        "from": "总仓", "to": "分仓", "lines": [{"goods": "G2", "qty": 1, "price": 2}]}])");
    Run r = cli({"bill", "save", set_, f});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // trimmed() drops the newline after the single code.
    const QString db = r.out.trimmed();
    QCOMPARE(db, code("DB", 1));
    // The same code twice, a code of no bill and a junk code: each is handled on its own,
    // successes go to output and failures to the error output, each prefixed with its code, and
    // one failure makes the status 1.
    r = cli({"bill", "audit", set_, db, db, "XS.19990101-00001", "nonsense"});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, db + ": 审核成功\n");
    QVERIFY2(r.err.contains(db + ": 单据已经处于审核状态，不需执行此操作。"), qPrintable(r.err));
    QVERIFY(r.err.contains("XS.19990101-00001: 单据不存在"));
    QVERIFY(r.err.contains("nonsense: 单据不存在"));
    // One unit at the line's price of 2 reached 分仓, so the duplicate audit posted nothing.
    QVERIFY2(cli({"stock", set_, "--warehouse", "分仓"}).out == "分仓\tG2\t1.0000\t2.0000\n",
             "posted once");
    r = cli({"bill", "unaudit", set_, db, db});
    QCOMPARE(r.status, 1);
    QVERIFY(r.err.contains("单据已经处于未审核状态，不需执行此操作。"));
    // After un-auditing, the row for 分仓 stays with quantity 0.
    QCOMPARE(cli({"stock", set_, "--warehouse", "分仓"}).out,
             QString("分仓\tG2\t0.0000\t2.0000\n"));
  }

  // A faulty file writes nothing and names every fault: bill, line, field.
  void faultyFilesWriteNothing_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("faults");
    // A valid bill placed first in several rows shows that one faulty bill keeps every bill of the
    // file from being written.
    const QByteArray good = R"({"kind": "JH", "handler": "张三", "unit": "S1",
        "warehouse": "总仓", "lines": [{"goods": "G1", "qty": 1, "price": 8}]})";
    // The first sale line has no price, which a sale accepts; NOPE does not exist and G9 is
    // stopped.
    QTest::newRow("unknown goods, stopped goods")
        << "[" + good + R"(, {"kind": "XS", "handler": "张三", "unit": "C1", "warehouse": "总仓",
            "lines": [{"goods": "G1", "qty": 1}, {"goods": "NOPE", "qty": 1},
                      {"goods": "G9", "qty": 1, "price": 1}]}])"
        << QStringList{"bill 2, line 2, goods: 商品【NOPE】不存在。",
                       "bill 2, line 3, goods: 商品【G9】已停用。"};
    QTest::newRow("unknown unit and warehouse")
        << QByteArray(R"([{"kind": "XS", "handler": "张三", "unit": "C404", "warehouse": "无仓",
            "lines": [{"goods": "G1", "qty": 1}]}])")
        << QStringList{"bill 1, line 0, unit: 往来单位【C404】不存在。",
                       "bill 1, line 0, warehouse: 仓库【无仓】不存在。"};
    QTest::newRow("text where a number belongs")
        << QByteArray(R"([{"kind": "JH", "handler": "张三", "unit": "S1", "warehouse": "总仓",
            "discount": "五元", "lines": [{"goods": "G1", "qty": "十", "price": 8}]}])")
        << QStringList{"bill 1, line 0, discount: 不是数字 / not a number: 五元",
                       "bill 1, line 1, qty: 不是数字 / not a number: 十"};
    // The line lacks a quantity, and the return names neither handler nor supplier.
    QTest::newRow("incomplete line, missing handler and partner")
        << QByteArray(R"([{"kind": "TH", "warehouse": "总仓", "lines": [{"goods": "G1"}]}])")
        << QStringList{"bill 1, line 0, handler: 请选择经手人。",
                       "bill 1, line 0, unit: 请选择供应商。",
                       "bill 1, line 1, qty: 表格中的商品资料填写不完整。如：数量、单价等商品信息"};
    QTest::newRow("no lines, no in/out type")
        << QByteArray(R"([{"kind": "RK", "handler": "张三", "warehouse": "总仓", "lines": []}])")
        << QStringList{
               "bill 1, line 0, inouttype: 请选择入库类型。",
               "bill 1, line 0, goods: 表格中的商品资料填写不完整。如：数量、单价等商品信息"};
    QTest::newRow("same warehouses")
        << QByteArray(R"([{"kind": "DB", "handler": "张三", "from": "总仓", "to": "总仓",
            "lines": [{"goods": "G1", "qty": 1}]}])")
        << QStringList{"bill 1, line 0, from: 调出与调入仓库不能相同"};
    // An unknown kind and an unknown field are each reported for their own bill.
    QTest::newRow("unknown kind and field")
        << "[" + good + R"(, {"kind": "ZZ"}, {"kind": "XS", "colour": "red"}])"
        << QStringList{"bill 2, line 0, kind: 未知的单据类型",
                       "bill 3, line 0, colour: 未知的字段"};
    // The JSON is cut off, so the error mentions JSON.
    QTest::newRow("not JSON") << QByteArray("[{\"kind\": ") << QStringList{"JSON"};
    // Numbers: out of range is said so, more than four decimals are refused
    // (not rounded), exponents that leave more than four decimals too.
    QTest::newRow("numbers out of range or too precise")
        << QByteArray(R"([{"kind": "JH", "handler": "张三", "unit": "S1", "warehouse": "总仓",
            "lines": [{"goods": "G1", "qty": 1000000000000000, "price": 8},
                      {"goods": "G1", "qty": 1, "price": "8.12345"},
                      {"goods": "G1", "qty": 1e-5, "price": 8},
                      {"goods": "G1", "qty": 1, "price": 1e20}]}])")
        << QStringList{"bill 1, line 1, qty: 超出范围 / out of range: 1000000000000000",
                       "bill 1, line 2, price: 小数多于四位 / more than 4 decimals: 8.12345",
                       "bill 1, line 3, qty: 小数多于四位 / more than 4 decimals: 1e-5",
                       "bill 1, line 4, price: 超出范围 / out of range: 1e20"};
    // Each number passes on its own, but 1000 × 10^12 = 10^15 puts the amount out of range.
    QTest::newRow("an amount past the range")
        << QByteArray(
               R"([{"kind": "CK", "handler": "张三", "inouttype": "报损", "warehouse": "总仓",
            "lines": [{"goods": "G1", "qty": 1000, "price": 1000000000000}]}])")
        << QStringList{"bill 1, line 1, amount: 金额超出范围 / the amount is out of range"};
    QTest::newRow("discount below zero")
        << QByteArray(R"([{"kind": "JH", "handler": "张三", "unit": "S1", "warehouse": "总仓",
            "discount": -1, "lines": [{"goods": "G1", "qty": 1, "price": 8}]}])")
        << QStringList{"bill 1, line 0, discount: 优惠金额不能小于零。"};
    // The amount is 1 × 12 = 12, so a discount of 12.01 exceeds it.
    QTest::newRow("discount above the amount")
        << QByteArray(R"([{"kind": "XS", "handler": "张三", "unit": "C1", "warehouse": "总仓",
            "discount": "12.01", "lines": [{"goods": "G1", "qty": 1}]}])")
        << QStringList{"bill 1, line 0, discount: 优惠金额不能大于单据金额。"};
    // 501 and 1001 characters are one past the limits of 500 and 1000.
    const QByteArray longNote(501, 'x');
    QTest::newRow("texts longer than their columns")
        << QByteArray(
               R"([{"kind": "RK", "handler": "张三", "inouttype": "赠送", "warehouse": "总仓",
            "note": ")" +
               longNote + R"(", "lines": [{"goods": "G1", "qty": 1, "note": ")" +
               QByteArray(1001, 'y') + R"("}]}])")
        << QStringList{"bill 1, line 0, note: 摘要说明的长度不能超过500个字符。",
                       "bill 1, line 1, note: 第1行：备注的长度不能超过1000个字符。"};
  }
  void faultyFilesWriteNothing() {
    // The row counts of five tables are joined with '/' into one value selected from RDB$DATABASE,
    // so a single string comparison detects a row added to any of them.
    const QString kCounts =
        "SELECT (SELECT COUNT(*) FROM BUSBILL) || '/' || (SELECT COUNT(*) FROM BUSBILL_2) || '/' "
        "|| (SELECT COUNT(*) FROM RKBILL) || '/' || (SELECT COUNT(*) FROM DBBILL) || '/' || "
        "(SELECT COUNT(*) FROM STOCKINFO) FROM RDB$DATABASE";
    QFETCH(QByteArray, json);
    QFETCH(QStringList, faults);
    const QString before = query(kCounts);
    const Run r = cli({"bill", "save", set_, file("bad.json", json)});
    QCOMPARE(r.status, 1);
    // No code is printed when nothing is saved.
    QCOMPARE(r.out, QString());
    for (const QString& f : faults) QVERIFY2(r.err.contains(f), qPrintable(r.err));
    const QString after = query(kCounts);
    QCOMPARE(after, before);
  }

  // Exponents are read when they give an exact value: 1e1 pieces at 2.5e0.
  void exactExponentsAreRead() {
    // 1e1 is 10 and 2.5E0 is 2.5; "1,000" is read as 1000 and 0.00125e2 as 0.125, so the amounts
    // are 25 and 125.
    const QString f = file("exp.json", R"([{"kind": "RK", "handler": "张三", "inouttype": "赠送",
        "warehouse": "分仓", "lines": [{"goods": "G2", "qty": 1e1, "price": 2.5E0},
                                       {"goods": "G2", "qty": "1,000", "price": 0.00125e2}]}])");
    const Run r = cli({"bill", "save", set_, f});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QString code = r.out.trimmed();
    QCOMPARE(query("SELECT SPQTY, SPPRICE, SPMONEY FROM RKBILL_2 WHERE BILLCODE = '" + code +
                   "' ORDER BY SH"),
             QString("SPQTY\tSPPRICE\tSPMONEY\n10\t2.5\t25\n1000\t0.125\t125\n"));
    // The lines are deleted before the bill itself, so no receipt from this slot remains in the
    // account set.
    QCOMPARE(cli({"exec", set_, "DELETE FROM RKBILL_2 WHERE BILLCODE = '" + code + "'"}).status, 0);
    QCOMPARE(cli({"exec", set_, "DELETE FROM RKBILL WHERE BILLCODE = '" + code + "'"}).status, 0);
  }

  // A file that never ends is refused before it fills the memory.
  void endlessFileIsRefused() {
    // The slot is skipped where /dev/zero does not exist.
    if (!QFile::exists("/dev/zero")) QSKIP("no /dev/zero here");
    const Run r = cli({"bill", "save", set_, "/dev/zero"});
    QCOMPARE(r.status, 1);
    // /dev/zero never ends; reading stops at the 16 MB cap and the file is refused.
    QVERIFY2(r.err.contains("the file is larger than 16 MB"), qPrintable(r.err));
  }

  void helpInBothLanguages() {
    Run r = cli({"--help"});
    QCOMPARE(r.status, 0);
    // The general help is in Chinese and English and names the commands.
    for (const char* s : {"bill", "exec", "stock", "命令", "Commands", "库存"})
      QVERIFY2(r.out.contains(QString::fromUtf8(s)), s);
    r = cli({"bill", "--help"});
    QCOMPARE(r.status, 0);
    for (const char* s : {"bill save NAME FILE.json", "审核", "audit", "nothing is written",
                          "不写入任何内容", "inouttype"})
      QVERIFY2(r.out.contains(QString::fromUtf8(s)), s);
    // An unknown bill subcommand and a save without a file are usage errors, status 2.
    QCOMPARE(cli({"bill", "frobnicate", set_}).status, 2);
    QCOMPARE(cli({"bill", "save", set_}).status, 2);
  }
};

QTEST_GUILESS_MAIN(TestCliBills)
#include "tst_cli_bills.moc"
