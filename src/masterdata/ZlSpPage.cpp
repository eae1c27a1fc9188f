/*
 * Runs the goods page. The constructor builds the columns with grey rows for stopped goods and
 * puts the class tree left of the grid. It relabels the print button as import and adds label
 * printing, the hide-stopped switch and batch selection to the search bar. It also fills "更多" with
 * short codes and five batch commands. loadFirst restores the switch and loads the tree, whose
 * filter changes drive RefreshRecord. Delete and the batch commands act on the current row or on
 * every shown row, or in batch mode on the checked rows in view order; the grid reloads after
 * dialogs and deletes but not after batch changes.
 */
#include "masterdata/ZlSpPage.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "engine/data/Tdm.h"
#include "engine/masterdata/Goods.h"
#include "forms/base/InputDialogs.h"
#include "masterdata/ClassDialogs.h"
#include "masterdata/ClassTreeView.h"
#include "masterdata/EditSpDialog.h"
#include "masterdata/ExcelImportDialogs.h"
#include "masterdata/PrintBarCodeDialog.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

constexpr int kStoppedGrey = 8421504;  // TColor of stopped goods

const QString kAskDelete = QStringLiteral("是否真的要删除当前选中的商品资料。");
const QString kChooseToDelete = QStringLiteral("请选择需要删除的商品。");
const QString kChooseToChange = QStringLiteral("请选择需要操作的商品。");
const QString kAskMarked = QStringLiteral("是否真的要操作当前选中的商品资料。");
const QString kAskAll = QStringLiteral("是否执行批量操作，执行后将对当前表格中的数据进行设置。");
const QString kAskAllClass = QStringLiteral("是否对当前表格中的商品批量设置分类？");
const QString kMarkedDone = QStringLiteral("修改成功，请点击刷新按钮");
const QString kAllDone = QStringLiteral("已设置成功, 请刷新数据");
const QString kBatchHint =
    QStringLiteral("多项选择后可以点击工具条的【更多】按钮执行批量操作菜单或批量删除");

}  // namespace

TfrmZlSp::TfrmZlSp(const PageEnv& env)
    : TfrmBaseBaseInfoLeftManager(env, QStringLiteral("frmZlSp")) {
  setWindowTitle(QStringLiteral("商品资料管理"));
  setTableName(QStringLiteral("ZLSPINFO"));
  setModuleName(QStringLiteral("mmSpInfo"));
  data::FieldCaptionFilter captions;
  captions.tableName = QStringLiteral("ZLSPINFO");
  setFieldInfoFilter(captions);

  using F = data::ColumnFormat;
  const auto col = [](const char* field, const char* title,
                      std::optional<F> format = std::nullopt) {
    GridColumnSpec c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    c.format = format;
    return c;
  };
  DBGrid->setColumns(
      {col("SPCODE", "商品编码"), col("SPNAME", "商品名称"), col("SPPINPAI", "品牌名称"),
       col("SPCOLOR", "商品颜色"), col("SPKG", "规格型号"), col("SPSN", "条形码"),
       col("SPDW", "计量单位"), col("SPNOTE", "备注说明"), col("INPUTDATE", "录入时间"),
       col("LASTDATE", "最后修改时间"), col("OPERMAN", "操作员"), col("SPSTATE", "状态"),
       col("IMCODE", "拼音简码"), col("SPLOW", "库存下限", F::Count),
       col("SPHI", "库存上限", F::Count), col("SPINPRICE", "预设入库价", F::Price),
       col("SPOUTPRICE", "预设出库价", F::Price)});
  // hasField guards grids whose query lacks SPSTATE. A false state gives the grey, and every other
  // row gets an invalid QColor.
  DBGrid->setRowColorHook([](const DataGrid& grid, int row) -> QColor {
    if (grid.hasField(QStringLiteral("SPSTATE")) && !grid.boolean(row, QStringLiteral("SPSTATE")))
      return colorFromTColor(kStoppedGrey);
    return {};
  });

  // The class tree on the left.
  tree_ = new ClassTreeView(dm(), QStringLiteral("ZlSpClass"), gridArea());
  tree_->setRefreshCaption(QStringLiteral("刷新商品类别"));
  tree_->setFixedWidth(190);
  // Index 0 puts the tree before the grid in the grid area's layout. Each filter change reruns
  // RefreshRecord with the tree's filter inside runGuarded.
  gridAreaLayout()->insertWidget(0, tree_);
  connect(tree_, &ClassTreeView::classFilterChanged, this,
          [this] { runGuarded([this] { RefreshRecord(tree_->classFilter()); }); });
  setCommand(QStringLiteral("btnClass"), [this] { tree_->editClasses(); });

  // "导入": the goods import dialog.
  btnPrint->setText(QStringLiteral("导入"));
  // PrintRecord is overridden as the import, so the button is shown and enabled under the new
  // label.
  btnPrint->show();
  btnPrint->setEnabled(true);

  // The search bar's additions.
  auto* row = qobject_cast<QHBoxLayout*>(searchBar->layout());
  // at is the index of the last layout item. With 5 items it is 4: the five new widgets take
  // indexes 4 to 8 and the stretch moves to 9. If the bar's layout is not a QHBoxLayout, the
  // widgets are created as children of the bar but not inserted.
  const int at = row ? row->count() - 1 : 0;  // before the closing stretch
  btnLabel = new QPushButton(QStringLiteral("打印标签条码"), searchBar);
  btnLabel->setObjectName(QStringLiteral("btnLabel"));
  connect(btnLabel, &QPushButton::clicked, this, &TfrmZlSp::printLabels);
  cbxHideStopped = new QCheckBox(QStringLiteral("不显示已停用商品"), searchBar);
  cbxHideStopped->setObjectName(QStringLiteral("cbxHideStopped"));
  cbxBatch = new QCheckBox(QStringLiteral("批量选择"), searchBar);
  cbxBatch->setObjectName(QStringLiteral("cbxBatch"));
  rbAll = new QRadioButton(QStringLiteral("全选"), searchBar);
  rbAll->setObjectName(QStringLiteral("rbAll"));
  rbClear = new QRadioButton(QStringLiteral("全清"), searchBar);
  rbClear->setObjectName(QStringLiteral("rbClear"));
  // The two radio buttons stay hidden until batch mode is switched on.
  rbAll->hide();
  rbClear->hide();
  if (row) {
    int i = at;
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnLabel, cbxHideStopped, cbxBatch, rbAll, rbClear})
      row->insertWidget(i++, w);
  }
  connect(cbxHideStopped, &QCheckBox::clicked, this, &TfrmZlSp::hideStoppedClicked);
  connect(cbxBatch, &QCheckBox::clicked, this, &TfrmZlSp::batchModeClicked);
  connect(rbAll, &QRadioButton::clicked, this, [this] {
    // Fetching first makes rows not yet loaded checked as well; clearing needs no fetch.
    DBGrid->fetchAll();
    DBGrid->setAllChecked(true);
  });
  connect(rbClear, &QRadioButton::clicked, this, [this] { DBGrid->setAllChecked(false); });

  // "更多": after the two items of every page.
  QMenu* more = moreMenu();
  more->addSeparator();
  actShortCodes = more->addAction(QStringLiteral("生成拼音简码"));
  actShortCodes->setObjectName(QStringLiteral("mmShortCodes"));
  QMenu* batch = more->addMenu(QStringLiteral("批量操作"));
  batch->setObjectName(QStringLiteral("mmBatch"));
  // Each batch action runs its slot inside runGuarded. batch is captured by reference only while
  // the constructor runs, and the connected lambdas capture this and the slot by value.
  auto item = [&](const char* name, const QString& caption, void (TfrmZlSp::*slot)()) {
    QAction* a = batch->addAction(caption);
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, [this, slot] { runGuarded([&] { (this->*slot)(); }); });
    return a;
  };
  actStop = item("mmBatchStop", QStringLiteral("批量停用当前表格中的商品"), &TfrmZlSp::batchStop);
  actStart =
      item("mmBatchStart", QStringLiteral("批量启用当前表格中的商品"), &TfrmZlSp::batchStart);
  actHigh = item("mmBatchHigh", QStringLiteral("批量设置当前表格的商品上限"), &TfrmZlSp::batchHigh);
  actLow = item("mmBatchLow", QStringLiteral("批量设置当前表格的商品下限"), &TfrmZlSp::batchLow);
  actClass =
      item("mmBatchClass", QStringLiteral("批量设置当前表格的商品分类"), &TfrmZlSp::batchClass);
  connect(actShortCodes, &QAction::triggered, this,
          [this] { runGuarded([this] { generateShortCodes(); }); });
}

void TfrmZlSp::PrintRecord() {
  runImportDialog(dm(), masterdata::ImportTarget::Goods, this);
  runGuarded([this] { RefreshRecord(data::QueryCondition()); });
}

void TfrmZlSp::printLabels() {
  try {
    TfrmPrintBarCode dialog(dm(), this);
    runModal(dialog);
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("打开窗体失败。") + errorText(e));
  }
}

void TfrmZlSp::FillSearchFields() {
  for (const masterdata::SearchField& f : masterdata::goodsSearchFields())
    addSearchField({f.column, f.caption});
}

// The switch is set from the SpState setting before the tree loads, because the first list load
// reads it in RefreshRecord. The search field box is refilled and left with no field selected.
void TfrmZlSp::loadFirst() {
  cbxHideStopped->setChecked(dm().settings().SpState);
  cbbField->clear();
  FillSearchFields();
  cbbField->setCurrentIndex(-1);
  // The root's selection loads the list.
  tree_->loadClassTree();
}

void TfrmZlSp::RefreshRecord(const data::QueryCondition& AWhere) {
  BusyScope busy;
  // goodsListCondition merges the given condition with the hide-stopped flag, so loads from the
  // tree, a search or an import all follow the switch.
  DBGrid->open(dm(), QStringLiteral("fdSpInfo"),
               masterdata::goodsListCondition(AWhere, cbxHideStopped->isChecked()));
}

void TfrmZlSp::hideStoppedClicked(bool on) {
  // The flag is stored as "1" or "0" under SpState, the key loadFirst reads back.
  dm().saveSetting(QStringLiteral("SpState"), on ? QStringLiteral("1") : QStringLiteral("0"));
  // A class filter in force is dropped.
  runGuarded([this] { RefreshRecord(data::QueryCondition()); });
}

void TfrmZlSp::batchModeClicked(bool on) {
  // Multi-select and both radio buttons follow the checkbox; the hint shows only when batch mode
  // is turned on.
  DBGrid->setMultiSelect(on);
  rbAll->setVisible(on);
  rbClear->setVisible(on);
  if (on) ShowInfo(kBatchHint);
}

bool TfrmZlSp::hasRows() const { return DBGrid->isOpen() && !DBGrid->isEmpty(); }

QStringList TfrmZlSp::shownCodes() {
  // Fetches every row first, then maps each view row to its source row, so the codes follow the
  // shown sort and filter; with no model the list is empty.
  DBGrid->fetchAll();
  QStringList codes;
  const int rows = DBGrid->model() ? DBGrid->model()->rowCount() : 0;
  for (int v = 0; v < rows; ++v)
    codes << DBGrid->text(DBGrid->sourceRowAt(v), QStringLiteral("SPCODE"));
  return codes;
}

QStringList TfrmZlSp::markedCodes() const {
  // checkedRows yields source rows, and sorting by viewRowOf puts the codes in screen order. For
  // example, checked rows 7 and 2 shown at view rows 0 and 3 give the code of 7, then 2.
  QList<int> rows = DBGrid->checkedRows();
  std::sort(rows.begin(), rows.end(),
            [this](int a, int b) { return DBGrid->viewRowOf(a) < DBGrid->viewRowOf(b); });
  QStringList codes;
  for (int r : rows) codes << DBGrid->text(r, QStringLiteral("SPCODE"));
  return codes;
}

// ---- new, change, delete ----

void TfrmZlSp::runGoodsDialog(bool adding) {
  int result = QDialog::Rejected;
  int saved = 0;
  try {
    TfrmEditSp dialog(dm(), this);
    dialog.setCaptionSource(DBGrid);
    emit dialogOpened(&dialog);
    // SPCODE is read only when editing. As on the other pages, a rejected dialog that saved
    // records still reloads the grid.
    result = adding ? dialog.AddRecord() : dialog.EditRecord(DBGrid->currentText("SPCODE"));
    saved = dialog.savedRecords();
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("打开窗体失败。") + errorText(e));
    return;
  }
  if (result == QDialog::Accepted || saved > 0) runGuarded([this] { DBGrid->reload(); });
}

void TfrmZlSp::AddRecord() { runGoodsDialog(true); }

void TfrmZlSp::EditRecord() {
  if (!hasRows() || !DBGrid->hasCurrentRow()) {
    ShowWarning(masterdata::kGoodsNoRows);
    return;
  }
  runGoodsDialog(false);
}

void TfrmZlSp::DelRecord() {
  if (!hasRows()) {
    ShowWarning(masterdata::kGoodsNoRows);
    return;
  }
  const QString failed = QStringLiteral("删除失败。错误信息：");
  // Without batch mode, the current row's code goes through the use test, the question and the
  // InUse outcome check. In batch mode the checked codes go to deleteGoodsBatch after one
  // question; with none checked it stops with a hint.
  if (!cbxBatch->isChecked()) {
    const QString code = DBGrid->currentText(QStringLiteral("SPCODE"));
    try {
      if (masterdata::isGoodsInUse(dm(), code)) {
        ShowWarning(masterdata::kGoodsInUse);
        return;
      }
      if (!AskYesNo(kAskDelete)) return;
      if (masterdata::deleteGoods(dm(), code) == masterdata::DeleteOutcome::InUse) {
        ShowWarning(masterdata::kGoodsInUse);
        return;
      }
    } catch (const std::exception& e) {
      ShowError(failed + errorText(e));
      return;
    }
  } else {
    const QStringList codes = markedCodes();
    if (codes.isEmpty()) {
      ShowInfo(kChooseToDelete);
      return;
    }
    if (!AskYesNo(kAskDelete)) return;
    try {
      const masterdata::BatchDeleteResult r = masterdata::deleteGoodsBatch(dm(), codes);
      // Codes the engine refused are listed in one info message, and the grid still reloads.
      if (!r.refused.isEmpty()) ShowInfo(masterdata::goodsRefusedMessage(r.refused));
    } catch (const std::exception& e) {
      ShowError(failed + errorText(e));
      return;
    }
  }
  runGuarded([this] { DBGrid->reload(); });
}

// ---- "更多" ----

void TfrmZlSp::generateShortCodes() {
  try {
    // With no rows the engine gets an empty list. The grid is not reloaded, so the message asks
    // for a refresh.
    masterdata::generateGoodsShortCodes(dm(), shownCodes());
  } catch (const std::exception& e) {
    ShowInfo(QStringLiteral("错误:") + errorText(e));
    return;
  }
  ShowInfo(QStringLiteral("生成拼音简码成功, 请刷新数据"));
}

void TfrmZlSp::batchStop() { runBatch(Command::Stop); }
void TfrmZlSp::batchStart() { runBatch(Command::Start); }
void TfrmZlSp::batchHigh() { runBatch(Command::High); }
void TfrmZlSp::batchLow() { runBatch(Command::Low); }
void TfrmZlSp::batchClass() { runBatch(Command::Class); }

void TfrmZlSp::runBatch(Command command) {
  if (!hasRows()) {
    ShowWarning(masterdata::kGoodsNoRows);
    return;
  }
  // Batch mode decides the rows: the checked codes after kAskMarked, or else every shown code. In
  // the all-rows case kAskAll is asked, or kAskAllClass for the class command, before any rows are
  // fetched.
  const bool marked = cbxBatch->isChecked();
  QStringList codes;
  if (marked) {
    codes = markedCodes();
    if (codes.isEmpty()) {
      ShowInfo(kChooseToChange);
      return;
    }
    if (!AskYesNo(kAskMarked)) return;
  } else {
    if (!AskYesNo(command == Command::Class ? kAskAllClass : kAskAll)) return;
    codes = shownCodes();
  }

  // The value, after the question.
  Money amount;
  std::int64_t classId = 0;
  if (command == Command::High || command == Command::Low) {
    // An empty trimmed text covers both a cancel and a blank entry. Text that Money::parse rejects
    // ends with an error, so nothing is written.
    const QString text =
        InputText(QStringLiteral("请输入一个数值"),
                  command == Command::High ? QStringLiteral("请输入一个库存上限数值：")
                                           : QStringLiteral("请输入一个库存下限数值："))
            .trimmed();
    if (text.isEmpty()) return;  // cancelled
    const std::optional<Money> value = Money::parse(text);
    if (!value) {
      ShowError(QStringLiteral("请输入一个合法的数值。"));
      return;
    }
    amount = *value;
  } else if (command == Command::Class) {
    TfrmClassSelect dialog(dm(), this);
    dialog.prepare(QStringLiteral("ZlSpClass"));
    emit dialogOpened(&dialog);
    runModal(dialog);
    // A reference that yields no id ends the command without a message.
    const auto id = masterdata::classIdFromReference(dialog.GetClass());
    if (!id) return;
    classId = *id;
  }

  // The scope tells the engine whether the codes are checked rows or the whole shown list.
  const masterdata::BatchScope scope =
      marked ? masterdata::BatchScope::MarkedRows : masterdata::BatchScope::AllRows;
  try {
    data::AccountSetRef conn = dm();
    switch (command) {
      case Command::Stop:
        masterdata::setGoodsInUse(conn, codes, false, scope);
        break;
      case Command::Start:
        masterdata::setGoodsInUse(conn, codes, true, scope);
        break;
      case Command::High:
        masterdata::setGoodsHigh(conn, codes, amount, scope);
        break;
      case Command::Low:
        masterdata::setGoodsLow(conn, codes, amount, scope);
        break;
      case Command::Class:
        masterdata::setGoodsClass(conn, codes, classId, scope);
        break;
    }
  } catch (const std::exception& e) {
    // Failures on marked rows show as errors and failures on all rows as info, matching the two
    // success messages.
    if (marked)
      ShowError(QStringLiteral("修改失败。错误信息：") + errorText(e));
    else
      ShowInfo(QStringLiteral("错误:") + errorText(e));
    return;
  }
  // No reload follows in either case. After the all-rows case, the current row moves to the top of
  // the view when rows exist.
  if (marked) {
    ShowInfo(kMarkedDone);
  } else {
    ShowInfo(kAllDone);
    if (DBGrid->model() && DBGrid->model()->rowCount() > 0)
      DBGrid->setCurrentSourceRow(DBGrid->sourceRowAt(0));
  }
}

}  // namespace qm::ui
