#pragma once
// Statement helpers shared by the master-data rules (not for the windows):
// batch updates over a list of codes in the two forms of the list pages,
// pinyin short codes over a table, reading trimmed texts, and one-row
// read-only transactions.

#include <QString>
#include <QStringList>
#include <vector>

#include "engine/db/Database.h"
#include "engine/db/ReadOnly.h"
#include "engine/masterdata/CodeCascade.h"
#include "engine/masterdata/MasterData.h"

namespace qm::masterdata::detail {

// UPDATE <table> SET <setClause> WHERE <keyColumn> ... for every code. The
// set clause uses "?" markers whose values come from `setValues`. Table,
// clause and column come from code. MarkedRows: "<key> IN (?, ?, …)" with
// each code bound, in chunks; AllRows: "<key> = ?" run once per code in
// order. Returns the rows changed.
int updateCodes(db::Transaction& tx, const QString& table, const QString& setClause,
                const std::vector<db::Value>& setValues, const QString& keyColumn,
                const QStringList& codes, BatchScope scope);

// IMCODE = PinyinInitials(<nameColumn>) (at most 255, trimmed) for the codes
// given, or for every row when `all`. Returns the rows changed.
int writeShortCodes(db::Transaction& tx, const QString& table, const QString& keyColumn,
                    const QString& nameColumn, const QStringList& codes, bool all);

// Deletes the record of `code` unless findUse finds it in use, in one
// transaction; the batch form deletes or refuses each code in turn, in one
// transaction.
DeleteOutcome deleteUnlessInUse(db::Connection& conn, CodeKind kind, const QString& code);
BatchDeleteResult deleteUnlessInUse(db::Connection& conn, CodeKind kind, const QStringList& codes);

// The column as trimmed text (null gives "").
QString trimmed(const db::Statement& st, const char* column);

// Runs `work` in a read-only transaction of its own.
template <class F>
auto readOnly(db::Connection& conn, F&& work) {
  return db::inReadOnlyTransaction(conn, std::forward<F>(work));
}

}  // namespace qm::masterdata::detail
