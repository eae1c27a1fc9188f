#pragma once
// The SQL tool's statements: the one place of the program where a typed
// statement runs as it was typed. Only an administrator reaches it (the
// rights of its menu item); every statement runs in a transaction of its
// own on the account-set connection, bounded by the lock timeout.

#include <QString>
#include <QStringList>
#include <vector>

#include "engine/db/Database.h"

namespace qm::admin {

struct SqlQueryResult {
  QStringList columns;
  std::vector<std::vector<db::Value>> rows;
};

// "查询命令": runs the trimmed text and returns every row it gives. A text
// that is not a query is refused and nothing is changed. Throws db::DbError.
SqlQueryResult RunSqlQuery(db::Connection& conn, const QString& text);

// "更新命令": the non-empty lines of the text, in their order and as typed,
// joined into one statement and executed once and committed; rows of a
// SELECT are not read. Returns the rows changed. Throws db::DbError.
int RunSqlUpdate(db::Connection& conn, const QString& text);

// The statement "更新命令" runs for the box's text.
QString JoinUpdateLines(const QString& text);

}  // namespace qm::admin
