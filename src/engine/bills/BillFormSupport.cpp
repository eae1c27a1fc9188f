#include "bills/BillFormSupport.h"

#include "db/Database.h"

namespace qm::bills {

QStringList goodsCodesWithBarcode(db::Connection& conn, const QString& barcode) {
  const QString sn = barcode.trimmed();
  if (sn.isEmpty()) return {};
  db::TxOptions read = conn.defaultTxOptions();
  read.readOnly = true;
  db::Transaction tx(conn, read);
  auto st = tx.prepare(QStringLiteral(
      "SELECT SPCODE FROM ZLSPINFO WHERE SPSTATE=TRUE AND SPSN=:sn ORDER BY SPCODE"));
  st.bind(QStringLiteral("sn"), sn).execute();
  QStringList codes;
  while (st.next()) codes << st.text(0).trimmed();
  tx.commit();
  return codes;
}

}  // namespace qm::bills
