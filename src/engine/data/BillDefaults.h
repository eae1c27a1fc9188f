#pragma once
// Defaults of a new bill: the handler and the warehouse.

#include <QString>

namespace qm {
struct Settings;
}
namespace qm::db {
class Transaction;
}

namespace qm::data {

// The handler of a new bill: the logged-in operator's name when ManType is
// set (even when no employee has that name); otherwise the DefaultEmp
// setting when that employee still exists, else empty.
QString GetDefaultEmp(db::Transaction& tx, const Settings& settings, const QString& curUserName);

// The DefaultCK setting when that warehouse still exists, else empty.
QString GetDefaultCK(db::Transaction& tx, const Settings& settings);

}  // namespace qm::data
