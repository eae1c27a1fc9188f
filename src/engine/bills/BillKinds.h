#pragma once
// The eight inventory bill kinds and what is fixed about each: its tables,
// its code prefix, the layout of its lines, the partner it asks for, the
// direction and costing of its stock posting. One row per kind in
// BillKinds.cpp; everything else asks this table instead of switching on
// the kind.

#include <QString>
#include <optional>
#include <vector>

namespace qm::bills {

enum class BillKind { XS, XT, JH, TH, RK, CK, DB, PD };

// Direction of a stock posting.
enum class StockDirection { In, Out };

// How the lines of a kind are entered and stored.
enum class LineLayout {
  Trading,    // 15-column grid: price, qty, discount JK, JKPRICE, amount, cost (XS, JH)
  Simple,     // 12-column grid: price, qty, amount (XT, TH, RK, CK, DB)
  Stocktake,  // 12-column grid: book qty, counted qty, difference (PD)
};

// The partner (trading unit) a kind asks for.
enum class PartnerRule {
  Customer,  // required, "请选择客户。"
  Supplier,  // required, "请选择供应商。"
  Optional,  // RK, CK: may stay empty
  None,      // DB, PD: no partner at all
};

// Which line price is the average cost of an empty stock when the posting
// carries cost.
enum class CostPrice { None, JkPrice, SpPrice };

struct BillKindInfo {
  BillKind kind;
  const char* code;         // "XS"
  const char* headerTable;  // "BUSBILL", "RKBILL", "DBBILL", "PDBILL"
  const char* lineTable;    // "BUSBILL_2", …
  const char* prefix;       // "XS."
  const char* title;        // "销售送货单"
  bool hasBillType;         // the header table has BILLTYPE (not DBBILL, PDBILL)
  LineLayout layout;
  PartnerRule partner;
  // The in/out type is required (RK "请选择入库类型。", CK "请选择出库类型。").
  bool requiresInOutType;
  // Whole-bill discount amount YHMONEY and amount due YSMONEY = BILLMONEY −
  // YHMONEY (XS, JH); XT and TH store YHMONEY 0 and YSMONEY = BILLMONEY.
  bool hasDiscountAmount;
  // BUSBILL kinds: YSMONEY, GETEDMONEY, ISOVER, freight and the like.
  bool isBusBill;
  // Audit from the list sets ISOVER := (YSMONEY = GETEDMONEY), un-audit
  // resets it (XS, JH only).
  bool auditSetsSettled;
  // Ask the stock shortage question before saving when iStockTip is set
  // (XS, TH, CK, and DB against the issuing warehouse).
  bool stockShortageQuestion;
  // Direction of the audit's posting to CKNAME (for DB: to INCK; OUTCK
  // always gets the opposite, without cost).
  StockDirection auditDirection;
  // The audit's posting carries cost (moving average): JH, TH, RK, DB at INCK.
  CostPrice costPrice;
  // Un-audit is refused while a receipt/payment line (SKFKBILL_2.BusBillCode)
  // refers to the bill (XS, XT, JH, TH).
  bool unauditRefusedByMoneyBill;
  // The warning shown when it is refused; empty when never refused.
  const char* unauditRefusedText;
};

const BillKindInfo& billKindInfo(BillKind kind);
// All eight, in the order of the enum.
const std::vector<BillKind>& allBillKinds();
// The kind of a two-letter code ("xs" and " XS " included); nullopt otherwise.
std::optional<BillKind> billKindFromCode(const QString& code);
// Shorthands.
inline QString billKindCode(BillKind k) { return QString::fromLatin1(billKindInfo(k).code); }
inline bool averagesCost(BillKind k) { return billKindInfo(k).costPrice != CostPrice::None; }
// The kind whose code the bill code starts with ("XS.20240315-00001" → XS).
std::optional<BillKind> billKindOfCode(const QString& billCode);

}  // namespace qm::bills
