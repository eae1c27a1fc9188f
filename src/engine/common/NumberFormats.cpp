/*
 * Derives the number of decimals a display pattern shows and rounds prices, quantities and amounts
 * to it; fromSettings replaces a default pattern only where the setting is non-empty.
 */
#include "engine/common/NumberFormats.h"

#include "engine/common/SysSet.h"

namespace qm {

// Counts the '0' and '#' right after the first point and stops at any other character, so
// "0.00'元'" gives 2 and "0.000000" is capped at 4, the most Money stores.
int formatDecimals(const QString& pattern) {
  const QString first = pattern.section(QLatin1Char(';'), 0, 0);
  const int dot = first.indexOf(QLatin1Char('.'));
  if (dot < 0) return 0;
  int n = 0;
  for (int i = dot + 1; i < first.size(); ++i) {
    const QChar c = first.at(i);
    if (c == QLatin1Char('0') || c == QLatin1Char('#'))
      ++n;
    else
      break;
  }
  return n > Money::kDecimals ? Money::kDecimals : n;
}

NumberFormats NumberFormats::fromSettings(const Settings& s) {
  NumberFormats f;
  if (!s.PriceSet.isEmpty()) f.price = s.PriceSet;
  if (!s.CountSet.isEmpty()) f.count = s.CountSet;
  if (!s.MoneySet.isEmpty()) f.money = s.MoneySet;
  return f;
}

Money NumberFormats::asPrice(Money v) const { return v.rounded(formatDecimals(price)); }
Money NumberFormats::asCount(Money v) const { return v.rounded(formatDecimals(count)); }
Money NumberFormats::asMoney(Money v) const { return v.rounded(formatDecimals(money)); }

}  // namespace qm
