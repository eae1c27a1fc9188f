/*
 * Draws one check box per view row inside a vertical header, but stores the checked set as
 * data-row numbers, so a sort of the view does not move the checks. Each paint and click turns the
 * view row into a data row through the sourceRowAt callback. setChecked, setAllChecked and toggle
 * all end in changed(), which repaints the viewport and emits checkedRowsChanged; reset() clears
 * the set without either.
 */
#include "forms/base/CheckColumn.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTableView>
#include <algorithm>

namespace qm::ui {

namespace {
constexpr int kRowHeight = 22;
constexpr int kCheckWidth = 26;
}  // namespace

CheckColumn::CheckColumn(QTableView* view, std::function<int(int)> sourceRowAt,
                         std::function<int()> rowCount)
    : QHeaderView(Qt::Vertical, view),
      sourceRowAt_(std::move(sourceRowAt)),
      rowCount_(std::move(rowCount)) {
  setSectionResizeMode(QHeaderView::Fixed);
  setDefaultSectionSize(kRowHeight);
  setMinimumSectionSize(kRowHeight);
  setSectionsClickable(false);
  setHighlightSections(false);
  setFixedWidth(kCheckWidth);
}

QList<int> CheckColumn::checkedRows() const {
  QList<int> rows(checked_.cbegin(), checked_.cend());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void CheckColumn::setChecked(int sourceRow, bool checked) {
  // rowCount_ is asked on each call, so the valid range follows the model as more rows are
  // fetched.
  if (sourceRow < 0 || sourceRow >= rowCount_()) return;
  if (checked)
    checked_.insert(sourceRow);
  else
    checked_.remove(sourceRow);
  changed();
}

void CheckColumn::setAllChecked(bool checked) {
  // Checking all covers only the rows loaded now; rows fetched later start unchecked.
  checked_.clear();
  if (checked)
    for (int r = 0, n = rowCount_(); r < n; ++r) checked_.insert(r);
  changed();
}

void CheckColumn::changed() {
  viewport()->update();
  emit checkedRowsChanged();
}

void CheckColumn::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  painter->save();
  painter->fillRect(rect, palette().button());
  painter->setPen(palette().mid().color());
  painter->drawLine(rect.topRight(), rect.bottomRight());
  painter->drawLine(rect.bottomLeft(), rect.bottomRight());
  QStyleOptionButton box;
  box.rect = QRect(0, 0, 13, 13);
  box.rect.moveCenter(rect.center());
  box.state = QStyle::State_Enabled;
  // sourceRowAt_ may give -1, which is never in the set because setChecked rejects negative rows,
  // so the box draws unchecked.
  box.state |= isChecked(sourceRowAt_(logicalIndex)) ? QStyle::State_On : QStyle::State_Off;
  style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
  painter->restore();
}

void CheckColumn::mousePressEvent(QMouseEvent* event) {
  const int row = logicalIndexAt(event->position().toPoint());
  // A press below the last row has no section and is ignored.
  if (row < 0) return;
  toggle(sourceRowAt_(row));
}

}  // namespace qm::ui
