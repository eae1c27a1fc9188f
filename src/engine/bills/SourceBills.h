#pragma once
// Bills as sources of other bills, and the prices a partner was given.
//
// Source bills ("从采购进货单中选择" and the like): the bills of one kind in a
// date range, audited or not, and the lines of one of them; the marked
// lines go into the calling bill's grid as copyLineFromSource maps them.
//
// Recent prices ("..." on the price column of the trading bills): the unit
// prices (before discount) at which one goods item went on bills of one
// kind to or from one partner, newest first.

#include <QDate>
#include <QString>
#include <vector>

#include "engine/bills/Bill.h"
#include "engine/data/AccountSetHandle.h"

namespace qm::db {
class Transaction;
}

namespace qm::bills {

// One bill of the source chooser's upper grid.
struct SourceBill {
  QString billCode, billMan, cusCode, cusName, ckName, inOutType, billNote;
  QString moneyType, shType, dBillCode, shMan, inputDate, lastDate;
  QDate dDate;
  bool isSh = false;
  Money billMoney, billQty, yhMoney, ysMoney, getedMoney;
};

// Whether bills of `kind` can be a source (the BUSBILL and RKBILL kinds).
bool canBeSource(BillKind kind);

// The bills of `kind` dated from `from` to `to` (both included), audited
// and unaudited, in code order. Empty for a kind that cannot be a source.
std::vector<SourceBill> sourceBills(db::Transaction& tx, BillKind kind, const QDate& from,
                                    const QDate& to);
std::vector<SourceBill> sourceBills(const data::AccountSetHandle& set, BillKind kind,
                                    const QDate& from, const QDate& to);

// The lines of a source bill, in line order (empty when there is none).
std::vector<BillLine> sourceBillLines(const data::AccountSetHandle& set, BillKind kind,
                                      const QString& billCode);

// A source line as the line of a bill of `target`: the goods columns, the
// quantity, the amount and the note; the price is the source's discounted
// price for a return from its sale or purchase (XT from XS, TH from JH), the
// unit price otherwise; a trading target (XS) takes the discount, the
// discounted price and the cost from a trading source (JH) and 1, the unit
// price and the unit price from a simple one (RK). SH is left 0.
BillLine copyLineFromSource(BillKind target, BillKind source, const BillLine& line);

// The source kinds each kind copies from, in the order of its menu
// ("从采购进货单中选择", …); empty when it copies from none.
std::vector<BillKind> sourceKindsOf(BillKind target);
// The menu text for a source kind: "从" + title + "中选择".
QString copyFromSourceText(BillKind source);

// ---- recent prices ----

struct RecentPrice {
  QString billCode;
  QDate dDate;
  QString billMan;
  Money spPrice;
};
// Whether a kind has the recent-price button (XS, XT, JH, TH).
bool hasRecentPrices(BillKind kind);
// Lines of goods `spCode` on bills of `kind` with partner `cusCode` dated
// from `from` to `to`, newest first (date, then bill code, descending).
std::vector<RecentPrice> recentPrices(db::Transaction& tx, BillKind kind, const QString& spCode,
                                      const QString& cusCode, const QDate& from, const QDate& to);
std::vector<RecentPrice> recentPrices(const data::AccountSetHandle& set, BillKind kind,
                                      const QString& spCode, const QString& cusCode,
                                      const QDate& from, const QDate& to);

}  // namespace qm::bills
