#pragma once
// The other stock-in (其它入库单, TfrmSPRKBill, kind RK) and other stock-out
// (其它出库单, TfrmSPCKBill, CK): configurations of the bill form with an
// optional trading unit, the warehouse, the in/out type (chosen from its
// dictionary only) and the 12-column grid. Their posting (RK in, averaged;
// CK out) and the stock question of CK are the engine's row of the kind.

#include "bills/BaseBillForm.h"

namespace qm::ui {

class TfrmStockBill : public TfrmBaseBillForm {
  Q_OBJECT
 public:
  LookupField* edtCustom = nullptr;
  QLineEdit* edtAddr = nullptr;
  QLineEdit* edtPhone = nullptr;
  QLineEdit* edtMan = nullptr;
  WarehouseBox* cbbStock = nullptr;
  LookupField* edtInOutType = nullptr;
  QLineEdit* edtSumMoney = nullptr;
  QLineEdit* edtSumQty = nullptr;

 protected:
  // `in`: the stock-in's captions and in/out dictionary (10), else the
  // stock-out's (11).
  TfrmStockBill(data::Tdm& dm, const BillFormConfig& config, bool in, QWidget* parent);
};

class TfrmSPRKBill : public TfrmStockBill {
  Q_OBJECT
 public:
  explicit TfrmSPRKBill(data::Tdm& dm, QWidget* parent = nullptr);
};

class TfrmSPCKBill : public TfrmStockBill {
  Q_OBJECT
 public:
  explicit TfrmSPCKBill(data::Tdm& dm, QWidget* parent = nullptr);
};

}  // namespace qm::ui
