// Receipts and payments through quillmar-cli as a user runs it: bill save
// of kinds SK and FK (with the checks of the forms, all or nothing), and
// bill audit / unaudit of SK. and FK. codes moving the money.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "support/CliProcess.h"

// QtTest runs the slots in declaration order on the one set made in initTestCase, so state carries
// over. prepaidReceipt depends on XS.1 being open again after saveAuditAndReverse, and on C1 still
// holding its YSMONEY of 20.
class TestCliMoney : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  const QString set_ = QStringLiteral("收付款测试");
  // Taken from the current date, since bills saved without a date, and their codes, use the CLI's
  // current day.
  QString day_ = QDate::currentDate().toString("yyyyMMdd");
  QString today_ = QDate::currentDate().toString("yyyy-MM-dd");

  using Run = qm::test::CliRun;
  Run cli(const QStringList& args) { return qm::test::runCli(dir_.path(), args); }

  void exec(const QString& sql) {
    const Run r = cli({"exec", set_, sql});
    QVERIFY2(r.status == 0, qPrintable(sql + ": " + r.err));
  }

  QString file(const QString& name, const QString& json) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(json.toUtf8());
    return path;
  }

  QString query(const QString& sql) { return cli({"query", set_, sql}).out; }

  QString code(const char* kind, int n) {
    // code("SK", 1) gives "SK.<day_>-00001": the number is padded with zeros to width 5.
    return QString("%1.%2-%3").arg(kind, day_).arg(n, 5, 10, QChar('0'));
  }

  // Bills are inserted directly, with ISSH TRUE, nothing settled and ISOVER FALSE. %4 fills both
  // BILLMONEY and YSMONEY.
  void addBusBill(const QString& code, const QString& kind, const QString& unit,
                  const QString& amount) {
    exec(QString("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, CUSCODE, BILLMONEY, YHMONEY, "
                 "YSMONEY, GETEDMONEY, ISOVER, ISSH) VALUES ('%1', '%2', CURRENT_DATE, '%3', %4, "
                 "0, %4, 0, FALSE, TRUE)")
             .arg(code, kind, unit, amount));
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QCOMPARE(cli({"create-set", set_}).status, 0);
    // C1 starts with a YSMONEY of 20. This is too little for the 25 asked in faultsSaveNothing,
    // and exactly enough for prepaidReceipt.
    exec(
        "INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE, YSMONEY, YFMONEY) "
        "VALUES ('C1', '客户一', TRUE, 20, 0)");
    exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES ('S1', '供应商一', TRUE)");
    exec(
        "INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) "
        "VALUES ('B1', '现金', TRUE, 100, 0)");
    // B9 has BANKSTATE FALSE and produces the disabled-account faults.
    exec("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE) VALUES ('B9', '旧帐户', FALSE)");
    addBusBill("XS.1", "XS", "C1", "100");
    addBusBill("XT.1", "XT", "C1", "30");
    // XS.2 belongs to S1, so a receipt for C1 that names it is refused.
    addBusBill("XS.2", "XS", "S1", "50");
    addBusBill("JH.1", "JH", "S1", "80");
  }

  // A file with a fault anywhere saves nothing and names every fault.
  void faultsSaveNothing() {
    const QString f = file("bad.json", QString(R"([
      {"kind": "SK", "handler": "张三", "unit": "C1", "account": "B9", "prepaid": true,
       "lines": [{"bill": "XS.1", "amount": 25}, {"bill": "XS.2", "amount": 1},
                 {"bill": "XS.1", "amount": 1}, {"bill": "JH.1"}]},
      {"kind": "FK", "unit": "S1", "lines": []}
    ])"));
    const Run r = cli({"bill", "save", set_, f});
    QCOMPARE(r.status, 1);
    for (const char* expected :
         {"bill 1, line 0, prepaid: 客户预收款余额不足结算本次单据，请取消使用预收款结算。",
          "bill 1, line 0, account: 结算帐户【B9】已停用。",
          "bill 1, line 2, bill: 单据【XS.2】不属于该往来单位。",
          "bill 1, line 3, bill: 表格中已存在相同业务单据信息，请重新选择。单号：XS.1",
          "bill 1, line 4, amount: 缺少金额", "bill 2, line 0, handler: 请选择经手人。",
          "bill 2, line 0, account: 请选择结算帐户。",
          "bill 2, line 0, lines: 表格中的业务单据信息填写不完整。"})
      QVERIFY2(r.err.contains(QString::fromUtf8(expected)), qPrintable(expected + ("\n" + r.err)));
    // query() returns the header line, then the value lines, each ending in a newline.
    QCOMPARE(query("SELECT COUNT(*) FROM SKFKBILL"), QString("COUNT\n0\n"));
  }

  // A receipt of a sale and a return, and a payment, saved from one file in
  // file order with a stock bill between them; the audit moves the money,
  // the reverse audit moves it back.
  void saveAuditAndReverse() {
    // Amounts may be strings or numbers. 60.5 − 30 gives the SK bill its BILLMONEY of 30.5. Each
    // kind is numbered from 1 on its own.
    const QString f = file("money.json", QString(R"([
      {"kind": "SK", "date": "%1", "handler": "张三", "unit": "C1", "account": "B1",
       "note": "三月货款",
       "lines": [{"bill": "XS.1", "amount": "60.5", "note": "部分"},
                 {"bill": "XT.1", "amount": -30}]},
      {"kind": "FK", "handler": "张三", "unit": "S1", "account": "B1",
       "lines": [{"bill": "JH.1", "amount": 80}]}
    ])")
                                             .arg(today_));
    Run r = cli({"bill", "save", set_, f});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.out, code("SK", 1) + "\n" + code("FK", 1) + "\n");
    // Descending code order puts SK before FK. Both are saved with ISSH false, and the account has
    // not moved.
    QCOMPARE(query("SELECT BILLTYPE, BILLMONEY, CUSNAME, BANKNAME, ISSH FROM SKFKBILL ORDER BY "
                   "BILLCODE DESC"),
             QString("BILLTYPE\tBILLMONEY\tCUSNAME\tBANKNAME\tISSH\n"
                     "1\t30.5\t客户一\t现金\tfalse\n2\t80\t供应商一\t现金\tfalse\n"));
    QCOMPARE(query("SELECT SH, BUSBILLCODE, BILLTYPE, GETEDMONEY, GETNOTE FROM SKFKBILL_2 "
                   "WHERE BILLCODE LIKE 'SK.%' ORDER BY SH"),
             QString("SH\tBUSBILLCODE\tBILLTYPE\tGETEDMONEY\tGETNOTE\n"
                     "1\tXS.1\t销售送货单\t60.5\t部分\n2\tXT.1\t销售退货单\t-30\t\n"));
    QCOMPARE(query("SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE = 'B1'"),
             QString("BANKMONEY\n0\n"));

    r = cli({"bill", "audit", set_, code("SK", 1), code("FK", 1)});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.out.count("审核成功"), 2);
    // After the audit, XS.1 has 60.5 of 100 settled and stays open. XT.1 shows 30, positive,
    // against the −30 line. JH.1 is fully settled.
    QCOMPARE(query("SELECT BILLCODE, GETEDMONEY, ISOVER FROM BUSBILL WHERE BILLCODE IN ('XS.1', "
                   "'XT.1', 'JH.1') ORDER BY BILLCODE"),
             QString("BILLCODE\tGETEDMONEY\tISOVER\nJH.1\t80\ttrue\nXS.1\t60.5\tfalse\n"
                     "XT.1\t30\ttrue\n"));
    // INITMONEY's 100 is not in BANKMONEY, so the balance is the net movement alone.
    QCOMPARE(query("SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE = 'B1'"),
             QString("BANKMONEY\n-49.5\n"));  // 30.50 in, 80.00 out
    // An audited sales bill named by a receipt cannot be un-audited.
    r = cli({"bill", "unaudit", set_, "XS.1"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("已发生收款核销记录"), qPrintable(r.err));

    r = cli({"bill", "audit", set_, code("SK", 1)});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("单据已经处于审核状态，不需执行此操作。"), qPrintable(r.err));
    r = cli({"bill", "unaudit", set_, code("SK", 1), code("FK", 1)});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.out.count("去审成功。"), 2);
    // Cross join with the single B1 row: the sum over all bills' GETEDMONEY and the account both
    // return to 0.
    QCOMPARE(query("SELECT SUM(GETEDMONEY), BANKMONEY FROM BUSBILL, ZLBANK WHERE BANKCODE = 'B1' "
                   "GROUP BY BANKMONEY"),
             QString("SUM\tBANKMONEY\n0\t0\n"));
  }

  // Settled from the prepayment balance: the balance falls, the account
  // does not move.
  void prepaidReceipt() {
    // Asks for exactly C1's 20 of YSMONEY against XS.1, which is open again after the earlier
    // unaudit.
    const QString f = file("prepaid.json", R"([{"kind": "SK", "handler": "张三", "unit": "C1",
        "account": "B1", "prepaid": true, "lines": [{"bill": "XS.1", "amount": "20"}]}])");
    Run r = cli({"bill", "save", set_, f});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // The save prints the new code alone, so the trimmed output is passed straight to the audit.
    r = cli({"bill", "audit", set_, r.out.trimmed()});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(query("SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE = 'C1'"), QString("YSMONEY\n0\n"));
    QCOMPARE(query("SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE = 'B1'"),
             QString("BANKMONEY\n0\n"));
  }

  void helpNamesTheKinds() {
    // The help text must name both money kinds and the prepaid field.
    const Run r = cli({"bill", "--help"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains("SK 销售收款 | FK 采购付款"));
    QVERIFY(r.out.contains("prepaid"));
  }
};

QTEST_GUILESS_MAIN(TestCliMoney)
#include "tst_cli_money.moc"
