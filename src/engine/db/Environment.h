#pragma once
// The embedded engine's lock folder, checked. initEnvironment (Database.h)
// is the same without the answer.

#include <QString>

namespace qm::db {

// Points FIREBIRD_LOCK at a folder of the user's own so that an ordinary user
// can run the embedded engine: `lockDir`, else FIREBIRD_LOCK as set, else
// "fb" in userRuntimeDir() (never the shared temporary folder). The folder is
// created when missing and must be a real folder of the current user with
// mode 0700 (ensurePrivateDir). The first call decides; later calls repeat
// its answer. False, with the reason in `error`, when the folder cannot be
// used: every attachment then fails with that reason.
bool prepareEnvironment(const QString& lockDir = {}, QString* error = nullptr);

}  // namespace qm::db
