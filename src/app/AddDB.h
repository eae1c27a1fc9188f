#pragma once
// "新建账套" (`TfrmAddDB`): the name and the description of a new account
// set. "确定(&Y)" creates it from the template through the engine
// (createAccountSet); a refused name keeps the dialog open with the name
// selected, anything else closes it.

#include "ui/FormBase.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qm::ui {

class TfrmAddDB : public TfrmBase {
  Q_OBJECT
 public:
  TfrmAddDB(const QString& appDir, const QString& defaultPassword, QWidget* parent = nullptr);

  QLineEdit* edtName() const { return edtName_; }
  QPlainTextEdit* mmNote() const { return mmNote_; }
  QPushButton* btnOK() const { return btnOK_; }
  QPushButton* btnCancel() const { return btnCancel_; }

  // True once an account set was created.
  bool created() const { return created_; }

 public slots:
  void confirm();

 private:
  QString appDir_;
  QString defaultPassword_;
  QLineEdit* edtName_;
  QPlainTextEdit* mmNote_;
  QPushButton* btnOK_;
  QPushButton* btnCancel_;
  bool created_ = false;
};

}  // namespace qm::ui
