#pragma once
// Row statements sent together: the INSERTs (or UPDATE OR INSERTs, or any
// statement that takes only "?" values and returns nothing) of one unit are
// written into one EXECUTE BLOCK with parameters, so that a bill's header
// and its lines reach a server in one round trip instead of one each. The
// statements run in the order they were added, as one by one; a failing one
// fails the block with the same error.
//
//   db::RowBatch batch;
//   batch.add(insertSql("XSBILL", header), headerValues);
//   for (…) batch.add(insertSql("XSBILL_2", line), lineValues);
//   batch.execute(tx);
//
// The block's texts are few, so the statement cache keeps them: the rows of
// one statement are padded to 8, 16, 32 … slots (a slot past the rows does
// nothing), texts are declared 40, 250 or 1000 characters wide (the widest
// value of the batch decides), and a batch too long for one block (its text
// or its message) goes in as few blocks as fit.

#include <QString>
#include <vector>

#include "engine/db/Database.h"

namespace qm::db {

class RowBatch {
 public:
  // `sql` with one "?" per value and no other question mark (no literals,
  // no comments); values of any type but BLOB (QByteArray).
  void add(const QString& sql, std::vector<Value> values);
  bool empty() const { return rows_.empty(); }
  // Runs every statement added, then forgets them. Throws DbError.
  void execute(Transaction& tx);

  // The most rows of one statement in one block.
  static constexpr int kMaxSlots = 128;

 private:
  struct Row {
    int statement;  // index into sql_
    std::vector<Value> values;
  };
  std::vector<QString> sql_;
  std::vector<Row> rows_;
};

}  // namespace qm::db
