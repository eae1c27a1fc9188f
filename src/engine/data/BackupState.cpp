#include "engine/data/BackupState.h"

#include "engine/db/Database.h"
#include "engine/db/ReadOnly.h"

namespace qm::data {

int backupState(db::Connection& conn) {
  db::Transaction tx(conn, db::readOnlyOptions(conn));
  const db::Value v = tx.scalar(QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE"));
  const auto* n = std::get_if<std::int64_t>(&v);
  return n ? int(*n) : 0;
}

bool endLeftoverBackupState(db::Connection& conn) {
  // 2 (merging) is finished by the engine itself at the next attachment.
  if (backupState(conn) != 1) return false;
  conn.executeImmediate(QStringLiteral("ALTER DATABASE END BACKUP"));
  return true;
}

QString backupStateProblem(const db::DbError& e) {
  // "Database is already in the physical backup mode": another program's
  // backup is running on the server.
  constexpr std::intptr_t kWrongBackupState = 335544832;  // isc_wrong_backup_state
  if (e.hasGdsCode(kWrongBackupState) ||
      e.text().contains(QLatin1String("physical backup mode"), Qt::CaseInsensitive))
    return QStringLiteral("账套正在被另一个备份使用，请稍后再试。");
  return e.text();
}

}  // namespace qm::data
