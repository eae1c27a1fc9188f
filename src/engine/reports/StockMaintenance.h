#pragma once
// The maintenance commands of the stock report on STOCKINFO: setting the
// average cost (a typed value, the goods' preset purchase price, the last
// purchase price; one row or every row of the report), recounting the
// quantities from the audited bills, deleting a stock row that no bill
// names. Each command is one transaction.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "engine/common/Money.h"

#include "engine/data/AccountSetHandle.h"

namespace qm::reports {

// A stock row: warehouse and goods.
struct StockKey {
  QString ckName;
  QString spCode;
};

// "自定义设置当前库存成本": SPPRICE := price (already rounded to the price
// format by the caller), a bound value. Returns the rows changed.
int setStockCost(const data::AccountSetHandle& set, const StockKey& key, Money price);

// "设置当前库存成本为预设进价" / batch "设置为预设入库价": SPPRICE := the goods'
// SPINPRICE for each row, in one transaction.
int setStockCostToPreset(const data::AccountSetHandle& set, const std::vector<StockKey>& keys);

// The last purchase price: JKPRICE of the audited purchase bill (JH) of the
// warehouse with the latest INPUTDATE that has a line of the goods;
// nullopt when there is none.
std::optional<Money> lastPurchasePrice(db::Transaction& tx, const StockKey& key);

// "设置当前成本为最后一次采购价" / batch "设置为最后一次采购价": rows with a
// last purchase price get it, the others are skipped; one transaction.
// Returns the rows changed (0 for a single row without a purchase).
int setStockCostToLastPurchase(const data::AccountSetHandle& set, const std::vector<StockKey>& keys);

// "重新计算当前库存数量": every stock row is locked first (as audits lock
// them), then the quantity of each row that an audited bill touches is
// set to the signed sum over the audited bills (JH, XT, RK, transfers in,
// stocktake differences in; TH, XS, CK, transfers out out), all in one
// transaction. Rows no audited bill touches keep their quantity; no row is
// created; the average cost stays. An audit running at the same time
// either finished before (and is counted) or waits and posts after. The
// counts come from the report sums (engine/data/ReportSums.h) when they are
// complete, else from the lines; one statement writes every row.
// `progress` hears the rows done and in all at the end. Returns the rows
// updated. Throws db::DbError.
int recountStock(const data::AccountSetHandle& set,
                 const std::function<void(int done, int total)>& progress = {});

// Whether any bill of any kind and any audit state names the goods in the
// warehouse (BUSBILL, RKBILL, PDBILL by CKNAME; DBBILL by INCK, then OUTCK).
bool stockRowReferenced(db::Transaction& tx, const StockKey& key);
bool stockRowReferenced(const data::AccountSetHandle& set, const StockKey& key);

// "删除选中的库存记录": deletes the row unless a bill names it (checked again
// inside the deleting transaction). False, nothing deleted, when a bill
// names it.
bool deleteStockRow(const data::AccountSetHandle& set, const StockKey& key);

// "库存汇总提醒": rows below 0, above their upper limit (a limit of 0 is
// none), below their lower limit (likewise). A row may count twice.
struct StockReminder {
  int negative = 0;
  int aboveHigh = 0;
  int belowLow = 0;
  void add(Money qty, Money low, Money high) {
    if (qty < Money()) ++negative;
    if (!high.isZero() && qty > high) ++aboveHigh;
    if (!low.isZero() && qty < low) ++belowLow;
  }
};

}  // namespace qm::reports
