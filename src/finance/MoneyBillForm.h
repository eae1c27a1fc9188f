#pragma once
// The receipt form (销售收款单, `TfrmSXSKBill`) and the payment form (采购付款单,
// `TfrmJHFKBill`): money received from one customer (paid to one supplier),
// settled against that unit's open bills, from a settlement account or from
// the unit's prepayment balance. Both are one form configured by the kind
// (finance::MoneyBillKind); the payment side mirrors the receipt side.
//
// Header: the unit (chosen only through its chooser), the settlement
// account (a drop-down list filled on every drop-down with the accounts in
// use), the prepayment balance (read-only), the check box "settle from the
// prepayment balance", and the total. The 10-column grid holds one settled
// bill per line; only "本次收款" (column 8) and the note can be edited. The
// choose-bills button (btnSelectSP) opens the open-bill chooser
// (TfrmSelectBill).
//
//   TfrmSXSKBill form(dm, listPage);
//   form.AddRecord();            // or EditRecord(code) / ViewRecord(code)

#include <optional>

#include "bills/BaseBillForm.h"
#include "engine/bills/BillService.h"
#include "engine/finance/MoneyBill.h"

class QCheckBox;

namespace qm::ui {

class WarehouseBox;

class TfrmMoneyBillForm : public TfrmBaseBillForm {
  Q_OBJECT
 public:
  enum Column {
    colSh = 0,
    colCode = 1,
    colType = 2,
    colBillMoney = 3,
    colYhMoney = 4,
    colYsMoney = 5,
    colGeted = 6,
    colNoMoney = 7,
    colAmount = 8,
    colNote = 9,
  };

  TfrmMoneyBillForm(data::Tdm& dm, finance::MoneyBillKind kind, QWidget* parent = nullptr);
  ~TfrmMoneyBillForm() override;

  void InitBillGrid() override;
  bool AuditBill() override;
  bool SaveNewBill() override;
  bool SaveEditedBill() override;
  // The bill report of kind btSXSK (btJHFK) over the stored bill.
  void PrintBill() override;
  bool CheckBillInput() override;
  bool NewBill() override;
  void AddRecord() override;
  void EditRecord(const QString& billCode) override;
  void ViewRecord(const QString& billCode) override;

  // The bill as the screen holds it.
  finance::MoneyBill moneyBillFromScreen() const;
  void showMoneyBill(const finance::MoneyBill& bill);
  // The total of column 8 over the complete lines, into edtSumMoney.
  void recalculate();

  // ---- commands ----
  void ChooseCustomer();
  // btnSelectSP: the open bills of the unit into the grid.
  void ChooseBills();
  // Places chosen bills as the chooser hands them over: one bill onto the
  // current line, several into the free lines (duplicates refused with
  // their code, truncation reported). Returns the number placed.
  int placeBills(const std::vector<finance::OpenBill>& bills);
  // "删除选中行".
  void DeleteLine();
  // The accounts in use into cbbBank (the shown one stays).
  void FillBanks();

  finance::MoneyBillKind kind() const { return kind_; }

  // ---- controls ----
  LookupField* edtCustom = nullptr;
  WarehouseBox* cbbBank = nullptr;  // the account list (typing blocked)
  QLineEdit* edtYsMoney = nullptr;  // the prepayment balance
  QCheckBox* chkYsYf = nullptr;
  QLineEdit* edtSumMoney = nullptr;

 protected:
  void afterLinesChanged() override { recalculate(); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildHeader();
  void connectSignals();
  void writeLine(int line, const finance::MoneyBillLine& l);
  std::optional<finance::MoneyBill> loadBill(const QString& billCode);
  QString captionOf(const char* receipt, const char* payment) const;

  finance::MoneyBillKind kind_;
};

// 销售收款单.
class TfrmSXSKBill : public TfrmMoneyBillForm {
  Q_OBJECT
 public:
  explicit TfrmSXSKBill(data::Tdm& dm, QWidget* parent = nullptr)
      : TfrmMoneyBillForm(dm, finance::MoneyBillKind::SK, parent) {}
};

// 采购付款单.
class TfrmJHFKBill : public TfrmMoneyBillForm {
  Q_OBJECT
 public:
  explicit TfrmJHFKBill(data::Tdm& dm, QWidget* parent = nullptr)
      : TfrmMoneyBillForm(dm, finance::MoneyBillKind::FK, parent) {}
};

inline const QString kMsgTooManyBills =
    QStringLiteral("您批量选择的信息条数已超出表格现有的空行数，部份被截断，请在下一张单中录入。");

}  // namespace qm::ui
