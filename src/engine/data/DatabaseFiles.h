#pragma once
// Creation of the program's database files from the schema: the template
// account set qmSale.FDB, the account-set catalogue MUTILDB.FDB (and the
// hosted catalogue of a server), and the program folder around them.
//
// Files are built under a temporary name beside the target and renamed into
// place when complete, so an interrupted run never leaves a half-made
// template; an existing file is never overwritten.

#include <QString>

namespace qm::data {

// Creates the template: every table of an account set, empty except the seed
// rows. Throws (std::runtime_error, db::DbError) when `path` exists or the
// creation fails; nothing is left at `path` then.
void createTemplate(const QString& path);

// Creates an empty catalogue. `hosted`: the catalogue of a server that keeps
// the account sets of several tenants (MUTILDBTABLE.UID and the tenant table
// ZlCustom). Throws as createTemplate.
void createCatalogue(const QString& path, bool hosted = false);

// Makes the program folder usable: creates data/, Backup/, GridDB/,
// Reports/ and Excel/, and the catalogue and the template where they are
// missing. Existing files are left alone. False with `error` set on failure.
// The Firebird environment (db::initEnvironment) must be prepared first.
bool ensureProgramFolder(const QString& appDir, QString* error = nullptr);

}  // namespace qm::data
