#include "engine/bills/Bill.h"

#include "engine/common/Routines.h"
#include "engine/common/SysSet.h"

namespace qm::bills {

namespace {

const Money kOne = Money::fromInt(1);

bool has(const std::optional<Money>& v) { return v.has_value(); }

}  // namespace


Money BillLine::spInMoney() const { return spQty.value_or(Money()) * spInPrice; }

QString BillHeader::partnerText() const {
  if (cusCode.isEmpty() && cusName.isEmpty()) return {};
  return cusCode + QLatin1Char(')') + cusName;
}

void BillHeader::setPartnerText(const QString& text) {
  cusCode = TextBefore(text, QStringLiteral(")"));
  cusName = TextAfter(text, QStringLiteral(")"));
}

namespace {

void recalcTradingLine(BillLine& l, const NumberFormats& f, bool amountTyped) {
  if (!l.isFilled() || !has(l.spPrice) || !has(l.spQty) || !has(l.jk)) return;
  if (amountTyped && has(l.spMoney)) {
    if (l.spQty->isZero()) l.spQty = kOne;
    l.jkPrice = f.asPrice(*l.spMoney / *l.spQty);
    if (l.jk->isZero()) l.jk = kOne;
    l.spPrice = f.asPrice(*l.jkPrice / *l.jk);
    return;
  }
  l.jkPrice = f.asPrice(*l.spPrice * *l.jk);
  l.spMoney = f.asMoney(*l.spQty * *l.jkPrice);
}

void recalcSimpleLine(BillLine& l, const NumberFormats& f, bool amountTyped) {
  if (!l.isFilled() || !has(l.spPrice) || !has(l.spQty)) return;
  if (amountTyped && has(l.spMoney)) {
    if (l.spQty->isZero()) l.spQty = kOne;
    l.spPrice = f.asPrice(*l.spMoney / *l.spQty);
    return;
  }
  l.spMoney = f.asMoney(*l.spPrice * *l.spQty);
}

void recalcStocktakeLine(BillLine& l, const NumberFormats& f) {
  if (!l.isFilled() || !has(l.spSysQty) || !has(l.spPdQty)) return;
  l.spQty = f.asCount(*l.spPdQty - *l.spSysQty);
}

}  // namespace

void recalcLine(BillLine& line, BillKind kind, const NumberFormats& f, bool amountTyped) {
  switch (billKindInfo(kind).layout) {
    case LineLayout::Trading:
      recalcTradingLine(line, f, amountTyped);
      break;
    case LineLayout::Simple:
      recalcSimpleLine(line, f, amountTyped);
      break;
    case LineLayout::Stocktake:
      recalcStocktakeLine(line, f);
      break;
  }
}

void recalcTotals(Bill& bill, const NumberFormats& f) {
  const BillKindInfo& info = billKindInfo(bill.header.kind);
  BillHeader& h = bill.header;
  if (info.layout == LineLayout::Stocktake) return;
  Money qty, money;
  for (const BillLine& l : bill.lines) {
    if (!l.isFilled() || !has(l.spPrice) || !has(l.spQty) || !has(l.spMoney)) continue;
    qty += *l.spQty;
    money += *l.spMoney;
  }
  h.billQty = f.asCount(qty);
  h.billMoney = f.asMoney(money);
  if (info.isBusBill) {
    if (!info.hasDiscountAmount) h.yhMoney = Money();
    h.ysMoney = f.asMoney(h.billMoney - h.yhMoney);
  }
}

void recalcBill(Bill& bill, const NumberFormats& f, int typedAmountLine) {
  for (int i = 0; i < static_cast<int>(bill.lines.size()); ++i)
    recalcLine(bill.lines[static_cast<size_t>(i)], bill.header.kind, f, i == typedAmountLine);
  recalcTotals(bill, f);
}

void applyWholeBillDiscount(Bill& bill, std::optional<Money> factor, const NumberFormats& f) {
  if (billKindInfo(bill.header.kind).layout != LineLayout::Trading) return;
  for (BillLine& l : bill.lines)
    if (l.isFilled()) l.jk = factor;
  recalcBill(bill, f);
}

void setDiscountAmount(Bill& bill, Money yhMoney, const NumberFormats& f) {
  const BillKindInfo& info = billKindInfo(bill.header.kind);
  if (!info.hasDiscountAmount) return;
  bill.header.yhMoney = yhMoney;
  bill.header.ysMoney = f.asMoney(bill.header.billMoney - yhMoney);
}

}  // namespace qm::bills
