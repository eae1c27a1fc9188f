#pragma once
// The account-set catalogue (MUTILDBTABLE) as both the program and the
// server tool quillmar-dbservice use it: one listing, one check of a new
// account set's name, one way to add its row.

#include <QString>
#include <optional>
#include <vector>

#include "engine/data/AccountSets.h"
#include "engine/db/Database.h"

namespace qm::data {

// Which rows of the catalogue to list.
struct CatalogueListing {
  // Only the account sets of this tenant (cloud mode: the tenant table
  // ZLCUSTOM of a hosted catalogue, the key bound; an empty key matches no
  // tenant); nullopt: every row.
  std::optional<QString> tenantKey;
  // Also the owning tenant's key of each row (a hosted catalogue only).
  bool withTenants = false;
  // Only the rows the connection's own database user may see, through the
  // view kOwnAccountSetsView of a hosted catalogue (a tenant user's only
  // grant there).
  bool ownRowsOnly = false;
};

// The objects of a server's catalogue for its database users
// (quillmar-dbservice add-tenant / add-office-user):
//  - kDatabaseUsersTable: one row per user the tool made: USERNAME (upper
//    case), SERVICEKEY (the key its proofs to the account-set service are
//    checked with, derived from its password: common/ServiceAuth.h) and
//    TENANTID (ZLCUSTOM.iID of its tenant; null for an office user, who may
//    use every account set of the catalogue). No user is granted on it.
//  - kOwnAccountSetsView (hosted catalogues): the catalogue rows of the
//    tenant whose user is CURRENT_USER; the only object a tenant user may
//    read in the catalogue.
inline const QString kDatabaseUsersTable = QStringLiteral("QMDBUSERS");
inline const QString kOwnAccountSetsView = QStringLiteral("MYDBTABLE");

struct CatalogueEntry {
  AccountSetRow row;
  QString tenantKey;  // UKEY of the owning tenant, when listed
};

// The rows in the order they were made; the password column is not read.
std::vector<CatalogueEntry> readCatalogue(db::Connection& catalogue,
                                          const CatalogueListing& listing = {});
// A hosted catalogue (a server's, for cloud mode) has the tenant table.
bool isHostedCatalogue(db::Transaction& tx);

// The names of the files kept beside the account sets: the template qmSale
// and the catalogue MUTILDB (any letter case).
bool isBuiltInAccountSetStem(const QString& name);
inline const QString kBuiltInAccountSetName =
    QStringLiteral("该名称为系统内置账套，不能使用这个名称，请重新输入。");
// Whether the folder (ending in "/") holds NAME.FDB in any letter case: on a
// file system that tells case apart "abc" must still not take "ABC.FDB".
bool accountSetFileTaken(const QString& dataDir, const QString& name);
// The checks of a new account set's (trimmed) name, in order: empty; the
// file name of the template or the catalogue ("QMSALE.FDB", any case); not
// usable as a file name; NAME.FDB already in the folder. The message for
// the operator; empty when the name can be used.
QString newAccountSetNameProblem(const QString& dataDir, const QString& name);
// Appends the catalogue row of a new account set: today's date, the
// password hash, the trimmed note; `tenantId` (ZLCUSTOM.iID) in a hosted
// catalogue, empty otherwise.
void addCatalogueRow(db::Transaction& tx, const QString& name, const QString& passwordHash,
                     const QString& note, const db::Value& tenantId = {});

}  // namespace qm::data
