/*
 * Builds the about box: the program title in an enlarged bold label, the version text from
 * GetFileVersionText prefixed with "v", and a default 确定 button that accepts the dialog.
 */
#include "app/AboutDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Application.h"
#include "engine/common/Version.h"

namespace qm::ui {

TfrmAbout::TfrmAbout(QWidget* parent) : TfrmBase(parent) {
  setObjectName(QStringLiteral("TfrmAbout"));
  setWindowTitle(QStringLiteral("关于"));
  // Clears the context-help hint so the title bar shows no "?" button.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* title = new QLabel(QString::fromUtf8(kAppTitle), this);
  title->setObjectName(QStringLiteral("lblTitle"));
  title->setAlignment(Qt::AlignCenter);
  QFont tf = title->font();
  // The title is 1.8 times the inherited point size; for example, a 9 pt default gives 16.2 pt.
  tf.setPointSizeF(tf.pointSizeF() * 1.8);
  tf.setBold(true);
  title->setFont(tf);
  title->setStyleSheet(QStringLiteral("color: #1f4e8c;"));

  auto* version = new QLabel(QStringLiteral("v") + GetFileVersionText(), this);
  version->setObjectName(QStringLiteral("lblVersion"));
  version->setAlignment(Qt::AlignCenter);
  version->setStyleSheet(QStringLiteral("color: #5b6573;"));

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  ok->setMinimumWidth(96);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 28, 40, 20);
  layout->setSpacing(10);
  layout->addWidget(title);
  layout->addWidget(version);
  layout->addSpacing(14);
  layout->addWidget(ok, 0, Qt::AlignCenter);
  setMinimumWidth(360);
}

}  // namespace qm::ui
