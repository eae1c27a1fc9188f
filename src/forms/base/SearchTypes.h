#pragma once
// The search types of the list pages.
//
// - TBillState: which bills a bill list shows by audit (and settlement)
//   state.
// - TSearchObj: the search state of a bill list (FSearchObj of the page).
// - TFieldObj: one entry of a search-field box: the caption shown (FChName)
//   and the column or expression searched (FEnName). FEnName always comes
//   from the page's code, never from what the operator types: it is the only
//   piece of a search that is written into the SQL text; every searched
//   value is bound as a parameter.
//
// The condition builders below turn a search into a data::QueryCondition
// for the page's named query:
//     // master data, " WHERE SPNAME LIKE :qmKey" with "%text%" bound
//     auto where = fieldSearchCondition({"SPNAME", "商品名称"}, text, false);
//     // bill lists
//     data::QueryCondition head(" WHERE BILLTYPE=:kind AND ");
//     head.bind("kind", QString("XS"));
//     auto c = billSearchCondition(head, FSearchObj, SettledFilter::None);

#include <QDate>
#include <QMetaType>
#include <QString>
#include <optional>

#include "engine/bills/BillSearch.h"
#include "engine/common/Periods.h"
#include "engine/data/NamedQueries.h"

namespace qm::ui {

enum class TBillState {
  bsComfir,   // audited bills only
  bsCancel,   // unaudited bills only
  bsAll,      // every bill
  bsOver,     // settled
  bsNotOver,  // not settled
};

struct TSearchObj {
  QString FBeginDate;  // "yyyy-MM-dd"
  QString FEndDate;    // "yyyy-MM-dd"
  QString FFieldName;  // FEnName of the chosen field entry; empty: no field
  QString FFieldValue;
  bool FLike = false;  // true: containment; false: exact
  TBillState FBs = TBillState::bsAll;

  // The state a bill list starts with: the current month, no field, exact
  // match, every bill.
  static TSearchObj currentMonth(const QDate& today = QDate::currentDate());
  QDate beginDate() const;  // invalid when the text is no date
  QDate endDate() const;
};

struct TFieldObj {
  QString FEnName;  // column or SQL expression (from code)
  QString FChName;  // caption shown in the field box
  // A field whose caption contains "日期" is searched as a date.
  bool isDateField() const;
};

// The settled filter of the sales and purchase lists ("已结算单据",
// "未结算单据").
using SettledFilter = bills::SettledFilter;

// The search state as the engine takes it (bills::billListCondition).
bills::BillSearch billSearchOf(const TSearchObj& search,
                               SettledFilter settled = SettledFilter::None);

// The message for a date field searched with text that is not a date.
inline const QString kBadDateSearch = QStringLiteral("日期非法，请重新输入。格式如：2011-01-01");

// The search of the master-data search bar, as a condition
// (data::fieldSearchCondition on the entry's column; nullopt for a date
// field searched with text that is not a date).
std::optional<data::QueryCondition> fieldSearchCondition(const TFieldObj& field,
                                                         const QString& text, bool exact);

// The condition of a bill list search (bills::appendBillFilters): `head` (" WHERE BILLTYPE=:kind
// AND " with its values bound, or " WHERE ") followed by "DDATE BETWEEN :qmBegin AND :qmEnd", then,
// when both field and value are non-blank, " AND <field> LIKE :qmValue" ("%value%") when FLike,
// else " AND <field> = :qmValue"; then " AND ISSH=TRUE" for bsComfir, " AND ISSH=FALSE" for
// bsCancel (" AND ISOVER=TRUE" / "=FALSE" for bsOver / bsNotOver); then " AND ISOVER=TRUE" / " AND
// ISOVER=FALSE" for the settled filter. Dates that are not dates are bound
// as empty values (no rows).
data::QueryCondition billSearchCondition(data::QueryCondition head, const TSearchObj& search,
                                         SettledFilter settled = SettledFilter::None,
                                         const QString& dateColumn = QStringLiteral("DDATE"));

}  // namespace qm::ui

Q_DECLARE_METATYPE(qm::ui::TFieldObj)
