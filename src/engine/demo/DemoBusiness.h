#pragma once
// The demo business while it is being made (DemoAccountSet.h): the master
// data it created, what it knows of its stock, and the day's work. Private
// to engine/demo.

#include <QDateTime>
#include <array>
#include <deque>
#include <vector>

#include "engine/bills/BillService.h"
#include "engine/demo/DemoAccountSet.h"
#include "engine/demo/DemoCatalogue.h"
#include "engine/demo/DemoRandom.h"
#include "engine/finance/MoneyBill.h"
#include "engine/finance/MoneyDocs.h"

namespace qm::demo {

class DemoBusiness {
 public:
  DemoBusiness(db::Connection& conn, const DemoOptions& options);
  DemoSummary run();

 private:
  // One sold or bought line, remembered for a later return.
  struct Traded {
    int unit = 0, goods = 0, warehouse = 0;
    std::int64_t qty = 0;
    Money price;
    QDate day;
  };

  // ---- master data (DemoMasterData.cpp) ----
  void createMasterData();
  void createOpenings(db::Transaction& tx);

  // ---- the days (DemoActivity.cpp) ----
  void runDay(db::Transaction& tx, const QDate& day, int dayIndex);
  void openingStock(db::Transaction& tx);
  void sales(db::Transaction& tx, std::int64_t targetLines);
  void salesReturn(db::Transaction& tx);
  void restock(db::Transaction& tx);
  void purchaseReturn(db::Transaction& tx);
  void transfers(db::Transaction& tx);
  void otherIn(db::Transaction& tx);
  void otherOut(db::Transaction& tx);
  void stocktake(db::Transaction& tx, int warehouse);
  void settle(db::Transaction& tx, int dayIndex, bool customers);
  void advances(db::Transaction& tx);
  void incomeAndExpense(db::Transaction& tx);
  void drafts(db::Transaction& tx);

  // ---- the services ----
  bills::Bill newBill(bills::BillKind kind, const QString& handler, int warehouse);
  void setPartner(bills::Bill& bill, int unit);
  // Adds a line of goods `g` (quantity, or for a stocktake the counted
  // quantity) filled as the goods chooser fills it; `price` overrides the
  // proposed price.
  void addLine(db::Transaction& tx, bills::Bill& bill, int g, std::int64_t qty,
               std::optional<Money> price = std::nullopt);
  // Checks, saves and (unless a draft) audits; the stock kept here follows.
  QString saveBill(db::Transaction& tx, bills::Bill& bill, bool audit = true);
  QString saveMoneyBill(db::Transaction& tx, finance::MoneyBill& bill, bool audit = true);
  QString saveMoneyDoc(db::Transaction& tx, finance::MoneyDoc& doc, bool audit = true);
  void nextStamp();
  void count(const QString& kind, bool draft);
  void addOpen(int unit, const QString& code, Money billMoney, Money yhMoney, Money ysMoney,
               const QString& billMan);

  // Daily demand of goods g in thousandths of its unit.
  std::int64_t demand1000(int g) const;
  std::int64_t stockOf(int g, int warehouse) const { return stock_[size_t(g)][size_t(warehouse)]; }
  int pickGoods();
  QString handler(int role) const { return employees_[size_t(role)].name; }
  QString warehouseName(int w) const;
  QString bankName(int account) const;

  db::Connection& conn_;
  DemoOptions o_;
  DemoRandom rnd_;
  bills::BillContext ctx_;
  bills::LineFillSettings fill_;
  DemoSummary summary_;

  std::vector<DemoGoods> goods_;
  std::vector<DemoUnit> units_;
  std::vector<DemoEmployee> employees_;
  int customers_ = 0;
  std::vector<std::int64_t> goodsClassIds_, unitClassIds_;
  std::vector<std::array<std::int64_t, 2>> stock_;  // per goods: main, shop
  std::int64_t popularityTotal_ = 0;
  std::int64_t salesLinesPerDay_ = 0;
  std::deque<Traded> recentSales_, recentPurchases_;
  std::vector<Money> prepaid_;  // per unit: advance balance (YSMONEY / YFMONEY)
  // Per unit: its audited bills and opening rows not settled yet, as the
  // open-bill chooser lists them (kept here: the chooser's query over a
  // period would read the whole history again every day).
  std::vector<std::deque<finance::OpenBill>> open_;

  QDate start_, day_;
  int stampSeq_ = 0;
};

}  // namespace qm::demo
