/*
 * Answers whether money lines refer to a bill, and locks a business bill's row while reading
 * whether it is audited.
 */
#include "engine/data/BillRefs.h"

#include "engine/db/Database.h"
#include "engine/db/ReadOnly.h"

namespace qm::data {

bool billHasMoneyLines(db::Transaction& tx, const QString& billCode) {
  db::Statement st = tx.prepare(
      QStringLiteral("SELECT FIRST 1 BusBillCode FROM SKFKBILL_2 WHERE BusBillCode=:sCode"));
  st.bind(QStringLiteral("sCode"), billCode.trimmed()).execute();
  // One referencing line is enough, so FIRST 1 stops at the first; `next()` returning true means
  // one was found.
  return st.next();
}

bool billHasMoneyLines(AccountSetRef set, const QString& billCode) {
  return db::inReadOnlyTransaction(
      set.connection(), [&](db::Transaction& tx) { return billHasMoneyLines(tx, billCode); });
}

std::optional<bool> lockBusinessBill(db::Transaction& tx, const QString& billCode) {
  db::Statement st = tx.prepare(
      QStringLiteral("SELECT COALESCE(ISSH, FALSE) FROM BUSBILL WHERE BILLCODE = ? WITH LOCK"));
  st.bind(0, billCode.trimmed()).execute();
  if (!st.next()) return std::nullopt;
  return st.boolean(0);
}

}  // namespace qm::data
