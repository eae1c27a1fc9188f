/*
 * Lets an operator reset a forgotten password. Entering a name looks up its stored hint question
 * through Tdm; the answer and the new password typed twice are then submitted to
 * resetForgottenPassword. Enter moves from field to field and submits from the last one, because
 * neither button is a default. Fields are checked in order before the engine is called. A database
 * error shows as an error and a wrong answer as a warning, and the dialog stays open after a
 * successful reset.
 */
#include "app/GetPasswordDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Messages.h"
#include "engine/data/Tdm.h"

namespace qm::ui {

namespace {
// Creates a named line edit. Secret fields are masked and capped at 20 characters.
QLineEdit* edit(QWidget* parent, const char* name, bool secret = false) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  if (secret) {
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(20);  // as the login's password field
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  }
  return e;
}
}  // namespace

TfrmGetPassWord::TfrmGetPassWord(data::Tdm& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("TfrmGetPassWord"));
  setWindowTitle(QStringLiteral("找回密码"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  edtUserCode_ = edit(this, "edtUserCode");
  edtWen_ = edit(this, "edtWen");
  edtTi_ = edit(this, "edtTi");
  edtNewPassWord_ = edit(this, "edtNewPassWord", true);
  edtNewPassWord2_ = edit(this, "edtNewPassWord2", true);
  btnOK_ = new QPushButton(QStringLiteral("提交(&Y)"), this);
  btnOK_->setObjectName(QStringLiteral("btnOK"));
  btnClose_ = new QPushButton(QStringLiteral("关闭(&C)"), this);
  btnClose_->setObjectName(QStringLiteral("btnClose"));
  // Enter is handled per field below, never by a default button.
  for (QPushButton* b : {btnOK_, btnClose_}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }

  // The question is looked up whenever editing of the name ends, by Enter or by leaving the field.
  connect(edtUserCode_, &QLineEdit::editingFinished, this, [this] { fillQuestion(); });
  // Enter skips the question field, since the lookup has just filled it. The field remains
  // editable.
  connect(edtUserCode_, &QLineEdit::returnPressed, this, [this] { edtTi_->setFocus(); });
  connect(edtWen_, &QLineEdit::returnPressed, this, [this] { edtTi_->setFocus(); });
  connect(edtTi_, &QLineEdit::returnPressed, this, [this] { edtNewPassWord_->setFocus(); });
  connect(edtNewPassWord_, &QLineEdit::returnPressed, this,
          [this] { edtNewPassWord2_->setFocus(); });
  connect(edtNewPassWord2_, &QLineEdit::returnPressed, this, [this] { submit(); });
  connect(btnOK_, &QPushButton::clicked, this, [this] { submit(); });
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("操作员名称"), edtUserCode_);
  form->addRow(QStringLiteral("密码提示问题"), edtWen_);
  form->addRow(QStringLiteral("密码提示答案"), edtTi_);
  form->addRow(QStringLiteral("新密码"), edtNewPassWord_);
  form->addRow(QStringLiteral("确认新密码"), edtNewPassWord2_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK_);
  buttons->addWidget(btnClose_);
  auto* root = new QVBoxLayout(this);
  root->addLayout(form);
  root->addLayout(buttons);
  root->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmGetPassWord::fillQuestion() {
  const QString name = edtUserCode_->text().trimmed();
  // A blank name triggers no lookup and leaves any question already shown in place.
  if (name.isEmpty()) return;
  try {
    // A name with no stored question leaves the question field unchanged.
    if (const auto question = dm_.passwordQuestion(name)) edtWen_->setText(*question);
  } catch (const db::DbError& e) {
    ShowError(e.text());
  }
}

void TfrmGetPassWord::submit() {
  // Warns, moves the cursor to the offending field, and is returned from submit() to stop the
  // checks.
  const auto refuse = [](const QString& text, QLineEdit* field) {
    ShowWarning(text, kTitleWarning);
    field->setFocus();
  };
  if (edtUserCode_->text().trimmed().isEmpty())
    return refuse(QStringLiteral("请输入操作员。"), edtUserCode_);
  if (edtWen_->text().trimmed().isEmpty())
    return refuse(QStringLiteral("请输入密码提示问题。"), edtWen_);
  if (edtTi_->text().trimmed().isEmpty())
    return refuse(QStringLiteral("请输入密码提示答案。"), edtTi_);
  // On a mismatch the confirmation is cleared and focus goes back to the first new-password field.
  if (edtNewPassWord_->text().trimmed() != edtNewPassWord2_->text().trimmed()) {
    edtNewPassWord2_->clear();
    return refuse(QStringLiteral("两次输入的新密码不一致，请重新输入。"), edtNewPassWord_);
  }
  data::RecoveryResult result;
  try {
    // The texts are passed as typed; trimming was only used for the checks above.
    result = dm_.resetForgottenPassword(edtUserCode_->text(), edtWen_->text(), edtTi_->text(),
                                        edtNewPassWord_->text());
  } catch (const db::DbError& e) {
    ShowError(QStringLiteral("找回失败：") + e.text());
    return;
  }
  if (result == data::RecoveryResult::NoMatch) {
    ShowWarning(QStringLiteral("密码找回失败，请正确填入您的信息。"), kTitleWarning);
    return;
  }
  // Only the password fields are cleared; the name, question and answer stay in place.
  edtNewPassWord_->clear();
  edtNewPassWord2_->clear();
  ShowInfo(QStringLiteral("恭喜您！密码已重置成功，请记住您的新密码。"), kTitleInfo);
}

}  // namespace qm::ui
