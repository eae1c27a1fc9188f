/*
 * Generates bill codes and automatic master-data codes by finding the largest running number
 * already stored under a head and adding one. Table and column names are first matched against a
 * fixed list. The SQL is then built from that list's own spelling, while the head and position are
 * bound as parameters. Bill codes run in the caller's transaction and let database errors
 * propagate. Automatic codes turn database errors and near-overflow numbers into the failure
 * message instead.
 */
#include "engine/data/Codes.h"

#include <limits>
#include <optional>
#include <stdexcept>

#include "engine/db/Database.h"

namespace qm::data {

namespace {

// The largest running number after `head` in the column: codes of the form
// head + digits only. The text of the statement holds only names of the
// fixed lists.
std::optional<std::int64_t> largestNumber(db::Transaction& tx, const QString& table,
                                          const QString& column, const QString& head) {
  // `pos` points just past the head. For the head "XS.20240315-" (12 characters), `pos` is 13.
  // Only rows whose rest is 1 to 18 digits are cast to BIGINT, so text such as "Sabc" or a number
  // too long for BIGINT never reaches the cast.
  const QString sql = QStringLiteral(
                          "SELECT MAX(CAST(SUBSTRING(%2 FROM CAST(:pos AS INTEGER)) AS BIGINT)) "
                          "FROM %1 WHERE %2 STARTING WITH :head "
                          "AND SUBSTRING(%2 FROM CAST(:pos AS INTEGER)) SIMILAR TO '[0-9]{1,18}'")
                          .arg(table, column);
  db::Statement st = tx.prepare(sql);
  st.bind(QStringLiteral("head"), head);
  st.bind(QStringLiteral("pos"), static_cast<std::int64_t>(head.size() + 1));
  st.execute();
  // MAX gives null when no code matches, so numbering starts at 1.
  if (!st.next() || st.isNull(0)) return std::nullopt;
  return st.integer(0);
}

QString runningNumber(std::int64_t n) {
  // Zero-pads to five digits; longer numbers stay as they are, so 7 becomes "00007" and 123456
  // stays "123456".
  return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
}

template <class List>
const auto& checkedTarget(const List& list, const QString& table, const QString& column,
                          const char* what) {
  // Table and column are both matched case-insensitively. The matched list entry is returned, so
  // the SQL uses the list's spelling rather than the caller's.
  for (const auto& t : list)
    if (table.compare(QLatin1String(t.table), Qt::CaseInsensitive) == 0 &&
        column.compare(QLatin1String(t.column), Qt::CaseInsensitive) == 0)
      return t;
  throw std::invalid_argument(std::string(what) + ": no code column " + table.toStdString() + "." +
                              column.toStdString());
}

}  // namespace

const std::vector<BillCodeKind>& billCodeKinds() {
  static const std::vector<BillCodeKind> kinds = {
      {"XS", "BUSBILL", "BILLCODE", "XS."},   {"XT", "BUSBILL", "BILLCODE", "XT."},
      {"JH", "BUSBILL", "BILLCODE", "JH."},   {"TH", "BUSBILL", "BILLCODE", "TH."},
      {"RK", "RKBILL", "BILLCODE", "RK."},    {"CK", "RKBILL", "BILLCODE", "CK."},
      {"DB", "DBBILL", "BILLCODE", "DB."},    {"PD", "PDBILL", "BILLCODE", "PD."},
      {"SK", "SKFKBILL", "BILLCODE", "SK."},  {"FK", "SKFKBILL", "BILLCODE", "FK."},
      {"YS", "INITMONEY", "BILLCODE", "YS."}, {"YF", "INITMONEY", "BILLCODE", "YF."},
      {"RS", "YSYFMONEY", "BILLCODE", "RS."}, {"RF", "YSYFMONEY", "BILLCODE", "RF."},
      {"SZ", "SZBILL", "BILLCODE", "SZ."},
  };
  return kinds;
}

const BillCodeKind* findBillCodeKind(const QString& kind) {
  for (const BillCodeKind& k : billCodeKinds())
    if (kind.trimmed().compare(QLatin1String(k.kind), Qt::CaseInsensitive) == 0) return &k;
  return nullptr;
}

QString GetBillCode(db::Transaction& tx, const QString& table, const QString& column,
                    const QString& prefix, const QDate& day) {
  const QString t = table.trimmed(), c = column.trimmed(), p = prefix.trimmed();
  if (t.isEmpty() || c.isEmpty() || p.isEmpty()) return {};
  const BillCodeKind& k = checkedTarget(billCodeKinds(), t, c, "GetBillCode");
  // Example: prefix "XS." on 2024-03-15 gives the head "XS.20240315", which is searched as
  // "XS.20240315-". If the largest number found is 7, the code is "XS.20240315-00008".
  const QString head = p + day.toString(QStringLiteral("yyyyMMdd"));
  const auto largest =
      largestNumber(tx, QLatin1String(k.table), QLatin1String(k.column), head + QLatin1Char('-'));
  return head + QLatin1Char('-') + runningNumber(largest ? *largest + 1 : 1);
}

QString GetBillCode(db::Transaction& tx, const BillCodeKind& kind, const QDate& day) {
  return GetBillCode(tx, QLatin1String(kind.table), QLatin1String(kind.column),
                     QLatin1String(kind.prefix), day);
}

const std::vector<AutoCodeTarget>& autoCodeTargets() {
  static const std::vector<AutoCodeTarget> targets = {
      {"ZLSPINFO", "SPCODE", "S"}, {"ZLCUSTOM", "CUSCODE", "K"}, {"ZLEMPLOYEE", "EMPCODE", "E"}};
  return targets;
}

AutoCodeResult GetAutoCode(db::Transaction& tx, const QString& table, const QString& column,
                           const QString& prefix) {
  const QString t = table.trimmed(), c = column.trimmed(), p = prefix.trimmed();
  if (t.isEmpty() || c.isEmpty() || p.isEmpty()) return {};
  // This runs outside the try block, so an unlisted table or column still throws
  // `std::invalid_argument`.
  const AutoCodeTarget& target = checkedTarget(autoCodeTargets(), t, c, "GetAutoCode");
  try {
    const auto largest =
        largestNumber(tx, QLatin1String(target.table), QLatin1String(target.column), p);
    // A stored number at or above a tenth of the BIGINT maximum gives the failure message instead
    // of a code.
    if (largest && *largest >= std::numeric_limits<std::int64_t>::max() / 10)
      return {{}, kAutoCodeFailed};
    return {p + runningNumber(largest ? *largest + 1 : 1), {}};
  } catch (const db::DbError&) {
    // Any database error becomes the failure message, with an empty code.
    return {{}, kAutoCodeFailed};
  }
}

}  // namespace qm::data
