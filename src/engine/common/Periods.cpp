/*
 * Lists the year and month entries a period choice offers and turns a chosen entry into a Period
 * running from its first to its last day. Three year entries resolve against today's year; the two
 * that step one year back or forward start from currentBegin's year when that date is valid. Month
 * entries resolve within a given year, and unrecognized text gives nullopt.
 */
#include "engine/common/Periods.h"

#include "engine/common/Routines.h"

namespace qm {

namespace {
Period wholeYear(int year) { return {QDate(year, 1, 1), QDate(year, 12, 31)}; }
}  // namespace

QStringList yearEntries() {
  return {QStringLiteral("上一年"), QStringLiteral("下一年"), QStringLiteral("前年"),
          QStringLiteral("去年"), QStringLiteral("今年")};
}

QStringList monthEntries() {
  QStringList list;
  for (int m = 1; m <= 12; ++m) list << monthEntry(m);
  list << QStringLiteral("全年") << QStringLiteral("上半年") << QStringLiteral("下半年");
  return list;
}

// Returns an empty string outside 1..12; monthPeriod recognizes entries by building this same text
// again, for example 3 gives "3月份".
QString monthEntry(int month) {
  if (month < 1 || month > 12) return {};
  return QString::number(month) + QStringLiteral("月份");
}

std::optional<Period> yearPeriod(const QString& entry, const QDate& today,
                                 const QDate& currentBegin) {
  const QString e = entry.trimmed();
  // When currentBegin is invalid, the stepping entries fall back to today's year.
  const int base = currentBegin.isValid() ? currentBegin.year() : today.year();
  if (e == QStringLiteral("今年")) return wholeYear(today.year());
  if (e == QStringLiteral("去年")) return wholeYear(today.year() - 1);
  if (e == QStringLiteral("前年")) return wholeYear(today.year() - 2);
  if (e == QStringLiteral("上一年")) return wholeYear(base - 1);
  if (e == QStringLiteral("下一年")) return wholeYear(base + 1);
  return std::nullopt;
}

std::optional<Period> monthPeriod(const QString& entry, int year) {
  const QString e = entry.trimmed();
  if (e == QStringLiteral("全年")) return wholeYear(year);
  if (e == QStringLiteral("上半年")) return Period{QDate(year, 1, 1), QDate(year, 6, 30)};
  if (e == QStringLiteral("下半年")) return Period{QDate(year, 6, 1), QDate(year, 12, 31)};
  for (int m = 1; m <= 12; ++m)
    if (e == monthEntry(m)) {
      const QDate first(year, m, 1);
      // The period ends on the month's last day as LastDayOfMonth gives it for the month's first
      // day.
      return Period{first, LastDayOfMonth(first)};
    }
  return std::nullopt;
}

Period currentMonthPeriod(const QDate& today) {
  const QDate first(today.year(), today.month(), 1);
  return {first, LastDayOfMonth(first)};
}

}  // namespace qm
