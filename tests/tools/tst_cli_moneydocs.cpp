// Advances, income and expense and opening rows through quillmar-cli as a
// user runs it: bill save of kinds RS, RF, SZ, YS and YF (the dialogs'
// checks, all or nothing), bill audit / unaudit of RS., RF. and SZ. codes
// moving the balances, and the money position reports.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "support/CliProcess.h"

// The slots share one set and run in declaration order. The refused files in faultsSaveNothing
// leave every balance at 0, which saveAuditUnaudit expects from its start.
class TestCliMoneyDocs : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  const QString set_ = QStringLiteral("预收支测试");
  QString day_ = QDate::currentDate().toString("yyyyMMdd");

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
    return QString("%1.%2-%3").arg(kind, day_).arg(n, 5, 10, QChar('0'));
  }

  // Prepayment balances of C1 and S1, then the account's movements.
  QString balances() {
    return query(
        "SELECT (SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE='C1'), "
        "(SELECT YFMONEY FROM ZLCUSTOM WHERE CUSCODE='S1'), "
        "(SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE='B1') FROM RDB$DATABASE")
        .section('\n', 1, 1);
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QCOMPARE(cli({"create-set", set_}).status, 0);
    exec(
        "INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE, YSMONEY, YFMONEY) "
        "VALUES ('C1', '客户一', TRUE, 0, 0)");
    exec(
        "INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE, YSMONEY, YFMONEY) "
        "VALUES ('S1', '供应商一', TRUE, 0, 0)");
    exec(
        "INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) "
        "VALUES ('B1', '现金', TRUE, 1000, 0)");
    exec("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE) VALUES ('B9', '旧帐户', FALSE)");
  }

  // A file with a fault anywhere saves nothing and names every fault.
  void faultsSaveNothing() {
    // Bill 4 is refused for its unknown field "bank". Bill 6 has no handler, and bill 3's amount
    // of "0" is refused.
    const QString f = file("bad.json", QString(R"([
      {"kind": "RS", "handler": "张三", "unit": "C1", "account": "B9", "amount": 5},
      {"kind": "SZ", "handler": "张三", "type": "房租", "feetype": "x", "account": "B1",
       "amount": 1},
      {"kind": "RF", "handler": "张三", "unit": "S1", "account": "B1", "amount": "0"},
      {"kind": "YS", "handler": "张三", "unit": "C1", "amount": 10, "bank": "B1"},
      {"kind": "YS", "handler": "张三", "unit": "C1", "amount": 20},
      {"kind": "YF", "unit": "S1", "amount": 1}
    ])"));
    const Run r = cli({"bill", "save", set_, f});
    QCOMPARE(r.status, 1);
    for (const char* expected :
         {"bill 1, line 0, account: 结算帐户【B9】已停用。", "bill 2, line 0, type: 请选择收支类型。",
          "bill 3, line 0, amount: 请正确输入本次金额。", "bill 4, line 0, bank: 未知的字段",
          "bill 6, line 0, handler: 经办人不能为空。", "nothing was saved"})
      QVERIFY2(r.err.contains(QString::fromUtf8(expected)), qPrintable(r.err));
    QCOMPARE(query("SELECT COUNT(*) FROM YSYFMONEY").section('\n', 1, 1), QString("0"));
    QCOMPARE(query("SELECT COUNT(*) FROM INITMONEY").section('\n', 1, 1), QString("0"));

    // Two opening rows of one unit and side in one file: refused whole.
    const Run twice = cli({"bill", "save", set_, file("twice.json", R"([
      {"kind": "YS", "handler": "张三", "unit": "C1", "amount": 10},
      {"kind": "YS", "handler": "张三", "unit": "C1", "amount": 20}])")});
    // The second row for the same unit and side is numbered as bill 2, and nothing at all is
    // stored.
    QCOMPARE(twice.status, 1);
    QVERIFY2(twice.err.contains("bill 2, line 0, unit: 本往来单位已经录入期初，不需要再录。"),
             qPrintable(twice.err));
    QCOMPARE(query("SELECT COUNT(*) FROM INITMONEY").section('\n', 1, 1), QString("0"));
  }

  // Saved as drafts, audited and reversed as the pages do.
  void saveAuditUnaudit() {
    const QString f = file("good.json", QString(R"([
      {"kind": "RS", "date": "%1", "handler": "张三", "unit": "C1", "account": "B1",
       "amount": "300.5", "note": "定金"},
      {"kind": "RF", "handler": "张三", "unit": "S1", "account": "B1", "amount": 500},
      {"kind": "SZ", "handler": "张三", "type": "日常收入", "feetype": "利息", "account": "B1",
       "amount": 20},
      {"kind": "SZ", "handler": "张三", "type": "日常支出", "feetype": "房租", "account": "B1",
       "amount": "200"},
      {"kind": "YS", "handler": "张三", "unit": "C1", "amount": 1200},
      {"kind": "YF", "handler": "张三", "unit": "C1", "amount": -40}
    ])").arg(QDate::currentDate().toString("yyyy-MM-dd")));
    // All six are saved as drafts, so the balances stay 0 0 0 until the audit.
    const Run saved = cli({"bill", "save", set_, f});
    QVERIFY2(saved.status == 0, qPrintable(saved.err));
    QCOMPARE(saved.out.split('\n', Qt::SkipEmptyParts),
             QStringList({code("RS", 1), code("RF", 1), code("SZ", 1), code("SZ", 2),
                          code("YS", 1), code("YF", 1)}));
    QCOMPARE(balances(), QString("0\t0\t0"));

    const Run audit = cli({"bill", "audit", set_, code("RS", 1), code("RF", 1), code("SZ", 1),
                           code("SZ", 2), code("YS", 1)});
    // The four audited documents still move their balances even though the run as a whole fails.
    QCOMPARE(audit.status, 1);  // the opening row has no audit
    QVERIFY(audit.out.contains(code("SZ", 2) + ": 单据审核成功。"));
    QVERIFY(audit.err.contains(code("YS", 1)));
    // 300.5 − 500 + 20 − 200
    QCOMPARE(balances(), QString("300.5\t500\t-379.5"));
    const Run again = cli({"bill", "audit", set_, code("RF", 1)});
    QCOMPARE(again.status, 1);
    QVERIFY(again.err.contains("此单据已经处于审核状态，不需执行此操作。"));

    // The account report's footer is the account's balance.
    const Run report = cli({"report", set_, "TfrmBankDetail", "--account", "B1"});
    QVERIFY2(report.status == 0, qPrintable(report.err));
    // The footer equals INITMONEY 1000 plus −379.5, which is 620.50.
    QVERIFY2(report.out.trimmed().section('\n', -1).endsWith("620.50"), qPrintable(report.out));
    const Run ys = cli({"report", set_, "TfrmYsGetCount"});
    // This row of C1's figures shows only the YS opening of 1200; the YF row of −40 was not on
    // this report row.
    QVERIFY2(ys.out.contains("C1\t客户一\t1200.00\t0.00\t1200.00\t0.00\t1200.00"),
             qPrintable(ys.out));

    // Unauditing all four returns every balance to 0; YS.1 was never audited and is left out.
    const Run back = cli({"bill", "unaudit", set_, code("RS", 1), code("RF", 1), code("SZ", 1),
                          code("SZ", 2)});
    QVERIFY2(back.status == 0, qPrintable(back.err));
    QCOMPARE(balances(), QString("0\t0\t0"));
  }
};

QTEST_GUILESS_MAIN(TestCliMoneyDocs)
#include "tst_cli_moneydocs.moc"
