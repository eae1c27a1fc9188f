#pragma once
// Rows for tests of receipts and payments: settlement accounts, business
// bills as a receipt finds them (audited, with their receivable), opening
// rows, and a receipt or payment built as the form builds it.

#include <QString>

#include "engine/common/Money.h"
#include "engine/db/Database.h"
#include "engine/finance/MoneyBill.h"

namespace qm::test {

// A settlement account in use, BANKMONEY 0 unless given.
void addBank(db::Connection& conn, const QString& code, const QString& name,
             const QString& movements = "0");
// A BUSBILL header of kind XS/XT/JH/TH for the unit: BILLMONEY, YHMONEY,
// YSMONEY = BILLMONEY − YHMONEY, GETEDMONEY 0, ISOVER false; audited unless
// told otherwise; dated `day` (default today).
void addBusinessBill(db::Connection& conn, const QString& code, const QString& kind,
                     const QString& cusCode, const QString& billMoney, const QString& yhMoney = "0",
                     bool audited = true, QDate day = {});
// An opening receivable (type 1) or payable (2) row, GETEDMONEY left empty.
void addOpeningRow(db::Connection& conn, const QString& code, int type, const QString& cusCode,
                   const QString& billMoney, QDate day = {});
// The unit's prepayment balances.
void setUnitBalances(db::Connection& conn, const QString& cusCode, const QString& received,
                     const QString& paid);

// A receipt or payment for the unit and account, handler "张三", with one
// line per (bill code, amount) placed as the chooser places an open bill;
// the amount replaces the preset one when given.
finance::MoneyBill moneyBill(db::Connection& conn, finance::MoneyBillKind kind,
                             const QString& cusCode, const QString& bankCode,
                             const std::vector<std::pair<QString, QString>>& lines,
                             bool prepaid = false);

}  // namespace qm::test
