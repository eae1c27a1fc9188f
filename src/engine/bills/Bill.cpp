/*
 * Keeps a bill's lines and header totals arithmetically consistent. recalcLine fills one line's
 * derived cells according to the layout of the bill's kind (Trading, Simple or Stocktake), and
 * recalcTotals sums the lines into the header; recalcBill runs both. recalcBillReporting does the
 * same but turns each MoneyError into a per-line fault instead of stopping. lineArithmeticFault
 * checks stored lines, accepting a cell that matches either the forward or the backward
 * calculation. All rounding goes through the NumberFormats passed in, so checking and
 * recalculating use the same formats.
 */
#include "engine/bills/Bill.h"

#include "engine/common/Routines.h"
#include "engine/common/SysSet.h"

namespace qm::bills {

namespace {

const Money kOne = Money::fromInt(1);

bool has(const std::optional<Money>& v) { return v.has_value(); }

}  // namespace


// A missing quantity counts as zero, so the cost is zero rather than unset. The product can throw
// MoneyError, which tradingLineFault and recalcBillReporting catch.
Money BillLine::spInMoney() const { return spQty.value_or(Money()) * spInPrice; }

QString BillHeader::partnerText() const {
  // The text is "code)name", for example "001)Store"; it is empty only when both parts are.
  if (cusCode.isEmpty() && cusName.isEmpty()) return {};
  return cusCode + QLatin1Char(')') + cusName;
}

void BillHeader::setPartnerText(const QString& text) {
  // The text is split at ")" with TextBefore and TextAfter, the reverse of partnerText.
  cusCode = TextBefore(text, QStringLiteral(")"));
  cusName = TextAfter(text, QStringLiteral(")"));
}

namespace {

void recalcTradingLine(BillLine& l, const NumberFormats& f, bool amountTyped) {
  // Only lines with a price, a quantity and a factor jk are computed; other lines keep what they
  // hold.
  if (!l.isFilled() || !has(l.spPrice) || !has(l.spQty) || !has(l.jk)) return;
  // A typed amount is worked backward. For example, 90 over quantity 3 gives JKPRICE 30, and with
  // jk 0.9 that gives a unit price of 33.33 in a two-digit price format.
  if (amountTyped && has(l.spMoney)) {
    // A zero quantity or factor is set to 1 so the division is possible, and the line keeps that
    // 1.
    if (l.spQty->isZero()) l.spQty = kOne;
    l.jkPrice = f.asPrice(*l.spMoney / *l.spQty);
    if (l.jk->isZero()) l.jk = kOne;
    l.spPrice = f.asPrice(*l.jkPrice / *l.jk);
    return;
  }
  // Forward: price 10 × jk 0.9 gives JKPRICE 9, then 3 × 9 gives an amount of 27. Each step is put
  // into its format before the next step uses it.
  l.jkPrice = f.asPrice(*l.spPrice * *l.jk);
  l.spMoney = f.asMoney(*l.spQty * *l.jkPrice);
}

void recalcSimpleLine(BillLine& l, const NumberFormats& f, bool amountTyped) {
  if (!l.isFilled() || !has(l.spPrice) || !has(l.spQty)) return;
  if (amountTyped && has(l.spMoney)) {
    // As on a trading line, a typed amount of 50 over quantity 4 gives a price of 12.5, and a zero
    // quantity becomes 1.
    if (l.spQty->isZero()) l.spQty = kOne;
    l.spPrice = f.asPrice(*l.spMoney / *l.spQty);
    return;
  }
  l.spMoney = f.asMoney(*l.spPrice * *l.spQty);
}

// The difference is exact: rounding it to the quantity format would book a
// stock other than the one counted (4.5 on the books, 9 counted: 4.5).
void recalcStocktakeLine(BillLine& l) {
  if (!l.isFilled() || !has(l.spSysQty) || !has(l.spPdQty)) return;
  l.spQty = *l.spPdQty - *l.spSysQty;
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
      recalcStocktakeLine(line);
      break;
  }
}

void recalcTotals(Bill& bill, const NumberFormats& f) {
  const BillKindInfo& info = billKindInfo(bill.header.kind);
  BillHeader& h = bill.header;
  // Stocktake bills have no price or amount totals, so their header is left unchanged.
  if (info.layout == LineLayout::Stocktake) return;
  Money qty, money;
  for (const BillLine& l : bill.lines) {
    // A line missing any of price, quantity or amount adds nothing to either total.
    if (!l.isFilled() || !has(l.spPrice) || !has(l.spQty) || !has(l.spMoney)) continue;
    qty += *l.spQty;
    money += *l.spMoney;
  }
  h.billQty = f.asCount(qty);
  h.billMoney = f.asMoney(money);
  // On business bills the receivable is the total less the discount amount (100 − 5 = 95). Kinds
  // without a discount amount have it reset to zero first, so their receivable equals the total.
  if (info.isBusBill) {
    if (!info.hasDiscountAmount) h.yhMoney = Money();
    h.ysMoney = f.asMoney(h.billMoney - h.yhMoney);
  }
}

QString lineOutOfRangeText(int sh, const QString& what) {
  return QStringLiteral("第%1行：%2超出范围。").arg(sh).arg(what);
}

QString lineDisagreesText(int sh, const QString& what, const QString& from) {
  return QStringLiteral("第%1行：%2与%3不符。").arg(sh).arg(what, from);
}

namespace {

// How one computed cell relates to the cells it comes from.
enum class Agreement { Agrees, Disagrees, OutOfRange };

// `result` is `forward()` (computed from its sources), or the sources are
// what `backward()` gives from the result (the result was typed). A product
// past the range of the columns is OutOfRange unless the other way agrees.
template <typename Forward, typename Backward>
Agreement agreement(Forward forward, Backward backward) {
  // Records whether either direction overflowed. An overflow only matters when neither direction
  // agrees.
  bool outOfRange = false;
  try {
    if (forward()) return Agreement::Agrees;
  } catch (const MoneyError&) {
    outOfRange = true;
  }
  try {
    if (backward()) return Agreement::Agrees;
  } catch (const MoneyError&) {
    outOfRange = true;
  }
  return outOfRange ? Agreement::OutOfRange : Agreement::Disagrees;
}

std::optional<QString> fault(Agreement a, int sh, const QString& what, const QString& from) {
  switch (a) {
    case Agreement::Agrees:
      return std::nullopt;
    case Agreement::OutOfRange:
      return lineOutOfRangeText(sh, what);
    case Agreement::Disagrees:
      break;
  }
  return lineDisagreesText(sh, what, from);
}

const QString kAmount = QStringLiteral("金额");
const QString kPriceQty = QStringLiteral("单价、数量");

// The amount against price × qty (Simple) or JKPRICE × qty (Trading).
Agreement amountAgreement(const BillLine& l, Money price, const NumberFormats& f) {
  // The backward check refuses a zero quantity instead of dividing by it.
  return agreement([&] { return *l.spMoney == f.asMoney(*l.spQty * price); },
                   [&] { return !l.spQty->isZero() && price == f.asPrice(*l.spMoney / *l.spQty); });
}

std::optional<QString> tradingLineFault(const BillLine& l, const NumberFormats& f) {
  // A line missing its price, quantity or factor is not checked.
  if (!has(l.spPrice) || !has(l.spQty) || !has(l.jk)) return std::nullopt;
  if (has(l.jkPrice)) {
    // JKPRICE passes if it equals price × jk in the price format, or if dividing it by jk gives
    // back the unit price.
    const Agreement a =
        agreement([&] { return *l.jkPrice == f.asPrice(*l.spPrice * *l.jk); },
                  [&] { return !l.jk->isZero() && *l.spPrice == f.asPrice(*l.jkPrice / *l.jk); });
    if (auto m = fault(a, l.sh, QStringLiteral("折后价"), QStringLiteral("单价、折扣"))) return m;
    if (has(l.spMoney))
      if (auto m = fault(amountAgreement(l, *l.jkPrice, f), l.sh, kAmount, kPriceQty)) return m;
  }
  // The cost amount is checked for overflow even when JKPRICE or the amount is empty.
  try {
    (void)l.spInMoney();
  } catch (const MoneyError&) {
    return lineOutOfRangeText(l.sh, QStringLiteral("成本金额"));
  }
  return std::nullopt;
}

std::optional<QString> simpleLineFault(const BillLine& l, const NumberFormats& f) {
  if (!has(l.spPrice) || !has(l.spQty) || !has(l.spMoney)) return std::nullopt;
  return fault(amountAgreement(l, *l.spPrice, f), l.sh, kAmount, kPriceQty);
}

std::optional<QString> stocktakeLineFault(const BillLine& l) {
  if (!has(l.spSysQty) || !has(l.spPdQty) || !has(l.spQty)) return std::nullopt;
  // There is no backward direction, so the difference must be exact; an overflowing subtraction is
  // reported as out of range.
  const Agreement a = agreement([&] { return *l.spQty == *l.spPdQty - *l.spSysQty; },
                                [] { return false; });
  return fault(a, l.sh, QStringLiteral("损溢数量"), QStringLiteral("盘点数量"));
}

}  // namespace

std::optional<QString> lineArithmeticFault(const Bill& bill, const NumberFormats& f) {
  const LineLayout layout = billKindInfo(bill.header.kind).layout;
  // Returns the first fault in line order, and unfilled lines are skipped.
  for (const BillLine& l : bill.lines) {
    if (!l.isFilled()) continue;
    std::optional<QString> m;
    switch (layout) {
      case LineLayout::Trading:
        m = tradingLineFault(l, f);
        break;
      case LineLayout::Simple:
        m = simpleLineFault(l, f);
        break;
      case LineLayout::Stocktake:
        m = stocktakeLineFault(l);
        break;
    }
    if (m) return m;
  }
  return std::nullopt;
}

void recalcBill(Bill& bill, const NumberFormats& f, int typedAmountLine) {
  for (int i = 0; i < static_cast<int>(bill.lines.size()); ++i)
    recalcLine(bill.lines[static_cast<size_t>(i)], bill.header.kind, f, i == typedAmountLine);
  recalcTotals(bill, f);
}

std::vector<LineCalcFault> recalcBillReporting(Bill& bill, const NumberFormats& f,
                                               int typedAmountLine) {
  std::vector<LineCalcFault> faults;
  const BillKind kind = bill.header.kind;
  const LineLayout layout = billKindInfo(kind).layout;
  for (int i = 0; i < static_cast<int>(bill.lines.size()); ++i) {
    BillLine& line = bill.lines[static_cast<size_t>(i)];
    // Each line is computed on a copy, which is copied back only when all of it succeeded, so an
    // overflowing line stays as it was. Later lines are still processed, so every faulty line is
    // reported.
    BillLine computed = line;
    try {
      recalcLine(computed, kind, f, i == typedAmountLine);
      // Trading lines also compute the cost amount here, so an overflow there counts as this
      // line's fault.
      if (layout == LineLayout::Trading) (void)computed.spInMoney();
      line = computed;
    } catch (const MoneyError&) {
      const bool typed = i == typedAmountLine;
      LineCalcFault fault;
      fault.index = i;
      // The column names the cell to point at: the quantity on stocktake lines, the price derived
      // from a typed amount, or otherwise the amount.
      if (layout == LineLayout::Stocktake) {
        fault.column = QStringLiteral("SPQTY");
        fault.message = lineOutOfRangeText(line.sh, QStringLiteral("损溢数量"));
      } else if (typed) {
        fault.column =
            layout == LineLayout::Trading ? QStringLiteral("JKPRICE") : QStringLiteral("SPPRICE");
        fault.message = lineOutOfRangeText(line.sh, QStringLiteral("单价"));
      } else {
        fault.column = QStringLiteral("SPMONEY");
        fault.message = lineOutOfRangeText(line.sh, QStringLiteral("金额"));
      }
      faults.push_back(fault);
    }
  }
  // recalcTotals can throw after it has set billQty, so the whole header is saved and restored;
  // the fault's index −1 marks the header.
  const BillHeader before = bill.header;
  try {
    recalcTotals(bill, f);
  } catch (const MoneyError&) {
    bill.header = before;
    faults.push_back({-1, QStringLiteral("BILLMONEY"), kMsgBillTotalsOutOfRange});
  }
  return faults;
}

void applyWholeBillDiscount(Bill& bill, std::optional<Money> factor, const NumberFormats& f) {
  // Only Trading lines carry a factor; bills of other kinds are left as they are.
  if (billKindInfo(bill.header.kind).layout != LineLayout::Trading) return;
  for (BillLine& l : bill.lines)
    if (l.isFilled()) l.jk = factor;
  recalcBill(bill, f);
}

void setDiscountAmount(Bill& bill, Money yhMoney, const NumberFormats& f) {
  const BillKindInfo& info = billKindInfo(bill.header.kind);
  // Kinds without a discount amount are left unchanged.
  if (!info.hasDiscountAmount) return;
  bill.header.yhMoney = yhMoney;
  // The receivable is computed from billMoney as it stands, without recalculating the lines, so
  // the totals must already be current.
  bill.header.ysMoney = f.asMoney(bill.header.billMoney - yhMoney);
}

}  // namespace qm::bills
