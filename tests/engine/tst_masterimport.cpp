// Reading workbooks (.xlsx written here, the kept .xls fixture, files that
// are no workbook) and importing goods, trading units and employees from a
// sheet: the values stored, and every refused or failed sheet named by row
// and column with nothing written.

#include <QtTest>

#include "engine/db/Database.h"
#include "engine/masterdata/MasterImport.h"
#include "engine/masterdata/Workbook.h"
#include "support/DataFixtures.h"
#include "support/TestAccountSet.h"
#include "support/WorkbookFixtures.h"

using namespace qm;
using namespace qm::masterdata;

Q_DECLARE_METATYPE(std::vector<QVariantList>)

namespace {

const QVariant none;

// The goods sheet of the tests: Chinese text, numbers stored as text, a
// number code, an empty line in the middle.
std::vector<QVariantList> goodsRows() {
  return {
      {"编码", "名称", "规格", "条码", "单位", "进价", "售价", "下限"},
      {"X001", "可口可乐", "500ml", "6901234567892", "瓶", 2.345, "3.50", 10},
      {},
      {1002, "雪碧 ", "330ml", none, "罐", "1.2", 2, none},
      {"X003", "矿泉水", none, 6920000000017.0, "瓶", none, none, "5"},
  };
}

ImportMapping goodsMapping() {
  return {{"SPCODE", "编码"}, {"SPNAME", "名称"}, {"SPKG", "规格"},     {"SPSN", "条码"},
          {"SPDW", "单位"},   {"SPINPRICE", "进价"}, {"SPOUTPRICE", "售价"}, {"SPLOW", "下限"}};
}

SaveContext ctx() {
  SaveContext c;
  c.operatorName = QStringLiteral("管理员");
  c.priceFormat = QStringLiteral("0.00");
  c.countFormat = QStringLiteral("0.");
  c.now = QDateTime(QDate(2024, 3, 15), QTime(9, 30));
  return c;
}

std::int64_t rowsIn(db::Connection& conn, const QString& table) {
  return test::countRows(conn, QStringLiteral("SELECT COUNT(*) FROM ") + table);
}

QStringList cellTexts(const WorkbookRow& row) {
  QStringList out;
  for (const WorkbookCell& c : row.cells) out << c.text;
  return out;
}

}  // namespace

class TestMasterImport : public QObject {
  Q_OBJECT
 private slots:
  // The same rows read from an .xlsx written here and from the kept .xls.
  void readsBothKinds_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("xls") << "xls";
  }
  void readsBothKinds() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = test::fixturePath("import.xls");
    if (kind == "xlsx") {
      path = dir.filePath("商品.xlsx");
      QVERIFY(test::writeXlsx(path, {{"商品资料", goodsRows()},
                                     {"职员", {{"工号", "姓名", "入职"}, {"E01", "王小明", 45021}}},
                                     {"空表", {}}}));
    }
    const Workbook book = readWorkbook(path);
    QCOMPARE(book.sheetNames(), QStringList({"商品资料", "职员", "空表"}));
    const WorkbookSheet& s = *book.sheet("商品资料");
    QCOMPARE(s.columns, QStringList({"编码", "名称", "规格", "条码", "单位", "进价", "售价", "下限"}));
    QCOMPARE(int(s.rows.size()), 3);  // the empty line is no row
    QCOMPARE(s.rows[0].sheetRow, 2);
    QCOMPARE(s.rows[1].sheetRow, 4);
    QCOMPARE(s.rows[2].sheetRow, 5);
    QCOMPARE(cellTexts(s.rows[0]),
             QStringList({"X001", "可口可乐", "500ml", "6901234567892", "瓶", "2.345", "3.50", "10"}));
    QCOMPARE(cellTexts(s.rows[1]), QStringList({"1002", "雪碧 ", "330ml", "", "罐", "1.2", "2", ""}));
    QCOMPARE(s.rows[2].cells[3].text, QString("6920000000017"));
    QVERIFY(book.sheet("空表")->rows.empty());
  }

  void unreadableFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text file") << QByteArray("编码,名称\nX1,可乐\n") << "不是EXCEL工作簿";
    QTest::newRow("empty file") << QByteArray() << "不是EXCEL工作簿";
    QTest::newRow("damaged zip") << QByteArray("PK\x03\x04garbage-that-is-no-zip", 26)
                                 << "已损坏或已加密";
    // An encrypted .xlsx is an OLE container without a workbook stream.
    QTest::newRow("ole without workbook")
        << (QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'))
        << "已损坏或已加密";
  }
  void unreadableFiles() {
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("坏文件.xlsx");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    try {
      readWorkbook(path);
      QFAIL("read");
    } catch (const WorkbookError& e) {
      QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
    }
  }

  // Every row stored as the mapping says: trimmed texts, prices rounded by
  // the price format, limits by the quantity format, pinyin codes, the
  // operator and the stamps; unmapped columns null or zero.
  void importsGoods() {
    test::TestAccountSet db;
    QTemporaryDir dir;
    const QString path = dir.filePath("goods.xlsx");
    QVERIFY(test::writeXlsx(path, {{"商品资料", goodsRows()}}));
    const Workbook book = readWorkbook(path);
    int calls = 0;
    const ImportOutcome r =
        importSheet(db.conn(), ImportTarget::Goods, book.sheets[0], goodsMapping(),
                    {7, false, {}}, ctx(), [&](int, int) { ++calls; });
    QCOMPARE(r.message, kImportDone);
    QCOMPARE(r.status, ImportStatus::Done);
    QCOMPARE(r.rows, 3);
    QVERIFY(calls > 0);
    db::Transaction tx(db.conn());
    auto st = tx.prepare(
        "SELECT SPCODE, SPNAME, SPKG, SPSN, SPDW, SPINPRICE, SPOUTPRICE, SPLOW, SPHI, CLASSID, "
        "SPSTATE, IMCODE, OPERMAN, INPUTDATE, SPPINPAI FROM ZLSPINFO ORDER BY SPCODE");
    st.execute();
    QVERIFY(st.next());
    QCOMPARE(st.text(0), QString("1002"));
    QCOMPARE(st.text(1), QString("雪碧"));
    QVERIFY(st.isNull(3));  // empty barcode cell
    QCOMPARE(st.money(5), Money::fromText("1.20"));
    QCOMPARE(st.money(6), Money::fromText("2"));
    QCOMPARE(st.money(7), Money());
    QCOMPARE(st.text(11), QString("XB"));
    QVERIFY(st.next());
    QCOMPARE(st.text(0), QString("X001"));
    QCOMPARE(st.text(3), QString("6901234567892"));
    QCOMPARE(st.money(5), Money::fromText("2.35"));  // 2.345 shown as "0.00"
    QCOMPARE(st.money(6), Money::fromText("3.5"));
    QCOMPARE(st.money(7), Money::fromText("10"));
    QCOMPARE(st.money(8), Money());  // unmapped limit
    QCOMPARE(st.integer(9), std::int64_t(7));
    QCOMPARE(st.boolean(10), false);
    QCOMPARE(st.text(11), QString("KKKL"));
    QCOMPARE(st.text(12), QString("管理员"));
    QCOMPARE(st.text(13), QString("2024-03-15 09:30:00"));
    QVERIFY(st.isNull(14));  // brand not mapped
    QVERIFY(st.next());
    QCOMPARE(st.text(3), QString("6920000000017"));
    QCOMPARE(st.money(7), Money::fromText("5"));
    QVERIFY(!st.next());
  }

  // Sheets that cannot be imported: the outcome names the sheet row and
  // column, and not one row is stored.
  void badSheets_data() {
    QTest::addColumn<std::vector<QVariantList>>("rows");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("sheetRow");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    const QVariantList head{"编码", "名称", "进价", "售价"};
    const QVariantList ok1{"A1", "甲", 1, 2}, ok2{"A2", "乙", 1, 2}, ok3{"A3", "丙", 1, 2},
        ok4{"A4", "丁", 1, 2};
    const int refused = int(ImportStatus::Refused), failed = int(ImportStatus::Failed);
    QTest::newRow("blank code in the fifth row")
        << std::vector<QVariantList>{head, ok1, ok2, ok3, ok4, {"  ", "戊", 1, 2}} << refused << 6
        << "A" << kImportEmptyCode;
    QTest::newRow("missing name")
        << std::vector<QVariantList>{head, ok1, {"A9", none, 1, 2}} << refused << 3 << "B"
        << "EXCEL文件中的商品名称字段为空";
    QTest::newRow("price not a number")
        << std::vector<QVariantList>{head, ok1, ok2, {"A9", "己", "1.2元", 2}} << failed << 4
        << "C" << "导入商品资料失败：成本单价“1.2元”不是数字";
    QTest::newRow("code repeated in the sheet")
        << std::vector<QVariantList>{head, ok1, ok2, {"A1", "庚", 1, 2}} << failed << 4 << "A"
        << "编码“A1”与第2行重复";
    QTest::newRow("code already stored")
        << std::vector<QVariantList>{head, ok1, {"OLD", "辛", 1, 2}} << failed << 3 << "A"
        << "编码“OLD”已经存在";
    QTest::newRow("text longer than its column")
        << std::vector<QVariantList>{head, ok1, {"A9", QString(1001, QChar(u'长')), 1, 2}}
        << failed << 3 << "B" << "超过了1000个字符";
    QTest::newRow("header only")
        << std::vector<QVariantList>{head} << refused << 0 << "" << "没有可导入的数据行";
  }
  void badSheets() {
    QFETCH(std::vector<QVariantList>, rows);
    QFETCH(int, status);
    QFETCH(int, sheetRow);
    QFETCH(QString, column);
    QFETCH(QString, text);
    test::TestAccountSet db;
    test::addGoods(db.conn(), "OLD", "旧商品");
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.xlsx");
    QVERIFY(test::writeXlsx(path, {{"Sheet1", rows}}));
    const Workbook book = readWorkbook(path);
    const ImportOutcome r = importSheet(
        db.conn(), ImportTarget::Goods, book.sheets[0],
        {{"SPCODE", "编码"}, {"SPNAME", "名称"}, {"SPINPRICE", "进价"}, {"SPOUTPRICE", "售价"}},
        {1, true, {}}, ctx());
    QCOMPARE(int(r.status), status);
    QVERIFY2(r.message.contains(text), qPrintable(r.message));
    QCOMPARE(r.sheetRow, sheetRow);
    QCOMPARE(r.column, column);
    if (sheetRow > 0)
      QVERIFY2(r.message.contains(QStringLiteral("第%1行，%2列").arg(sheetRow).arg(column)),
               qPrintable(r.message));
    QCOMPARE(rowsIn(db.conn(), "ZLSPINFO"), std::int64_t(1));  // only OLD
  }

  // A mapped name that the sheet lacks fails the import.
  void mappedColumnMissing() {
    test::TestAccountSet db;
    QTemporaryDir dir;
    const QString path = dir.filePath("m.xlsx");
    QVERIFY(test::writeXlsx(path, {{"S", {{"编码", "名称"}, {"A1", "甲"}}}}));
    const Workbook book = readWorkbook(path);
    ImportMapping m{{"SPCODE", "编码"}, {"SPNAME", "名称"}, {"SPSN", "条码"}};
    const ImportOutcome r =
        importSheet(db.conn(), ImportTarget::Goods, book.sheets[0], m, {1, true, {}}, ctx());
    QCOMPARE(r.status, ImportStatus::Failed);
    QVERIFY2(r.message.startsWith("导入商品资料失败：工作表“S”中没有“条码”列"), qPrintable(r.message));
    QCOMPARE(rowsIn(db.conn(), "ZLSPINFO"), std::int64_t(0));
  }

  // Trading units and employees from the same kind of sheet: the fixed
  // columns of each, the employee's date from a date cell, a day number or
  // a text, today when empty, and the sex "未知" kept.
  void importsUnitsAndEmployees() {
    test::TestAccountSet db;
    QTemporaryDir dir;
    const QString path = dir.filePath("people.xlsx");
    QVERIFY(test::writeXlsx(
        path, {{"单位", {{"代码", "名称", "电话", "联系人"}, {"K01", "华北商贸", "010-1", "张三"},
                        {"K02", "东方", 12345678, none}}},
               {"职员", {{"工号", "姓名", "入职"}, {"E1", "王小明", 45021},
                        {"E2", "李四", "2022/1/9"}, {"E3", "赵五", none}}}}));
    const Workbook book = readWorkbook(path);
    ImportOutcome r = importSheet(
        db.conn(), ImportTarget::TradingUnits, *book.sheet("单位"),
        {{"CUSCODE", "代码"}, {"CUSNAME", "名称"}, {"CUSPHONE", "电话"}, {"CUSMAN", "联系人"}},
        {3, true, {}}, ctx());
    QCOMPARE(r.status, ImportStatus::Done);
    QCOMPARE(test::countRows(db.conn(),
                             "SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSSTATE AND YSMONEY = 0 AND "
                             "YFMONEY = 0 AND CLASSID = 3 AND IMCODE = 'HBSM' AND CUSMAN = '张三' "
                             "AND CUSCODE = 'K01'"),
             std::int64_t(1));
    QCOMPARE(test::countRows(db.conn(),
                             "SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSPHONE = '12345678' AND "
                             "CUSMAN IS NULL"),
             std::int64_t(1));
    r = importSheet(db.conn(), ImportTarget::Employees, *book.sheet("职员"),
                    {{"EMPCODE", "工号"}, {"EMPNAME", "姓名"}, {"EMPINDATE", "入职"}},
                    {4, false, "未知"}, ctx());
    QCOMPARE(r.status, ImportStatus::Done);
    db::Transaction tx(db.conn());
    auto st = tx.prepare(
        "SELECT EMPCODE, EMPINDATE, EMPSEX, EMPSTATE, CLASSID FROM ZLEMPLOYEE ORDER BY EMPCODE");
    st.execute();
    const QList<QDate> dates{QDate(2023, 4, 5), QDate(2022, 1, 9), QDate(2024, 3, 15)};
    for (const QDate& d : dates) {
      QVERIFY(st.next());
      QCOMPARE(st.date(1), d);
      QCOMPARE(st.text(2), QString("未知"));
      QCOMPARE(st.boolean(3), false);
      QCOMPARE(st.integer(4), std::int64_t(4));
    }
  }

  // The .xls fixture's date cell and the employee failure text.
  void employeesFromXls() {
    test::TestAccountSet db;
    const Workbook book = readWorkbook(test::fixturePath("import.xls"));
    const WorkbookSheet& s = *book.sheet("职员");
    QCOMPARE(s.rows[0].cells[2].kind, CellKind::Date);
    ImportOutcome r = importSheet(db.conn(), ImportTarget::Employees, s,
                                  {{"EMPCODE", "工号"}, {"EMPNAME", "姓名"}, {"EMPINDATE", "入职"}},
                                  {1, true, "男性"}, ctx());
    QCOMPARE(r.status, ImportStatus::Done);
    QCOMPARE(test::countRows(db.conn(), "SELECT COUNT(*) FROM ZLEMPLOYEE WHERE EMPINDATE = "
                                        "'2023-04-05' AND EMPNAME = '王小明'"),
             std::int64_t(1));
    // The same code again: refused by the key, named, nothing more stored.
    r = importSheet(db.conn(), ImportTarget::Employees, s,
                    {{"EMPCODE", "工号"}, {"EMPNAME", "姓名"}}, {1, true, "男性"}, ctx());
    QCOMPARE(r.status, ImportStatus::Failed);
    QVERIFY2(r.message.startsWith("导入职员信息失败：编码“E01”已经存在（第2行，A列“工号”）"),
             qPrintable(r.message));
    QCOMPARE(rowsIn(db.conn(), "ZLEMPLOYEE"), std::int64_t(1));
  }
};

QTEST_GUILESS_MAIN(TestMasterImport)
#include "tst_masterimport.moc"
