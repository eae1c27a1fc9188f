/*
 * Holds the fixed table of the five money-document kinds and the lookups over it: by kind, by the
 * code a user types, and by the prefix that starts a bill code. MoneyDoc shows its unit and
 * account as the code and the name joined by ')', and setAccountText splits such a text back into
 * the two fields.
 */
#include "engine/finance/MoneyDocs.h"

#include <stdexcept>

#include "engine/common/Routines.h"

namespace qm::finance {

namespace {

// RS and RF share YSYFMONEY, and YS and YF share INITMONEY. In each pair the rows are told apart
// by billType 1 and 2. SZ is alone in SZBILL with billType 0.
const MoneyDocKindInfo kKinds[] = {
    {MoneyDocKind::RS, "RS", "RS.", "YSYFMONEY", 1, true, true, true, "fdYsMoney", "TfrmYsMoney",
     "mmYsMoney"},
    {MoneyDocKind::RF, "RF", "RF.", "YSYFMONEY", 2, true, true, true, "fdYfMoney", "TfrmYfMoney",
     "mmYfMoney"},
    {MoneyDocKind::SZ, "SZ", "SZ.", "SZBILL", 0, false, true, true, "fdSZMoney", "TfrmSZMoney",
     "mmSZMoney"},
    {MoneyDocKind::YS, "YS", "YS.", "INITMONEY", 1, true, false, false, "fdInitGetMoney",
     "TfrmInitGetMoney", "mmInitGetMoney"},
    {MoneyDocKind::YF, "YF", "YF.", "INITMONEY", 2, true, false, false, "fdInitPayMoney",
     "TfrmInitPayMoney", "mmInitPayMoney"},
};

QString refText(const QString& code, const QString& name) {
  // Two blank parts give an empty text. "B01" and "Bank" give "B01)Bank".
  if (code.isEmpty() && name.isEmpty()) return {};
  return code + QLatin1Char(')') + name;
}

}  // namespace

const MoneyDocKindInfo& moneyDocKindInfo(MoneyDocKind kind) {
  for (const MoneyDocKindInfo& k : kKinds)
    if (k.kind == kind) return k;
  // A kind missing from kKinds throws instead of returning a row.
  throw std::invalid_argument("moneyDocKindInfo: unknown kind");
}

std::optional<MoneyDocKind> moneyDocKindFromCode(const QString& code) {
  // The match is case-insensitive and ignores spaces, so " rf " finds RF.
  const QString c = code.trimmed().toUpper();
  for (const MoneyDocKindInfo& k : kKinds)
    if (c == QLatin1String(k.code)) return k.kind;
  return std::nullopt;
}

std::optional<MoneyDocKind> moneyDocKindOfCode(const QString& billCode) {
  const QString c = billCode.trimmed();
  // The first kind whose prefix starts the code wins, ignoring case, so "rs.0001" is RS.
  for (const MoneyDocKindInfo& k : kKinds)
    if (c.startsWith(QLatin1String(k.prefix), Qt::CaseInsensitive)) return k.kind;
  return std::nullopt;
}

QString MoneyDoc::unitText() const { return refText(cusCode, cusName); }
QString MoneyDoc::accountText() const { return refText(bankCode, bankName); }

void MoneyDoc::setAccountText(const QString& text) {
  // This splits at ')', the separator that refText writes, and trims both sides.
  bankCode = TextBefore(text, QStringLiteral(")")).trimmed();
  bankName = TextAfter(text, QStringLiteral(")")).trimmed();
}

}  // namespace qm::finance
