/*
 * Builds the two modal dialogs that edit the server connection settings and write them back
 * through saveSettings. TfrmNetConfig fills its fields from the ini file in load. It lets the
 * operator show or hide the lower block of user, port and password, checks three required fields
 * in save, and writes all four Servercfg keys in one call. TfrmYunConfig shows and saves the
 * single key UKEY. Both report success with the same restart message and close with accept, so the
 * show functions return true only after a successful write.
 */
#include "admin/ServerConfigDialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ui/Messages.h"
#include "engine/common/AppPaths.h"
#include "engine/common/IniFile.h"
#include "engine/common/SysSet.h"
#include "engine/common/SaveSettings.h"

namespace qm::ui {

namespace {

// Section holding the connection keys that load reads and both save methods write.
const QString kServercfg = QStringLiteral("Servercfg");
const QString kSaved = QStringLiteral("服务器配置信息保存成功，请重新启动本软件。");

// Header strip shared by both dialogs; the object name lets the style sheet reach only this label,
// so the gradient and the white bold text do not spread to the dialog's other labels.
QLabel* banner(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("lblHeader"));
  label->setFixedHeight(56);
  label->setContentsMargins(16, 0, 16, 0);
  label->setStyleSheet(QStringLiteral(
      "QLabel#lblHeader { color: white; font-size: 15pt; font-weight: bold;"
      " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f5fa8, stop:1 #4f95d8); }"));
  return label;
}

// Writes the keys together (one atomic write of the file); a failure is shown
// and nothing is written.
bool saveAll(const QString& appDir, const QList<QPair<QString, QString>>& values) {
  QString error;
  // When this returns false the caller returns without accept, so the dialog stays open for
  // another try.
  if (saveSettings(appDir, values, &error)) return true;
  ShowError(error);
  return false;
}

}  // namespace

TfrmNetConfig::TfrmNetConfig(const QString& appDir, QWidget* parent)
    : TfrmBase(parent),
      appDir_(appDir),
      edtIP_(new QLineEdit(this)),
      btnLan_(new QRadioButton(QStringLiteral("局域网服务器"), this)),
      edtName_(new QLineEdit(this)),
      edtPort_(new QLineEdit(this)),
      edtPwd_(new QLineEdit(this)),
      btnSave_(new QPushButton(QStringLiteral("保存(&Y)"), this)),
      btnCancel_(new QPushButton(QStringLiteral("取消(&C)"), this)),
      btnMore_(new QPushButton(QStringLiteral("更多(&M)..."), this)),
      moreFields_(new QWidget(this)) {
  setObjectName(QStringLiteral("TfrmNetConfig"));
  setWindowTitle(QStringLiteral("服务器配置程序"));
  edtIP_->setObjectName(QStringLiteral("edtIP"));
  btnLan_->setObjectName(QStringLiteral("btnLan"));
  // The only connection type offered; save ignores the click while it is unchecked.
  btnLan_->setChecked(true);
  edtName_->setObjectName(QStringLiteral("edtName"));
  edtPort_->setObjectName(QStringLiteral("edtPort"));
  // Allows up to five digits or nothing while typing; an empty port passes the validator and is
  // caught in save.
  edtPort_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edtPort_));
  edtPwd_->setObjectName(QStringLiteral("edtPwd"));
  edtPwd_->setEchoMode(QLineEdit::Password);
  edtPwd_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
  btnSave_->setObjectName(QStringLiteral("btnSave"));
  btnSave_->setDefault(true);
  btnCancel_->setObjectName(QStringLiteral("btnCancel"));
  btnMore_->setObjectName(QStringLiteral("btnMore"));

  auto* ipLabel = new QLabel(QStringLiteral("请输入服务器端电脑的IP地址或计算机名称"), this);
  ipLabel->setBuddy(edtIP_);

  auto* more = new QFormLayout(moreFields_);
  more->setContentsMargins(0, 0, 0, 0);
  more->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  more->addRow(QStringLiteral("数据库用户名："), edtName_);
  more->addRow(QStringLiteral("服务器端口号："), edtPort_);
  more->addRow(QStringLiteral("SA用户密码："), edtPwd_);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnMore_);
  buttons->addStretch();
  buttons->addWidget(btnSave_);
  buttons->addWidget(btnCancel_);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(20, 12, 20, 12);
  body->setSpacing(8);
  body->addWidget(ipLabel);
  body->addWidget(edtIP_);
  body->addWidget(btnLan_);
  body->addLayout(buttons);
  body->addSpacing(8);
  body->addWidget(moreFields_);
  body->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(banner(QStringLiteral("服务器配置"), this));
  layout->addLayout(body);

  setFixedWidth(420);
  // Starts collapsed; load runs afterwards and still fills the hidden fields, so their stored
  // values are saved even if the block is never opened.
  setExpanded(false);
  load();

  connect(btnSave_, &QPushButton::clicked, this, &TfrmNetConfig::save);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnMore_, &QPushButton::clicked, this, [this] { setExpanded(!expanded_); });
}

void TfrmNetConfig::setExpanded(bool expanded) {
  expanded_ = expanded;
  moreFields_->setVisible(expanded);
  // The height is fixed, not resized, so the window grows and shrinks by exactly 446 - 285 = 161
  // pixels with the lower block.
  setFixedHeight(expanded ? kLargeHeight : kSmallHeight);
}

void TfrmNetConfig::load() {
  const IniDocument ini = IniFile(AppPaths(appDir_).iniPath()).load();
  // Fallback shown when Servercfg has no PWD: SysSet's DefaultDBPassword, itself defaulting to the
  // built-in settings for appDir.
  const QString defaultPassword =
      ini.readString(QStringLiteral("SysSet"), QStringLiteral("DefaultDBPassword"),
                     defaultSettings(appDir_).DefaultDBPassword);
  const auto value = [&](const QString& key, const QString& proposed) {
    // hasKey rather than an empty default: a key that is present but empty stays empty instead of
    // taking the proposed value.
    return ini.hasKey(kServercfg, key) ? ini.readString(kServercfg, key) : proposed;
  };
  edtPort_->setText(value(QStringLiteral("ServerPort"), QStringLiteral("9296")));
  edtName_->setText(value(QStringLiteral("LoginNetName"), QStringLiteral("sa")));
  // PWD is stored as Base64 and decoded for display; the fallback password is shown as it is, not
  // decoded.
  edtPwd_->setText(ini.hasKey(kServercfg, QStringLiteral("PWD"))
                       ? DecodeBase64Text(ini.readString(kServercfg, QStringLiteral("PWD")))
                       : defaultPassword);
  edtIP_->setText(value(QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1")));
}

void TfrmNetConfig::save() {
  if (!btnLan_->isChecked()) return;
  const auto refuse = [this](const QString& text, QLineEdit* field) {
    ShowWarning(text);
    // Every field but the IP sits in the collapsible block, so the block is opened first;
    // otherwise focus would land on a hidden widget.
    if (field != edtIP_ && !expanded_) setExpanded(true);  // the field is in the lower part
    field->setFocus();
    field->selectAll();
  };
  const QString ip = edtIP_->text().trimmed();
  const QString port = edtPort_->text().trimmed();
  const QString user = edtName_->text().trimmed();
  // Checks run in the order IP, port, user; only the first empty one is reported, and nothing is
  // written.
  if (ip.isEmpty()) return refuse(QStringLiteral("服务器名或IP地址不能为空。"), edtIP_);
  if (port.isEmpty()) return refuse(QStringLiteral("请输入服务器端口号。"), edtPort_);
  if (user.isEmpty())
    return refuse(QStringLiteral("数据库用户名不能为空。默认为：SYSDBA"), edtName_);
  // The trimmed password is Base64-encoded before writing and may be empty; all four keys go in
  // one call, so a failure changes none of them.
  if (!saveAll(appDir_, {{QStringLiteral("ServerIP"), ip},
                         {QStringLiteral("ServerPort"), port},
                         {QStringLiteral("LoginNetName"), user},
                         {QStringLiteral("PWD"), EncodeBase64Text(edtPwd_->text().trimmed())}}))
    return;
  ShowInfo(kSaved);
  accept();
}

TfrmYunConfig::TfrmYunConfig(const QString& appDir, QWidget* parent)
    : TfrmBase(parent),
      appDir_(appDir),
      Memo1_(new QPlainTextEdit(this)),
      btnSave_(new QPushButton(QStringLiteral("保存配置"), this)) {
  setObjectName(QStringLiteral("TfrmYunConfig"));
  setWindowTitle(QStringLiteral("云端服务器配置"));
  Memo1_->setObjectName(QStringLiteral("Memo1"));
  // Tab moves focus out of the memo instead of putting a tab character into the key.
  Memo1_->setTabChangesFocus(true);
  btnSave_->setObjectName(QStringLiteral("btnSave"));
  btnSave_->setDefault(true);

  auto* label = new QLabel(QStringLiteral("请输入服务商提供的云端服务器密匙："), this);
  label->setBuddy(Memo1_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSave_);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(20, 12, 20, 12);
  body->setSpacing(8);
  body->addWidget(label);
  body->addWidget(Memo1_);
  body->addLayout(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(banner(QStringLiteral("云端服务器配置"), this));
  layout->addLayout(body);
  resize(440, 300);

  // A missing UKEY shows an empty memo.
  Memo1_->setPlainText(
      IniFile(AppPaths(appDir_).iniPath()).readString(kServercfg, QStringLiteral("UKEY")));

  connect(btnSave_, &QPushButton::clicked, this, &TfrmYunConfig::save);
}

void TfrmYunConfig::save() {
  QString key = Memo1_->toPlainText();
  // Whitespace-only input counts as empty; nothing is written and the dialog stays open.
  if (key.trimmed().isEmpty()) {
    ShowInfo(QStringLiteral("请输入密匙。"));
    Memo1_->setFocus();
    return;
  }
  // Every kind of line break is removed, so a key pasted over lines, e.g. "AB\r\nCD", is stored as
  // "ABCD" on one ini line; inner spaces are kept and only the ends are trimmed next.
  key.remove(u'\r').remove(u'\n').remove(QChar::LineSeparator).remove(QChar::ParagraphSeparator);
  if (!saveAll(appDir_, {{QStringLiteral("UKEY"), key.trimmed()}})) return;
  ShowInfo(kSaved);
  accept();
}

bool showNetConfigDialog(QWidget* parent, const QString& appDir) {
  // The dialog lives on the stack only for exec; exec returns Accepted only when save reached
  // accept, and cancel or closing the window gives false.
  TfrmNetConfig dialog(appDir, parent);
  return dialog.exec() == QDialog::Accepted;
}

bool showYunConfigDialog(QWidget* parent, const QString& appDir) {
  TfrmYunConfig dialog(appDir, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace qm::ui
