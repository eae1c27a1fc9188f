#include "engine/data/BillRefs.h"

#include "engine/db/Database.h"
#include "engine/db/ReadOnly.h"

namespace qm::data {

bool billHasMoneyLines(db::Transaction& tx, const QString& billCode) {
  db::Statement st = tx.prepare(
      QStringLiteral("SELECT FIRST 1 BusBillCode FROM SKFKBILL_2 WHERE BusBillCode=:sCode"));
  st.bind(QStringLiteral("sCode"), billCode.trimmed()).execute();
  return st.next();
}

bool billHasMoneyLines(AccountSetRef set, const QString& billCode) {
  return db::inReadOnlyTransaction(
      set.connection(), [&](db::Transaction& tx) { return billHasMoneyLines(tx, billCode); });
}

}  // namespace qm::data
