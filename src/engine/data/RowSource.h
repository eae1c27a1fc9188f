#pragma once
// Rows of a named query handed out in batches: the source keeps its own
// read-only transaction and an open cursor, so that a list of 100,000 rows
// shows its first screen after reading one batch. At the end of the rows the
// cursor and the transaction are given back at once.
//
// The iPage setting chooses the fetch mode of the lists: on demand in
// batches of PageCount rows (at least 100), or every row at opening.

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "engine/common/SysSet.h"
#include "engine/data/NamedQueries.h"
#include "engine/db/Database.h"

namespace qm::data {

using Row = std::vector<db::Value>;

struct RowSourceColumn {
  QString name;      // as the statement names it (alias or field), upper case
  QString typeName;  // "NUMERIC(18,4)", "VARCHAR(50)", … ; "COMPUTED" for NOGET
  ColumnFormat format = ColumnFormat::None;
};

struct FetchPolicy {
  bool onDemand = false;
  int batchSize = 100;  // rows per fetch when on demand
};
// The lists' fetch mode from the run's settings: on demand when iPage is
// set, in batches of PageCount rows but never fewer than 100.
FetchPolicy fetchPolicy(const Settings& settings);

class RowSource {
 public:
  // Runs the query in a read-only transaction of its own and keeps the
  // cursor open. Throws db::DbError.
  RowSource(db::Connection& conn, const QueryText& query);
  ~RowSource();
  RowSource(const RowSource&) = delete;
  RowSource& operator=(const RowSource&) = delete;

  const std::vector<RowSourceColumn>& columns() const { return columns_; }
  int columnIndex(const QString& name) const;  // case-insensitive, -1 when absent

  // True once the last row has been handed out.
  bool atEnd() const { return !stmt_; }
  // Up to `count` further rows (fewer at the end). Throws db::DbError.
  std::vector<Row> fetch(int count);
  // Every remaining row.
  std::vector<Row> fetchAll();
  // Rows handed out so far.
  qint64 rowsRead() const { return rowsRead_; }

 private:
  void finish() noexcept;

  std::unique_ptr<db::Transaction> tx_;
  std::optional<db::Statement> stmt_;  // declared after tx_: released before it
  std::vector<RowSourceColumn> columns_;
  int dbColumns_ = 0;
  int ysCol_ = -1, getedCol_ = -1;  // for NOGET
  bool noGet_ = false;
  qint64 rowsRead_ = 0;
};

}  // namespace qm::data
