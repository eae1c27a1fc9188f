/*
 * Two database look-ups for the bill forms. One returns the codes of in-use goods whose SPSN
 * equals a trimmed barcode, read inside a read-only transaction. The other builds the
 * parameterised query for a bill's stored lines, taking the table name from the kind table.
 */
#include "engine/bills/BillFormSupport.h"

#include "engine/db/Database.h"
#include "engine/db/ReadOnly.h"

namespace qm::bills {

QStringList goodsCodesWithBarcode(db::Connection& conn, const QString& barcode) {
  const QString sn = barcode.trimmed();
  if (sn.isEmpty()) return {};
  // The rows are read first and then the transaction is committed; a blank barcode returns before
  // any transaction opens.
  db::Transaction tx(conn, db::readOnlyOptions(conn));
  auto st = tx.prepare(QStringLiteral(
      "SELECT SPCODE FROM ZLSPINFO WHERE SPSTATE=TRUE AND SPSN=:sn ORDER BY SPCODE"));
  st.bind(QStringLiteral("sn"), sn).execute();
  QStringList codes;
  while (st.next()) codes << st.text(0).trimmed();
  tx.commit();
  return codes;
}

data::QueryText billLinesQuery(BillKind kind, const QString& billCode) {
  data::QueryText q;
  q.sql = QStringLiteral("SELECT * FROM ") + QString::fromLatin1(billKindInfo(kind).lineTable) +
          QStringLiteral(" WHERE BILLCODE=:sCode ORDER BY SH ASC");
  q.params.emplace_back(QStringLiteral("sCode"), db::Value(billCode.trimmed()));
  return q;
}

}  // namespace qm::bills
