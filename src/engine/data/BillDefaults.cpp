/*
 * Chooses the handler and warehouse of a new bill in the caller's transaction. A stored default is
 * returned only while its employee or warehouse row still exists.
 */
#include "engine/data/BillDefaults.h"

#include "engine/common/SysSet.h"
#include "engine/db/Database.h"

namespace qm::data {

QString GetDefaultEmp(db::Transaction& tx, const Settings& settings, const QString& curUserName) {
  // With ManType set, no database lookup is made.
  if (settings.ManType) return curUserName.trimmed();
  const db::Value v = tx.scalar(QStringLiteral("SELECT EmpName FROM ZlEmployee WHERE EmpName=?"),
                                {settings.DefaultEmp.trimmed()});
  return db::valueToText(v);
}

QString GetDefaultCK(db::Transaction& tx, const Settings& settings) {
  const db::Value v = tx.scalar(QStringLiteral("SELECT CKName FROM ZLCKINFO WHERE CKName=?"),
                                {settings.DefaultCK.trimmed()});
  return db::valueToText(v);
}

}  // namespace qm::data
