#pragma once
// The check column of a grid's multi-selection ("批量选择"): one check box
// per row in the grid's vertical header. The checks belong to data rows
// (source rows), so sorting the view keeps them on their rows; a click on a
// box toggles its row. The grid owns the column and decides when it shows
// (Space on the current row, the corner box "check all").
//
//     auto* checks = new CheckColumn(grid, [grid](int viewRow) { … source row … },
//                                    [model] { return model->rowCount(); });
//     grid->setVerticalHeader(checks);
//     connect(checks, &CheckColumn::checkedRowsChanged, …);

#include <QHeaderView>
#include <QList>
#include <QSet>
#include <functional>

class QTableView;

namespace qm::ui {

class CheckColumn : public QHeaderView {
  Q_OBJECT
 public:
  // `sourceRowAt` maps a row of the view to its data row (-1 when none);
  // `rowCount` is the number of data rows that can be checked.
  CheckColumn(QTableView* view, std::function<int(int)> sourceRowAt, std::function<int()> rowCount);

  // Checked data rows, ascending.
  QList<int> checkedRows() const;
  int checkedCount() const { return static_cast<int>(checked_.size()); }
  bool isChecked(int sourceRow) const { return checked_.contains(sourceRow); }
  // Rows outside 0 … rowCount()-1 are ignored.
  void setChecked(int sourceRow, bool checked);
  void toggle(int sourceRow) { setChecked(sourceRow, !isChecked(sourceRow)); }
  // Every data row there is now, or none.
  void setAllChecked(bool checked);
  // Forgets every check without a signal (the rows went away).
  void reset() { checked_.clear(); }

 signals:
  void checkedRowsChanged();

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void changed();

  std::function<int(int)> sourceRowAt_;
  std::function<int()> rowCount_;
  QSet<int> checked_;
};

}  // namespace qm::ui
