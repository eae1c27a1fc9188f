/*
 * Gives MasterChooser the employee configuration, query and result handling. The config supplies
 * the dialog and form names, caption, class table, the empty-list and error texts and the grid's
 * column captions. query builds the row source for a search text or a class, and takeChoice copies
 * the chosen row into choice_. pick runs the chooser modally and returns choice_ only when
 * FIsSelect() is set.
 */
#include "masterdata/EmployeeChooser.h"

#include "engine/data/Tdm.h"
#include "forms/base/InputDialogs.h"
#include "forms/base/QueryModel.h"
#include "masterdata/EditEmployeeDialog.h"
#include "engine/masterdata/Employees.h"

namespace qm::ui {

namespace {

MasterChooser::Config employeeChooserConfig() {
  return {QStringLiteral("TfrmSelectEmp"),
          QStringLiteral("员工选择"),
          QStringLiteral("frmSelectEmp"),
          QStringLiteral("ZlEmployeeClass"),
          QStringLiteral("没有职员信息。"),
          QStringLiteral("错误信息："),
          {{"EMPCODE", "工号"},
           {"EMPNAME", "姓名"},
           {"EMPSEX", "性别"},
           {"EMPPHONE", "电话"},
           {"EMPADDR", "地址"},
           {"EMPINDATE", "入职日期"},
           {"EMPNOTE", "备注"},
           {"EMPSTATE", "在职状态"},
           {"INPUTDATE", "录入时间"},
           {"LASTDATE", "最后修改时间"},
           {"IMCODE", "拼音简码"}}};
}

}  // namespace

TfrmSelectEmp::TfrmSelectEmp(data::Tdm& dm, QWidget* parent, const QString& searchText)
    : MasterChooser(dm, employeeChooserConfig(), parent) {
  // Calling start here, after the base constructor, makes virtual calls made during start resolve
  // to this class's overrides.
  start(searchText);
}

TfrmSelectEmp::~TfrmSelectEmp() = default;

std::optional<EmployeeChoice> TfrmSelectEmp::pick(data::Tdm& dm, QWidget* parent,
                                                  const QString& searchText) {
  TfrmSelectEmp chooser(dm, parent, searchText);
  runModal(chooser);
  if (!chooser.FIsSelect()) return std::nullopt;
  return chooser.choice();
}

std::unique_ptr<data::RowSource> TfrmSelectEmp::query(const QString& text, qint64 classId) {
  using namespace masterdata;
  // A search text wins over the class: when it is given, classId is ignored.
  if (!text.isEmpty()) return dm().openQuery(kEmployeeChooserQuery, employeeChooserSearch(text));
  // For classId 0 no tree is read and an empty ClassTree goes to the condition; any other id loads
  // the employee class tree first.
  const ClassTree tree = classId == 0 ? ClassTree() : loadClassTree(dm(), ClassTable::Employee);
  return dm().openQuery(kEmployeeChooserQuery, employeeChooserCondition(tree, classId));
}

void TfrmSelectEmp::takeChoice(const data::Row& row, const QueryModel& m) {
  EmployeeChoice e;
  e.code = cellText(row, m, "EMPCODE");
  e.name = cellText(row, m, "EMPNAME");
  e.sex = cellText(row, m, "EMPSEX");
  e.phone = cellText(row, m, "EMPPHONE");
  e.address = cellText(row, m, "EMPADDR");
  e.note = cellText(row, m, "EMPNOTE");
  e.imCode = cellText(row, m, "IMCODE");
  // toLongLong yields 0 for an empty or non-numeric cell, the same value as no department.
  e.classId = cellText(row, m, "CLASSID").toLongLong();
  // The join date is read from the raw row, not cellText, and is set only when the column exists
  // within the row and holds a QDate; otherwise joined stays a null QDate.
  const int c = m.columnOf(QStringLiteral("EMPINDATE"));
  if (c >= 0 && c < static_cast<int>(row.size()))
    if (const auto* d = std::get_if<QDate>(&row[static_cast<size_t>(c)])) e.joined = *d;
  choice_ = e;
}

void TfrmSelectEmp::runNewRecordDialog() {
  TfrmEditEmployee dialog(dm(), this);
  // Emitted before AddRecord runs the dialog modally, so a connected receiver can reach it first.
  emit editDialogOpened(&dialog);
  dialog.AddRecord();
}

}  // namespace qm::ui
