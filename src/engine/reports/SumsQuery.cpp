/*
 * Builds SQL that answers reports from the kept sums tables instead of the bill lines. splitRange
 * cuts a date range into whole months, read from QMSUMMONTH, and leftover days at either end, read
 * from QMSUMDAY. lineSumRows and billSumRows join with UNION ALL the audited sums rows and rows
 * derived from unaudited bills, binding their date markers into the caller's condition.
 * appendSumsFilters turns report filters into subqueries on QMSUMKEY, and sumsQueryText gathers
 * the SQL with the parameters of both conditions.
 */
#include "engine/reports/SumsQuery.h"

#include "engine/data/ReportSums.h"

namespace qm::reports {

namespace {

// Every UNION ALL part selects these columns in this order, so the parts line up.
const QString kLineCols = QStringLiteral(
    "s.PERIOD, s.MOVE, s.CKID, s.UNITID, s.MANID, s.GOODSID, s.SPQTY, s.SPMONEY");
const QString kBillCols = QStringLiteral(
    "s.PERIOD, s.UNITID, s.MANID, s.BILLMONEY, s.BILLQTY, s.YHMONEY, s.YSMONEY, s.GETEDMONEY");

// The range of a run cut into whole months and the days at its ends.
struct SumsRange {
  bool months = false;
  QDate monthFrom, monthTo;  // first days of the first and the last whole month
  QDate head1, head2;        // days before the first whole month (may be empty)
  QDate tail1, tail2;        // days after the last one
};

// Example: from day 15 of month 1 to the last day of month 3 gives first = day 1 of month 2 and
// lastStart = day 1 of month 3. Months 2 to 3 come from the month table, days 15 to the end of
// month 1 are the head, and the tail starts after `to`, so it is empty.
SumsRange splitRange(const QDate& from, const QDate& to) {
  SumsRange r;
  // A range starting mid-month starts its whole months at the next month.
  const QDate first = from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
  // `to` closes its own month only when the following day is a day 1; otherwise the last whole
  // month is the one before.
  const QDate lastStart = to.addDays(1).day() == 1
                              ? QDate(to.year(), to.month(), 1)
                              : QDate(to.year(), to.month(), 1).addMonths(-1);
  // No whole month fits, so the entire range is read as head days.
  if (first > lastStart) {
    r.head1 = from;
    r.head2 = to;
    return r;
  }
  r.months = true;
  r.monthFrom = first;
  r.monthTo = lastStart;
  r.head1 = from;
  // When `from` is a day 1, head2 falls before head1, and BETWEEN over it matches nothing.
  r.head2 = first.addDays(-1);
  r.tail1 = lastStart.addMonths(1);
  r.tail2 = to;
  return r;
}

// The condition of an unaudited part over the header "h".
QString unauditedCondition(BillStates states) {
  // With All, a NULL ISSH also counts as unaudited; Unaudited alone matches only an explicit
  // FALSE.
  return states == BillStates::All ? QStringLiteral(" AND h.ISSH IS NOT TRUE")
                                   : QStringLiteral(" AND h.ISSH = FALSE");
}

// BillStates::None counts neither kind, so it yields the empty placeholder rows.
bool countsAudited(BillStates s) { return s == BillStates::Audited || s == BillStates::All; }
bool countsUnaudited(BillStates s) { return s == BillStates::Unaudited || s == BillStates::All; }

// A key of the sums rows that a filter's column names.
struct SumsKey {
  const char* column;  // the compared column, without its alias
  const char* condition;
};
// A filter column is matched by its last name part; %1 becomes the parameter name. CUSNAME
// compares TEXT2, and CLASSID reaches goods keys through ZLSPINFO.
const SumsKey kKeys[] = {
    {"SPCODE", "s.GOODSID IN (SELECT k.KEYID FROM QMSUMKEY k WHERE k.KEYKIND = 1 AND k.TEXT1 = :%1)"},
    {"CKNAME", "s.CKID IN (SELECT k.KEYID FROM QMSUMKEY k WHERE k.KEYKIND = 2 AND k.TEXT1 = :%1)"},
    {"CUSNAME", "s.UNITID IN (SELECT k.KEYID FROM QMSUMKEY k WHERE k.KEYKIND = 3 AND k.TEXT2 = :%1)"},
    {"BILLMAN", "s.MANID IN (SELECT k.KEYID FROM QMSUMKEY k WHERE k.KEYKIND = 4 AND k.TEXT1 = :%1)"},
    {"CLASSID",
     "s.GOODSID IN (SELECT k.KEYID FROM QMSUMKEY k JOIN ZLSPINFO c ON c.SPCODE = k.TEXT1 "
     "WHERE k.KEYKIND = 1 AND c.CLASSID = :%1)"},
};

}  // namespace

// Audited, and any value outside the switch, maps to BillStates::Audited.
BillStates statesOf(BillStateOption option) {
  switch (option) {
    case BillStateOption::Unaudited:
      return BillStates::Unaudited;
    case BillStateOption::All:
      return BillStates::All;
    case BillStateOption::Audited:
      break;
  }
  return BillStates::Audited;
}

// Only the first AuditState filter decides. A blank value gives All, the two known texts give
// Audited or Unaudited, and any other text gives None. A definition without such a filter gives
// All.
BillStates auditFilterStates(const ReportDefinition& def, const ReportParams& p) {
  for (const ReportFilter& f : def.filters) {
    if (f.input != FilterInput::AuditState) continue;
    const QString value = p.filters.value(f.key).trimmed();
    if (value.isEmpty()) return BillStates::All;
    if (value == QString::fromUtf8(kAuditStateTexts[1])) return BillStates::Audited;
    if (value == QString::fromUtf8(kAuditStateTexts[0])) return BillStates::Unaudited;
    return BillStates::None;
  }
  return BillStates::All;
}

// Sums are used only when lines are not forced and the range is valid and ordered.
bool readsSums(const ReportParams& p) {
  return !p.fromLines && p.from.isValid() && p.to.isValid() && p.from <= p.to;
}

// Returns false as soon as a filter with a value names a column without a sums key. The conditions
// already added stay in c. Parameters are named k1, k2, ... in filter order.
bool appendSumsFilters(const ReportDefinition& def, const ReportParams& p,
                       data::QueryCondition& c, const QStringList& skip) {
  int n = 0;
  for (const ReportFilter& f : def.filters) {
    if (skip.contains(f.key) || f.input == FilterInput::AuditState) continue;
    const std::optional<db::Value> value = filterValue(f, p);
    if (!value) continue;
    // For example, "b.CKNAME" becomes "CKNAME".
    const QString column = f.column.section(QLatin1Char('.'), -1).toUpper();
    const SumsKey* key = nullptr;
    for (const SumsKey& k : kKeys)
      if (column == QLatin1String(k.column)) key = &k;
    if (!key) return false;
    const QString name = QStringLiteral("k%1").arg(++n);
    c.add(QStringLiteral(" AND ") + QString::fromLatin1(key->condition).arg(name));
    c.bind(name, *value);
  }
  return true;
}

QString lineSumRows(const QStringList& moves, BillStates states, SumsGrain grain,
                    const QString& keys, const ReportParams& p, data::QueryCondition& c) {
  QStringList quoted;
  for (const QString& m : moves) quoted << QLatin1Char('\'') + m + QLatin1Char('\'');
  const QString moveIn = QStringLiteral(" AND s.MOVE IN (%1)").arg(quoted.join(QStringLiteral(", ")));
  QStringList parts;
  if (countsAudited(states)) {
    // Day grain skips the month split and reads the whole range as head days from QMSUMDAY.
    const SumsRange r = grain == SumsGrain::Days ? SumsRange{false, {}, {}, p.from, p.to, {}, {}}
                                                 : splitRange(p.from, p.to);
    if (r.months) {
      parts << QStringLiteral("SELECT %1 FROM QMSUMMONTH s WHERE s.PERIOD BETWEEN :sm1 AND :sm2")
                       .arg(kLineCols) +
                   moveIn + keys;
      c.bind(QStringLiteral("sm1"), r.monthFrom).bind(QStringLiteral("sm2"), r.monthTo);
      // One day-table statement covers both head and tail, either of which may be an empty range.
      parts << QStringLiteral("SELECT %1 FROM QMSUMDAY s WHERE (s.PERIOD BETWEEN :sd1 AND :sd2 OR "
                              "s.PERIOD BETWEEN :sd3 AND :sd4)")
                       .arg(kLineCols) +
                   moveIn + keys;
      c.bind(QStringLiteral("sd3"), r.tail1).bind(QStringLiteral("sd4"), r.tail2);
    } else {
      parts << QStringLiteral("SELECT %1 FROM QMSUMDAY s WHERE s.PERIOD BETWEEN :sd1 AND :sd2")
                       .arg(kLineCols) +
                   moveIn + keys;
    }
    c.bind(QStringLiteral("sd1"), r.head1).bind(QStringLiteral("sd2"), r.head2);
  }
  // Unaudited rows are derived from the bill lines, one part per listed movement known to
  // sumMovements.
  if (countsUnaudited(states)) {
    const QString where =
        QStringLiteral("h.DDATE BETWEEN :ud1 AND :ud2") + unauditedCondition(states);
    for (const data::SumMovement& m : data::sumMovements())
      if (moves.contains(QLatin1String(m.move)))
        parts << QStringLiteral("SELECT %1 FROM (%2) s WHERE 1 = 1").arg(kLineCols,
                                                                        data::sumRowsOfLines(m, where)) +
                     keys;
    c.bind(QStringLiteral("ud1"), p.from).bind(QStringLiteral("ud2"), p.to);
  }
  if (parts.isEmpty())  // no bill counts: no rows, of the same columns
    parts << QStringLiteral("SELECT %1 FROM QMSUMDAY s WHERE 1 = 0").arg(kLineCols);
  return parts.join(QStringLiteral(" UNION ALL "));
}

// Bill-level sums have no month table: the audited part reads QMSUMBILL over the whole range.
QString billSumRows(BillStates states, const QString& keys, const ReportParams& p,
                    data::QueryCondition& c) {
  QStringList parts;
  if (countsAudited(states)) {
    parts << QStringLiteral("SELECT %1 FROM QMSUMBILL s WHERE s.PERIOD BETWEEN :sd1 AND :sd2")
                     .arg(kBillCols) +
                 keys;
    c.bind(QStringLiteral("sd1"), p.from).bind(QStringLiteral("sd2"), p.to);
  }
  if (countsUnaudited(states)) {
    parts << QStringLiteral("SELECT %1 FROM (%2) s WHERE 1 = 1")
                     .arg(kBillCols, data::sumRowsOfBills(QStringLiteral("h.DDATE BETWEEN :ud1 AND :ud2") +
                                                          unauditedCondition(states))) +
                 keys;
    c.bind(QStringLiteral("ud1"), p.from).bind(QStringLiteral("ud2"), p.to);
  }
  // No bill counts, so the result is no rows with the same columns.
  if (parts.isEmpty())
    parts << QStringLiteral("SELECT %1 FROM QMSUMBILL s WHERE 1 = 0").arg(kBillCols);
  return parts.join(QStringLiteral(" UNION ALL "));
}

// The key condition's parameters follow those of c.
data::QueryText sumsQueryText(const QString& sql, const data::QueryCondition& c,
                              const data::QueryCondition& keys) {
  data::QueryText q;
  q.sql = sql;
  q.params = c.params();
  q.params.insert(q.params.end(), keys.params().begin(), keys.params().end());
  return q;
}

}  // namespace qm::reports
