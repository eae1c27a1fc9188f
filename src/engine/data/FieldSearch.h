#pragma once
// The search of a list's search bar as a condition of its named query: one
// column (from a fixed list in the page's code, never typed) and the typed
// text, always bound.

#include <QString>
#include <optional>

#include "engine/data/NamedQueries.h"

namespace qm::data {

// - empty (trimmed) text or no column: an empty condition (all rows);
// - a date column: " WHERE <column> BETWEEN :qmKey AND :qmKey" with the
//   date bound; nullopt when the text is not a date ("yyyy-MM-dd");
// - exact: " WHERE <column> = :qmKey"; otherwise " WHERE <column> LIKE
//   :qmKey" with "%" + text + "%" bound.
std::optional<QueryCondition> fieldSearchCondition(const QString& column, bool dateColumn,
                                                   const QString& text, bool exact);

}  // namespace qm::data
