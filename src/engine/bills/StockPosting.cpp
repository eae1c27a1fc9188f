/*
 * Keeps warehouse stock rows, a quantity and a moving-average cost price, in step with audited
 * bills. postingsOf turns a bill's lines into postings for its warehouse, or for both warehouses
 * of a transfer; applyPosting computes a row's new level from one posting. StockPoster writes
 * postings inside a caller's transaction, either one at a time with post, which locks, then
 * updates or inserts the row, or grouped with postAll, which locks every existing touched row
 * first and writes each once. readStock and readStockRows read levels without locking.
 */
#include "engine/bills/StockPosting.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "engine/db/Database.h"
#include "engine/db/InList.h"

namespace qm::bills {

// Moving average: the value before plus or minus the posting's amount, over the new quantity.
// Example: 10 at 5 (value 50) plus an In of 5 worth 40 gives 15 at 90 / 15 = 6. From zero stock
// the posting's price is taken; a zero result keeps the old price, so nothing is divided by zero.
// A posting without cost changes only the quantity.
StockLevel applyPosting(const StockLevel& before, const StockPostingLine& p) {
  const bool in = p.direction == StockDirection::In;
  StockLevel after;
  after.qty = in ? before.qty + p.qty : before.qty - p.qty;
  after.price = before.price;
  if (p.carriesCost) {
    if (before.qty.isZero()) {
      after.price = p.price;
    } else if (!after.qty.isZero()) {
      const Money value = before.qty * before.price;
      after.price = (in ? value + p.amount : value - p.amount) / after.qty;
    }
  }
  return after;
}

namespace {

StockDirection flipped(StockDirection d) {
  return d == StockDirection::In ? StockDirection::Out : StockDirection::In;
}

StockPostingLine goodsPosting(const BillLine& l, const QString& ckName) {
  StockPostingLine p;
  p.ckName = ckName.trimmed();
  p.spCode = l.spCode.trimmed();
  p.spName = l.spName.trimmed();
  p.spKg = l.spKg.trimmed();
  p.spDw = l.spDw.trimmed();
  p.spSn = l.spSn.trimmed();
  p.spPinPai = l.spPinPai.trimmed();
  p.spColor = l.spColor.trimmed();
  p.qty = l.spQty.value_or(Money());
  return p;
}

}  // namespace

std::vector<StockPostingLine> postingsOf(const Bill& bill, bool reverse) {
  const BillKindInfo& info = billKindInfo(bill.header.kind);
  const bool transfer = bill.header.kind == BillKind::DB;
  std::vector<StockPostingLine> out;
  out.reserve(bill.lines.size() * (transfer ? 2 : 1));
  for (const BillLine& l : bill.lines) {
    // Lines not filled or without a quantity post nothing.
    if (!l.isFilled() || !l.spQty) continue;
    // A transfer posts each line to the receiving warehouse in the kind's direction and to the
    // sending one in the opposite direction; the sending posting carries no cost.
    StockPostingLine p = goodsPosting(l, transfer ? bill.header.inCk : bill.header.ckName);
    p.direction = reverse ? flipped(info.auditDirection) : info.auditDirection;
    if (info.costPrice != CostPrice::None) {
      p.carriesCost = true;
      // The kind's CostPrice picks the discounted or the unit price; a missing price or amount
      // counts as zero.
      p.price = (info.costPrice == CostPrice::JkPrice ? l.jkPrice : l.spPrice).value_or(Money());
      p.amount = l.spMoney.value_or(Money());
    }
    out.push_back(p);
    if (transfer) {
      StockPostingLine from = goodsPosting(l, bill.header.outCk);
      from.direction = flipped(p.direction);
      out.push_back(from);
    }
  }
  // The un-audit undoes the audit last posting first, so that a bill
  // with several lines of one goods item gives back exactly the stock
  // before it (the averages are rounded after each posting).
  if (reverse) std::reverse(out.begin(), out.end());
  return out;
}

struct StockPoster::Impl {
  // Both statements are prepared once per poster and rebound for each posting; the transaction is
  // held by reference, so it must outlive the poster.
  explicit Impl(db::Transaction& t)
      : tx(t),
        lockRead(t.prepare(QStringLiteral("SELECT SPQTY, SPPRICE FROM STOCKINFO "
                                          "WHERE CKNAME = ? AND SPCODE = ? WITH LOCK"))),
        update(t.prepare(QStringLiteral(
            "UPDATE STOCKINFO SET SPQTY = ?, SPPRICE = ?, SPNAME = ?, SPKG = ?, SPDW = ?, "
            "SPSN = ?, SPPINPAI = ?, SPCOLOR = ? WHERE CKNAME = ? AND SPCODE = ?"))) {}
  // Prepared on the first new row only: most postings find their row.
  db::Statement& insertStatement() {
    if (!insert)
      insert.emplace(tx.prepare(QStringLiteral(
          "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, "
          "SPCOLOR, SPQTY, SPPRICE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")));
    return *insert;
  }
  db::Transaction& tx;
  db::Statement lockRead, update;
  std::optional<db::Statement> insert;
};

StockPoster::StockPoster(db::Transaction& tx) : d(new Impl(tx)) {}
StockPoster::~StockPoster() { delete d; }

StockLevel StockPoster::post(const StockPostingLine& p) {
  // A row another transaction inserts meanwhile makes our insert fail on
  // the key; the row is then there to be locked and updated.
  for (int attempt = 0;; ++attempt) {
    d->lockRead.bind(0, p.ckName).bind(1, p.spCode).execute();
    const bool exists = d->lockRead.next();
    // A missing row reads as zero quantity and price, so the first posting into a warehouse starts
    // the row from nothing.
    StockLevel before;
    if (exists) {
      before.qty = d->lockRead.money(0);
      before.price = d->lockRead.money(1);
    }
    d->lockRead.close();
    const StockLevel after = applyPosting(before, p);
    if (exists) {
      d->update.bind(0, after.qty)
          .bind(1, after.price)
          .bind(2, p.spName)
          .bind(3, p.spKg)
          .bind(4, p.spDw)
          .bind(5, p.spSn)
          .bind(6, p.spPinPai)
          .bind(7, p.spColor)
          .bind(8, p.ckName)
          .bind(9, p.spCode)
          .execute();
      return after;
    }
    try {
      d->insertStatement()
          .bind(0, p.ckName)
          .bind(1, p.spCode)
          .bind(2, p.spName)
          .bind(3, p.spKg)
          .bind(4, p.spDw)
          .bind(5, p.spSn)
          .bind(6, p.spPinPai)
          .bind(7, p.spColor)
          .bind(8, after.qty)
          .bind(9, after.price)
          .execute();
      return after;
    } catch (const db::DbError& e) {
      // Only a duplicate key is retried, by reading the row again; attempts 0 to 2 retry and a
      // failure on attempt 3 is rethrown, so at most four inserts are tried.
      if (!e.isUniqueViolation() || attempt >= 3) throw;
    }
  }
}

void StockPoster::postAll(const std::vector<StockPostingLine>& postings) {
  // The postings of each row, the rows in a fixed order (warehouse, goods)
  // so that two audits over the same goods cannot deadlock.
  using Key = std::pair<QString, QString>;
  // The map orders keys by warehouse, then goods code, and keeps each row's postings in input
  // order; the pointers refer into postings, which outlives this call.
  std::map<Key, std::vector<const StockPostingLine*>> rows;
  for (const StockPostingLine& p : postings) rows[{p.ckName, p.spCode}].push_back(&p);
  if (rows.empty()) return;

  // One locking read of every existing row of a warehouse, in that order.
  std::map<Key, StockLevel> found;
  std::map<QString, std::vector<db::Value>> codesByWarehouse;
  for (const auto& [key, list] : rows) codesByWarehouse[key.first].emplace_back(key.second);
  for (const auto& [ck, codes] : codesByWarehouse) {
    // inLists splits a warehouse's codes into chunks, each with its placeholder list and its
    // values.
    for (const db::InList& in : db::inLists(codes)) {
      auto st = d->tx.prepare(QStringLiteral("SELECT SPCODE, SPQTY, SPPRICE FROM STOCKINFO "
                                             "WHERE CKNAME = ? AND SPCODE IN (%1) "
                                             "ORDER BY SPCODE WITH LOCK")
                                  .arg(in.markers));
      st.bind(0, ck);
      for (size_t i = 0; i < in.values.size(); ++i)
        st.bind(static_cast<int>(i) + 1, in.values[i]);
      st.execute();
      while (st.next()) found[{ck, st.text(0).trimmed()}] = {st.money(1), st.money(2)};
    }
  }

  // Each row's postings are applied in memory in their order (the average
  // rounded after each, as one by one) and the row is written once.
  for (const auto& [key, list] : rows) {
    const auto it = found.find(key);
    if (it == found.end()) {
      // A row not found was not locked by the reads above; post locks or inserts it, the first
      // posting inserting it and the later ones finding it.
      for (const StockPostingLine* p : list) post(*p);  // a new row: inserted by the first
      continue;
    }
    StockLevel level = it->second;
    for (const StockPostingLine* p : list) level = applyPosting(level, *p);
    // The descriptive columns written come from the row's last posting.
    const StockPostingLine& last = *list.back();
    d->update.bind(0, level.qty)
        .bind(1, level.price)
        .bind(2, last.spName)
        .bind(3, last.spKg)
        .bind(4, last.spDw)
        .bind(5, last.spSn)
        .bind(6, last.spPinPai)
        .bind(7, last.spColor)
        .bind(8, last.ckName)
        .bind(9, last.spCode)
        .execute();
  }
}

// A missing row gives zero quantity and price.
StockLevel readStock(db::Transaction& tx, const QString& ckName, const QString& spCode) {
  auto st = tx.prepare(
      QStringLiteral("SELECT SPQTY, SPPRICE FROM STOCKINFO WHERE CKNAME = ? AND SPCODE = ?"));
  st.bind(0, ckName.trimmed()).bind(1, spCode.trimmed()).execute();
  StockLevel s;
  if (st.next()) {
    s.qty = st.money(0);
    s.price = st.money(1);
  }
  return s;
}

std::vector<StockRow> readStockRows(db::Transaction& tx, const QString& ckName) {
  // A blank warehouse name lists every warehouse; the text columns come back untrimmed.
  const bool one = !ckName.trimmed().isEmpty();
  auto st = tx.prepare(one ? QStringLiteral("SELECT CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE FROM "
                                            "STOCKINFO WHERE CKNAME = ? ORDER BY CKNAME, SPCODE")
                           : QStringLiteral("SELECT CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE FROM "
                                            "STOCKINFO ORDER BY CKNAME, SPCODE"));
  if (one) st.bind(0, ckName.trimmed());
  st.execute();
  std::vector<StockRow> rows;
  while (st.next()) rows.push_back({st.text(0), st.text(1), st.text(2), st.money(3), st.money(4)});
  return rows;
}

}  // namespace qm::bills
