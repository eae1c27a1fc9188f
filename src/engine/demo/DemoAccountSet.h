#pragma once
// The demo account set: a believable small trading business made through
// the same engine services as the windows. Master data is inserted by the
// master-data services; every bill is checked (CheckBillInput,
// CheckMoneyBillInput, CheckMoneyDocInput), saved and audited by the bill
// and money services, so stock rows, settled amounts and balances follow
// from the rules and nothing is written past them. One transaction per day
// of business (a batch of bills), statements reused through the statement
// cache.
//
// Deterministic: the same seed and the same "today" give the same account
// set to the last column (time stamps are those of each bill's own day).
//
// Usage:
//   demo::DemoOptions o;
//   o.months = 6; o.seed = 1; o.formats = NumberFormats::fromSettings(settings);
//   o.progress = [](const QString& text, int percent) { ... };
//   demo::DemoSummary s = demo::fillDemoAccountSet(conn, o);

#include <QDate>
#include <QMap>
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "engine/common/NumberFormats.h"
#include "engine/db/Database.h"

namespace qm::demo {

struct DemoOptions {
  int months = 6;           // months of daily business up to `today` (0: master data only)
  std::int64_t lines = 0;   // bill lines wanted in all; 0: the business's own pace
  std::uint64_t seed = 1;   // the same seed gives the same account set
  QDate today;              // the last day of business; invalid: the current date
  NumberFormats formats;    // the display formats amounts are rounded to
  QString operatorName;     // OPERMAN / SHMAN; empty: the account set's administrator
  // Called between days: a text for the progress window and the share done
  // (0–100).
  std::function<void(const QString& text, int percent)> progress;
};

struct DemoSummary {
  int goods = 0, units = 0, employees = 0, warehouses = 0, accounts = 0;
  int bills = 0;    // every bill and money document saved
  int drafts = 0;   // of them left unaudited
  std::int64_t lines = 0;  // bill lines of the stock bills
  QDate from, to;   // the first and the last day of business
  QMap<QString, int> billsByKind;  // "XS" → count, …
};

// Refusals (the account set already holds data, options out of range).
class DemoRefused : public std::runtime_error {
 public:
  explicit DemoRefused(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// Limits of the options.
constexpr int kMaxDemoMonths = 60;
constexpr std::int64_t kMaxDemoLines = 20'000'000;

// Fills an empty account set (no goods, units or bills yet): refused with
// DemoRefused otherwise. Throws db::DbError from the database; a failure
// leaves the days already made (each day is its own unit of work).
DemoSummary fillDemoAccountSet(db::Connection& conn, const DemoOptions& options);

// The same on the account-set file `databasePath` (local mode), opened for
// the fill alone: page writes are not forced while the demo is made (a fresh
// account set, nothing to lose; tens of times faster) and are forced again
// before it returns, also after a failure.
DemoSummary fillDemoAccountSetFile(const QString& databasePath, const DemoOptions& options);

// Whether the account set holds no goods, trading units, employees or bills.
bool isEmptyAccountSet(db::Connection& conn);

}  // namespace qm::demo
