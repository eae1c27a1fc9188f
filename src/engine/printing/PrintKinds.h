#pragma once
// The print kinds (TBillType): which datasets a kind prints and, for bills,
// which bill kind and bill list it belongs to. One row per kind in
// PrintKinds.cpp.

#include <QString>
#include <optional>
#include <vector>

namespace qm::printing {

// The numbers are stored in Reports.TYPE: never renumber.
enum class TBillType {
  btSXCH = 0,
  btSXSK = 1,
  btNotGetMoney = 2,
  btDaySale = 3,
  btMonthSale = 4,
  btYearSale = 5,
  btEmpSum = 6,
  btKhSum = 7,
  btBillLRSum = 8,
  btSpLRSum = 9,
  btBarCodeBySn = 10,
  btSXTH = 11,
  btCKJH = 12,
  btCKTH = 13,
  btLRCH = 14,
  btLRTH = 15,
  btSCRK = 16,
  btSPRK = 17,
  btSPCK = 18,
  btKCPD = 19,
  btCKDB = 20,
  btViewStock = 21,
  btInOutDetail = 22,
  btInOutDetailByUnit = 23,
  btInOutDetailByDept = 24,
  btNotPayMoney = 25,
  btSXCHD = 26,
  btCKJHD = 27,
  btJHFK = 28,
};

// How the datasets of a kind are found.
enum class PrintSource {
  Bill,       // an inventory bill: header row of its list, lines of its line table
  MoneyBill,  // a receipt or payment: header row of its list, its settlement lines
  Report,     // a report page: its rows are both master and detail
  Labels,     // the label table of the barcode dialog, handed over by the caller
  None,       // not printed by any page
};

struct PrintKindInfo {
  TBillType type;
  const char* name;       // "btSXCH"
  const char* title;      // "销售送货单": the title of the default template
  PrintSource source;
  const char* billPrefix;  // "XS": the bill code prefix (bills only)
  const char* listQuery;   // the named dataset of its list or report ("fdSXCH1")
  const char* lineTable;   // "BUSBILL_2" (inventory bills only)
  // A printed bill of this kind gets ISPRINT = TRUE (receipts and payments
  // have no such column: SKFKBILL keeps no printed mark).
  bool marksPrinted;
};

const PrintKindInfo& printKindInfo(TBillType type);
const std::vector<TBillType>& allPrintKinds();
// The kinds some page prints (not 14, 15, 16, 24, 26, 27).
std::vector<TBillType> printedKinds();
// "btSXCH" (any letter case), or the number "0"; nullopt otherwise.
std::optional<TBillType> printKindFromName(const QString& text);
// The print kind of a bill code by its prefix ("XS.2024…" → btSXCH, "SK." →
// btSXSK); nullopt for a code of no printed bill kind.
std::optional<TBillType> printKindOfBillCode(const QString& billCode);
// The print kind of a report page by its class ("TfrmViewStock" →
// btViewStock); nullopt for a page that prints no report.
std::optional<TBillType> printKindOfPage(const QString& pageClass);
inline QString printKindName(TBillType t) { return QString::fromLatin1(printKindInfo(t).name); }

}  // namespace qm::printing
