/*
 * Applies money moves. Each map of code to delta is applied one row at a time inside the caller's
 * transaction: the row is locked and read, the delta is added, and the sum is written back.
 * applyMoneyMoves fixes the order of the five groups, and std::map keeps each group in code order.
 * reversed() negates every delta, so applying it undoes the same moves. The read helpers at the
 * end read amounts without taking locks.
 */
#include "engine/finance/MoneyPosting.h"

#include "engine/bills/BillService.h"
#include "engine/data/ReportSums.h"
#include "engine/db/Database.h"

namespace qm::finance {

namespace {

// A zero delta stays an entry, so the negated map has the same keys as the original. For example,
// {"C01": 50} becomes {"C01": -50}.
std::map<QString, Money> negated(const std::map<QString, Money>& m) {
  std::map<QString, Money> out;
  for (const auto& [code, v] : m) out[code] = Money() - v;
  return out;
}

// One stored amount: the row locked and read, the new value written. The
// statements come from this fixed list; codes and amounts are parameters.
struct AmountColumn {
  const char* lockRead;
  const char* update;
  const char* missingText;  // "%1" is the code
};

// These are the four columns that addTo moves. Each lock-read takes the code, and each update
// takes the new amount first and then the code.
const AmountColumn kOpening{"SELECT GETEDMONEY FROM INITMONEY WHERE BILLCODE = ? WITH LOCK",
                            "UPDATE INITMONEY SET GETEDMONEY = ? WHERE BILLCODE = ?",
                            "期初单据【%1】不存在。"};
const AmountColumn kUnitReceived{"SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE = ? WITH LOCK",
                                 "UPDATE ZLCUSTOM SET YSMONEY = ? WHERE CUSCODE = ?",
                                 "往来单位【%1】不存在。"};
const AmountColumn kUnitPaid{"SELECT YFMONEY FROM ZLCUSTOM WHERE CUSCODE = ? WITH LOCK",
                             "UPDATE ZLCUSTOM SET YFMONEY = ? WHERE CUSCODE = ?",
                             "往来单位【%1】不存在。"};
const AmountColumn kAccount{"SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE = ? WITH LOCK",
                            "UPDATE ZLBANK SET BANKMONEY = ? WHERE BANKCODE = ?",
                            "结算帐户【%1】不存在。"};

// An empty map prepares nothing. Otherwise the codes are taken in map order. A missing row throws
// BillRefused with the code in its message, and whatever was written before it is left to the
// caller's transaction.
void addTo(db::Transaction& tx, const AmountColumn& c, const std::map<QString, Money>& moves) {
  if (moves.empty()) return;
  auto read = tx.prepare(QString::fromLatin1(c.lockRead));
  auto write = tx.prepare(QString::fromLatin1(c.update));
  for (const auto& [code, delta] : moves) {
    read.bind(0, code).execute();
    if (!read.next()) throw bills::BillRefused(QString::fromUtf8(c.missingText).arg(code));
    // Example: BANKMONEY 1000 with delta -300 writes 700. The read is closed before the write and
    // rebound for the next code.
    const Money now = read.money(0) + delta;
    read.close();
    write.bind(0, now).bind(1, code).execute();
  }
}

// Works like addTo on BUSBILL, with two additions: ISOVER is recomputed from the new total, and
// data::adjustPaidSum receives the same delta.
void settleBusBills(db::Transaction& tx, const std::map<QString, Money>& moves) {
  if (moves.empty()) return;
  auto read = tx.prepare(
      QStringLiteral("SELECT YSMONEY, GETEDMONEY FROM BUSBILL WHERE BILLCODE = ? WITH LOCK"));
  auto write = tx.prepare(
      QStringLiteral("UPDATE BUSBILL SET GETEDMONEY = ?, ISOVER = ? WHERE BILLCODE = ?"));
  for (const auto& [code, delta] : moves) {
    read.bind(0, code).execute();
    if (!read.next()) throw bills::BillRefused(QStringLiteral("业务单据【%1】不存在。").arg(code));
    const Money ys = read.money(0);
    const Money geted = read.money(1) + delta;
    read.close();
    // Settled exactly: a bill settled beyond its amount (two receipts
    // that both took the whole rest) stays open with a negative rest.
    write.bind(0, geted).bind(1, ys == geted).bind(2, code).execute();
    data::adjustPaidSum(tx, code, delta);
  }
}

// The code is bound trimmed. Any value that is not Money, such as a null or no row at all, yields
// Money().
Money readOne(db::Transaction& tx, const char* sql, const QString& code) {
  const db::Value v = tx.scalar(QString::fromLatin1(sql), {code.trimmed()});
  if (const Money* m = std::get_if<Money>(&v)) return *m;
  return Money();
}

}  // namespace

MoneyMoves MoneyMoves::reversed() const {
  MoneyMoves r;
  r.busBillSettled = negated(busBillSettled);
  r.openingSettled = negated(openingSettled);
  r.unitReceived = negated(unitReceived);
  r.unitPaid = negated(unitPaid);
  r.account = negated(account);
  return r;
}

// Returns true only when all five maps are empty.
bool MoneyMoves::empty() const {
  return busBillSettled.empty() && openingSettled.empty() && unitReceived.empty() &&
         unitPaid.empty() && account.empty();
}

// Every group goes through a lock-read before its write. Keeping this order the same for every
// caller is what the header relies on to avoid deadlocks.
void applyMoneyMoves(db::Transaction& tx, const MoneyMoves& moves) {
  // The fixed order of the locks: business bills, opening rows, units
  // (both balances of one unit: received before paid), accounts.
  settleBusBills(tx, moves.busBillSettled);
  addTo(tx, kOpening, moves.openingSettled);
  addTo(tx, kUnitReceived, moves.unitReceived);
  addTo(tx, kUnitPaid, moves.unitPaid);
  addTo(tx, kAccount, moves.account);
}

// Reads without a lock. When no bill has the code, the defaults are returned: default amounts and
// isOver false.
SettledState readSettledState(db::Transaction& tx, const QString& busBillCode) {
  auto st = tx.prepare(
      QStringLiteral("SELECT YSMONEY, GETEDMONEY, ISOVER FROM BUSBILL WHERE BILLCODE = ?"));
  st.bind(0, busBillCode.trimmed()).execute();
  SettledState s;
  if (st.next()) {
    s.ysMoney = st.money(0);
    s.getedMoney = st.money(1);
    s.isOver = st.boolean(2);
  }
  return s;
}

Money readAccountMovements(db::Transaction& tx, const QString& bankCode) {
  return readOne(tx, "SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE = ?", bankCode);
}
Money readOpeningSettled(db::Transaction& tx, const QString& billCode) {
  return readOne(tx, "SELECT GETEDMONEY FROM INITMONEY WHERE BILLCODE = ?", billCode);
}
Money readUnitReceived(db::Transaction& tx, const QString& cusCode) {
  return readOne(tx, "SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE = ?", cusCode);
}
Money readUnitPaid(db::Transaction& tx, const QString& cusCode) {
  return readOne(tx, "SELECT YFMONEY FROM ZLCUSTOM WHERE CUSCODE = ?", cusCode);
}

}  // namespace qm::finance
