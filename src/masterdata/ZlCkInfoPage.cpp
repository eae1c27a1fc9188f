/*
 * Runs the warehouse page. The constructor sets the table, captions and grid columns, and
 * RefreshRecord opens the fdZlCkInfo query. Add, edit and view all pass through runDialog, which
 * reloads the grid and then reselects the last saved warehouse by its CKNAME text. DelRecord tests
 * use both before asking and through the delete's own outcome, then reloads the grid.
 */
#include "masterdata/ZlCkInfoPage.h"

#include <QToolButton>

#include "engine/data/Tdm.h"
#include "engine/masterdata/Warehouses.h"
#include "masterdata/EditCkInfoDialog.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {
const QString kAskDelete = QStringLiteral("是否真的要删除该仓库资料。");
}

TfrmZlCkInfo::TfrmZlCkInfo(const PageEnv& env)
    : TfrmBaseBaseInfoNotLeftManager(env, QStringLiteral("frmZlCkInfo")) {
  setWindowTitle(QStringLiteral("仓库设置"));
  setTableName(QStringLiteral("ZLCKINFO"));
  setModuleName(QStringLiteral("mmCkInfo"));
  data::FieldCaptionFilter captions;
  captions.tableName = QStringLiteral("ZLCKINFO");
  setFieldInfoFilter(captions);
  // The class button is hidden because this page has no class tree to edit.
  btnClass->hide();

  const auto col = [](const char* field, const char* title) {
    GridColumnSpec c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    return c;
  };
  DBGrid->setColumns({col("CKNAME", "仓库名称"), col("ADDR", "所在位置"), col("CKMAN", "仓库员"),
                      col("CKPHONE", "联系电话"), col("CKSTATE", "使用状态"),
                      col("CKNOTE", "备注说明"), col("INPUTDATE", "录入时间"),
                      col("LASTDATE", "最后修改时间"), col("OPERMAN", "操作员")});
}

void TfrmZlCkInfo::RefreshRecord(const data::QueryCondition& AWhere) {
  BusyScope busy;
  DBGrid->open(dm(), QStringLiteral("fdZlCkInfo"), AWhere);
}

bool TfrmZlCkInfo::hasRows() const { return DBGrid->isOpen() && !DBGrid->isEmpty(); }

QString TfrmZlCkInfo::currentName() const { return DBGrid->currentText(QStringLiteral("CKNAME")); }

QStringList TfrmZlCkInfo::shownNames() {
  // Fetching first puts rows not yet loaded into the list. Each view row is mapped to its source
  // row, so the names follow the grid's current sort and filter; with no model the list is empty.
  DBGrid->fetchAll();
  QStringList names;
  const int rows = DBGrid->model() ? DBGrid->model()->rowCount() : 0;
  for (int v = 0; v < rows; ++v)
    names << DBGrid->text(DBGrid->sourceRowAt(v), QStringLiteral("CKNAME"));
  return names;
}

// The dialog lives only inside the try block, so its result, saved count and last name are copied
// out before it is destroyed. An exception skips the reload.
void TfrmZlCkInfo::runDialog(int (*run)(TfrmEditCkInfo&, const QString&), const QString& name) {
  int result = QDialog::Rejected;
  int saved = 0;
  QString last;
  try {
    TfrmEditCkInfo dialog(dm(), this, DBGrid);
    emit dialogOpened(&dialog);
    result = run(dialog, name);
    saved = dialog.savedRecords();
    last = dialog.lastName();
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("打开窗体失败。") + errorText(e));
    return;
  }
  // A rejected dialog still reloads when it saved records first: result Rejected with saved 2 goes
  // on to the reload.
  if (result != QDialog::Accepted && saved == 0) return;
  runGuarded([this, last] {
    DBGrid->reload();
    // Source rows up to loadedRows are scanned, and the first CKNAME equal to the last name
    // becomes current. With no match the current row stays where the reload left it.
    for (int r = 0; r < DBGrid->loadedRows(); ++r)
      if (DBGrid->text(r, QStringLiteral("CKNAME")) == last) {
        DBGrid->setCurrentSourceRow(r);
        break;
      }
  });
}

void TfrmZlCkInfo::AddRecord() {
  runDialog([](TfrmEditCkInfo& d, const QString&) { return d.AddRecord(); }, {});
}

void TfrmZlCkInfo::EditRecord() {
  if (!hasRows() || !DBGrid->hasCurrentRow()) {
    ShowWarning(masterdata::kWarehouseNoRows);
    return;
  }
  runDialog([](TfrmEditCkInfo& d, const QString& n) { return d.EditRecord(n); }, currentName());
}

void TfrmZlCkInfo::ViewRecord() {
  if (!hasRows() || !DBGrid->hasCurrentRow()) {
    ShowWarning(masterdata::kWarehouseNoRows);
    return;
  }
  runDialog([](TfrmEditCkInfo& d, const QString& n) { return d.ViewRecord(n); }, currentName());
}

void TfrmZlCkInfo::DelRecord() {
  if (!hasRows() || !DBGrid->hasCurrentRow()) {
    ShowWarning(masterdata::kWarehouseNoRows);
    return;
  }
  const QString name = currentName();
  try {
    // The use test comes before the question, so no one confirms a delete the rule forbids.
    // deleteWarehouse's InUse outcome is still checked afterwards.
    if (masterdata::isWarehouseInUse(dm(), name)) {
      ShowWarning(masterdata::kWarehouseInUse);
      return;
    }
    if (!AskYesNo(kAskDelete)) return;
    if (masterdata::deleteWarehouse(dm(), name) == masterdata::DeleteOutcome::InUse) {
      ShowWarning(masterdata::kWarehouseInUse);
      return;
    }
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("删除失败。错误信息：") + errorText(e));
    return;
  }
  runGuarded([this] { DBGrid->reload(); });
}

}  // namespace qm::ui
