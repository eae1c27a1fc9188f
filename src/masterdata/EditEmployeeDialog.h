#pragma once
// The employee dialog `TfrmEditEmployee` (form name frmEditEmployee): new
// employees with automatic "E" codes ("工号自动编码"), changes (the code may
// change in an ordinary save: bills keep the employee's name, not the code;
// the database refuses a code another employee has), and the default
// handler of new bills ("设为单据的默认经手人", the DefaultEmp setting). The
// rules are the engine's (masterdata/Employees.h).
//
//   TfrmEditEmployee dlg(dm, this, DBGrid);
//   dlg.AddRecord();                        // or EditRecord(code)

#include <QString>

#include "forms/base/InputDialogs.h"
#include "engine/masterdata/Employees.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

namespace qm::ui {

class DataGrid;
class LookupField;

class TfrmEditEmployee : public TfrmBaseBaseInfoInput {
  Q_OBJECT
 public:
  explicit TfrmEditEmployee(data::Tdm& dm, QWidget* parent = nullptr,
                            const DataGrid* pageGrid = nullptr);
  ~TfrmEditEmployee() override;

  QCheckBox* cbxAutoCode;  // "工号自动编码"
  QLineEdit* edtName;      // "职员姓名"
  QComboBox* cbbSex;       // "职员性别": "男性", "女性"
  QComboBox* cbbState;     // "在职状态": "在职", "离职"
  LookupField* edtClass;   // "所属部门"
  QDateEdit* dtInDate;     // "入职日期"
  QLineEdit* edtPhone;
  QLineEdit* edtAddr;
  QPlainTextEdit* mmNote;  // "备注说明"
  QCheckBox* cbxDefault;   // "设为单据的默认经手人"
  QLineEdit* edtIMCode;    // "拼音简码", read-only

  const QString& lastCode() const { return lastCode_; }
  masterdata::Employee employeeFromInputs() const;

 public slots:
  void chooseClass();

 protected:
  void PrepareNew() override;
  bool LoadRecord(const QString& code) override;
  void CheckInput() override;
  bool SaveNewRecord() override;
  bool SaveChangedRecord() override;
  void fillAutoCode() override;

 private:
  void autoCodeClicked(bool ticked);
  void applyDefaultHandler(const QString& name);
  QWidget* fieldOf(const QString& column) const;

  QString oldCode_;
  QString lastCode_;
};

}  // namespace qm::ui
