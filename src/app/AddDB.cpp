/*
 * Collects a name and a description for a new account set. On 确定, these go to createAccountSet
 * together with the application directory and default password the caller passed in. The result's
 * message is shown in the box of its severity. A result that points at the name field keeps the
 * dialog open; any other result closes it, and created() reports whether creation succeeded.
 */
#include "app/AddDB.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AccountSetMessages.h"

namespace qm::ui {

TfrmAddDB::TfrmAddDB(const QString& appDir, const QString& defaultPassword, QWidget* parent)
    : TfrmBase(parent),
      appDir_(appDir),
      defaultPassword_(defaultPassword),
      edtName_(new QLineEdit(this)),
      mmNote_(new QPlainTextEdit(this)),
      btnOK_(new QPushButton(QStringLiteral("确定(&Y)"), this)),
      btnCancel_(new QPushButton(QStringLiteral("取消(&C)"), this)) {
  setObjectName(QStringLiteral("TfrmAddDB"));
  setWindowTitle(QStringLiteral("新建账套"));
  edtName_->setObjectName(QStringLiteral("edtName"));
  edtName_->setMaxLength(100);
  mmNote_->setObjectName(QStringLiteral("mmNote"));
  // Tab leaves the description field instead of inserting a tab character.
  mmNote_->setTabChangesFocus(true);
  btnOK_->setObjectName(QStringLiteral("btnOK"));
  btnCancel_->setObjectName(QStringLiteral("btnCancel"));
  btnOK_->setDefault(true);

  auto* nameLabel = new QLabel(QStringLiteral("账套名称："), this);
  nameLabel->setBuddy(edtName_);
  auto* noteLabel = new QLabel(QStringLiteral("账套说明："), this);
  noteLabel->setBuddy(mmNote_);

  auto* fields = new QFormLayout;
  fields->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
  fields->addRow(nameLabel, edtName_);
  fields->addRow(noteLabel, mmNote_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK_);
  buttons->addWidget(btnCancel_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 12);
  layout->addLayout(fields);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  resize(380, 230);

  connect(btnOK_, &QPushButton::clicked, this, &TfrmAddDB::confirm);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAddDB::confirm() {
  const data::AccountSetResult r =
      data::createAccountSet(appDir_, edtName_->text(), mmNote_->toPlainText(), defaultPassword_);
  showAccountSetResult(r);
  // Returning before created_ and accept() is what keeps the dialog open for a refused name.
  if (r.focus == data::FocusField::Name) {
    // A refused name: the operator corrects it in the open dialog.
    edtName_->setFocus();
    edtName_->selectAll();
    return;
  }
  // A failure that does not point at the name still closes the dialog, with created() left false.
  created_ = r.ok;
  accept();
}

}  // namespace qm::ui
