#pragma once
// The search of a bill list as the engine builds it: the bill kind's
// condition, the period, the field search, the audit or settlement state and
// the settled filter, every value bound as a parameter. The list page keeps
// the operator's choices in a BillSearch and opens its named query with
// billListCondition(); the same condition serves a test or a tool.
//
//   bills::BillSearch s;
//   s.begin = QDate(2024, 3, 1);
//   s.end = QDate(2024, 3, 31);
//   s.field = "CUSNAME";   // a column from the page's own list, never typed text
//   s.value = "长城";
//   s.like = true;
//   s.state = bills::BillListState::Audited;
//   dm.openQuery("fdSXCH1", bills::billListCondition(BillKind::XS, s));

#include <QDate>
#include <QString>

#include "engine/bills/BillKinds.h"
#include "engine/data/NamedQueries.h"

namespace qm::bills {

// Which bills a list shows by audit (and settlement) state.
enum class BillListState {
  Audited,     // ISSH true
  Unaudited,   // ISSH false
  All,         // every bill
  Settled,     // ISOVER true
  NotSettled,  // ISOVER false
};

// The settled filter of the sales and purchase lists ("已结算单据",
// "未结算单据"), on top of the state.
enum class SettledFilter { None, Over, NotOver };

struct BillSearch {
  QDate begin, end;  // the period of DDATE; an invalid date matches nothing
  // The column searched (a column or expression of the list's own fixed
  // list of search fields; it is the only part written into the SQL text,
  // and must be a plain column name) and the value searched for.
  QString field;
  QString value;
  bool like = false;  // containment ("%value%") rather than equality
  BillListState state = BillListState::All;
  SettledFilter settled = SettledFilter::None;
};

// `head` followed by "<dateColumn> BETWEEN :qmBegin AND :qmEnd", then,
// when field and value are both non-blank, " AND <field> LIKE :qmValue"
// ("%value%") when `like`, else " AND <field> = :qmValue"; then the state
// (" AND ISSH=TRUE" / "=FALSE", " AND ISOVER=TRUE" / "=FALSE"), then the
// settled filter. Throws std::invalid_argument for a field that is not a
// plain column name.
data::QueryCondition appendBillFilters(data::QueryCondition head, const BillSearch& search,
                                       const QString& dateColumn = QStringLiteral("DDATE"));

// The condition of a bill list of `kind`: " WHERE BILLTYPE=:kind AND " with
// the kind's code bound for the kinds sharing a header table, " WHERE "
// for the others, then appendBillFilters.
data::QueryCondition billListCondition(BillKind kind, const BillSearch& search);

}  // namespace qm::bills
