#pragma once
// The login window TfrmLogin ("系统登陆"): an operator in use and his
// password fix the current operator for the run. The name box offers the
// operators in use, reloaded each time it opens, and starts with the
// LastLoginUser setting; "找回密码" opens the recovery window.

#include <QComboBox>
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

// The operator list of the login: it cannot be typed into; any key opens
// the list, which is reloaded every time it opens.
class OperatorNameBox : public QComboBox {
  Q_OBJECT
 public:
  explicit OperatorNameBox(std::function<QStringList()> names, QWidget* parent = nullptr);
  void showPopup() override;
  // Reloads the names, keeping the current one when it is still offered.
  void reload();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<QStringList()> names_;
};

class TfrmLogin : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmLogin(data::Tdm& dm, QWidget* parent = nullptr);
  // True after a successful login.
  bool CanLogin() const { return canLogin_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void login();
  void findPassword();

  data::Tdm& dm_;
  bool canLogin_ = false;
  OperatorNameBox* cbbName_;
  QLineEdit* edtPassWord_;
  QLabel* label1_;
  QLabel* label2_;
  QPushButton* btnLogin_;
  QPushButton* bitBtn2_;
};

}  // namespace qm::ui
