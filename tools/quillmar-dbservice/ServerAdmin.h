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
// its catalogue row with the default password. `tenantKey`: the tenant
// (ZlCustom.UKEY, Base64 as the clients hold it) owning the account set in a
// hosted catalogue; the tenant row is added when new.
void createSet(AdminContext& ctx, const QString& name, const QString& note,
               const QString& tenantKey);

// Prints the catalogue, one account set a line: name, date, note (and the
// tenant key in a hosted catalogue), tab-separated.
void listSets(AdminContext& ctx);

}  // namespace qm::dbservice
