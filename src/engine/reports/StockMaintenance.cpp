#include "engine/reports/StockMaintenance.h"

#include <map>

#include "engine/data/ReportSums.h"
#include "engine/db/Database.h"
#include "engine/db/InList.h"

namespace qm::reports {

namespace {

// Every stock row changed by the cost commands and the recount is locked
// for as long as a posting would lock it: a lock conflict with an audit
// runs the whole command again.
constexpr int kRetries = 10;

}  // namespace

int setStockCost(const data::AccountSetHandle& set, const StockKey& key, Money price) {
  return db::inTransaction(
      set.connection(),
      [&](db::Transaction& tx) {
        return tx.exec(QStringLiteral("UPDATE STOCKINFO SET SpPrice = ? WHERE CKNAME = ? AND "
                                      "SpCode = ?"),
                       {price, key.ckName, key.spCode});
      },
      kRetries);
}

namespace {

// Runs `update` (ending in "AND a.SPCODE IN (%1)", the warehouse bound
// first) over the keys: one statement per warehouse and list of up to 256
// codes, not one per row. Returns the rows changed.
int updateByWarehouse(db::Transaction& tx, const QString& update, const std::vector<StockKey>& keys) {
  std::map<QString, std::vector<db::Value>> codes;
  for (const StockKey& k : keys) codes[k.ckName].emplace_back(k.spCode);
  int n = 0;
  for (const auto& [ck, list] : codes)
    for (const db::InList& in : db::inLists(list)) {
      std::vector<db::Value> params{ck};
      params.insert(params.end(), in.values.begin(), in.values.end());
      n += tx.exec(update.arg(in.markers), params);
    }
  return n;
}

}  // namespace

int setStockCostToPreset(const data::AccountSetHandle& set, const std::vector<StockKey>& keys) {
  return db::inTransaction(
      set.connection(),
      [&](db::Transaction& tx) {
        return updateByWarehouse(
            tx,
            QStringLiteral("UPDATE StockInfo a set a.SpPrice=(Select SpInPrice FROM ZlSpInfo b "
                           "where a.SpCode=b.SpCode) WHERE a.CKNAME = ? AND a.SPCODE IN (%1)"),
            keys);
      },
      kRetries);
}

std::optional<Money> lastPurchasePrice(db::Transaction& tx, const StockKey& key) {
  auto st = tx.prepare(QStringLiteral(
      "select FIRST 1 b.JKPrice from BusBill a, BusBill_2 b  WHERE a.BillType=:BillType AND "
      "a.BillCode=b.BillCode and a.ISSH=TRUE and a.CKNAME=:sName and b.SpCode=:sCode order by "
      "a.InputDate DESC"));
  st.bind(QStringLiteral("BillType"), QStringLiteral("JH"))
      .bind(QStringLiteral("sName"), key.ckName)
      .bind(QStringLiteral("sCode"), key.spCode)
      .execute();
  if (!st.next()) return std::nullopt;
  return st.money(0);
}

int setStockCostToLastPurchase(const data::AccountSetHandle& set, const std::vector<StockKey>& keys) {
  // The purchase lines of the row's warehouse and goods, as
  // lastPurchasePrice reads them; rows without one are left alone.
  const QString purchases = QStringLiteral(
      "FROM BusBill h, BusBill_2 b WHERE h.BillType='JH' AND h.BillCode=b.BillCode AND "
      "h.ISSH=TRUE AND h.CKNAME=a.CKNAME AND b.SpCode=a.SpCode");
  return db::inTransaction(
      set.connection(),
      [&](db::Transaction& tx) {
        return updateByWarehouse(
            tx,
            QStringLiteral("UPDATE STOCKINFO a SET a.SpPrice=(SELECT FIRST 1 b.JKPrice ") +
                purchases +
                QStringLiteral(" ORDER BY h.InputDate DESC) WHERE a.CKNAME = ? AND a.SPCODE IN "
                               "(%1) AND EXISTS (SELECT 1 ") +
                purchases + QStringLiteral(")"),
            keys);
      },
      kRetries);
}

int recountStock(const data::AccountSetHandle& set, const std::function<void(int, int)>& progress) {
  // The signed quantity of every audited bill by warehouse and goods: from
  // the report sums (kept with the audits, engine/data/ReportSums.h; the
  // keys' texts taken after grouping by their numbers), or from the lines
  // while an account set's sums are not complete.
  const QString fromSums = QStringLiteral(
      "SELECT kc.TEXT1 AS CKNAME, kg.TEXT1 AS SPCODE, T.Q FROM (SELECT m.CKID, m.GOODSID, "
      "SUM(IIF(m.MOVE IN ('TH', 'XS', 'CK', 'DO'), 0 - m.SPQTY, m.SPQTY)) AS Q FROM QMSUMMONTH m "
      "GROUP BY m.CKID, m.GOODSID) T JOIN QMSUMKEY kc ON kc.KEYID = T.CKID JOIN QMSUMKEY kg ON "
      "kg.KEYID = T.GOODSID");
  const QString fromLines = QStringLiteral(
      "SELECT CKNAME, SPCODE, SUM(Q) AS Q FROM ("
      " SELECT a.CKNAME, b.SPCODE, SUM(COALESCE(b.SPQTY,0)) AS Q FROM BUSBILL a JOIN BUSBILL_2 b"
      " ON a.BILLCODE=b.BILLCODE WHERE a.ISSH=TRUE AND a.BILLTYPE IN ('JH','XT')"
      " GROUP BY a.CKNAME, b.SPCODE"
      " UNION ALL SELECT a.CKNAME, b.SPCODE, 0-SUM(COALESCE(b.SPQTY,0)) FROM BUSBILL a JOIN"
      " BUSBILL_2 b ON a.BILLCODE=b.BILLCODE WHERE a.ISSH=TRUE AND a.BILLTYPE IN ('TH','XS')"
      " GROUP BY a.CKNAME, b.SPCODE"
      " UNION ALL SELECT a.CKNAME, b.SPCODE, SUM(COALESCE(b.SPQTY,0)) FROM RKBILL a JOIN RKBILL_2 b"
      " ON a.BILLCODE=b.BILLCODE WHERE a.ISSH=TRUE AND a.BILLTYPE='RK' GROUP BY a.CKNAME, b.SPCODE"
      " UNION ALL SELECT a.CKNAME, b.SPCODE, 0-SUM(COALESCE(b.SPQTY,0)) FROM RKBILL a JOIN"
      " RKBILL_2 b ON a.BILLCODE=b.BILLCODE WHERE a.ISSH=TRUE AND a.BILLTYPE='CK'"
      " GROUP BY a.CKNAME, b.SPCODE"
      " UNION ALL SELECT a.INCK, b.SPCODE, SUM(COALESCE(b.SPQTY,0)) FROM DBBILL a JOIN DBBILL_2 b"
      " ON a.BILLCODE=b.BILLCODE WHERE a.ISSH=TRUE GROUP BY a.INCK, b.SPCODE"
      " UNION ALL SELECT a.OUTCK, b.SPCODE, 0-SUM(COALESCE(b.SPQTY,0)) FROM DBBILL a JOIN"
      " DBBILL_2 b ON a.BILLCODE=b.BILLCODE WHERE a.ISSH=TRUE GROUP BY a.OUTCK, b.SPCODE"
      " UNION ALL SELECT a.CKNAME, b.SPCODE, SUM(COALESCE(b.SPQTY,0)) FROM PDBILL a JOIN PDBILL_2 b"
      " ON a.BILLCODE=b.BILLCODE WHERE a.ISSH=TRUE GROUP BY a.CKNAME, b.SPCODE"
      ") GROUP BY CKNAME, SPCODE");
  return db::inTransaction(
      set.connection(),
      [&](db::Transaction& tx) {
        // Lock first, count after: an audit that has not yet posted waits
        // for this transaction and then posts onto the recounted figure;
        // one that posted before is part of the count.
        {
          auto lock = tx.prepare(QStringLiteral("SELECT CKNAME FROM STOCKINFO WITH LOCK"));
          lock.execute();
          while (lock.next()) {
          }
        }
        const bool sumsComplete = data::reportSumsComplete(tx);
        // One statement: each row a bill touches gets its count.
        const int n = tx.exec(QStringLiteral("MERGE INTO STOCKINFO t USING (") +
                              (sumsComplete ? fromSums : fromLines) +
                              QStringLiteral(") x ON t.CKNAME = x.CKNAME AND t.SPCODE = x.SPCODE "
                                             "WHEN MATCHED THEN UPDATE SET t.SPQTY = x.Q"));
        if (progress) progress(n, n);
        return n;
      },
      kRetries);
}

bool stockRowReferenced(db::Transaction& tx, const StockKey& key) {
  static const char* const kChecks[] = {
      "SELECT FIRST 1 a.BILLCODE FROM BusBill a, BusBill_2 b WHERE a.billcode=b.billcode AND "
      "b.spcode=:strCode AND a.CKNAME=:strCK",
      "SELECT FIRST 1 a.BILLCODE FROM RKBill a, RKBill_2 b WHERE a.billcode=b.billcode AND "
      "b.spcode=:strCode AND a.CKNAME=:strCK",
      "SELECT FIRST 1 a.BILLCODE FROM PDBill a, PDBill_2 b WHERE a.billcode=b.billcode AND "
      "b.spcode=:strCode AND a.CKNAME=:strCK",
      "SELECT FIRST 1 a.BILLCODE FROM DBBill a, DBBill_2 b WHERE a.billcode=b.billcode AND "
      "b.spcode=:strCode AND a.InCK=:strCK",
      "SELECT FIRST 1 a.BILLCODE FROM DBBill a, DBBill_2 b WHERE a.billcode=b.billcode AND "
      "b.spcode=:strCode AND a.OUTCK=:strCK"};
  for (const char* sql : kChecks) {
    auto st = tx.prepare(QString::fromLatin1(sql));
    st.bind(QStringLiteral("strCode"), key.spCode).bind(QStringLiteral("strCK"), key.ckName).execute();
    if (st.next()) return true;
  }
  return false;
}

bool stockRowReferenced(const data::AccountSetHandle& set, const StockKey& key) {
  return db::inTransaction(set.connection(),
                           [&](db::Transaction& tx) { return stockRowReferenced(tx, key); });
}

bool deleteStockRow(const data::AccountSetHandle& set, const StockKey& key) {
  return db::inTransaction(
      set.connection(),
      [&](db::Transaction& tx) {
        if (stockRowReferenced(tx, key)) return false;
        tx.exec(QStringLiteral("DELETE FROM STOCKINFO WHERE CKNAME=? AND SPCODE=?"),
                {key.ckName, key.spCode});
        return true;
      },
      kRetries);
}

}  // namespace qm::reports
