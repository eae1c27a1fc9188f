/*
 * Reads the database catalogue to describe the columns and unique keys of user tables, and
 * compares the columns against the account-set schema to list what is missing. describeColumns and
 * describeKeys each read in their own read-only transaction. accountSetSchemaFaults builds on
 * describeColumns and then checks separately for database-level triggers.
 */
#include "engine/data/Introspection.h"

#include <QHash>
#include <QSet>

#include "engine/data/Schema.h"
#include "engine/db/Database.h"
#include "engine/db/ReadOnly.h"

namespace qm::data {

namespace {

// Rebuilds a declaration from the catalogue's type codes; any code not listed comes out as TYPE
// followed by the code.
QString typeName(std::int64_t fieldType, std::int64_t subType, std::int64_t precision,
                 std::int64_t scale, std::int64_t charLength, std::int64_t length) {
  // The catalogue stores scale as a negative count of decimal places, hence -scale. Precision 18,
  // scale -2 and sub-type 1 give NUMERIC(18,2); sub-type 2 gives DECIMAL(18,2). Scale 0 with
  // sub-type 0 keeps the plain integer name.
  auto scaled = [&](const char* plain) {
    if (scale == 0 && subType == 0) return QString::fromLatin1(plain);
    const char* kind = subType == 2 ? "DECIMAL" : "NUMERIC";
    return QStringLiteral("%1(%2,%3)").arg(QLatin1String(kind)).arg(precision).arg(-scale);
  };
  switch (fieldType) {
    case 7: return scaled("SMALLINT");
    case 8: return scaled("INTEGER");
    case 16: return scaled("BIGINT");
    case 10: return QStringLiteral("FLOAT");
    case 27: return QStringLiteral("DOUBLE PRECISION");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    case 35: return QStringLiteral("TIMESTAMP");
    case 23: return QStringLiteral("BOOLEAN");
    // The character length is preferred because, for a multi-byte character set, the byte length
    // is a multiple of it; the byte length is used only when no character length is recorded.
    case 14: return QStringLiteral("CHAR(%1)").arg(charLength > 0 ? charLength : length);
    case 37: return QStringLiteral("VARCHAR(%1)").arg(charLength > 0 ? charLength : length);
    case 261: return subType == 1 ? QStringLiteral("BLOB SUB_TYPE TEXT") : QStringLiteral("BLOB");
    default: return QStringLiteral("TYPE%1").arg(fieldType);
  }
}

}  // namespace

QString ColumnInfo::typeText() const {
  QString s = type;
  // Modifiers are appended in a fixed order: the type, then IDENTITY, then NOT NULL.
  if (identity) s += QStringLiteral(" IDENTITY");
  if (notNull) s += QStringLiteral(" NOT NULL");
  return s;
}

std::vector<ColumnInfo> describeColumns(db::Connection& conn) {
  db::Transaction tx(conn, db::readOnlyOptions(conn));
  // Views and system tables are excluded, and columns come grouped by table in declared order. A
  // NOT NULL on the column itself takes precedence over the one on its domain.
  auto st = tx.prepare(QStringLiteral(
      "SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
      "COALESCE(f.RDB$FIELD_SUB_TYPE, 0), COALESCE(f.RDB$FIELD_PRECISION, 0), "
      "COALESCE(f.RDB$FIELD_SCALE, 0), COALESCE(f.RDB$CHARACTER_LENGTH, 0), "
      "COALESCE(f.RDB$FIELD_LENGTH, 0), "
      "COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), "
      "IIF(rf.RDB$IDENTITY_TYPE IS NULL, 0, 1) "
      "FROM RDB$RELATION_FIELDS rf "
      "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
      "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
      "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND r.RDB$VIEW_BLR IS NULL "
      "ORDER BY rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION"));
  st.execute();
  std::vector<ColumnInfo> out;
  while (st.next()) {
    ColumnInfo c;
    c.table = st.text(0);
    c.column = st.text(1);
    c.type = typeName(st.integer(2), st.integer(3), st.integer(4), st.integer(5), st.integer(6),
                      st.integer(7));
    c.notNull = st.integer(8) != 0;
    c.identity = st.integer(9) != 0;
    out.push_back(c);
  }
  return out;
}

std::vector<KeyInfo> describeKeys(db::Connection& conn) {
  db::Transaction tx(conn, db::readOnlyOptions(conn));
  auto st = tx.prepare(QStringLiteral(
      "SELECT TRIM(rc.RDB$RELATION_NAME), TRIM(rc.RDB$CONSTRAINT_TYPE), "
      "TRIM(rc.RDB$CONSTRAINT_NAME), TRIM(s.RDB$FIELD_NAME) "
      "FROM RDB$RELATION_CONSTRAINTS rc "
      "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
      "WHERE rc.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE') "
      "ORDER BY rc.RDB$RELATION_NAME, rc.RDB$CONSTRAINT_NAME, s.RDB$FIELD_POSITION"));
  st.execute();
  std::vector<KeyInfo> out;
  QString lastConstraint;
  while (st.next()) {
    const QString constraint = st.text(2);
    // The ordering keeps the rows of one constraint together, so a multi-column key folds into one
    // entry; a key on BILLCODE and LINENO gives columns BILLCODE,LINENO in key order.
    if (!out.empty() && constraint == lastConstraint) {
      out.back().columns += u',' + st.text(3);
    } else {
      out.push_back({st.text(0), st.text(1), st.text(3)});
    }
    lastConstraint = constraint;
  }
  return out;
}

QStringList accountSetSchemaFaults(db::Connection& conn) {
  QHash<QString, QSet<QString>> present;
  // Catalogue names are upper case, so the schema's names are upper-cased before each lookup.
  for (const ColumnInfo& c : describeColumns(conn)) present[c.table].insert(c.column);
  QStringList faults;
  for (const Table& t : accountSetTables()) {
    const auto it = present.constFind(t.name.toUpper());
    if (it == present.constEnd()) {
      // A table flagged madeOnOpening may be absent without a fault; any other absent table is
      // reported.
      if (!t.madeOnOpening) faults << QStringLiteral("缺少表 %1").arg(t.name.toUpper());
      continue;
    }
    QStringList missing;
    // Only missing columns are reported; extra tables and columns in the database are not.
    for (const Column& c : t.columns)
      if (!it->contains(c.name.toUpper())) missing << c.name.toUpper();
    if (!missing.isEmpty())
      faults << QStringLiteral("表 %1 缺少列 %2").arg(t.name.toUpper(), missing.join(u','));
  }
  db::Transaction tx(conn, db::readOnlyOptions(conn));
  // Types from 8192 on are database triggers (connect, disconnect,
  // transaction start, commit, rollback, DDL).
  auto st = tx.prepare(QStringLiteral(
      "SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_TYPE >= 8192 "
      "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$TRIGGER_NAME"));
  st.execute();
  QStringList triggers;
  while (st.next()) triggers << st.text(0);
  if (!triggers.isEmpty())
    faults << QStringLiteral("有数据库触发器 %1").arg(triggers.join(u','));
  // An empty list means every expected table and column was found and no database trigger exists.
  return faults;
}

}  // namespace qm::data
