/*
 * Fixture helpers that insert money-related rows straight into the account set's tables, and build
 * receipt or payment bills in memory the way the form does. Each insert goes through exec, which
 * runs the single statement inside its own db::inTransaction call, so every fixture call is a
 * separate transaction. moneyBill only reads the database, to find open bills, and returns an
 * unsaved bill for the caller to check, save or audit.
 */
#include "support/MoneyFixtures.h"

#include "engine/finance/OpenBills.h"

namespace qm::test {

namespace {
// Wraps one parameterised statement in a transaction, so a row inserted here is handled apart from
// any later statement a test runs.
void exec(db::Connection& conn, const QString& sql, const std::vector<db::Value>& params) {
  db::inTransaction(conn, [&](db::Transaction& tx) { tx.exec(sql, params); });
}
}  // namespace

void addBank(db::Connection& conn, const QString& code, const QString& name,
             const QString& movements) {
  // INITMONEY is fixed at 0 and BANKSTATE at TRUE; only BANKMONEY takes the given amount.
  exec(conn,
       QStringLiteral("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) "
                      "VALUES (?, ?, TRUE, 0, ?)"),
       {code, name, Money::fromText(movements)});
}

void addBusinessBill(db::Connection& conn, const QString& code, const QString& kind,
                     const QString& cusCode, const QString& billMoney, const QString& yhMoney,
                     bool audited, QDate day) {
  // YSMONEY is derived, not given: billMoney "100" with yhMoney "10" stores a receivable of 90.
  const Money bm = Money::fromText(billMoney), yh = Money::fromText(yhMoney);
  // CUSNAME comes from a subquery on ZLCUSTOM, so the unit should be added first; otherwise the
  // subquery yields NULL.
  exec(conn,
       QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, BILLMAN, CUSCODE, CUSNAME, "
                      "BILLMONEY, YHMONEY, YSMONEY, GETEDMONEY, ISOVER, ISSH, CKNAME) VALUES "
                      "(?, ?, ?, '张三', ?, (SELECT CUSNAME FROM ZLCUSTOM WHERE CUSCODE = ?), "
                      "?, ?, ?, 0, FALSE, ?, '总仓')"),
       {code, kind, day.isValid() ? day : QDate::currentDate(), cusCode, cusCode, bm, yh, bm - yh,
        audited});
}

void addOpeningRow(db::Connection& conn, const QString& code, int type, const QString& cusCode,
                   const QString& billMoney, QDate day) {
  // The type goes in as std::int64_t so it binds as an integer db::Value; an invalid (default) day
  // becomes today.
  exec(conn,
       QStringLiteral("INSERT INTO INITMONEY (BILLCODE, BILLTYPE, DDATE, BILLMAN, CUSCODE, "
                      "CUSNAME, BILLMONEY) VALUES (?, ?, ?, '张三', ?, "
                      "(SELECT CUSNAME FROM ZLCUSTOM WHERE CUSCODE = ?), ?)"),
       {code, std::int64_t(type), day.isValid() ? day : QDate::currentDate(), cusCode, cusCode,
        Money::fromText(billMoney)});
}

void setUnitBalances(db::Connection& conn, const QString& cusCode, const QString& received,
                     const QString& paid) {
  // An UPDATE on a unit code that does not exist changes no row and reports nothing.
  exec(conn, QStringLiteral("UPDATE ZLCUSTOM SET YSMONEY = ?, YFMONEY = ? WHERE CUSCODE = ?"),
       {Money::fromText(received), Money::fromText(paid), cusCode});
}

finance::MoneyBill moneyBill(db::Connection& conn, finance::MoneyBillKind kind,
                             const QString& cusCode, const QString& bankCode,
                             const std::vector<std::pair<QString, QString>>& lines, bool prepaid) {
  // The bill code is only a placeholder; the bill is not saved here.
  finance::MoneyBill b;
  b.header.kind = kind;
  b.header.billCode = QStringLiteral("(new)");
  b.header.dDate = QDate::currentDate();
  b.header.billMan = QStringLiteral("张三");
  b.header.cusCode = cusCode;
  b.header.cusName = QStringLiteral("单位");
  b.header.bankCode = bankCode;
  b.header.bankName = QStringLiteral("帐户");
  b.header.ysyf = prepaid;
  db::inTransaction(conn, [&](db::Transaction& tx) {
    // Line numbers run 1, 2, 3… in the order the pairs are given.
    int sh = 0;
    for (const auto& [code, amount] : lines) {
      finance::MoneyBillLine l;
      l.sh = ++sh;
      // The lookup uses the bill kind and the unit, so an open bill of another unit or kind is not
      // found and the line keeps only the code.
      if (auto open = finance::findOpenBill(tx, kind, cusCode, code))
        finance::fillLineFromOpenBill(kind, *open, l);
      else
        l.busBillCode = code;
      // An empty amount keeps whatever fillLineFromOpenBill preset; a non-empty one overrides it.
      if (!amount.isEmpty()) l.amount = Money::fromText(amount);
      b.lines.push_back(l);
    }
  });
  return b;
}

}  // namespace qm::test
