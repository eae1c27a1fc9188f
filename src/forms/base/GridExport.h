#pragma once
// Export of a grid to a spreadsheet file (.xlsx) and the column fitting of
// grids. The file holds one worksheet: the titles of the visible columns in
// the order the grid shows them, then every row as the grid displays it;
// money, prices and quantities (kMoneyRole) are written as numbers with the
// column's display format, other cells as text. A model that fetches its
// rows on demand is read to the end first.
//
// A page exports its main grid with
//     ToExcel(this, DBGrid, windowTitle().trimmed());
// and any other grid of the page the same way with its own sheet name.

#include <QString>

class QTableView;
class QWidget;

namespace qm::ui {

// The export command of the pages, with every message:
// 1. no model or no rows: warning "没有数据可导出。";
// 2. the save dialog "导出EXCEL" (filter "*.xlsx"; through the Messages
//    interface); cancelled or blank: nothing more;
// 3. ".xlsx" is appended when the name has another extension or none; an
//    existing file is never overwritten: warning
//    "该文件名已经存在了，请输入其它的文件名。";
// 4. ExportDataToExcel; failure: error "导出文件失败，请您重新试一下次。";
// 5. question "文件已经成功导出，是否现在打开该文件？"; yes opens the file
//    with the desktop's default program.
// `page` is the window the export belongs to (may be null).
void ToExcel(QWidget* page, QTableView* grid, const QString& sheetName);

// Writes the grid to `fileName` as it is given (no extension added). The
// worksheet is named PinyinInitials(sheetName) cut to 31 characters ("商品资
// 料" → "SPZL"; "Sheet1" when that leaves nothing). Shows the progress window
// "正在导出数据，请稍等。请不要执行任何操作..." and lets the interface run
// between rows. False, with nothing written, when the grid has no rows or
// the name is blank; false when the file cannot be written.
bool ExportDataToExcel(QTableView* grid, const QString& sheetName, const QString& fileName);

// The plain export: appends ".xlsx" when missing and writes the grid to a
// worksheet "Sheet1"; on success the information box "数据导出成功" and
// true. An empty grid gives false without a message; a failure shows the
// error box "错误：" followed by the failure text and gives false.
bool ExportGridToXls(QTableView* grid, const QString& fileName);

// Fits every column to its content and adds 20 pixels (detail grids after
// loading).
void FitGridColumns(QTableView* grid);

// The worksheet name for a caption: PinyinInitials cut to 31 characters,
// "Sheet1" when empty.
QString ExportSheetName(const QString& caption);

}  // namespace qm::ui
