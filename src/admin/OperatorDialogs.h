#pragma once
// The operator dialogs:
// - TfrmEditUser "新增操作员" / "修改操作员": an operator chosen from the
//   employees, his password (typed twice), password question and answer,
//   state and note. The stored password and answer are never shown: an
//   empty field keeps them when editing.
// - TfrmModPWD "修改当前用户密码": the logged-in operator's own password.
// - TfrmModWenTi "修改当前操作员的密码提示问题": his own password question.
// Every check and save is one engine call (engine/admin/OperatorAdmin.h),
// made as the logged-in operator. The dialogs show through runModal.

#include <QString>

#include "ui/FormBase.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

// Lets only password characters be typed into `edit` (letters, digits,
// ".", "_", "!", "~"); any other key is dropped with "非法的密码字符。".
void restrictToPasswordChars(QLineEdit* edit);

class TfrmEditUser : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmEditUser(data::Tdm& dm, QWidget* parent = nullptr);

  // Show the dialog modally; true when the operator was saved.
  bool AddUser();
  bool EditUser(const QString& userCode);
  // The same without showing (tests fill the fields and press the buttons).
  void prepareAdd();
  bool prepareEdit(const QString& userCode);

  // The employee chooser behind edtEmp's button; sets code and name.
  void chooseEmployee();
  void setEmployee(const QString& code, const QString& name);
  const QString& userCode() const { return code_; }
  bool saved() const { return saved_; }

  QLineEdit* edtEmp() const { return edtEmp_; }
  QLineEdit* edtPwd1() const { return edtPwd1_; }
  QLineEdit* edtPwd2() const { return edtPwd2_; }
  QComboBox* cbbWen() const { return cbbWen_; }
  QLineEdit* edtTi() const { return edtTi_; }
  QComboBox* cbbState() const { return cbbState_; }
  QPlainTextEdit* mmNote() const { return mmNote_; }
  QPushButton* btnSave() const { return btnSave_; }

 public slots:
  void save();  // "保存(&S)"

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  data::Tdm& dm_;
  bool adding_ = true;
  bool saved_ = false;
  QString code_;
  QLineEdit* edtEmp_;
  QToolButton* btnEmp_;
  QLineEdit* edtPwd1_;
  QLineEdit* edtPwd2_;
  QComboBox* cbbWen_;
  QLineEdit* edtTi_;
  QComboBox* cbbState_;
  QPlainTextEdit* mmNote_;
  QPushButton* btnSave_;
  QPushButton* btnClose_;
};

class TfrmModPWD : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmModPWD(data::Tdm& dm, QWidget* parent = nullptr);

  QLineEdit* edtOld() const { return edtOld_; }
  QLineEdit* edtNew1() const { return edtNew1_; }
  QLineEdit* edtNew2() const { return edtNew2_; }
  QPushButton* btnSave() const { return btnSave_; }

 public slots:
  void save();

 private:
  data::Tdm& dm_;
  QLineEdit* edtUser_;
  QLineEdit* edtOld_;
  QLineEdit* edtNew1_;
  QLineEdit* edtNew2_;
  QPushButton* btnSave_;
};

class TfrmModWenTi : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmModWenTi(data::Tdm& dm, QWidget* parent = nullptr);

  QLineEdit* edtPwd() const { return edtPwd_; }
  QComboBox* cbbOldWen() const { return cbbOldWen_; }
  QLineEdit* edtOldTi() const { return edtOldTi_; }
  QComboBox* cbbNewWen() const { return cbbNewWen_; }
  QLineEdit* edtNewTi() const { return edtNewTi_; }
  QPushButton* btnOk() const { return btnOk_; }

 public slots:
  void save();

 private:
  data::Tdm& dm_;
  QLineEdit* edtUser_;
  QLineEdit* edtPwd_;
  QComboBox* cbbOldWen_;
  QLineEdit* edtOldTi_;
  QComboBox* cbbNewWen_;
  QLineEdit* edtNewTi_;
  QPushButton* btnOk_;
};

}  // namespace qm::ui
