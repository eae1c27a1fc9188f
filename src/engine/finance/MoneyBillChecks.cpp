/*
 * Validates a receipt or payment bill in three layers. checkMoneyBillForm looks only at the bill.
 * CheckMoneyBillInput first refreshes header.unitBalance from ZLCUSTOM, then runs the form checks
 * and adds the unit and account lookups. checkSettledBillsOffered checks each line's settled bill
 * against BUSBILL or INITMONEY. Each layer appends faults instead of stopping, in field order, so
 * a caller may act on the first or list them all.
 */
#include "engine/finance/MoneyBillChecks.h"

#include <set>

#include "engine/bills/BillChecks.h"
#include "engine/db/Database.h"

namespace qm::finance {

namespace {

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

MoneyBillFault headerFault(MoneyBillField field, const char* column, const QString& message) {
  return {field, 0, QString::fromLatin1(column), message};
}

// Any scalar result other than std::monostate counts as found; the value is trimmed before
// binding, so a padded code still matches.
bool exists(db::Transaction& tx, const char* sql, const QString& value) {
  return !std::holds_alternative<std::monostate>(
      tx.scalar(QString::fromLatin1(sql), {value.trimmed()}));
}

}  // namespace

// SK reads YSMONEY and every other kind reads YFMONEY; any result that is not a Money yields a
// zero Money.
Money unitPrepaymentBalance(db::Transaction& tx, MoneyBillKind kind, const QString& cusCode) {
  const db::Value v = tx.scalar(
      kind == MoneyBillKind::SK ? QStringLiteral("SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE = ?")
                                : QStringLiteral("SELECT YFMONEY FROM ZLCUSTOM WHERE CUSCODE = ?"),
      {cusCode.trimmed()});
  if (const Money* m = std::get_if<Money>(&v)) return *m;
  return Money();
}

std::vector<MoneyBillFault> checkMoneyBillForm(const MoneyBill& bill,
                                               const bills::NumberFormats& f) {
  const MoneyBillHeader& h = bill.header;
  const MoneyBillKindInfo& info = moneyBillKindInfo(h.kind);
  std::vector<MoneyBillFault> faults;
  if (blank(h.billCode))
    faults.push_back(headerFault(MoneyBillField::BillCode, "BILLCODE", bills::kMsgBillCodeBlank));
  if (blank(h.billMan))
    faults.push_back(headerFault(MoneyBillField::Handler, "BILLMAN", bills::kMsgHandlerBlank));
  // The account counts as missing only when both code and name are blank; the code's existence is
  // checked later, and only when it is given.
  if (blank(h.bankCode) && blank(h.bankName))
    faults.push_back(headerFault(MoneyBillField::Account, "BANKCODE", kMsgAccountBlank));
  if (blank(h.cusCode) && blank(h.cusName))
    faults.push_back(
        headerFault(MoneyBillField::Unit, "CUSCODE", QString::fromUtf8(info.unitMissing)));
  // The total is compared with unitBalance only when the prepaid flag is set; a total equal to the
  // balance passes, one cent more fails.
  const int decimals = bills::formatDecimals(f.money);
  if (h.ysyf && moneyBillTotal(bill, decimals) > h.unitBalance)
    faults.push_back(
        headerFault(MoneyBillField::Prepaid, "YSYF", QString::fromUtf8(info.balanceTooSmall)));

  // Duplicate faults are held back and appended after the no-line fault, keeping the order
  // incomplete lines, at least one line, no bill twice.
  bool any = false;
  std::set<QString> seen;
  std::vector<MoneyBillFault> twice;
  for (const MoneyBillLine& l : bill.lines) {
    if (!l.isFilled()) continue;
    any = true;
    if (!l.isComplete())
      faults.push_back(
          {MoneyBillField::Lines, l.sh, QStringLiteral("GETEDMONEY"), kMsgMoneyLinesIncomplete});
    const QString code = l.busBillCode.trimmed();
    // The first row with a trimmed code is kept; each later one gets its own fault with its SH,
    // e.g. codes A, B, A give one fault on the third row.
    if (!seen.insert(code).second)
      twice.push_back({MoneyBillField::Lines, l.sh, QStringLiteral("BUSBILLCODE"),
                       kMsgSettledBillTwice + code});
  }
  if (!any)
    faults.push_back(
        {MoneyBillField::Lines, 0, QStringLiteral("BUSBILLCODE"), kMsgMoneyLinesIncomplete});
  faults.insert(faults.end(), twice.begin(), twice.end());
  return faults;
}

std::vector<MoneyBillFault> CheckMoneyBillInput(db::Transaction& tx, MoneyBill& bill,
                                                const bills::NumberFormats& f) {
  MoneyBillHeader& h = bill.header;
  const bool unitGiven = !blank(h.cusCode);
  if (unitGiven) h.unitBalance = unitPrepaymentBalance(tx, h.kind, h.cusCode);
  // The balance refresh above must come first, or the prepaid comparison would use the caller's
  // value.
  std::vector<MoneyBillFault> faults = checkMoneyBillForm(bill, f);
  if (unitGiven && !exists(tx, "SELECT 1 FROM ZLCUSTOM WHERE CUSCODE = ?", h.cusCode))
    faults.push_back({MoneyBillField::Unit, 0, QStringLiteral("CUSCODE"),
                      QStringLiteral("往来单位【%1】不存在。").arg(h.cusCode.trimmed())});
  if (!blank(h.bankCode) && !exists(tx, "SELECT 1 FROM ZLBANK WHERE BANKCODE = ?", h.bankCode))
    faults.push_back({MoneyBillField::Account, 0, QStringLiteral("BANKCODE"),
                      QStringLiteral("结算帐户【%1】不存在。").arg(h.bankCode.trimmed())});
  return faults;
}

std::vector<MoneyBillFault> checkSettledBillsOffered(db::Transaction& tx, const MoneyBill& bill) {
  const MoneyBillHeader& h = bill.header;
  const MoneyBillKindInfo& info = moneyBillKindInfo(h.kind);
  std::vector<MoneyBillFault> faults;
  // Only a BANKSTATE read as false is reported (NULL counts as false); a missing account returns
  // no bool and is not flagged here.
  if (!blank(h.bankCode)) {
    const db::Value state = tx.scalar(
        QStringLiteral("SELECT COALESCE(BANKSTATE, FALSE) FROM ZLBANK WHERE BANKCODE = ?"),
        {h.bankCode.trimmed()});
    if (const bool* inUse = std::get_if<bool>(&state); inUse && !*inUse)
      faults.push_back({MoneyBillField::Account, 0, QStringLiteral("BANKCODE"),
                        QStringLiteral("结算帐户【%1】已停用。").arg(h.bankCode.trimmed())});
  }
  auto bus = tx.prepare(QStringLiteral(
      "SELECT BILLTYPE, CUSCODE, COALESCE(ISSH, FALSE), COALESCE(ISOVER, FALSE) FROM BUSBILL "
      "WHERE BILLCODE = ?"));
  auto opening = tx.prepare(QStringLiteral(
      "SELECT BILLTYPE, CUSCODE, COALESCE(BILLMONEY, 0) - COALESCE(GETEDMONEY, 0) FROM INITMONEY "
      "WHERE BILLCODE = ?"));
  const QString unit = h.cusCode.trimmed();
  for (const MoneyBillLine& l : bill.lines) {
    if (!l.isFilled()) continue;
    const QString code = l.busBillCode.trimmed();
    auto fault = [&](const QString& text) {
      faults.push_back({MoneyBillField::Lines, l.sh, QStringLiteral("BUSBILLCODE"), text});
    };
    // The line's code picks the table; any other kind leaves found false and is reported as not
    // settleable.
    const SettledKind settled = settledKindOfCode(h.kind, code);
    bool found = false, ofKind = false, ofUnit = false, open = false;
    if (settled == SettledKind::Sales || settled == SettledKind::Return) {
      bus.bind(0, code).execute();
      if ((found = bus.next())) {
        const char* want = settled == SettledKind::Sales ? info.salesCode : info.returnCode;
        ofKind = bus.text(0).trimmed() == QLatin1String(want);
        ofUnit = bus.text(1).trimmed() == unit;
        open = bus.boolean(2) && !bus.boolean(3);
      }
      bus.close();
    } else if (settled == SettledKind::Opening) {
      opening.bind(0, code).execute();
      if ((found = opening.next())) {
        ofKind = opening.integer(0) == info.openingType;
        ofUnit = opening.text(1).trimmed() == unit;
        // An opening row stays open while its remainder is nonzero, e.g. 100 billed and 100
        // received is closed.
        open = !opening.money(2).isZero();
      }
      opening.close();
    }
    // One fault per line at most, taken in the order existence and kind, unit, open.
    if (!found || !ofKind)
      fault(QStringLiteral("单据【%1】不存在或不是可结算的单据。").arg(code));
    else if (!ofUnit)
      fault(QStringLiteral("单据【%1】不属于该往来单位。").arg(code));
    else if (!open)
      fault(QStringLiteral("单据【%1】未审核或已结清。").arg(code));
  }
  return faults;
}

}  // namespace qm::finance
