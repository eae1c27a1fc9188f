/*
 * Holds the fixed data of the two money-bill kinds, receipt (SK) and payment (FK), and the lookups
 * that work on it. A kind can be found from the kind itself, from its two-letter code, or from a
 * bill code's prefix. A settled bill is classed as sales, return or opening either by the first
 * two letters of its code or by the stored line text, and settledKindText maps a class back to
 * that text. fillLineFromOpenBill uses the code route to build a grid line, and moneyBillTotal
 * sums the lines that pass countsInTotal.
 */
#include "engine/finance/MoneyBill.h"

#include <stdexcept>

#include "engine/common/Routines.h"

namespace qm::finance {

namespace {

// Each row's fields follow MoneyBillKindInfo's order; every enum value needs a row, or
// moneyBillKindInfo throws.
const MoneyBillKindInfo kKinds[] = {
    {MoneyBillKind::SK, "SK", "SK.", 1, "销售收款单", "XS", "XT", "YS", 1, "销售送货单",
     "销售退货单", "期初应收款", "YSMONEY", +1, "请选择待收款的客户。", "请选择本次收款的客户。",
     "客户预收款余额不足结算本次单据，请取消使用预收款结算。", "获取该收款单据失败。", "mmSXSK"},
    {MoneyBillKind::FK, "FK", "FK.", 2, "采购付款单", "JH", "TH", "YF", 2, "采购进货单",
     "采购退货单", "期初应付款", "YFMONEY", -1, "请选择待付款的供应商。",
     "请选择本次付款的供应商。", "预付款余额不足结算本次单据，请取消使用预付款结算。",
     "获取该付款单据失败。", "mmJHFK"},
};

bool has(const std::optional<Money>& v) { return v.has_value(); }

// Gives "code)name"; when only one part is empty the ')' is still written, as in ")name".
QString refText(const QString& code, const QString& name) {
  if (code.isEmpty() && name.isEmpty()) return {};
  return code + QLatin1Char(')') + name;
}

}  // namespace

// Linear search of the two-row table; throws std::invalid_argument for a kind that has no row.
const MoneyBillKindInfo& moneyBillKindInfo(MoneyBillKind kind) {
  for (const MoneyBillKindInfo& k : kKinds)
    if (k.kind == kind) return k;
  throw std::invalid_argument("moneyBillKindInfo: unknown kind");
}

// " sk " is trimmed and upper-cased to "SK" and matches; any other text gives nullopt.
std::optional<MoneyBillKind> moneyBillKindFromCode(const QString& code) {
  const QString c = code.trimmed().toUpper();
  for (const MoneyBillKindInfo& k : kKinds)
    if (c == QLatin1String(k.code)) return k.kind;
  return std::nullopt;
}

// The prefix includes the dot and is matched without regard to case, so "sk.00001" is SK but
// "SK00001" is not.
std::optional<MoneyBillKind> moneyBillKindOfCode(const QString& billCode) {
  const QString c = billCode.trimmed();
  for (const MoneyBillKindInfo& k : kKinds)
    if (c.startsWith(QLatin1String(k.prefix), Qt::CaseInsensitive)) return k.kind;
  return std::nullopt;
}

SettledKind settledKindOfCode(MoneyBillKind kind, const QString& busBillCode) {
  const MoneyBillKindInfo& info = moneyBillKindInfo(kind);
  // For SK, "xs-001" gives "XS", which is Sales; the same code under FK is Other, because FK's
  // sales code is "JH".
  const QString two = busBillCode.trimmed().left(2).toUpper();
  if (two == QLatin1String(info.salesCode)) return SettledKind::Sales;
  if (two == QLatin1String(info.returnCode)) return SettledKind::Return;
  if (two == QLatin1String(info.openingCode)) return SettledKind::Opening;
  return SettledKind::Other;
}

SettledKind settledKindOfText(MoneyBillKind kind, const QString& lineText) {
  const MoneyBillKindInfo& info = moneyBillKindInfo(kind);
  const QString t = lineText.trimmed();
  // Only an exact match after trimming counts; stored text in any other form reads as Other.
  if (t == QString::fromUtf8(info.salesText)) return SettledKind::Sales;
  if (t == QString::fromUtf8(info.returnText)) return SettledKind::Return;
  if (t == QString::fromUtf8(info.openingText)) return SettledKind::Opening;
  return SettledKind::Other;
}

QString settledKindText(MoneyBillKind kind, SettledKind settled) {
  const MoneyBillKindInfo& info = moneyBillKindInfo(kind);
  switch (settled) {
    case SettledKind::Sales:
      return QString::fromUtf8(info.salesText);
    case SettledKind::Return:
      return QString::fromUtf8(info.returnText);
    case SettledKind::Opening:
      return QString::fromUtf8(info.openingText);
    case SettledKind::Other:
      break;
  }
  // Other has no text, so a line built from it would fail the busBillType checks in countsInTotal
  // and isComplete.
  return {};
}

bool MoneyBillLine::countsInTotal() const {
  // Unlike isComplete, this does not require the bill amount or discount columns.
  return isFilled() && !busBillType.trimmed().isEmpty() && has(ysMoney) && has(getedMoney) &&
         has(noMoney) && has(amount);
}

bool MoneyBillLine::isComplete() const {
  return isFilled() && !busBillType.trimmed().isEmpty() && has(billMoney) && has(yhMoney) &&
         has(ysMoney) && has(getedMoney) && has(noMoney) && has(amount);
}

QString MoneyBillHeader::unitText() const { return refText(cusCode, cusName); }
QString MoneyBillHeader::accountText() const { return refText(bankCode, bankName); }

void MoneyBillHeader::setUnitText(const QString& text) {
  cusCode = TextBefore(text, QStringLiteral(")"));
  cusName = TextAfter(text, QStringLiteral(")"));
}

void MoneyBillHeader::setAccountText(const QString& text) {
  bankCode = TextBefore(text, QStringLiteral(")"));
  bankName = TextAfter(text, QStringLiteral(")"));
}

Money moneyBillTotal(const MoneyBill& bill, int moneyDecimals) {
  Money total;
  for (const MoneyBillLine& l : bill.lines)
    if (l.countsInTotal()) total += l.amount->rounded(moneyDecimals);
  return total;
}

bool fillLineFromOpenBill(MoneyBillKind kind, const OpenBill& b, MoneyBillLine& line) {
  const SettledKind settled = settledKindOfCode(kind, b.billCode);
  // Returns before writing anything, so the line is untouched for a foreign prefix.
  if (settled == SettledKind::Other) return false;
  const bool negate = settled == SettledKind::Return;
  // For a return, an outstanding 50 shows as −50 in every amount column.
  auto shown = [negate](Money v) { return negate ? Money() - v : v; };
  line.busBillCode = b.billCode.trimmed();
  line.busBillType = settledKindText(kind, settled);
  line.billMoney = shown(b.billMoney);
  line.yhMoney = shown(b.yhMoney);
  line.ysMoney = shown(b.ysMoney);
  line.getedMoney = shown(b.getedMoney);
  line.noMoney = shown(b.noMoney);
  // Copies the already-negated value, so a return presets a negative payment.
  line.amount = line.noMoney;
  return true;
}

}  // namespace qm::finance
