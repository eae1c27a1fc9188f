#pragma once
// TfrmSXCHBill, the sales delivery bill (销售送货单, kind XS): goods leave a
// warehouse for a customer, with prices, discounts, the amount due and the
// cost of the goods. A configuration of the bill form: its header fields
// and their columns; the flow, the line grid, the goods entry and the line
// arithmetic are the base's (BaseBillForm.h).
//
//   TfrmSXCHBill form(dm, listPage);
//   form.AddRecord();            // or EditRecord(code) / ViewRecord(code)

#include "bills/BaseBillForm.h"

namespace qm::ui {

class TfrmSXCHBill : public TfrmBaseBillForm {
  Q_OBJECT
 public:
  // Grid columns (the trading layout).
  enum Column {
    colSh = 0,
    colCode = 1,
    colName = 2,
    colPrice = 8,
    colQty = 9,
    colJK = 10,
    colJKPrice = 11,
    colMoney = 12,
    colNote = 13,
    colInPrice = 14,
  };

  explicit TfrmSXCHBill(data::Tdm& dm, QWidget* parent = nullptr);

  // ---- controls ----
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
  QLineEdit* edtYhMoney = nullptr;
  QLineEdit* edtYsMoney = nullptr;
  QAction* actFromJH = nullptr;  // "从采购进货单中选择"
  QAction* actFromRK = nullptr;  // "从其它入库单中选择"
};

}  // namespace qm::ui
