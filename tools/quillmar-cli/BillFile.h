#pragma once
// A file of bills for "bill save": a JSON array of bill objects turned into
// engine bills, with every fault of the file and of the bill checks.
//
//   [{"kind": "JH", "date": "2024-03-15", "handler": "张三", "unit": "S001",
//     "warehouse": "总仓", "note": "…", "discount": "5",
//     "lines": [{"goods": "G1", "qty": 10, "price": "8.5", "discount": 0.9,
//                "amount": 76.5, "note": "…"}]}]
//
// Numbers may be written as JSON numbers or as strings; either way they are
// read exactly. A line is filled from the goods as the goods chooser fills
// the grid (names, default price, cost), then the file's values replace the
// defaults and the line is computed as the bill form computes it: an amount
// given in the file counts as typed. For a stocktake (PD) "qty" is the
// counted quantity and the book quantity is the warehouse's stock now.

#include <QString>
#include <vector>

#include "JsonText.h"
#include "engine/bills/Bill.h"
#include "engine/bills/BillService.h"

namespace qm::db {
class Transaction;
}

namespace qm::cli {

struct FileFault {
  int bill = 0;   // 1-based index in the file
  int line = 0;   // 1-based line number within the bill; 0 for the bill's header
  QString field;  // the file's field name ("qty", "warehouse", …)
  QString message;
  QString text() const;  // "bill 1, line 2, qty: …"
};

struct BillFileResult {
  std::vector<bills::Bill> bills;
  std::vector<FileFault> faults;  // nothing may be written when not empty
};

struct BillFileOptions {
  bills::NumberFormats formats;
  bills::LineFillSettings fill;
};

// A number of a file (a JSON number or a string), read exactly: exponents
// are taken when the value is exact; more than four decimals, a value past
// the range of the money columns or text that is no number give nullopt and
// the fault's text ("超出范围 / out of range: 1e20").
std::optional<Money> readFileNumber(const QString& text, QString* fault);

// Reads the bills and runs every check (bills::CheckBillInput) in `tx`.
BillFileResult readBillFile(db::Transaction& tx, const JsonValue& doc, const BillFileOptions& o);

}  // namespace qm::cli
