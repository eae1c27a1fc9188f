#pragma once
// The line grid of the bill forms (`strGrid`): one title row and 200
// numbered line rows of plain text. Column 0 holds the line number; what the
// other columns hold, which of them can be edited and where Enter goes next
// is set by each bill kind.
//
// Lines are numbered as the operator sees them: line 1 is the first row under
// the titles (the titles are the grid's header). A line counts as filled when
// its column 1 (the goods code) is not blank.
//
// Two floating buttons belong to the grid: `btnSelectSP` (goods chooser),
// shown at the bottom-right corner of a selected cell of column 1 or 2, and
// `btnSelectPrice` "..." (recent prices), shown on the price column of the
// trading bills.
//
// Keys: Enter moves the cursor by the bill's table and opens the cell
// editor; a step to the next line from the last line asks for the Save
// command instead (lastLineDone).

#include <QSet>
#include <QStringList>
#include <QTableWidget>
#include <map>

class QToolButton;

namespace qm::ui {

class BillLineGrid : public QTableWidget {
  Q_OBJECT
 public:
  static constexpr int kLineCount = 200;
  static constexpr int kLineHeight = 25;
  static constexpr int kTitleHeight = 30;
  // An Enter target: column 1 of the next line.
  static constexpr int kNextLine = -1;
  // Item data: the fault of a cell (a number past the range, text that is
  // no number); such a cell is drawn red with the text as its tool tip.
  static constexpr int kFaultRole = Qt::UserRole + 1;

  explicit BillLineGrid(QWidget* parent = nullptr);

  // ---- columns ----
  // The titles of every column, column 0 first; sets the column count.
  void setColumnTitles(const QStringList& titles);
  QString title(int column) const;
  void setTitle(int column, const QString& text);
  // Width in pixels, -1 while the column is hidden (the width the column
  // settings and the size file work with).
  int width(int column) const;
  // -1 hides the column; any other value shows it with that width.
  void setWidth(int column, int width);
  // Columns that share the room the grid has beyond its columns' widths
  // (the goods name and specification): they grow with the window and
  // shrink back to their width, which stays what width() tells.
  void setGrowingColumns(const QList<int>& columns);
  void setEditableColumns(const QSet<int>& columns);
  bool isEditableColumn(int column) const { return editable_.contains(column); }
  // Columns that take only "-", "." and digits.
  void setNumericColumns(const QSet<int>& columns) { numeric_ = columns; }
  bool isNumericColumn(int column) const { return numeric_.contains(column); }
  // Enter in column `key` goes to column `value` of the same line, or to
  // column 1 of the next line for kNextLine. Columns not named stay.
  void setEnterMoves(std::map<int, int> moves) { moves_ = std::move(moves); }

  // ---- lines (1..lineCount()) ----
  int lineCount() const { return rowCount(); }
  QString cell(int line, int column) const;
  void setCell(int line, int column, const QString& text);
  // The number in column 0 of the line; 0 when it holds none.
  int lineNumber(int line) const;
  bool isFilled(int line) const;
  // The first line whose column 1 is blank; 0 when there is none.
  int firstFreeLine() const;
  // The first line whose trimmed column 1 equals `code`; 0 when none.
  int lineWithCode(const QString& code) const;
  // The current line and column; 0 and -1 when there is none.
  int currentLine() const;
  int currentColumnIndex() const { return currentColumn(); }
  // Makes the cell current; `edit` opens its editor when it can be edited.
  void goTo(int line, int column, bool edit = false);
  // Empties every line and numbers them 1..lineCount().
  void clearLines();
  // Empties every line, keeps the numbers.
  void emptyLine(int line);
  // Every line below `line` moves up by one (numbers included) and the grid
  // loses its last line.
  void removeLine(int line);
  // Appends a line numbered one more than the last line.
  void appendLine();
  // "复制表格信息": one text line per row, the title row included, whose
  // column 1 is not blank: the trimmed cells from column 1 to the last, each
  // followed by a tab.
  QString clipboardText() const;

  // Marks the cell with a fault (drawn red, the text as its tool tip);
  // an empty text clears the mark.
  void setCellFault(int line, int column, const QString& message);
  QString cellFault(int line, int column) const;
  // The view that keeps column 0 in place over the scrolling columns.
  QTableView* lineNumberView() const;
  // Scrolls so that the cell shows beside the line numbers, not under them.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  // ---- floating buttons and modes ----
  QToolButton* goodsButton() const { return btnSelectSP_; }
  QToolButton* priceButton() const { return btnSelectPrice_; }
  // The column on which the recent-price button shows; -1: never.
  void setPriceButtonColumn(int column) { priceColumn_ = column; }
  // View only: no editing, no floating buttons, no goods chooser.
  void setViewOnly(bool viewOnly);
  bool isViewOnly() const { return viewOnly_; }
  // Places the goods button at the bottom-right corner of the cell (shown).
  void placeGoodsButton(int line, int column);
  // Commits an open cell editor into its cell.
  void commitOpenEditor();
  // A cell editor is open.
  bool isEditing() const { return state() == QAbstractItemView::EditingState; }

 signals:
  // The text of a cell changed while the operator typed in its editor (the
  // cell already holds the new text).
  void cellTyped(int line, int column);
  // A click on a line cell.
  void lineClicked(int line, int column);
  // Enter in a cell, after the cursor moved; `line` and `column` are where
  // Enter was pressed.
  void enterPressed(int line, int column);
  // The step to the next line from the last line: the Save command.
  void lastLineDone();
  // The goods button or a double click on column 1 or 2.
  void goodsRequested();
  void priceRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class BillLineDelegate;
  QTableWidgetItem* itemAt(int line, int column) const;
  void ensureItems();
  void applyFlags();
  void handleEnter();
  void cellSelected(int row, int column);
  void placeButton(QToolButton* button, int row, int column);
  void placeShownButtons();
  void editorTyped(int row, int column, const QString& text);
  void buildLineNumbers();
  void syncLineNumbers();

  void growColumns();
  std::map<int, int> base_;   // the widths set or dragged, without the growth
  std::map<int, int> grown_;  // what each growing column has beyond its width
  QList<int> growingColumns_;
  bool growing_ = false;      // the grid itself is setting the widths
  QSet<int> editable_;
  QSet<int> numeric_;
  std::map<int, int> moves_;
  QToolButton* btnSelectSP_ = nullptr;
  QToolButton* btnSelectPrice_ = nullptr;
  int priceColumn_ = -1;
  bool viewOnly_ = false;
  bool typing_ = false;
  QTableView* lineNumbers_ = nullptr;
};

}  // namespace qm::ui
