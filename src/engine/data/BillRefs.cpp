#include "engine/data/BillRefs.h"

#include "engine/db/Database.h"

namespace qm::data {

bool billHasMoneyLines(db::Transaction& tx, const QString& billCode) {
  db::Statement st = tx.prepare(
      QStringLiteral("SELECT FIRST 1 BusBillCode FROM SKFKBILL_2 WHERE BusBillCode=:sCode"));
  st.bind(QStringLiteral("sCode"), billCode.trimmed()).execute();
  return st.next();
}

bool billHasMoneyLines(db::Connection& conn, const QString& billCode) {
  db::TxOptions opts = conn.defaultTxOptions();
  opts.readOnly = true;
  db::Transaction tx(conn, opts);
  const bool found = billHasMoneyLines(tx, billCode);
  tx.commit();
  return found;
}

}  // namespace qm::data
