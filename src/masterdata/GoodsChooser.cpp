#include "masterdata/GoodsChooser.h"

#include <QAbstractTableModel>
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
#include <set>

#include "ui/ErrorText.h"
#include "ui/Messages.h"
#include "engine/data/GridLayouts.h"
#include "engine/data/Tdm.h"
#include "forms/base/GridSupport.h"
#include "forms/base/InputDialogs.h"
#include "forms/base/QueryModel.h"
#include "masterdata/ClassTreeView.h"
#include "masterdata/EditSpDialog.h"
#include "engine/masterdata/GoodsChooserSearch.h"
#include "engine/masterdata/GoodsUiSupport.h"

namespace qm::ui {

// What the chooser lists: the goods in use of some classes, of a search
// text, or of a barcode.
struct GoodsChooserFilter {
  data::QueryCondition condition;
};

namespace {

struct GoodsChooserColumn {
  QString field;
  QString caption;
  int width = 100;  // before the operator sets his own
  enum Kind { Text, Price, Count } kind = Text;
};

const std::vector<GoodsChooserColumn>& goodsChooserColumns() {
  using C = GoodsChooserColumn;
  static const std::vector<GoodsChooserColumn> cols = {{"SPCODE", "商品编码", 110},
                                                       {"SPNAME", "商品名称", 180},
                                                       {"SPPINPAI", "品牌名称", 80},
                                                       {"SPCOLOR", "颜色", 60},
                                                       {"SPKG", "规格型号", 90},
                                                       {"SPSN", "条形码", 120},
                                                       {"SPDW", "计量单位", 64},
                                                       {"SPOUTPRICE", "预设出库价", 84, C::Price},
                                                       {"SPINPRICE", "预设入库价", 84, C::Price},
                                                       {"SPNOTE", "备注说明", 120},
                                                       {"INPUTDATE", "录入时间", 140},
                                                       {"LASTDATE", "最后修改时间", 140},
                                                       {"SPSTATE", "使用状态", 64},
                                                       {"IMCODE", "拼音简码", 90}};
  return cols;
}

int goodsChooserColumnOf(const QString& field) {
  const auto& cols = goodsChooserColumns();
  for (size_t i = 0; i < cols.size(); ++i)
    if (cols[i].field.compare(field, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

GoodsPriceColumn priceColumnOfBillKind(const QString& billKind) {
  const masterdata::ChooserPriceColumns c = masterdata::goodsChooserPriceColumns(billKind);
  if (c.inPrice) return GoodsPriceColumn::In;
  if (c.outPrice) return GoodsPriceColumn::Out;
  return GoodsPriceColumn::None;
}

// ---- the chooser's rows, with a check box per row in the first column ----

class GoodsChooserModel : public QAbstractTableModel {
 public:
  explicit GoodsChooserModel(QObject* parent) : QAbstractTableModel(parent) {}

  // Replaces the rows; the columns stay, so the grid keeps its layout.
  void load(std::unique_ptr<data::RowSource> source, const data::FetchPolicy& policy,
            const DisplayFormats& formats) {
    std::vector<data::Row> rows;
    rows = policy.onDemand ? source->fetch(std::max(policy.batchSize, 1)) : source->fetchAll();
    mapColumns(*source);
    if (!rows_.empty()) {
      beginRemoveRows({}, 0, static_cast<int>(rows_.size()) - 1);
      rows_.clear();
      marks_.clear();
      endRemoveRows();
    }
    source_.reset();
    formats_ = formats;
    batch_ = std::max(policy.batchSize, 1);
    if (!rows.empty()) {
      beginInsertRows({}, 0, static_cast<int>(rows.size()) - 1);
      rows_ = std::move(rows);
      marks_.assign(rows_.size(), false);
      endInsertRows();
    }
    if (!source->atEnd()) source_ = std::move(source);
  }

  static const std::vector<GoodsChooserColumn>& cols() { return goodsChooserColumns(); }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(cols().size());
  }
  bool canFetchMore(const QModelIndex& parent = {}) const override {
    return !parent.isValid() && source_ && !source_->atEnd();
  }
  void fetchMore(const QModelIndex& parent = {}) override {
    if (!canFetchMore(parent)) return;
    std::vector<data::Row> more;
    try {
      more = source_->fetch(batch_);
    } catch (const std::exception&) {
      source_.reset();
      return;
    }
    if (source_->atEnd()) source_.reset();
    if (more.empty()) return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    for (auto& r : more) rows_.push_back(std::move(r));
    marks_.resize(rows_.size(), false);
    endInsertRows();
  }
  void fetchAll() {
    while (canFetchMore()) fetchMore();
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
  }

  const db::Value& value(int row, int column) const {
    static const db::Value kNull;
    const int source = sourceColumn_[static_cast<size_t>(column)];
    if (source < 0) return kNull;
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(source)];
  }
  QString text(int row, int column) const { return db::valueToText(value(row, column)).trimmed(); }
  Money money(int row, int column) const {
    if (const auto* m = std::get_if<Money>(&value(row, column))) return *m;
    return Money();
  }

  QString displayText(int row, int column) const {
    const db::Value& v = value(row, column);
    if (const auto* m = std::get_if<Money>(&v))
      return m->format(cols()[static_cast<size_t>(column)].kind == GoodsChooserColumn::Count
                           ? formats_.count
                           : formats_.price);
    if (const auto* b = std::get_if<bool>(&v))
      return *b ? QStringLiteral("启用") : QStringLiteral("停用");
    return db::valueToText(v);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
      case Qt::DisplayRole:
        return displayText(index.row(), index.column());
      case Qt::CheckStateRole:
        if (index.column() == 0)
          return marks_[static_cast<size_t>(index.row())] ? Qt::Checked : Qt::Unchecked;
        return {};
      case kMoneyRole:
        if (const auto* m = std::get_if<Money>(&value(index.row(), index.column())))
          return QVariant::fromValue(*m);
        return {};
      case Qt::TextAlignmentRole:
        if (std::holds_alternative<Money>(value(index.row(), index.column())))
          return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
      default:
        return {};
    }
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0) return false;
    setMarked(index.row(), value.toInt() == Qt::Checked);
    return true;
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
      return QAbstractTableModel::headerData(section, orientation, role);
    const GoodsChooserColumn& c = cols()[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole) return c.caption;
    if (role == kFieldNameRole) return c.field;
    return {};
  }

  bool marked(int row) const { return marks_[static_cast<size_t>(row)]; }
  void setMarked(int row, bool on) {
    if (row < 0 || row >= rowCount() || marks_[static_cast<size_t>(row)] == on) return;
    marks_[static_cast<size_t>(row)] = on;
    const QModelIndex i = index(row, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
  }
  void markAll(bool on) {
    if (rows_.empty()) return;
    std::fill(marks_.begin(), marks_.end(), on);
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
  }
  int markedCount() const {
    return static_cast<int>(std::count(marks_.begin(), marks_.end(), true));
  }

 private:
  void mapColumns(const data::RowSource& source) {
    sourceColumn_.clear();
    for (const GoodsChooserColumn& c : cols()) sourceColumn_.push_back(source.columnIndex(c.field));
  }

  std::unique_ptr<data::RowSource> source_;
  std::vector<data::Row> rows_;
  std::vector<bool> marks_;
  std::vector<int> sourceColumn_;
  DisplayFormats formats_;
  int batch_ = 100;
};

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
  grid_ = new QTableView(split);
  grid_->setObjectName(QStringLiteral("gdGrid"));
  model_ = new GoodsChooserModel(this);
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setAlternatingRowColors(true);
  grid_->verticalHeader()->setDefaultSectionSize(20);
  grid_->verticalHeader()->setVisible(false);
  grid_->horizontalHeader()->setSectionsMovable(true);
  grid_->horizontalHeader()->setDefaultSectionSize(100);
  grid_->setStyleSheet(QStringLiteral("QTableView { alternate-background-color: #f6f6f6; }"));
  grid_->installEventFilter(this);
  FormBehaviour::keepEnter(grid_);
  split->addWidget(tree_);
  split->addWidget(grid_);
  split->setStretchFactor(1, 1);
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
  connect(grid_, &QTableView::doubleClicked, this, [this] { choose(); });
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) showStockOf(current.row());
          });
  connect(tree_, &ClassTreeView::classFilterChanged, this, &TfrmSelectSp::loadByClass);

  // Adding goods from the chooser follows the operator's right to the goods
  // page.
  if (auto allowed = dm_.rights().menuItemEnabled(QStringLiteral("mmSpInfo")))
    btnAdd_->setEnabled(*allowed);
}

void TfrmSelectSp::setBarcodeFilter(const QString& barcode) {
  barcode_ = barcode.trimmed();
  bIsSnScan = true;
}

void TfrmSelectSp::prepare(const QString& billKind) {
  setBillKind(billKind);
  FIsSelect = false;
  lblStock_->setVisible(!FCKName.trimmed().isEmpty());
  lblStock_->setText(masterdata::kGoodsChooserStockLabel);
  // The tree's first selection (the root) would load every goods item;
  // a scan or an opening search loads its own rows instead.
  const bool ownRows = bIsSnScan || !initialSearch_.trimmed().isEmpty();
  suppressClassLoad_ = ownRows;
  tree_->loadClassTree();
  suppressClassLoad_ = false;
  if (bIsSnScan) {
    loadRows({masterdata::goodsChooserBarcode(barcode_)});
  } else if (!initialSearch_.trimmed().isEmpty()) {
    edtSearch_->setText(initialSearch_.trimmed());
    search();
  }
  // The saved layout, or widths that suit each column the first time.
  if (QFile::exists(data::gridLayoutPath(dm_.AppDir(), objectName()))) {
    GetDBGridCol(dm_.AppDir(), objectName(), grid_->horizontalHeader(), true);
  } else {
    const auto& cols = goodsChooserColumns();
    for (size_t c = 0; c < cols.size(); ++c)
      grid_->horizontalHeader()->resizeSection(static_cast<int>(c), cols[c].width);
  }
  applyPriceColumns();
}

int TfrmSelectSp::ShowSpInfo(const QString& billKind) {
  prepare(billKind);
  return runModal(*this);
}

void TfrmSelectSp::applyPriceColumns() {
  const int in = goodsChooserColumnOf(QStringLiteral("SPINPRICE"));
  const int out = goodsChooserColumnOf(QStringLiteral("SPOUTPRICE"));
  const GoodsPriceColumn kind = priceColumnOfBillKind(billKind_);
  grid_->setColumnHidden(in, kind != GoodsPriceColumn::In);
  grid_->setColumnHidden(out, kind != GoodsPriceColumn::Out);
}

void TfrmSelectSp::loadRows(const GoodsChooserFilter& filter) {
  try {
    ProgressScope progress;
    model_->load(dm_.openQuery(masterdata::kGoodsChooserQuery, filter.condition), dm_.fetchPolicy(),
                 DisplayFormats::of(dm_.settings()));
  } catch (const std::exception& e) {
    ShowError(errorText(e));
  }
  afterLoad();
}

void TfrmSelectSp::afterLoad() {
  if (model_->rowCount() > 0) {
    grid_->setCurrentIndex(model_->index(0, 0));
  } else if (lblStock_->isVisible()) {
    lblStock_->setText(masterdata::kGoodsChooserStockLabel);
  }
}

void TfrmSelectSp::loadByClass() {
  if (suppressClassLoad_) return;
  loadRows({masterdata::goodsChooserCondition(tree_->classTreeData(),
                                              tree_->selectedClassId().value_or(0))});
}

void TfrmSelectSp::search() {
  const QString text = edtSearch_->text().trimmed();
  if (text.isEmpty() || text == masterdata::kGoodsChooserHint) return;
  loadRows({masterdata::goodsChooserSearch(text)});
}

bool TfrmSelectSp::isHintShown() const { return edtSearch_->text().isEmpty(); }

int TfrmSelectSp::rowCount() const { return model_->rowCount(); }

int TfrmSelectSp::markedCount() const { return model_->markedCount(); }

QStringList TfrmSelectSp::shownCodes() const {
  model_->fetchAll();
  QStringList codes;
  for (int r = 0; r < model_->rowCount(); ++r) codes << model_->text(r, 0);
  return codes;
}

void TfrmSelectSp::setMarked(int row, bool marked) { model_->setMarked(row, marked); }

void TfrmSelectSp::setCurrentRow(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  grid_->setCurrentIndex(model_->index(row, 0));
  showStockOf(row);
}

namespace {

ChosenGoods goodsOfRow(const GoodsChooserModel& m, int row, GoodsPriceColumn kind) {
  auto col = [](const char* f) { return goodsChooserColumnOf(QLatin1String(f)); };
  ChosenGoods g;
  g.code = m.text(row, col("SPCODE"));
  g.name = m.text(row, col("SPNAME"));
  g.modelSize = m.text(row, col("SPKG"));
  g.unit = m.text(row, col("SPDW"));
  g.barcode = m.text(row, col("SPSN"));
  g.brand = m.text(row, col("SPPINPAI"));
  g.colour = m.text(row, col("SPCOLOR"));
  g.note = m.text(row, col("SPNOTE"));
  g.inPrice = m.money(row, col("SPINPRICE"));
  g.outPrice = m.money(row, col("SPOUTPRICE"));
  g.price = kind == GoodsPriceColumn::In    ? g.inPrice
            : kind == GoodsPriceColumn::Out ? g.outPrice
                                            : Money();
  return g;
}

}  // namespace

std::vector<ChosenGoods> TfrmSelectSp::selectedGoods() const {
  std::vector<ChosenGoods> out;
  const GoodsPriceColumn kind = priceColumnOfBillKind(billKind_);
  for (int r = 0; r < model_->rowCount(); ++r)
    if (model_->marked(r)) out.push_back(goodsOfRow(*model_, r, kind));
  return out;
}

bool TfrmSelectSp::currentGoods(ChosenGoods* out) const {
  const QModelIndex i = grid_->currentIndex();
  if (!i.isValid()) return false;
  if (out) *out = goodsOfRow(*model_, i.row(), priceColumnOfBillKind(billKind_));
  return true;
}

void TfrmSelectSp::choose() {
  if (model_->rowCount() == 0) {
    ShowWarning(masterdata::kGoodsChooserNoRows);
    return;
  }
  if (model_->markedCount() == 0) {
    const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : 0;
    model_->setMarked(row, true);
  }
  FIsSelect = true;
  accept();
}

void TfrmSelectSp::selectAll() {
  if (model_->rowCount() == 0) {
    ShowWarning(masterdata::kGoodsChooserNoRows);
    return;
  }
  model_->fetchAll();
  model_->markAll(true);
}

void TfrmSelectSp::clearAll() {
  if (model_->rowCount() == 0) {
    ShowWarning(masterdata::kGoodsChooserNoRows);
    return;
  }
  model_->markAll(false);
}

void TfrmSelectSp::addGoods() {
  {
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
  if (FCKName.trimmed().isEmpty() || row < 0 || row >= model_->rowCount()) return;
  QString qty = QStringLiteral("0");
  try {
    if (auto q = masterdata::goodsStockIn(dm_.fdCon(), FCKName.trimmed(), model_->text(row, 0)))
      qty = q->format(DisplayFormats::of(dm_.settings()).count);
  } catch (const std::exception&) {
    // the label is a convenience: a failure leaves it at 0
  }
  lblStock_->setText(masterdata::kGoodsChooserStockLabel + qty);
}

bool TfrmSelectSp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (watched == edtSearch_) {
      if (enter) {
        search();
        return true;
      }
      if (k->key() == Qt::Key_Down) {
        edtSearch_->clear();  // the hint again
        grid_->setFocus();
        if (!grid_->currentIndex().isValid() && model_->rowCount() > 0)
          grid_->setCurrentIndex(model_->index(0, 0));
        return true;
      }
    } else if (watched == grid_ && enter) {
      // Enter always takes the current row.
      if (grid_->currentIndex().isValid()) model_->setMarked(grid_->currentIndex().row(), true);
      choose();
      return true;
    }
  }
  return TfrmBase::eventFilter(watched, event);
}

void TfrmSelectSp::done(int result) {
  SaveDBGridCol(dm_.AppDir(), objectName(), grid_->horizontalHeader(), true);
  TfrmBase::done(result);
}

}  // namespace qm::ui
