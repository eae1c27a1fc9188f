/*
 * A warehouse dialog keyed by name: edtCode holds the name, which is locked once a record is
 * loaded and changes only through the rename button in edit mode. LoadRecord fills the fields and
 * the default-warehouse box. CheckInput runs the engine's checks and places the state test within
 * their order. The save methods write the warehouse and then, when the box is ticked, make it the
 * default. The keeper is a lookup field filled from the employee chooser and keeps only the name.
 */
#include "masterdata/EditCkInfoDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "forms/base/LookupField.h"
#include "masterdata/EmployeeChooser.h"
#include "masterdata/MasterDialogSupport.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

// warehouseFromInputs compares against kInUseText, and LoadRecord's index choice depends on this
// order.
const QString kInUseText = QStringLiteral("启用");
const QString kStoppedText = QStringLiteral("停用");

QLineEdit* lineEdit(const char* name) {
  auto* e = new QLineEdit;
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

}  // namespace

TfrmEditCkInfo::TfrmEditCkInfo(data::Tdm& dm, QWidget* parent, const DataGrid* pageGrid)
    : TfrmBaseBaseInfoInput(dm, parent) {
  setObjectName(QStringLiteral("frmEditCkInfo"));
  setWindowTitle(QStringLiteral("新增记录"));
  lblCode->setText(QStringLiteral("仓库名称"));

  btnModName = new QPushButton(QStringLiteral("修改名称"));
  btnModName->setObjectName(QStringLiteral("btnModName"));
  btnModName->setAutoDefault(false);
  btnModName->hide();
  putBesideCode(*this, {btnModName});

  cbxDefault = new QCheckBox(QStringLiteral("设为默认仓库"));
  cbxDefault->setObjectName(QStringLiteral("cbxDefault"));
  edtAddr = lineEdit("edtAddr");
  // The keeper field's choose request opens the employee chooser through chooseKeeper.
  edtMan = new LookupField;
  edtMan->setObjectName(QStringLiteral("edtMan"));
  edtPhone = lineEdit("edtPhone");
  edtNote = lineEdit("edtNote");
  cbbState = fixedChoiceBox("cbbState", {kInUseText, kStoppedText});

  // The default checkbox gets its own row above the fields.
  addRow(cbxDefault);
  QLabel* lblAddr = addField(QStringLiteral("所在位置"), edtAddr);
  QLabel* lblMan = addField(QStringLiteral("仓管员"), edtMan);
  QLabel* lblPhone = addField(QStringLiteral("联系电话"), edtPhone);
  QLabel* lblNote = addField(QStringLiteral("备注说明"), edtNote);
  QLabel* lblState = addField(QStringLiteral("使用状态"), cbbState);
  followPageTitles(pageGrid, {{"CKNAME", lblCode},
                              {"ADDR", lblAddr},
                              {"CKMAN", lblMan},
                              {"CKPHONE", lblPhone},
                              {"CKNOTE", lblNote},
                              {"CKSTATE", lblState}});
  finishLayout();

  connect(btnModName, &QPushButton::clicked, this, &TfrmEditCkInfo::changeName);
  connect(edtMan, &LookupField::chooseRequested, this, &TfrmEditCkInfo::chooseKeeper);
}

TfrmEditCkInfo::~TfrmEditCkInfo() = default;

bool TfrmEditCkInfo::LoadRecord(const QString& name) {
  std::optional<masterdata::Warehouse> w;
  try {
    w = masterdata::loadWarehouse(dm(), name.trimmed());
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    return false;
  }
  if (!w) {
    ShowWarning(masterdata::kWarehouseNoRows);
    return false;
  }
  oldName_ = w->name;
  edtCode->setText(w->name);
  edtCode->setEnabled(false);
  btnModName->setVisible(FOpt == otEdit);
  // Whether this warehouse is the default is asked of the engine separately; it is not part of
  // Warehouse.
  cbxDefault->setChecked(masterdata::isDefaultWarehouse(dm(), w->name));
  edtAddr->setText(w->address);
  // Only the keeper's name is stored, so the first value is passed empty.
  edtMan->setValue(QString(), w->keeper);
  edtPhone->setText(w->phone);
  edtNote->setText(w->note);
  cbbState->setCurrentIndex(w->inUse ? 0 : 1);
  edtAddr->setFocus();
  return true;
}

masterdata::Warehouse TfrmEditCkInfo::warehouseFromInputs() const {
  masterdata::Warehouse w;
  w.name = edtCode->text().trimmed();
  w.address = edtAddr->text().trimmed();
  // The keeper is saved by name only, taken from the lookup field.
  w.keeper = edtMan->name().trimmed();
  w.phone = edtPhone->text().trimmed();
  w.note = edtNote->text().trimmed();
  w.inUse = cbbState->currentText() == kInUseText;
  return w;
}

QWidget* TfrmEditCkInfo::fieldOf(const QString& column) const {
  // Only CKMAN maps to its own field; every other column points at the name box.
  if (column.compare(QLatin1String("CKMAN"), Qt::CaseInsensitive) == 0) return edtMan;
  return edtCode;
}

void TfrmEditCkInfo::CheckInput() {
  const masterdata::Warehouse w = warehouseFromInputs();
  const bool adding = FOpt == otAdd;
  const std::optional<masterdata::InputProblem> problem = masterdata::checkWarehouse(
      dm(), w, adding ? masterdata::EditMode::New : masterdata::EditMode::Change);
  // The state comes before the name test; the engine leaves it to the dialog.
  const bool nameExists = problem && problem->message == masterdata::kWarehouseNameExists;
  // The name-exists problem is held back until after the state test; any other problem goes to
  // RefuseInput first.
  if (problem && !nameExists) RefuseInput(problem->message, fieldOf(problem->field));
  if (cbbState->currentIndex() < 0) RefuseInput(masterdata::kWarehouseStateEmpty, cbbState);
  if (problem) RefuseInput(problem->message, fieldOf(problem->field));
}

void TfrmEditCkInfo::applyDefaultWarehouse(const QString& name) {
  // When the box is unticked nothing happens. A failure with an empty error text shows no message.
  // The box is cleared in both cases.
  if (!cbxDefault->isChecked()) return;
  QString error;
  if (!masterdata::setDefaultWarehouse(dm(), name, &error) && !error.isEmpty())
    ShowWarning(QStringLiteral("提示：") + error);
  cbxDefault->setChecked(false);
}

bool TfrmEditCkInfo::SaveNewRecord() {
  const masterdata::Warehouse w = warehouseFromInputs();
  try {
    // Save errors from the engine are shown as a prompt and the save is reported as failed.
    masterdata::insertWarehouse(dm(), w, saveContextOf(dm()));
  } catch (const std::exception& e) {
    ShowWarning(QStringLiteral("提示：") + errorText(e));
    return false;
  }
  lastName_ = w.name;
  // The default is set only after a successful insert. Its failure does not undo the save, and the
  // method still returns true.
  applyDefaultWarehouse(w.name);
  return true;
}

bool TfrmEditCkInfo::SaveChangedRecord() {
  masterdata::Warehouse w = warehouseFromInputs();
  // The row is matched by the name that was loaded.
  w.name = oldName_;
  try {
    if (!masterdata::updateWarehouse(dm(), w, saveContextOf(dm()))) {
      ShowWarning(QStringLiteral("提示：当前仓库资料已不存在。"));
      return false;
    }
  } catch (const db::DbError& e) {
    // A unique violation is reported as the name-taken message.
    if (e.isUniqueViolation())
      ShowWarning(masterdata::kWarehouseTaken);
    else
      ShowWarning(QStringLiteral("错误信息：") + e.text());
    return false;
  } catch (const std::exception& e) {
    ShowWarning(QStringLiteral("错误信息：") + errorText(e));
    return false;
  }
  lastName_ = w.name;
  applyDefaultWarehouse(w.name);
  return true;
}

void TfrmEditCkInfo::changeName() {
  const QString newName =
      InputText(masterdata::kNameChangeCaption, masterdata::kNameChangePrompt).trimmed();
  // A blank entry does nothing.
  if (newName.isEmpty()) return;
  masterdata::CodeChangeOutcome outcome;
  try {
    outcome = masterdata::renameWarehouse(dm(), oldName_, newName);
  } catch (const std::exception& e) {
    ShowInfo(masterdata::kCodeChangeFailedPrefix + errorText(e));
    return;
  }
  if (outcome == masterdata::CodeChangeOutcome::NewCodeExists) {
    ShowWarning(masterdata::kNameExists);
    return;
  }
  // Any outcome other than Changed or NewCodeExists returns without a message.
  if (outcome != masterdata::CodeChangeOutcome::Changed) return;
  oldName_ = newName;
  lastName_ = newName;
  edtCode->setText(newName);
  ShowInfo(masterdata::kWarehouseRenamed);
  // Closing as accepted makes the page reload and select the new name.
  accept();
}

void TfrmEditCkInfo::chooseKeeper() {
  // When the chooser returns no employee, the keeper is left as it was.
  if (std::optional<EmployeeChoice> e = TfrmSelectEmp::pick(dm(), this))
    edtMan->setValue(QString(), e->name.trimmed());
}

}  // namespace qm::ui
