#pragma once
// Advances, income and expense and opening rows in a file of bills for
// "bill save":
//
//   {"kind": "RS", "date": "2024-03-15", "handler": "张三", "unit": "C001",
//    "account": "B01", "amount": "500", "note": "…"}            (RS, RF)
//   {"kind": "SZ", "date": "…", "handler": "张三", "type": "日常支出",
//    "feetype": "房租", "account": "B01", "amount": "3000", "note": "…"}
//   {"kind": "YS", "date": "…", "handler": "张三", "unit": "C001",
//    "amount": "1200", "note": "…"}                              (YS, YF)
//
// The checks are those of the documents' dialogs (MoneyDocService.h), and
// the account must be in use. RS, RF and SZ are saved as drafts for
// "bill audit"; opening rows are effective at once.

#include <vector>

#include "BillFile.h"
#include "JsonText.h"
#include "engine/finance/MoneyDocs.h"

namespace qm::cli {

struct MoneyDocFileItem {
  finance::MoneyDoc doc;
  QString amountText;  // as the file writes it, checked again at save
};

struct MoneyDocFileResult {
  std::vector<MoneyDocFileItem> docs;
  std::vector<FileFault> faults;
};

// Whether a bill object of the file is one of these ("kind" RS RF SZ YS YF).
bool isMoneyDocObject(const JsonValue& obj);

// Reads one object (index: its 1-based place in the file) and checks it in
// `tx`; appends the document or its faults.
void readMoneyDoc(db::Transaction& tx, int index, const JsonValue& obj, MoneyDocFileResult& r);

// The file's field of a fault of the checks ("unit", "amount", …).
QString moneyDocFaultField(finance::MoneyDocField field);

}  // namespace qm::cli
