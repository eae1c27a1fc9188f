#pragma once
// Small look-ups of the money forms, each one read-only unit: the
// settlement accounts a bill may use, a unit's prepayment balance, and the
// checks of a bill before it is saved.

#include <QStringList>

#include "engine/bills/Bill.h"
#include "engine/bills/BillSearch.h"
#include "engine/data/AccountSetHandle.h"
#include "engine/data/NamedQueries.h"
#include "engine/finance/MoneyBillChecks.h"

namespace qm::db {
class Connection;
}

namespace qm::finance {

// The accounts in use, each as code + ")" + name, in code order.
QStringList accountsInUse(db::Connection& conn);
QStringList accountsInUse(const data::AccountSetHandle& set);
// The unit's prepayment balance of the kind (YSMONEY / YFMONEY).
Money unitPrepaymentBalance(db::Connection& conn, MoneyBillKind kind, const QString& cusCode);
// CheckMoneyBillInput in a read-only transaction of its own.
std::vector<MoneyBillFault> CheckMoneyBillInput(db::Connection& conn, MoneyBill& bill,
                                                const bills::NumberFormats& f);
std::vector<MoneyBillFault> CheckMoneyBillInput(const data::AccountSetHandle& set, MoneyBill& bill);

}  // namespace qm::finance

namespace qm::finance {
// The stored lines of a bill for the list page's detail grid: SH,
// BUSBILLCODE, BILLTYPE, GETEDMONEY, GETNOTE, ordered by SH.
data::QueryText moneyBillLinesQuery(const QString& billCode);

// The condition of the receipt (payment) list: " WHERE BILLTYPE = :kind AND "
// with the kind's type bound, then the bill filters of `search`.
data::QueryCondition moneyBillListCondition(MoneyBillKind kind, const bills::BillSearch& search);
}  // namespace qm::finance
