#include "engine/admin/SqlScript.h"

#include <QRegularExpression>

namespace qm::admin {

SqlQueryResult RunSqlQuery(db::Connection& conn, const QString& text) {
  SqlQueryResult result;
  db::Transaction tx(conn);
  db::Statement st = tx.prepare(text.trimmed());
  // A query changes nothing: a statement that gives no rows is refused here
  // (it belongs to "更新命令") and the transaction is rolled back.
  if (!st.isSelect())
    throw db::DbError(QStringLiteral("该语句不是查询语句，请选择“更新命令”执行。"));
  st.execute();
  for (int i = 0; i < st.columnCount(); ++i) result.columns << st.columnName(i);
  while (st.next()) {
    std::vector<db::Value> row;
    row.reserve(size_t(st.columnCount()));
    for (int i = 0; i < st.columnCount(); ++i) row.push_back(st.value(i));
    result.rows.push_back(std::move(row));
  }
  tx.rollback();
  return result;
}

QString JoinUpdateLines(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
    if (!line.trimmed().isEmpty()) lines << line;
  return lines.join(u'\n');
}

int RunSqlUpdate(db::Connection& conn, const QString& text) {
  db::Transaction tx(conn);
  db::Statement st = tx.prepare(JoinUpdateLines(text));
  st.execute();
  const int changed = st.isSelect() ? 0 : st.affectedRows();
  st.close();
  tx.commit();
  return changed;
}

}  // namespace qm::admin
