#pragma once
// Receipts (SK) and payments (FK) in a file of bills for "bill save":
//
//   {"kind": "SK", "date": "2024-03-15", "handler": "张三", "unit": "C001",
//    "account": "B01", "prepaid": false, "note": "…",
//    "lines": [{"bill": "XS.20240301-00001", "amount": "100", "note": "…"},
//              {"bill": "XT.20240302-00001", "amount": "-20"}]}
//
// Each line names an open bill of the unit (a sales bill or return, for a
// payment a purchase or purchase return, or an opening row) and the amount
// this bill settles of it as stored: negative for a return. The line gets
// the bill's amounts as the chooser would place it, then the file's
// amount. The checks are those of the receipt form, and every line must
// name a bill the chooser would offer.

#include <vector>

#include "BillFile.h"
#include "JsonText.h"
#include "engine/finance/MoneyBill.h"

namespace qm::cli {

struct MoneyBillFileResult {
  std::vector<finance::MoneyBill> bills;
  std::vector<FileFault> faults;
};

// Whether a bill object of the file is a receipt or payment ("kind" SK/FK).
bool isMoneyBillObject(const JsonValue& obj);

// Reads one bill object (index: its 1-based place in the file) and checks it
// in `tx`; appends the bill or its faults.
void readMoneyBill(db::Transaction& tx, int index, const JsonValue& obj,
                   const bills::NumberFormats& formats, MoneyBillFileResult& r);

}  // namespace qm::cli
