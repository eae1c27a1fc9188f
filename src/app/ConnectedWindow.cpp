/*
 * Shows the window that follows a successful connection: two centred labels give the account set's
 * name and the connection mode's text. The connections passed in are moved into the window, so
 * they stay open as long as it exists.
 */
#include "app/ConnectedWindow.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "app/Application.h"
#include "db/Database.h"
#include "forms/base/FormBase.h"

namespace qm::ui {

// Each mode maps to a fixed text. A value outside the three cases falls past the switch and yields
// an empty string.
QString connectionModeText(ConnectionMode mode) {
  switch (mode) {
    case ConnectionMode::Local:
      return QStringLiteral("单机（326）");
    case ConnectionMode::Network:
      return QStringLiteral("网络（929）");
    case ConnectionMode::Cloud:
      return QStringLiteral("云端（912）");
  }
  return {};
}

TfrmConnected::TfrmConnected(const AccountSetChoice& choice, AccountSetConnections connections,
                             QWidget* parent)
    : QMainWindow(parent),
      connections_(std::move(connections)),
      lbAccountSet_(new QLabel),
      lbMode_(new QLabel) {
  setObjectName(QStringLiteral("TfrmConnected"));
  setWindowTitle(QString::fromUtf8(kAppTitle));
  lbAccountSet_->setObjectName(QStringLiteral("lbAccountSet"));
  lbAccountSet_->setText(QStringLiteral("已连接账套：") + choice.curDbName);
  lbMode_->setObjectName(QStringLiteral("lbMode"));
  lbMode_->setText(QStringLiteral("连接方式：") + connectionModeText(choice.mode));
  QFont big = lbAccountSet_->font();
  // The account-set label is four points larger than the mode label.
  big.setPointSizeF(big.pointSizeF() + 4);
  lbAccountSet_->setFont(big);
  for (QLabel* l : {lbAccountSet_, lbMode_}) l->setAlignment(Qt::AlignCenter);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->addStretch();
  layout->addWidget(lbAccountSet_);
  layout->addSpacing(8);
  layout->addWidget(lbMode_);
  layout->addStretch();
  setCentralWidget(central);
  resize(640, 400);
  FormBehaviour::attach(this);
}

// Destroying the window destroys connections_ with it.
TfrmConnected::~TfrmConnected() = default;

}  // namespace qm::ui
