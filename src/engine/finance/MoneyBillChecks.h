#pragma once
// The checks before a receipt or payment is saved (CheckBillInput), in the
// order the bill form looks for them; the form shows the first fault and
// moves to its field, the command line lists them all.
//
// Order: bill code, handler, settlement account (required even when the
// prepayment balance settles the bill), trading unit, the prepayment
// balance when it settles the bill, then the lines (incomplete lines, at
// least one line, no bill twice). CheckMoneyBillInput adds what the form
// cannot produce but a file or a deleted row can: an unknown unit or
// account.

#include <QString>
#include <vector>

#include "engine/bills/Bill.h"
#include "engine/finance/MoneyBill.h"

namespace qm::db {
class Transaction;
}

namespace qm::finance {

enum class MoneyBillField {
  BillCode,  // edtCode
  Handler,   // edtEmp
  Account,   // cbbBank (the list drops down)
  Unit,      // edtCustom
  Prepaid,   // chkYsYf: the balance is too small
  Lines,     // the grid: an incomplete line, no line, a bill twice
};

struct MoneyBillFault {
  MoneyBillField field;
  int line = 0;     // the line's SH; 0 for the header or the grid as a whole
  QString column;   // the database column concerned
  QString message;  // the warning's text
};

inline const QString kMsgMoneyLinesIncomplete = QStringLiteral("表格中的业务单据信息填写不完整。");
inline const QString kMsgAccountBlank = QStringLiteral("请选择结算帐户。");
// Followed by the bill code.
inline const QString kMsgSettledBillTwice =
    QStringLiteral("表格中已存在相同业务单据信息，请重新选择。单号：");

// The checks that need no database; the balance is header.unitBalance and
// the total is computed from the lines in the money format of `f`.
std::vector<MoneyBillFault> checkMoneyBillForm(const MoneyBill& bill,
                                               const bills::NumberFormats& f);

// The same against the account set: the prepayment balance is the unit's
// stored balance at this moment (written into bill.header.unitBalance), and
// the unit and the account must exist ("往来单位【code】不存在。",
// "结算帐户【code】不存在。"). Throws db::DbError.
std::vector<MoneyBillFault> CheckMoneyBillInput(db::Transaction& tx, MoneyBill& bill,
                                                const bills::NumberFormats& f);

// For bills that do not come from the form (a file): the account must be in
// use, and every line must name an open bill of the kind (sales, return or
// opening row) of the bill's unit, as the chooser would have offered it.
std::vector<MoneyBillFault> checkSettledBillsOffered(db::Transaction& tx, const MoneyBill& bill);

// The unit's stored prepayment balance of the kind (YSMONEY / YFMONEY); 0
// when there is none.
Money unitPrepaymentBalance(db::Transaction& tx, MoneyBillKind kind, const QString& cusCode);

}  // namespace qm::finance
