/*
 * Builds a master-data list page with a class tree to the left of its grid. The constructor sets
 * up the page's table, captions and rights module, draws rows grey when their state field is
 * false, and adds the tree, the import button and the short-code menu item. The tree's
 * classFilterChanged signal reruns RefreshRecord with the tree's bound-id filter, so loadFirst
 * only needs to load the tree. selectCode and reloadAt let a record dialog put the list back on
 * the saved row after the reload.
 */
#include "masterdata/ClassTreePage.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include "masterdata/ClassTreeView.h"

namespace qm::ui {

namespace {
constexpr int kStoppedGrey = 8421504;  // TColor of records no longer in use
}

TfrmClassTreeInfoPage::TfrmClassTreeInfoPage(const PageEnv& env, const Config& config)
    : TfrmBaseBaseInfoLeftManager(env, config.formName), config_(config) {
  setWindowTitle(config_.caption);
  setTableName(config_.table);
  setModuleName(config_.module);
  data::FieldCaptionFilter captions;
  captions.tableName = config_.table;
  setFieldInfoFilter(captions);

  const QString state = config_.stateField;
  // The hook captures its own copy of the state column name. A row is greyed only when the grid
  // has that column and the row's value reads false. An empty QColor leaves the row's normal
  // colour.
  DBGrid->setRowColorHook([state](const DataGrid& grid, int row) -> QColor {
    if (grid.hasField(state) && !grid.boolean(row, state)) return colorFromTColor(kStoppedGrey);
    return {};
  });

  tree_ = new ClassTreeView(dm(), config_.classTable, gridArea());
  tree_->setObjectName(QStringLiteral("tvClass"));
  // The hint shows when the mouse rests on the tree.
  if (!config_.treeHint.isEmpty()) tree_->setToolTip(config_.treeHint);
  // Inserting the tree at index 0 of the grid area's layout puts it before the grid. The fixed
  // width keeps it from growing with the window.
  tree_->setFixedWidth(190);
  gridAreaLayout()->insertWidget(0, tree_);
  // Each selection change reruns RefreshRecord with the filter for the selected class and its
  // descendants. The root gives an empty filter.
  connect(tree_, &ClassTreeView::classFilterChanged, this,
          [this] { runGuarded([this] { RefreshRecord(tree_->classFilter()); }); });
  setCommand(QStringLiteral("btnClass"), [this] { tree_->editClasses(); });

  // "导入": the page's import dialog (PrintRecord of the concrete page).
  btnPrint->setText(QStringLiteral("导入"));
  btnPrint->show();
  btnPrint->setEnabled(true);

  moreMenu()->addSeparator();
  actShortCodes = moreMenu()->addAction(QStringLiteral("生成拼音简码"));
  actShortCodes->setObjectName(QStringLiteral("mmShortCodes"));
  connect(actShortCodes, &QAction::triggered, this,
          [this] { runGuarded([this] { generateShortCodes(); }); });
}

void TfrmClassTreeInfoPage::loadFirst() {
  cbbField->clear();
  FillSearchFields();
  // Index -1 leaves no search field chosen after the list is refilled. The tree load that follows
  // triggers the first refresh, or it is called directly when the load fails.
  cbbField->setCurrentIndex(-1);
  // The root's selection loads the list; without a tree the list loads all
  // the same.
  if (!tree_->loadClassTree()) RefreshRecord(data::QueryCondition());
}

QString TfrmClassTreeInfoPage::currentCode() const {
  return DBGrid->currentText(config_.codeField);
}

bool TfrmClassTreeInfoPage::hasRows() const { return DBGrid->isOpen() && !DBGrid->isEmpty(); }

QStringList TfrmClassTreeInfoPage::shownCodes() {
  DBGrid->fetchAll();
  QStringList codes;
  const int rows = DBGrid->model() ? DBGrid->model()->rowCount() : 0;
  // sourceRowAt maps each view row to its source row, so the codes follow the displayed order.
  // rowCount is read after fetchAll, so it covers every row.
  for (int v = 0; v < rows; ++v) codes << DBGrid->text(DBGrid->sourceRowAt(v), config_.codeField);
  return codes;
}

bool TfrmClassTreeInfoPage::selectCode(const QString& code) {
  if (code.isEmpty() || !DBGrid->isOpen()) return false;
  // Scans the loaded rows. At the end of the loaded rows it fetches the rest once, and it returns
  // false when nothing more arrived. For example, with 50 rows loaded and the code at source row
  // 120, r reaches 50, fetchAll runs, and the scan goes on to 120.
  for (int r = 0;; ++r) {
    if (r >= DBGrid->loadedRows()) {
      if (DBGrid->allRowsLoaded()) return false;
      DBGrid->fetchAll();
      if (r >= DBGrid->loadedRows()) return false;
    }
    if (DBGrid->text(r, config_.codeField) == code) {
      DBGrid->setCurrentSourceRow(r);
      return true;
    }
  }
}

void TfrmClassTreeInfoPage::reloadAt(const QString& code) {
  runGuarded([this, code] {
    // The code is captured by value, so it is still available after the reload. A false result
    // from selectCode is ignored when the code is no longer listed.
    DBGrid->reload();
    selectCode(code);
  });
}

}  // namespace qm::ui
