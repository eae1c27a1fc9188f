#pragma once
// The sums of the audited bills that the grouped reports read instead of
// grouping a year of bill lines:
//
//   QMSUMDAY, QMSUMMONTH  per day / month (PERIOD: the day / the month's
//                         first day), movement (MOVE: XS XT JH TH RK CK, DI
//                         into and DO out of a transfer's warehouses, PD) and
//                         the keys of the lines: warehouse, trading unit,
//                         handler, goods item; the sum of SPQTY and SPMONEY
//                         (NULL counted as 0) and the number of lines
//   QMSUMBILL             per day, customer and handler: the header amounts
//                         of the audited sales deliveries (BILLMONEY, BILLQTY,
//                         YHMONEY, YSMONEY, GETEDMONEY) and the number of bills
//   QMSUMKEY              the keys: one number per goods code (KEYKIND 1),
//                         warehouse name (2), trading unit code and name (3),
//                         handler (4); a kind without such a column has 0
//   QMSUMSTATE            one row, VERSION = kReportSumsVersion while the sums
//                         are complete
//
// Kept in the transaction of the change that moves them, by set-based
// statements whose number does not grow with a bill's lines: the audit and
// un-audit of a bill (postReportSums, beside the stock postings), saving a
// bill registers its keys (registerSumKeys: the reports read unaudited
// bills through the same numbers), a receipt's settlement of an audited
// delivery moves GETEDMONEY (adjustPaidSum), a code change renames the key
// (renameSumKey). A sums row whose count falls to 0 is deleted, so a group
// exists in the sums exactly when it has lines.
//
// Usage:
//   ensureReportSums(conn, progress);      // opening an account set
//   registerSumKeys(tx, "XS", code);       // after writing a bill
//   postReportSums(tx, "XS", code, true);  // in the audit, after the stock

#include <QString>
#include <functional>
#include <vector>

#include "engine/common/Money.h"
#include "engine/db/Database.h"

namespace qm::data {

// Raised when the way sums are kept changes: an account set with another
// version has them made again when opened.
constexpr int kReportSumsVersion = 1;

enum class SumKeyKind { Goods = 1, Warehouse = 2, Unit = 3, Handler = 4 };

// One movement of stock as the reports count it: a kind of bill and the
// warehouse column of its header.
struct SumMovement {
  const char* kind;      // the bill kind: XS, …, DB, PD
  const char* move;      // the movement: XS, …, DI, DO, PD
  const char* header;    // BUSBILL
  const char* lines;     // BUSBILL_2
  const char* billType;  // BILLTYPE of the header, nullptr when it has none
  const char* ck;        // the warehouse column: CKNAME, INCK, OUTCK
  bool hasUnit;          // the header has CUSCODE and CUSNAME
  bool hasMoney;         // the lines have SPMONEY
};
const std::vector<SumMovement>& sumMovements();

// The rows of the sums as the lines of movement `m` give them, one per line:
// PERIOD (the bill's date), MOVE, CKID, UNITID, MANID, GOODSID, SPQTY,
// SPMONEY, LINES (1). `where` follows " WHERE " over the header `h` and the
// lines `l`. The keys are looked up in QMSUMKEY (NULL when a text is not
// registered, which the NOT NULL of the sums refuses). `byCode`: `where`
// names one bill by its code, and its kind is not asked again.
QString sumRowsOfLines(const SumMovement& m, const QString& where, bool byCode = false);
// The header rows of the sales deliveries with `where` over the header "h",
// one per bill: PERIOD, UNITID, MANID, BILLMONEY, BILLQTY, YHMONEY, YSMONEY,
// GETEDMONEY (NULL counted as 0), BILLS (1).
QString sumRowsOfBills(const QString& where);
// The month of a date expression: its first day.
QString monthOf(const QString& dateExpr);

// Registers the keys of a stored bill that QMSUMKEY lacks (one statement).
void registerSumKeys(db::Transaction& tx, const QString& kind, const QString& billCode);
// Adds (audit) or takes away (un-audit) a bill's lines and, for a sales
// delivery, its header to the sums (one statement). Registers missing keys
// first when a bill was written without them.
void postReportSums(db::Transaction& tx, const QString& kind, const QString& billCode,
                    bool audit);
// A settlement changed GETEDMONEY of the bill by `delta`: the sum of its day,
// customer and handler follows when it is an audited sales delivery.
void adjustPaidSum(db::Transaction& tx, const QString& billCode, Money delta);
// The code `oldText` of a goods item, warehouse or trading unit is now
// `newText`. Makes the sums again when the new text already had keys of its
// own (their rows would be counted apart).
void renameSumKey(db::Transaction& tx, SumKeyKind kind, const QString& oldText,
                  const QString& newText);

// Whether the account set has the tables.
bool hasReportSumTables(db::Transaction& tx);
// Whether it has them and they are complete (QMSUMSTATE holds the version).
bool reportSumsComplete(db::Transaction& tx);
// Makes every sum again from the bills, in the caller's transaction: keys of
// every bill registered, the sums of the audited ones, the state row.
void rebuildReportSums(db::Transaction& tx);
// Marks the sums complete (a new, empty account set).
void markReportSumsComplete(db::Transaction& tx);

// Gives an account set made before the sums the tables and makes the sums
// when they are not complete (older sets, a restored file, another
// version). `progress` hears what is being done. Returns whether it made
// them. Throws db::DbError.
bool ensureReportSums(db::Connection& conn, const std::function<void(const QString&)>& progress = {});
// The same, always making the sums again.
void rebuildReportSums(db::Connection& conn);

// The sums compared with what the bills give: the rows of each table that
// differ (missing, extra or with other figures).
struct SumsCheck {
  qint64 dayRows = 0, monthRows = 0, billRows = 0;
  bool complete = false;  // QMSUMSTATE holds the current version
  bool ok() const { return complete && dayRows == 0 && monthRows == 0 && billRows == 0; }
};
SumsCheck checkReportSums(db::Connection& conn);

// Texts of the operator.
inline const QString kProgressMakingSums = QStringLiteral("正在生成报表汇总数据...");

}  // namespace qm::data
