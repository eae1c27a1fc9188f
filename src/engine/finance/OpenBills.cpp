/*
 * Builds and runs the chooser's query of open bills. It is a single SQL text that joins three
 * selects with UNION ALL: audited, unsettled business bills of the kind's sales code; the same for
 * its return code; and opening rows of the kind's opening type whose amount differs from what has
 * been settled. openBillsQuery restricts by period and unit and sorts the result. findOpenBill
 * restricts by bill code and unit instead. readAll maps the ten columns, in order, onto OpenBill.
 */
#include "engine/finance/OpenBills.h"

#include "engine/db/Database.h"

namespace qm::finance {

namespace {

// An opening row's GETEDMONEY may be empty (nothing settled yet): it counts
// as 0, so the row is offered until it is settled.
const char* const kBusSelect =
    "SELECT BILLCODE, DDATE, BILLMAN, CUSCODE, CUSNAME, BILLMONEY, YHMONEY, YSMONEY, "
    "COALESCE(GETEDMONEY, 0) AS GETEDMONEY, "
    "(COALESCE(YSMONEY, 0) - COALESCE(GETEDMONEY, 0)) AS NOMONEY FROM BUSBILL "
    "WHERE ISSH = TRUE AND COALESCE(ISOVER, FALSE) = FALSE AND BILLTYPE = %1 %2";
// Opening rows have no discount or receivable column, so YHMONEY is a typed 0 and BILLMONEY stands
// in as YSMONEY. This keeps the ten columns aligned with kBusSelect for the UNION ALL. A row with
// BILLMONEY 800 and a null GETEDMONEY shows NOMONEY 800.
const char* const kOpeningSelect =
    "SELECT BILLCODE, DDATE, BILLMAN, CUSCODE, CUSNAME, BILLMONEY, "
    "CAST(0 AS NUMERIC(18,4)) AS YHMONEY, BILLMONEY AS YSMONEY, "
    "COALESCE(GETEDMONEY, 0) AS GETEDMONEY, "
    "(COALESCE(BILLMONEY, 0) - COALESCE(GETEDMONEY, 0)) AS NOMONEY FROM INITMONEY "
    "WHERE COALESCE(BILLMONEY, 0) <> COALESCE(GETEDMONEY, 0) AND BILLTYPE = :n %1";

// The same restriction text goes into all three selects, so each named parameter in it appears
// three times but is pushed only once. The two business selects differ only in binding BILLTYPE to
// :t or :r.
QString unionText(const QString& restriction) {
  return QString::fromLatin1(kBusSelect).arg(QStringLiteral(":t"), restriction) +
         QStringLiteral(" UNION ALL ") +
         QString::fromLatin1(kBusSelect).arg(QStringLiteral(":r"), restriction) +
         QStringLiteral(" UNION ALL ") + QString::fromLatin1(kOpeningSelect).arg(restriction);
}

// The sales and return codes are bound as text and the opening type as a 64-bit integer, filling
// :t, :r and :n of unionText.
void bindKind(data::QueryText& q, MoneyBillKind kind) {
  const MoneyBillKindInfo& info = moneyBillKindInfo(kind);
  q.params.push_back({QStringLiteral("t"), QString::fromLatin1(info.salesCode)});
  q.params.push_back({QStringLiteral("r"), QString::fromLatin1(info.returnCode)});
  q.params.push_back({QStringLiteral("n"), static_cast<std::int64_t>(info.openingType)});
}

std::vector<OpenBill> readAll(db::Transaction& tx, const data::QueryText& q) {
  auto st = tx.prepare(q.sql);
  q.bindTo(st);
  st.execute();
  std::vector<OpenBill> out;
  while (st.next()) {
    OpenBill b;
    b.billCode = st.text(0).trimmed();
    b.dDate = st.date(1);
    b.billMan = st.text(2).trimmed();
    b.cusCode = st.text(3).trimmed();
    b.cusName = st.text(4).trimmed();
    b.billMoney = st.money(5);
    b.yhMoney = st.money(6);
    b.ysMoney = st.money(7);
    b.getedMoney = st.money(8);
    b.noMoney = st.money(9);
    out.push_back(b);
  }
  return out;
}

}  // namespace

data::QueryText openBillsQuery(const OpenBillFilter& filter) {
  data::QueryText q;
  // "ORDER BY 2, 1" sorts the whole union by position: date first, then bill code. Both dates are
  // inclusive through BETWEEN.
  q.sql = unionText(QStringLiteral("AND DDATE BETWEEN :d1 AND :d2 AND CUSCODE = :code")) +
          QStringLiteral(" ORDER BY 2, 1");
  bindKind(q, filter.kind);
  q.params.push_back({QStringLiteral("d1"), filter.from});
  q.params.push_back({QStringLiteral("d2"), filter.to});
  q.params.push_back({QStringLiteral("code"), filter.cusCode.trimmed()});
  return q;
}

std::vector<OpenBill> openBills(db::Transaction& tx, const OpenBillFilter& filter) {
  return readAll(tx, openBillsQuery(filter));
}

// Uses a read-only transaction with the connection's default options otherwise. The transaction is
// committed after the rows are read.
std::vector<OpenBill> openBills(db::Connection& conn, const OpenBillFilter& filter) {
  db::TxOptions read = conn.defaultTxOptions();
  read.readOnly = true;
  db::Transaction tx(conn, read);
  std::vector<OpenBill> out = openBills(tx, filter);
  tx.commit();
  return out;
}

std::optional<OpenBill> findOpenBill(db::Transaction& tx, MoneyBillKind kind,
                                     const QString& cusCode, const QString& billCode) {
  data::QueryText q;
  q.sql = unionText(QStringLiteral("AND BILLCODE = :bill AND CUSCODE = :code"));
  bindKind(q, kind);
  q.params.push_back({QStringLiteral("bill"), billCode.trimmed()});
  q.params.push_back({QStringLiteral("code"), cusCode.trimmed()});
  // With no ORDER BY, which matching row comes first is not fixed; only the first one is returned.
  std::vector<OpenBill> found = readAll(tx, q);
  if (found.empty()) return std::nullopt;
  return found.front();
}

}  // namespace qm::finance
