#pragma once
// The input dialogs of the single-row money documents, one dialog
// configured by the kind (finance::MoneyDocKind):
//
//   TfrmYsYfMoneyBill  advance received (RS) / paid (RF): 单据编码, 业务日期,
//                      结算帐户, 往来单位, 经手人, 本次金额, 摘要说明;
//                      新增 保存 审核 关闭
//   TfrmSZBill         income / expense (SZ): 单据编码, 业务日期, 结算帐户,
//                      收支类型, 费用类型, 经手人, 收支金额, 摘要说明;
//                      新增 保存 审核 关闭
//   TfrmInitMoneyBill  opening receivable (YS) / payable (YF): 单据编码,
//                      业务日期, 往来单位, 经手人, 期初金额, 摘要说明;
//                      新增 保存 关闭
//
// The code is drawn when a new document starts and shown read-only; the
// unit and the handler are chosen only through their choosers, the account
// from the accounts in use (no typing). The checks, the save and the audit
// are engine calls (engine/finance/MoneyDocService.h). Drafts (RS RF SZ)
// stay open after a save, ready for "审核"; an opening row starts the next
// one at once.
//
//   TfrmYsYfMoneyBill dlg(dm, finance::MoneyDocKind::RS, this);
//   dlg.AddRecord();                   // or EditRecord(code) / ViewRecord(code)

#include "engine/finance/MoneyDocs.h"
#include "forms/base/InputDialogs.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace qm::ui {

class LookupField;
class WarehouseBox;

class TfrmMoneyDocDialog : public TfrmBaseBaseInfoInput {
  Q_OBJECT
 public:
  TfrmMoneyDocDialog(data::Tdm& dm, finance::MoneyDocKind kind, QWidget* parent = nullptr);
  ~TfrmMoneyDocDialog() override;

  finance::MoneyDocKind kind() const { return kind_; }
  // The list page's iBillType: 1 or 2 (0 for income/expense).
  int iBillType() const;

  // edtCode is "单据编码".
  QDateEdit* dDate = nullptr;           // 业务日期
  WarehouseBox* cbbBank = nullptr;      // 结算帐户 (RS RF SZ)
  LookupField* edtCustom = nullptr;     // 往来单位 (RS RF YS YF)
  QComboBox* cbbSZType = nullptr;       // 收支类型 (SZ)
  QLineEdit* edtFeeType = nullptr;      // 费用类型 (SZ): typed or chosen
  QPushButton* btnFeeType = nullptr;    // its chooser
  LookupField* edtEmp = nullptr;        // 经手人
  QLineEdit* edtMoney = nullptr;        // 本次金额 / 收支金额 / 期初金额
  QLineEdit* edtNote = nullptr;         // 摘要说明
  QPushButton* btnAudit = nullptr;      // 审核(&Y) (RS RF SZ)

  // Whether the document on screen is stored as shown (FIfSave).
  bool isSaved() const { return saved_; }
  // The document as the screen holds it (the amount as typed is separate).
  finance::MoneyDoc docFromScreen() const;

 public slots:
  void ChooseCustomer();
  void ChooseEmployee();
  void ChooseFeeType();
  void FillBanks();
  // "审核(&Y)".
  bool AuditRecord();

 protected:
  void PrepareNew() override;
  bool LoadRecord(const QString& code) override;
  void CheckInput() override;
  bool SaveNewRecord() override;
  bool SaveChangedRecord() override;
  void RecordSaved(bool adding) override;

 private:
  bool save(bool edited);
  QWidget* fieldOf(finance::MoneyDocField field) const;
  void markChanged();

  finance::MoneyDocKind kind_;
  bool saved_ = false;
  bool startedNew_ = false;  // the document began as a new one ("新增" after its audit)
  bool filling_ = false;  // the dialog itself fills the fields
};

// 预收款 / 预付款.
class TfrmYsYfMoneyBill : public TfrmMoneyDocDialog {
  Q_OBJECT
 public:
  TfrmYsYfMoneyBill(data::Tdm& dm, finance::MoneyDocKind kind, QWidget* parent = nullptr)
      : TfrmMoneyDocDialog(dm, kind, parent) {}
};

// 日常收支.
class TfrmSZBill : public TfrmMoneyDocDialog {
  Q_OBJECT
 public:
  explicit TfrmSZBill(data::Tdm& dm, QWidget* parent = nullptr)
      : TfrmMoneyDocDialog(dm, finance::MoneyDocKind::SZ, parent) {}
};

// 期初应收款 / 期初应付款.
class TfrmInitMoneyBill : public TfrmMoneyDocDialog {
  Q_OBJECT
 public:
  TfrmInitMoneyBill(data::Tdm& dm, finance::MoneyDocKind kind, QWidget* parent = nullptr)
      : TfrmMoneyDocDialog(dm, kind, parent) {}
};

}  // namespace qm::ui
