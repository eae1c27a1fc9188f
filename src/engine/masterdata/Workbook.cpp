/*
 * Opens a spreadsheet file, tells from its first bytes whether it is an OLE container (.xls) or a
 * zip (.xlsx), and reads every sheet into a Workbook of text cells. Both readers feed rows to
 * SheetBuilder. The builder takes the first non-empty row as the headings and keeps later cells
 * only when they fall under a heading. For .xls, libfreexl is walked cell by cell; for .xlsx,
 * detail::readXlsx calls back once per sheet and once per row. Every failure surfaces as a
 * WorkbookError carrying an operator message, and a file that yields no sheet is also an error.
 */
#include "engine/masterdata/Workbook.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "engine/masterdata/XlsxReader.h"

#include <freexl.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qm::masterdata {

namespace {

const QString kNotWorkbook =
    QStringLiteral("文件“%1”不是EXCEL工作簿（.xls 或 .xlsx），无法读取。");
const QString kDamaged = QStringLiteral("无法读取EXCEL文件“%1”：%2。");
const QString kPassword =
    QStringLiteral("EXCEL文件“%1”设有打开密码，请在EXCEL中取消密码后另存，再导入。");
const QString kNoSheet = QStringLiteral("EXCEL文件“%1”中没有工作表。");

enum class FileKind { Unknown, Ole, Zip };

// Returns Unknown, with *error filled, both when the file cannot be opened and when its head
// matches neither signature, so error must not be null. A file shorter than eight bytes can still
// count as Zip if it begins with the four-byte prefix.
FileKind sniff(const QString& path, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("无法打开文件“%1”：%2").arg(path, f.errorString());
    return FileKind::Unknown;
  }
  const QByteArray head = f.read(8);
  static const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  if (head == ole) return FileKind::Ole;
  if (head.startsWith("PK\x03\x04")) return FileKind::Zip;
  *error = kNotWorkbook.arg(QFileInfo(path).fileName());
  return FileKind::Unknown;
}

// Turns a grid of cells into a sheet: the first non-empty row gives the
// names, later rows with a value become data rows.
class SheetBuilder {
 public:
  explicit SheetBuilder(QString name) { sheet_.name = std::move(name); }

  // The cells of a row with a value, in column order.
  void addRow(int sheetRow, std::vector<WorkbookCell> cells) {
    // Cells of kind Empty and cells holding only whitespace are dropped first. This way a row of
    // blanks counts as no row and can never become the header.
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [](const WorkbookCell& c) {
                                 return c.kind == CellKind::Empty || c.isBlank();
                               }),
                cells.end());
    if (cells.empty()) return;
    // The first row that still has a cell becomes the header, even when it is not sheet row 1.
    // That row is not kept as data.
    if (!haveHeader_) {
      setHeader(cells);
      return;
    }
    // Cells under no heading are never imported.
    const int width = static_cast<int>(sheet_.columns.size());
    // Example: with headings in A to C (width 3), a value in column D (index 3) of a data row is
    // discarded. A row holding only such cells is skipped entirely.
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [width](const WorkbookCell& c) { return c.column >= width; }),
                cells.end());
    if (cells.empty()) return;
    // Cells keep the order they arrived in. WorkbookRow::cell searches them by column, so they
    // must already be ascending: readXls loops the columns in order, and Reader::readSheet sorts
    // each row before handing it over.
    sheet_.rows.push_back(WorkbookRow{sheetRow, std::move(cells)});
  }

  // Moves the sheet out and leaves sheet_ moved-from, so call this once per builder.
  WorkbookSheet take() { return std::move(sheet_); }

 private:
  void setHeader(const std::vector<WorkbookCell>& cells) {
    haveHeader_ = true;
    // Columns run to the last heading; trailing empty headings make none.
    const int width = cells.back().column + 1;
    std::vector<QString> names(static_cast<size_t>(width));
    for (const WorkbookCell& c : cells) names[static_cast<size_t>(c.column)] = c.text.trimmed();
    QSet<QString> seen;
    for (int c = 0; c < width; ++c) {
      QString name = names[static_cast<size_t>(c)];
      if (name.isEmpty()) name = QStringLiteral("F%1").arg(c + 1);
      const QString base = name;
      // A repeated name gets a suffix counting from _2, and the loop also steps past names that
      // are already taken. For example, the headings "Qty", "Qty", "Qty_2" become "Qty", "Qty_2",
      // "Qty_2_2".
      for (int n = 2; seen.contains(name); ++n) name = base + QStringLiteral("_%1").arg(n);
      seen.insert(name);
      sheet_.columns << name;
    }
  }

  WorkbookSheet sheet_;
  bool haveHeader_ = false;
};

// ---- .xls ----

struct XlsCloser {
  // Deleter for the freexl handle. A null handle from a failed open is not closed.
  void operator()(const void* h) const {
    if (h) freexl_close(h);
  }
};

// Why libfreexl could not open a file, in the operator's words.
QString xlsReason(int rc) {
  // Errors about the container structure and the shared string table quote the numeric code. Any
  // code not listed falls to the generic damaged text, also with its code.
  switch (rc) {
    case FREEXL_FILE_NOT_FOUND:
      return QStringLiteral("文件不存在或不能读取");
    case FREEXL_INSUFFICIENT_MEMORY:
      return QStringLiteral("内存不足");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
      return QStringLiteral("文件中没有EXCEL工作簿数据（可能是其他程序的文档）");
    case FREEXL_BIFF_INVALID_BOF:
      return QStringLiteral("不是EXCEL 97-2003格式（更早版本的.xls请在EXCEL中另存为.xlsx）");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
      return QStringLiteral("文件中的文字编码无法识别（请在EXCEL中另存为.xlsx）");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
      return QStringLiteral("文件的复合文档结构已损坏（代码%1）").arg(rc);
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
      return QStringLiteral("文件已损坏（共享文字表错误，代码%1）").arg(rc);
    default:
      return QStringLiteral("文件已损坏（代码%1）").arg(rc);
  }
}

// An OLE file holding an encrypted .xlsx names a stream "EncryptedPackage".
bool isEncryptedPackage(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // The stream name is searched for as the raw bytes of the UTF-16 literal: 32 bytes, without the
  // terminator.
  static const QByteArray name = QByteArray::fromRawData(
      reinterpret_cast<const char*>(u"EncryptedPackage"), 16 * 2);
  // the directory sectors of such a file lie within its first megabytes
  while (!f.atEnd() && f.pos() < (8 << 20)) {
    const QByteArray block = f.read(1 << 20);
    if (block.contains(name)) return true;
    // Each following read starts name.size() bytes earlier, so a name split across two 1 MiB
    // blocks is still found. The scan stops at the end of the file or once the position passes 8
    // MiB.
    if (block.size() > name.size()) f.seek(f.pos() - name.size());
  }
  return false;
}

// Walks every worksheet in index order and every cell of its declared dimensions, turning each
// typed freexl value into a WorkbookCell. Cells freexl cannot return are skipped, and so are cells
// of types not listed below.
void readXls(const QString& path, Workbook& book,
             const std::function<void(const QString&)>& progress) {
  const QString file = QFileInfo(path).fileName();
  const void* raw = nullptr;
  const int rc = freexl_open(QFile::encodeName(path).constData(), &raw);
  // The handle is owned right after the open call, so it is closed on every throw below.
  std::unique_ptr<const void, XlsCloser> handle(raw);
  if (rc != FREEXL_OK) {
    // A failed open is first checked for an encrypted package. A password-protected .xlsx stored
    // in OLE form then gets the password message instead of a damage code.
    if (isEncryptedPackage(path)) throw WorkbookError(kPassword.arg(file));
    throw WorkbookError(kDamaged.arg(file, xlsReason(rc)));
  }
  unsigned int info = 0;
  if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
      info == FREEXL_BIFF_OBFUSCATED)
    throw WorkbookError(kPassword.arg(file));
  unsigned int sheets = 0;
  if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
    throw WorkbookError(kDamaged.arg(file, xlsReason(FREEXL_CRAFTED_FILE)));
  for (unsigned short s = 0; s < sheets; ++s) {
    const char* name = nullptr;
    int src = freexl_get_worksheet_name(raw, s, &name);
    // The worksheet must be selected before its dimensions and cells can be read; both calls share
    // one error check.
    if (src == FREEXL_OK) src = freexl_select_active_worksheet(raw, s);
    if (src != FREEXL_OK) throw WorkbookError(kDamaged.arg(file, xlsReason(src)));
    SheetBuilder builder(QString::fromUtf8(name ? name : ""));
    if (progress) progress(QStringLiteral("正在读取工作表“%1”...").arg(QString::fromUtf8(name)));
    unsigned int rows = 0;
    unsigned short cols = 0;
    src = freexl_worksheet_dimensions(raw, &rows, &cols);
    if (src != FREEXL_OK) throw WorkbookError(kDamaged.arg(file, xlsReason(src)));
    // Visits every cell of the dimension rectangle, so the time taken grows with rows times
    // columns even where cells are empty. Only cells with a value are kept.
    for (unsigned int r = 0; r < rows; ++r) {
      std::vector<WorkbookCell> cells;
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(raw, r, c, &v) != FREEXL_OK) continue;
        WorkbookCell cell;
        switch (v.type) {
          case FREEXL_CELL_INT:
            // Integer cells become plain decimal text; doubles go through numberText.
            cell = {CellKind::Number, QString::number(v.value.int_value)};
            break;
          case FREEXL_CELL_DOUBLE:
            cell = {CellKind::Number, numberText(v.value.double_value)};
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          // freexl delivers time cells as text, and they are kept as Text. Date and datetime cells
          // become Date.
          case FREEXL_CELL_TIME:
            cell = {CellKind::Text, QString::fromUtf8(v.value.text_value)};
            break;
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
            cell = {CellKind::Date, QString::fromUtf8(v.value.text_value)};
            break;
          default:
            // This continue leaves the switch and moves to the next column, so any other cell type
            // adds nothing.
            continue;
        }
        cell.column = c;
        cells.push_back(std::move(cell));
      }
      // Row numbers are passed on 1-based, as the spreadsheet shows them.
      builder.addRow(static_cast<int>(r) + 1, std::move(cells));
    }
    // A sheet with no non-empty row is still added, with no columns and no rows.
    book.sheets.push_back(builder.take());
  }
}

// ---- .xlsx ----

void readXlsx(const QString& path, Workbook& book,
              const std::function<void(const QString&)>& progress, qint64 maxPartBytes) {
  // The builder of the sheet being read; it is null until the first beginSheet.
  std::unique_ptr<SheetBuilder> builder;
  // finish pushes the current sheet. It must run before each new builder replaces the old one, and
  // once more after the reader returns, or the last sheet would be lost.
  auto finish = [&] {
    if (builder) book.sheets.push_back(builder->take());
  };
  detail::XlsxSink sink;
  sink.beginSheet = [&](const QString& name) {
    finish();
    builder = std::make_unique<SheetBuilder>(name);
    if (progress) progress(QStringLiteral("正在读取工作表“%1”...").arg(name));
  };
  sink.row = [&](int sheetRow, std::vector<WorkbookCell>&& cells) {
    // Relies on beginSheet having run for this sheet, which Reader::run does before each
    // readSheet.
    builder->addRow(sheetRow, std::move(cells));
  };
  detail::readXlsx(path, maxPartBytes, sink);
  finish();
}

}  // namespace

// Binary search by column, which needs the cells in ascending column order. When the column is
// absent it returns a shared static empty cell (kind Empty, empty text), so callers can read
// cell(c).text without checking first.
const WorkbookCell& WorkbookRow::cell(int column) const {
  static const WorkbookCell empty;
  const auto it = std::lower_bound(
      cells.begin(), cells.end(), column,
      [](const WorkbookCell& c, int col) { return c.column < col; });
  return it != cells.end() && it->column == column ? *it : empty;
}

QStringList Workbook::sheetNames() const {
  QStringList names;
  for (const WorkbookSheet& s : sheets) names << s.name;
  return names;
}

// Returns the first sheet with exactly this name, compared case-sensitively. The pointer stays
// valid only while the sheets vector is not changed.
const WorkbookSheet* Workbook::sheet(const QString& name) const {
  for (const WorkbookSheet& s : sheets)
    if (s.name == name) return &s;
  return nullptr;
}

// Chooses the reader from the sniffed content, not the extension: an OLE head goes to readXls and
// a zip head to readXlsx. maxPartBytes applies only to .xlsx.
Workbook readWorkbook(const QString& path, const std::function<void(const QString&)>& progress,
                      qint64 maxPartBytes) {
  QString error;
  const FileKind kind = sniff(path, &error);
  if (kind == FileKind::Unknown) throw WorkbookError(error);
  Workbook book;
  book.path = path;
  if (kind == FileKind::Ole)
    readXls(path, book, progress);
  else
    readXlsx(path, book, progress, maxPartBytes);
  // A file whose reader produced no sheet at all is rejected, so callers can count on at least one
  // sheet.
  if (book.sheets.empty()) throw WorkbookError(kNoSheet.arg(QFileInfo(path).fileName()));
  return book;
}

// Bijective base 26: n is the 1-based column, each step takes (n-1)%26 as a letter and keeps
// (n-1)/26. Example: column 27 gives n=28 and the letter B, then n=1 gives A, so the result is
// "AB". A negative column gives an empty string.
QString columnLetter(int column) {
  QString s;
  for (int n = column + 1; n > 0; n = (n - 1) / 26)
    s.prepend(QChar(u'A' + (n - 1) % 26));
  return s;
}

QString numberText(double value) {
  // NaN and the infinities become an empty text.
  if (!std::isfinite(value)) return QString();
  // Fifteen significant digits hide binary noise, so 0.1+0.2 prints as "0.3". The 'g' format
  // already drops trailing zeros.
  QString t = QString::number(value, 'g', 15);
  if (t.contains(QLatin1Char('e'))) {
    // Very small or large: fixed notation, no trailing zeros.
    t = QString::number(value, 'f', 10);
    if (t.contains(QLatin1Char('.'))) {
      while (t.endsWith(QLatin1Char('0'))) t.chop(1);
      if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
  }
  return t;
}

}  // namespace qm::masterdata
