/*
 * Implements the goods chooser dialog: a search row with a stock label, a splitter holding the
 * class tree and a multi-select grid, and a row of command buttons. Every listing goes through
 * loadRows, which opens the grid on the fixed chooser query with a condition built from the
 * selected class, the search text or a barcode, then afterLoad makes the first row current.
 * prepare must run before the dialog is shown: it suppresses the tree's own load when a scan or
 * opening search supplies the rows, then restores the saved layout and shows the bill kind's price
 * column. Choosing sets FIsSelect and accepts; selectedGoods then reads the checked rows back as
 * ChosenGoods, and done saves the column layout on every close.
 */
#include "masterdata/GoodsChooser.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/data/GridLayouts.h"
#include "engine/data/Tdm.h"
#include "engine/masterdata/GoodsChooserSearch.h"
#include "engine/masterdata/GoodsUiSupport.h"
#include "forms/base/DataGrid.h"
#include "forms/base/GridSupport.h"
#include "forms/base/InputDialogs.h"
#include "masterdata/ClassTreeView.h"
#include "masterdata/EditSpDialog.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

// What the chooser lists: the goods in use of some classes, of a search
// text, or of a barcode.
struct GoodsChooserFilter {
  // The condition is passed unchanged to grid_->open together with kGoodsChooserQuery, so it alone
  // decides which rows appear.
  data::QueryCondition condition;
};

namespace {

// The columns the chooser shows, in order, with the widths they have before
// the operator sets his own.
const std::vector<GridColumnSpec>& goodsChooserColumns() {
  using P = data::ColumnFormat;
  // Built once on first use and shared by every chooser. Each entry holds the field, caption, a
  // flag, a default width and, for the two prices, the Price display format.
  static const std::vector<GridColumnSpec> cols = {
      {"SPCODE", "商品编码", false, 110},
      {"SPNAME", "商品名称", false, 180},
      {"SPPINPAI", "品牌名称", false, 80},
      {"SPCOLOR", "颜色", false, 60},
      {"SPKG", "规格型号", false, 90},
      {"SPSN", "条形码", false, 120},
      {"SPDW", "计量单位", false, 64},
      {"SPOUTPRICE", "预设出库价", false, 84, P::Price},
      {"SPINPRICE", "预设入库价", false, 84, P::Price},
      {"SPNOTE", "备注说明", false, 120},
      {"INPUTDATE", "录入时间", false, 140},
      {"LASTDATE", "最后修改时间", false, 140},
      {"SPSTATE", "使用状态", false, 64},
      {"IMCODE", "拼音简码", false, 90}};
  return cols;
}

}  // namespace

// The in-price flag is tested first, so a kind whose flags set both columns gets In. A kind with
// neither flag gets None, which hides both price columns.
GoodsPriceColumn priceColumnOfBillKind(const QString& billKind) {
  const masterdata::ChooserPriceColumns c = masterdata::goodsChooserPriceColumns(billKind);
  if (c.inPrice) return GoodsPriceColumn::In;
  if (c.outPrice) return GoodsPriceColumn::Out;
  return GoodsPriceColumn::None;
}

// ---- the chooser ----

TfrmSelectSp::TfrmSelectSp(data::Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmSelectSp"));
  setWindowTitle(QStringLiteral("商品选择"));
  buildLayout();
}

TfrmSelectSp::~TfrmSelectSp() = default;

void TfrmSelectSp::buildLayout() {
  resize(980, 600);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);

  auto* top = new QHBoxLayout;
  auto* lblSearch = new QLabel(QStringLiteral("快速查找："), this);
  edtSearch_ = new QLineEdit(this);
  edtSearch_->setObjectName(QStringLiteral("edtSearch"));
  edtSearch_->setPlaceholderText(kGoodsSearchHint);
  edtSearch_->setMinimumWidth(420);
  // The search box and the grid both route their key presses through eventFilter, which handles
  // Enter and Down before the widget itself sees them.
  edtSearch_->installEventFilter(this);
  FormBehaviour::keepEnter(edtSearch_);
  top->addWidget(lblSearch);
  top->addWidget(edtSearch_, 1);
  lblStock_ = new QLabel(this);
  lblStock_->setObjectName(QStringLiteral("lblStock"));
  lblStock_->setStyleSheet(QStringLiteral("color: #0000c0;"));
  top->addSpacing(12);
  top->addWidget(lblStock_);
  outer->addLayout(top);

  auto* split = new QSplitter(Qt::Horizontal, this);
  tree_ = new ClassTreeView(dm_, QStringLiteral("ZlSpClass"), split);
  tree_->setMinimumWidth(150);
  grid_ = new DataGrid(split);
  grid_->setObjectName(QStringLiteral("gdGrid"));
  grid_->setColumns(goodsChooserColumns());
  // Multi-select gives the rows check boxes; checkedRows is what choose, selectedGoods and
  // markedCount read.
  grid_->setMultiSelect(true);
  grid_->setRowHeight(20);
  grid_->setEmptyText(QStringLiteral("无商品数据"));
  grid_->installEventFilter(this);
  FormBehaviour::keepEnter(grid_);
  split->addWidget(tree_);
  split->addWidget(grid_);
  split->setStretchFactor(1, 1);
  // The stretch factor sends extra width to the grid, and the tree starts at 170 pixels.
  split->setSizes({170, 800});
  outer->addWidget(split, 1);

  auto* bottom = new QHBoxLayout;
  lblHintText_ =
      new QLabel(QStringLiteral("提示：勾选可多选商品；双击或回车选择当前商品；Esc 关闭。"), this);
  lblHintText_->setStyleSheet(QStringLiteral("color: gray;"));
  bottom->addWidget(lblHintText_, 1);
  auto make = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(80, 28);
    // Stops a focused button from becoming the dialog's default button.
    b->setAutoDefault(false);
    bottom->addWidget(b);
    return b;
  };
  btnSelect_ = make("btnSelect", QStringLiteral("选择"));
  btnSelect_->setStyleSheet(QStringLiteral("color: red;"));
  btnAll_ = make("btnAll", QStringLiteral("全选"));
  btnClear_ = make("btnClear", QStringLiteral("全清"));
  btnAdd_ = make("btnAdd", QStringLiteral("新增"));
  btnClose_ = make("btnClose", QStringLiteral("关闭"));
  outer->addLayout(bottom);

  connect(btnSelect_, &QPushButton::clicked, this, &TfrmSelectSp::choose);
  connect(btnAll_, &QPushButton::clicked, this, &TfrmSelectSp::selectAll);
  connect(btnClear_, &QPushButton::clicked, this, &TfrmSelectSp::clearAll);
  connect(btnAdd_, &QPushButton::clicked, this, &TfrmSelectSp::addGoods);
  connect(btnClose_, &QPushButton::clicked, this, &TfrmSelectSp::reject);
  connect(grid_, &DataGrid::rowActivated, this, [this] { choose(); });
  connect(grid_, &DataGrid::currentRowChanged, this, [this](int row) {
    if (row >= 0) showStockOf(row);
  });
  // Each class change in the tree reloads the list through loadByClass, unless suppressClassLoad_
  // is set.
  connect(tree_, &ClassTreeView::classFilterChanged, this, &TfrmSelectSp::loadByClass);

  // Adding goods from the chooser follows the operator's right to the goods
  // page.
  if (auto allowed = dm_.rights().menuItemEnabled(QStringLiteral("mmSpInfo")))
    btnAdd_->setEnabled(*allowed);
}

// Only stores the trimmed barcode. The rows are loaded in prepare, so this must be called before
// prepare or ShowSpInfo.
void TfrmSelectSp::setBarcodeFilter(const QString& barcode) {
  barcode_ = barcode.trimmed();
  bIsSnScan = true;
}

void TfrmSelectSp::prepare(const QString& billKind) {
  setBillKind(billKind);
  FIsSelect = false;
  // The stock label appears only when a warehouse name was given.
  lblStock_->setVisible(!FCKName.trimmed().isEmpty());
  lblStock_->setText(masterdata::kGoodsChooserStockLabel);
  // The tree's first selection (the root) would load every goods item;
  // a scan or an opening search loads its own rows instead.
  const bool ownRows = bIsSnScan || !initialSearch_.trimmed().isEmpty();
  // The flag is reset right after the tree load, so later clicks in the tree load their class as
  // usual.
  suppressClassLoad_ = ownRows;
  tree_->loadClassTree();
  suppressClassLoad_ = false;
  if (bIsSnScan) {
    // When both a scan and an opening search text are set, the scan wins and the search text is
    // not used.
    loadRows({masterdata::goodsChooserBarcode(barcode_)});
  } else if (!initialSearch_.trimmed().isEmpty()) {
    edtSearch_->setText(initialSearch_.trimmed());
    search();
  }
  // The saved layout, or widths that suit each column the first time.
  if (QFile::exists(data::gridLayoutPath(dm_.AppDir(), objectName()))) {
    // Without a saved file the grid keeps the widths from goodsChooserColumns.
    GetDBGridCol(dm_.AppDir(), objectName(), grid_->horizontalHeader(), true);
  }
  // Runs after the layout restore, so the bill kind has the last word on which price column is
  // visible.
  applyPriceColumns();
}

int TfrmSelectSp::ShowSpInfo(const QString& billKind) {
  prepare(billKind);
  return runModal(*this);
}

// At most one of the two price columns stays visible; None hides both.
void TfrmSelectSp::applyPriceColumns() {
  const GoodsPriceColumn kind = priceColumnOfBillKind(billKind_);
  grid_->setColumnVisible(QStringLiteral("SPINPRICE"), kind == GoodsPriceColumn::In);
  grid_->setColumnVisible(QStringLiteral("SPOUTPRICE"), kind == GoodsPriceColumn::Out);
}

// ProgressScope lasts only for the open. A load error is shown as a message, and afterLoad runs
// whether or not the open succeeded.
void TfrmSelectSp::loadRows(const GoodsChooserFilter& filter) {
  try {
    ProgressScope progress;
    grid_->open(dm_, masterdata::kGoodsChooserQuery, filter.condition);
  } catch (const std::exception& e) {
    ShowError(errorText(e));
  }
  afterLoad();
}

// With rows, the first row becomes current. With none, the stock label goes back to its bare
// caption, so no quantity from an earlier row is left showing.
void TfrmSelectSp::afterLoad() {
  if (grid_->loadedRows() > 0) {
    grid_->setCurrentSourceRow(0);
  } else if (lblStock_->isVisible()) {
    lblStock_->setText(masterdata::kGoodsChooserStockLabel);
  }
}

// While prepare is loading the tree this does nothing. With no class selected it uses class id 0.
void TfrmSelectSp::loadByClass() {
  if (suppressClassLoad_) return;
  loadRows({masterdata::goodsChooserCondition(tree_->classTreeData(),
                                              tree_->selectedClassId().value_or(0))});
}

void TfrmSelectSp::search() {
  const QString text = edtSearch_->text().trimmed();
  // An empty text, or the hint text itself, leaves the current list unchanged.
  if (text.isEmpty() || text == masterdata::kGoodsChooserHint) return;
  loadRows({masterdata::goodsChooserSearch(dm_, text)});
}

// The hint is the placeholder text, so it shows exactly when the box is empty.
bool TfrmSelectSp::isHintShown() const { return edtSearch_->text().isEmpty(); }

QTableView* TfrmSelectSp::gdGrid() const { return grid_; }

int TfrmSelectSp::rowCount() const { return grid_->loadedRows(); }

int TfrmSelectSp::markedCount() const { return static_cast<int>(grid_->checkedRows().size()); }

QStringList TfrmSelectSp::shownCodes() const {
  // Fetches every row first, so the list covers rows the grid had not yet fetched and not only
  // those loaded so far.
  grid_->fetchAll();
  QStringList codes;
  for (int r = 0; r < grid_->loadedRows(); ++r) codes << grid_->text(r, QStringLiteral("SPCODE"));
  return codes;
}

void TfrmSelectSp::setMarked(int row, bool marked) { grid_->setRowChecked(row, marked); }

void TfrmSelectSp::setCurrentRow(int row) {
  // Rows outside the loaded range are ignored, so the current row and the stock label stay as they
  // were.
  if (row < 0 || row >= grid_->loadedRows()) return;
  grid_->setCurrentSourceRow(row);
  showStockOf(row);
}

namespace {

// Every text is trimmed, and both prices are read as Money. price copies one of them by kind; None
// leaves it a default Money.
ChosenGoods goodsOfRow(const DataGrid& grid, int row, GoodsPriceColumn kind) {
  // The raw cell, not the display text: a price keeps its four places.
  auto text = [&](const char* f) {
    return db::valueToText(grid.value(row, QLatin1String(f))).trimmed();
  };
  ChosenGoods g;
  g.code = text("SPCODE");
  g.name = text("SPNAME");
  g.modelSize = text("SPKG");
  g.unit = text("SPDW");
  g.barcode = text("SPSN");
  g.brand = text("SPPINPAI");
  g.colour = text("SPCOLOR");
  g.note = text("SPNOTE");
  g.inPrice = grid.money(row, QStringLiteral("SPINPRICE"));
  g.outPrice = grid.money(row, QStringLiteral("SPOUTPRICE"));
  g.price = kind == GoodsPriceColumn::In    ? g.inPrice
            : kind == GoodsPriceColumn::Out ? g.outPrice
                                            : Money();
  return g;
}

}  // namespace

std::vector<ChosenGoods> TfrmSelectSp::selectedGoods() const {
  std::vector<ChosenGoods> out;
  const GoodsPriceColumn kind = priceColumnOfBillKind(billKind_);
  // The kind is worked out once, and the goods follow the order of checkedRows.
  for (int r : grid_->checkedRows()) out.push_back(goodsOfRow(*grid_, r, kind));
  return out;
}

// out may be null to test only whether a current row exists; with no current row it returns false
// and leaves *out untouched.
bool TfrmSelectSp::currentGoods(ChosenGoods* out) const {
  const int row = grid_->currentSourceRow();
  if (row < 0) return false;
  if (out) *out = goodsOfRow(*grid_, row, priceColumnOfBillKind(billKind_));
  return true;
}

void TfrmSelectSp::choose() {
  if (grid_->loadedRows() == 0) {
    ShowWarning(masterdata::kGoodsChooserNoRows);
    return;
  }
  // When nothing is marked, the current row is marked, or row 0 when there is no current row. This
  // keeps selectedGoods non-empty after accept.
  if (grid_->checkedRows().isEmpty())
    grid_->setRowChecked(std::max(grid_->currentSourceRow(), 0), true);
  FIsSelect = true;
  accept();
}

void TfrmSelectSp::selectAll() {
  if (grid_->loadedRows() == 0) {
    ShowWarning(masterdata::kGoodsChooserNoRows);
    return;
  }
  // All rows are fetched before marking, so rows not yet fetched are marked too.
  grid_->fetchAll();
  grid_->setAllChecked(true);
}

void TfrmSelectSp::clearAll() {
  if (grid_->loadedRows() == 0) {
    ShowWarning(masterdata::kGoodsChooserNoRows);
    return;
  }
  grid_->setAllChecked(false);
}

void TfrmSelectSp::addGoods() {
  {
    // The dialog lives in its own scope, so it is destroyed before the list reloads.
    TfrmEditSp dialog(dm_, this);
    emit editDialogOpened(&dialog);
    dialog.AddRecord();
  }
  // The full list again (the root of the tree loads it).
  if (tree_->rootSelected())
    loadByClass();
  else
    tree_->selectRoot();
}

void TfrmSelectSp::showStockOf(int row) {
  // Nothing happens without a warehouse or with a row out of range. The quantity stays "0" when
  // goodsStockIn yields nothing or throws, and is formatted with the count format from the
  // settings.
  if (FCKName.trimmed().isEmpty() || row < 0 || row >= grid_->loadedRows()) return;
  QString qty = QStringLiteral("0");
  try {
    if (auto q = masterdata::goodsStockIn(dm_, FCKName.trimmed(),
                                          grid_->text(row, QStringLiteral("SPCODE"))))
      qty = q->format(DisplayFormats::of(dm_.settings()).count);
  } catch (const std::exception&) {
    // the label is a convenience: a failure leaves it at 0
  }
  lblStock_->setText(masterdata::kGoodsChooserStockLabel + qty);
}

bool TfrmSelectSp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Return and keypad Enter count alike. Handled keys return true, so the widget never receives
    // them.
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (watched == edtSearch_) {
      if (enter) {
        search();
        return true;
      }
      if (k->key() == Qt::Key_Down) {
        edtSearch_->clear();  // the hint again
        grid_->setFocus();
        // A first row is made current only when the grid has no current row and holds rows.
        if (grid_->currentSourceRow() < 0 && grid_->loadedRows() > 0) grid_->setCurrentSourceRow(0);
        return true;
      }
    } else if (watched == grid_ && enter) {
      // Enter always takes the current row.
      if (grid_->currentSourceRow() >= 0) grid_->setRowChecked(grid_->currentSourceRow(), true);
      // choose marks a row of its own only when none is checked; marking the current row first
      // means Enter adds it to any rows already checked.
      choose();
      return true;
    }
  }
  return TfrmBase::eventFilter(watched, event);
}

void TfrmSelectSp::done(int result) {
  // done runs for accept and reject alike, so the column layout is saved however the dialog
  // closes.
  SaveDBGridCol(dm_.AppDir(), objectName(), grid_->horizontalHeader(), true);
  TfrmBase::done(result);
}

}  // namespace qm::ui
