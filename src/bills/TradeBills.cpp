/*
 * Builds the shared header of the trading bills and the three kinds that use it. The base
 * constructor places the partner, contact, employee, warehouse, delivery, settlement, order,
 * invoice, freight and note fields, then the quantity and money totals. A Captions value renames
 * four of these, and its `due` decides whether the discount and amount-due fields exist at all.
 * Each kind passes its BillFormConfig and captions; the two returns also add their source
 * commands. Every kind calls finishSetup last, after all its fields are placed.
 */
#include "bills/TradeBills.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "bills/WarehouseBox.h"
#include "forms/base/LookupField.h"

namespace qm::ui {

using H = bills::BillHeader;

TfrmTradeBill::TfrmTradeBill(data::Tdm& dm, const BillFormConfig& config, const Captions& c,
                             QWidget* parent)
    : TfrmBaseBillForm(dm, config, parent) {
  // The captions are UTF-8 C strings, converted where each is used; `due` is tested for null
  // before it is ever converted.
  const QString partner = QString::fromUtf8(c.partner);
  edtCustom = addPartner(0, 0, partner, QStringLiteral("edtCustom"), 2);
  edtAddr = addText(0, 2, QStringLiteral("联系地址"), QStringLiteral("edtAddr"), &H::cusAddr,
                    "CUSADDR", 2);
  edtMan =
      addText(1, 0, QStringLiteral("联  系  人"), QStringLiteral("edtMan"), &H::cusMan, "CUSMAN");
  edtPhone = addText(1, 1, QStringLiteral("联系电话"), QStringLiteral("edtPhone"), &H::cusPhone,
                     "CUSPHONE");
  addHeaderField(1, 2, QStringLiteral("经  手  人"), edtEmp, true);
  cbbStock = addWarehouse(1, 3, QString::fromUtf8(c.warehouse), QStringLiteral("cbbStock"),
                          &H::ckName, "CKNAME");
  edtShType = addDictionary(2, 0, QStringLiteral("送货方式"), QStringLiteral("edtShType"),
                            &H::shType, "SHTYPE", 8);
  edtMoneyType = addDictionary(2, 1, QStringLiteral("结算方式"), QStringLiteral("edtMoneyType"),
                               &H::moneyType, "MONEYTYPE", 7);
  edtCarNo = addDictionary(2, 2, QStringLiteral("送货车号"), QStringLiteral("edtCarNo"), &H::carNo,
                           "CARNO", 9);
  edtDBillCode = addText(2, 3, QString::fromUtf8(c.order), QStringLiteral("edtDBillCode"),
                         &H::dBillCode, "DBILLCODE");
  edtFPCode =
      addText(3, 0, QStringLiteral("发票号码"), QStringLiteral("edtFPCode"), &H::fpCode, "FPCODE");
  edtWLMoney = addAmount(3, 1, QStringLiteral("运输费用"), QStringLiteral("edtWLMoney"),
                         &H::wlMoney, "WLMONEY");
  addHeaderField(3, 2, QStringLiteral("摘要说明"), edtNote, false, 2);

  // This runs only when `due` is set. The purchase receipt passes 应付金额; the two returns pass
  // nullptr, so they get no whole-bill discount, no 优惠金额 and no amount-due field, and edtYhMoney
  // and edtYsMoney stay null.
  if (c.due) addWholeBillDiscount();
  edtSumQty = addTotal(QStringLiteral("合计数量"), QStringLiteral("edtSumQty"), &H::billQty,
                       "BILLQTY", AmountFormat::Count);
  edtSumMoney = addTotal(QStringLiteral("合计金额"), QStringLiteral("edtSumMoney"), &H::billMoney,
                         "BILLMONEY");
  if (c.due) {
    edtYhMoney = addTotalAmount(QStringLiteral("优惠金额"), QStringLiteral("edtYhMoney"),
                                &H::yhMoney, "YHMONEY", true);
    edtYsMoney =
        addTotal(QString::fromUtf8(c.due), QStringLiteral("edtYsMoney"), &H::ysMoney, "YSMONEY");
    // The amount due is made bold by copying the field's current font and changing only its
    // weight.
    QFont due = edtYsMoney->font();
    due.setBold(true);
    edtYsMoney->setFont(due);
  }
}

TfrmCKJHBill::TfrmCKJHBill(data::Tdm& dm, QWidget* parent)
    : TfrmTradeBill(dm,
                    {bills::BillKind::JH, QStringLiteral("frmCKJHBill"), QStringLiteral("mmCKJH"),
                     QStringLiteral("CKJH")},
                    {"供应商", "收货仓库", "订单号", "应付金额"}, parent) {
  finishSetup();
}

TfrmSXTHBill::TfrmSXTHBill(data::Tdm& dm, QWidget* parent)
    : TfrmTradeBill(dm,
                    {bills::BillKind::XT, QStringLiteral("frmSXTHBill"), QStringLiteral("mmSXTH"),
                     QStringLiteral("SXTH")},
                    {"客户名称", "收货仓库", "订单号码", nullptr}, parent) {
  // The returns add their source commands before finishSetup; the purchase receipt adds none.
  addSourceCommands();
  finishSetup();
}

TfrmCKTHBill::TfrmCKTHBill(data::Tdm& dm, QWidget* parent)
    : TfrmTradeBill(dm,
                    {bills::BillKind::TH, QStringLiteral("frmCKTHBill"), QStringLiteral("mmCKTH"),
                     QStringLiteral("CKTH")},
                    {"供应商", "退货仓库", "订单号码", nullptr}, parent) {
  addSourceCommands();
  finishSetup();
}

}  // namespace qm::ui
