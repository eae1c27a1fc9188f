#pragma once
// The window after a successful connection, until the login and the main
// window take over: the program title, the account set entered and the
// connection mode. It keeps the connections open while it lives.

#include "app/ModeServices.h"

#include <QMainWindow>

class QLabel;

namespace qm::ui {

// "单机", "网络" or "云端", with the DBType value.
QString connectionModeText(ConnectionMode mode);

class TfrmConnected : public QMainWindow {
  Q_OBJECT
 public:
  TfrmConnected(const AccountSetChoice& choice, AccountSetConnections connections,
                QWidget* parent = nullptr);
  ~TfrmConnected() override;

  QLabel* lbAccountSet() const { return lbAccountSet_; }
  QLabel* lbMode() const { return lbMode_; }

 private:
  AccountSetConnections connections_;
  QLabel* lbAccountSet_;
  QLabel* lbMode_;
};

}  // namespace qm::ui
