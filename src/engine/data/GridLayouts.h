#pragma once
// Saved grid layouts: one file per page under GridDB (the page's component
// name + ".db"), ini format, section "DBGridParams": the columns in display
// order with width and visibility.
//
// File layout:
//   [DBGridParams]
//   ColumnCount=3
//   Column1=BILLCODE
//   Width1=120
//   Visible1=1
//   …

#include <QString>
#include <vector>

namespace qm::data {

inline const QString kGridLayoutSection = QStringLiteral("DBGridParams");
constexpr int kDefaultColumnWidth = 100;
constexpr int kMaxRestoredColumnWidth = 800;

struct GridColumn {
  QString field;  // the column's field name
  int width = kDefaultColumnWidth;
  bool visible = true;
};
// Columns in display order.
using GridLayout = std::vector<GridColumn>;

// AppDir + "GridDB/" + name + ".db"; empty for a name that is not a plain
// file name (empty, a path, "." or "..").
QString gridLayoutPath(const QString& appDir, const QString& name);

// Whether a layout was saved under that name (its file exists).
bool hasSavedGridLayout(const QString& appDir, const QString& name);

// SaveDBGridCol: stores the layout, replacing the section. Only when the
// grid's data is open; errors are swallowed (false).
bool SaveDBGridCol(const QString& appDir, const QString& name, const GridLayout& layout,
                   bool dataOpen = true);

// GetDBGridCol: the layout to show for a grid whose columns are `current`
// (display order). With open data and a file: the saved order (columns the
// file does not know keep their place after the known ones), widths and
// visibility; then every column wider than 800 pixels becomes 100 wide.
// With closed data or no file: the columns as they are, each 100 wide.
GridLayout GetDBGridCol(const QString& appDir, const QString& name, const GridLayout& current,
                        bool dataOpen = true);

}  // namespace qm::data
