/*
 * Totals a list query's columns with one aggregate statement. Each requested column becomes a SUM
 * over the query, which is used as derived table Q with its top-level ORDER BY removed. The
 * query's parameters are bound to the wrapping statement. The computed NOGET column is summed as
 * the noGetSql expression rather than a stored column. The single result row is read into a map
 * from name to Money inside a read-only transaction.
 */
#include "engine/data/ListTotals.h"

#include <QRegularExpression>
#include <stdexcept>

#include "engine/data/CalcFields.h"
#include "engine/db/Database.h"
#include "engine/db/ReadOnly.h"

namespace qm::data {

namespace {

// Doubles any embedded double quote and wraps the name in double quotes, so BILLMONEY becomes
// "BILLMONEY" and a name is matched exactly as spelled.
QString quoted(const QString& identifier) {
  QString s = identifier;
  s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + s + QLatin1Char('"');
}

// The query without a final ORDER BY (outside parentheses): the order does
// not change a sum and a derived table need not keep it.
QString withoutOrderBy(const QString& sql) {
  static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
  int cut = -1;
  auto it = orderBy.globalMatch(sql);
  while (it.hasNext()) {
    const auto m = it.next();
    int depth = 0;
    bool inString = false;
    // Scans the text before the match, tracking parenthesis depth and single-quoted literals. An
    // ORDER BY inside a subquery or inside a string therefore never counts.
    for (int i = 0; i < m.capturedStart(); ++i) {
      const QChar c = sql.at(i);
      if (c == QLatin1Char('\'')) inString = !inString;
      if (inString) continue;
      if (c == QLatin1Char('(')) ++depth;
      if (c == QLatin1Char(')')) --depth;
    }
    // Later top-level matches overwrite earlier ones, so the cut falls at the last ORDER BY
    // outside parentheses. "… IN (SELECT Y FROM T ORDER BY Y) ORDER BY BILLCODE" keeps the inner
    // one.
    if (depth == 0 && !inString) cut = m.capturedStart();
  }
  return cut < 0 ? sql : sql.left(cut);
}

// Any other kind of value, such as the NULL a SUM gives over no rows, becomes a default Money().
Money asMoney(const db::Value& v) {
  if (const auto* m = std::get_if<Money>(&v)) return *m;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return Money::fromInt(*i);
  if (const auto* s = std::get_if<QString>(&v)) return Money::fromText(*s);
  return Money();
}

}  // namespace

QHash<QString, Money> ListTotals(AccountSetRef conn, const QueryText& query,
                                 const QStringList& columns, const QStringList& queryColumns) {
  QHash<QString, Money> totals;
  if (columns.isEmpty()) return totals;
  const auto has = [&](const QString& c) { return queryColumns.contains(c, Qt::CaseInsensitive); };
  QStringList sums;
  for (const QString& c : columns) {
    const QString name = c.trimmed().toUpper();
    if (name == kNoGetColumn && query.noGetColumn) {
      // The computed amount not yet received, as the list computes it.
      sums << QStringLiteral("SUM(") + noGetSql(QStringLiteral("Q")) + QLatin1Char(')');
      continue;
    }
    if (!has(name)) throw std::invalid_argument("not a column of the list: " + name.toStdString());
    sums << QStringLiteral("SUM(Q.%1)").arg(quoted(name));
  }
  const QString sql = QStringLiteral("SELECT %1 FROM (%2) Q")
                          .arg(sums.join(QStringLiteral(", ")), withoutOrderBy(query.sql));
  db::Transaction tx(conn.connection(), db::readOnlyOptions(conn.connection()));
  db::Statement st = tx.prepare(sql);
  query.bindTo(st);
  st.execute();
  // Each column adds exactly one SUM in the same order (or throws), so result index i belongs to
  // columns[i]. The map key is its trimmed upper-case name.
  if (st.next())
    for (int i = 0; i < columns.size(); ++i)
      totals.insert(columns.at(i).trimmed().toUpper(), asMoney(st.value(i)));
  tx.commit();
  return totals;
}

}  // namespace qm::data
