/*
 * Builds the WHERE condition of a bill list from a BillSearch: a head clause, then the period on
 * the date column, an optional field search, and the audit and settlement clauses. The dates and
 * the searched value are bound as named parameters. billListCondition picks the head by whether
 * the kind shares a header table, and appendBillFilters adds the rest. Only the field name is
 * spliced into the SQL text, so it is checked against a column-name pattern first.
 */
#include "engine/bills/BillSearch.h"

#include <QRegularExpression>
#include <stdexcept>

namespace qm::bills {

namespace {

// An invalid date becomes a null parameter, and a BETWEEN against null is never true, so such a
// period lists no bills.
db::Value dateValue(const QDate& d) { return d.isValid() ? db::Value(d) : db::Value(); }

// A column name, optionally qualified ("CUSNAME", "B.CUSNAME").
bool isColumnName(const QString& field) {
  // Static, so the pattern is compiled once. "CUSNAME" and "B.CUSNAME" match; "CUSNAME;" and
  // "A.B.C" do not.
  static const QRegularExpression re(
      QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
  return re.match(field).hasMatch();
}

}  // namespace

data::QueryCondition appendBillFilters(data::QueryCondition head, const BillSearch& search,
                                       const QString& dateColumn) {
  data::QueryCondition c = std::move(head);
  c.add(dateColumn + QStringLiteral(" BETWEEN :qmBegin AND :qmEnd"));
  c.bind(QStringLiteral("qmBegin"), dateValue(search.begin));
  c.bind(QStringLiteral("qmEnd"), dateValue(search.end));
  const QString field = search.field.trimmed();
  const QString value = search.value.trimmed();
  // Both sides are trimmed first, so a blank field or value adds no search clause. With like set,
  // a value of " ab " binds "%ab%".
  if (!field.isEmpty() && !value.isEmpty()) {
    if (!isColumnName(field)) throw std::invalid_argument("bill search: not a column name");
    if (search.like) {
      c.add(QStringLiteral(" AND ") + field + QStringLiteral(" LIKE :qmValue"));
      c.bind(QStringLiteral("qmValue"), QStringLiteral("%") + value + QStringLiteral("%"));
    } else {
      c.add(QStringLiteral(" AND ") + field + QStringLiteral(" = :qmValue"));
      c.bind(QStringLiteral("qmValue"), value);
    }
  }
  switch (search.state) {
    case BillListState::Audited:
      c.add(QStringLiteral(" AND ISSH=TRUE"));
      break;
    case BillListState::Unaudited:
      c.add(QStringLiteral(" AND ISSH=FALSE"));
      break;
    case BillListState::Settled:
      c.add(QStringLiteral(" AND ISOVER=TRUE"));
      break;
    case BillListState::NotSettled:
      c.add(QStringLiteral(" AND ISOVER=FALSE"));
      break;
    case BillListState::All:
      break;
  }
  if (search.settled == SettledFilter::Over) c.add(QStringLiteral(" AND ISOVER=TRUE"));
  if (search.settled == SettledFilter::NotOver) c.add(QStringLiteral(" AND ISOVER=FALSE"));
  return c;
}

data::QueryCondition billListCondition(BillKind kind, const BillSearch& search) {
  const BillKindInfo& info = billKindInfo(kind);
  // A kind without BILLTYPE gets the bare " WHERE ", so the date clause follows it directly.
  if (!info.hasBillType) return appendBillFilters(data::QueryCondition(QStringLiteral(" WHERE ")), search);
  data::QueryCondition head(QStringLiteral(" WHERE BILLTYPE=:kind AND "));
  head.bind(QStringLiteral("kind"), billKindCode(kind));
  return appendBillFilters(std::move(head), search);
}

}  // namespace qm::bills
