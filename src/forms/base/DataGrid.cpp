/*
 * Shows QueryModel rows through the DataGridSortModel proxy, with a CheckColumn as vertical header
 * for multi-selection and a GridFooter for sums drawn in the bottom viewport margin. Every open
 * overload ends in openRows, which forgets the footer, the checks and the sort before the model
 * opens; afterOpen then puts the cursor on the first visible cell and emits currentRowChanged and
 * opened. Model resets are bracketed by beforeReset and afterReset: the header layout is kept when
 * the columns are the same, otherwise the column specs are applied again. Public methods speak in
 * source (data) rows and map to view rows internally. Titles, hidden columns and formats are kept
 * by trimmed upper-case field name, so they survive a reopen.
 */
#include "forms/base/DataGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <algorithm>

#include "engine/data/GridFooters.h"
#include "engine/data/GridLayouts.h"
#include "engine/data/Tdm.h"
#include "forms/base/CheckColumn.h"
#include "forms/base/GridFooter.h"
#include "forms/base/GridSupport.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {
constexpr int kRowHeight = 22;
constexpr int kTitleHeight = 20;
constexpr int kFooterHeight = 22;

// Every per-field map (titles_, hidden_, formats_) and each spec comparison go through this, so "
// isSh" and "ISSH" name the same column.
QString key(const QString& field) { return field.trimmed().toUpper(); }

// Orders two cells of one column: empty first, then by value.
int compareValues(const db::Value& a, const db::Value& b) {
  const bool ea = std::holds_alternative<std::monostate>(a);
  const bool eb = std::holds_alternative<std::monostate>(b);
  // An empty cell sorts before any value, and two empty cells are equal.
  if (ea || eb) return ea == eb ? 0 : (ea ? -1 : 1);
  if (a.index() != b.index()) {
    const QString ta = db::valueToText(a), tb = db::valueToText(b);
    // Cells of different types are compared as text, e.g. integer 10 against text "9" gives "10" <
    // "9", so -1.
    return ta.compare(tb);
  }
  return std::visit(
      [&b](const auto& x) -> int {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, std::monostate>) {
          return 0;
        } else if constexpr (std::is_same_v<T, QString>) {
          // Text sorts by the locale's collation rather than by code points.
          return QString::localeAwareCompare(x, y);
        } else if constexpr (std::is_same_v<T, QByteArray>) {
          return x < y ? -1 : (y < x ? 1 : 0);
        } else {
          return x < y ? -1 : (y < x ? 1 : 0);
        }
      },
      a);
}
}  // namespace

QColor colorFromTColor(int tcolor) {
  // Red sits in the low byte, then green, then blue: 0x0000FF gives QColor(255, 0, 0) and 0xFF0000
  // gives QColor(0, 0, 255).
  return QColor(tcolor & 0xFF, (tcolor >> 8) & 0xFF, (tcolor >> 16) & 0xFF);
}

// ---- the sort proxy: local sorting, row colours ----

class DataGridSortModel : public QSortFilterProxyModel {
 public:
  explicit DataGridSortModel(DataGrid* grid) : QSortFilterProxyModel(grid), grid_(grid) {
    // Rows fetched after a sort are not placed in order automatically; sortByTitle therefore
    // fetches every row before sorting.
    setDynamicSortFilter(false);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::BackgroundRole) {
      // Rows counted from 1: the odd ones (1st, 3rd, …) are shaded.
      if (index.row() % 2 == 0 && grid_->oddColor_.isValid()) return grid_->oddColor_;
      return QColor(Qt::white);
    }
    if (role == Qt::ForegroundRole) {
      // The foreground goes through the source row, so a red unaudited bill stays red wherever
      // sorting puts it.
      const QColor c = grid_->rowForeground(mapToSource(index).row());
      if (c.isValid()) return c;
    }
    return QSortFilterProxyModel::data(index, role);
  }

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    // lessThan receives source-model indexes, so rowValues takes their rows directly.
    const QueryModel* m = grid_->model_;
    const auto col = static_cast<size_t>(left.column());
    return compareValues(m->rowValues(left.row())[col], m->rowValues(right.row())[col]) < 0;
  }

 private:
  DataGrid* grid_;
};

// ---- the grid ----

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent),
      model_(new QueryModel(this)),
      proxy_(new DataGridSortModel(this)),
      footer_(new GridFooter(this)),
      checks_(new CheckColumn(
          this, [this](int viewRow) { return sourceRowAt(viewRow); },
          [this] { return model_->rowCount(); })) {
  // The check column is installed before setModel so that it is attached to the proxy model along
  // with the view.
  proxy_->setSourceModel(model_);
  setVerticalHeader(checks_);
  setModel(proxy_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAlternatingRowColors(false);
  setWordWrap(false);
  setSortingEnabled(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The check column stays hidden until setMultiSelect(true).
  verticalHeader()->hide();
  QHeaderView* h = horizontalHeader();
  h->setSectionsMovable(true);
  h->setSectionsClickable(true);
  h->setSortIndicatorShown(false);
  h->setHighlightSections(false);
  h->setFixedHeight(kTitleHeight);
  h->setDefaultSectionSize(data::kDefaultColumnWidth);
  h->setMinimumSectionSize(8);
  h->setDefaultAlignment(Qt::AlignCenter);
  h->setStretchLastSection(false);
  setOddRowColor(colorFromTColor(kMasterDataShade));
  setCornerButtonEnabled(true);
  // The corner button's own select-all connection is dropped; a click checks every loaded row
  // unless all are already checked, in which case it clears them, e.g. 3 of 5 checked → all 5, 5
  // of 5 → none.
  if (auto* corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    disconnect(corner, nullptr, this, nullptr);
    connect(corner, &QAbstractButton::clicked, this,
            [this] { setAllChecked(checks_->checkedCount() < model_->rowCount()); });
  }

  // Header clicks sort through sortByTitle, which fetches the remaining rows first, instead of the
  // view's own sorting, which stays off.
  connect(h, &QHeaderView::sectionClicked, this, [this](int col) { sortByTitle(col); });
  // The footer repaints when columns are resized or moved so each sum stays under its column.
  connect(h, &QHeaderView::sectionResized, footer_, qOverload<>(&QWidget::update));
  connect(h, &QHeaderView::sectionMoved, footer_, qOverload<>(&QWidget::update));
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beforeReset(); });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { afterReset(); });
  connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { invalidateFooter(); });
  connect(checks_, &CheckColumn::checkedRowsChanged, this, &DataGrid::checkedRowsChanged);
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            // Listeners get the data row, or -1 when no row is current.
            emit currentRowChanged(current.isValid() ? proxy_->mapToSource(current).row() : -1);
          });
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
}

DataGrid::~DataGrid() {
  // The cursor and its transaction go before the connection can.
  disconnect(model_, nullptr, this, nullptr);
  // Disconnecting first means any reset signal sent by close() no longer reaches this
  // half-destroyed grid's handlers.
  model_->close();
}

QSortFilterProxyModel* DataGrid::sortModel() const { return proxy_; }

// ---- data ----

void DataGrid::open(data::Tdm& dm, const QString& datasetName,
                    const data::QueryCondition& condition) {
  // Dataset and condition are remembered, then the built query goes through the query overload,
  // which keeps it for reload().
  datasetName_ = datasetName;
  condition_ = condition;
  open(dm, data::buildQuery(datasetName, condition));
}

void DataGrid::open(data::Tdm& dm, const data::QueryText& query) {
  query_ = query;
  openRows(dm, dm.openQuery(query));
}

void DataGrid::open(data::Tdm& dm, std::unique_ptr<data::RowSource> rows) {
  // A row source opened directly has no query, so a later reload() does nothing.
  datasetName_.clear();
  condition_ = {};
  query_.reset();
  openRows(dm, std::move(rows));
}

void DataGrid::openRows(data::Tdm& dm, std::unique_ptr<data::RowSource> rows) {
  dm_ = &dm;
  // Old footer sums, checks and sort order refer to the previous list's rows, so they are dropped
  // before the new rows arrive; sort(-1) returns the proxy to source order.
  footer_->newList();
  checks_->reset();
  sortColumn_ = -1;
  proxy_->sort(-1);
  horizontalHeader()->setSortIndicatorShown(false);
  model_->open(std::move(rows), dm.fetchPolicy(), DisplayFormats::of(dm.settings()));
  afterOpen();
}

void DataGrid::reload() {
  if (!dm_ || !query_) return;
  const int row = currentSourceRow();
  const data::QueryText q = *query_;
  open(*dm_, q);
  // Row 0 is where afterOpen already put the cursor; a later row is clamped to what the reopened
  // list has loaded, e.g. row 150 with 100 rows loaded → row 99.
  if (row > 0 && loadedRows() > 0) setCurrentSourceRow(std::min(row, loadedRows() - 1));
}

void DataGrid::close() {
  footer_->newList();
  checks_->reset();
  model_->close();
  emit currentRowChanged(-1);
}

bool DataGrid::isOpen() const { return model_->isOpen(); }

bool DataGrid::isEmpty() const { return !model_->isOpen() || model_->rowCount() == 0; }

int DataGrid::loadedRows() const { return model_->rowCount(); }

bool DataGrid::allRowsLoaded() const { return !model_->canFetchMore(); }

void DataGrid::fetchAll() {
  while (model_->canFetchMore()) model_->fetchMore();
}

void DataGrid::afterOpen() {
  invalidateFooter();
  // The cursor goes to the first column in visual order that is not hidden, since logical column 0
  // may be hidden or moved.
  if (proxy_->rowCount() > 0) {
    int col = 0;
    const QHeaderView* h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
      if (!h->isSectionHidden(h->logicalIndex(v))) {
        col = h->logicalIndex(v);
        break;
      }
    setCurrentIndex(proxy_->index(0, col));
  }
  // Emitted also for an empty list, with -1.
  emit currentRowChanged(currentSourceRow());
  emit opened();
  viewport()->update();
}

void DataGrid::beforeReset() {
  // A model without columns (nothing open yet) has no layout worth keeping.
  if (model_->columnCount() == 0) return;
  savedHeader_ = headerLayout(horizontalHeader());
  savedColumns_.clear();
  for (int i = 0; i < model_->columnCount(); ++i) savedColumns_ << model_->fieldName(i);
}

void DataGrid::afterReset() {
  isShColumn_ = model_->columnOf(QStringLiteral("ISSH"));
  invalidateFooter();
  if (model_->columnCount() == 0) return;
  QStringList columns;
  for (int i = 0; i < model_->columnCount(); ++i) columns << model_->fieldName(i);
  for (auto it = formats_.cbegin(); it != formats_.cend(); ++it)
    model_->setColumnFormat(model_->columnOf(it.key()), it.value());
  // Only the same fields in the same order get the previous widths, order and hiding back; titles
  // are set again from titles_ and the specs.
  if (columns == savedColumns_ && !savedHeader_.empty()) {
    applyHeaderLayout(horizontalHeader(), savedHeader_);
    for (int i = 0; i < model_->columnCount(); ++i) {
      const QString title = columnTitle(model_->fieldName(i));
      model_->setHeaderData(i, Qt::Horizontal, title);
    }
  } else {
    applySpecs();
    // A grid that keeps no layout fits its columns to what they show.
    if (layoutName_.isEmpty() && model_->isOpen()) fitColumnWidths();
  }
  // A layout name given before the first open is applied once, on the first reset that leaves the
  // model open.
  if (layoutPending_ && model_->isOpen()) {
    layoutPending_ = false;
    restoreLayout();
  }
}

void DataGrid::applySpecs() {
  QHeaderView* h = horizontalHeader();
  const int n = model_->columnCount();
  if (n == 0) return;
  for (int i = 0; i < n; ++i) {
    const QString field = key(model_->fieldName(i));
    // Without specs every column shows; with specs only the listed fields do; hidden_ overrides
    // both.
    bool shown = specs_.empty();
    for (const GridColumnSpec& s : specs_)
      if (key(s.field) == field) shown = true;
    if (hidden_.contains(field)) shown = false;
    h->setSectionHidden(i, !shown);
    // Each column starts at the default width so that widths from an earlier query do not carry
    // over.
    h->resizeSection(i, data::kDefaultColumnWidth);
    model_->setHeaderData(i, Qt::Horizontal, columnTitle(field));
  }
  // Spec columns move to the front in spec order; a spec whose field the query lacks takes no
  // position, e.g. specs A, B, C with B missing put A at 0 and C at 1.
  int target = 0;
  for (const GridColumnSpec& s : specs_) {
    const int logical = model_->columnOf(s.field);
    if (logical < 0) continue;
    const int from = h->visualIndex(logical);
    if (from != target) h->moveSection(from, target);
    ++target;
    if (s.width > 0) h->resizeSection(logical, s.width);
  }
}

// ---- rows ----

int DataGrid::currentSourceRow() const {
  const QModelIndex i = currentIndex();
  if (!i.isValid()) return -1;
  return proxy_->mapToSource(i).row();
}

void DataGrid::setCurrentSourceRow(int sourceRow) {
  // A row outside the model gives -1 and leaves the cursor where it is.
  const int row = viewRowOf(sourceRow);
  if (row < 0) return;
  // The current column is kept so that moving between rows does not jump sideways.
  const int col = currentIndex().isValid() ? currentIndex().column() : 0;
  setCurrentIndex(proxy_->index(row, col));
  scrollTo(proxy_->index(row, col));
}

int DataGrid::sourceRowAt(int viewRow) const {
  const QModelIndex i = proxy_->index(viewRow, 0);
  return i.isValid() ? proxy_->mapToSource(i).row() : -1;
}

int DataGrid::viewRowOf(int sourceRow) const {
  // With no columns there is no index to map, so -1.
  if (sourceRow < 0 || sourceRow >= model_->rowCount() || model_->columnCount() == 0) return -1;
  return proxy_->mapFromSource(model_->index(sourceRow, 0)).row();
}

int DataGrid::columnOf(const QString& fieldName) const { return model_->columnOf(fieldName); }

db::Value DataGrid::value(int sourceRow, const QString& fieldName) const {
  const int col = columnOf(fieldName);
  // An unknown field or row gives an empty value (monostate).
  if (col < 0 || sourceRow < 0 || sourceRow >= model_->rowCount()) return {};
  return model_->rowValues(sourceRow)[static_cast<size_t>(col)];
}

QString DataGrid::text(int sourceRow, const QString& fieldName) const {
  const int col = columnOf(fieldName);
  if (col < 0) return {};
  // The text is the displayed, formatted value, trimmed.
  return model_->displayText(sourceRow, col).trimmed();
}

Money DataGrid::money(int sourceRow, const QString& fieldName) const {
  return cellMoney(value(sourceRow, fieldName));
}

bool DataGrid::boolean(int sourceRow, const QString& fieldName) const {
  const db::Value v = value(sourceRow, fieldName);
  // Only a bool or a non-zero integer counts as true; text such as "1" gives false.
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i != 0;
  return false;
}

db::Value DataGrid::currentValue(const QString& fieldName) const {
  return value(currentSourceRow(), fieldName);
}

QString DataGrid::currentText(const QString& fieldName) const {
  return text(currentSourceRow(), fieldName);
}

Money DataGrid::currentMoney(const QString& fieldName) const {
  return money(currentSourceRow(), fieldName);
}

// ---- columns ----

void DataGrid::setColumns(const std::vector<GridColumnSpec>& columns) {
  specs_ = columns;
  QStringList sums;
  for (const GridColumnSpec& s : specs_) {
    if (s.sum) sums << s.field;
    // formats_ is only added to here, so a format from an earlier setColumns call stays in force.
    if (s.format) formats_.insert(key(s.field), *s.format);
  }
  footer_->setFields(sums);
  for (auto it = formats_.cbegin(); it != formats_.cend(); ++it)
    model_->setColumnFormat(model_->columnOf(it.key()), it.value());
  // Forgetting the saved header makes the next reset apply these specs instead of restoring the
  // old layout.
  savedHeader_.clear();
  savedColumns_.clear();
  applySpecs();
  invalidateFooter();
}

QStringList DataGrid::designedFields() const {
  QStringList fields;
  for (const GridColumnSpec& s : specs_) fields << key(s.field);
  return fields;
}

void DataGrid::setColumnTitle(const QString& fieldName, const QString& title) {
  titles_.insert(key(fieldName), title);
  const int col = columnOf(fieldName);
  if (col >= 0) model_->setHeaderData(col, Qt::Horizontal, title);
}

QString DataGrid::columnTitle(const QString& fieldName) const {
  const QString k = key(fieldName);
  // Title precedence: a setColumnTitle title, then the spec's title, then the model's field name,
  // then the key itself.
  if (titles_.contains(k)) return titles_.value(k);
  for (const GridColumnSpec& s : specs_)
    if (key(s.field) == k && !s.title.isEmpty()) return s.title;
  const int col = columnOf(fieldName);
  return col >= 0 ? model_->fieldName(col) : k;
}

void DataGrid::setColumnVisible(const QString& fieldName, bool visible) {
  if (visible)
    hidden_.remove(key(fieldName));
  else
    hidden_.insert(key(fieldName));
  // hidden_ keeps the choice so applySpecs hides the column again after a reopen.
  const int col = columnOf(fieldName);
  if (col >= 0) horizontalHeader()->setSectionHidden(col, !visible);
  footer_->update();
}

bool DataGrid::isColumnVisible(const QString& fieldName) const {
  const int col = columnOf(fieldName);
  return col >= 0 && !horizontalHeader()->isSectionHidden(col);
}

void DataGrid::setColumnFormat(const QString& fieldName, data::ColumnFormat format) {
  formats_.insert(key(fieldName), format);
  model_->setColumnFormat(columnOf(fieldName), format);
  footer_->update();
}

int DataGrid::applyFieldInfo(const data::Tdm& dm, const data::FieldCaptionFilter& filter) {
  std::vector<data::CaptionTarget> targets;
  QStringList fields;
  // Before the first open the spec fields are used, so stored captions land in titles_ and apply
  // once the columns appear.
  if (model_->columnCount() > 0)
    for (int i = 0; i < model_->columnCount(); ++i) fields << model_->fieldName(i);
  else
    for (const GridColumnSpec& s : specs_) fields << s.field;
  for (const QString& f : fields)
    targets.emplace_back(f, [this, f](const QString& title) { setColumnTitle(f, title); });
  try {
    return dm.GetFieldInfo(filter, targets);
  } catch (...) {
    return 0;  // captions never stop a page
  }
}

void DataGrid::setVisibleColumnWidths(int width) {
  QHeaderView* h = horizontalHeader();
  for (int i = 0; i < h->count(); ++i)
    if (!h->isSectionHidden(i)) h->resizeSection(i, width);
}

// ---- layout ----

void DataGrid::setLayoutName(const QString& appDir, const QString& name) {
  layoutAppDir_ = appDir;
  layoutName_ = name;
  layoutPending_ = true;
  // When the grid is open the layout applies now; otherwise afterReset applies it on the first
  // open.
  if (isOpen()) {
    layoutPending_ = false;
    restoreLayout();
  }
}

void DataGrid::restoreLayout() {
  if (layoutName_.isEmpty()) return;
  // A saved layout wins; without one the columns fit what they show.
  if (isOpen() && !data::hasSavedGridLayout(layoutAppDir_, layoutName_))
    fitColumnWidths();
  else
    GetDBGridCol(layoutAppDir_, layoutName_, horizontalHeader(), isOpen());
  footer_->update();
}

void DataGrid::fitColumnWidths() {
  constexpr int kSampleRows = 200;
  constexpr int kHeaderRoom = 28;  // the header's margins and its sort arrow
  constexpr int kCellRoom = 16;
  constexpr int kNarrowest = 48;
  constexpr int kWidestText = 260;  // long names wrap into the tooltip, not the screen
  QHeaderView* h = horizontalHeader();
  const QFontMetrics cell(font());
  const QFontMetrics head(h->font());
  // The widest value the money, price and quantity formats usually show.
  const Money widestAmount = Money::fromText(QStringLiteral("-9999999.9999"));
  // Only the first 200 loaded rows are measured, keeping large lists quick.
  const int rows = std::min(model_->rowCount(), kSampleRows);
  for (int i = 0; i < model_->columnCount(); ++i) {
    if (h->isSectionHidden(i)) continue;
    const QString field = key(model_->fieldName(i));
    const auto spec = std::find_if(specs_.cbegin(), specs_.cend(),
                                   [&](const GridColumnSpec& s) { return key(s.field) == field; });
    if (spec != specs_.cend() && spec->width > 0) continue;  // the page chose it
    int content = 0;
    for (int r = 0; r < rows; ++r)
      content = std::max(content, cell.horizontalAdvance(model_->displayText(r, i)));
    const QString pattern = model_->displayFormat(i);
    if (!pattern.isEmpty())
      content = std::max(content, cell.horizontalAdvance(widestAmount.format(pattern)));
    const int title =
        head.horizontalAdvance(model_->headerData(i, Qt::Horizontal).toString()) + kHeaderRoom;
    // Width = max(48, title + 28, min(content + 16, 260)); e.g. a 40 px title and 300 px content
    // give max(48, 68, 260) = 260, while 20 px content gives 68.
    h->resizeSection(i, std::max({kNarrowest, title, std::min(content + kCellRoom, kWidestText)}));
  }
}

bool DataGrid::saveLayout() const {
  // Without a layout name nothing is written and false is returned.
  if (layoutName_.isEmpty()) return false;
  return SaveDBGridCol(layoutAppDir_, layoutName_, horizontalHeader(), isOpen());
}

// ---- footer ----

void DataGrid::setFooterSum(const QString& fieldName, bool on) {
  if (on)
    footer_->addField(fieldName);
  else
    footer_->removeField(fieldName);
  invalidateFooter();
}

void DataGrid::setFooterSums(const QStringList& fieldNames) {
  footer_->setFields(fieldNames);
  invalidateFooter();
}

void DataGrid::setFooterSumTitles(const QString& titles) {
  const QStringList wanted = data::parseFooterTitles(titles);
  QStringList fields;
  for (int i = 0; i < model_->columnCount(); ++i) {
    const QString title = model_->headerData(i, Qt::Horizontal).toString();
    // Wanted titles are matched case-insensitively against the model's titles, then against spec
    // titles for fields the query has not brought (yet), without adding a field twice.
    if (wanted.contains(title, Qt::CaseInsensitive)) fields << model_->fieldName(i);
  }
  for (const GridColumnSpec& s : specs_)
    if (wanted.contains(columnTitle(s.field), Qt::CaseInsensitive) &&
        !fields.contains(s.field, Qt::CaseInsensitive))
      fields << s.field;
  setFooterSums(fields);
}

void DataGrid::clearFooterSums() { setFooterSums({}); }

QStringList DataGrid::footerFields() const { return footer_->fields(); }

void DataGrid::invalidateFooter() {
  footer_->invalidate();
  // The footer shows only when it has fields; geometry is redone when this flips, so the bottom
  // margin follows.
  const bool show = !footer_->fields().isEmpty();
  if (footer_->isVisible() != show) {
    footer_->setVisible(show);
    updateGeometries();
  }
}

Money DataGrid::footerSum(const QString& fieldName) const { return footer_->sum(fieldName); }

QString DataGrid::footerText(const QString& fieldName) const { return footer_->text(fieldName); }

bool DataGrid::footerFromLoadedRows() const { return footer_->fromLoadedRows(); }

// ---- look ----

void DataGrid::setOddRowColor(const QColor& color) {
  oddColor_ = color;
  viewport()->update();
}

void DataGrid::setRedUnaudited(bool on) {
  redUnaudited_ = on;
  viewport()->update();
}

void DataGrid::setRowColorHook(RowColorHook hook) {
  rowHook_ = std::move(hook);
  viewport()->update();
}

void DataGrid::setFontSize(int pointSize) {
  if (pointSize <= 0) return;
  QFont f = font();
  f.setPointSize(pointSize);
  setFont(f);
  footer_->setFont(f);
}

QColor DataGrid::rowForeground(int sourceRow) const {
  // The hook wins; an invalid colour from it falls through to the ISSH rule.
  if (rowHook_) {
    const QColor c = rowHook_(*this, sourceRow);
    if (c.isValid()) return c;
  }
  if (redUnaudited_ && isShColumn_ >= 0 && sourceRow >= 0 && sourceRow < model_->rowCount()) {
    const db::Value& v = model_->rowValues(sourceRow)[static_cast<size_t>(isShColumn_)];
    // Only a false bool in ISSH turns a row red; a null or integer value does not.
    if (const auto* b = std::get_if<bool>(&v); b && !*b) return QColor(Qt::red);
  }
  return {};
}

// ---- multi-selection ----

void DataGrid::setMultiSelect(bool on) {
  multiSelect_ = on;
  verticalHeader()->setVisible(on);
  // Turning multi-selection off also forgets every check.
  if (!on) checks_->reset();
  updateGeometries();
  viewport()->update();
  emit checkedRowsChanged();
}

QList<int> DataGrid::checkedRows() const { return checks_->checkedRows(); }

bool DataGrid::isRowChecked(int sourceRow) const { return checks_->isChecked(sourceRow); }

void DataGrid::setRowChecked(int sourceRow, bool checked) {
  checks_->setChecked(sourceRow, checked);
}

void DataGrid::setAllChecked(bool checked) { checks_->setAllChecked(checked); }

// ---- sorting ----

void DataGrid::sortByTitle(int logicalColumn) {
  if (logicalColumn < 0 || logicalColumn >= model_->columnCount()) return;
  if (model_->canFetchMore()) {
    // The order of the whole list needs every row.
    ProgressScope progress;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    fetchAll();
    QApplication::restoreOverrideCursor();
  }
  // Clicking the same column again reverses the order; a new column starts ascending.
  if (sortColumn_ == logicalColumn)
    sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  else
    sortOrder_ = Qt::AscendingOrder;
  sortColumn_ = logicalColumn;
  // The current data row is remembered and put back after sorting, so the cursor stays on the same
  // bill.
  const int current = currentSourceRow();
  proxy_->sort(logicalColumn, sortOrder_);
  horizontalHeader()->setSortIndicatorShown(true);
  horizontalHeader()->setSortIndicator(logicalColumn, sortOrder_);
  if (current >= 0) setCurrentSourceRow(current);
  viewport()->update();
}

// ---- events ----

void DataGrid::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  // The empty text shows only when the view has no rows.
  if (proxy_->rowCount() > 0) return;
  QPainter p(viewport());
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawText(viewport()->rect(), Qt::AlignCenter, emptyText_);
}

void DataGrid::setEmptyText(const QString& text) {
  emptyText_ = text;
  viewport()->update();
}

void DataGrid::setRowHeight(int pixels) {
  if (pixels <= 0) return;
  // The header keeps rows at least its font's height otherwise.
  QHeaderView* rows = verticalHeader();
  // The minimum is lowered only when the requested height is below it.
  rows->setMinimumSectionSize(std::min(pixels, rows->minimumSectionSize()));
  rows->setDefaultSectionSize(pixels);
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
  // Plain Space toggles the current row only in multi-selection; any other key, or Space with
  // modifiers, goes to the table view.
  if (multiSelect_ && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    const int row = currentSourceRow();
    if (row >= 0) setRowChecked(row, !isRowChecked(row));
    return;
  }
  QTableView::keyPressEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex i = indexAt(event->position().toPoint());
  // rowActivated carries the data row; a double click on empty space emits nothing.
  if (i.isValid()) emit rowActivated(proxy_->mapToSource(i).row());
}

void DataGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  updateGeometries();
}

void DataGrid::updateGeometries() {
  QTableView::updateGeometries();
  // A 22 px bottom margin is reserved only while sums exist.
  const int fh = footer_->fields().isEmpty() ? 0 : kFooterHeight;
  const QMargins m = viewportMargins();
  if (m.bottom() != fh) setViewportMargins(m.left(), m.top(), m.right(), fh);
  const QRect vg = viewport()->geometry();
  if (verticalHeader()->isVisible())
    verticalHeader()->setGeometry(vg.left() - m.left(), vg.top(), m.left(), vg.height());
  if (fh > 0) {
    // The footer spans the viewport plus the left margin, so it also stretches under the check
    // column.
    footer_->setGeometry(vg.left() - m.left(), vg.bottom() + 1, vg.width() + m.left(), fh);
    footer_->raise();
  }
}

void DataGrid::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  // Only horizontal scrolling moves columns under the footer, so only then does it repaint.
  if (dx != 0) footer_->update();
}

}  // namespace qm::ui
