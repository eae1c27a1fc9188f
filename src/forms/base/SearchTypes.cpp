/*
 * Converts search state between its forms: TSearchObj stores dates as yyyy-MM-dd text and parses
 * them back into QDate on demand. A field entry becomes a call to data::fieldSearchCondition with
 * its column and date flag. A bill list search is mapped onto bills::BillSearch and handed to
 * bills::appendBillFilters.
 */
#include "forms/base/SearchTypes.h"

#include "engine/common/Routines.h"
#include "engine/data/FieldSearch.h"

namespace qm::ui {

namespace {
// The same format is used for writing and parsing, so the date strings round-trip.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

}  // namespace

TSearchObj TSearchObj::currentMonth(const QDate& today) {
  const Period p = currentMonthPeriod(today);
  TSearchObj s;
  s.FBeginDate = p.begin.toString(kDateFormat);
  s.FEndDate = p.end.toString(kDateFormat);
  return s;
}

// Text in any other shape, such as "2024/01/05", parses to an invalid QDate.
QDate TSearchObj::beginDate() const { return QDate::fromString(FBeginDate.trimmed(), kDateFormat); }

QDate TSearchObj::endDate() const { return QDate::fromString(FEndDate.trimmed(), kDateFormat); }

// The date test depends only on the caption, never on the column.
bool TFieldObj::isDateField() const { return FChName.contains(QStringLiteral("日期")); }

std::optional<data::QueryCondition> fieldSearchCondition(const TFieldObj& field,
                                                         const QString& text, bool exact) {
  return data::fieldSearchCondition(field.FEnName, field.isDateField(), text, exact);
}

bills::BillSearch billSearchOf(const TSearchObj& search, SettledFilter settled) {
  bills::BillSearch s;
  s.begin = search.beginDate();
  s.end = search.endDate();
  s.field = search.FFieldName;
  s.value = search.FFieldValue;
  s.like = search.FLike;
  // bsAll sets no state and leaves the BillSearch default in place.
  switch (search.FBs) {
    case TBillState::bsComfir:
      s.state = bills::BillListState::Audited;
      break;
    case TBillState::bsCancel:
      s.state = bills::BillListState::Unaudited;
      break;
    case TBillState::bsOver:
      s.state = bills::BillListState::Settled;
      break;
    case TBillState::bsNotOver:
      s.state = bills::BillListState::NotSettled;
      break;
    case TBillState::bsAll:
      break;
  }
  s.settled = settled;
  return s;
}

data::QueryCondition billSearchCondition(data::QueryCondition head, const TSearchObj& search,
                                         SettledFilter settled, const QString& dateColumn) {
  return bills::appendBillFilters(std::move(head), billSearchOf(search, settled), dateColumn);
}

}  // namespace qm::ui
