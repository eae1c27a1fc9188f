#pragma once
// The open bills a receipt or payment can settle (TfrmSelectBill): the
// unit's audited sales bills (XS, or JH for a payment) and returns (XT / TH)
// that are not settled, and its opening receivables (payables) whose amount
// is not settled, dated within the chooser's period. Amounts are as stored:
// a return's are positive here and negated when placed in the grid
// (fillLineFromOpenBill).

#include <QDate>
#include <QString>
#include <vector>

#include "engine/data/NamedQueries.h"
#include "engine/finance/MoneyBill.h"

namespace qm::db {
class Connection;
class Transaction;
}  // namespace qm::db

namespace qm::finance {

struct OpenBillFilter {
  MoneyBillKind kind = MoneyBillKind::SK;
  QString cusCode;
  QDate from, to;  // both included
};

// The chooser's query: columns BILLCODE, DDATE, BILLMAN, CUSCODE, CUSNAME,
// BILLMONEY, YHMONEY, YSMONEY, GETEDMONEY, NOMONEY; every value bound.
data::QueryText openBillsQuery(const OpenBillFilter& filter);

std::vector<OpenBill> openBills(db::Transaction& tx, const OpenBillFilter& filter);
std::vector<OpenBill> openBills(db::Connection& conn, const OpenBillFilter& filter);

// One open bill of the unit by its code, whatever its date; nullopt when the
// code is not an open bill of the kind and unit.
std::optional<OpenBill> findOpenBill(db::Transaction& tx, MoneyBillKind kind,
                                     const QString& cusCode, const QString& billCode);

}  // namespace qm::finance
