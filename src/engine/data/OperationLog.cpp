/*
 * Inserts one operation-log row inside a transaction of its own, writing the time as text, and
 * reports any exception as false instead of letting it escape.
 */
#include "engine/data/OperationLog.h"

#include "engine/db/Database.h"

namespace qm::data {

bool WriteLog(db::Connection& conn, const QString& operatorName, const QString& text,
              const QDateTime& at) noexcept {
  try {
    db::inTransaction(conn, [&](db::Transaction& tx) {
      tx.exec(QStringLiteral("INSERT INTO TABLE_EX2 (FIELD02, FIELD03, FIELD04) VALUES (?, ?, ?)"),
              {operatorName, at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), text.trimmed()});
    });
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace qm::data
