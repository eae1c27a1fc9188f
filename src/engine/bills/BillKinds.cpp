/*
 * Holds one constant row per bill kind and answers look-ups against it: by kind, by two-letter
 * code, or by the prefix a bill code starts with. Each look-up is a linear scan of the eight rows
 * in declaration order, so the first matching row wins. The two refusal texts are shared, one by
 * the sales kinds and the other by the purchase kinds.
 */
#include "engine/bills/BillKinds.h"

#include <stdexcept>

namespace qm::bills {

namespace {

// The receipt text goes with XS and XT and the payment text with JH and TH. The remaining four
// kinds have refusal set to false and an empty text.
const char* const kReceiptRefused =
    "单据去审失败，已发生收款核销记录。如需去审请删除相关的销售收款单";
const char* const kPaymentRefused =
    "单据去审失败，已发生付款核销记录。如需去审请删除相关的采购付款单";

using D = StockDirection;
using L = LineLayout;
using P = PartnerRule;
using C = CostPrice;

// kind, code, header, lines, prefix, title, BILLTYPE, layout, partner, in/out type,
// discount amount, BUSBILL, settles, shortage question, audit direction, cost,
// un-audit refused, its text
const BillKindInfo kKinds[] = {
    {BillKind::XS, "XS", "BUSBILL", "BUSBILL_2", "XS.", "销售送货单", true, L::Trading, P::Customer,
     false, true, true, true, true, D::Out, C::None, true, kReceiptRefused},
    {BillKind::XT, "XT", "BUSBILL", "BUSBILL_2", "XT.", "销售退货单", true, L::Simple, P::Customer,
     false, false, true, false, false, D::In, C::None, true, kReceiptRefused},
    {BillKind::JH, "JH", "BUSBILL", "BUSBILL_2", "JH.", "采购进货单", true, L::Trading, P::Supplier,
     false, true, true, true, false, D::In, C::JkPrice, true, kPaymentRefused},
    {BillKind::TH, "TH", "BUSBILL", "BUSBILL_2", "TH.", "采购退货单", true, L::Simple, P::Supplier,
     false, false, true, false, true, D::Out, C::SpPrice, true, kPaymentRefused},
    {BillKind::RK, "RK", "RKBILL", "RKBILL_2", "RK.", "其它入库单", true, L::Simple, P::Optional,
     true, false, false, false, false, D::In, C::SpPrice, false, ""},
    {BillKind::CK, "CK", "RKBILL", "RKBILL_2", "CK.", "其它出库单", true, L::Simple, P::Optional,
     true, false, false, false, true, D::Out, C::None, false, ""},
    {BillKind::DB, "DB", "DBBILL", "DBBILL_2", "DB.", "仓库调货单", false, L::Simple, P::None,
     false, false, false, false, true, D::In, C::SpPrice, false, ""},
    {BillKind::PD, "PD", "PDBILL", "PDBILL_2", "PD.", "仓库盘点单", false, L::Stocktake, P::None,
     false, false, false, false, false, D::In, C::None, false, ""},
};

}  // namespace

const BillKindInfo& billKindInfo(BillKind kind) {
  for (const BillKindInfo& k : kKinds)
    if (k.kind == kind) return k;
  // An enum value not found in the table throws; no default row is returned.
  throw std::invalid_argument("billKindInfo: unknown kind");
}

const std::vector<BillKind>& allBillKinds() {
  static const std::vector<BillKind> all = {BillKind::XS, BillKind::XT, BillKind::JH, BillKind::TH,
                                            BillKind::RK, BillKind::CK, BillKind::DB, BillKind::PD};
  return all;
}

std::optional<BillKind> billKindFromCode(const QString& code) {
  // The code is trimmed and upper-cased before comparing, so " xs " yields XS. An empty or unknown
  // code gives nullopt.
  const QString c = code.trimmed().toUpper();
  for (const BillKindInfo& k : kKinds)
    if (c == QLatin1String(k.code)) return k.kind;
  return std::nullopt;
}

std::optional<BillKind> billKindOfCode(const QString& billCode) {
  const QString c = billCode.trimmed();
  // The prefix match is case-insensitive and includes the dot. So "xs.0001" is XS, while "XS0001"
  // matches nothing.
  for (const BillKindInfo& k : kKinds)
    if (c.startsWith(QLatin1String(k.prefix), Qt::CaseInsensitive)) return k.kind;
  return std::nullopt;
}

}  // namespace qm::bills
