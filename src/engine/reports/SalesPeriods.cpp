/*
 * Turns the entries of the sales pages' period lists into date ranges. The two list functions give
 * the entry texts in menu order, and the two period functions map a trimmed entry back to its
 * first and last day, returning nullopt for any other text. Month-based ranges go through monthOf,
 * which widens a day to its whole month. openingRange gives the range a page starts with, from
 * today alone.
 */
#include "engine/reports/SalesPeriods.h"

#include "engine/common/Routines.h"

namespace qm::reports {

namespace {

// Widens any day to its calendar month, with LastDayOfMonth giving the end; e.g. 2024-02-17 gives
// 2024-02-01 to 2024-02-29.
Period monthOf(const QDate& day) {
  const QDate first(day.year(), day.month(), 1);
  return {first, LastDayOfMonth(first)};
}

}  // namespace

QStringList salesMonthEntries() {
  return {QStringLiteral("本月"), QStringLiteral("上月"),   QStringLiteral("下月"),
          QStringLiteral("近2月"), QStringLiteral("近6月"), QStringLiteral("今年"),
          QStringLiteral("上半年"), QStringLiteral("下半年")};
}

QStringList salesYearEntries() {
  QStringList list{QStringLiteral("今年"), QStringLiteral("去年")};
  // n runs from 2 to 10, so nine "近N年" entries follow the two fixed ones, eleven entries in all.
  for (int n = 2; n <= 10; ++n) list << QStringLiteral("近%1年").arg(n);
  return list;
}

std::optional<Period> salesMonthPeriod(const QString& entry, const QDate& today,
                                       const QDate& currentEnd) {
  const QString e = entry.trimmed();
  const QDate thisMonth(today.year(), today.month(), 1);
  // An invalid currentEnd, when no end date is shown yet, falls back to today's month, so "上月" and
  // "下月" then step from the current month.
  const QDate endMonth = currentEnd.isValid() ? QDate(currentEnd.year(), currentEnd.month(), 1) : thisMonth;
  if (e == QStringLiteral("本月")) return monthOf(thisMonth);
  if (e == QStringLiteral("上月")) return monthOf(endMonth.addMonths(-1));
  if (e == QStringLiteral("下月")) return monthOf(endMonth.addMonths(1));
  // Runs from the first day of the previous month to the last day of this one; e.g. today
  // 2024-03-10 gives 2024-02-01 to 2024-03-31. "近6月" goes five months back in the same way.
  if (e == QStringLiteral("近2月")) return Period{thisMonth.addMonths(-1), monthOf(thisMonth).end};
  if (e == QStringLiteral("近6月")) return Period{thisMonth.addMonths(-5), monthOf(thisMonth).end};
  const int y = today.year();
  if (e == QStringLiteral("今年")) return Period{QDate(y, 1, 1), QDate(y, 12, 31)};
  if (e == QStringLiteral("上半年")) return Period{QDate(y, 1, 1), QDate(y, 6, 30)};
  if (e == QStringLiteral("下半年")) return Period{QDate(y, 6, 1), QDate(y, 12, 31)};
  return std::nullopt;
}

std::optional<Period> salesYearPeriod(const QString& entry, const QDate& today) {
  const QString e = entry.trimmed();
  const int y = today.year();
  if (e == QStringLiteral("今年")) return Period{QDate(y, 1, 1), QDate(y, 12, 31)};
  if (e == QStringLiteral("去年")) return Period{QDate(y - 1, 1, 1), QDate(y - 1, 12, 31)};
  for (int n = 2; n <= 10; ++n)
    if (e == QStringLiteral("近%1年").arg(n)) return Period{QDate(y - n + 1, 1, 1), QDate(y, 12, 31)};
  return std::nullopt;
}

Period openingRange(bool wholeYear, const QDate& today) {
  if (wholeYear) return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
  return monthOf(today);
}

}  // namespace qm::reports
