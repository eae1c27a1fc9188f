// The export of a grid to an .xlsx file: the checks and messages of the
// export command, and the written file read back (sheet name, titles in grid
// order, visible columns only, every row, numbers as numbers).

#include <QFile>
#include <QtEndian>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <orcus/spreadsheet/styles.hpp>
#include <ixion/address.hpp>
#include <ixion/model_context.hpp>
#include <sstream>
#include <zlib.h>

#include "ui/MessageRecorder.h"
#include "engine/data/Tdm.h"
#include "engine/common/XlsxSheet.h"
#include "engine/reports/ReportRun.h"
#include "forms/base/GridExport.h"
#include "forms/base/QueryModel.h"
#include "support/TestDataModule.h"

using namespace qm;
using namespace qm::ui;

namespace {

// What an .xlsx file holds, read with a spreadsheet library of its own.
struct Sheet {
  // Name of the first worksheet; it stays empty when the file has no sheet at all.
  QString name;
  std::vector<QStringList> rows;             // cells as text ("" when empty)
  std::vector<std::vector<bool>> numeric;    // whether the cell is a number
  std::vector<std::vector<double>> numbers;  // the number of a numeric cell

  // Reads the first worksheet through the library's check dump, one line a
  // cell: "SHEET/row/col:string:\"text\"" or "SHEET/row/col:numeric:1.5".
  static Sheet read(const QString& path, int columns, int rows) {
    orcus::spreadsheet::range_size_t size{1048576, 16384};
    orcus::spreadsheet::document doc{size};
    orcus::spreadsheet::import_factory factory{doc};
    orcus::orcus_xlsx loader(&factory);
    loader.read_file(QFile::encodeName(path).toStdString());
    Sheet s;
    // Every cell in the requested window starts as "" and non-numeric, so callers can index any
    // row and column in range even when the file holds fewer cells.
    s.rows.assign(rows, QStringList(QVector<QString>(columns)));
    s.numeric.assign(rows, std::vector<bool>(columns, false));
    s.numbers.assign(rows, std::vector<double>(columns, 0.0));
    // With no sheet, the name and every cell stay empty, and the comparisons in the tests fail on
    // content rather than on a bad index.
    if (doc.get_sheet_count() < 1) return s;
    const std::string_view name = doc.get_sheet_name(0);
    s.name = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
    std::ostringstream out;
    doc.dump_check(out);
    // The first group is greedy, so a sheet name that contains '/' still matches; row and column
    // are the last two number groups before the type.
    static const QRegularExpression line(QStringLiteral("^(.*)/(\\d+)/(\\d+):(\\w+):(.*)$"));
    for (const QString& text : QString::fromStdString(out.str()).split(QLatin1Char('\n'))) {
      const QRegularExpressionMatch m = line.match(text);
      // Lines of other sheets, and dump lines that are not cells, are skipped.
      if (!m.hasMatch() || m.captured(1) != s.name) continue;
      const int r = m.captured(2).toInt(), c = m.captured(3).toInt();
      // Cells outside the window are dropped, so read(path, 6, 5) sees only the title row and four
      // data rows of six columns.
      if (r >= rows || c >= columns) continue;
      QString value = m.captured(5);
      if (m.captured(4) == QLatin1String("numeric")) {
        s.numeric[r][c] = true;
        s.numbers[r][c] = value.toDouble();
        // Numeric text is rewritten with four decimals, so the comparisons do not depend on how
        // the library renders numbers; for example, a dumped 1234.5 becomes "1234.5000".
        value = QString::number(value.toDouble(), 'f', 4);
      } else if (value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
        // Text cells are dumped in double quotes; only the outer pair is removed.
        value = value.mid(1, value.size() - 2);
      }
      s.rows[r][c] = value;
    }
    return s;
  }
};

// The text of one part of a zip file (an .xlsx), inflated; empty when
// missing. Enough for the files of the exports: entries are deflated and
// their sizes are in the local headers.
QByteArray zipEntry(const QString& path, const QByteArray& name) {
  QFile f(path);
  // A file that cannot be opened reads as "no such part".
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray zip = f.readAll();
  const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
  const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
  // Walks the local entry headers one after another from the start of the file, and stops at the
  // first offset without the header signature or when fewer than 30 header bytes remain.
  for (qsizetype at = 0; at + 30 <= zip.size() && u32(at) == 0x04034b50;) {
    // These are the compressed and uncompressed sizes from this entry's local header; the walk
    // relies on them being filled in there.
    const quint32 packed = u32(at + 18), size = u32(at + 22);
    const quint16 nameLength = u16(at + 26), extra = u16(at + 28);
    const qsizetype data = at + 30 + nameLength + extra;
    // Only an entry whose name matches exactly and whose method is 8 (deflate) is inflated. A
    // matching entry stored any other way is passed over, so the result is empty.
    if (zip.mid(at + 30, nameLength) == name && u16(at + 8) == 8) {
      // The output buffer is exactly the uncompressed size from the header, so Z_FINISH can end
      // the stream only if the data fits.
      QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
      z_stream zs{};
      // Negative window bits select raw deflate with no zlib header, which is how zip entries are
      // stored.
      inflateInit2(&zs, -MAX_WBITS);
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
      zs.avail_in = packed;
      zs.next_out = reinterpret_cast<Bytef*>(out.data());
      zs.avail_out = size;
      const int rc = inflate(&zs, Z_FINISH);
      inflateEnd(&zs);
      // If inflation stops before the end of the stream, the result is empty rather than a partial
      // part.
      return rc == Z_STREAM_END ? out : QByteArray();
    }
    // The next header starts right after this entry's compressed bytes.
    at = data + packed;
  }
  return {};
}

// A number cell read back by the spreadsheet library: its value and the
// format it shows with.
struct NumberCell {
  bool numeric = false;
  double value = 0;
  QString format;
};

// Loads the file again and looks at sheet 0. The cell's format index leads to a cell format, and
// the number format whose identifier matches that format gives the format string.
NumberCell readNumberCell(const QString& path, int row, int column) {
  orcus::spreadsheet::range_size_t size{1048576, 16384};
  orcus::spreadsheet::document doc{size};
  orcus::spreadsheet::import_factory factory{doc};
  orcus::orcus_xlsx loader(&factory);
  loader.read_file(QFile::encodeName(path).toStdString());
  NumberCell cell;
  const ixion::model_context& cx = doc.get_model_context();
  const ixion::abs_address_t at(0, row, column);
  cell.numeric = cx.get_celltype(at) == ixion::celltype_t::numeric;
  // For a cell that is not a number, the value stays 0 and the format stays empty.
  if (!cell.numeric) return cell;
  cell.value = cx.get_numeric_value(at);
  const orcus::spreadsheet::styles& styles = doc.get_styles();
  const size_t xf = doc.get_sheet(0)->get_cell_format(row, column);
  // If no number format matches, the format stays empty, and the comparisons of format strings in
  // the tests then fail.
  if (const auto* cf = styles.get_cell_format(xf))
    for (size_t i = 0; i < styles.get_number_format_count(); ++i)
      if (const auto* nf = styles.get_number_format(i); nf && nf->identifier == cf->number_format)
        cell.format = QString::fromUtf8(nf->format_string.data(),
                                        static_cast<qsizetype>(nf->format_string.size()));
  return cell;
}

// Inserts three accounts in one transaction: two in use and one not, with amounts that test
// decimal and negative results.
void addAccounts(db::Connection& conn) {
  db::inTransaction(conn, [&](db::Transaction& tx) {
    db::Statement ins = tx.prepare(QStringLiteral(
        "INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY, BANKNOTE) "
        "VALUES (?, ?, ?, ?, ?, ?)"));
    // Amounts are kept as text and parsed by Money::fromText, so the exact decimals such as
    // 98765432.1234 reach the table without passing through a double.
    const struct {
      const char* code;
      const char* name;
      bool state;
      const char* init;
      const char* moved;
      const char* note;
    } rows[] = {{"01", "现金", true, "1234.5", "0", "柜台"},
                {"02", "工商银行", true, "0.1", "-20.25", ""},
                {"03", "农业银行", false, "98765432.1234", "1", "停用的户"}};
    for (const auto& r : rows)
      ins.bind(0, QString::fromUtf8(r.code))
          .bind(1, QString::fromUtf8(r.name))
          .bind(2, r.state)
          .bind(3, Money::fromText(QString::fromUtf8(r.init)))
          .bind(4, Money::fromText(QString::fromUtf8(r.moved)))
          .bind(5, QString::fromUtf8(r.note))
          .execute();
  });
}

// The account list, read in batches of 2 rows so that the export has to
// fetch the rest.
void openAccounts(data::Tdm& dm, QueryModel& model) {
  data::QueryText q;
  // The result has six columns in this order. The balance is the opening amount plus the movement,
  // with NULL counted as 0; for example, account 02 gives 0.1 + -20.25 = -20.15.
  q.sql = QStringLiteral(
      "SELECT BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKNOTE, "
      "(COALESCE(INITMONEY,0)+COALESCE(BANKMONEY,0)) AS BANKMONEY FROM ZLBANK ORDER BY BANKCODE");
  data::FetchPolicy policy;
  policy.onDemand = true;
  // With batches of 2 over 3 accounts, the model holds only two rows after opening, and the export
  // itself must fetch the third.
  policy.batchSize = 2;
  DisplayFormats formats;
  // Money columns display with thousands separators and two decimals.
  formats.money = QStringLiteral("#,##0.00");
  model.open(std::make_unique<data::RowSource>(dm.fdCon(), q), policy, formats);
  const QStringList titles = {"帐户编码", "帐户名称", "使用状态",
                              "期初金额", "摘要说明", "当前余额"};
  // The titles follow the SELECT order, and the export is expected to write them in the grid's
  // visual order.
  for (int i = 0; i < titles.size(); ++i) model.setHeaderData(i, Qt::Horizontal, titles[i]);
}

}  // namespace

class TestGridExport : public QObject {
  Q_OBJECT

 private slots:
  void emptyListIsRefused();
  void existingFileIsRefused();
  void rowsAreWrittenAndReadBack();
  void sheetNameFromCaption_data();
  void sheetNameFromCaption();
  void plainExportAppendsTheExtension();
  void fitGridColumnsAddsRoom();
  void numbersAreExact_data();
  void numbersAreExact();
  void sheetLimitsRefuseTheSave();
};

// Checks that a grid with no model, and a grid with a model of zero rows, are both refused with a
// warning before any file dialog appears.
void TestGridExport::emptyListIsRefused() {
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  QStandardItemModel model(0, 3);
  QTableView grid;
  // A null parent is passed for every ToExcel call in these tests.
  ToExcel(nullptr, &grid, QStringLiteral("空"));  // no model at all
  grid.setModel(&model);
  ToExcel(nullptr, &grid, QStringLiteral("空"));
  QCOMPARE(rec.messageTexts(), QStringList({"没有数据可导出。", "没有数据可导出。"}));
  QCOMPARE(rec.messages().front().kind, MessageKind::Warning);
  QVERIFY(rec.fileDialogs().empty());  // no dialog asked
  // The direct export also refuses an empty grid, even when it is given a path.
  QVERIFY(!ExportDataToExcel(&grid, QStringLiteral("空"), QStringLiteral("/tmp/x.xlsx")));
}

// Checks that the export never overwrites an existing file, whether the operator types the full
// name or the bare name that gets the extension added.
void TestGridExport::existingFileIsRefused() {
  QTemporaryDir dir;
  QStandardItemModel model(1, 1);
  model.setItem(0, 0, new QStandardItem(QStringLiteral("甲")));
  QTableView grid;
  grid.setModel(&model);

  // Both the name as typed and the name with the extension the export adds.
  for (const QString& typed : {QStringLiteral("old.xlsx"), QStringLiteral("old")}) {
    // The same old.xlsx is rewritten on each pass, so both typed names collide with it.
    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();

    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    // The recorder answers the save dialog with this path instead of showing a dialog.
    rec.answerFile(dir.filePath(typed));
    ToExcel(nullptr, &grid, QStringLiteral("表"));
    QCOMPARE(rec.messageTexts(), QStringList{"该文件名已经存在了，请输入其它的文件名。"});
    QCOMPARE(rec.fileDialogs().at(0).title, QStringLiteral("导出EXCEL"));
    QCOMPARE(rec.fileDialogs().at(0).filter, QStringLiteral("*.xlsx"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The export stops at the warning, so the original bytes must still be there.
    QCOMPARE(f.readAll(), QByteArray("keep me"));  // never overwritten
    f.close();
    QVERIFY(rec.unexpected().isEmpty());
  }

  // A cancelled dialog ends silently.
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  // An empty answer stands for a cancelled dialog: no warning and no other message follow.
  rec.answerFile(QString());
  ToExcel(nullptr, &grid, QStringLiteral("表"));
  QVERIFY(rec.messages().empty());
}

// Exports a partly fetched account list whose columns were reordered and partly hidden. It then
// reads the file back for the sheet name, the titles in visual order, every row, and money written
// as numbers.
void TestGridExport::rowsAreWrittenAndReadBack() {
  test::TestDataModule fixture;
  addAccounts(fixture.dm().fdCon());
  QueryModel model;
  openAccounts(fixture.dm(), model);
  // Only the first batch of two rows has been fetched at this point.
  QCOMPARE(model.rowCount(), 2);  // the third row is not fetched yet

  QTableView grid;
  grid.setModel(&model);
  // The operator moved the balance before the name and hid the remark.
  grid.horizontalHeader()->moveSection(5, 1);
  // The hidden remark column must be left out, so each row of the file has five cells and the
  // sixth read cell stays empty.
  grid.setColumnHidden(4, true);

  QTemporaryDir dir;
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  // The path has no extension; the export adds .xlsx, which is the file checked below.
  rec.answerFile(dir.filePath(QStringLiteral("帐户")));  // no extension typed
  // The success message asks whether to open the file; answering no keeps the test from opening
  // it.
  rec.answerQuestion(false);                             // do not open it
  ToExcel(nullptr, &grid, QStringLiteral("结算帐户管理"));
  QCOMPARE(rec.messageTexts(), QStringList{"文件已经成功导出，是否现在打开该文件？"});
  QCOMPARE(rec.progressTexts(), QStringList{"正在导出数据，请稍等。请不要执行任何操作..."});
  // A depth of zero means every progress display the export started was also closed.
  QCOMPARE(rec.progressDepth(), 0);
  QVERIFY(rec.unexpected().isEmpty());

  const QString path = dir.filePath(QStringLiteral("帐户.xlsx"));
  QVERIFY(QFile::exists(path));
  // Reads six columns and five rows: the title row, three accounts, and one more row that must be
  // empty.
  const Sheet s = Sheet::read(path, 6, 5);
  // The sheet name comes from the caption, following the rule exercised in sheetNameFromCaption.
  QCOMPARE(s.name, QStringLiteral("JSZHGL"));
  QCOMPARE(s.rows[0],
           QStringList({"帐户编码", "当前余额", "帐户名称", "使用状态", "期初金额", ""}));
  // The bool state column is written as 是 for true and 否 for false; the balance appears in its
  // four-decimal normalised form.
  QCOMPARE(s.rows[1].mid(0, 4), QStringList({"01", "1234.5000", "现金", "是"}));
  // The balance is 0.1 + -20.25 = -20.15.
  QCOMPARE(s.rows[2].mid(0, 4), QStringList({"02", "-20.1500", "工商银行", "是"}));
  // The balance is 98765432.1234 + 1 = 98765433.1234; it is written as its exact decimal.
  QCOMPARE(s.rows[3].mid(0, 4), QStringList({"03", "98765433.1234", "农业银行", "否"}));
  // The fifth visible column is the opening amount, INITMONEY.
  QCOMPARE(s.rows[3].at(4), QStringLiteral("98765432.1234"));
  QVERIFY(s.rows[4].join(QString()).isEmpty());  // nothing after the last row
  for (int r = 1; r <= 3; ++r) {
    // Both money columns, the balance in the second visible position and the opening amount in the
    // fifth, must be numeric cells.
    QVERIFY2(s.numeric[r][1] && s.numeric[r][4], "money is written as numbers");
    QVERIFY(!s.numeric[r][0]);  // a code stays text
  }
  QCOMPARE(s.numbers[1][4], 1234.5);
  // After the export, the model has fetched the third row as well.
  QCOMPARE(model.rowCount(), 3);
}

// Each case pairs a caption with the sheet name the export must derive from it. Spaces and
// punctuation are dropped, ASCII letters are upper-cased, the name is cut to 31 characters, and
// Sheet1 is used when nothing is left.
void TestGridExport::sheetNameFromCaption_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("sheet");
  QTest::newRow("goods") << "商品资料"
                         << "SPZL";
  QTest::newRow("punctuation dropped") << " 商品-资料 (A1) "
                                       << "SPZLA1";
  QTest::newRow("no reading, symbols") << "商品、资料？"
                                       << "SPZL";
  QTest::newRow("ascii") << "StockWarning"
                         << "STOCKWARNING";
  // Forty copies of one character would give forty letters, but only 31 are kept.
  QTest::newRow("cut to 31") << QString(40, QChar(0x5546)) << QString(31, QLatin1Char('S'));
  // A caption made only of punctuation leaves nothing, so the fallback name is used.
  QTest::newRow("nothing left") << "--"
                                << "Sheet1";
}

// Checks the name rule both directly and through a real export that is read back.
void TestGridExport::sheetNameFromCaption() {
  QFETCH(QString, caption);
  QFETCH(QString, sheet);
  QCOMPARE(ExportSheetName(caption), sheet);

  QStandardItemModel model(1, 1);
  model.setItem(0, 0, new QStandardItem(QStringLiteral("x")));
  QTableView grid;
  grid.setModel(&model);
  QTemporaryDir dir;
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  const QString path = dir.filePath(QStringLiteral("s.xlsx"));
  // A grid with one cell is enough; only the sheet name is compared.
  QVERIFY(ExportDataToExcel(&grid, caption, path));
  QCOMPARE(Sheet::read(path, 1, 1).name, sheet);
}

// Checks that the plain export adds .xlsx, names its sheet Sheet1, writes money-role cells as
// numbers, and reports a failed write as an error.
void TestGridExport::plainExportAppendsTheExtension() {
  QStandardItemModel model(2, 2);
  model.setHorizontalHeaderLabels({"名称", "数量"});
  for (int r = 0; r < 2; ++r) {
    model.setItem(r, 0, new QStandardItem(QStringLiteral("货%1").arg(r)));
    auto* qty = new QStandardItem(QStringLiteral("%1.00").arg(r + 3));
    // The display text is "3.00" or "4.00", and the export is expected to take the number from the
    // money role.
    qty->setData(QVariant::fromValue(Money::fromInt(r + 3)), kMoneyRole);
    model.setItem(r, 1, qty);
  }
  QTableView grid;
  grid.setModel(&model);
  QTemporaryDir dir;
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  QVERIFY(ExportGridToXls(&grid, dir.filePath(QStringLiteral("plain"))));
  QCOMPARE(rec.messageTexts(), QStringList{"数据导出成功"});
  // Reads two columns and three rows: the title row and the two goods.
  const Sheet s = Sheet::read(dir.filePath(QStringLiteral("plain.xlsx")), 2, 3);
  QCOMPARE(s.name, QStringLiteral("Sheet1"));
  // Data row 1 is the second good, 货1, with quantity 1 + 3 = 4.
  QCOMPARE(s.rows[2], QStringList({"货1", "4.0000"}));
  QVERIFY(s.numeric[2][1]);

  // A folder that does not exist: the failure is told, not hidden.
  rec.clear();
  // The folder does not exist, so the write fails. Exactly one error must be shown, and its text
  // must start with the error prefix.
  QVERIFY(!ExportGridToXls(&grid, dir.filePath(QStringLiteral("no/such/dir/x"))));
  QCOMPARE(rec.messages().size(), size_t(1));
  QCOMPARE(rec.messages().front().kind, MessageKind::Error);
  QVERIFY(rec.messages().front().text.startsWith(QStringLiteral("错误：")));
}

// Checks that FitGridColumns sets each column to its content width plus 20 pixels, whether the
// column was too narrow (5) or too wide (500) before.
void TestGridExport::fitGridColumnsAddsRoom() {
  QStandardItemModel model(1, 2);
  model.setItem(0, 0, new QStandardItem(QStringLiteral("一段相当长的商品名称文字")));
  model.setItem(0, 1, new QStandardItem(QStringLiteral("1")));
  QTableView grid;
  grid.setModel(&model);
  grid.resizeColumnToContents(0);
  grid.resizeColumnToContents(1);
  // The widths that Qt itself fits to the contents are the reference.
  const int fitted0 = grid.columnWidth(0), fitted1 = grid.columnWidth(1);
  grid.setColumnWidth(0, 5);
  grid.setColumnWidth(1, 500);
  FitGridColumns(&grid);
  QCOMPARE(grid.columnWidth(0), fitted0 + 20);
  QCOMPARE(grid.columnWidth(1), fitted1 + 20);
}

// The grid's export and the report's export write the same cells: each
// amount as its exact decimal, read back as the double nearest to it, in
// the column's display format.
void TestGridExport::numbersAreExact_data() {
  QTest::addColumn<bool>("report");
  QTest::newRow("grid") << false;
  QTest::newRow("report") << true;
}

// Writes four amounts as one data row, through either the grid export or the report writer. It
// then checks each cell's type, its nearest double, its display format, and the exact decimal text
// stored in the sheet XML.
void TestGridExport::numbersAreExact() {
  QFETCH(bool, report);
  // The grid's cells tell their display format; the report's columns have
  // a kind whose format comes from the run's formats below.
  const struct {
    const char* value;
    double nearest;
    const char* format;      // the grid cell's display format
    data::ColumnFormat kind;  // the report column's
    const char* cellFormat;  // what the spreadsheet cell shows with
  } cases[] = {
      {"571.68", 571.68, "#,##0.00", data::ColumnFormat::Money, "#,##0.00"},
      {"70.26", 70.26, "0.00", data::ColumnFormat::Price, "0.00"},
      {"-0.0001", -0.0001, "0.0000", data::ColumnFormat::Count, "0.0000"},
      {"1234567890123.4567", 1234567890123.4567, "0.", data::ColumnFormat::Count, "0"},
  };
  const int n = static_cast<int>(std::size(cases));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("n.xlsx"));
  // In the report path, each column's kind picks its format from these run formats rather than
  // from the case's own format.
  if (report) {
    reports::ReportFormats f;
    f.money = QStringLiteral("#,##0.00");
    f.price = QStringLiteral("0.00");
    f.count = QStringLiteral("0.0000");
    reports::ReportTable t;
    t.rows.emplace_back();
    for (int c = 0; c < n; ++c) {
      t.columns.push_back({QStringLiteral("F%1").arg(c), QStringLiteral("列%1").arg(c),
                           cases[c].kind});
      // Row 0 of the sheet holds the column titles, so these values land in row 1, which is read
      // below.
      t.rows.back().push_back(Money::fromText(QString::fromUtf8(cases[c].value)));
    }
    QString error;
    QVERIFY2(reports::writeReportXlsx(t, f, QStringLiteral("BB"), path, &error), qPrintable(error));
  } else {
    QStandardItemModel model(1, n);
    for (int c = 0; c < n; ++c) {
      const Money m = Money::fromText(QString::fromUtf8(cases[c].value));
      // The cell text is the amount formatted for display. The amount itself and its format travel
      // in separate roles, which the export is expected to use.
      auto* item = new QStandardItem(m.format(QString::fromUtf8(cases[c].format)));
      item->setData(QVariant::fromValue(m), kMoneyRole);
      item->setData(QString::fromUtf8(cases[c].format), kDisplayFormatRole);
      model.setItem(0, c, item);
    }
    QTableView grid;
    grid.setModel(&model);
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    QVERIFY(ExportDataToExcel(&grid, QStringLiteral("金额"), path));
  }
  // Only the first worksheet's XML is checked for the raw <v> text of each cell.
  const QByteArray xml = zipEntry(path, "xl/worksheets/sheet1.xml");
  QVERIFY(!xml.isEmpty());
  for (int c = 0; c < n; ++c) {
    const NumberCell cell = readNumberCell(path, 1, c);
    QVERIFY2(cell.numeric, cases[c].value);
    QCOMPARE(cell.value, cases[c].nearest);
    // In the report, the fourth column is a Count column and takes the run's "0.0000", not the
    // case's "0", so its format is compared only for the grid.
    if (!report || c < 3) QCOMPARE(cell.format, QString::fromUtf8(cases[c].cellFormat));
    // The file holds the exact decimal, not a double's 16-digit rendering.
    QVERIFY2(xml.contains(QByteArray(QByteArray("<v>") + cases[c].value + "</v>")), cases[c].value);
  }
}

// Past the format's rows or columns the file is refused, not cut short, and
// nothing is left behind.
void TestGridExport::sheetLimitsRefuseTheSave() {
  // Checks that a sheet over the row or column limit of the format is refused by save, and leaves
  // no file behind.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.xlsx"));
  XlsxSheet rows;
  // Adds exactly kMaxRows rows; the text goes into the last allowed row, so this save must still
  // succeed.
  for (int r = 0; r < XlsxSheet::kMaxRows; ++r) rows.addRow();
  rows.addText(QStringLiteral("最后一行"));
  QString error;
  QVERIFY(rows.save(path, QStringLiteral("S"), &error));
  // This makes kMaxRows + 1 rows.
  rows.addRow();  // one row too many
  rows.addText(QStringLiteral("多出的一行"));
  // The earlier good file is removed, so the check that no file exists afterwards proves the
  // refused save wrote nothing.
  QVERIFY(QFile::remove(path));
  QVERIFY(!rows.save(path, QStringLiteral("S"), &error));
  // The error text names the row limit.
  QVERIFY(error.contains(QStringLiteral("1048576")));
  QVERIFY(!QFile::exists(path));

  XlsxSheet columns;
  columns.addRow();
  // The loop runs kMaxColumns + 1 times, so the single row is one cell too wide.
  for (int c = 0; c <= XlsxSheet::kMaxColumns; ++c) columns.addEmpty();
  QVERIFY(!columns.save(path, QStringLiteral("S"), &error));
  QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
