/*
 * Builds the stock view page and the stock warning window over their report definitions. The
 * page's grid columns come from the definition. Every filter action (class tree, warehouse list,
 * field search) builds a fresh ReportParams and hands it to load, which adds the settings' hiding
 * rules, remembers the parameters and reopens the grid with the definition's query. The "更多" and
 * "库存提醒" commands work on STOCKINFO through the engine's stock maintenance functions, keyed by the
 * current row's CKNAME and SPCODE; they do not reload the grid, and their messages ask for a
 * refresh instead. The warning window opens its own definition's query in load and saves its grid
 * layout when it closes.
 */
#include "reports/ViewStockPage.h"

#include <QCoreApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/CommandIcons.h"
#include "ui/ErrorText.h"
#include "bills/WarehouseBox.h"
#include "engine/bills/Bill.h"
#include "engine/data/Tdm.h"
#include "engine/masterdata/Warehouses.h"
#include "forms/base/GridExport.h"
#include "masterdata/ClassTreeView.h"
#include "reports/ReportPage.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

// Makes one colour key label for the filter bar by setting its palette's WindowText, so the text
// shows in the same colour the row hook gives rows in that state.
QLabel* legend(const QString& text, const QColor& colour, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, colour);
  l->setPalette(p);
  return l;
}

}  // namespace

TfrmViewStock::TfrmViewStock(const PageEnv& env, QWidget* parent)
    : TfrmBaseQueryManager(env, QStringLiteral("frmViewStock"), parent),
      def_(reports::reportDefinition(QStringLiteral("TfrmViewStock"))) {
  setWindowTitle(def_.caption);
  setModuleName(def_.module);
  setTableName(QStringLiteral("STOCKINFO"));
  // The grid columns follow the order of def_.columns, so reordering the definition reorders the
  // grid, and each column keeps the definition's sum flag and format.
  std::vector<GridColumnSpec> specs;
  for (const reports::ReportColumn& c : def_.columns)
    specs.emplace_back(c.field, c.title, c.sum, 0, c.format);
  DBGrid->setColumns(specs);
  // The inherited "查看" button is hidden on this page.
  btnView->hide();

  // The class tree on the left.
  tvClass = new ClassTreeView(dm(), QStringLiteral("ZlSpClass"), this);
  tvClass->setSelectedInRed(true);
  tvClass->setObjectName(QStringLiteral("tvClass"));
  tvClass->setFixedWidth(180);
  // Index 0 puts the tree before the grid in the body layout, so it sits on the left.
  bodyLayout()->insertWidget(0, tvClass);
  // Each class choice goes through runGuarded, and classChosen also catches load failures itself
  // and shows them as a warning.
  connect(tvClass, &ClassTreeView::classFilterChanged, this, [this] { runGuarded([this] { classChosen(); }); });

  // The filter bar over the grid.
  auto* bar = new QWidget(this);
  auto* h = new QHBoxLayout(bar);
  h->setContentsMargins(4, 2, 4, 2);
  h->addWidget(new QLabel(QStringLiteral("按仓库查"), bar));
  cbbStock = new WarehouseBox(bar);
  cbbStock->setObjectName(QStringLiteral("cbbStock"));
  cbbStock->setMinimumWidth(120);
  // The warehouse list is refilled from the account set each time it is about to drop, so
  // warehouses added elsewhere show up. The current choice is put back afterwards, and the signal
  // blocker keeps the clear and the refill from emitting cbbStock's signals.
  connect(cbbStock, &WarehouseBox::aboutToDrop, this, [this] {
    const QString chosen = cbbStock->warehouse();
    const QSignalBlocker block(cbbStock);
    cbbStock->clear();
    cbbStock->addItems(masterdata::allWarehouseNames(dm()));
    cbbStock->setWarehouse(chosen);
  });
  // activated fires only on a user's choice, not on the programmatic setWarehouse above, so
  // refilling the list never reloads the grid.
  connect(cbbStock, QOverload<int>::of(&QComboBox::activated), this,
          [this] { runGuarded([this] { warehouseChosen(); }); });
  h->addWidget(cbbStock);
  h->addWidget(new QLabel(QStringLiteral("查询字段 "), bar));
  cbbField = new QComboBox(bar);
  cbbField->setObjectName(QStringLiteral("cbbField"));
  for (const reports::StockSearchField& f : reports::stockSearchFields()) cbbField->addItem(f.caption);
  // Index -1 starts with no field chosen, so a search before any choice passes an empty
  // searchField.
  cbbField->setCurrentIndex(-1);
  h->addWidget(cbbField);
  h->addWidget(new QLabel(QStringLiteral("查询内容"), bar));
  edtKey = new QLineEdit(bar);
  edtKey->setObjectName(QStringLiteral("edtKey"));
  h->addWidget(edtKey);
  cbxExact = new QCheckBox(QStringLiteral("精确查询"), bar);
  cbxExact->setObjectName(QStringLiteral("cbxExact"));
  h->addWidget(cbxExact);
  btnSearch = new QPushButton(QStringLiteral("查询(&S)"), bar);
  btnSearch->setObjectName(QStringLiteral("btnSearch"));
  connect(btnSearch, &QPushButton::clicked, this, [this] { runGuarded([this] { runSearch(); }); });
  h->addWidget(btnSearch);
  h->addSpacing(12);
  h->addWidget(new QLabel(QStringLiteral("数量小于"), bar));
  edtQty = new QLineEdit(bar);
  edtQty->setObjectName(QStringLiteral("edtQty"));
  // Only whole numbers from 0 to 999999999 are accepted, so toInt in the row hook succeeds on any
  // accepted text. An empty box gives ok false and no red rows.
  edtQty->setValidator(new QIntValidator(0, 999999999, edtQty));
  edtQty->setFixedWidth(60);
  // Typing only repaints the grid, because the row hook reads the threshold at paint time and no
  // reload is needed. Using the viewport as the context object drops the connection if the
  // viewport goes.
  connect(edtQty, &QLineEdit::textChanged, DBGrid->viewport(), [this] { DBGrid->viewport()->update(); });
  h->addWidget(edtQty);
  h->addSpacing(12);
  h->addWidget(legend(QStringLiteral("正常"), Qt::black, bar));
  h->addWidget(legend(QStringLiteral("停用"), Qt::gray, bar));
  h->addWidget(legend(QStringLiteral("数量小于"), Qt::red, bar));
  h->addStretch(1);
  pageLayout()->insertWidget(1, bar);

  // Order matters here: a row whose SPSTATE is false is grey whatever its quantity, and only the
  // remaining rows are compared with the threshold. For example, with 10 typed, a row with SPQTY
  // 9.5 is red and one with 10 is not. An empty QColor leaves the grid's default colour.
  DBGrid->setRowColorHook([this](const DataGrid& grid, int row) -> QColor {
    if (!grid.boolean(row, QStringLiteral("SPSTATE"))) return QColor(Qt::gray);
    bool ok = false;
    const int below = edtQty->text().toInt(&ok);
    if (ok && grid.money(row, QStringLiteral("SPQTY")) < Money::fromInt(below)) return QColor(Qt::red);
    return {};
  });

  // "库存提醒" beside "更多".
  btnWarn = new QToolButton(toolbar());
  btnWarn->setObjectName(QStringLiteral("btnWarn"));
  btnWarn->setText(QStringLiteral("库存提醒"));
  btnWarn->setIcon(commandIcon(QStringLiteral("dialog-warning")));
  btnWarn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  btnWarn->setPopupMode(QToolButton::InstantPopup);
  auto* warnMenu = new QMenu(btnWarn);
  warnMenu->addAction(QStringLiteral("库存汇总提醒"), this, [this] { runGuarded([this] { SummaryReminder(); }); });
  warnMenu->addAction(QStringLiteral("库存明细提醒"), this, [this] { runGuarded([this] { DetailReminder(); }); });
  btnWarn->setMenu(warnMenu);
  if (auto* layout = qobject_cast<QHBoxLayout*>(toolbar()->layout()))
    layout->insertWidget(layout->indexOf(btnSet), btnWarn);

  QMenu* more = moreMenu();
  more->addSeparator();
  // item binds a member-function pointer so that each "更多" command runs through runGuarded like
  // the others. f is captured by value, so it is still valid after item returns.
  const auto item = [this, more](const QString& text, void (TfrmViewStock::*f)()) {
    more->addAction(text, this, [this, f] { runGuarded([this, f] { (this->*f)(); }); });
  };
  item(QStringLiteral("自定义设置当前库存成本"), &TfrmViewStock::SetCustomCost);
  item(QStringLiteral("设置当前库存成本为预设进价"), &TfrmViewStock::SetPresetCost);
  item(QStringLiteral("设置当前成本为最后一次采购价"), &TfrmViewStock::SetLastPurchaseCost);
  QMenu* batch = more->addMenu(QStringLiteral("批量设置库存成本"));
  batch->addAction(QStringLiteral("设置为预设入库价"), this,
                   [this] { runGuarded([this] { BatchPresetCost(); }); });
  batch->addAction(QStringLiteral("设置为最后一次采购价"), this,
                   [this] { runGuarded([this] { BatchLastPurchaseCost(); }); });
  more->addSeparator();
  item(QStringLiteral("重新计算当前库存数量"), &TfrmViewStock::Recount);
  item(QStringLiteral("删除选中的库存记录"), &TfrmViewStock::DeleteStockRow);
}

void TfrmViewStock::loadFirst() {
  // Selecting the root loads every row.
  tvClass->loadClassTree();
}

QString TfrmViewStock::warehouse() const { return cbbStock->warehouse(); }

// p is taken by value, so the caller's parameters are not touched. The two hiding flags are always
// overwritten from the settings, so callers cannot set them. params_ is stored before the query
// runs, so after a failed open params() already reports the new parameters.
void TfrmViewStock::load(reports::ReportParams p) {
  p.hideZeroStock = dm().settings().iShowZero;
  p.hideDisabledGoods = dm().settings().SpState;
  params_ = p;
  ProgressScope progress(QStringLiteral("正在载入库存数据..."));
  DBGrid->open(dm(), def_.build(p));
}

// Refresh drops every filter (class, warehouse and search), although the controls keep their
// values.
void TfrmViewStock::RefreshRecord() { load({}); }

// The class filter carries the chosen class with all its descendants, plus the warehouse when one
// is chosen; the search fields are ignored. Unlike the other two actions, this one catches a
// failed load itself and shows it with the "异常信息：" prefix.
void TfrmViewStock::classChosen() {
  reports::ReportParams p;
  const QList<qint64> ids = tvClass->selectedClassWithDescendants();
  p.classIds.assign(ids.begin(), ids.end());
  if (!warehouse().isEmpty()) p.filters.insert(QStringLiteral("warehouse"), warehouse());
  try {
    load(p);
  } catch (const std::exception& e) {
    ShowWarning(errorText(e, QStringLiteral("异常信息：")));
  }
}

// An empty warehouse choice loads every warehouse; the class and the search are dropped.
void TfrmViewStock::warehouseChosen() {
  reports::ReportParams p;
  if (!warehouse().isEmpty()) p.filters.insert(QStringLiteral("warehouse"), warehouse());
  load(p);
}

void TfrmViewStock::runSearch() {
  reports::ReportParams p;
  // The field is passed by its caption, not its index. The class selection is dropped, while the
  // chosen warehouse is kept.
  p.searchField = cbbField->currentText();
  p.searchKey = edtKey->text();
  p.exactSearch = cbxExact->isChecked();
  if (!warehouse().isEmpty()) p.filters.insert(QStringLiteral("warehouse"), warehouse());
  load(p);
}

void TfrmViewStock::PrintRecord() {
  // No period is passed, so begin and end keep their defaults.
  printGridRows(dm(), *DBGrid, QStringLiteral("btViewStock"), this);
}

// Both checks are needed, because a grid with rows may still have no current row. On failure it
// shows the message (kMsgNoStockData unless the caller passes another) and returns false.
bool TfrmViewStock::requireStockRows(const QString& message) {
  if (!DBGrid->isEmpty() && DBGrid->hasCurrentRow()) return true;
  ShowWarning(message);
  return false;
}

reports::StockKey TfrmViewStock::currentKey() const {
  // A stock row is identified by its warehouse name and goods code.
  return {DBGrid->currentText(QStringLiteral("CKNAME")), DBGrid->currentText(QStringLiteral("SPCODE"))};
}

std::vector<reports::StockKey> TfrmViewStock::allKeys() {
  // fetchAll runs before the loop because the loop reads only loaded rows, so the batch commands
  // are meant to cover the whole result, not just the rows seen so far.
  DBGrid->fetchAll();
  std::vector<reports::StockKey> keys;
  for (int r = 0; r < DBGrid->loadedRows(); ++r)
    keys.push_back({DBGrid->text(r, QStringLiteral("CKNAME")), DBGrid->text(r, QStringLiteral("SPCODE"))});
  return keys;
}

// Counts every row through StockReminder::add with its quantity, lower limit and upper limit. An
// empty grid shows a message and returns the counts as default-constructed, with no panel.
reports::StockReminder TfrmViewStock::SummaryReminder() {
  reports::StockReminder counts;
  if (DBGrid->isEmpty()) {
    ShowInfo(QStringLiteral("当前表格中没有库存记录。"));
    return counts;
  }
  DBGrid->fetchAll();
  for (int r = 0; r < DBGrid->loadedRows(); ++r)
    counts.add(DBGrid->money(r, QStringLiteral("SPQTY")), DBGrid->money(r, QStringLiteral("SPLOW")),
               DBGrid->money(r, QStringLiteral("SPHI")));
  // A floating panel at the mouse, closed by its "X".
  auto* panel = new QFrame(this, Qt::Tool | Qt::FramelessWindowHint);
  panel->setObjectName(QStringLiteral("pnlReminder"));
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setFrameShape(QFrame::Box);
  auto* v = new QVBoxLayout(panel);
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(QStringLiteral("当前库存信息提醒"), panel), 1);
  auto* close = new QToolButton(panel);
  close->setText(QStringLiteral("X"));
  connect(close, &QToolButton::clicked, panel, &QWidget::close);
  head->addWidget(close);
  v->addLayout(head);
  // With three negative rows, the first line reads "库存数量小于0的记录  3 条  请及时补货入库".
  const auto line = [&](const QString& what, int n, const QString& advice) {
    auto* l = new QLabel(QStringLiteral("%1  %2 条  %3").arg(what).arg(n).arg(advice), panel);
    v->addWidget(l);
  };
  line(QStringLiteral("库存数量小于0的记录"), counts.negative, QStringLiteral("请及时补货入库"));
  line(QStringLiteral("库存数量超出库存上限的记录"), counts.aboveHigh, QStringLiteral("请及时出库避免积压"));
  line(QStringLiteral("库存数量低于库存下限的记录"), counts.belowLow, QStringLiteral("请及时补货入库"));
  panel->move(QCursor::pos());
  panel->show();
  return counts;
}

void TfrmViewStock::DetailReminder() {
  // The window is modal, and load runs before exec, so a load failure leaves before the window is
  // shown and is never displayed empty.
  TfrmShowStockWarning warning(dm(), this);
  warning.load();
  warning.exec();
}

void TfrmViewStock::SetCustomCost() {
  if (!requireStockRows()) return;
  // The steps run in this order: rows check, input, parse, confirmation, update. Input that is
  // empty after trimming returns with no message, and text that does not parse as money only
  // warns.
  const QString typed = InputText(QStringLiteral("请输入成本"), QStringLiteral("请输入成本价")).trimmed();
  if (typed.isEmpty()) return;
  const std::optional<Money> value = Money::parse(typed);
  if (!value) {
    ShowWarning(QStringLiteral("请输入合法数字。"));
    return;
  }
  if (!AskYesNo(QStringLiteral("确定要设置当前的库存成本吗？"))) return;
  const reports::StockKey key = currentKey();
  // The value as the price format shows it, bound as a parameter.
  const Money price = dm().accountSet().formats().asPrice(*value);
  try {
    reports::setStockCost(dm().accountSet(), key, price);
  } catch (const std::exception& e) {
    // A failure shows kMsgCostFailed with the error text and skips the success message; the grid
    // is not reloaded either way.
    ShowWarning(errorText(e, kMsgCostFailed));
    return;
  }
  ShowInfo(QStringLiteral("商品编码： ") + key.spCode +
           QStringLiteral(" 的平均成本价修改成功，点刷新按钮获取最新数据。"));
}

void TfrmViewStock::SetPresetCost() {
  if (!requireStockRows()) return;
  if (!AskYesNo(QStringLiteral("是否设置当前选中的库存成本价为商品资料中的预设入库价？"))) return;
  const reports::StockKey key = currentKey();
  try {
    // The single current row goes in as a one-element list, the same call the batch version uses.
    reports::setStockCostToPreset(dm().accountSet(), {key});
  } catch (const std::exception& e) {
    ShowWarning(errorText(e, kMsgCostFailed));
    return;
  }
  ShowInfo(QStringLiteral("商品编码： ") + key.spCode +
           QStringLiteral(" 的商品成本价修改成功，点刷新按钮获取最新数据。"));
}

void TfrmViewStock::SetLastPurchaseCost() {
  if (!requireStockRows()) return;
  if (!AskYesNo(QStringLiteral("确定要设置当前库存成本为最后一次采购价吗？"))) return;
  try {
    // The returned count is read: 0 is reported as "no purchase records" instead of success.
    if (reports::setStockCostToLastPurchase(dm().accountSet(), {currentKey()}) == 0) {
      ShowInfo(QStringLiteral("没有采购进货记录"));
      return;
    }
  } catch (const std::exception& e) {
    ShowWarning(errorText(e, kMsgCostFailed));
    return;
  }
  ShowInfo(QStringLiteral("当前库存成本价已更新为最后一次采购价。点刷新按钮获取最新数据。"));
}

void TfrmViewStock::BatchPresetCost() {
  if (!requireStockRows()) return;
  if (!AskYesNo(QStringLiteral("是否批量设置库存成本价为商品资料中的预设进价？"))) return;
  try {
    // Applies to every row from allKeys, not only the current one, yet requireStockRows still
    // demands a current row first.
    reports::setStockCostToPreset(dm().accountSet(), allKeys());
  } catch (const std::exception& e) {
    ShowWarning(errorText(e, kMsgCostFailed));
    return;
  }
  ShowInfo(QStringLiteral("成本价修改成功，点刷新按钮获取最新数据。"));
}

void TfrmViewStock::BatchLastPurchaseCost() {
  if (!requireStockRows()) return;
  if (!AskYesNo(QStringLiteral("确定要批量修改成本价为最后一次采购价吗？"))) return;
  try {
    // Unlike the single-row version, the returned count is not read here, so the success message
    // follows any call that does not throw.
    reports::setStockCostToLastPurchase(dm().accountSet(), allKeys());
  } catch (const std::exception& e) {
    ShowWarning(errorText(e, kMsgCostFailed));
    return;
  }
  ShowInfo(QStringLiteral("批量修改成本价成功。点击刷新按钮获取最新数据"));
}

// No rows check is made, and recountStock is given only the account set, not the grid's rows.
void TfrmViewStock::Recount() {
  {
    // The inner block ends the ProgressScope before the message box appears.
    ProgressScope progress(QStringLiteral("正在计算库存，请稍后..."));
    // The callback ignores both progress values and only processes events that are not user input,
    // so the window keeps repainting while clicks and keys wait.
    reports::recountStock(dm().accountSet(), [](int, int) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
  }
  ShowInfo(QStringLiteral("计算完成，请点击本窗口的刷新按钮查看最新库存状态。"));
}

void TfrmViewStock::DeleteStockRow() {
  if (!requireStockRows(QStringLiteral("当前没有库存记录可操作。"))) return;
  const reports::StockKey key = currentKey();
  const QString referenced = QStringLiteral("已有单据在引用了此件商品，不能删除。");
  // Being referenced is checked before asking. A false result from deleteStockRow is reported with
  // the same referenced message.
  if (reports::stockRowReferenced(dm().accountSet(), key)) {
    ShowInfo(referenced);
    return;
  }
  if (!AskYesNo(QStringLiteral("确定要删除此库存记录？删除后不能恢复。"))) return;
  if (!reports::deleteStockRow(dm().accountSet(), key)) {
    ShowInfo(referenced);
    return;
  }
  ShowInfo(QStringLiteral("此库存记录已删除，请点击刷新按钮查看最新库存状况。"));
}

// ---- TfrmShowStockWarning ----

TfrmShowStockWarning::TfrmShowStockWarning(data::Tdm& dm, QWidget* parent)
    : TfrmBase(parent), dm_(dm) {
  // The definition is looked up again in load, because the window keeps no reference to it.
  const reports::ReportDefinition& def = reports::reportDefinition(QStringLiteral("TfrmShowStockWarning"));
  setObjectName(QStringLiteral("TfrmShowStockWarning"));
  setWindowTitle(def.caption);
  resize(820, 460);
  auto* v = new QVBoxLayout(this);
  auto* note = new QLabel(QStringLiteral("提示：在【系统管理】-【系统参数设置】中可以取消该窗口的显示 "), this);
  note->setObjectName(QStringLiteral("lblNote"));
  v->addWidget(note);
  DBGrid = new DataGrid(this);
  DBGrid->setObjectName(QStringLiteral("DBGrid"));
  std::vector<GridColumnSpec> specs;
  for (const reports::ReportColumn& c : def.columns)
    specs.emplace_back(c.field, c.title, c.sum, 0, c.format);
  DBGrid->setColumns(specs);
  // The layout is stored under the definition's formName in the application directory, and done
  // saves it back.
  DBGrid->setLayoutName(dm.AppDir(), def.formName);
  v->addWidget(DBGrid, 1);
  auto* h = new QHBoxLayout;
  h->addStretch(1);
  btnExcel = new QPushButton(QStringLiteral("导出EXCEL(&E)"), this);
  btnExcel->setObjectName(QStringLiteral("btnExcel"));
  connect(btnExcel, &QPushButton::clicked, this,
          [this] { ToExcel(this, DBGrid, QStringLiteral("StockWarning")); });
  h->addWidget(btnExcel);
  v->addLayout(h);
}

TfrmShowStockWarning::~TfrmShowStockWarning() = default;

void TfrmShowStockWarning::load() {
  DBGrid->open(dm_, reports::reportDefinition(QStringLiteral("TfrmShowStockWarning")).build({}));
}

// Saves the grid layout on every close, whether accepted or rejected, before the base class
// finishes the dialog.
void TfrmShowStockWarning::done(int result) {
  DBGrid->saveLayout();
  TfrmBase::done(result);
}

}  // namespace qm::ui
