#pragma once
// Stock checks of the bills and the stock warning list.

#include <QString>
#include <vector>

#include "engine/common/Money.h"

namespace qm::db {
class Transaction;
}

namespace qm::data {

// True when the warehouse has a stock row for the goods and its quantity (an
// empty quantity counts as 0) is below `qty`. Goods without a stock row in
// the warehouse are not reported as short.
bool CheckStock(db::Transaction& tx, const QString& spCode, const QString& ckName, Money qty);

// One row of the stock warning list: goods in use whose quantity in a
// warehouse is below its lower limit or above its upper limit (a limit of 0
// is no limit).
struct StockWarningRow {
  QString spCode, spName, spKg, spDw, spColor, spPinPai, spSn, ckName;
  Money spLow, spHi, spQty;  // empty values as 0
};

// The condition of the stock warning list on the base query of fdShowWarning.
QString stockWarningCondition();

// The stock warning list (IfShowStockWarning: there is a warning when the
// list has rows). Throws db::DbError.
std::vector<StockWarningRow> IfShowStockWarning(db::Transaction& tx);

}  // namespace qm::data
