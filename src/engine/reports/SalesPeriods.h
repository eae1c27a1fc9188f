#pragma once
// The period lists of the sales pages: "月份选择" of the monthly pages and
// "年份选择" of the yearly ones. Choosing an entry sets the two dates; pure
// date arithmetic, no widgets.

#include <QDate>
#include <QStringList>
#include <optional>

#include "engine/common/Periods.h"

namespace qm::reports {

// "本月", "上月", "下月", "近2月", "近6月", "今年", "上半年", "下半年".
QStringList salesMonthEntries();
// "今年", "去年", "近2年" … "近10年".
QStringList salesYearEntries();

// A month entry. "上月" and "下月" step from the month of `currentEnd` (the
// end date shown at that moment); the others count from `today`. "下半年"
// starts on 1 June, as the program has always counted it. nullopt for other
// text.
std::optional<Period> salesMonthPeriod(const QString& entry, const QDate& today,
                                       const QDate& currentEnd);
// A year entry: "今年", "去年", "近N年" = 1 January N-1 years back to 31
// December of `today`'s year. nullopt for other text.
std::optional<Period> salesYearPeriod(const QString& entry, const QDate& today);

// The range a page opens with: the current month, or the current year.
Period openingRange(bool wholeYear, const QDate& today);

}  // namespace qm::reports
