/*
 * A dialog for adding and changing settlement accounts, built on the base input dialog. LoadRecord
 * fills the fields from the engine's account and locks the code. CheckInput runs the engine's
 * checks and places the dialog's own tests within their order. The two save methods write through
 * the engine and record lastCode. The code-change button, shown only in edit mode, renames the
 * account through the engine and closes the dialog as accepted. accountFromInputs is where the
 * fields become an account and the balance text is parsed.
 */
#include "masterdata/EditBankDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "masterdata/MasterDialogSupport.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

// accountFromInputs compares the current text with kInUseText, and LoadRecord picks index 0 for an
// account in use, so index 0 must stay the "in use" entry.
const QString kInUseText = QStringLiteral("启用");
const QString kStoppedText = QStringLiteral("停用");

QLineEdit* lineEdit(const char* name) {
  auto* e = new QLineEdit;
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

}  // namespace

TfrmEditBank::TfrmEditBank(data::Tdm& dm, QWidget* parent, const DataGrid* pageGrid)
    : TfrmBaseBaseInfoInput(dm, parent) {
  setObjectName(QStringLiteral("frmEditBank"));
  setWindowTitle(QStringLiteral("新增记录"));
  lblCode->setText(QStringLiteral("帐户编码"));

  btnModCode = new QPushButton(QStringLiteral("修改编码"));
  btnModCode->setObjectName(QStringLiteral("btnModCode"));
  btnModCode->setAutoDefault(false);
  btnModCode->hide();
  putBesideCode(*this, {btnModCode});

  edtName = lineEdit("edtName");
  edtInitMoney = lineEdit("edtInitMoney");
  // Digits and one decimal point; Backspace and Enter work as ever.
  edtInitMoney->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), edtInitMoney));
  edtNote = lineEdit("edtNote");
  cbbState = fixedChoiceBox("cbbState", {kInUseText, kStoppedText});

  QLabel* lblName = addField(QStringLiteral("帐户名称"), edtName);
  QLabel* lblInit = addField(QStringLiteral("期初余额"), edtInitMoney);
  QLabel* lblNote = addField(QStringLiteral("备注说明"), edtNote);
  QLabel* lblState = addField(QStringLiteral("使用状态"), cbbState);
  // Each label takes the page grid's title for its column when a grid is given.
  followPageTitles(pageGrid, {{"BANKCODE", lblCode},
                              {"BANKNAME", lblName},
                              {"INITMONEY", lblInit},
                              {"BANKNOTE", lblNote},
                              {"BANKSTATE", lblState}});
  finishLayout();

  connect(btnModCode, &QPushButton::clicked, this, &TfrmEditBank::changeCode);
}

TfrmEditBank::~TfrmEditBank() = default;

masterdata::SaveContext TfrmEditBank::context() const {
  masterdata::SaveContext ctx = saveContextOf(dm());
  // MoneySet overrides the money format only when it is non-empty; otherwise the format from
  // saveContextOf stays.
  if (!dm().settings().MoneySet.isEmpty()) ctx.moneyFormat = dm().settings().MoneySet;
  return ctx;
}

void TfrmEditBank::PrepareNew() {
  // Clears the code and re-enables the code box that LoadRecord locks.
  oldCode_.clear();
  edtCode->setEnabled(true);
  btnModCode->hide();
}

bool TfrmEditBank::LoadRecord(const QString& code) {
  std::optional<masterdata::BankAccount> a;
  try {
    a = masterdata::loadBankAccount(dm(), code.trimmed());
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    return false;
  }
  if (!a) {
    ShowWarning(masterdata::kBankNoRows);
    return false;
  }
  oldCode_ = a->code;
  edtCode->setText(a->code);
  edtCode->setEnabled(false);
  // Since the code box stays locked, changeCode is the only way to change the code, and its button
  // shows only in edit mode.
  btnModCode->setVisible(FOpt == otEdit);
  edtName->setText(a->name);
  // The balance is shown in the same money format that saving uses.
  edtInitMoney->setText(a->openingBalance.format(context().moneyFormat));
  edtNote->setText(a->note);
  cbbState->setCurrentIndex(a->inUse ? 0 : 1);
  edtName->setFocus();
  return true;
}

bool TfrmEditBank::accountFromInputs(masterdata::BankAccount& a, QString* error) const {
  a.code = edtCode->text().trimmed();
  a.name = edtName->text().trimmed();
  a.note = edtNote->text().trimmed();
  a.inUse = cbbState->currentText() == kInUseText;
  const QString balance = edtInitMoney->text().trimmed();
  // A blank balance counts as 0. When parsing fails the account is left incomplete, and the
  // message quotes the trimmed text.
  const std::optional<Money> m = Money::parse(balance.isEmpty() ? QStringLiteral("0") : balance);
  if (!m) {
    if (error) *error = QStringLiteral("“%1”不是有效的金额。").arg(balance);
    return false;
  }
  a.openingBalance = *m;
  return true;
}

QWidget* TfrmEditBank::fieldOf(const QString& column) const {
  if (column.compare(QLatin1String("BANKNAME"), Qt::CaseInsensitive) == 0) return edtName;
  // Every column other than BANKNAME, unknown ones included, points at the code box.
  return edtCode;
}

void TfrmEditBank::CheckInput() {
  masterdata::BankAccount a;
  // The parse result is ignored here; the balance text is handled further down in CheckInput.
  accountFromInputs(a, nullptr);
  const std::optional<masterdata::InputProblem> problem = masterdata::checkBankAccount(
      dm(), a, FOpt == otAdd ? masterdata::EditMode::New : masterdata::EditMode::Change);
  // The engine tests code, name and (new accounts) a taken code; the
  // balance and the state come between the name and the taken code.
  const bool codeTaken = problem && problem->message == masterdata::kBankCodeExists;
  // The order of checks: first any problem other than a taken code, then the blank balance becomes
  // "0", then the state test, and the taken code last.
  if (problem && !codeTaken) RefuseInput(problem->message, fieldOf(problem->field));
  // Writing "0" into the box shows the value that will be saved.
  if (edtInitMoney->text().trimmed().isEmpty()) edtInitMoney->setText(QStringLiteral("0"));
  if (cbbState->currentIndex() < 0) RefuseInput(masterdata::kBankStateEmpty, cbbState);
  if (problem) RefuseInput(problem->message, fieldOf(problem->field));
}

bool TfrmEditBank::SaveNewRecord() {
  masterdata::BankAccount a;
  QString error;
  try {
    if (!accountFromInputs(a, &error)) {
      ShowWarning(QStringLiteral("提示：") + error);
      return false;
    }
    masterdata::insertBankAccount(dm(), a, context());
  } catch (const std::exception& e) {
    ShowWarning(QStringLiteral("提示：") + errorText(e));
    return false;
  }
  // lastCode_ is set only after the insert succeeds. The list page uses it to reselect the row
  // after reloading.
  lastCode_ = a.code;
  return true;
}

bool TfrmEditBank::SaveChangedRecord() {
  masterdata::BankAccount a;
  QString error;
  if (!accountFromInputs(a, &error)) {
    ShowWarning(QStringLiteral("错误信息：") + error);
    return false;
  }
  // The row is matched by the code that was loaded, not by the text in the box.
  a.code = oldCode_;
  try {
    // False means no row matched oldCode_ any more.
    if (!masterdata::updateBankAccount(dm(), a, context())) {
      ShowWarning(QStringLiteral("错误信息：当前结算帐户资料已不存在。"));
      return false;
    }
  } catch (const db::DbError& e) {
    // A unique violation is shown as the taken-code message; any other database error shows its
    // own text.
    ShowWarning(e.isUniqueViolation() ? masterdata::kBankCodeTaken
                                      : QStringLiteral("错误信息：") + e.text());
    return false;
  } catch (const std::exception& e) {
    ShowWarning(QStringLiteral("错误信息：") + errorText(e));
    return false;
  }
  lastCode_ = a.code;
  return true;
}

void TfrmEditBank::changeCode() {
  const QString newCode =
      InputText(masterdata::kCodeChangeCaption, masterdata::kCodeChangePrompt).trimmed();
  // A blank entry does nothing.
  if (newCode.isEmpty()) return;
  masterdata::CodeChangeOutcome outcome;
  try {
    outcome = masterdata::changeBankCode(dm(), oldCode_, newCode);
  } catch (const std::exception& e) {
    ShowInfo(masterdata::kCodeChangeFailedPrefix + errorText(e));
    return;
  }
  if (outcome == masterdata::CodeChangeOutcome::NewCodeExists) {
    ShowWarning(masterdata::kCodeExists);
    return;
  }
  // Any outcome other than Changed or NewCodeExists returns without a message.
  if (outcome != masterdata::CodeChangeOutcome::Changed) return;
  oldCode_ = newCode;
  lastCode_ = newCode;
  edtCode->setText(newCode);
  ShowInfo(masterdata::kBankCodeChanged);
  // Closing as accepted makes the page reload and select the new code.
  accept();
}

}  // namespace qm::ui
