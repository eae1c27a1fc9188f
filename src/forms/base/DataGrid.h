#pragma once
// DataGrid: the data grid of the list pages (DBGrid, DBGridMain,
// DBGridDetail) and of the choosers.
//
// - Read-only, whole-row selection, one current row; columns can be moved
//   and resized; row height 22, title row 20; the grid font at the
//   configured FontSize.
// - Rows come from a QueryModel (on-demand fetching when iPage is set)
//   through a local sort proxy. A click on a title sorts by that column.
//   Sorting needs the whole list: when rows are still to be fetched, the
//   click first reads the rest of the list (under the progress window),
//   then sorts locally. Reopening the list goes back to the query's order.
// - One footer row under the rows with the sums of the chosen columns
//   (setFooterSum; GridFooter.h tells how the sums are made).
// - Odd rows shaded (kMasterDataShade on master-data and report grids,
//   kBillListShade on bill lists; Delphi BGR colour values), even rows
//   white; rows whose ISSH column is false drawn red where the data has
//   ISSH (setRedUnaudited); a page hook for further row colours (grey rows
//   for goods no longer in use).
// - "暂无数据显示" when the grid has no rows.
// - Multi-selection mode ("批量选择"): the check column at the left
//   (CheckColumn.h; the corner box checks or clears all loaded rows); Space
//   toggles the current row. checkedRows() are source-model rows.
// - Column configuration by field name (case-insensitive): setColumns()
//   gives the columns shown, their order, titles and footer sums; columns
//   of the query not named are hidden. Titles, hidden columns and the
//   header's order and widths survive reopening the list.
// - Saved layout: setLayoutName() makes the grid restore the page's saved
//   layout (GetDBGridCol) the first time data is open; saveLayout()
//   stores it (SaveDBGridCol).
//
// A page:
//     DBGrid->setColumns({{"SPCODE", "商品编码"}, {"SPNAME", "商品名称"},
//                         {"SPQTY", "库存数量", true}});
//     DBGrid->open(dm(), "fdSpInfo", AWhere);    // throws db::DbError
//     const QString code = DBGrid->currentText("SPCODE");

#include <QColor>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/common/Money.h"
#include "engine/data/FieldCaptions.h"
#include "engine/data/GridLayouts.h"
#include "engine/data/NamedQueries.h"
#include "engine/db/Database.h"
#include "forms/base/QueryModel.h"

class QSortFilterProxyModel;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

class CheckColumn;
class DataGridSortModel;
class GridFooter;

// A Delphi TColor value (0x00BBGGRR) as a QColor.
QColor colorFromTColor(int tcolor);
// Odd-row shades of the grids (TColor values).
constexpr int kMasterDataShade = 16185078;  // master-data and report grids
constexpr int kBillListShade = 16119285;    // bill lists
inline const QString kEmptyGridText = QStringLiteral("暂无数据显示");

// One column of a grid as a page configures it:
//     {"BILLMONEY", "单据金额", true}    field, title, footer sum
struct GridColumnSpec {
  GridColumnSpec() = default;
  GridColumnSpec(QString field, QString title = {}, bool sum = false, int width = 0,
                 std::optional<data::ColumnFormat> format = std::nullopt)
      : field(std::move(field)), title(std::move(title)), sum(sum), width(width), format(format) {}
  QString field;                             // field name of the query (case-insensitive)
  QString title;                             // empty: the field name
  bool sum = false;                          // footer sum
  int width = 0;                             // 0: the default width (100)
  std::optional<data::ColumnFormat> format;  // display format; default by name
};

class DataGrid : public QTableView {
  Q_OBJECT
 public:
  explicit DataGrid(QWidget* parent = nullptr);
  ~DataGrid() override;

  // ---- data ----
  QueryModel* queryModel() const { return model_; }
  QSortFilterProxyModel* sortModel() const;
  // Opens the named dataset with the condition (the data module's fetch
  // mode and display formats) and remembers both for reload(). Throws
  // db::DbError (the grid is then empty and closed).
  void open(data::Tdm& dm, const QString& datasetName, const data::QueryCondition& condition = {});
  // Opens a query built whole by the engine (reports, line queries).
  void open(data::Tdm& dm, const data::QueryText& query);
  // Shows rows an engine call opened (the choosers); reload() then does
  // nothing and the footer adds up the loaded rows.
  void open(data::Tdm& dm, std::unique_ptr<data::RowSource> rows);
  // Opens again what was opened last, keeping the current row where it can
  // (same row number). Nothing when nothing was opened. Throws db::DbError.
  void reload();
  void close();
  bool isOpen() const;
  // Open and without rows (also true when closed).
  bool isEmpty() const;
  // Loaded rows (source rows); more may follow on demand.
  int loadedRows() const;
  bool allRowsLoaded() const;
  // Reads the rest of the list (export, sorting). Throws nothing: a fetch
  // failure stops the list where it is (queryModel()->fetchError()).
  void fetchAll();
  const QString& datasetName() const { return datasetName_; }
  // The data module and the query of the list open (for the footer's
  // totals); null / nullopt before the first open().
  data::Tdm* dataModule() const { return dm_; }
  const std::optional<data::QueryText>& query() const { return query_; }
  const data::QueryCondition& condition() const { return condition_; }

  // ---- rows (source-model rows) ----
  int currentSourceRow() const;  // -1 when there is none
  void setCurrentSourceRow(int sourceRow);
  int sourceRowAt(int viewRow) const;
  int viewRowOf(int sourceRow) const;
  bool hasCurrentRow() const { return currentSourceRow() >= 0; }
  // The column of a field (source column), -1 when absent.
  int columnOf(const QString& fieldName) const;
  bool hasField(const QString& fieldName) const { return columnOf(fieldName) >= 0; }
  // A cell by field name: the typed value (empty value when the row or the
  // field does not exist), its display text, its amount (0 when empty).
  db::Value value(int sourceRow, const QString& fieldName) const;
  QString text(int sourceRow, const QString& fieldName) const;  // trimmed display text
  Money money(int sourceRow, const QString& fieldName) const;
  bool boolean(int sourceRow, const QString& fieldName) const;
  // The same on the current row.
  db::Value currentValue(const QString& fieldName) const;
  QString currentText(const QString& fieldName) const;
  Money currentMoney(const QString& fieldName) const;

  // ---- columns ----
  // The columns shown, in order, with titles, widths, formats and footer
  // sums; other columns of the query are hidden. Applied now and whenever
  // the query's columns change.
  void setColumns(const std::vector<GridColumnSpec>& columns);
  // The fields named by setColumns(), upper case; empty when none were named
  // (every column of the query is the grid's then).
  QStringList designedFields() const;
  void setColumnTitle(const QString& fieldName, const QString& title);
  QString columnTitle(const QString& fieldName) const;
  void setColumnVisible(const QString& fieldName, bool visible);
  bool isColumnVisible(const QString& fieldName) const;
  void setColumnFormat(const QString& fieldName, data::ColumnFormat format);
  // GetFieldInfo: the custom captions of the filter become column titles
  // (kept for later reopening). Returns the number of titles set.
  int applyFieldInfo(const data::Tdm& dm, const data::FieldCaptionFilter& filter);
  // Every visible column to `width` pixels ("恢复默认表格列宽度" uses 120).
  void setVisibleColumnWidths(int width);

  // ---- saved layout (GetDBGridCol / SaveDBGridCol) ----
  // The layout file of the page (AppDir + "GridDB/" + name + ".db"),
  // restored the first time data is open after this call.
  void setLayoutName(const QString& appDir, const QString& name);
  // GetDBGridCol now (also when closed: widths 100); with open data and no
  // saved layout, fitColumnWidths instead.
  void restoreLayout();
  // Each visible column as wide as its title and what it shows: the loaded
  // rows' texts (the first 200), a money, price or quantity column at least
  // its format's widest usual value, texts at most 260 pixels. Columns the
  // page gave a width keep it.
  void fitColumnWidths();
  bool saveLayout() const;  // SaveDBGridCol; false when closed or on failure

  // ---- footer ----
  void setFooterSum(const QString& fieldName, bool on = true);
  void setFooterSums(const QStringList& fieldNames);
  // DBGridEhSum: footer sums for the columns whose titles are listed
  // ("单据金额,单据数量"), compared without regard to case.
  void setFooterSumTitles(const QString& titles);
  void clearFooterSums();
  QStringList footerFields() const;
  // The sum of the field over the whole list (see above); 0 when none.
  Money footerSum(const QString& fieldName) const;
  // The footer text of the field as shown ("" when it has no sum).
  QString footerText(const QString& fieldName) const;
  // True when the last footer came from the loaded rows only.
  bool footerFromLoadedRows() const;
  GridFooter* footer() const { return footer_; }

  // ---- look ----
  void setOddRowColor(const QColor& color);
  void setRedUnaudited(bool on);  // default on
  // A page's row colour: the text colour of a source row, invalid for the
  // default. Called for visible rows only: keep it cheap.
  using RowColorHook = std::function<QColor(const DataGrid& grid, int sourceRow)>;
  void setRowColorHook(RowColorHook hook);
  void setFontSize(int pointSize);  // FontSize of SysSet.ini; <= 0 keeps the font
  // The text of an empty grid (kEmptyGridText unless set) and the height
  // of its rows (22 unless set).
  void setEmptyText(const QString& text);
  QString emptyText() const { return emptyText_; }
  void setRowHeight(int pixels);

  // ---- multi-selection ("批量选择") ----
  void setMultiSelect(bool on);
  bool multiSelect() const { return multiSelect_; }
  // Checked source rows, ascending.
  QList<int> checkedRows() const;
  CheckColumn* checkColumn() const { return checks_; }
  bool isRowChecked(int sourceRow) const;
  void setRowChecked(int sourceRow, bool checked);
  void setAllChecked(bool checked);  // every loaded row

 signals:
  // The current row changed (another row, reopened, emptied).
  void currentRowChanged(int sourceRow);
  // A list was opened or reopened.
  void opened();
  // A row was double-clicked.
  void rowActivated(int sourceRow);
  void checkedRowsChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  friend class DataGridSortModel;
  void openRows(data::Tdm& dm, std::unique_ptr<data::RowSource> rows);
  void afterOpen();
  void beforeReset();
  void afterReset();
  void applySpecs();
  void sortByTitle(int logicalColumn);
  void invalidateFooter();
  QColor rowForeground(int sourceRow) const;

  QString emptyText_ = kEmptyGridText;
  QueryModel* model_;
  DataGridSortModel* proxy_;
  GridFooter* footer_;
  CheckColumn* checks_;
  data::Tdm* dm_ = nullptr;
  QString datasetName_;
  data::QueryCondition condition_;
  std::optional<data::QueryText> query_;
  std::vector<GridColumnSpec> specs_;
  QHash<QString, QString> titles_;  // upper-case field -> title
  QSet<QString> hidden_;            // upper-case fields hidden by the page
  QHash<QString, data::ColumnFormat> formats_;
  QColor oddColor_;
  bool redUnaudited_ = true;
  RowColorHook rowHook_;
  int isShColumn_ = -1;
  bool multiSelect_ = false;
  QString layoutAppDir_, layoutName_;
  bool layoutPending_ = false;
  data::GridLayout savedHeader_;
  QStringList savedColumns_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace qm::ui
