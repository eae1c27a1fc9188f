/*
 * Builds and drives the trading-unit edit form on top of the base input dialog. The constructor
 * lays out the fields and ties the name box to the pinyin box. The base class then calls
 * PrepareNew, LoadRecord, CheckInput and the two save methods. unitFromInputs turns the inputs
 * into a masterdata::TradingUnit, which both the engine check and the saves use. oldCode_ holds
 * the loaded code and is the key of every change save, so the code only changes through
 * changeCode; lastCode_ records the code last saved or renamed.
 */
#include "masterdata/EditCustomDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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

// The state box holds these two texts in this order, so index 0 means in use; LoadRecord relies on
// that order and unitFromInputs on the exact text.
const QString kInUseText = QStringLiteral("启用");
const QString kStoppedText = QStringLiteral("停用");

// Creates a line edit with the given object name; every plain text field below is made this way.
QLineEdit* lineEdit(const char* name) {
  auto* e = new QLineEdit;
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

}  // namespace

TfrmEditCustom::TfrmEditCustom(data::Tdm& dm, QWidget* parent, const DataGrid* pageGrid)
    : TfrmBaseBaseInfoInput(dm, parent) {
  setObjectName(QStringLiteral("frmEditCustom"));
  setWindowTitle(QStringLiteral("新增记录"));

  // The code-change button stays hidden until LoadRecord shows it in edit mode. Auto-default is
  // off so that Enter in a field does not press it.
  btnModCode = new QPushButton(QStringLiteral("修改编码"));
  btnModCode->setObjectName(QStringLiteral("btnModCode"));
  btnModCode->setAutoDefault(false);
  btnModCode->hide();
  cbxAutoCode = new QCheckBox(QStringLiteral("自动编码"));
  cbxAutoCode->setObjectName(QStringLiteral("cbxAutoCode"));
  putBesideCode(*this, {btnModCode, cbxAutoCode});

  edtName = lineEdit("edtName");
  edtIMCode = lineEdit("edtIMCode");
  edtIMCode->setReadOnly(true);
  edtIMCode->setFocusPolicy(Qt::NoFocus);
  cbbState = fixedChoiceBox("cbbState", {kInUseText, kStoppedText});
  edtClass = new LookupField;
  edtClass->setObjectName(QStringLiteral("edtClass"));
  edtMan = lineEdit("edtMan");
  edtPhone = lineEdit("edtPhone");
  edtFax = lineEdit("edtFax");
  edtEmail = lineEdit("edtEmail");
  edtAddr = lineEdit("edtAddr");
  edtUrl = lineEdit("edtUrl");
  edtBank = lineEdit("edtBank");
  edtAccNo = lineEdit("edtAccNo");
  edtTaxNo = lineEdit("edtTaxNo");
  edtNote = lineEdit("edtNote");

  QLabel* lblName = addField(QStringLiteral("名称"), edtName);
  QLabel* lblIMCode = addField(QStringLiteral("拼音"), edtIMCode);
  QLabel* lblState = addField(QStringLiteral("使用状态"), cbbState);
  addField(QStringLiteral("所属类别"), edtClass);
  QLabel* lblMan = addField(QStringLiteral("联系人"), edtMan);
  QLabel* lblPhone = addField(QStringLiteral("电话"), edtPhone);
  QLabel* lblFax = addField(QStringLiteral("传真"), edtFax);
  QLabel* lblEmail = addField(QStringLiteral("电子邮箱"), edtEmail);
  QLabel* lblAddr = addField(QStringLiteral("联系地址"), edtAddr);
  QLabel* lblUrl = addField(QStringLiteral("企业网址"), edtUrl);
  QLabel* lblBank = addField(QStringLiteral("开户行"), edtBank);
  QLabel* lblAccNo = addField(QStringLiteral("帐号"), edtAccNo);
  QLabel* lblTaxNo = addField(QStringLiteral("税号"), edtTaxNo);
  QLabel* lblNote = addField(QStringLiteral("备注说明"), edtNote);
  // Pairs each label with its page column name; the class label has no entry here, so its caption
  // stays fixed.
  followPageTitles(pageGrid, {{"CUSCODE", lblCode},
                              {"CUSNAME", lblName},
                              {"IMCODE", lblIMCode},
                              {"CUSSTATE", lblState},
                              {"CUSMAN", lblMan},
                              {"CUSPHONE", lblPhone},
                              {"CUSFAX", lblFax},
                              {"CUSEMAIL", lblEmail},
                              {"CUSADDR", lblAddr},
                              {"CUSURL", lblUrl},
                              {"CUSBANK", lblBank},
                              {"CUSACCNO", lblAccNo},
                              {"CUSTAXNO", lblTaxNo},
                              {"CUSNOTE", lblNote}});
  finishLayout();

  connect(edtName, &QLineEdit::textChanged, this,
          [this](const QString& name) { edtIMCode->setText(PinyinInitials(name, 255)); });
  connect(cbxAutoCode, &QCheckBox::clicked, this, &TfrmEditCustom::autoCodeClicked);
  connect(btnModCode, &QPushButton::clicked, this, &TfrmEditCustom::changeCode);
  connect(edtClass, &LookupField::chooseRequested, this, &TfrmEditCustom::chooseClass);
}

TfrmEditCustom::~TfrmEditCustom() = default;

// Runs for a new record. It clears oldCode_ so that no earlier record's key survives, and it takes
// the auto-code tick from the stored AutoCusCode setting. The code box is editable only with auto
// code off.
void TfrmEditCustom::PrepareNew() {
  oldCode_.clear();
  btnModCode->hide();
  cbxAutoCode->setEnabled(true);
  cbxAutoCode->setChecked(dm().settings().AutoCusCode);
  edtCode->setEnabled(!cbxAutoCode->isChecked());
}

void TfrmEditCustom::fillAutoCode() {
  ui::fillAutoCode(cbxAutoCode, edtCode, edtName, [this](QString* failure) {
    return masterdata::nextTradingUnitCode(dm(), failure);
  });
}

// Stores the tick under AutoCusCode, which the next PrepareNew reads, and leaves filling or
// clearing the code to the shared helper.
void TfrmEditCustom::autoCodeClicked(bool ticked) {
  ui::autoCodeClicked(dm(), QStringLiteral("AutoCusCode"), ticked, edtCode,
                      [this] { fillAutoCode(); });
}

// Loads by trimmed code. An engine error is shown as an error and a missing unit as a warning;
// both return false. The class reference is looked up only for a non-zero classId, so a unit
// without a class clears the class field.
bool TfrmEditCustom::LoadRecord(const QString& code) {
  std::optional<masterdata::TradingUnit> u;
  QString reference;
  try {
    u = masterdata::loadTradingUnit(dm(), code.trimmed());
    if (u && u->classId != 0)
      reference = masterdata::classReference(dm(), masterdata::ClassTable::TradingUnit, u->classId);
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    return false;
  }
  if (!u) {
    ShowWarning(QStringLiteral("当前没有客户资料记录。"));
    return false;
  }
  oldCode_ = u->code;
  edtCode->setText(u->code);
  edtName->setText(u->name);
  edtIMCode->setText(u->imCode);
  cbbState->setCurrentIndex(u->inUse ? 0 : 1);
  if (!showClassReference(edtClass, reference)) edtClass->clear();
  edtMan->setText(u->contact);
  edtPhone->setText(u->phone);
  edtFax->setText(u->fax);
  edtEmail->setText(u->email);
  edtAddr->setText(u->address);
  edtUrl->setText(u->url);
  edtBank->setText(u->bank);
  edtAccNo->setText(u->account);
  edtTaxNo->setText(u->taxNo);
  edtNote->setText(u->note);
  // A loaded unit keeps its code: auto code and the code box are disabled. Only the code-change
  // button, visible in edit mode, can rename the unit.
  cbxAutoCode->setChecked(false);
  cbxAutoCode->setEnabled(false);
  edtCode->setEnabled(false);
  btnModCode->setVisible(FOpt == otEdit);
  edtName->setFocus();
  return true;
}

masterdata::TradingUnit TfrmEditCustom::unitFromInputs() const {
  masterdata::TradingUnit u;
  u.code = edtCode->text().trimmed();
  u.name = edtName->text().trimmed();
  u.contact = edtMan->text().trimmed();
  u.phone = edtPhone->text().trimmed();
  u.fax = edtFax->text().trimmed();
  u.email = edtEmail->text().trimmed();
  u.address = edtAddr->text().trimmed();
  u.url = edtUrl->text().trimmed();
  u.bank = edtBank->text().trimmed();
  u.account = edtAccNo->text().trimmed();
  u.taxNo = edtTaxNo->text().trimmed();
  u.note = edtNote->text().trimmed();
  // A class field holding no readable reference gives classId 0, the same value LoadRecord treats
  // as no class.
  u.classId = masterdata::classIdFromReference(edtClass->text()).value_or(0);
  u.inUse = cbbState->currentText() == kInUseText;
  // The pinyin is recomputed from the trimmed name rather than read from the box, so it always
  // matches the name being saved.
  u.imCode = PinyinInitials(u.name, 255).trimmed();
  return u;
}

// Maps the column named by an engine problem to the widget to focus. Any column other than the
// name or the class falls back to the code box.
QWidget* TfrmEditCustom::fieldOf(const QString& column) const {
  if (column.compare(QLatin1String("CUSNAME"), Qt::CaseInsensitive) == 0) return edtName;
  if (column.compare(QLatin1String("CLASSID"), Qt::CaseInsensitive) == 0) return edtClass;
  return edtCode;
}

// Checks run in this order: a state box with no choice, then the engine's rules for the mode (the
// auto-code flag only counts when adding), then a yes/no question when the unit is being stopped.
// Answering no throws SilentAbort, so nothing is saved.
void TfrmEditCustom::CheckInput() {
  const masterdata::TradingUnit u = unitFromInputs();
  if (cbbState->currentIndex() < 0) RefuseInput(masterdata::kTradingUnitStateEmpty, cbbState);
  const bool adding = FOpt == otAdd;
  const std::optional<masterdata::InputProblem> problem = masterdata::checkTradingUnit(
      dm(), u, adding ? masterdata::EditMode::New : masterdata::EditMode::Change,
      adding && cbxAutoCode->isChecked());
  if (problem) RefuseInput(problem->message, fieldOf(problem->field));
  if (!u.inUse && !AskYesNo(masterdata::kTradingUnitAskStop)) throw SilentAbort();
}

bool TfrmEditCustom::SaveNewRecord() {
  try {
    // The engine returns the code it stored, which with auto code ticked may differ from the box;
    // lastCode_ takes that returned value.
    lastCode_ = masterdata::insertTradingUnit(dm(), unitFromInputs(), saveContextOf(dm()),
                                              cbxAutoCode->isChecked());
  } catch (const std::exception& e) {
    ShowWarning(QStringLiteral("提示：") + errorText(e));
    return false;
  }
  return true;
}

bool TfrmEditCustom::SaveChangedRecord() {
  masterdata::TradingUnit u = unitFromInputs();
  // The key is oldCode_, not the code box, so an ordinary save never renames the unit.
  u.code = oldCode_;
  try {
    // A false return is reported as the unit no longer existing.
    if (!masterdata::updateTradingUnit(dm(), u, saveContextOf(dm()))) {
      ShowWarning(QStringLiteral("提示：当前客户资料已不存在。"));
      return false;
    }
  } catch (const std::exception& e) {
    ShowWarning(QStringLiteral("提示：") + errorText(e));
    return false;
  }
  lastCode_ = u.code;
  return true;
}

// An empty or cancelled answer does nothing. A taken code gives a warning, and any outcome other
// than Changed ends quietly. On success oldCode_, lastCode_ and the code box all take the new
// code, and the dialog closes with accept.
void TfrmEditCustom::changeCode() {
  const QString newCode =
      InputText(masterdata::kCodeChangeCaption, masterdata::kCodeChangePrompt).trimmed();
  if (newCode.isEmpty()) return;
  masterdata::CodeChangeOutcome outcome;
  try {
    outcome = masterdata::changeTradingUnitCode(dm(), oldCode_, newCode);
  } catch (const std::exception& e) {
    ShowInfo(masterdata::kCodeChangeFailedPrefix + errorText(e));
    return;
  }
  if (outcome == masterdata::CodeChangeOutcome::NewCodeExists) {
    ShowWarning(masterdata::kCodeExists);
    return;
  }
  if (outcome != masterdata::CodeChangeOutcome::Changed) return;
  oldCode_ = newCode;
  lastCode_ = newCode;
  edtCode->setText(newCode);
  ShowInfo(masterdata::kTradingUnitCodeChanged);
  accept();
}

// Opens the class chooser on ZlCustomClass and shows the class it returns in the class field.
void TfrmEditCustom::chooseClass() {
  TfrmClassSelect dialog(dm(), this);
  dialog.ShowMe(QStringLiteral("ZlCustomClass"));
  showClassReference(edtClass, dialog.GetClass());
}

}  // namespace qm::ui
