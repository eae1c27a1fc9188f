#pragma once
// The money model: the stored amounts that audits of money documents move,
// and the one way they are moved.
//
// | holder              | column     | meaning                                   |
// | BUSBILL (XS XT JH TH)| GETEDMONEY | settled so far; ISOVER := YSMONEY = it    |
// | InitMoney           | GETEDMONEY | settled so far of an opening row          |
// | ZLCUSTOM            | YSMONEY    | a customer's prepayment balance (预收余额) |
// | ZLCUSTOM            | YFMONEY    | a supplier's prepayment balance (预付余额) |
// | ZlBank              | BANKMONEY  | running total of the account's movements  |
//
// An audit collects its moves (MoneyMoves) and applies them in one go
// inside its transaction: every row is locked before it is read (SELECT …
// WITH LOCK) and the rows are taken in a fixed order (business bills,
// opening rows, units, accounts; each by code), so two audits at the same
// moment never compute from the same old amount and never deadlock on each
// other: the later one waits, fails with a lock conflict once the first
// commits, and its whole unit runs again on the new amounts.
//
// A move on a row that does not exist refuses the audit (BillRefused,
// "…【code】不存在。") rather than lose the amount.

#include <QString>
#include <map>

#include "engine/common/Money.h"

namespace qm::db {
class Transaction;
}

namespace qm::finance {

struct MoneyMoves {
  std::map<QString, Money> busBillSettled;  // BUSBILL.GETEDMONEY += v, ISOVER recomputed
  std::map<QString, Money> openingSettled;  // InitMoney.GETEDMONEY += v
  std::map<QString, Money> unitReceived;    // ZLCUSTOM.YSMONEY += v
  std::map<QString, Money> unitPaid;        // ZLCUSTOM.YFMONEY += v
  std::map<QString, Money> account;         // ZlBank.BANKMONEY += v

  // Every move negated (the reverse audit).
  MoneyMoves reversed() const;
  bool empty() const;
};

// Applies the moves in the fixed order (see above). Throws db::DbError or
// bills::BillRefused.
void applyMoneyMoves(db::Transaction& tx, const MoneyMoves& moves);

// What a business bill holds now (tests and the pages).
struct SettledState {
  Money ysMoney, getedMoney;
  bool isOver = false;
};
SettledState readSettledState(db::Transaction& tx, const QString& busBillCode);
// BANKMONEY of an account, GETEDMONEY of an opening row, the two balances of
// a unit; 0 when missing or null.
Money readAccountMovements(db::Transaction& tx, const QString& bankCode);
Money readOpeningSettled(db::Transaction& tx, const QString& billCode);
Money readUnitReceived(db::Transaction& tx, const QString& cusCode);
Money readUnitPaid(db::Transaction& tx, const QString& cusCode);

}  // namespace qm::finance
