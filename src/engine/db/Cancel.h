#pragma once
// Ending a running statement from another thread: the statement running on
// the attachment fails with a DbError that isCancelled() tells apart, and
// whoever runs it rolls its transaction back. Firebird allows this one call
// on an attachment that another thread is using.
//
// Usage (a window's 取消 while a worker runs a report):
//   db::cancelOperation(conn);   // the worker's execute() or next() throws
//
// The end of the program (common/Termination.h): a tool that must stop at
// once when asked to end stops its statements, so that the unit of work in
// flight rolls back and its attachments close.

#include "engine/db/Database.h"

namespace qm::db {

// False when nothing ran (or the attachment is closed): a cancel that comes
// before the statement starts ends nothing, so callers repeat it while the
// work runs.
bool cancelOperation(Connection& conn) noexcept;
bool isCancelled(const DbError& e);

// When on, once a termination signal has come every prepared statement's
// execution throws DbError (the unit of work rolls back). What cleans up
// (Connection::executeImmediate, such as END BACKUP; rollbacks) still runs.
void stopWorkOnTermination(bool on);
// Throws that DbError now if work is to stop.
void checkWorkMayGoOn();

// Cancels the statement each open attachment of the process is running, as
// cancelOperation does for one; safe from any thread.
void cancelRunningStatements();

}  // namespace qm::db
