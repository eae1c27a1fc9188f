#pragma once
// The backups the service makes of an account set of its data folder: the
// file is read under Firebird's backup lock through an attachment (through
// the server that holds it, or embedded), so that clients go on working
// meanwhile. Runs on a thread of its own; the result is handed back on the
// thread of `receiver`.

#include <QObject>
#include <QString>
#include <functional>

#include "engine/admin/Backup.h"

namespace qm::dbservice {

struct ServiceOptions;

// The answer for an account set that does not exist, given only after the
// client's proof held.
QString accountSetMissing(const QString& name);

// A request proved by a database user (not SYSDBA): checked against the
// catalogue before anything is read (ServerUsers.h checkUserRequest).
struct UserRequest {
  QString user;  // empty: proved as SYSDBA, already checked
  QString commandLine, challengeLine, proofLine;
};

// Backs account set `name` (checked) up into `target` and calls `done` with
// the outcome on the thread of `receiver` — unless the receiver is gone by
// then; a `temporary` target is then removed. A user's request that is
// refused ends with the refusal as the outcome's message.
// Backups stop when the service is asked to end (common/Termination.h):
// waits until every running one has ended its backup state and removed its
// file, at most `ms`.
void waitForServerBackups(int ms = 30000);

void startServerBackup(const ServiceOptions& options, const QString& name, const QString& target,
                       bool temporary, const UserRequest& request, QObject* receiver,
                       std::function<void(const admin::AdminOutcome&)> done);

}  // namespace qm::dbservice
