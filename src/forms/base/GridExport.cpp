#include "forms/base/GridExport.h"

#include <xlsxwriter.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <QUrl>
#include <map>
#include <vector>

#include "ui/Messages.h"
#include "engine/common/Money.h"
#include "engine/common/Pinyin.h"
#include "forms/base/GridRoles.h"

namespace qm::ui {

namespace {

const QString kExportProgress = QStringLiteral("正在导出数据，请稍等。请不要执行任何操作...");
constexpr int kMaxSheetName = 31;  // the .xlsx limit
constexpr double kMaxColumnWidth = 60;

bool hasRows(QTableView* grid) { return grid && grid->model() && grid->model()->rowCount() > 0; }

QString withXlsx(const QString& name) {
  return name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? name
                                                                    : name + QLatin1String(".xlsx");
}

// Reads a model that fetches on demand to its end; the interface runs
// between batches.
void fetchAll(QAbstractItemModel* model) {
  while (model->canFetchMore({})) {
    const int before = model->rowCount();
    model->fetchMore({});
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (model->rowCount() == before && model->canFetchMore({})) break;  // a failed fetch
  }
}

// The spreadsheet number format that shows a value the way the grid's text
// does: "1,234.50" → "#,##0.00", "12.5000" → "0.0000", "7" → "0".
QByteArray numberFormatOf(const QString& display) {
  const bool grouped = display.contains(QLatin1Char(','));
  int decimals = 0;
  const int dot = display.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0)
    for (int i = dot + 1; i < display.size() && display.at(i).isDigit(); ++i) ++decimals;
  QByteArray f = grouped ? "#,##0" : "0";
  if (decimals > 0) f += '.' + QByteArray(decimals, '0');
  return f;
}

// Characters of a column as a spreadsheet counts them: wide characters
// take two.
double textWidth(const QString& text) {
  double w = 0;
  for (const QChar c : text) w += c.unicode() >= 0x2E80 ? 2 : 1;
  return w;
}

// Writes the visible columns of the grid and all its rows. `error` gets
// the failure text.
bool writeGrid(QTableView* grid, const QString& sheetName, const QString& fileName,
               QString* error) {
  QAbstractItemModel* model = grid->model();
  const QHeaderView* header = grid->horizontalHeader();
  fetchAll(model);

  std::vector<int> columns;  // logical indexes of the visible columns, in grid order
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (logical >= 0 && !header->isSectionHidden(logical)) columns.push_back(logical);
  }

  const QByteArray path = QFile::encodeName(fileName);
  lxw_workbook* wb = workbook_new(path.constData());
  if (!wb) {
    if (error) *error = QStringLiteral("无法创建文件 ") + fileName;
    return false;
  }
  const QByteArray sheet = sheetName.toUtf8();
  lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.isEmpty() ? nullptr : sheet.constData());
  if (!ws) {
    workbook_close(wb);
    QFile::remove(fileName);
    if (error) *error = QStringLiteral("工作表名称无效：") + sheetName;
    return false;
  }

  std::map<QByteArray, lxw_format*> formats;
  auto formatFor = [&](const QByteArray& numFormat) {
    auto it = formats.find(numFormat);
    if (it != formats.end()) return it->second;
    lxw_format* f = workbook_add_format(wb);
    format_set_num_format(f, numFormat.constData());
    formats.emplace(numFormat, f);
    return f;
  };

  std::vector<double> widths(columns.size(), 4);
  for (size_t c = 0; c < columns.size(); ++c) {
    const QString title = model->headerData(columns[c], Qt::Horizontal, Qt::DisplayRole).toString();
    worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), title.toUtf8().constData(), nullptr);
    widths[c] = std::max(widths[c], textWidth(title));
  }

  QElapsedTimer sinceEvents;
  sinceEvents.start();
  const int rows = model->rowCount();
  for (int r = 0; r < rows; ++r) {
    const auto row = static_cast<lxw_row_t>(r + 1);
    for (size_t c = 0; c < columns.size(); ++c) {
      const QModelIndex index = model->index(r, columns[c]);
      const QString display = model->data(index, Qt::DisplayRole).toString();
      const auto col = static_cast<lxw_col_t>(c);
      const QVariant money = model->data(index, kMoneyRole);
      const QVariant edit = model->data(index, Qt::EditRole);
      if (money.isValid() && money.canConvert<Money>()) {
        const Money m = money.value<Money>();
        worksheet_write_number(ws, row, col, static_cast<double>(m.raw()) / 10000.0,
                               formatFor(numberFormatOf(display)));
      } else if (edit.typeId() == QMetaType::LongLong || edit.typeId() == QMetaType::Int) {
        worksheet_write_number(ws, row, col, static_cast<double>(edit.toLongLong()),
                               formatFor(numberFormatOf(display)));
      } else if (!display.isEmpty()) {
        worksheet_write_string(ws, row, col, display.toUtf8().constData(), nullptr);
      }
      widths[c] = std::max(widths[c], textWidth(display));
    }
    // The interface stays responsive (repaints, the progress window) while
    // the rows are walked; typing and clicks wait until the end.
    if (sinceEvents.elapsed() > 50) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      sinceEvents.restart();
    }
  }
  for (size_t c = 0; c < columns.size(); ++c)
    worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                         std::min(widths[c] + 2, kMaxColumnWidth), nullptr);

  const lxw_error result = workbook_close(wb);
  if (result != LXW_NO_ERROR) {
    QFile::remove(fileName);
    if (error) *error = QString::fromUtf8(lxw_strerror(result));
    return false;
  }
  return true;
}

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

QString ExportSheetName(const QString& caption) {
  // Characters a worksheet name may not hold ("?" stands for a character
  // without a reading) are dropped.
  QString name = PinyinInitials(caption, 255);
  name.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
  name.truncate(kMaxSheetName);
  return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

void ToExcel(QWidget* page, QTableView* grid, const QString& sheetName) {
  Q_UNUSED(page);
  if (!hasRows(grid)) {
    ShowWarning(QStringLiteral("没有数据可导出。"));
    return;
  }
  const QString chosen =
      messenger().saveFileName(QStringLiteral("导出EXCEL"), QString(), QStringLiteral("*.xlsx"));
  if (chosen.trimmed().isEmpty()) return;
  // The name checked is the name written: the export never overwrites.
  const QString fileName = withXlsx(chosen);
  if (QFileInfo::exists(fileName)) {
    ShowWarning(QStringLiteral("该文件名已经存在了，请输入其它的文件名。"));
    return;
  }
  if (!ExportDataToExcel(grid, sheetName, fileName)) {
    ShowError(QStringLiteral("导出文件失败，请您重新试一下次。"));
    return;
  }
  if (AskYesNo(QStringLiteral("文件已经成功导出，是否现在打开该文件？")))
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

bool ExportDataToExcel(QTableView* grid, const QString& sheetName, const QString& fileName) {
  if (!hasRows(grid) || fileName.trimmed().isEmpty()) return false;
  ProgressScope progress(kExportProgress);
  WaitCursor wait;
  try {
    return writeGrid(grid, ExportSheetName(sheetName), fileName, nullptr);
  } catch (...) {
    QFile::remove(fileName);
    return false;
  }
}

bool ExportGridToXls(QTableView* grid, const QString& fileName) {
  if (!hasRows(grid)) return false;
  const QString name = withXlsx(fileName);
  QString error;
  bool ok = false;
  {
    WaitCursor wait;
    try {
      ok = writeGrid(grid, QStringLiteral("Sheet1"), name, &error);
    } catch (const std::exception& e) {
      error = QString::fromLocal8Bit(e.what());
    }
  }
  if (!ok) {
    ShowError(QStringLiteral("错误：") + error);
    return false;
  }
  ShowInfo(QStringLiteral("数据导出成功"));
  return true;
}

void FitGridColumns(QTableView* grid) {
  if (!grid || !grid->model()) return;
  QHeaderView* header = grid->horizontalHeader();
  for (int c = 0; c < grid->model()->columnCount(); ++c) {
    if (header->isSectionHidden(c)) continue;
    grid->resizeColumnToContents(c);
    header->resizeSection(c, header->sectionSize(c) + 20);
  }
}

}  // namespace qm::ui
