#pragma once
// The display formats of the lists and grids: which pattern of section
// FloatSet a column of each kind shows (MoneySet, PriceSet, CountSet). The
// bill forms' cells use the engine's NumberFormats; both come from the same
// settings.

#include <QString>

#include "engine/common/SysSet.h"
#include "engine/data/NamedQueries.h"

namespace qm::ui {

struct DisplayFormats {
  QString money = QStringLiteral("0.00");
  QString price = QStringLiteral("0.00");
  QString count = QStringLiteral("0.00");
  static DisplayFormats of(const Settings& settings);
  QString of(data::ColumnFormat format) const;
};

}  // namespace qm::ui
