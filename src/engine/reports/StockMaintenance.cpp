#include "engine/reports/StockMaintenance.h"

#include <QHash>
#include <QSet>

#include "engine/db/Database.h"

namespace qm::reports {

namespace {

// Every stock row changed by the cost commands and the recount is locked
// for as long as a posting would lock it: a lock conflict with an audit
// runs the whole command again.
constexpr int kRetries = 10;

QString keyOf(const QString& ck, const QString& code) { return ck + QChar(0x1f) + code; }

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

int setStockCostToPreset(const data::AccountSetHandle& set, const std::vector<StockKey>& keys) {
  return db::inTransaction(
      set.connection(),
      [&](db::Transaction& tx) {
        auto st = tx.prepare(QStringLiteral(
            "UPDATE StockInfo a set a.SpPrice=(Select SpInPrice FROM ZlSpInfo b  where "
            "a.SpCode=b.SpCode) WHERE a.SpCode=:sCode and a.CKNAME=:sName"));
        int n = 0;
        for (const StockKey& k : keys) {
          st.bind(QStringLiteral("sCode"), k.spCode).bind(QStringLiteral("sName"), k.ckName).execute();
          n += st.affectedRows();
        }
        return n;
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
  return db::inTransaction(
      set.connection(),
      [&](db::Transaction& tx) {
        auto update = tx.prepare(QStringLiteral(
            "update STOCKINFO set SpPrice=:spprice where CKNAME=:sName and spcode=:sCode"));
        int n = 0;
        for (const StockKey& k : keys) {
          const std::optional<Money> price = lastPurchasePrice(tx, k);
          if (!price) continue;
          update.bind(QStringLiteral("spprice"), *price)
              .bind(QStringLiteral("sName"), k.ckName)
              .bind(QStringLiteral("sCode"), k.spCode)
              .execute();
          n += update.affectedRows();
        }
        return n;
      },
      kRetries);
}

int recountStock(const data::AccountSetHandle& set, const std::function<void(int, int)>& progress) {
  // The signed quantity of every audited bill by warehouse and goods.
  const QString sums = QStringLiteral(
      "SELECT CKNAME, SPCODE, SUM(Q) FROM ("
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
        QSet<QString> rows;
        {
          auto lock = tx.prepare(QStringLiteral("SELECT CKNAME, SPCODE FROM STOCKINFO WITH LOCK"));
          lock.execute();
          while (lock.next()) rows.insert(keyOf(lock.text(0), lock.text(1)));
        }
        struct Pair {
          QString ck, code;
          Money qty;
        };
        std::vector<Pair> pairs;
        {
          auto st = tx.prepare(sums);
          st.execute();
          while (st.next()) {
            Pair p{st.text(0), st.text(1), st.money(2)};
            if (rows.contains(keyOf(p.ck, p.code))) pairs.push_back(std::move(p));
          }
        }
        auto update = tx.prepare(
            QStringLiteral("UPDATE StockInfo SET SpQty=:sQty WHERE CKNAME=:sName AND SpCode=:sCode"));
        const int total = static_cast<int>(pairs.size());
        int n = 0;
        for (int i = 0; i < total; ++i) {
          const Pair& p = pairs[static_cast<size_t>(i)];
          update.bind(QStringLiteral("sQty"), p.qty)
              .bind(QStringLiteral("sName"), p.ck)
              .bind(QStringLiteral("sCode"), p.code)
              .execute();
          n += update.affectedRows();
          if (progress && (i % 500 == 0 || i + 1 == total)) progress(i + 1, total);
        }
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
