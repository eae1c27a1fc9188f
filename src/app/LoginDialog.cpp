/*
 * Builds the login window and its operator name box. The box gets its names from a callback that
 * the dialog wires to the data module's active operator names. It refills the list each time the
 * popup opens, and ordinary keys open the list instead of typing. The dialog starts with the last
 * login user as its only entry and focuses the password. The login button asks the data module to
 * log in and sets canLogin_ before accept(); the exit button clears canLogin_ and rejects.
 * Database errors are shown and leave the dialog open.
 */
#include "app/LoginDialog.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/GetPasswordDialog.h"
#include "ui/Messages.h"
#include "engine/data/Tdm.h"

namespace qm::ui {

OperatorNameBox::OperatorNameBox(std::function<QStringList()> names, QWidget* parent)
    : QComboBox(parent), names_(std::move(names)) {
  setEditable(false);
}

void OperatorNameBox::reload() {
  // The current text is read before clear(), because clear() resets it.
  const QString current = currentText();
  QStringList names;
  // A DbError returns before clear(), so the old list and selection stay as they were.
  try {
    names = names_ ? names_() : QStringList();
  } catch (const db::DbError& e) {
    ShowError(e.text());
    return;
  }
  clear();
  addItems(names);
  // When the previous name is no longer offered, index -1 leaves the box empty, and login() then
  // refuses the empty name.
  setCurrentIndex(findText(current));  // -1 (empty) when no longer offered
}

void OperatorNameBox::showPopup() {
  reload();
  QComboBox::showPopup();
}

// Navigation and confirm keys keep their default handling, and so do Ctrl and Alt combinations,
// which keeps the button mnemonics working. Any other key opens the list and is swallowed, so
// nothing can be typed or searched.
void OperatorNameBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      QComboBox::keyPressEvent(event);
      return;
    default:
      if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QComboBox::keyPressEvent(event);
        return;
      }
      showPopup();
      event->accept();
  }
}

TfrmLogin::TfrmLogin(data::Tdm& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("TfrmLogin"));
  setWindowTitle(QStringLiteral("系统登陆"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  cbbName_ = new OperatorNameBox([this] { return dm_.activeOperatorNames(); }, this);
  cbbName_->setObjectName(QStringLiteral("cbbName"));
  // This single entry is shown until the first popup replaces it with the active names; the name
  // survives only if it is among them.
  cbbName_->addItem(dm_.settings().LastLoginUser.trimmed());
  cbbName_->setCurrentIndex(0);

  edtPassWord_ = new QLineEdit(this);
  edtPassWord_->setObjectName(QStringLiteral("edtPassWord"));
  edtPassWord_->setMaxLength(20);
  edtPassWord_->setEchoMode(QLineEdit::Password);
  edtPassWord_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));

  label1_ = new QLabel(QStringLiteral("初次使用密码为空，请直接点击登陆！"), this);
  label1_->setObjectName(QStringLiteral("Label1"));
  label2_ = new QLabel(QStringLiteral("<a href=\"#\">找回密码</a>"), this);
  label2_->setObjectName(QStringLiteral("Label2"));
  label2_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(label2_, &QLabel::linkActivated, this, [this] { findPassword(); });

  btnLogin_ = new QPushButton(QStringLiteral("登 陆(&L)"), this);
  btnLogin_->setObjectName(QStringLiteral("btnLogin"));
  btnLogin_->setDefault(true);
  bitBtn2_ = new QPushButton(QStringLiteral("退 出(&C)"), this);
  bitBtn2_->setObjectName(QStringLiteral("BitBtn2"));
  bitBtn2_->setAutoDefault(false);
  connect(btnLogin_, &QPushButton::clicked, this, [this] { login(); });
  // The exit button clears canLogin_ before rejecting, so CanLogin() is false even after an
  // earlier attempt.
  connect(bitBtn2_, &QPushButton::clicked, this, [this] {
    canLogin_ = false;
    reject();
  });

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("操作员"), cbbName_);
  form->addRow(QStringLiteral("密    码"), edtPassWord_);
  auto* hints = new QHBoxLayout;
  hints->addWidget(label1_);
  hints->addStretch();
  hints->addWidget(label2_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnLogin_);
  buttons->addWidget(bitBtn2_);
  auto* root = new QVBoxLayout(this);
  root->addLayout(form);
  root->addLayout(hints);
  root->addLayout(buttons);
  root->setSizeConstraint(QLayout::SetFixedSize);  // no resize
}

void TfrmLogin::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centres the dialog on the primary screen's available area; this is skipped when there is no
  // primary screen. Focus goes to the password because the name is already filled in.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  edtPassWord_->setFocus();
}

void TfrmLogin::login() {
  const QString name = cbbName_->currentText().trimmed();
  // A blank name, for example one dropped by reload(), gets a message and opens the list.
  if (name.isEmpty()) {
    ShowInfo(QStringLiteral("操作员名称不能为空。"), kTitleInfo);
    cbbName_->showPopup();
    return;
  }
  bool ok = false;
  try {
    // The scope ends with the try block, so the progress display is gone before any message box on
    // success, failure or error.
    ProgressScope progress(QStringLiteral("正在登入系统..."));
    ok = dm_.login(name, edtPassWord_->text());
  } catch (const db::DbError& e) {
    ShowError(e.text());
    return;
  }
  if (ok) {
    canLogin_ = true;
    accept();
    return;
  }
  // Wrong credentials keep the dialog open and select the password for retyping.
  ShowInfo(QStringLiteral("操作员或密码不正确。"), kTitleInfo);
  edtPassWord_->selectAll();
  edtPassWord_->setFocus();
}

void TfrmLogin::findPassword() {
  // Runs the recovery dialog modally; its result is not used and the login dialog stays as it was.
  TfrmGetPassWord dlg(dm_, this);
  dlg.exec();
}

}  // namespace qm::ui
