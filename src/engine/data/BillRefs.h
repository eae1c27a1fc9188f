#pragma once
// Whether money has been booked against a bill: a receipt or payment line
// (SKFKBILL_2.BusBillCode) refers to it. The bill lists refuse to change
// such a bill (CheckSXSKBill, CheckJHFKBill).

#include <QString>
#include <optional>

#include "engine/data/AccountSetRef.h"

namespace qm::data {

// True when a line of a receipt or payment refers to the bill (the code is
// trimmed). Throws db::DbError.
bool billHasMoneyLines(db::Transaction& tx, const QString& billCode);
// The same in a read-only transaction of its own.
bool billHasMoneyLines(AccountSetRef conn, const QString& billCode);

// Locks the business bill's row (BUSBILL) until the transaction ends and
// returns whether it is audited as it stands now; nullopt when there is no
// such bill. Saving a receipt or payment line and reversing the audit of
// the bill it names both take this lock first, so that the reversal's
// refusal (a line names the bill) cannot be outrun by a line being saved.
// A lock held by another transaction is waited for (the lock timeout), and
// a change it committed meanwhile fails with a lock conflict, which
// db::inTransaction retries.
std::optional<bool> lockBusinessBill(db::Transaction& tx, const QString& billCode);

}  // namespace qm::data
