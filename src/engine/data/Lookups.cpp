/*
 * Answers small existence and name look-ups inside the caller's transaction. Table and column
 * names reach the SQL only in fixed spellings: the account-set schema for HaveValue, a three-name
 * list for the class tables. Caller values go in as bound parameters.
 */
#include "engine/data/Lookups.h"

#include <stdexcept>

#include "engine/data/Schema.h"
#include "engine/db/Database.h"

namespace qm::data {

bool HaveValue(db::Transaction& tx, const QString& table, const QString& column,
               const QString& value) {
  // Both names are trimmed before the schema lookup. A missing table makes the column null, so
  // both cases throw the same error.
  const Table* t = findTable(accountSetTables(), table.trimmed());
  const Column* c = t ? t->column(column.trimmed()) : nullptr;
  if (!c || c->type == ColumnType::Blob)
    throw std::invalid_argument("HaveValue: no such column " + table.toStdString() + "." +
                                column.toStdString());
  // Only the schema's own spelling of the names reaches the text.
  db::Statement st =
      tx.prepare(QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE %2 = :v").arg(t->name, c->name));
  st.bind(QStringLiteral("v"), value.trimmed());
  st.execute();
  return st.next();
}

QString GetDepotName(db::Transaction& tx, std::int64_t id) {
  const db::Value v =
      tx.scalar(QStringLiteral("SELECT CLASSNAME FROM ZLEMPLOYEECLASS WHERE ID = ?"), {id});
  return db::valueToText(v).trimmed();
}

QString GetZlClassCodeAndName(db::Transaction& tx, const QString& classTable, std::int64_t id) {
  static const char* const kClassTables[] = {"ZLSPCLASS", "ZLCUSTOMCLASS", "ZLEMPLOYEECLASS"};
  const char* table = nullptr;
  for (const char* t : kClassTables)
    if (classTable.trimmed().compare(QLatin1String(t), Qt::CaseInsensitive) == 0) table = t;
  if (!table)
    throw std::invalid_argument("GetZlClassCodeAndName: not a class table " +
                                classTable.toStdString());
  db::Statement st = tx.prepare(
      QStringLiteral("SELECT CLASSNAME FROM %1 WHERE ID = :id").arg(QLatin1String(table)));
  st.bind(QStringLiteral("id"), id);
  st.execute();
  // No row with that id yields an empty string, not an error.
  if (!st.next()) return {};
  // Example: id 12 with ClassName " Tools " gives "12)Tools".
  return QString::number(id) + QLatin1Char(')') + st.text(0).trimmed();
}

}  // namespace qm::data
