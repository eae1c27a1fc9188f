/*
 * Read-only look-ups for the money forms. Each connection overload opens its own read-only
 * transaction through inReadOnlyTransaction and either runs one query or delegates to the
 * transaction overload. The two query builders at the end run nothing: they only assemble SQL text
 * and bound parameters for the list pages.
 */
#include "engine/finance/MoneyLookups.h"

#include "engine/db/Database.h"
#include "engine/db/ReadOnly.h"

namespace qm::finance {

using db::inReadOnlyTransaction;

QStringList accountsInUse(db::Connection& conn) {
  return inReadOnlyTransaction(conn, [](db::Transaction& tx) {
    auto st = tx.prepare(QStringLiteral(
        "SELECT BANKCODE, BANKNAME FROM ZLBANK WHERE BANKSTATE = TRUE ORDER BY BANKCODE"));
    st.execute();
    QStringList out;
    while (st.next()) out << st.text(0).trimmed() + QLatin1Char(')') + st.text(1).trimmed();
    return out;
  });
}

Money unitPrepaymentBalance(db::Connection& conn, MoneyBillKind kind, const QString& cusCode) {
  return inReadOnlyTransaction(
      conn, [&](db::Transaction& tx) { return unitPrepaymentBalance(tx, kind, cusCode); });
}

std::vector<MoneyBillFault> CheckMoneyBillInput(db::Connection& conn, MoneyBill& bill,
                                                const bills::NumberFormats& f) {
  return inReadOnlyTransaction(
      conn, [&](db::Transaction& tx) { return CheckMoneyBillInput(tx, bill, f); });
}

data::QueryCondition moneyBillListCondition(MoneyBillKind kind, const bills::BillSearch& search) {
  // The text ends in an open "AND ", which the filters appended from `search` follow. The kind's
  // billType is bound as a 64-bit integer.
  data::QueryCondition head(QStringLiteral(" WHERE BILLTYPE = :kind AND "));
  head.bind(QStringLiteral("kind"), static_cast<std::int64_t>(moneyBillKindInfo(kind).billType));
  return bills::appendBillFilters(std::move(head), search);
}

data::QueryText moneyBillLinesQuery(const QString& billCode) {
  data::QueryText q;
  q.sql = QStringLiteral(
      "SELECT SH, BUSBILLCODE, BILLTYPE, GETEDMONEY, GETNOTE FROM SKFKBILL_2 "
      "WHERE BILLCODE = :sCode ORDER BY SH ASC");
  // The code is bound trimmed; the lines come back in SH order.
  q.params.push_back({QStringLiteral("sCode"), billCode.trimmed()});
  return q;
}

}  // namespace qm::finance
