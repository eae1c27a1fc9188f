#pragma once
// The periods of the bill lists' search panel: the year list ("上一年",
// "下一年", "前年", "去年", "今年") and the month list ("1月份" … "12月份",
// "全年", "上半年", "下半年"). Pure date arithmetic, no widgets.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

struct Period {
  QDate begin;
  QDate end;
  bool operator==(const Period& o) const { return begin == o.begin && end == o.end; }
};

// "上一年", "下一年", "前年", "去年", "今年", in the list's order.
QStringList yearEntries();
// "1月份" … "12月份", "全年", "上半年", "下半年", in the list's order.
QStringList monthEntries();
// The month list's entry of a month (3 → "3月份"); empty outside 1..12.
QString monthEntry(int month);

// A year entry: "今年" = 1 January to 31 December of `today`'s year; "去年"
// and "前年" = the whole year one or two years before `today`'s year;
// "上一年" and "下一年" = the whole year before or after the year of
// `currentBegin` (the period's present start). nullopt for other text.
std::optional<Period> yearPeriod(const QString& entry, const QDate& today,
                                 const QDate& currentBegin);

// A month entry in `year`: a month = its first to its last day (February's
// last day by the calendar); "全年" = 1 January to 31 December; "上半年" =
// 1 January to 30 June; "下半年" = 1 June to 31 December (from June 1, as
// the program has always counted it). nullopt for other text.
std::optional<Period> monthPeriod(const QString& entry, int year);

// The first to the last day of `today`'s month: the period a bill list
// shows when it opens.
Period currentMonthPeriod(const QDate& today);

}  // namespace qm
