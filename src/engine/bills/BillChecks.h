#pragma once
// The checks before a bill is saved (CheckBillInput), as an engine function:
// every fault in the order the bill form looks for them. The form shows the
// first one (its message, then the action its field calls for: focus the
// code, open the employee or partner chooser, drop a warehouse list down);
// the command line lists them all.
//
// Order: bill code, handler, partner or in/out type, warehouse(s), then the
// lines (incomplete lines; at least one filled line), then what the form
// cannot produce but a file can: unknown goods, stopped goods, unknown
// partner, unknown warehouse. The stock shortage question (iStockTip) is not
// a fault: stockShortages() is the separate question the form asks.

#include <QString>
#include <vector>

#include "engine/bills/Bill.h"

namespace qm::db {
class Transaction;
}

namespace qm::bills {

// Where a fault lies.
enum class BillField {
  BillCode,      // edtCode
  Handler,       // edtEmp
  Partner,       // edtCustom
  InOutType,     // edtInOutType
  Warehouse,     // cbbStock
  InWarehouse,   // cbbInStock (DB)
  OutWarehouse,  // cbbOutStock (DB; also "调出与调入仓库不能相同")
  Lines,         // the grid as a whole: incomplete line or no line at all
  Goods,         // column 1 of a line: unknown or stopped goods
  Discount,      // edtYhMoney: below zero or above the bill's amount
  HeaderText,    // a text of the header longer than its column (column says which)
};

struct BillFault {
  BillField field;
  int line = 0;    // the line's SH for a fault of one line; 0 for the header or the grid as a whole
  QString column;  // the database column concerned ("BILLMAN", "SPQTY", …)
  QString message;  // the text of the form's warning
};

// Messages of the form.
inline const QString kMsgBillCodeBlank = QStringLiteral("单据编号不能为空。");
inline const QString kMsgHandlerBlank = QStringLiteral("请选择经手人。");
inline const QString kMsgCustomerBlank = QStringLiteral("请选择客户。");
inline const QString kMsgSupplierBlank = QStringLiteral("请选择供应商。");
inline const QString kMsgInTypeBlank = QStringLiteral("请选择入库类型。");
inline const QString kMsgOutTypeBlank = QStringLiteral("请选择出库类型。");
inline const QString kMsgWarehouseBlank = QStringLiteral("请选择仓库");
inline const QString kMsgInWarehouseBlank = QStringLiteral("请选择调入仓库");
inline const QString kMsgOutWarehouseBlank = QStringLiteral("请选择调出仓库");
inline const QString kMsgSameWarehouse = QStringLiteral("调出与调入仓库不能相同");
inline const QString kMsgLinesIncomplete =
    QStringLiteral("表格中的商品资料填写不完整。如：数量、单价等商品信息");
inline const QString kMsgDiscountNegative = QStringLiteral("优惠金额不能小于零。");
inline const QString kMsgDiscountOverAmount = QStringLiteral("优惠金额不能大于单据金额。");
inline const QString kMsgStocktakeIncomplete =
    QStringLiteral("表格中的商品资料填写不完整。如：本次盘点数量等商品信息");
// %1 the line, %2 the goods code, %3 the line that counts it first.
inline const QString kMsgStocktakeRepeatedGoods =
    QStringLiteral("第%1行：商品【%2】与第%3行重复，同一商品在盘点单中只能有一行，请合并数量。");

// The header and line checks that need no database, in the form's order.
// A line is incomplete when it is filled and one of its required cells is
// blank: Trading name, price, qty, JK, JKPRICE, amount; Simple name, price,
// qty, amount; Stocktake name, book qty, counted qty, difference. Each
// incomplete line is one fault (line = its SH, column = the first blank
// cell); no filled line at all is one fault with line 0; a stocktake line
// whose goods an earlier line counts already is one fault (Goods) each. Then the discount
// amount of the kinds that have one (not below zero, not above the bill's
// amount: the totals must be computed), and every text longer than its
// column holds ("摘要说明的长度不能超过500个字符。", "第2行：备注的长度…";
// one fault for the header's each text, one a line).
std::vector<BillFault> checkBillForm(const Bill& bill);

// checkBillForm, then the facts of the account set: each filled line's goods
// must exist in ZLSPINFO ("商品【code】不存在。") and be in use ("商品【code】已停用。"),
// except goods the saved draft of the same bill code already holds (stopped
// after the draft was saved: the draft can still be edited and saved);
// a partner code, when given, must exist in ZLCUSTOM ("往来单位【code】不存在。");
// each warehouse, when given, in ZLCKINFO ("仓库【name】不存在。"). Throws
// db::DbError.
std::vector<BillFault> CheckBillInput(db::Transaction& tx, const Bill& bill);

// The stock shortage question: goods of filled lines with a quantity whose
// warehouse (DB: the issuing one) has a stock row holding less than the
// line's quantity (data::CheckStock), in line order, one entry per line.
// Empty for kinds without the question. The form asks it only when
// iStockTip is set, once per entry, and stops at the first No.
struct StockShortage {
  int line = 0;  // SH
  QString spCode;
  Money qty;
};
std::vector<StockShortage> stockShortages(db::Transaction& tx, const Bill& bill);
// "商品【code】的当前出库数量大于该商品的库存数量，是否继续保存该单据？"
QString stockShortageQuestion(const QString& spCode);

}  // namespace qm::bills
