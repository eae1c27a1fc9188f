/*
 * Builds the borderless exit dialog and records the choice in fisClose_. 直接退出 and 备份退出 set it and
 * accept; X, Escape and any other rejection clear it through the reject override. 备份退出 runs the
 * backup callback given at construction, disabling every button and showing the label and bar
 * while the callback's progress reports move the bar. The dialog is accepted after the backup
 * whether it completed or threw, and backupRan() is true only when it completed.
 */
#include "app/CloseDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Messages.h"

namespace qm::ui {

namespace {

// A coloured button for the two main choices: hover is 12% lighter and pressed 15% darker than the
// given colour, and the disabled state is grey.
QPushButton* bigButton(const QString& text, const QString& name, const QString& colour,
                       QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setMinimumSize(180, 80);
  QFont f = b->font();
  f.setPointSizeF(f.pointSizeF() * 1.4);
  f.setBold(true);
  b->setFont(f);
  b->setStyleSheet(
      QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: "
                     "8px; padding: 8px 18px; }"
                     "QPushButton:hover { background: %2; }"
                     "QPushButton:pressed { background: %3; }"
                     "QPushButton:disabled { background: #c9ced6; color: #f4f5f7; }")
          .arg(colour, QColor(colour).lighter(112).name(), QColor(colour).darker(115).name()));
  return b;
}

}  // namespace

TfrmClose::TfrmClose(QWidget* parent, BackupRunner backup)
    : TfrmBase(parent), backup_(std::move(backup)) {
  setObjectName(QStringLiteral("TfrmClose"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setWindowTitle(QStringLiteral("退出系统"));
  setAttribute(Qt::WA_StyledBackground);
  // Qt style sheets write a namespaced class with "--" in place of "::". WA_StyledBackground lets
  // the white background and border be painted on this top-level widget.
  setStyleSheet(QStringLiteral(
      "qm--ui--TfrmClose { background: white; border: 1px solid #8fa6c4; border-radius: 6px; }"));

  btnCancel_ = new QPushButton(QStringLiteral("X"), this);
  btnCancel_->setObjectName(QStringLiteral("btnCancel"));
  btnCancel_->setFixedSize(28, 28);
  btnCancel_->setFlat(true);
  btnCancel_->setStyleSheet(QStringLiteral(
      "QPushButton { color: #5b6573; border: none; font-weight: bold; }"
      "QPushButton:hover { color: white; background: #e05a4e; border-radius: 4px; }"));

  auto* title = new QLabel(QStringLiteral("退出系统"), this);
  QFont tf = title->font();
  tf.setBold(true);
  tf.setPointSizeF(tf.pointSizeF() * 1.2);
  title->setFont(tf);

  btnExit_ = bigButton(QStringLiteral("直接退出"), QStringLiteral("btnExit"),
                       QStringLiteral("#2f80ed"), this);
  btnBackup_ = bigButton(QStringLiteral("备份退出"), QStringLiteral("btnBackup"),
                         QStringLiteral("#27ae60"), this);
  // Without a runner the button stays disabled and a hint explains why.
  btnBackup_->setEnabled(static_cast<bool>(backup_));
  if (!backup_) btnBackup_->setToolTip(QStringLiteral("备份功能将在以后的版本中提供"));

  lblBackup_ = new QLabel(QStringLiteral("正在备份...请不要执行任何操作"), this);
  lblBackup_->setObjectName(QStringLiteral("lblBackup"));
  lblBackup_->hide();
  pbBackup_ = new QProgressBar(this);
  pbBackup_->setObjectName(QStringLiteral("pbBackup"));
  pbBackup_->hide();

  auto* head = new QHBoxLayout;
  head->addWidget(title);
  head->addStretch();
  head->addWidget(btnCancel_);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(18);
  buttons->addWidget(btnExit_);
  buttons->addWidget(btnBackup_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 10, 10, 20);
  layout->addLayout(head);
  layout->addSpacing(8);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(8, 0, 8, 0);
  body->addLayout(buttons);
  body->addWidget(lblBackup_);
  body->addWidget(pbBackup_);
  layout->addLayout(body);

  connect(btnExit_, &QPushButton::clicked, this, &TfrmClose::onExit);
  connect(btnBackup_, &QPushButton::clicked, this, &TfrmClose::onBackupExit);
  connect(btnCancel_, &QPushButton::clicked, this, &TfrmClose::onCancel);
}

void TfrmClose::onExit() {
  fisClose_ = true;
  accept();
}

void TfrmClose::onCancel() { reject(); }

// Escape and the X button both arrive here, so staying in the program always clears fisClose_.
void TfrmClose::reject() {
  fisClose_ = false;
  TfrmBase::reject();
}

void TfrmClose::onBackupExit() {
  // Set first, so the program is to end even if the backup fails.
  fisClose_ = true;
  // Without a runner this behaves like 直接退出.
  if (!backup_) return accept();
  btnExit_->setEnabled(false);
  btnBackup_->setEnabled(false);
  btnCancel_->setEnabled(false);
  lblBackup_->show();
  // Range 0..0 shows a busy bar until the first report with a known total.
  pbBackup_->setRange(0, 0);
  pbBackup_->show();
  // Lets the label and bar paint before the backup call blocks.
  QApplication::processEvents();
  try {
    backup_([this](qint64 done, qint64 total) {
      if (total > 0) {
        // The bar counts in per mille so that files beyond 2 GB fit.
        pbBackup_->setRange(0, 1000);
        // For example, done = 1,500,000,000 of total 3,000,000,000 gives 500. Multiplying in
        // qint64 before dividing keeps the full precision.
        pbBackup_->setValue(static_cast<int>(done * 1000 / total));
      }
      // Repaints continue while clicks and keys are held back, so the disabled dialog cannot be
      // driven during the backup.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    backupRan_ = true;
  } catch (const std::exception& e) {
    // backupRan_ stays false, and the dialog is still accepted below.
    ShowError(QString::fromUtf8(e.what()));
  }
  accept();
}

}  // namespace qm::ui
