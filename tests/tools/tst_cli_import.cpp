// quillmar-cli import as a user runs it: a sheet of goods stored, a sheet
// with a repeated code refused with its row named and nothing stored, and a
// file that is no workbook.

#include <QTemporaryDir>
#include <QtTest>

#include "support/CliProcess.h"
#include "support/WorkbookFixtures.h"

class TestCliImport : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  const QString set_ = QStringLiteral("导入测试");

  using Run = qm::test::CliRun;
  Run cli(const QStringList& args) { return qm::test::runCli(dir_.path(), args); }
  QString goodsCount() {
    return cli({"query", set_, "SELECT COUNT(*) FROM ZLSPINFO"}).out.section('\n', 1, 1);
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QCOMPARE(cli({"create-set", set_}).status, 0);
  }

  void importsAllOrNone() {
    const QString good = dir_.filePath("good.xlsx"), bad = dir_.filePath("bad.xlsx");
    QVERIFY(qm::test::writeXlsx(
        good, {{"商品", {{"编码", "名称", "售价"}, {"A1", "茶叶", "12.345"}, {}, {"A2", "茶杯", 3}}}}));
    QVERIFY(qm::test::writeXlsx(
        bad, {{"商品", {{"编码", "名称"}, {"B1", "甲"}, {"B1", "乙"}}}}));
    const QStringList map{"--map", "SPCODE=编码,SPNAME=名称,SPOUTPRICE=售价", "--class", "1"};
    // A class that does not exist is refused, as the dialog's chooser cannot offer it.
    Run r = cli(QStringList{"import", set_, "goods", good} + map);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("所属类别1不存在。"), qPrintable(r.err));
    QCOMPARE(goodsCount(), QString("0"));
    QCOMPARE(cli({"exec", set_, "INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '茶')"})
                 .status,
             0);
    r = cli(QStringList{"import", set_, "goods", good} + map);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.out, QString("商品\t2 行 / rows\n"));
    r = cli({"query", set_, "SELECT SPOUTPRICE, IMCODE FROM ZLSPINFO WHERE SPCODE = 'A1'"});
    QCOMPARE(r.out.section('\n', 1, 1), QString("12.35\tCY"));

    r = cli({"import", set_, "goods", bad, "--map", "SPCODE=编码,SPNAME=名称", "--class", "1"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("导入商品资料失败：编码“B1”与第2行重复（第3行，A列“编码”）"),
             qPrintable(r.err));
    QCOMPARE(goodsCount(), QString("2"));

    r = cli({"import", set_, "goods", dir_.filePath("good.xlsx") + ".none", "--map",
             "SPCODE=编码,SPNAME=名称", "--class", "1"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("无法打开文件"), qPrintable(r.err));
  }
};

QTEST_GUILESS_MAIN(TestCliImport)
#include "tst_cli_import.moc"
