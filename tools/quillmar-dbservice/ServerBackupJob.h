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

// Backs account set `name` (checked) up into `target` and calls `done` with
// the outcome on the thread of `receiver` — unless the receiver is gone by
// then; a `temporary` target is then removed.
void startServerBackup(const ServiceOptions& options, const QString& name, const QString& target,
                       bool temporary, QObject* receiver,
                       std::function<void(const admin::AdminOutcome&)> done);

}  // namespace qm::dbservice
