#pragma once
// The three display formats of section FloatSet (PriceSet, CountSet,
// MoneySet) and what they mean for a value: the decimals a cell of that
// format holds. One home for the engine (bill arithmetic, totals written on
// save) and the windows (cells, totals, grids).

#include <QString>

#include "engine/common/Money.h"

namespace qm {

struct Settings;

struct NumberFormats {
  QString price = QStringLiteral("0.00");  // PriceSet: unit prices
  QString count = QStringLiteral("0.");    // CountSet: quantities, discount factors
  QString money = QStringLiteral("0.00");  // MoneySet: amounts
  // The run's formats; an empty setting keeps the fallback above.
  static NumberFormats fromSettings(const Settings& s);
  // The value as a cell of that format holds it: rounded half away from zero
  // to the decimals the format shows (at most 4).
  Money asPrice(Money v) const;
  Money asCount(Money v) const;
  Money asMoney(Money v) const;
};

// Decimal places a display format shows ("0.00" → 2, "0." → 0, "#,##0.####"
// → 4); only the first section (before ";") counts.
int formatDecimals(const QString& pattern);

}  // namespace qm
