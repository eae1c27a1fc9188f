// Reading workbooks (.xlsx written here, the kept .xls fixture, files that
// are no workbook) and importing goods, trading units and employees from a
// sheet: the values stored, and every refused or failed sheet named by row
// and column with nothing written.

#include <QtTest>

#include "engine/db/Database.h"
#include "engine/masterdata/MasterImport.h"
#include "engine/masterdata/Workbook.h"
#include "support/DataFixtures.h"
#include "support/Limits.h"
#include "support/TestAccountSet.h"
#include "support/WorkbookFixtures.h"

using namespace qm;
using namespace qm::masterdata;

// Checks workbook reading and sheet import end to end. Each test writes a workbook or takes the
// kept .xls fixture, and readWorkbook turns it into sheets of header columns and numbered rows. A
// sheet then goes to importSheet together with a column mapping, class options and a fixed
// SaveContext, run against a fresh account set, and the stored tables are queried. Failures are
// checked through ImportOutcome's status, message, sheet row and column, plus row counts that show
// nothing was written. Registering the row vector as a metatype lets data-driven tests carry whole
// sheets through QFETCH.
Q_DECLARE_METATYPE(std::vector<QVariantList>)

namespace {

// An invalid QVariant, written as an empty cell.
const QVariant none;

// The goods sheet of the tests: Chinese text, numbers stored as text, a
// number code, an empty line in the middle.
std::vector<QVariantList> goodsRows() {
  // The header is sheet row 1, so the empty entry becomes sheet row 3 and the data rows land on
  // rows 2, 4 and 5. The trailing space in the second name is there to show trimming on import.
  return {
      {"编码", "名称", "规格", "条码", "单位", "进价", "售价", "下限"},
      {"X001", "可口可乐", "500ml", "6901234567892", "瓶", 2.345, "3.50", 10},
      {},
      {1002, "雪碧 ", "330ml", none, "罐", "1.2", 2, none},
      {"X003", "矿泉水", none, 6920000000017.0, "瓶", none, none, "5"},
  };
}

// Maps stored field names to the header texts of goodsRows. All eight sheet columns are mapped,
// while SPHI and SPPINPAI stay unmapped for importsGoods to check.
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

// An account set with the classes the imports name: goods classes 1 and 7,
// trading unit class 3, employee classes 1 and 4.
struct ImportSet : test::TestAccountSet {
  ImportSet() {
    // Each insert runs in its own transaction; fromUtf8 turns the literal's UTF-8 class names into
    // the statement text.
    for (const char* sql : {"INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '食品')",
                            "INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (7, 0, '饮料')",
                            "INSERT INTO ZLCUSTOMCLASS (ID, PARENTID, CLASSNAME) VALUES (3, 0, '客户')",
                            "INSERT INTO ZLEMPLOYEECLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '门店')",
                            "INSERT INTO ZLEMPLOYEECLASS (ID, PARENTID, CLASSNAME) VALUES (4, 0, '仓库')"})
      db::inTransaction(conn(), [&](db::Transaction& tx) { tx.prepare(QString::fromUtf8(sql)).execute(); });
  }
};

// Builds the statement by appending the table name, so only the fixed names used in these tests
// are passed.
std::int64_t rowsIn(db::Connection& conn, const QString& table) {
  return test::countRows(conn, QStringLiteral("SELECT COUNT(*) FROM ") + table);
}

// Collects the text of the first columns cells in order; cells the row lacks come back with empty
// text, as the "" entries in the expected lists show.
QStringList cellTexts(const WorkbookRow& row, int columns = 8) {
  QStringList out;
  for (int c = 0; c < columns; ++c) out << row.cell(c).text;
  return out;
}

}  // namespace

// Each slot builds its own account set and temporary directory, so tests share no stored rows. The
// _data slots feed the data-driven tests row by row.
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
    // The kept .xls must hold the same three sheets and values as the workbook written below, so
    // both kinds meet the same checks.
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
    // Sheet rows count the header as row 1 and keep the gap: 2, then 4 after the skipped empty
    // line, then 5.
    QCOMPARE(s.rows[0].sheetRow, 2);
    QCOMPARE(s.rows[1].sheetRow, 4);
    QCOMPARE(s.rows[2].sheetRow, 5);
    // Numbers come back as their shortest text (2.345, 10, 1002), and numbers stored as text come
    // back unchanged. The trailing space survives reading; only the import trims it.
    QCOMPARE(cellTexts(s.rows[0]),
             QStringList({"X001", "可口可乐", "500ml", "6901234567892", "瓶", "2.345", "3.50", "10"}));
    QCOMPARE(cellTexts(s.rows[1]), QStringList({"1002", "雪碧 ", "330ml", "", "罐", "1.2", "2", ""}));
    // A barcode stored as the number 6920000000017.0 reads without decimals or exponent.
    QCOMPARE(s.rows[2].cell(3).text, QString("6920000000017"));
    // A sheet with no rows is still listed and is read as empty.
    QVERIFY(book.sheet("空表")->rows.empty());
  }

  void unreadableFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text file") << QByteArray("编码,名称\nX1,可乐\n") << "不是EXCEL工作簿";
    QTest::newRow("empty file") << QByteArray() << "不是EXCEL工作簿";
    // The length covers the whole literal: 4 bytes in front of 22 characters of text.
    QTest::newRow("damaged zip") << QByteArray("PK\x03\x04garbage-that-is-no-zip", 26)
                                 << "文件已损坏（no central directory）";
    // An OLE container without a workbook stream: no spreadsheet at all,
    // or an .xlsx encrypted with a password (its stream "EncryptedPackage").
    const QByteArray ole = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0');
    QTest::newRow("ole without workbook") << ole << "复合文档结构已损坏";
    // The stream name in UTF-16 is 16 characters of two bytes each. The explicit 32 is needed
    // because the zero byte in each character would otherwise end the copy.
    QTest::newRow("encrypted xlsx")
        << ole + QByteArray(reinterpret_cast<const char*>(u"EncryptedPackage"), 32) +
               QByteArray(600, '\0')
        << "设有打开密码";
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
      // Reaching QFAIL means the file was read without a WorkbookError.
      QFAIL("read");
    } catch (const WorkbookError& e) {
      // Only a fragment of the message is checked; the full message is printed on failure.
      QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
    }
  }

  // Workbooks that spread far or unpack to much, each read in a child
  // process under a memory and a processor-time limit: a value in the last
  // cell of the sheet, rows whose cells lie 16,384 columns apart, and parts
  // that unpack past the limit, whatever sizes they declare.
  void hostileWorkbooks_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");  // what the child reports
    // The child's summary line gives the row count, the column count and the last cell of the last
    // row.
    QTest::newRow("one value in XFD1048576") << 0 << "rows 1, columns 2, last 甲";
    QTest::newRow("3,000 rows reaching column XFD") << 1 << "rows 3000, columns 16384, last 3001";
    // Kinds 2 to 4 replace the sheet content, so each expects the unpacked-size refusal instead of
    // a summary.
    QTest::newRow("1 GiB of blanks in the sheet") << 2 << "超过了512 MB";
    QTest::newRow("the same declaring 4 KiB") << 3 << "超过了512 MB";
    QTest::newRow("zip64 part declaring 4 GiB") << 4 << "超过了512 MB";
  }
  void hostileWorkbooks() {
    QFETCH(int, kind);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("far.xlsx");
    const QStringList shared{"编码", "名称", "X001", "甲", "远"};
    // Shared-string indexes 0 and 1 give the header 编码 and 名称. Kind 1 adds index 4 at XFD1, which
    // widens the header to 16,384 columns.
    QByteArray rows =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)";
    rows += kind == 1 ? R"(<c r="XFD1" t="s"><v>4</v></c></row>)" : "</row>";
    std::vector<test::ZipPart> parts;
    if (kind == 0) {
      // Row 2 holds X001 and 甲. The expected result, one row of two columns ending in 甲, shows
      // that a lone number in the sheet's last cell, far beyond the header, adds no row and no
      // column.
      rows += R"(<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" t="s"><v>3</v></c></row>)"
              R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)";
    } else if (kind == 1) {
      // Rows 2 to 3001 each hold the row number in A and in XFD, with 甲 between them, so 3,000
      // rows result and the last cell reads "3001".
      for (int r = 2; r <= 3001; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
                "\" t=\"s\"><v>3</v></c><c r=\"XFD" + n + "\"><v>" + n + "</v></c></row>";
      }
    }
    parts = test::xlsxParts(rows, shared);
    if (kind >= 2) {
      // Takes the last part as the sheet and splits its XML just after "<sheetData>" (11
      // characters), so the blank filler sits between head and tail.
      test::ZipPart& sheet = parts.back();
      const QByteArray head = sheet.data.left(sheet.data.indexOf("<sheetData>") + 11);
      const QByteArray tail = sheet.data.mid(sheet.data.indexOf("<sheetData>") + 11);
      test::ZipPart blanks = test::blanksPart(sheet.name, head, 1024, tail);
      // The same 1 GiB of content, but with a size field claiming 4 KiB, so a limit that trusts
      // declared sizes would not trip.
      if (kind == 3) blanks.declared = 4096;
      if (kind == 4) {
        // Kind 4 keeps the sheet's own content and only marks it zip64 with a declared 4 GiB (4 <<
        // 30).
        blanks = sheet;
        blanks.zip64 = true;
        blanks.declared = 4ll << 30;
      }
      sheet = blanks;
    }
    QVERIFY(test::writeZip(path, parts));
    // The child gets 384 MiB (384 << 20) of memory and 60 as its time limit. The refusal names 512
    // MB, which is above the memory cap, so holding the whole unpacked part before refusing would
    // end the child instead of producing the expected text.
    const test::LimitedRun run = test::runLimited(384ll << 20, 60, [&] {
      // Both the summary and the error text go back as UTF-8 bytes, so either outcome is compared
      // the same way.
      try {
        const Workbook book = readWorkbook(path);
        const WorkbookSheet& s = book.sheets.at(0);
        const WorkbookRow& last = s.rows.back();
        return QStringLiteral("rows %1, columns %2, last %3")
            .arg(s.rows.size())
            .arg(s.columns.size())
            .arg(last.cells.back().text)
            .toUtf8();
      } catch (const WorkbookError& e) {
        return e.message().toUtf8();
      }
    });
    // False when the child did not finish; why() supplies the reason printed on failure.
    QVERIFY2(run.finished, run.why().constData());
    QVERIFY2(QString::fromUtf8(run.output).contains(expected), run.output.constData());
  }

  // Cells as files of other writers store them: inline strings, and the
  // stored results of formulas (one linking another workbook, one giving a
  // text), read as the values last saved.
  void inlineStringsAndFormulaResults() {
    QTemporaryDir dir;
    const QString path = dir.filePath("export.xlsx");
    // B1 is split into two runs plus a phonetic run that must be left out, giving 名称. C2's formula
    // refers to a linked workbook and D2's yields text. Only their stored values, 12.5 and a&b
    // with the entity decoded, are expected.
    const QByteArray rows =
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>编码</t></is></c>)"
        R"(<c r="B1" t="inlineStr"><is><r><t>名</t></r><r><t>称</t></r><rPh><t>ミョウ</t></rPh></is></c>)"
        R"(<c r="C1" t="inlineStr"><is><t>进价</t></is></c><c r="D1" t="inlineStr"><is><t>备注</t></is></c></row>)"
        R"(<row r="2"><c r="A2" t="inlineStr"><is><t xml:space="preserve">X001</t></is></c>)"
        R"(<c r="B2" t="s"><v>0</v></c><c r="C2"><f>[1]Sheet1!A1</f><v>12.5</v></c>)"
        R"(<c r="D2" t="str"><f>CONCATENATE("a","&amp;b")</f><v>a&amp;b</v></c></row>)";
    // This relationship points at the external link part added below, so the target of the linked
    // formula is present in the archive.
    const QByteArray link =
        R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/externalLink" Target="externalLinks/externalLink1.xml"/>)";
    // 可乐 is shared string 0, the value of B2.
    std::vector<test::ZipPart> parts = test::xlsxParts(rows, {"可乐"}, link);
    test::ZipPart ext;
    ext.name = "xl/externalLinks/externalLink1.xml";
    ext.data = R"(<?xml version="1.0"?><externalLink xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><externalBook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rId1"/></externalLink>)";
    parts.push_back(ext);
    QVERIFY(test::writeZip(path, parts));
    const Workbook book = readWorkbook(path);
    const WorkbookSheet& s = book.sheets.at(0);
    QCOMPARE(s.columns, QStringList({"编码", "名称", "进价", "备注"}));
    QCOMPARE(int(s.rows.size()), 1);
    QCOMPARE(cellTexts(s.rows[0], 4), QStringList({"X001", "可乐", "12.5", "a&b"}));
  }

  // Every row stored as the mapping says: trimmed texts, prices rounded by
  // the price format, limits by the quantity format, pinyin codes, the
  // operator and the stamps; unmapped columns null or zero.
  void importsGoods() {
    ImportSet db;
    QTemporaryDir dir;
    const QString path = dir.filePath("goods.xlsx");
    QVERIFY(test::writeXlsx(path, {{"商品资料", goodsRows()}}));
    const Workbook book = readWorkbook(path);
    int calls = 0;
    // The options {7, false, {}} end up as CLASSID 7 and SPSTATE false in the query below. The
    // progress callback only counts its calls.
    const ImportOutcome r =
        importSheet(db.conn(), ImportTarget::Goods, book.sheets[0], goodsMapping(),
                    {7, false, {}}, ctx(), [&](int, int) { ++calls; });
    // With nothing to report, the message is exactly kImportDone.
    QCOMPARE(r.message, kImportDone);
    QCOMPARE(r.status, ImportStatus::Done);
    // Three rows are imported, because the empty line of goodsRows is skipped.
    QCOMPARE(r.rows, 3);
    QVERIFY(calls > 0);
    db::Transaction tx(db.conn());
    // Ordered by SPCODE, so "1002" comes before X001 and X003.
    auto st = tx.prepare(
        "SELECT SPCODE, SPNAME, SPKG, SPSN, SPDW, SPINPRICE, SPOUTPRICE, SPLOW, SPHI, CLASSID, "
        "SPSTATE, IMCODE, OPERMAN, INPUTDATE, SPPINPAI FROM ZLSPINFO ORDER BY SPCODE");
    st.execute();
    QVERIFY(st.next());
    QCOMPARE(st.text(0), QString("1002"));
    // The trailing space read from the sheet is trimmed here.
    QCOMPARE(st.text(1), QString("雪碧"));
    QVERIFY(st.isNull(3));  // empty barcode cell
    QCOMPARE(st.money(5), Money::fromText("1.20"));
    QCOMPARE(st.money(6), Money::fromText("2"));
    // The empty low limit stores zero, not null.
    QCOMPARE(st.money(7), Money());
    // IMCODE holds the pinyin initials of the trimmed name: 雪碧 gives XB, and 可口可乐 gives KKKL
    // below.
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
    // INPUTDATE is ctx().now, so the stamp compares exactly.
    QCOMPARE(st.text(13), QString("2024-03-15 09:30:00"));
    QVERIFY(st.isNull(14));  // brand not mapped
    QVERIFY(st.next());
    // The number barcode is stored as its digits, and the text "5" becomes a limit of 5.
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
    // Statuses go through int so the data rows can hold them in plain columns.
    const int refused = int(ImportStatus::Refused), failed = int(ImportStatus::Failed);
    // The header is sheet row 1 and ok1 to ok4 are rows 2 to 5, so the blank code sits in row 6,
    // column A. A code of spaces alone counts as blank.
    QTest::newRow("blank code in the fifth row")
        << std::vector<QVariantList>{head, ok1, ok2, ok3, ok4, {"  ", "戊", 1, 2}} << refused << 6
        << "A" << kImportEmptyCode;
    QTest::newRow("missing name")
        << std::vector<QVariantList>{head, ok1, {"A9", none, 1, 2}} << refused << 3 << "B"
        << "EXCEL文件中的商品名称字段为空";
    QTest::newRow("price not a number")
        << std::vector<QVariantList>{head, ok1, ok2, {"A9", "己", "1.2元", 2}} << failed << 4
        << "C" << "导入商品资料失败：成本单价“1.2元”不是数字";
    // A1 first appears in sheet row 2, and the message for its repeat in row 4 names that row.
    QTest::newRow("code repeated in the sheet")
        << std::vector<QVariantList>{head, ok1, ok2, {"A1", "庚", 1, 2}} << failed << 4 << "A"
        << "编码“A1”与第2行重复";
    // badSheets stores OLD before the import.
    QTest::newRow("code already stored")
        << std::vector<QVariantList>{head, ok1, {"OLD", "辛", 1, 2}} << failed << 3 << "A"
        << "编码“OLD”已经存在";
    QTest::newRow("text longer than its column")
        << std::vector<QVariantList>{head, ok1, {"A9", QString(1001, QChar(u'长')), 1, 2}}
        << failed << 3 << "B" << "超过了1000个字符";
    // 1e30 as a double is quoted with all its digits, 1000000000000000019884624838656.
    QTest::newRow("price past the range")
        << std::vector<QVariantList>{head, ok1, {"A9", "己", 1e30, 2}} << failed << 3 << "C"
        << "成本单价“1000000000000000019884624838656”超出了数值范围";
    // These digits are 2^63 with the decimal point moved four places, the next value past the
    // largest that the row name refers to.
    QTest::newRow("price one past the largest")
        << std::vector<QVariantList>{head, ok1, {"A9", "己", "922337203685477.5808", 2}} << failed
        << 3 << "C" << "超出了数值范围";
    // The 32,767 characters are quoted as their first 40 plus the total count, which keeps the
    // message under the 300 characters checked in badSheets.
    QTest::newRow("the longest cell quoted short")
        << std::vector<QVariantList>{head, ok1, {"A9", "己", QString(32767, QChar(u'x')), 2}}
        << failed << 3 << "C" << "成本单价“" + QString(40, QChar(u'x')) + "…（共32767个字符）”不是数字";
    // The literal has U+200B between A and 9, which is the second character the message names.
    QTest::newRow("code with a zero-width space")
        << std::vector<QVariantList>{head, ok1, {QString("A​9"), "己", 1, 2}} << failed << 3
        << "A" << "商品编码中有不可见字符或控制字符（第2个字符，U+200B）";
    QTest::newRow("code with a line break")
        << std::vector<QVariantList>{head, ok1, {QString("A\n9"), "己", 1, 2}} << failed << 3 << "A"
        << "商品编码中有不可见字符或控制字符（第2个字符，U+000A）";
    // With no data rows there is no cell to point at, so sheetRow is 0 and column is empty, and
    // badSheets skips the position check.
    QTest::newRow("header only")
        << std::vector<QVariantList>{head} << refused << 0 << "" << "没有可导入的数据行";
  }
  void badSheets() {
    QFETCH(std::vector<QVariantList>, rows);
    QFETCH(int, status);
    QFETCH(int, sheetRow);
    QFETCH(QString, column);
    QFETCH(QString, text);
    ImportSet db;
    // One goods row is stored up front. It serves the existing-code case and is the single row
    // that every case must leave behind.
    test::addGoods(db.conn(), "OLD", "旧商品");
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.xlsx");
    QVERIFY(test::writeXlsx(path, {{"Sheet1", rows}}));
    const Workbook book = readWorkbook(path);
    // Class 1 is one that ImportSet stores.
    const ImportOutcome r = importSheet(
        db.conn(), ImportTarget::Goods, book.sheets[0],
        {{"SPCODE", "编码"}, {"SPNAME", "名称"}, {"SPINPRICE", "进价"}, {"SPOUTPRICE", "售价"}},
        {1, true, {}}, ctx());
    QCOMPARE(int(r.status), status);
    QVERIFY2(r.message.contains(text), qPrintable(r.message));
    QCOMPARE(r.sheetRow, sheetRow);
    QCOMPARE(r.column, column);
    // The message names the same row and column as the outcome's fields.
    if (sheetRow > 0)
      QVERIFY2(r.message.contains(QStringLiteral("第%1行，%2列").arg(sheetRow).arg(column)),
               qPrintable(r.message));
    QCOMPARE(rowsIn(db.conn(), "ZLSPINFO"), std::int64_t(1));  // only OLD
    // However long the offending cell, the message stays under 300 characters.
    QVERIFY2(r.message.size() < 300, qPrintable(r.message.left(300)));
  }

  // A class that does not exist (the command line may name any number)
  // refuses the sheet; nothing is stored.
  void classMustExist() {
    ImportSet db;
    QTemporaryDir dir;
    const QString path = dir.filePath("c.xlsx");
    QVERIFY(test::writeXlsx(path, {{"S", {{"编码", "名称"}, {"A1", "甲"}}}}));
    const Workbook book = readWorkbook(path);
    const ImportOutcome r = importSheet(db.conn(), ImportTarget::Goods, book.sheets[0],
                                        {{"SPCODE", "编码"}, {"SPNAME", "名称"}}, {99, true, {}}, ctx());
    QCOMPARE(r.status, ImportStatus::Refused);
    QVERIFY2(r.message.startsWith("所属类别99不存在。"), qPrintable(r.message));
    QCOMPARE(rowsIn(db.conn(), "ZLSPINFO"), std::int64_t(0));
  }

  // Texts are measured in characters: a name of 1,000 emoji fits the
  // column of 1,000; numbers of 16 digits in a text column are stored and
  // named in the closing message.
  void charactersAndLostDigits() {
    ImportSet db;
    QTemporaryDir dir;
    const QString path = dir.filePath("e.xlsx");
    QString emoji;
    // 1,000 copies of one character that takes four UTF-8 bytes, so neither a byte count nor a
    // UTF-16 count stays at 1,000.
    for (int i = 0; i < 1000; ++i) emoji += QString::fromUtf8("\xF0\x9F\x8D\x8E");
    // The first barcode is written as a 16-digit number, the second as text with the same digits.
    QVERIFY(test::writeXlsx(path, {{"S", {{"编码", "名称", "条码"},
                                          {"A1", emoji, 6920000000017123.0},
                                          {"A2", "乙", "6920000000017123"}}}}));
    const Workbook book = readWorkbook(path);
    const ImportOutcome r = importSheet(
        db.conn(), ImportTarget::Goods, book.sheets[0],
        {{"SPCODE", "编码"}, {"SPNAME", "名称"}, {"SPSN", "条码"}}, {1, true, {}}, ctx());
    QCOMPARE(r.status, ImportStatus::Done);
    // The closing message names one lost-digit cell, sheet row 2 column C. Both a last digit of 4
    // and of 3 are accepted, so the digits read from the number cell are not pinned down here.
    QVERIFY2(r.message.startsWith(kImportDone + "\n" + kImportLostDigits.arg(1) +
                                  "\n6920000000017124（第2行，C列“条码”）") ||
                 r.message.startsWith(kImportDone + "\n" + kImportLostDigits.arg(1) +
                                      "\n6920000000017123（第2行，C列“条码”）"),
             qPrintable(r.message));
    // CHAR_LENGTH counts characters, so the emoji name counts as exactly 1,000.
    QCOMPARE(test::countRows(db.conn(), "SELECT COUNT(*) FROM ZLSPINFO WHERE CHAR_LENGTH(SPNAME) = 1000"),
             std::int64_t(1));
  }

  // A mapped name that the sheet lacks fails the import.
  void mappedColumnMissing() {
    ImportSet db;
    QTemporaryDir dir;
    const QString path = dir.filePath("m.xlsx");
    QVERIFY(test::writeXlsx(path, {{"S", {{"编码", "名称"}, {"A1", "甲"}}}}));
    const Workbook book = readWorkbook(path);
    // 条码 is mapped, but the sheet has only 编码 and 名称.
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
    ImportSet db;
    QTemporaryDir dir;
    const QString path = dir.filePath("people.xlsx");
    // The unit sheet has a numeric phone and an empty contact. The employee dates come as the day
    // number 45021, as text and as an empty cell.
    QVERIFY(test::writeXlsx(
        path, {{"单位", {{"代码", "名称", "电话", "联系人"}, {"K01", "华北商贸", "010-1", "张三"},
                        {"K02", "东方", 12345678, none}}},
               {"职员", {{"工号", "姓名", "入职"}, {"E1", "王小明", 45021},
                        {"E2", "李四", "2022/1/9"}, {"E3", "赵五", none}}}}));
    const Workbook book = readWorkbook(path);
    // Options give class 3 and a true state.
    ImportOutcome r = importSheet(
        db.conn(), ImportTarget::TradingUnits, *book.sheet("单位"),
        {{"CUSCODE", "代码"}, {"CUSNAME", "名称"}, {"CUSPHONE", "电话"}, {"CUSMAN", "联系人"}},
        {3, true, {}}, ctx());
    QCOMPARE(r.status, ImportStatus::Done);
    // HBSM comes from the initials of 华北商贸 and CUSSTATE from the options; receivable and payable
    // start at zero.
    QCOMPARE(test::countRows(db.conn(),
                             "SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSSTATE AND YSMONEY = 0 AND "
                             "YFMONEY = 0 AND CLASSID = 3 AND IMCODE = 'HBSM' AND CUSMAN = '张三' "
                             "AND CUSCODE = 'K01'"),
             std::int64_t(1));
    // The number phone is stored as text, and the empty contact is stored as null.
    QCOMPARE(test::countRows(db.conn(),
                             "SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSPHONE = '12345678' AND "
                             "CUSMAN IS NULL"),
             std::int64_t(1));
    // Options give class 4, a false state and the sex 未知, which is stored as given.
    r = importSheet(db.conn(), ImportTarget::Employees, *book.sheet("职员"),
                    {{"EMPCODE", "工号"}, {"EMPNAME", "姓名"}, {"EMPINDATE", "入职"}},
                    {4, false, "未知"}, ctx());
    QCOMPARE(r.status, ImportStatus::Done);
    db::Transaction tx(db.conn());
    auto st = tx.prepare(
        "SELECT EMPCODE, EMPINDATE, EMPSEX, EMPSTATE, CLASSID FROM ZLEMPLOYEE ORDER BY EMPCODE");
    st.execute();
    // 45021 as a 1900-based day number is 2023-04-05, "2022/1/9" is parsed as text, and the empty
    // cell takes the date of ctx().now. Rows come in the order E1, E2, E3.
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
    ImportSet db;
    const Workbook book = readWorkbook(test::fixturePath("import.xls"));
    const WorkbookSheet& s = *book.sheet("职员");
    // The fixture stores the hire date as a date cell rather than a number.
    QCOMPARE(s.rows[0].cell(2).kind, CellKind::Date);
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
    // E01 was stored by the first import. The second import, which has no date mapping, fails at
    // sheet row 2, column A, and the count stays at 1.
    QCOMPARE(r.status, ImportStatus::Failed);
    QVERIFY2(r.message.startsWith("导入职员信息失败：编码“E01”已经存在（第2行，A列“工号”）"),
             qPrintable(r.message));
    QCOMPARE(rowsIn(db.conn(), "ZLEMPLOYEE"), std::int64_t(1));
  }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestMasterImport)
#include "tst_masterimport.moc"
