#include "engine/data/IndexStatistics.h"

#include <algorithm>
#include <set>

#include "engine/db/ReadOnly.h"

namespace qm::data {

namespace {

struct IndexRow {
  QString index, table;
  bool unset = false;
};

// The names come from the system catalogue, never from what a user typed;
// they are quoted all the same.
QString quoted(const QString& name) {
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
         QLatin1Char('"');
}

std::vector<IndexRow> userIndexes(db::Transaction& tx) {
  db::Statement st = tx.prepare(QStringLiteral(
      "SELECT TRIM(i.RDB$INDEX_NAME), TRIM(i.RDB$RELATION_NAME), "
      "COALESCE(i.RDB$STATISTICS, 0) = 0 "
      "FROM RDB$INDICES i JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = i.RDB$RELATION_NAME "
      "WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(i.RDB$INDEX_INACTIVE, 0) = 0 "
      "AND COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND r.RDB$VIEW_BLR IS NULL "
      "ORDER BY 2, 1"));
  st.execute();
  std::vector<IndexRow> out;
  while (st.next()) out.push_back({st.text(0), st.text(1), st.boolean(2)});
  return out;
}

int refresh(db::Connection& conn, const std::vector<QString>& indexes) {
  if (indexes.empty()) return 0;
  db::inTransaction(conn, [&](db::Transaction& tx) {
    for (const QString& index : indexes)
      tx.exec(QStringLiteral("SET STATISTICS INDEX ") + quoted(index));
  });
  return int(indexes.size());
}

}  // namespace

int refreshUnsetIndexStatistics(db::Connection& conn) {
  std::vector<QString> indexes;
  db::inReadOnlyTransaction(conn, [&](db::Transaction& tx) {
    std::vector<IndexRow> unset;
    std::vector<QString> tables;  // of the unset indexes, each once
    for (const IndexRow& r : userIndexes(tx)) {
      if (!r.unset) continue;
      unset.push_back(r);
      if (std::find(tables.begin(), tables.end(), r.table) == tables.end())
        tables.push_back(r.table);
    }
    // Which of them hold rows: one statement for many tables (a login over
    // a far server asks once, not once per table); each part reads two
    // sources, and a statement may have 256.
    std::set<QString> holdsRows;
    constexpr size_t kTablesPerStatement = 100;
    for (size_t from = 0; from < tables.size(); from += kTablesPerStatement) {
      QStringList parts;
      const size_t to = std::min(tables.size(), from + kTablesPerStatement);
      for (size_t i = from; i < to; ++i)
        parts << QStringLiteral("SELECT %1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM %2)")
                     .arg(i)
                     .arg(quoted(tables[i]));
      db::Statement st = tx.prepare(parts.join(QStringLiteral(" UNION ALL ")));
      st.execute();
      while (st.next()) holdsRows.insert(tables[size_t(st.integer(0))]);
    }
    for (const IndexRow& r : unset)
      if (holdsRows.count(r.table)) indexes.push_back(r.index);
  });
  return refresh(conn, indexes);
}

}  // namespace qm::data
