/*
 * Runs batch updates, pinyin short codes and in-use-checked deletes inside a transaction that the
 * caller owns or that db::inTransaction opens. updateCodes and writeShortCodes take an open
 * db::Transaction. The deleteUnlessInUse forms open their own transaction around deleteOne. In the
 * batch form every code is checked and deleted within that single transaction.
 */
#include "engine/masterdata/RowWrites.h"

#include <algorithm>

#include "engine/common/Pinyin.h"
#include "engine/masterdata/CodeCascade.h"

namespace qm::masterdata::detail {

namespace {
// Parameters per IN list: a code parameter is described by its column
// (text up to 1000 UTF8 characters, about 4 KB each), and Firebird limits a
// statement's parameter message to 64 KB.
constexpr int kCodesPerStatement = 12;
}  // namespace

// Parameter positions are fixed: the SET values take 0 to nSet-1 and the code or codes follow from
// nSet. For example, 30 codes as MarkedRows give chunks starting at 0, 12 and 24, so three
// statements are prepared, and the last has six markers.
int updateCodes(db::Transaction& tx, const QString& table, const QString& setClause,
                const std::vector<db::Value>& setValues, const QString& keyColumn,
                const QStringList& codes, BatchScope scope) {
  // With no codes nothing is prepared and 0 is returned, so an empty "IN ()" list is never built.
  if (codes.isEmpty()) return 0;
  const QString head = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, setClause, keyColumn);
  const int nSet = int(setValues.size());
  int changed = 0;
  // AllRows prepares one statement. The SET values are bound before the loop, and only the code
  // slot is rebound for each execution.
  if (scope == BatchScope::AllRows) {
    db::Statement st = tx.prepare(head + QStringLiteral(" = ?"));
    for (int i = 0; i < nSet; ++i) st.bind(i, setValues[i]);
    for (const QString& code : codes) {
      st.bind(nSet, code).execute();
      changed += st.affectedRows();
    }
    return changed;
  }
  // Marked rows: one statement per chunk of codes; the last chunk may be
  // shorter and gets its own statement.
  for (int start = 0; start < codes.size(); start += kCodesPerStatement) {
    // This is the size of the current chunk. For example, start 24 of 30 codes gives min(12, 6) =
    // 6.
    const int n = std::min(kCodesPerStatement, int(codes.size()) - start);
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
    db::Statement st =
        tx.prepare(head + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + u')');
    for (int i = 0; i < nSet; ++i) st.bind(i, setValues[i]);
    for (int i = 0; i < n; ++i) st.bind(nSet + i, codes[start + i]);
    st.execute();
    changed += st.affectedRows();
  }
  return changed;
}

// All key and name pairs are collected first, and only then does one prepared UPDATE write each of
// them. When `all` is set, `codes` is ignored.
int writeShortCodes(db::Transaction& tx, const QString& table, const QString& keyColumn,
                    const QString& nameColumn, const QStringList& codes, bool all) {
  std::vector<std::pair<QString, QString>> rows;  // key, name
  if (all) {
    db::Statement sel =
        tx.prepare(QStringLiteral("SELECT %1, %2 FROM %3").arg(keyColumn, nameColumn, table));
    sel.execute();
    while (sel.next()) rows.emplace_back(sel.text(0), sel.text(1));
  } else {
    db::Statement sel = tx.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(nameColumn, table, keyColumn));
    for (const QString& code : codes) {
      sel.bind(0, code).execute();
      // A code with no row is skipped silently, so it adds nothing to the count returned.
      if (sel.next()) rows.emplace_back(code, sel.text(0));
      // The cursor is closed so the same prepared SELECT can be bound and executed again for the
      // next code.
      sel.close();
    }
  }
  db::Statement upd =
      tx.prepare(QStringLiteral("UPDATE %1 SET IMCODE = ? WHERE %2 = ?").arg(table, keyColumn));
  int changed = 0;
  for (const auto& [key, name] : rows) {
    // The initials are cut to 255 before trimming. A key that no longer matches a row adds 0 to
    // `changed`.
    upd.bind(0, PinyinInitials(name, 255).trimmed()).bind(1, key).execute();
    changed += upd.affectedRows();
  }
  return changed;
}

QString trimmed(const db::Statement& st, const char* column) {
  return st.text(QLatin1String(column)).trimmed();
}

namespace {
// The in-use test and the DELETE run in the same transaction. Missing means the DELETE matched no
// row, for example when the code was already gone.
DeleteOutcome deleteOne(db::Transaction& tx, CodeKind kind, const QString& code) {
  if (isInUse(tx, kind, code)) return DeleteOutcome::InUse;
  const CodeColumn own = ownerColumn(kind);
  const int n = tx.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                            .arg(QLatin1String(own.table), QLatin1String(own.column)),
                        {code});
  return n > 0 ? DeleteOutcome::Deleted : DeleteOutcome::Missing;
}
}  // namespace

DeleteOutcome deleteUnlessInUse(db::Connection& conn, CodeKind kind, const QString& code) {
  return db::inTransaction(conn, [&](db::Transaction& tx) { return deleteOne(tx, kind, code); });
}

// Codes that come back Missing go into neither list, so deleted plus refused can be fewer than the
// codes given.
BatchDeleteResult deleteUnlessInUse(db::Connection& conn, CodeKind kind, const QStringList& codes) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    BatchDeleteResult r;
    for (const QString& code : codes) {
      switch (deleteOne(tx, kind, code)) {
        case DeleteOutcome::Deleted:
          r.deleted << code;
          break;
        case DeleteOutcome::InUse:
          r.refused << code;
          break;
        case DeleteOutcome::Missing:
          break;
      }
    }
    return r;
  });
}

}  // namespace qm::masterdata::detail
