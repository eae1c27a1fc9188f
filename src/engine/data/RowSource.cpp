/*
 * Runs a query in a read-only, read-committed transaction of its own and hands its rows out in
 * batches from the open cursor. When the last row has been read, finish releases the statement and
 * then the transaction, and atEnd turns true. A query with noGetColumn that has both YSMONEY and
 * GETEDMONEY gets one computed money column after the statement's own columns, filled from
 * CalcNoGet for each row as it is fetched.
 */
#include "engine/data/RowSource.h"

#include <algorithm>

#include "engine/data/CalcFields.h"
#include "engine/db/ReadOnly.h"

namespace qm::data {

FetchPolicy fetchPolicy(const Settings& settings) {
  FetchPolicy p;
  p.onDemand = settings.iPage;
  // For example, PageCount 20 gives batches of 100 and PageCount 500 gives batches of 500.
  p.batchSize = std::max(settings.PageCount, 100);
  return p;
}

RowSource::RowSource(db::Connection& conn, const QueryText& query) {
  db::TxOptions opts = db::readOnlyOptions(conn);
  opts.isolation = db::Isolation::ReadCommitted;
  tx_ = std::make_unique<db::Transaction>(conn, opts);
  stmt_.emplace(tx_->prepare(query.sql));
  query.bindTo(*stmt_);
  stmt_->execute();
  dbColumns_ = stmt_->columnCount();
  for (int i = 0; i < dbColumns_; ++i) {
    RowSourceColumn c;
    c.name = stmt_->columnName(i).toUpper();
    c.typeName = stmt_->columnTypeName(i);
    c.format = columnFormat(c.name);
    columns_.push_back(c);
  }
  // The computed column is added to columns_ only, so dbColumns_ keeps the count the statement
  // gives and fetch reads just those columns from it.
  if (query.noGetColumn) {
    ysCol_ = columnIndex(QStringLiteral("YSMONEY"));
    getedCol_ = columnIndex(QStringLiteral("GETEDMONEY"));
    noGet_ = ysCol_ >= 0 && getedCol_ >= 0;
    if (noGet_) columns_.push_back({kNoGetColumn, QStringLiteral("COMPUTED"), ColumnFormat::Money});
  }
}

RowSource::~RowSource() { finish(); }

void RowSource::finish() noexcept {
  // The statement is released before the transaction it runs in.
  stmt_.reset();
  if (tx_) {
    try {
      if (tx_->isActive()) tx_->commit();
    } catch (...) {
      // a read-only transaction has nothing to lose; the destructor rolls back
    }
    tx_.reset();
  }
}

int RowSource::columnIndex(const QString& name) const {
  for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
    if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

std::vector<Row> RowSource::fetch(int count) {
  std::vector<Row> rows;
  if (!stmt_ || count <= 0) return rows;
  // The reservation is capped at 10,000 rows so that a very large count does not allocate
  // everything in advance.
  rows.reserve(static_cast<size_t>(std::min(count, 10000)));
  while (static_cast<int>(rows.size()) < count) {
    if (!stmt_->next()) {
      // At the end the cursor and transaction are released at once, so atEnd is true and any later
      // fetch returns an empty vector.
      finish();
      break;
    }
    Row r;
    r.reserve(columns_.size());
    for (int i = 0; i < dbColumns_; ++i) r.push_back(stmt_->value(i));
    if (noGet_) {
      const std::optional<Money> noGet = CalcNoGet(r[ysCol_], r[getedCol_]);
      r.push_back(noGet ? db::Value(*noGet) : db::Value());
    }
    rows.push_back(std::move(r));
  }
  rowsRead_ += static_cast<qint64>(rows.size());
  return rows;
}

std::vector<Row> RowSource::fetchAll() {
  std::vector<Row> all;
  while (!atEnd()) {
    std::vector<Row> batch = fetch(4096);
    all.insert(all.end(), std::make_move_iterator(batch.begin()),
               std::make_move_iterator(batch.end()));
  }
  return all;
}

}  // namespace qm::data
