#pragma once
// Stock posting: how an audited bill changes STOCKINFO, one row per
// warehouse and goods with the quantity SPQTY and the moving average cost
// SPPRICE. Only audit and un-audit post; un-audit posts the exact reverse
// (opposite direction, the same amount M, the reverse averaging).
//
// One posting of quantity q to a warehouse holding Q0 at average P0:
//   Q1 := Q0 + q (in) or Q0 − q (out); stock may become negative.
//   With cost: P1 := the line's price when Q0 = 0; else (Q0×P0 ± M) / Q1
//   (+ in, − out; rounded to 4 places) when Q1 ≠ 0; else P0.
//   Without cost: P1 := P0.
//
// | kind | warehouse      | audit posts              | cost on audit (price, M)  |
// | XS   | CKNAME         | out q                    | none                      |
// | XT   | CKNAME         | in q                     | none                      |
// | JH   | CKNAME         | in q                     | JKPRICE, SPMONEY          |
// | TH   | CKNAME         | out q                    | SPPRICE, SPMONEY          |
// | RK   | CKNAME         | in q                     | SPPRICE, SPMONEY          |
// | CK   | CKNAME         | out q                    | none                      |
// | DB   | INCK, OUTCK    | in q to INCK, out q OUTCK| at INCK SPPRICE, SPMONEY  |
// | PD   | CKNAME         | in q (q = counted − book)| none                      |
//
// Concurrency: each stock row is locked before it is read (SELECT … WITH
// LOCK), so two transactions posting the same goods never compute from the
// same old quantity: the second waits for the first and then fails with a
// lock conflict, and the whole unit is run again (db::inTransaction) on the
// quantity the first one left. A row that two transactions create at the
// same time is inserted by one; the other locks and updates it.

#include <QString>
#include <vector>

#include "engine/bills/Bill.h"

namespace qm::db {
class Transaction;
}

namespace qm::bills {

// What a warehouse holds of one goods item.
struct StockLevel {
  Money qty;    // SPQTY
  Money price;  // SPPRICE, average cost
  friend bool operator==(const StockLevel& a, const StockLevel& b) {
    return a.qty == b.qty && a.price == b.price;
  }
};

// One posting of one line to one warehouse.
struct StockPostingLine {
  QString ckName;
  // Goods columns written into the stock row.
  QString spCode, spName, spKg, spDw, spSn, spPinPai, spColor;
  StockDirection direction = StockDirection::In;
  Money qty;  // q, never negated: the direction says in or out
  bool carriesCost = false;
  Money price;   // the line's price for an empty stock (with cost)
  Money amount;  // M (with cost)
};

// The stock after one posting (pure arithmetic of the rule above).
StockLevel applyPosting(const StockLevel& before, const StockPostingLine& p);

// The postings of a bill in the order they are applied: for each filled line
// with a quantity (PD: with a difference), in line order; DB gives the
// posting to INCK, then the one from OUTCK. `reverse` gives those of the
// un-audit: every direction flipped, same cost data, in the opposite order
// (last posting undone first), which restores the averages exactly.
std::vector<StockPostingLine> postingsOf(const Bill& bill, bool reverse);

// Applies postings to STOCKINFO inside the caller's transaction. Statements
// are prepared once per call. Throws db::DbError (a lock conflict means the
// caller's transaction must be run again).
class StockPoster {
 public:
  explicit StockPoster(db::Transaction& tx);
  ~StockPoster();
  StockPoster(const StockPoster&) = delete;
  StockPoster& operator=(const StockPoster&) = delete;
  // One posting: locks and reads the row, computes, writes; inserts the row
  // (with the goods columns) when there is none.
  StockLevel post(const StockPostingLine& p);
  // All of them. The existing rows of each warehouse are locked and read
  // by one statement, in a fixed order (warehouse, goods) so that two audits
  // over the same goods cannot deadlock; the postings of one row are applied
  // in their order and the row is written once; new rows are inserted after.
  void postAll(const std::vector<StockPostingLine>& postings);

 private:
  struct Impl;
  Impl* d;
};

// The stock of one goods item in one warehouse; zeros when there is no row.
StockLevel readStock(db::Transaction& tx, const QString& ckName, const QString& spCode);

// Every stock row, ordered by warehouse and goods code; only the
// warehouse's rows when `ckName` is not empty.
struct StockRow {
  QString ckName, spCode, spName;
  Money qty, price;
};
std::vector<StockRow> readStockRows(db::Transaction& tx, const QString& ckName = {});

}  // namespace qm::bills
