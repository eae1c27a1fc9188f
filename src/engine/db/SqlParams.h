#pragma once
// Parameter markers of an SQL text: "?" by position or ":name" by name.
// Markers inside string literals, quoted identifiers and comments are text.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace qm::db {

struct ParsedSql {
  QByteArray sql;               // UTF-8, every ":name" replaced by "?"
  int markers = 0;              // number of "?" in `sql`
  QStringList names;            // distinct names, as first written
  std::vector<int> markerName;  // for each marker, its index in `names`
};

// Throws DbError when "?" and ":name" are mixed.
ParsedSql parseSql(const QString& sql);

}  // namespace qm::db
