// TfrmSXCHBill: the header of the sales delivery bill.

#include "bills/SXCHBill.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "bills/WarehouseBox.h"
#include "forms/base/LookupField.h"

namespace qm::ui {

using H = bills::BillHeader;

// Builds the whole header in the constructor: the base receives kind XS with the form, menu and
// short names, then each add* call places one field and binds it to a BillHeader member and its
// column name, and finishSetup runs last, after every field and command exists.
TfrmSXCHBill::TfrmSXCHBill(data::Tdm& dm, QWidget* parent)
    : TfrmBaseBillForm(dm,
                       {bills::BillKind::XS, QStringLiteral("frmSXCHBill"),
                        QStringLiteral("mmSXCH"), QStringLiteral("SXCH")},
                       parent) {
  edtCustom = addPartner(0, 0, QStringLiteral("客户名称"), QStringLiteral("edtCustom"), 2);
  edtAddr = addText(0, 2, QStringLiteral("联系地址"), QStringLiteral("edtAddr"), &H::cusAddr,
                    "CUSADDR", 2);
  edtPhone = addText(1, 1, QStringLiteral("联系电话"), QStringLiteral("edtPhone"), &H::cusPhone,
                     "CUSPHONE");
  edtMan = addText(1, 0, QStringLiteral("联  系  人"), QStringLiteral("edtMan"), &H::cusMan,
                   "CUSMAN");
  // edtEmp and edtNote are not created here; addHeaderField only places them in this layout.
  addHeaderField(1, 2, QStringLiteral("经  手  人"), edtEmp, true);
  cbbStock = addWarehouse(1, 3, QStringLiteral("发货仓库"), QStringLiteral("cbbStock"),
                          &H::ckName, "CKNAME");
  edtShType = addDictionary(2, 0, QStringLiteral("送货方式"), QStringLiteral("edtShType"),
                            &H::shType, "SHTYPE", 8);
  edtMoneyType = addDictionary(2, 1, QStringLiteral("结算方式"), QStringLiteral("edtMoneyType"),
                               &H::moneyType, "MONEYTYPE", 7);
  edtCarNo = addDictionary(2, 2, QStringLiteral("送货车号"), QStringLiteral("edtCarNo"),
                           &H::carNo, "CARNO", 9);
  edtDBillCode = addText(2, 3, QStringLiteral("订单号"), QStringLiteral("edtDBillCode"),
                         &H::dBillCode, "DBILLCODE");
  edtFPCode = addText(3, 0, QStringLiteral("发票号码"), QStringLiteral("edtFPCode"), &H::fpCode,
                      "FPCODE");
  edtWLMoney = addAmount(3, 1, QStringLiteral("运输费用"), QStringLiteral("edtWLMoney"),
                         &H::wlMoney, "WLMONEY");
  addHeaderField(3, 2, QStringLiteral("摘要说明"), edtNote, false, 2);

  addWholeBillDiscount();
  edtSumQty = addTotal(QStringLiteral("合计数量"), QStringLiteral("edtSumQty"), &H::billQty,
                       "BILLQTY", AmountFormat::Count);
  edtSumMoney = addTotal(QStringLiteral("合计金额"), QStringLiteral("edtSumMoney"),
                         &H::billMoney, "BILLMONEY");
  edtYhMoney = addTotalAmount(QStringLiteral("优惠金额"), QStringLiteral("edtYhMoney"),
                              &H::yhMoney, "YHMONEY", true);
  edtYsMoney = addTotal(QStringLiteral("应收金额"), QStringLiteral("edtYsMoney"), &H::ysMoney,
                        "YSMONEY");
  // QWidget::font returns a copy, so the font is changed and set back to make the amount due bold.
  QFont due = edtYsMoney->font();
  due.setBold(true);
  edtYsMoney->setFont(due);

  addSourceCommands();
  // These lookups must stay after addSourceCommands, which is where the actions named here are
  // expected; findChild returns null when no child carries the name.
  actFromJH = findChild<QAction*>(QStringLiteral("actFromJH"));
  actFromRK = findChild<QAction*>(QStringLiteral("actFromRK"));
  finishSetup();
}

}  // namespace qm::ui
