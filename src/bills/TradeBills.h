#pragma once
// The purchase receipt (采购进货单, TfrmCKJHBill, kind JH), the sales return
// (销售退货单, TfrmSXTHBill, XT) and the purchase return (采购退货单,
// TfrmCKTHBill, TH): configurations of the bill form with a trading partner,
// freight, order and invoice numbers, delivery and settlement. The purchase
// receipt has the sales bill's 15-column grid with discounts and the amount
// payable; the two returns the 12-column grid without discounts. What
// differs between them besides their fields (posting, shortage question,
// partner rule) is the engine's row of the kind (BillKinds.cpp).

#include "bills/BaseBillForm.h"

namespace qm::ui {

// The header every trading form shares; a kind names its captions.
class TfrmTradeBill : public TfrmBaseBillForm {
  Q_OBJECT
 public:
  LookupField* edtCustom = nullptr;
  QLineEdit* edtAddr = nullptr;
  QLineEdit* edtPhone = nullptr;
  QLineEdit* edtMan = nullptr;
  WarehouseBox* cbbStock = nullptr;
  LookupField* edtShType = nullptr;
  LookupField* edtMoneyType = nullptr;
  LookupField* edtCarNo = nullptr;
  QLineEdit* edtDBillCode = nullptr;
  QLineEdit* edtFPCode = nullptr;
  QLineEdit* edtWLMoney = nullptr;
  QLineEdit* edtSumMoney = nullptr;
  QLineEdit* edtSumQty = nullptr;
  QLineEdit* edtYhMoney = nullptr;  // JH only
  QLineEdit* edtYsMoney = nullptr;  // JH only

 protected:
  struct Captions {
    const char* partner;    // "供应商"
    const char* warehouse;  // "收货仓库"
    const char* order;      // "订单号"
    const char* due;        // "应付金额"; nullptr: no discount, no amount due
  };
  TfrmTradeBill(data::Tdm& dm, const BillFormConfig& config, const Captions& captions,
                QWidget* parent);
};

class TfrmCKJHBill : public TfrmTradeBill {
  Q_OBJECT
 public:
  explicit TfrmCKJHBill(data::Tdm& dm, QWidget* parent = nullptr);
};

class TfrmSXTHBill : public TfrmTradeBill {
  Q_OBJECT
 public:
  explicit TfrmSXTHBill(data::Tdm& dm, QWidget* parent = nullptr);
};

class TfrmCKTHBill : public TfrmTradeBill {
  Q_OBJECT
 public:
  explicit TfrmCKTHBill(data::Tdm& dm, QWidget* parent = nullptr);
};

}  // namespace qm::ui
