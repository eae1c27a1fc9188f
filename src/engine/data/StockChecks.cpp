/*
 * Stock queries that run inside a transaction supplied by the caller. CheckStock tests a single
 * goods code in a single warehouse, and IfShowStockWarning reads the full list of goods outside
 * their limits.
 */
#include "engine/data/StockChecks.h"

#include "engine/data/NamedQueries.h"
#include "engine/db/Database.h"

namespace qm::data {

bool CheckStock(db::Transaction& tx, const QString& spCode, const QString& ckName, Money qty) {
  // FIRST 1 because the query only checks that a row exists. With stock 3 and qty 5, a row comes
  // back and the result is true; with stock 5 and qty 5, no row comes back and the result is
  // false.
  db::Statement st = tx.prepare(
      QStringLiteral("SELECT FIRST 1 SpQty FROM StockInfo WHERE SpCode=:sCode AND CKNAME=:sname "
                     "AND COALESCE(SpQty,0)<:sQty"));
  // The codes are trimmed so that padded input still matches.
  st.bind(QStringLiteral("sCode"), spCode.trimmed())
      .bind(QStringLiteral("sname"), ckName.trimmed())
      .bind(QStringLiteral("sQty"), qty)
      .execute();
  return st.next();
}

QString stockWarningCondition() {
  // The aliases a and b come from the base query of fdShowWarning. With SpLow 10 and SpQty 4 the
  // row is listed; a limit of 0 turns that side of the check off.
  return QStringLiteral(
      " WHERE a.SpState=true and a.SpCode=b.SpCode and (((COALESCE(b.SpQty,0) < "
      "COALESCE(a.SpLow,0)) and (COALESCE(a.Splow,0)<>0)) OR ((COALESCE(b.SpQty,0) > "
      "COALESCE(a.SpHi,0)) and (COALESCE(a.SpHI,0) <> 0)))");
}

std::vector<StockWarningRow> IfShowStockWarning(db::Transaction& tx) {
  // The condition is appended to the named query, and bindTo fills in any parameters that query
  // declares.
  const QueryText q =
      buildQuery(QStringLiteral("fdShowWarning"), QueryCondition(stockWarningCondition()));
  db::Statement st = tx.prepare(q.sql);
  q.bindTo(st);
  st.execute();
  std::vector<StockWarningRow> rows;
  while (st.next()) {
    StockWarningRow r;
    r.spCode = st.text(QStringLiteral("SPCODE"));
    r.spName = st.text(QStringLiteral("SPNAME"));
    r.spKg = st.text(QStringLiteral("SPKG"));
    r.spDw = st.text(QStringLiteral("SPDW"));
    r.spColor = st.text(QStringLiteral("SPCOLOR"));
    r.spPinPai = st.text(QStringLiteral("SPPINPAI"));
    r.spSn = st.text(QStringLiteral("SPSN"));
    r.ckName = st.text(QStringLiteral("CKNAME"));
    r.spLow = st.money(QStringLiteral("SPLOW"));
    r.spHi = st.money(QStringLiteral("SPHI"));
    r.spQty = st.money(QStringLiteral("SPQTY"));
    rows.push_back(r);
  }
  return rows;
}

}  // namespace qm::data
