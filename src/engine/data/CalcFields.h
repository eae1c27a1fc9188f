#pragma once
// Computed columns of the bill lists: NOGET, what is still to be received
// (or paid, or refunded) on a bill.

#include <optional>

#include "engine/common/Money.h"
#include "engine/db/Database.h"

namespace qm::data {

// NOGET = YSMONEY - GETEDMONEY, exact; empty when YSMONEY is empty. An empty
// GETEDMONEY counts as 0 (nothing settled yet). Throws MoneyError when a value
// is not a number.
std::optional<Money> CalcNoGet(const db::Value& ysMoney, const db::Value& getedMoney);

// The name of the computed column, and the same rule as an SQL expression
// over the columns of `table` (an alias; empty for none), for the totals
// a statement computes without reading the rows:
//   CASE WHEN Q."YSMONEY" IS NULL THEN NULL
//        ELSE Q."YSMONEY" - COALESCE(Q."GETEDMONEY", 0) END
inline const QString kNoGetColumn = QStringLiteral("NOGET");
QString noGetSql(const QString& table);

}  // namespace qm::data
