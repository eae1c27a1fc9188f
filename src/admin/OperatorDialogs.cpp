/*
 * Builds the operator dialogs: adding or editing an operator, changing the current operator's
 * password, and changing their password question. Each dialog gathers field text and hands it to
 * an admin function, which does the checking and refuses with OperatorRefused. TfrmEditUser and
 * TfrmModPWD compare the refusal message with admin::msg constants to choose which field gets
 * focus; other exceptions are shown as errors. PasswordKeyFilter blocks typed characters that
 * admin::isPasswordChar rejects. TfrmEditUser is driven through AddUser or EditUser, which prepare
 * the fields, run the dialog modally and return saved_, which only a successful save sets.
 */
#include "admin/OperatorDialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/admin/OperatorAdmin.h"
#include "engine/data/Tdm.h"
#include "forms/base/InputDialogs.h"
#include "masterdata/EmployeeChooser.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

const QString kUse = QStringLiteral("使用");
// save compares the state box's text with kStop to decide inUse, and prepareEdit picks index 0 or
// 1 for these two entries.
const QString kStop = QStringLiteral("停用");

// Drops keys that would put a character other than a password character
// into the edit.
class PasswordKeyFilter : public QObject {
 public:
  using QObject::QObject;
  // Non-key events and keys without text, Backspace, Tab, Return, Enter and Ctrl combinations pass
  // on; returning false lets the edit receive them. If any character of the key's text fails the
  // check, the whole key is swallowed and a warning is shown.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab ||
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
        key->modifiers().testFlag(Qt::ControlModifier))
      return false;
    for (const QChar c : text)
      if (!admin::isPasswordChar(c)) {
        ShowWarning(admin::msg::kBadPasswordChar);
        return true;
      }
    return false;
  }
};

QLineEdit* passwordEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setEchoMode(QLineEdit::Password);
  // The length limit comes from the engine, so typing stops at the same maximum the engine
  // accepts.
  e->setMaxLength(admin::kMaxPasswordLength);
  return e;
}

QComboBox* questionBox(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(true);
  c->addItems(admin::passwordQuestions());
  // No question is preselected and the edit text starts blank, so the operator must choose or type
  // one.
  c->setCurrentIndex(-1);
  c->setEditText(QString());
  return c;
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name, const QString& text) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(true);
  return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  // With auto-default off, a focused button does not become the default, so Enter in a field does
  // not press it.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

void restrictToPasswordChars(QLineEdit* edit) {
  // The filter is parented to the edit and is deleted with it.
  edit->installEventFilter(new PasswordKeyFilter(edit));
}

// ---------------------------------------------------------------- TfrmEditUser

TfrmEditUser::TfrmEditUser(data::Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
  setObjectName(QStringLiteral("TfrmEditUser"));
  setWindowTitle(QStringLiteral("新增操作员"));

  edtEmp_ = new QLineEdit(this);
  edtEmp_->setObjectName(QStringLiteral("edtEmp"));
  edtEmp_->setReadOnly(true);
  edtEmp_->setPlaceholderText(QStringLiteral("选择操作员"));
  btnEmp_ = new QToolButton(this);
  btnEmp_->setObjectName(QStringLiteral("btnEmp"));
  btnEmp_->setText(QStringLiteral("..."));
  edtPwd1_ = passwordEdit(this, "edtPwd1");
  edtPwd2_ = passwordEdit(this, "edtPwd2");
  restrictToPasswordChars(edtPwd1_);
  restrictToPasswordChars(edtPwd2_);
  cbbWen_ = questionBox(this, "cbbWen");
  edtTi_ = new QLineEdit(this);
  edtTi_->setObjectName(QStringLiteral("edtTi"));
  cbbState_ = new QComboBox(this);
  cbbState_->setObjectName(QStringLiteral("cbbState"));
  cbbState_->addItems({kUse, kStop});
  // The dialog's eventFilter below swallows typing on this box.
  cbbState_->installEventFilter(this);  // a choice from the list only
  mmNote_ = new QPlainTextEdit(this);
  mmNote_->setObjectName(QStringLiteral("mmNote"));
  mmNote_->setFixedHeight(70);
  connect(mmNote_, &QPlainTextEdit::textChanged, this, [this] {
    const QString t = mmNote_->toPlainText();
    // Cuts the note to kMaxNoteLength characters. The resulting textChanged sees a text within the
    // limit and stops there.
    if (t.size() > admin::kMaxNoteLength) mmNote_->setPlainText(t.left(admin::kMaxNoteLength));
  });
  btnSave_ = button(this, "btnSave", QStringLiteral("保存(&S)"));
  btnClose_ = button(this, "btnClose", QStringLiteral("退出(&E)"));

  auto* empRow = new QHBoxLayout;
  empRow->setContentsMargins(0, 0, 0, 0);
  empRow->addWidget(edtEmp_);
  empRow->addWidget(btnEmp_);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("选择操作员"), empRow);
  form->addRow(QStringLiteral("输入密码 "), edtPwd1_);
  form->addRow(QStringLiteral("再次输入密码"), edtPwd2_);
  form->addRow(QStringLiteral("提示问题 "), cbbWen_);
  form->addRow(QStringLiteral("问题答案"), edtTi_);
  form->addRow(QStringLiteral("使用状态 "), cbbState_);
  form->addRow(QStringLiteral("用户描述 "), mmNote_);
  auto* hint = new QLabel(QStringLiteral("提示：提示问题、问题答案用于找回密码"), this);
  hint->setStyleSheet(QStringLiteral("color: #c0392b;"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSave_);
  buttons->addWidget(btnClose_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(hint);
  layout->addLayout(buttons);
  resize(400, 360);

  connect(btnEmp_, &QToolButton::clicked, this, &TfrmEditUser::chooseEmployee);
  connect(btnSave_, &QPushButton::clicked, this, &TfrmEditUser::save);
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmEditUser::eventFilter(QObject* watched, QEvent* event) {
  // All keys except Tab, Backtab, Return and Enter are dropped, so letters and arrows cannot
  // change the state; it is chosen from the list with the mouse.
  if (watched == cbbState_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Return &&
        key != Qt::Key_Enter)
      return true;
  }
  return TfrmBase::eventFilter(watched, event);
}

// Resets the mode flags and every field, with the state back to index 0, in use.
void TfrmEditUser::prepareAdd() {
  adding_ = true;
  saved_ = false;
  setWindowTitle(QStringLiteral("新增操作员"));
  code_.clear();
  edtEmp_->clear();
  edtPwd1_->clear();
  edtPwd2_->clear();
  cbbWen_->setEditText(QString());
  edtTi_->clear();
  cbbState_->setCurrentIndex(0);
  mmNote_->clear();
}

bool TfrmEditUser::prepareEdit(const QString& userCode) {
  adding_ = false;
  saved_ = false;
  setWindowTitle(QStringLiteral("修改操作员"));
  const admin::OperatorRow row = admin::loadOperator(dm_, userCode);
  // An empty code from loadOperator is treated as operator not found, and the dialog is not shown.
  if (row.code.isEmpty()) {
    ShowWarning(admin::msg::kNoSuchOperator);
    return false;
  }
  code_ = row.code;
  edtEmp_->setText(row.name);
  // The stored password and answer are hashes: the fields stay empty and an
  // empty field keeps them.
  edtPwd1_->clear();
  edtPwd2_->clear();
  edtPwd1_->setPlaceholderText(QStringLiteral("不修改请留空"));
  edtPwd2_->setPlaceholderText(QStringLiteral("不修改请留空"));
  cbbWen_->setEditText(row.question);
  edtTi_->clear();
  edtTi_->setPlaceholderText(QStringLiteral("不修改请留空"));
  // Index 0 is kUse and index 1 is kStop.
  cbbState_->setCurrentIndex(row.inUse ? 0 : 1);
  mmNote_->setPlainText(row.note);
  return true;
}

// saved_ is reset in prepareAdd and becomes true only in save, so closing without saving returns
// false.
bool TfrmEditUser::AddUser() {
  prepareAdd();
  runModal(*this);
  return saved_;
}

bool TfrmEditUser::EditUser(const QString& userCode) {
  if (!prepareEdit(userCode)) return false;
  runModal(*this);
  return saved_;
}

void TfrmEditUser::chooseEmployee() {
  // A cancelled pick gives an empty result and leaves the fields unchanged.
  if (const auto e = TfrmSelectEmp::pick(dm_, this)) {
    // Editing keeps the operator's code: only the name changes.
    setEmployee(adding_ ? e->code : code_, e->name);
  }
}

void TfrmEditUser::setEmployee(const QString& code, const QString& name) {
  // When editing, the code passed in is ignored and code_ keeps the loaded operator's code.
  if (adding_) code_ = code.trimmed();
  edtEmp_->setText(name.trimmed());
}

void TfrmEditUser::save() {
  admin::OperatorInput in;
  in.code = code_;
  in.name = edtEmp_->text();
  in.password = edtPwd1_->text();
  in.password2 = edtPwd2_->text();
  in.question = cbbWen_->currentText();
  in.answer = edtTi_->text();
  // Index -1, meaning nothing is chosen, is reported as no state chosen. Any text other than kStop
  // counts as in use.
  in.stateChosen = cbbState_->currentIndex() >= 0;
  in.inUse = cbbState_->currentText() != kStop;
  in.note = mmNote_->toPlainText();
  try {
    // The current operator's code is passed alongside the input to both the add and edit calls.
    if (adding_)
      admin::addOperator(dm_, dm_.CurUserCode(), in);
    else
      admin::editOperator(dm_, dm_.CurUserCode(), in);
  } catch (const admin::OperatorRefused& e) {
    ShowWarning(e.message());
    namespace m = admin::msg;
    const QString& t = e.message();
    // Refusals that match none of the messages below send focus back to the employee chooser
    // button.
    QWidget* focus = btnEmp_;
    if (t == m::kQuestionEmpty)
      focus = cbbWen_;
    else if (t == m::kAnswerEmpty)
      focus = edtTi_;
    else if (t == m::kPasswordsDiffer || t == m::kBadPasswordChar)
      focus = edtPwd1_;
    else if (t == m::kStateEmpty || t == m::kAdminStop)
      focus = cbbState_;
    focus->setFocus();
    return;
  } catch (const std::exception& e) {
    // Failures other than refusals leave the dialog open and saved_ false; only adding also shows
    // the error text.
    if (adding_) {
      ShowInfo(errorText(e, QStringLiteral("错误信息:")));
      ShowError(QStringLiteral("添加用户失败，请关闭该窗口重试。"));
    } else {
      ShowError(QStringLiteral("修改用户失败，请关闭该窗口重试"));
    }
    return;
  }
  saved_ = true;
  ShowInfo(adding_ ? QStringLiteral("添加操作员成功，请返回操作员管理界面分配权限。")
                   : QStringLiteral("修改用户成功，请您记住该用户的新信息。"));
  accept();
}

// ---------------------------------------------------------------- TfrmModPWD

TfrmModPWD::TfrmModPWD(data::Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
  setObjectName(QStringLiteral("TfrmModPWD"));
  setWindowTitle(QStringLiteral("修改当前用户密码"));
  edtUser_ = readOnlyEdit(this, "edtUser", dm.CurUserName());
  edtOld_ = passwordEdit(this, "edtOld");
  edtNew1_ = passwordEdit(this, "edtNew1");
  edtNew2_ = passwordEdit(this, "edtNew2");
  restrictToPasswordChars(edtNew1_);
  restrictToPasswordChars(edtNew2_);
  btnSave_ = button(this, "btnSave", QStringLiteral("保存(&S)"));
  auto* btnClose = button(this, "btnClose", QStringLiteral("关闭(&C)"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("当前操作员"), edtUser_);
  form->addRow(QStringLiteral("旧密码"), edtOld_);
  form->addRow(QStringLiteral("输入新密码"), edtNew1_);
  form->addRow(QStringLiteral("再次输入新密码"), edtNew2_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSave_);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  connect(btnSave_, &QPushButton::clicked, this, &TfrmModPWD::save);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmModPWD::save() {
  try {
    admin::changeOwnPassword(dm_, dm_.CurUserCode(), edtOld_->text(), edtNew1_->text(),
                             edtNew2_->text());
  } catch (const admin::OperatorRefused& e) {
    ShowWarning(e.message());
    (e.message() == admin::msg::kOldPasswordWrong ? edtOld_ : edtNew1_)->setFocus();
    return;
  } catch (const std::exception& e) {
    ShowError(errorText(e, QStringLiteral("修改失败，错误信息：")));
    return;
  }
  ShowInfo(QStringLiteral("已成功修改当前用户密码，请您记住新密码。"));
  accept();
}

// ---------------------------------------------------------------- TfrmModWenTi

TfrmModWenTi::TfrmModWenTi(data::Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
  setObjectName(QStringLiteral("TfrmModWenTi"));
  setWindowTitle(QStringLiteral("修改当前操作员的密码提示问题"));
  edtUser_ = readOnlyEdit(this, "edtUser", dm.CurUserName());
  edtPwd_ = passwordEdit(this, "edtPwd");
  cbbOldWen_ = questionBox(this, "cbbOldWen");
  edtOldTi_ = new QLineEdit(this);
  edtOldTi_->setObjectName(QStringLiteral("edtOldTi"));
  cbbNewWen_ = questionBox(this, "cbbNewWen");
  edtNewTi_ = new QLineEdit(this);
  edtNewTi_->setObjectName(QStringLiteral("edtNewTi"));
  btnOk_ = button(this, "btnOk", QStringLiteral("确定(&Y)"));
  auto* btnCancel = button(this, "btnCancel", QStringLiteral("取消(&C)"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("当前操作员"), edtUser_);
  form->addRow(QStringLiteral("操作员密码"), edtPwd_);
  form->addRow(QStringLiteral("旧的密码问题"), cbbOldWen_);
  form->addRow(QStringLiteral("旧的密码答案"), edtOldTi_);
  form->addRow(QStringLiteral("新的密码问题 "), cbbNewWen_);
  form->addRow(QStringLiteral("新的密码答案"), edtNewTi_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk_);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  try {
    // Prefills the stored question. If loading fails, the box stays blank for the operator to
    // type.
    cbbOldWen_->setEditText(admin::ownQuestion(dm, dm.CurUserCode()));
  } catch (const std::exception&) {
    // the operator types it then
  }
  connect(btnOk_, &QPushButton::clicked, this, &TfrmModWenTi::save);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Every check is left to changeOwnQuestion. A refusal or other error keeps the dialog open; only
// success closes it.
void TfrmModWenTi::save() {
  try {
    admin::changeOwnQuestion(dm_, dm_.CurUserCode(), edtPwd_->text(), cbbOldWen_->currentText(),
                             edtOldTi_->text(), cbbNewWen_->currentText(), edtNewTi_->text());
  } catch (const admin::OperatorRefused& e) {
    ShowWarning(e.message());
    return;
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    return;
  }
  ShowInfo(QStringLiteral("新的密码提示问题修改成功，请您记住新的内容。"));
  accept();
}

}  // namespace qm::ui
