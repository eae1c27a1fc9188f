#pragma once
// Attaching to database files the program did not make itself: a file
// chosen for a restore, the copy it is checked on, an account set that may
// have been replaced behind the program's back. Such a file may carry
// database triggers (ON CONNECT and the like) that would run, or never end,
// inside the attachment; here they do not run. Only SYSDBA or the owner may
// attach this way, which is how the embedded engine attaches anyway.

#include <memory>

#include "engine/db/Database.h"

namespace qm::db {

// Connection::attach without database triggers (also when reopened).
std::unique_ptr<Connection> attachWithoutTriggers(const ConnectParams& p);

// The attachment failed because another program (another process with the
// embedded engine, or a server) holds the file, or the database is shut
// down: the file is in use, not damaged.
bool isFileInUse(const DbError& e);

}  // namespace qm::db
