/*
 * Turns a search-bar entry into a bound WHERE clause for a named query, choosing a date match,
 * equality or a substring match.
 */
#include "engine/data/FieldSearch.h"

#include <QDate>

#include "engine/common/Routines.h"

namespace qm::data {

std::optional<QueryCondition> fieldSearchCondition(const QString& column, bool dateColumn,
                                                   const QString& text, bool exact) {
  const QString key = text.trimmed();
  const QString field = column.trimmed();
  if (key.isEmpty() || field.isEmpty()) return QueryCondition();
  const QString head = QStringLiteral(" WHERE ") + field;
  if (dateColumn) {
    if (!IsDateText(key)) return std::nullopt;
    // The one named parameter appears twice in the clause and is bound once, to the parsed date.
    QueryCondition c(head + QStringLiteral(" BETWEEN :qmKey AND :qmKey"));
    c.bind(QStringLiteral("qmKey"), QDate::fromString(key, QStringLiteral("yyyy-MM-dd")));
    return c;
  }
  if (exact) {
    QueryCondition c(head + QStringLiteral(" = :qmKey"));
    c.bind(QStringLiteral("qmKey"), key);
    return c;
  }
  QueryCondition c(head + QStringLiteral(" LIKE :qmKey"));
  // Example: typing abc binds %abc%, which matches any value containing abc.
  c.bind(QStringLiteral("qmKey"), QStringLiteral("%") + key + QStringLiteral("%"));
  return c;
}

}  // namespace qm::data
