#pragma once
// The account set as a service of the engine needs it: the connection, the
// current operator, the number formats and the settings of the run. The data
// module hands one out (Tdm::accountSet()); a window passes it to the engine
// call it makes and never takes the connection itself. Tests, tools and the
// command line build one over their own connection.
//
//   const data::AccountSetHandle set = dm.accountSet();
//   bills::SaveNewBill(set, bill);
//
// A handle is a small value: it refers to the connection (which must outlive
// it) and holds a copy of the operator and the settings taken when it was
// made, so a handle made for one action sees one consistent run.

#include <QString>

#include "engine/common/NumberFormats.h"
#include "engine/common/SysSet.h"
#include "engine/db/Database.h"

namespace qm::data {

class AccountSetHandle {
 public:
  AccountSetHandle(db::Connection& connection, const Settings& settings,
                   QString operatorName = {}, QString operatorCode = {});

  db::Connection& connection() const { return *connection_; }
  // CurUserName: OPERMAN on save, SHMAN on audit, the log's operator.
  const QString& operatorName() const { return operatorName_; }
  const QString& operatorCode() const { return operatorCode_; }
  const Settings& settings() const { return settings_; }
  // PriceSet, CountSet, MoneySet with their fallbacks.
  const NumberFormats& formats() const { return formats_; }

  // The connection's own options (lock timeout of the run), read-write.
  db::TxOptions writeOptions() const;
  // The same, read-only: for a unit that only reads.
  db::TxOptions readOptions() const;

 private:
  db::Connection* connection_;
  Settings settings_;
  NumberFormats formats_;
  QString operatorName_;
  QString operatorCode_;
};

}  // namespace qm::data
