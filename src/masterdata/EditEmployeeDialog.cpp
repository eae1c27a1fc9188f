/*
 * Builds and drives the employee edit form for the base input dialog. The constructor lays out the
 * fields, and the base class calls PrepareNew, LoadRecord, CheckInput and the saves. Unlike the
 * trading-unit form, this one keeps the code box editable in edit mode. An ordinary save writes a
 * changed code, using oldCode_ as the key. After each successful save, a ticked default-handler
 * box makes the saved name the default handler and is then unticked.
 */
#include "masterdata/EditEmployeeDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "engine/common/Pinyin.h"
#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "engine/masterdata/ClassTrees.h"
#include "forms/base/LookupField.h"
#include "masterdata/ClassDialogs.h"
#include "masterdata/MasterDialogSupport.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

// The state box holds these texts in this order, so index 0 means employed.
const QString kEmployedText = QStringLiteral("在职");
const QString kLeftText = QStringLiteral("离职");

QLineEdit* lineEdit(const char* name) {
  auto* e = new QLineEdit;
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

}  // namespace

TfrmEditEmployee::TfrmEditEmployee(data::Tdm& dm, QWidget* parent, const DataGrid* pageGrid)
    : TfrmBaseBaseInfoInput(dm, parent) {
  setObjectName(QStringLiteral("frmEditEmployee"));
  setWindowTitle(QStringLiteral("新增记录"));
  lblCode->setText(QStringLiteral("职员工号"));

  cbxAutoCode = new QCheckBox(QStringLiteral("工号自动编码"));
  cbxAutoCode->setObjectName(QStringLiteral("cbxAutoCode"));
  putBesideCode(*this, {cbxAutoCode});

  edtName = lineEdit("edtName");
  edtIMCode = lineEdit("edtIMCode");
  edtIMCode->setReadOnly(true);
  edtIMCode->setFocusPolicy(Qt::NoFocus);
  cbbSex = fixedChoiceBox("cbbSex", {masterdata::kMale, masterdata::kFemale});
  // Sex starts unselected; fieldOf can focus this box when the engine reports the sex field.
  cbbSex->setCurrentIndex(-1);
  cbbState = fixedChoiceBox("cbbState", {kEmployedText, kLeftText});
  edtClass = new LookupField;
  edtClass->setObjectName(QStringLiteral("edtClass"));
  // The join date starts at the date the dialog is built.
  dtInDate = new QDateEdit(QDate::currentDate());
  dtInDate->setObjectName(QStringLiteral("dtInDate"));
  dtInDate->setCalendarPopup(true);
  dtInDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  edtPhone = lineEdit("edtPhone");
  edtAddr = lineEdit("edtAddr");
  mmNote = new QPlainTextEdit;
  mmNote->setObjectName(QStringLiteral("mmNote"));
  mmNote->setFixedHeight(60);
  mmNote->setTabChangesFocus(true);
  cbxDefault = new QCheckBox(QStringLiteral("设为单据的默认经手人"));
  cbxDefault->setObjectName(QStringLiteral("cbxDefault"));

  QLabel* lblName = addField(QStringLiteral("职员姓名"), edtName);
  QLabel* lblIMCode = addField(QStringLiteral("拼音简码"), edtIMCode);
  QLabel* lblSex = addField(QStringLiteral("职员性别"), cbbSex);
  QLabel* lblState = addField(QStringLiteral("在职状态"), cbbState);
  addField(QStringLiteral("所属部门"), edtClass);
  QLabel* lblInDate = addField(QStringLiteral("入职日期"), dtInDate);
  QLabel* lblPhone = addField(QStringLiteral("联系电话"), edtPhone);
  QLabel* lblAddr = addField(QStringLiteral("联系地址"), edtAddr);
  QLabel* lblNote = addField(QStringLiteral("备注说明"), mmNote);
  // The default-handler tick has no caption of its own and no page column.
  addRow(cbxDefault);
  followPageTitles(pageGrid, {{"EMPCODE", lblCode},
                              {"EMPNAME", lblName},
                              {"IMCODE", lblIMCode},
                              {"EMPSEX", lblSex},
                              {"EMPSTATE", lblState},
                              {"EMPINDATE", lblInDate},
                              {"EMPPHONE", lblPhone},
                              {"EMPADDR", lblAddr},
                              {"EMPNOTE", lblNote}});
  finishLayout();

  connect(edtName, &QLineEdit::textChanged, this,
          [this](const QString& name) { edtIMCode->setText(PinyinInitials(name, 255)); });
  connect(cbxAutoCode, &QCheckBox::clicked, this, &TfrmEditEmployee::autoCodeClicked);
  connect(edtClass, &LookupField::chooseRequested, this, &TfrmEditEmployee::chooseClass);
}

TfrmEditEmployee::~TfrmEditEmployee() = default;

// Clears oldCode_ and takes the auto-code tick from the stored AutoEmpCode setting. The code box
// is editable only with auto code off.
void TfrmEditEmployee::PrepareNew() {
  oldCode_.clear();
  cbxAutoCode->setEnabled(true);
  cbxAutoCode->setChecked(dm().settings().AutoEmpCode);
  edtCode->setEnabled(!cbxAutoCode->isChecked());
}

void TfrmEditEmployee::fillAutoCode() {
  ui::fillAutoCode(cbxAutoCode, edtCode, edtName, [this](QString* failure) {
    return masterdata::nextEmployeeCode(dm(), failure);
  });
}

// Stores the tick under AutoEmpCode, read by the next PrepareNew, and lets the shared helper fill
// or clear the code.
void TfrmEditEmployee::autoCodeClicked(bool ticked) {
  ui::autoCodeClicked(dm(), QStringLiteral("AutoEmpCode"), ticked, edtCode,
                      [this] { fillAutoCode(); });
}

// Loads by trimmed code. An engine error or a missing employee shows a message and returns false.
bool TfrmEditEmployee::LoadRecord(const QString& code) {
  std::optional<masterdata::Employee> e;
  QString reference;
  try {
    e = masterdata::loadEmployee(dm(), code.trimmed());
    if (e && e->classId != 0)
      reference = masterdata::classReference(dm(), masterdata::ClassTable::Employee, e->classId);
  } catch (const std::exception& ex) {
    ShowError(errorText(ex));
    return false;
  }
  if (!e) {
    ShowWarning(QStringLiteral("当前没有员工记录。"));
    return false;
  }
  oldCode_ = e->code;
  // The code stays open to change: no other table refers to it.
  edtCode->setEnabled(FOpt == otEdit);
  edtCode->setText(e->code);
  cbxAutoCode->setChecked(false);
  cbxAutoCode->setEnabled(false);
  edtName->setText(e->name);
  edtIMCode->setText(e->imCode);
  // findText gives -1 for a sex not in the list, which leaves the box blank for the user to
  // choose.
  cbbSex->setCurrentIndex(cbbSex->findText(e->sex));
  cbbState->setCurrentIndex(e->employed ? 0 : 1);
  if (!showClassReference(edtClass, reference)) edtClass->clear();
  // An invalid stored join date shows as today, and a later save stores that date.
  dtInDate->setDate(e->joined.isValid() ? e->joined : QDate::currentDate());
  edtPhone->setText(e->phone);
  edtAddr->setText(e->address);
  mmNote->setPlainText(e->note);
  // The tick reflects whether this employee's name is the current default handler.
  cbxDefault->setChecked(masterdata::isDefaultHandler(dm(), e->name));
  edtName->setFocus();
  return true;
}

masterdata::Employee TfrmEditEmployee::employeeFromInputs() const {
  masterdata::Employee e;
  e.code = edtCode->text().trimmed();
  e.name = edtName->text().trimmed();
  e.sex = cbbSex->currentText();
  e.phone = edtPhone->text().trimmed();
  e.address = edtAddr->text().trimmed();
  e.joined = dtInDate->date();
  // The note keeps its text untrimmed, unlike the other fields.
  e.note = mmNote->toPlainText();
  e.employed = cbbState->currentText() == kEmployedText;
  e.classId = masterdata::classIdFromReference(edtClass->text()).value_or(0);
  e.imCode = PinyinInitials(e.name, 255).trimmed();
  return e;
}

QWidget* TfrmEditEmployee::fieldOf(const QString& column) const {
  if (column.compare(QLatin1String("EMPNAME"), Qt::CaseInsensitive) == 0) return edtName;
  if (column.compare(QLatin1String("EMPSEX"), Qt::CaseInsensitive) == 0) return cbbSex;
  if (column.compare(QLatin1String("CLASSID"), Qt::CaseInsensitive) == 0) return edtClass;
  return edtCode;
}

// Engine problems other than a duplicate code are refused first, then an unselected state, then
// the duplicate code. For example, a blank state together with a taken code reports the state.
void TfrmEditEmployee::CheckInput() {
  const masterdata::Employee e = employeeFromInputs();
  const bool adding = FOpt == otAdd;
  const std::optional<masterdata::InputProblem> problem = masterdata::checkEmployee(
      dm(), e, adding ? masterdata::EditMode::New : masterdata::EditMode::Change,
      adding && cbxAutoCode->isChecked());
  // The state comes before the code test; the engine leaves it to the dialog.
  const bool codeExists = problem && problem->message == masterdata::kEmployeeCodeExists;
  if (problem && !codeExists) RefuseInput(problem->message, fieldOf(problem->field));
  if (cbbState->currentIndex() < 0) RefuseInput(masterdata::kEmployeeStateEmpty, cbbState);
  if (problem) RefuseInput(problem->message, fieldOf(problem->field));
}

// Does nothing unless ticked. A failed set gives a warning only when the engine supplied a reason.
// The box is unticked either way, so the next record in the same dialog does not inherit it.
void TfrmEditEmployee::applyDefaultHandler(const QString& name) {
  if (!cbxDefault->isChecked()) return;
  QString error;
  if (!masterdata::setDefaultHandler(dm(), name, &error) && !error.isEmpty())
    ShowWarning(QStringLiteral("提示：") + error);
  cbxDefault->setChecked(false);
}

bool TfrmEditEmployee::SaveNewRecord() {
  const masterdata::Employee e = employeeFromInputs();
  try {
    lastCode_ = masterdata::insertEmployee(dm(), e, saveContextOf(dm()), cbxAutoCode->isChecked());
  } catch (const std::exception& ex) {
    ShowWarning(QStringLiteral("提示：") + errorText(ex));
    return false;
  }
  // Runs only after the insert succeeded, and uses the saved name.
  applyDefaultHandler(e.name);
  return true;
}

bool TfrmEditEmployee::SaveChangedRecord() {
  const masterdata::Employee e = employeeFromInputs();
  try {
    // oldCode_ selects the row and e carries the code from the box, so a changed code renames the
    // employee in this same save.
    if (!masterdata::updateEmployee(dm(), oldCode_, e, saveContextOf(dm()))) {
      ShowWarning(QStringLiteral("提示：当前员工资料已不存在。"));
      return false;
    }
  } catch (const db::DbError& ex) {
    // A unique-key violation means another employee already has the new code.
    if (ex.isUniqueViolation())
      ShowWarning(masterdata::kEmployeeCodeTaken);
    else
      ShowWarning(QStringLiteral("错误信息：") + ex.text());
    return false;
  } catch (const std::exception& ex) {
    ShowWarning(QStringLiteral("错误信息：") + errorText(ex));
    return false;
  }
  // oldCode_ moves to the saved code, so a further save from this dialog finds the same row.
  oldCode_ = e.code;
  lastCode_ = e.code;
  applyDefaultHandler(e.name);
  return true;
}

// Opens the class chooser on ZlEmployeeClass and shows its choice in the department field.
void TfrmEditEmployee::chooseClass() {
  TfrmClassSelect dialog(dm(), this);
  dialog.ShowMe(QStringLiteral("ZlEmployeeClass"));
  showClassReference(edtClass, dialog.GetClass());
}

}  // namespace qm::ui
