#pragma once
// The backup state of a database (ALTER DATABASE BEGIN BACKUP … END
// BACKUP): while it lasts the engine writes changes to a delta file so that
// the main file can be copied. A backup that ended without its END BACKUP
// (the program was killed) leaves the state behind, and the delta file grows
// until someone ends it; the next backup and the opening of the account set
// end it.

#include <QString>

namespace qm::db {
class Connection;
class DbError;
}  // namespace qm::db

namespace qm::data {

// 0 normal, 1 backup lock taken (stalled), 2 merging the delta back.
int backupState(db::Connection& conn);

// Ends a backup state found on the database; true when there was one.
// Call only where no backup of this program can be running on it. Throws
// db::DbError (a user who does not own the database may not end it).
bool endLeftoverBackupState(db::Connection& conn);

// The operator's reason for a failed BEGIN BACKUP: the engine's text,
// or in Chinese that another backup holds the account set.
QString backupStateProblem(const db::DbError& e);

}  // namespace qm::data
