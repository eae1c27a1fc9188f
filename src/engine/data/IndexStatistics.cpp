#include "engine/data/IndexStatistics.h"

#include <map>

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
    std::map<QString, bool> holdsRows;
    for (const IndexRow& r : userIndexes(tx)) {
      if (!r.unset) continue;
      auto it = holdsRows.find(r.table);
      if (it == holdsRows.end()) {
        db::Statement st =
            tx.prepare(QStringLiteral("SELECT FIRST 1 1 FROM ") + quoted(r.table));
        st.execute();
        it = holdsRows.emplace(r.table, st.next()).first;
      }
      if (it->second) indexes.push_back(r.index);
    }
  });
  return refresh(conn, indexes);
}

}  // namespace qm::data
