#pragma once
// What a database actually holds, read from Firebird's system tables: the
// user tables and their columns with types as Firebird reports them. Used by
// the schema listing of the command-line tool and by the schema tests, which
// compare it with the columns the program expects.

#include <QString>
#include <QStringList>

#include <vector>

namespace qm::db {
class Connection;
}

namespace qm::data {

struct ColumnInfo {
  QString table;   // upper case, as stored
  QString column;  // upper case, as stored
  QString type;    // "VARCHAR(1000)", "NUMERIC(18,4)", "INTEGER", "BOOLEAN", "DATE", "BLOB", …
  bool notNull = false;
  bool identity = false;

  // The type with " NOT NULL" and " IDENTITY" where they apply.
  QString typeText() const;
};

// Every column of every user table, by table name and column position.
std::vector<ColumnInfo> describeColumns(db::Connection& conn);

// The columns making up each primary key and unique constraint:
// "TABLE" -> list of "COL1,COL2" texts, ordered.
struct KeyInfo {
  QString table;
  QString kind;     // "PRIMARY KEY" or "UNIQUE"
  QString columns;  // "BILLCODE,SH"
};
std::vector<KeyInfo> describeKeys(db::Connection& conn);

// What keeps the database from being used as an account set: each table of
// the account set's schema (data/Schema.h) that it lacks, except those an
// opening adds, each column it lacks, and database triggers (ON CONNECT and
// the like: an account set has none, and they would run on every opening).
// Empty when it holds an account set.
QStringList accountSetSchemaFaults(db::Connection& conn);

}  // namespace qm::data
