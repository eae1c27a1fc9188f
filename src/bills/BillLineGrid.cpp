/*
 * A QTableWidget for entering bill lines, addressed by 1-based line numbers, with column 0 holding
 * each line's printed number. A custom delegate paints alternating and fault-marked cells and
 * makes editors that push every keystroke into the cell. A second view over the same model pins
 * column 0 while the grid scrolls sideways. Two floating buttons over the current cell ask the
 * form for the goods chooser or a price, and Enter moves by a per-column table while signalling
 * the form. Column widths keep a base width plus a share of spare viewport width for chosen
 * growing columns.
 */
#include "bills/BillLineGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <algorithm>
#include <functional>

#include "ui/CommandIcons.h"
#include "ui/FormBase.h"

namespace qm::ui {

namespace {

const QColor kTitleBack(218, 236, 249);
const QColor kOddLineBack(245, 245, 245);
const QColor kFrame(215, 215, 215);
const QColor kCurrentBack(204, 228, 247);
const QColor kFaultBack(255, 214, 214);
const QColor kFaultText(176, 0, 0);
// This property is set on an editor once its text has been loaded from the cell.
const char* const kEditorLoaded = "qmEditorLoaded";

}  // namespace

// Draws the lines (alternating white and light grey, text inset 2 px) and
// makes the cell editors: digits only where the bill says so, the typed text
// reaching the cell at every key, Enter moving by the bill's table.
class BillLineDelegate : public QStyledItemDelegate {
 public:
  explicit BillLineDelegate(BillLineGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const int line = index.row() + 1;
    QColor back = line % 2 == 1 ? kOddLineBack : QColor(Qt::white);
    if (option.state & QStyle::State_Selected) back = kCurrentBack;
    const bool fault = !index.data(BillLineGrid::kFaultRole).toString().isEmpty();
    if (fault) back = kFaultBack;
    p->save();
    p->fillRect(option.rect, back);
    p->setClipRect(option.rect);
    p->setFont(option.font);
    p->setPen(fault ? kFaultText : option.palette.color(QPalette::Text));
    // The text is inset 2 px on each side, left-aligned and clipped to the cell.
    p->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(Qt::DisplayRole).toString());
    p->restore();
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    // The validator allows only minus signs, digits and points, in any order. Text such as "1.2.3"
    // passes here, and cellNumberFault is what rejects it.
    if (grid_->isNumericColumn(index.column()))
      editor->setValidator(
          new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9.]*")), editor));
    // A persistent index follows its cell if rows are removed while the editor is open, and turns
    // invalid when its own row goes.
    const QPersistentModelIndex at(index);
    // Each edit reaches the cell at once through editorTyped, so listeners of cellTyped see the
    // text before the editor closes.
    QObject::connect(editor, &QLineEdit::textEdited, grid_, [g = grid_, at](const QString& text) {
      if (at.isValid()) g->editorTyped(at.row(), at.column(), text);
    });
    // The editor is remembered for commitOpenEditor. QPointer becomes null once the editor is
    // deleted.
    openEditor_ = editor;
    // placeButton raises each shown button, so the buttons stay above the new editor.
    grid_->placeShownButtons();
    return editor;
  }

  // The cell's text is loaded once; while the editor is open the operator's
  // text stands, even when the bill rewrites the cell behind it.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* e = static_cast<QLineEdit*>(editor);
    if (e->property(kEditorLoaded).toBool()) return;
    e->setText(index.data(Qt::EditRole).toString());
    e->setProperty(kEditorLoaded, true);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
  }

  QWidget* openEditor() const { return openEditor_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Enter commits and closes the editor before moving, so the typed text is in the cell when
      // handleEnter's signals fire. The key is consumed so the default handling does not act on it
      // too.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (auto* editor = qobject_cast<QWidget*>(watched)) {
          emit commitData(editor);
          emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        grid_->handleEnter();
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
  }

 private:
  BillLineGrid* grid_;
  mutable QPointer<QWidget> openEditor_;
};

BillLineGrid::BillLineGrid(QWidget* parent) : QTableWidget(parent) {
  setObjectName(QStringLiteral("strGrid"));
  setItemDelegate(new BillLineDelegate(this));
  FormBehaviour::keepEnter(this);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // Editing starts on any key, on the edit key or on a click in the current cell. Double clicks
  // are handled by mouseDoubleClickEvent.
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::SelectedClicked);
  setWordWrap(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setStyleSheet(QStringLiteral("QTableWidget { gridline-color: rgb(%1, %2, %3); }")
                    .arg(kFrame.red())
                    .arg(kFrame.green())
                    .arg(kFrame.blue()));

  // The line numbers live in column 0 rather than in a row header, and rows have a fixed height.
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(kLineHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  QHeaderView* titles = horizontalHeader();
  titles->setFixedHeight(kTitleHeight);
  titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  titles->setHighlightSections(false);
  titles->setSectionsClickable(false);
  titles->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: rgb(%1, %2, %3); "
                     "padding-left: 6px; border: 0px; border-right: 1px solid rgb(%4, %5, %6); "
                     "border-bottom: 1px solid rgb(%4, %5, %6); }")
          .arg(kTitleBack.red())
          .arg(kTitleBack.green())
          .arg(kTitleBack.blue())
          .arg(kFrame.red())
          .arg(kFrame.green())
          .arg(kFrame.blue()));
  setRowCount(kLineCount);

  // The buttons are children of the viewport, so their positions are viewport coordinates. They
  // start hidden and never take focus, which leaves the editor focused.
  btnSelectSP_ = new QToolButton(viewport());
  btnSelectSP_->setObjectName(QStringLiteral("btnSelectSP"));
  btnSelectSP_->setText(QStringLiteral("…"));
  btnSelectSP_->setIcon(commandIcon(QStringLiteral("edit-find")));
  btnSelectSP_->setToolTip(QStringLiteral("选择商品"));
  btnSelectPrice_ = new QToolButton(viewport());
  btnSelectPrice_->setObjectName(QStringLiteral("btnSelectPrice"));
  btnSelectPrice_->setText(QStringLiteral("..."));
  for (QToolButton* b : {btnSelectSP_, btnSelectPrice_}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    b->setFixedSize(22, kLineHeight - 4);
    b->setCursor(Qt::PointingHandCursor);
    b->hide();
  }
  // Each button commits the open editor before signalling, so the form reads the typed text.
  connect(btnSelectSP_, &QToolButton::clicked, this, [this] {
    commitOpenEditor();
    emit goodsRequested();
  });
  connect(btnSelectPrice_, &QToolButton::clicked, this, [this] {
    commitOpenEditor();
    emit priceRequested();
  });
  connect(this, &QTableWidget::currentCellChanged, this,
          [this](int row, int column, int, int) { cellSelected(row, column); });
  connect(this, &QTableWidget::cellClicked, this,
          [this](int row, int column) { emit lineClicked(row + 1, column); });
  // growing_ makes growColumns' own width changes ignored. After an operator drag of a column that
  // has a base, the grown share is subtracted so the base stays the operator's width, at least 8
  // px. For example, base 100 with 40 grown, dragged to 160, gives a base of 120.
  connect(titles, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
    // The operator dragged a column: that is its width from now on.
    if (!growing_ && base_.count(column)) base_[column] = std::max(8, size - grown_[column]);
    placeShownButtons();
    // Column 0's width is mirrored on the pinned view.
    if (column == 0) syncLineNumbers();
  });
  buildLineNumbers();
}

// Column 0 (the line numbers) stays in place when the grid scrolls
// sideways: a view of the same model showing only column 0 lies over the
// left edge and follows the vertical scrolling. Its cells cannot be chosen.
void BillLineGrid::buildLineNumbers() {
  lineNumbers_ = new QTableView(this);
  lineNumbers_->setObjectName(QStringLiteral("strGridLineNumbers"));
  // Sharing the model means line numbers written with setCell show in both views.
  lineNumbers_->setModel(model());
  // The same delegate class paints the pinned column, so it looks like the grid's own column 0.
  lineNumbers_->setItemDelegate(new BillLineDelegate(this));
  lineNumbers_->setFocusPolicy(Qt::NoFocus);
  lineNumbers_->setSelectionMode(QAbstractItemView::NoSelection);
  lineNumbers_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lineNumbers_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lineNumbers_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lineNumbers_->setVerticalScrollMode(verticalScrollMode());
  lineNumbers_->setFrameShape(QFrame::NoFrame);
  lineNumbers_->setStyleSheet(styleSheet());
  lineNumbers_->verticalHeader()->hide();
  lineNumbers_->verticalHeader()->setMinimumSectionSize(1);
  lineNumbers_->verticalHeader()->setDefaultSectionSize(kLineHeight);
  lineNumbers_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  QHeaderView* title = lineNumbers_->horizontalHeader();
  title->setFixedHeight(kTitleHeight);
  title->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  title->setHighlightSections(false);
  title->setSectionsClickable(false);
  title->setSectionResizeMode(QHeaderView::Fixed);
  title->setStyleSheet(horizontalHeader()->styleSheet());
  // The viewport is stacked under the pinned view so the overlay draws over the scrolled cells.
  viewport()->stackUnder(lineNumbers_);
  // Only the vertical position follows the grid. Horizontal scrolling leaves the pinned column in
  // place.
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, lineNumbers_->verticalScrollBar(),
          &QAbstractSlider::setValue);
  // Any column change re-hides every column but column 0 in the pinned view.
  connect(model(), &QAbstractItemModel::columnsInserted, this, [this] { syncLineNumbers(); });
  connect(model(), &QAbstractItemModel::columnsRemoved, this, [this] { syncLineNumbers(); });
  syncLineNumbers();
}

void BillLineGrid::syncLineNumbers() {
  if (!lineNumbers_) return;
  for (int c = 0; c < columnCount(); ++c) lineNumbers_->setColumnHidden(c, c != 0);
  const bool shown = columnCount() > 0 && !isColumnHidden(0);
  lineNumbers_->setVisible(shown);
  if (!shown) return;
  lineNumbers_->setColumnWidth(0, columnWidth(0));
  // The pinned view sits inside the frame at the top-left. It is as wide as column 0 and tall
  // enough to cover the title row and the viewport.
  lineNumbers_->setGeometry(frameWidth(), frameWidth(), columnWidth(0),
                            viewport()->height() + horizontalHeader()->height());
  lineNumbers_->verticalScrollBar()->setValue(verticalScrollBar()->value());
  lineNumbers_->raise();
}

QTableView* BillLineGrid::lineNumberView() const { return lineNumbers_; }

// ---- columns ----

void BillLineGrid::setColumnTitles(const QStringList& titles) {
  setColumnCount(static_cast<int>(titles.size()));
  setHorizontalHeaderLabels(titles);
  // Items are created for every cell, because setCell and applyFlags do nothing on a missing item.
  ensureItems();
  applyFlags();
  syncLineNumbers();
}

QString BillLineGrid::title(int column) const {
  const QTableWidgetItem* it = horizontalHeaderItem(column);
  return it ? it->text() : QString();
}

void BillLineGrid::setTitle(int column, const QString& text) {
  if (column < 0 || column >= columnCount()) return;
  if (QTableWidgetItem* it = horizontalHeaderItem(column))
    it->setText(text);
  else
    setHorizontalHeaderItem(column, new QTableWidgetItem(text));
}

int BillLineGrid::width(int column) const {
  // A hidden column reports -1, matching setWidth's use of a negative width to hide. A shown
  // column reports its base width without the grown share.
  if (isColumnHidden(column)) return -1;
  const auto it = base_.find(column);
  return it != base_.end() ? it->second : columnWidth(column);
}

void BillLineGrid::setWidth(int column, int width) {
  if (column < 0 || column >= columnCount()) return;
  // A negative width hides the column but keeps its stored base. A new width resets the grown
  // share before the columns are regrown.
  if (width < 0) {
    setColumnHidden(column, true);
  } else {
    setColumnHidden(column, false);
    base_[column] = width;
    grown_[column] = 0;
    setColumnWidth(column, width);
  }
  growColumns();
  if (column == 0) syncLineNumbers();
}

void BillLineGrid::setGrowingColumns(const QList<int>& columns) {
  growingColumns_ = columns;
  growColumns();
}

// Spare viewport width beyond the shown columns' base widths is shared among the shown growing
// columns. For example, 100 px spare over 3 columns gives 33, 33 and 34.
void BillLineGrid::growColumns() {
  if (growingColumns_.isEmpty()) return;
  int used = 0;
  QList<int> growing;
  for (int c = 0; c < columnCount(); ++c) {
    if (isColumnHidden(c)) continue;
    used += width(c);
    if (growingColumns_.contains(c)) growing << c;
  }
  if (growing.isEmpty()) return;
  // When the columns already overflow, the spare is 0 and each growing column falls back to its
  // base.
  const int spare = std::max(0, viewport()->width() - used);
  growing_ = true;
  for (int i = 0; i < growing.size(); ++i) {
    const int c = growing[i];
    // The last growing column takes what the division leaves.
    const int extra = i + 1 < growing.size() ? spare / static_cast<int>(growing.size())
                                             : spare - spare / static_cast<int>(growing.size()) *
                                                           (static_cast<int>(growing.size()) - 1);
    grown_[c] = extra;
    setColumnWidth(c, width(c) + extra);
  }
  growing_ = false;
}

void BillLineGrid::setEditableColumns(const QSet<int>& columns) {
  editable_ = columns;
  applyFlags();
}

// ---- lines ----

QTableWidgetItem* BillLineGrid::itemAt(int line, int column) const {
  // Lines are 1-based rows. Anything out of range gives nullptr, which every caller here treats as
  // no cell.
  if (line < 1 || line > rowCount() || column < 0 || column >= columnCount()) return nullptr;
  return item(line - 1, column);
}

QString BillLineGrid::cell(int line, int column) const {
  const QTableWidgetItem* it = itemAt(line, column);
  return it ? it->text() : QString();
}

void BillLineGrid::setCell(int line, int column, const QString& text) {
  // Unchanged text is not rewritten, which avoids a change notification for it.
  if (QTableWidgetItem* it = itemAt(line, column))
    if (it->text() != text) it->setText(text);
}

// Column 0's text as a number, or 0 when it is blank or not a number.
int BillLineGrid::lineNumber(int line) const { return cell(line, 0).trimmed().toInt(); }

// A line counts as filled when its goods code in column 1 is not blank.
bool BillLineGrid::isFilled(int line) const { return !cell(line, 1).trimmed().isEmpty(); }

int BillLineGrid::firstFreeLine() const {
  for (int line = 1; line <= lineCount(); ++line)
    if (!isFilled(line)) return line;
  // 0 means every line is filled.
  return 0;
}

int BillLineGrid::lineWithCode(const QString& code) const {
  const QString wanted = code.trimmed();
  // A blank code never matches, and the first line with the code wins.
  if (wanted.isEmpty()) return 0;
  for (int line = 1; line <= lineCount(); ++line)
    if (cell(line, 1).trimmed() == wanted) return line;
  return 0;
}

int BillLineGrid::currentLine() const {
  const int row = currentRow();
  return row < 0 ? 0 : row + 1;
}

void BillLineGrid::goTo(int line, int column, bool edit) {
  QTableWidgetItem* it = itemAt(line, column);
  if (!it) return;
  setCurrentCell(line - 1, column);
  scrollToItem(it);
  // The editor opens only when the grid is not view-only and the column is editable.
  if (edit && !viewOnly_ && isEditableColumn(column)) editItem(it);
}

void BillLineGrid::clearLines() {
  commitOpenEditor();
  for (int line = 1; line <= lineCount(); ++line) {
    emptyLine(line);
    // Every line is renumbered from 1, which undoes the gaps left by removeLine.
    setCell(line, 0, QString::number(line));
  }
}

void BillLineGrid::emptyLine(int line) {
  // Column 0 is kept, so the line keeps its number.
  for (int c = 1; c < columnCount(); ++c) setCell(line, c, QString());
}

void BillLineGrid::removeLine(int line) {
  if (line < 1 || line > lineCount()) return;
  commitOpenEditor();
  // The removed line's number goes with it, and later lines keep theirs until clearLines renumbers
  // them.
  removeRow(line - 1);
  placeShownButtons();
}

void BillLineGrid::appendLine() {
  const int last = lineCount();
  // The new line continues from the last line's number, so after a line numbered 30 it gets 31. A
  // last number that is not a number gives 1.
  const int number = last > 0 ? lineNumber(last) + 1 : 1;
  insertRow(last);
  ensureItems();
  applyFlags();
  setCell(last + 1, 0, QString::number(number));
}

QString BillLineGrid::clipboardText() const {
  QString out;
  auto addRow = [&](const std::function<QString(int)>& text) {
    // Rows whose column 1 is blank are left out. Each kept row is tab-separated from column 1 on
    // and ends with a tab before the newline.
    if (text(1).trimmed().isEmpty()) return;
    for (int c = 1; c < columnCount(); ++c) out += text(c).trimmed() + QLatin1Char('\t');
    out += QLatin1Char('\n');
  };
  addRow([this](int c) { return title(c); });
  for (int line = 1; line <= lineCount(); ++line)
    addRow([this, line](int c) { return cell(line, c); });
  return out;
}

// ---- floating buttons and modes ----

void BillLineGrid::setViewOnly(bool viewOnly) {
  viewOnly_ = viewOnly;
  commitOpenEditor();
  applyFlags();
  btnSelectSP_->setEnabled(!viewOnly);
  // Leaving view mode does not show the buttons. They reappear at the next cell change.
  btnSelectSP_->setHidden(viewOnly || btnSelectSP_->isHidden());
  btnSelectPrice_->setHidden(viewOnly || btnSelectPrice_->isHidden());
}

void BillLineGrid::placeGoodsButton(int line, int column) {
  placeButton(btnSelectSP_, line - 1, column);
}

void BillLineGrid::commitOpenEditor() {
  auto* delegate = static_cast<BillLineDelegate*>(itemDelegate());
  // Only a visible editor is committed, so an editor already closed but not yet deleted is left
  // alone.
  if (QWidget* editor = delegate->openEditor(); editor && editor->isVisible()) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void BillLineGrid::keyPressEvent(QKeyEvent* event) {
  // Only plain Enter or keypad Enter is handled here. With Shift, Ctrl and the like, the table's
  // default handling applies.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      !(event->modifiers() & ~Qt::KeypadModifier)) {
    handleEnter();
    event->accept();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

// A double click on column 1 or 2 asks for the goods chooser; on another
// editable cell it opens the editor.
void BillLineGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !at.isValid() || viewOnly_) {
    QTableWidget::mouseDoubleClickEvent(event);
    return;
  }
  setCurrentCell(at.row(), at.column());
  // Columns 1 and 2 ask the form for the goods chooser instead of opening an editor.
  if (at.column() == 1 || at.column() == 2)
    emit goodsRequested();
  else if (isEditableColumn(at.column()))
    editItem(item(at.row(), at.column()));
  event->accept();
}

void BillLineGrid::scrollContentsBy(int dx, int dy) {
  QTableWidget::scrollContentsBy(dx, dy);
  // The buttons use viewport coordinates, so they are re-placed after each scroll.
  placeShownButtons();
}

void BillLineGrid::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  // A resize changes the spare width shared by the growing columns.
  growColumns();
  placeShownButtons();
  syncLineNumbers();
}

void BillLineGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QTableWidget::scrollTo(index, hint);
  // After Qt scrolls to a cell, the cell may lie under the pinned column 0, so the view scrolls
  // left by the covered amount. For example, with column 0 60 px wide and the cell starting at 20,
  // it scrolls back by 40.
  if (index.isValid() && index.column() > 0 && !isColumnHidden(0)) {
    const int hidden = columnWidth(0) - visualRect(index).left();
    if (hidden > 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
  }
}

void BillLineGrid::setCellFault(int line, int column, const QString& message) {
  if (QTableWidgetItem* it = itemAt(line, column)) {
    // An unchanged message is not rewritten. An empty message clears the role so the delegate
    // draws the cell normally.
    if (it->data(kFaultRole).toString() == message) return;
    it->setData(kFaultRole, message.isEmpty() ? QVariant() : QVariant(message));
    it->setToolTip(message);
  }
}

QString BillLineGrid::cellFault(int line, int column) const {
  const QTableWidgetItem* it = itemAt(line, column);
  return it ? it->data(kFaultRole).toString() : QString();
}

void BillLineGrid::ensureItems() {
  for (int r = 0; r < rowCount(); ++r)
    for (int c = 0; c < columnCount(); ++c)
      if (!item(r, c)) setItem(r, c, new QTableWidgetItem);
}

void BillLineGrid::applyFlags() {
  // In view mode even the editable columns get only the fixed flags.
  const Qt::ItemFlags fixed = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  for (int c = 0; c < columnCount(); ++c) {
    // The line numbers are no cells to stand on: neither the mouse nor the
    // arrow keys reach them.
    const Qt::ItemFlags flags =
        c == 0 ? Qt::NoItemFlags
               : ((!viewOnly_ && editable_.contains(c)) ? fixed | Qt::ItemIsEditable : fixed);
    for (int r = 0; r < rowCount(); ++r)
      if (QTableWidgetItem* it = item(r, c); it && it->flags() != flags) it->setFlags(flags);
  }
}

void BillLineGrid::handleEnter() {
  const int line = currentLine();
  const int column = currentColumn();
  if (line <= 0) return;
  // moves_ maps a column to the next column on the same line, or to kNextLine for column 1 of the
  // next line; on the last line lastLineDone is emitted instead. A column missing from moves_
  // leaves the cursor where it is.
  if (auto move = moves_.find(column); move != moves_.end()) {
    if (move->second != kNextLine)
      goTo(line, move->second, true);
    else if (line >= lineCount())
      emit lastLineDone();
    else
      goTo(line + 1, 1, true);
  }
  // enterPressed is emitted whenever there is a current line, whether or not the cursor moved.
  emit enterPressed(line, column);
}

void BillLineGrid::cellSelected(int row, int column) {
  // Both buttons hide on every cell change. The goods button returns on columns 1 and 2 and the
  // price button on the price column, and neither returns in view mode.
  btnSelectSP_->hide();
  btnSelectPrice_->hide();
  if (viewOnly_ || row < 0) return;
  if (column == 1 || column == 2) placeButton(btnSelectSP_, row, column);
  if (priceColumn_ >= 0 && column == priceColumn_) placeButton(btnSelectPrice_, row, column);
}

void BillLineGrid::placeButton(QToolButton* button, int row, int column) {
  const QRect r = visualRect(model()->index(row, column));
  // A cell scrolled out of view has an invalid rect, so its button hides.
  if (!r.isValid()) {
    button->hide();
    return;
  }
  // The button sits in the cell's bottom-right corner. Its row and column are stored so
  // placeShownButtons can follow scrolling.
  button->move(r.right() - button->width() + 1, r.bottom() - button->height() + 1);
  button->setProperty("qmRow", row);
  button->setProperty("qmColumn", column);
  button->show();
  button->raise();
}

void BillLineGrid::placeShownButtons() {
  // Only shown buttons are re-placed, at the cell each was last put on.
  for (QToolButton* b : {btnSelectSP_, btnSelectPrice_})
    if (!b->isHidden())
      placeButton(b, b->property("qmRow").toInt(), b->property("qmColumn").toInt());
}

void BillLineGrid::editorTyped(int row, int column, const QString& text) {
  // The editor reports 0-based rows, while the cell and the signal use 1-based lines.
  setCell(row + 1, column, text);
  emit cellTyped(row + 1, column);
}

}  // namespace qm::ui
