#pragma once
// Small look-ups of the pages: does a value exist, the name of a class.
// Table and column names come from the account-set schema (Schema.h), never
// from the caller's text; values are parameters.

#include <QString>
#include <cstdint>

namespace qm::db {
class Transaction;
}

namespace qm::data {

// True when at least one row of the table has column = value (exact: case
// and blanks inside count; the value is trimmed). Throws
// std::invalid_argument when the table or column is not in the schema or is
// a BLOB, db::DbError from the database.
bool HaveValue(db::Transaction& tx, const QString& table, const QString& column,
               const QString& value);

// ClassName of the employee class (department) with that id, trimmed; empty
// when there is none.
QString GetDepotName(db::Transaction& tx, std::int64_t id);

// The class reference text id + ")" + trimmed ClassName of the row of a class
// table (ZlSpClass, ZlCustomClass, ZlEmployeeClass); empty when there is
// none. Throws std::invalid_argument for another table.
QString GetZlClassCodeAndName(db::Transaction& tx, const QString& classTable, std::int64_t id);

}  // namespace qm::data
