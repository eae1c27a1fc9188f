/*
 * Runs the employee page on the class-tree base page. pageConfig names the form, tables, module
 * and the code and state columns, and the constructor lays out the grid columns. The record
 * commands open the employee dialog through runRecordDialog, using the code of the current row.
 * SearchByField builds its condition in the engine, DelRecord deletes after one question, and
 * generateShortCodes sends the shown codes to the engine.
 */
#include "masterdata/ZlEmployeePage.h"

#include "masterdata/ExcelImportDialogs.h"

#include <memory>

#include "engine/data/Tdm.h"
#include "engine/masterdata/Employees.h"
#include "masterdata/EditEmployeeDialog.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

// Serves as the import command. The refresh with an empty condition runs after the dialog in every
// case, dropping any filter in force.
void TfrmZlEmployee::PrintRecord() {
  runImportDialog(dm(), masterdata::ImportTarget::Employees, this);
  runGuarded([this] { RefreshRecord(data::QueryCondition()); });
}

namespace {

const QString kNoEmployee = QStringLiteral("当前没有员工记录。");
const QString kNoStaff = QStringLiteral("当前没有职员记录。");
const QString kAskDelete = QStringLiteral("是否真的要删除该员工资料。");

TfrmClassTreeInfoPage::Config pageConfig() {
  TfrmClassTreeInfoPage::Config c;
  c.formName = QStringLiteral("frmZlEmployee");
  c.caption = QStringLiteral("员工资料管理");
  c.table = QStringLiteral("ZLEMPLOYEE");
  c.module = QStringLiteral("mmEmp");
  c.classTable = QStringLiteral("ZlEmployeeClass");
  c.codeField = QStringLiteral("EMPCODE");
  c.stateField = QStringLiteral("EMPSTATE");
  return c;
}

}  // namespace

TfrmZlEmployee::TfrmZlEmployee(const PageEnv& env) : TfrmClassTreeInfoPage(env, pageConfig()) {
  const auto col = [](const char* field, const char* title) {
    GridColumnSpec c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    return c;
  };
  DBGrid->setColumns(
      {col("EMPCODE", "工号"), col("EMPNAME", "姓名"), col("EMPSEX", "性别"),
       col("EMPPHONE", "联系电话"), col("EMPADDR", "联系地址"), col("EMPINDATE", "入职日期"),
       col("EMPNOTE", "备注说明"), col("EMPSTATE", "在职状态"), col("OPERMAN", "操作员"),
       col("IMCODE", "拼音简码"), col("INPUTDATE", "录入时间"), col("LASTDATE", "最后修改时间")});
}

void TfrmZlEmployee::FillSearchFields() {
  for (const masterdata::SearchField& f : masterdata::employeeSearchFields())
    addSearchField({f.column, f.caption});
}

bool TfrmZlEmployee::SearchByField(const TFieldObj& field, const QString& text, bool exact) {
  // The engine knows the words the boolean state is shown as.
  return runGuarded([&] {
    // The field's English name is trimmed before it reaches the engine, and exact is passed on
    // unchanged. The function returns whatever runGuarded reports for this refresh.
    RefreshRecord(masterdata::employeeSearchCondition(field.FEnName.trimmed(), text, exact));
  });
}

void TfrmZlEmployee::RefreshRecord(const data::QueryCondition& AWhere) {
  BusyScope busy;
  DBGrid->open(dm(), QStringLiteral("fdZlEmployee"), AWhere);
}

// Adding needs no current row, so there is no row check here.
void TfrmZlEmployee::AddRecord() {
  runRecordDialog<TfrmEditEmployee>(
      [this] { return std::make_unique<TfrmEditEmployee>(dm(), this, DBGrid); },
      [](TfrmEditEmployee& d) { return d.AddRecord(); });
}

void TfrmZlEmployee::EditRecord() {
  if (!hasRows() || !DBGrid->hasCurrentRow()) {
    ShowWarning(kNoEmployee);
    return;
  }
  // The code is taken before the dialog is built, so the dialog works on the row current at the
  // click. ViewRecord does the same but warns with its own message.
  const QString code = currentCode();
  runRecordDialog<TfrmEditEmployee>(
      [this] { return std::make_unique<TfrmEditEmployee>(dm(), this, DBGrid); },
      [code](TfrmEditEmployee& d) { return d.EditRecord(code); });
}

void TfrmZlEmployee::ViewRecord() {
  if (!hasRows() || !DBGrid->hasCurrentRow()) {
    ShowWarning(kNoStaff);
    return;
  }
  const QString code = currentCode();
  runRecordDialog<TfrmEditEmployee>(
      [this] { return std::make_unique<TfrmEditEmployee>(dm(), this, DBGrid); },
      [code](TfrmEditEmployee& d) { return d.ViewRecord(code); });
}

void TfrmZlEmployee::DelRecord() {
  if (!hasRows() || !DBGrid->hasCurrentRow()) {
    ShowWarning(kNoEmployee);
    return;
  }
  // Only after a yes is currentCode read and deleteEmployee run. Any exception shows the error and
  // skips the reload.
  if (!AskYesNo(kAskDelete)) return;
  try {
    masterdata::deleteEmployee(dm(), currentCode());
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("删除失败。错误信息：") + errorText(e));
    return;
  }
  runGuarded([this] { DBGrid->reload(); });
}

void TfrmZlEmployee::generateShortCodes() {
  if (!hasRows()) {
    ShowWarning(kNoStaff);
    return;
  }
  try {
    // Errors come back as info and stop here. On success the list is not reloaded, which is why
    // the message asks for a refresh.
    masterdata::generateEmployeeShortCodes(dm(), shownCodes());
  } catch (const std::exception& e) {
    ShowInfo(QStringLiteral("错误:") + errorText(e));
    return;
  }
  ShowInfo(QStringLiteral("生成拼音简码成功。刷新数据后可看到效果"));
  // The current row moves to the source row behind the top view row while rows remain.
  if (hasRows()) DBGrid->setCurrentSourceRow(DBGrid->sourceRowAt(0));
}

}  // namespace qm::ui
