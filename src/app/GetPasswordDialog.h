#pragma once
// The recovery window TfrmGetPassWord ("找回密码"): an operator who gives
// his name, his password question and its answer sets a new password here.
// Passwords are stored as hashes, so the old one cannot be shown; the new
// one is typed twice.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

class TfrmGetPassWord : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmGetPassWord(data::Tdm& dm, QWidget* parent = nullptr);

 private:
  void fillQuestion();
  void submit();

  data::Tdm& dm_;
  QLineEdit* edtUserCode_;
  QLineEdit* edtWen_;
  QLineEdit* edtTi_;
  QLineEdit* edtNewPassWord_;
  QLineEdit* edtNewPassWord2_;
  QPushButton* btnOK_;
  QPushButton* btnClose_;
};

}  // namespace qm::ui
