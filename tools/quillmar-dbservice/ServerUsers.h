#pragma once
// The database users of a server instead of its SYSDBA password: one
// Firebird user per tenant of a hosted server, and office users for a
// server in the local network.
//
// A tenant user is granted every table of its own account sets and, in the
// catalogue, only the view of its own rows (data::kOwnAccountSetsView). An
// office user is granted every table of every account set of the catalogue
// and reading the catalogue. Neither may change the metadata or manage the
// server's users: only SYSDBA can, on the server itself. The grants are made
// when a user is added (for the account sets there are) and when an account
// set is created (for the users that may use it).
//
// User names cannot be statement parameters in CREATE USER or GRANT: they
// are checked against a strict pattern (a letter, then letters, digits or
// "_", at most 31) before they are written, quoted, into the statement.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "engine/db/Database.h"

namespace qm::dbservice {

// The user name in upper case, or empty with the reason in *problem.
QString checkedUserName(const QString& raw, QString* problem);
// A fresh password: 24 letters and digits from the system's cryptographic
// random source.
QString newUserPassword();

// Creates the users table (and, in a hosted catalogue, the view of a
// tenant's own rows) when the catalogue has none yet: a catalogue made
// before there were database users gets them here.
void ensureUserObjects(db::Connection& catalogue);

// CREATE USER through a connection to the server (the user goes into the
// server's security database) and DROP USER to undo it.
void createServerUser(db::Connection& throughServer, const QString& user, const QString& password);
void dropServerUser(db::Connection& throughServer, const QString& user) noexcept;
// ALTER USER … PASSWORD through a connection to the server.
void setServerUserPassword(db::Connection& throughServer, const QString& user,
                           const QString& password);

// The catalogue row of a new user: its service key and tenant (nullopt: an
// office user).
void addUserRow(db::Transaction& catalogueTx, const QString& user, const QString& password,
                std::optional<std::int64_t> tenantId);
// The service key of the user's row for a new password.
void setUserRowPassword(db::Transaction& catalogueTx, const QString& user,
                        const QString& password);
// The user of a tenant (ZLCUSTOM.iID) and its tenant id by name, when the
// catalogue knows them.
std::optional<std::int64_t> tenantOfUser(db::Transaction& catalogueTx, const QString& user,
                                         bool* exists = nullptr);
// The users that may use an account set of tenant `tenantId` (nullopt: a
// catalogue without tenants): the office users and that tenant's user.
QStringList usersOfAccountSet(db::Transaction& catalogueTx, std::optional<std::int64_t> tenantId);

// Grants every table, view and procedure of the account set on `accountSet`
// to each user.
void grantAccountSet(db::Connection& accountSet, const QStringList& users);
// The catalogue's grant of a user: the view of its own rows (tenant) or the
// catalogue table (office user).
void grantCatalogue(db::Connection& catalogue, const QString& user, bool tenant);

// Whether database user `user` may have account set `name` backed up by the
// account-set service: the user has a row, its key verifies the proof, and
// the account set is in the catalogue (office user) or its tenant's rows
// (tenant user). Empty when allowed, else the refusal for the client.
QString checkUserRequest(db::Connection& catalogue, const QString& user, const QString& commandLine,
                         const QString& challengeLine, const QString& proofLine,
                         const QString& name);

}  // namespace qm::dbservice
