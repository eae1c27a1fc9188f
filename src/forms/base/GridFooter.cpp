/*
 * Sums chosen columns of a DataGrid's query model and paints them in a strip under the rows. Sums
 * are built lazily: compute() fills sums_ on the first request after invalidate() and reuses them
 * until the next one. While the model can still fetch rows and the grid has a data module and
 * query, the sums come from one data::ListTotals call per list, cached in engineTotals_. If that
 * call throws, engineFailed_ stops retries until newList(), and the loaded rows are summed
 * instead. paintEvent defers the engine call to a zero timer, so the rows are painted first.
 */
#include "forms/base/GridFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QTimer>

#include "engine/data/ListTotals.h"
#include "engine/data/Tdm.h"
#include "forms/base/DataGrid.h"

namespace qm::ui {

namespace {
// Field names are kept trimmed and upper case, so " BillCode" and "BILLCODE" are one key in
// fields_ and sums_.
QString key(const QString& field) { return field.trimmed().toUpper(); }
}  // namespace

GridFooter::GridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) {
  setObjectName(QStringLiteral("gridFooter"));
}

void GridFooter::setFields(const QStringList& fieldNames) {
  fields_.clear();
  for (const QString& f : fieldNames) fields_ << key(f);
  newList();
}

void GridFooter::addField(const QString& fieldName) {
  // Removing first keeps each field once; a field added again moves to the end of the list.
  removeField(fieldName);
  fields_ << key(fieldName);
  newList();
}

void GridFooter::removeField(const QString& fieldName) {
  fields_.removeAll(key(fieldName));
  newList();
}

bool GridFooter::hasField(const QString& fieldName) const {
  return fields_.contains(key(fieldName));
}

void GridFooter::invalidate() {
  valid_ = false;
  update();
}

void GridFooter::newList() {
  // Unlike invalidate(), this drops the cached engine totals and the failure flag, so the next
  // compute() asks the engine again.
  engineTotals_.reset();
  engineFailed_ = false;
  invalidate();
}

bool GridFooter::engineTotalsPending() const {
  const QueryModel* m = grid_->queryModel();
  // True exactly when the next compute() would call the engine, so paintEvent can defer that
  // possibly slow call.
  return !valid_ && !fields_.isEmpty() && m->isOpen() && m->canFetchMore() && grid_->dataModule() &&
         grid_->query() && !engineTotals_ && !engineFailed_;
}

void GridFooter::compute() const {
  if (valid_) return;
  // Marked valid before any work, so a closed model or an empty field list leaves empty sums
  // instead of recomputing on every paint.
  valid_ = true;
  loadedOnly_ = false;
  sums_.clear();
  const QueryModel* m = grid_->queryModel();
  if (fields_.isEmpty() || !m->isOpen()) return;
  if (m->canFetchMore() && grid_->dataModule() && grid_->query()) {
    // Rows are still to come: the engine sums the whole list once.
    if (!engineTotals_ && !engineFailed_) {
      QStringList columns;
      for (int i = 0; i < m->columnCount(); ++i) columns << m->fieldName(i);
      QStringList present;
      // Only fields the model has as columns go to the engine; compared case-insensitively because
      // fields_ is upper case and the model's names may not be.
      for (const QString& f : fields_)
        if (columns.contains(f, Qt::CaseInsensitive)) present << f;
      try {
        engineTotals_ = data::ListTotals(*grid_->dataModule(), *grid_->query(), present, columns);
      } catch (const std::exception&) {
        engineTotals_ = std::nullopt;
        // The flag keeps later compute() calls on this list from retrying the engine; they sum the
        // loaded rows instead.
        engineFailed_ = true;
      }
    }
    if (engineTotals_) {
      // A field the engine returned no total for has no entry, so text() shows "" for it.
      sums_ = *engineTotals_;
      return;
    }
    // Reached only after an engine failure: the sums below cover just the rows fetched so far.
    loadedOnly_ = true;
  }
  for (const QString& f : fields_) {
    const int col = m->columnOf(f);
    if (col < 0) continue;
    Money sum;
    for (int r = 0; r < m->rowCount(); ++r)
      sum += cellMoney(m->rowValues(r)[static_cast<size_t>(col)]);
    // A field with no model column gets no entry; sum() then returns a default-constructed Money.
    sums_.insert(f, sum);
  }
}

Money GridFooter::sum(const QString& fieldName) const {
  compute();
  return sums_.value(key(fieldName));
}

QString GridFooter::text(const QString& fieldName) const {
  const QString k = key(fieldName);
  if (!fields_.contains(k)) return {};
  compute();
  if (!sums_.contains(k)) return {};
  const Money sum = sums_.value(k);
  const QueryModel* m = grid_->queryModel();
  data::ColumnFormat kind = m->columnFormat(m->columnOf(k));
  // A column without its own format is shown with the money format.
  if (kind == data::ColumnFormat::None) kind = data::ColumnFormat::Money;
  const data::Tdm* dm = grid_->dataModule();
  // With no data module the pattern is empty and the sum is shown with Money::toString().
  const QString pattern = dm ? DisplayFormats::of(dm->settings()).of(kind) : QString();
  return pattern.isEmpty() ? sum.toString() : sum.format(pattern);
}

bool GridFooter::fromLoadedRows() const {
  compute();
  return loadedOnly_;
}

void GridFooter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
  p.setPen(QColor(0xC8, 0xC8, 0xC8));
  p.drawLine(rect().topLeft(), rect().topRight());
  const QHeaderView* h = grid_->horizontalHeader();
  // Section positions are relative to the viewport, so the vertical header's width is added to
  // line the sums up with the cells.
  const int offset = grid_->verticalHeader()->isVisible() ? grid_->verticalHeader()->width() : 0;
  const QueryModel* m = grid_->queryModel();
  if (engineTotalsPending()) {
    // The rows are painted first; the engine's totals follow at once.
    if (!scheduled_) {
      scheduled_ = true;
      // scheduled_ keeps repeated paints from queuing more than one timer; the timer runs after
      // this paint, computes (calling the engine) and repaints with the totals.
      QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        compute();
        update();
      });
    }
    // In this pass only the background and top line are drawn.
    return;
  }
  for (int col = 0; col < m->columnCount(); ++col) {
    if (h->isSectionHidden(col)) continue;
    const QRect cell(offset + h->sectionViewportPosition(col), 0, h->sectionSize(col), height());
    // Columns scrolled wholly out of view are skipped.
    if (cell.right() < offset || cell.left() > width()) continue;
    p.setPen(QColor(0xD8, 0xD8, 0xD8));
    p.drawLine(cell.topRight(), cell.bottomRight());
    const QString shown = text(m->fieldName(col));
    if (shown.isEmpty()) continue;
    p.setPen(palette().text().color());
    // The clip starts at the offset, so a partly scrolled column does not draw over the vertical
    // header: offset 30 and cell left 10 clip the first 20 pixels.
    p.setClipRect(cell.adjusted(offset > cell.left() ? offset - cell.left() : 0, 0, 0, 0));
    p.drawText(cell.adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, shown);
    p.setClipping(false);
  }
}

}  // namespace qm::ui
