#pragma once
// Ending a running statement from another thread: the statement running on
// the attachment fails with a DbError that isCancelled() tells apart, and
// whoever runs it rolls its transaction back. Firebird allows this one call
// on an attachment that another thread is using.
//
// Usage (a window's 取消 while a worker runs a report):
//   db::cancelOperation(conn);   // the worker's execute() or next() throws

#include "engine/db/Database.h"

namespace qm::db {

// False when nothing ran (or the attachment is closed): a cancel that comes
// before the statement starts ends nothing, so callers repeat it while the
// work runs.
bool cancelOperation(Connection& conn) noexcept;
bool isCancelled(const DbError& e);

}  // namespace qm::db
