#pragma once
// Administration of a server's data folder: the catalogue (Mutildb.FDB) and
// the account sets that the clients of network and cloud mode list and open.
// The chooser of those modes cannot create account sets; this is where they
// come from.
//
// Database files are made with the embedded engine (run this on the server
// machine, as root or as the Firebird server's user). Catalogue rows are
// written with the embedded engine too, or, with `fbServer` set, through the
// running Firebird server: it keeps the catalogue open while clients work,
// and then nobody else may open the file directly.

#include <QString>
#include <QTextStream>
#include <cstdint>

namespace qm::dbservice {

struct AdminContext {
  QString dataDir;   // absolute, ends in "/"
  QString fbServer;  // "" or "host/port" of the Firebird server holding the files
  QString fbUser;    // for fbServer
  QString fbPassword;
  QTextStream& out;
  QTextStream& err;
};

// A failure to report; the message goes to standard error.
struct AdminError {
  QString message;
};

// Creates the catalogue Mutildb.FDB (with the tenant table when `hosted`),
// the second spelling MutilDB.FDB as a link to it, and the template
// qmSale.FDB that new account sets are copied from. Refuses an existing
// catalogue.
void initCatalogue(AdminContext& ctx, bool hosted);

// Creates account set NAME (a copy of the template, or built anew without
// one: an empty account set with the seed rows) and
// its catalogue row with the default password, and grants it to the
// database users that may use it (the office users; the tenant's user).
// `tenant` in a hosted catalogue: the tenant's database user (made by
// addTenant; made here when `host` is given), or a tenant key of the older
// form (ZlCustom.UKEY, Base64 as the clients hold it; the tenant row is
// added when new).
void createSet(AdminContext& ctx, const QString& name, const QString& note, const QString& tenant,
               const QString& host = {});

// A tenant of a hosted catalogue with its own database user USER (through
// the server: `fbServer` must be set): the server user with a fresh
// password, the tenant row, the grant of the catalogue's view of its own
// rows. Prints the tenant key (host, password, user) once. Returns the
// tenant's id.
std::int64_t addTenant(AdminContext& ctx, const QString& user, const QString& host);

// An office user of the catalogue (network mode): the server user with a
// fresh password, reading the catalogue, every table of every account set
// listed (and of those created later). Prints LoginNetName and PWD for the
// clients' SysSet.ini once.
void addOfficeUser(AdminContext& ctx, const QString& user);

// A new password for a database user made by add-tenant or add-office-user
// (a key that leaked, a tenant that left): the server's user and the
// service key change together; the new tenant key (`host` as add-tenant
// takes it) or the office user's PWD is printed once.
void resetUserPassword(AdminContext& ctx, const QString& user, const QString& host);

// Prints the catalogue, one account set a line: name, date, note (and the
// tenant key in a hosted catalogue), tab-separated.
void listSets(AdminContext& ctx);

}  // namespace qm::dbservice
