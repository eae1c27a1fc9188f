#pragma once
// Whether money has been booked against a bill: a receipt or payment line
// (SKFKBILL_2.BusBillCode) refers to it. The bill lists refuse to change
// such a bill (CheckSXSKBill, CheckJHFKBill).

#include <QString>

#include "engine/data/AccountSetRef.h"

namespace qm::data {

// True when a line of a receipt or payment refers to the bill (the code is
// trimmed). Throws db::DbError.
bool billHasMoneyLines(db::Transaction& tx, const QString& billCode);
// The same in a read-only transaction of its own.
bool billHasMoneyLines(AccountSetRef conn, const QString& billCode);

}  // namespace qm::data
