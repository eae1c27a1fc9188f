/*
 * Computes the outstanding amount NOGET in C++ and as an equivalent SQL expression, with a null
 * YSMONEY giving null and a null GETEDMONEY counting as zero.
 */
#include "engine/data/CalcFields.h"

namespace qm::data {

namespace {
Money asMoney(const db::Value& v) {
  if (const auto* m = std::get_if<Money>(&v)) return *m;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return Money::fromInt(*i);
  if (const auto* s = std::get_if<QString>(&v)) return Money::fromText(*s);
  // A null value becomes an empty Money, which is how a null GETEDMONEY counts as nothing settled.
  if (std::holds_alternative<std::monostate>(v)) return Money();
  // Any other variant type is rejected.
  throw MoneyError("not an amount");
}
}  // namespace

std::optional<Money> CalcNoGet(const db::Value& ysMoney, const db::Value& getedMoney) {
  if (std::holds_alternative<std::monostate>(ysMoney)) return std::nullopt;
  return asMoney(ysMoney) - asMoney(getedMoney);
}

QString noGetSql(const QString& table) {
  // Example: `noGetSql("A")` gives `A."YSMONEY"` and `A."GETEDMONEY"`, while an empty table gives
  // the bare quoted columns.
  const QString q = table.isEmpty() ? QString() : table + QLatin1Char('.');
  return QStringLiteral(
             "CASE WHEN %1\"YSMONEY\" IS NULL THEN NULL "
             "ELSE %1\"YSMONEY\" - COALESCE(%1\"GETEDMONEY\", 0) END")
      .arg(q);
}

}  // namespace qm::data
