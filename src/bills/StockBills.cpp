/*
 * Builds the stock bill header shared by the goods receipt (RK) and goods issue (CK) forms; the in
 * flag switches the warehouse and type captions and the dictionary number between 10 and 11. Each
 * subclass passes its configuration and calls finishSetup itself after the shared constructor, and
 * only the issue form adds source commands before doing so.
 */
#include "bills/StockBills.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "bills/WarehouseBox.h"
#include "forms/base/LookupField.h"

namespace qm::ui {

using H = bills::BillHeader;

TfrmStockBill::TfrmStockBill(data::Tdm& dm, const BillFormConfig& config, bool in, QWidget* parent)
    : TfrmBaseBillForm(dm, config, parent) {
  edtCustom = addPartner(0, 0, QStringLiteral("单位名称"), QStringLiteral("edtCustom"), 2);
  edtAddr = addText(0, 2, QStringLiteral("联系地址"), QStringLiteral("edtAddr"), &H::cusAddr,
                    "CUSADDR", 2);
  edtMan =
      addText(1, 0, QStringLiteral("联  系  人"), QStringLiteral("edtMan"), &H::cusMan, "CUSMAN");
  edtPhone = addText(1, 1, QStringLiteral("联系电话"), QStringLiteral("edtPhone"), &H::cusPhone,
                     "CUSPHONE");
  addHeaderField(1, 2, QStringLiteral("经  手  人"), edtEmp, true);
  cbbStock = addWarehouse(1, 3, in ? QStringLiteral("收货仓库") : QStringLiteral("出货仓库"),
                          QStringLiteral("cbbStock"), &H::ckName, "CKNAME");
  // Typing is blocked: the type comes from its dictionary only.
  edtInOutType =
      addDictionary(2, 0, in ? QStringLiteral("入库类型") : QStringLiteral("出库类型"),
                    QStringLiteral("edtInOutType"), &H::inOutType, "INOUTTYPE", in ? 10 : 11);
  // The type caption turns red whenever captionOf finds one.
  if (QLabel* caption = captionOf(edtInOutType))
    caption->setStyleSheet(QStringLiteral("color: red;"));
  // An InOutType fault is answered by emitting the field's chooseRequested signal, not by a plain
  // focus change.
  onFault(bills::BillField::InOutType, [this] { emit edtInOutType->chooseRequested(); });
  addHeaderField(2, 1, QStringLiteral("摘要说明"), edtNote, false, 3);

  edtSumQty = addTotal(QStringLiteral("合计数量"), QStringLiteral("edtSumQty"), &H::billQty,
                       "BILLQTY", AmountFormat::Count);
  edtSumMoney = addTotal(QStringLiteral("合计金额"), QStringLiteral("edtSumMoney"), &H::billMoney,
                         "BILLMONEY");
}

TfrmSPRKBill::TfrmSPRKBill(data::Tdm& dm, QWidget* parent)
    : TfrmStockBill(dm,
                    {bills::BillKind::RK, QStringLiteral("frmSPRKBill"), QStringLiteral("mmSPRK"),
                     QStringLiteral("SPRK")},
                    true, parent) {
  finishSetup();
}

TfrmSPCKBill::TfrmSPCKBill(data::Tdm& dm, QWidget* parent)
    : TfrmStockBill(dm,
                    {bills::BillKind::CK, QStringLiteral("frmSPCKBill"), QStringLiteral("mmSPCK"),
                     QStringLiteral("SPCK")},
                    false, parent) {
  // The source commands must be added before finishSetup, which is why the shared constructor
  // leaves that call to each subclass.
  addSourceCommands();
  finishSetup();
}

}  // namespace qm::ui
