#include "forms/base/GridExport.h"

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
#include "engine/common/XlsxSheet.h"
#include "forms/base/GridRoles.h"

namespace qm::ui {

namespace {

const QString kExportProgress = QStringLiteral("正在导出数据，请稍等。请不要执行任何操作...");
constexpr int kMaxSheetName = 31;  // the .xlsx limit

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

// The display format that shows a value the way a cell's text does, for
// models that do not tell their format: "1,234.50" → "#,##0.00", "12.5000"
// → "0.0000", "7" → "0".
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

  XlsxSheet sheet;
  sheet.addRow();
  for (const int column : columns)
    sheet.addText(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());

  QElapsedTimer sinceEvents;
  sinceEvents.start();
  const int rows = model->rowCount();
  for (int r = 0; r < rows; ++r) {
    sheet.addRow();
    for (const int column : columns) {
      const QModelIndex index = model->index(r, column);
      const QString display = model->data(index, Qt::DisplayRole).toString();
      const QVariant money = model->data(index, kMoneyRole);
      const QVariant edit = model->data(index, Qt::EditRole);
      const QVariant format = model->data(index, kDisplayFormatRole);
      const QString pattern =
          format.isValid() ? format.toString() : QString::fromLatin1(numberFormatOf(display));
      if (money.isValid() && money.canConvert<Money>())
        sheet.addNumber(money.value<Money>(), pattern);
      else if (edit.typeId() == QMetaType::LongLong || edit.typeId() == QMetaType::Int)
        sheet.addInteger(edit.toLongLong(), pattern);
      else
        sheet.addText(display);
    }
    // The interface stays responsive (repaints, the progress window) while
    // the rows are walked; typing and clicks wait until the end.
    if (sinceEvents.elapsed() > 50) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      sinceEvents.restart();
    }
  }
  return sheet.save(fileName, sheetName, error);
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
