#include "engine/masterdata/Workbook.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <freexl.h>

#include <ixion/address.hpp>
#include <ixion/cell_access.hpp>
#include <ixion/model_context.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>

#include <cmath>
#include <memory>

namespace qm::masterdata {

namespace {

const QString kNotWorkbook =
    QStringLiteral("文件“%1”不是EXCEL工作簿（.xls 或 .xlsx），无法读取。");
const QString kDamaged = QStringLiteral("无法读取EXCEL文件“%1”：文件已损坏或已加密（%2）。");
const QString kPassword =
    QStringLiteral("EXCEL文件“%1”设有打开密码，请在EXCEL中取消密码后另存，再导入。");
const QString kNoSheet = QStringLiteral("EXCEL文件“%1”中没有工作表。");

enum class FileKind { Unknown, Ole, Zip };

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

  void addRow(int sheetRow, std::vector<WorkbookCell> cells) {
    bool any = false;
    for (const WorkbookCell& c : cells)
      if (c.kind != CellKind::Empty && !c.isBlank()) any = true;
    if (!any) return;
    if (!haveHeader_) {
      setHeader(cells);
      return;
    }
    cells.resize(static_cast<size_t>(sheet_.columns.size()));
    sheet_.rows.push_back(WorkbookRow{sheetRow, std::move(cells)});
  }

  WorkbookSheet take() { return std::move(sheet_); }

 private:
  void setHeader(const std::vector<WorkbookCell>& cells) {
    haveHeader_ = true;
    // Trailing empty headings do not make columns.
    int last = static_cast<int>(cells.size()) - 1;
    while (last >= 0 && cells[static_cast<size_t>(last)].isBlank()) --last;
    QSet<QString> seen;
    for (int c = 0; c <= last; ++c) {
      QString name = cells[static_cast<size_t>(c)].text.trimmed();
      if (name.isEmpty()) name = QStringLiteral("F%1").arg(c + 1);
      const QString base = name;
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
  void operator()(const void* h) const {
    if (h) freexl_close(h);
  }
};

void readXls(const QString& path, Workbook& book,
             const std::function<void(const QString&)>& progress) {
  const QString file = QFileInfo(path).fileName();
  const void* raw = nullptr;
  const int rc = freexl_open(QFile::encodeName(path).constData(), &raw);
  std::unique_ptr<const void, XlsCloser> handle(raw);
  if (rc != FREEXL_OK) {
    // An encrypted .xlsx is an OLE file with no workbook stream.
    throw WorkbookError(kDamaged.arg(file).arg(rc));
  }
  unsigned int info = 0;
  if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
      info == FREEXL_BIFF_OBFUSCATED)
    throw WorkbookError(kPassword.arg(file));
  unsigned int sheets = 0;
  if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
    throw WorkbookError(kDamaged.arg(file).arg(QStringLiteral("sheet count")));
  for (unsigned short s = 0; s < sheets; ++s) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(raw, s, &name) != FREEXL_OK ||
        freexl_select_active_worksheet(raw, s) != FREEXL_OK)
      throw WorkbookError(kDamaged.arg(file).arg(s));
    SheetBuilder builder(QString::fromUtf8(name ? name : ""));
    if (progress) progress(QStringLiteral("正在读取工作表“%1”...").arg(QString::fromUtf8(name)));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(raw, &rows, &cols) != FREEXL_OK)
      throw WorkbookError(kDamaged.arg(file).arg(s));
    for (unsigned int r = 0; r < rows; ++r) {
      std::vector<WorkbookCell> cells(cols);
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(raw, r, c, &v) != FREEXL_OK) continue;
        WorkbookCell& cell = cells[c];
        switch (v.type) {
          case FREEXL_CELL_INT:
            cell = {CellKind::Number, QString::number(v.value.int_value)};
            break;
          case FREEXL_CELL_DOUBLE:
            cell = {CellKind::Number, numberText(v.value.double_value)};
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          case FREEXL_CELL_TIME:
            cell = {CellKind::Text, QString::fromUtf8(v.value.text_value)};
            break;
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
            cell = {CellKind::Date, QString::fromUtf8(v.value.text_value)};
            break;
          default:
            break;
        }
      }
      builder.addRow(static_cast<int>(r) + 1, std::move(cells));
    }
    book.sheets.push_back(builder.take());
  }
}

// ---- .xlsx ----

void readXlsx(const QString& path, Workbook& book,
              const std::function<void(const QString&)>& progress) {
  const QString file = QFileInfo(path).fileName();
  namespace ss = orcus::spreadsheet;
  ss::range_size_t size{1048576, 16384};
  auto doc = std::make_unique<ss::document>(size);
  try {
    ss::import_factory factory{*doc};
    orcus::orcus_xlsx loader(&factory);
    loader.read_file(QFile::encodeName(path).toStdString());
  } catch (const std::exception& e) {
    throw WorkbookError(kDamaged.arg(file, QString::fromUtf8(e.what())));
  }
  const ixion::model_context& cxt = doc->get_model_context();
  for (size_t s = 0; s < doc->get_sheet_count(); ++s) {
    const std::string_view nm = doc->get_sheet_name(static_cast<ss::sheet_t>(s));
    const QString name = QString::fromUtf8(nm.data(), static_cast<int>(nm.size()));
    if (progress) progress(QStringLiteral("正在读取工作表“%1”...").arg(name));
    SheetBuilder builder(name);
    const ss::sheet* sh = doc->get_sheet(static_cast<ss::sheet_t>(s));
    const ixion::abs_range_t range = sh ? sh->get_data_range() : ixion::abs_range_t();
    if (sh && range.valid()) {
      const int cols = range.last.column + 1;
      for (ixion::row_t r = 0; r <= range.last.row; ++r) {
        std::vector<WorkbookCell> cells(static_cast<size_t>(cols));
        for (ixion::col_t c = 0; c < cols; ++c) {
          const ixion::abs_address_t at(static_cast<ixion::sheet_t>(s), r, c);
          WorkbookCell& cell = cells[static_cast<size_t>(c)];
          try {
            const ixion::cell_access ca = cxt.get_cell_access(at);
            switch (ca.get_value_type()) {
              case ixion::cell_value_t::numeric:
                cell = {CellKind::Number, numberText(ca.get_numeric_value())};
                break;
              case ixion::cell_value_t::string: {
                const std::string_view t = ca.get_string_value();
                cell = {CellKind::Text, QString::fromUtf8(t.data(), static_cast<int>(t.size()))};
                break;
              }
              case ixion::cell_value_t::boolean:
                cell = {CellKind::Text, ca.get_boolean_value() ? QStringLiteral("TRUE")
                                                               : QStringLiteral("FALSE")};
                break;
              default:
                break;
            }
          } catch (const std::exception&) {
            // A formula without a stored result reads as empty.
          }
        }
        builder.addRow(static_cast<int>(r) + 1, std::move(cells));
      }
    }
    book.sheets.push_back(builder.take());
  }
}

}  // namespace

QStringList Workbook::sheetNames() const {
  QStringList names;
  for (const WorkbookSheet& s : sheets) names << s.name;
  return names;
}

const WorkbookSheet* Workbook::sheet(const QString& name) const {
  for (const WorkbookSheet& s : sheets)
    if (s.name == name) return &s;
  return nullptr;
}

Workbook readWorkbook(const QString& path, const std::function<void(const QString&)>& progress) {
  QString error;
  const FileKind kind = sniff(path, &error);
  if (kind == FileKind::Unknown) throw WorkbookError(error);
  Workbook book;
  book.path = path;
  if (kind == FileKind::Ole)
    readXls(path, book, progress);
  else
    readXlsx(path, book, progress);
  if (book.sheets.empty()) throw WorkbookError(kNoSheet.arg(QFileInfo(path).fileName()));
  return book;
}

QString columnLetter(int column) {
  QString s;
  for (int n = column + 1; n > 0; n = (n - 1) / 26)
    s.prepend(QChar(u'A' + (n - 1) % 26));
  return s;
}

QString numberText(double value) {
  if (!std::isfinite(value)) return QString();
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
