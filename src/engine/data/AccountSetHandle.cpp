/*
 * Bundles what an engine call needs for one account set: a pointer to a caller-owned connection,
 * copies of the settings and operator, and number formats derived from those settings once at
 * construction.
 */
#include "engine/data/AccountSetHandle.h"

#include <utility>

namespace qm::data {

AccountSetHandle::AccountSetHandle(db::Connection& connection, const Settings& settings,
                                   QString operatorName, QString operatorCode)
    : connection_(&connection),
      settings_(settings),
      formats_(NumberFormats::fromSettings(settings)),
      operatorName_(std::move(operatorName)),
      operatorCode_(std::move(operatorCode)) {}

db::TxOptions AccountSetHandle::writeOptions() const { return connection_->defaultTxOptions(); }

// Only `readOnly` is changed; every other option of the connection's defaults, such as the lock
// timeout, is kept.
db::TxOptions AccountSetHandle::readOptions() const {
  db::TxOptions o = connection_->defaultTxOptions();
  o.readOnly = true;
  return o;
}

}  // namespace qm::data
