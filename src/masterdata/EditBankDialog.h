#pragma once
// The settlement-account dialog `TfrmEditBank` (form name frmEditBank): new
// accounts and changes, and the code change "修改编码", which renames the
// account in every money document (prepayments, income and expense,
// receipts and payments) together with the account itself. The rules are
// the engine's (masterdata/Banks.h). No automatic codes.
//
//   TfrmEditBank dlg(dm, this, DBGrid);
//   dlg.AddRecord();                        // or EditRecord(code)

#include <QString>

#include "forms/base/InputDialogs.h"
#include "engine/masterdata/Banks.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qm::ui {

class DataGrid;

class TfrmEditBank : public TfrmBaseBaseInfoInput {
  Q_OBJECT
 public:
  // `pageGrid`: the account page's grid, whose titles the labels follow.
  explicit TfrmEditBank(data::Tdm& dm, QWidget* parent = nullptr,
                        const DataGrid* pageGrid = nullptr);
  ~TfrmEditBank() override;

  // edtCode is the code box "帐户编码".
  QPushButton* btnModCode;  // "修改编码" (change mode only)
  QLineEdit* edtName;       // "帐户名称"
  QLineEdit* edtInitMoney;  // "期初余额": digits and one decimal point
  QLineEdit* edtNote;       // "备注说明"
  QComboBox* cbbState;      // "使用状态": "启用", "停用"

  // The code of the last account saved or whose code was changed.
  const QString& lastCode() const { return lastCode_; }

 public slots:
  // "修改编码": asks for the new code and renames the account everywhere.
  void changeCode();

 protected:
  void PrepareNew() override;
  bool LoadRecord(const QString& code) override;
  void CheckInput() override;
  bool SaveNewRecord() override;
  bool SaveChangedRecord() override;

 private:
  // The account as typed; false (and `error`) when the opening balance is
  // not a number.
  bool accountFromInputs(masterdata::BankAccount& a, QString* error) const;
  masterdata::SaveContext context() const;
  QWidget* fieldOf(const QString& column) const;

  QString oldCode_;
  QString lastCode_;
};

}  // namespace qm::ui
