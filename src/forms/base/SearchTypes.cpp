#include "forms/base/SearchTypes.h"

#include "engine/common/Routines.h"
#include "engine/data/FieldSearch.h"

namespace qm::ui {

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

db::Value dateValue(const QString& text) {
  const QDate d = QDate::fromString(text.trimmed(), kDateFormat);
  return d.isValid() ? db::Value(d) : db::Value();
}
}  // namespace

TSearchObj TSearchObj::currentMonth(const QDate& today) {
  const Period p = currentMonthPeriod(today);
  TSearchObj s;
  s.FBeginDate = p.begin.toString(kDateFormat);
  s.FEndDate = p.end.toString(kDateFormat);
  return s;
}

QDate TSearchObj::beginDate() const { return QDate::fromString(FBeginDate.trimmed(), kDateFormat); }

QDate TSearchObj::endDate() const { return QDate::fromString(FEndDate.trimmed(), kDateFormat); }

bool TFieldObj::isDateField() const { return FChName.contains(QStringLiteral("日期")); }

std::optional<data::QueryCondition> fieldSearchCondition(const TFieldObj& field,
                                                         const QString& text, bool exact) {
  return data::fieldSearchCondition(field.FEnName, field.isDateField(), text, exact);
}

data::QueryCondition billSearchCondition(data::QueryCondition head, const TSearchObj& search,
                                         SettledFilter settled, const QString& dateColumn) {
  data::QueryCondition c = std::move(head);
  c.add(dateColumn + QStringLiteral(" BETWEEN :qmBegin AND :qmEnd"));
  c.bind(QStringLiteral("qmBegin"), dateValue(search.FBeginDate));
  c.bind(QStringLiteral("qmEnd"), dateValue(search.FEndDate));
  const QString field = search.FFieldName.trimmed();
  const QString value = search.FFieldValue.trimmed();
  if (!field.isEmpty() && !value.isEmpty()) {
    if (search.FLike) {
      c.add(QStringLiteral(" AND ") + field + QStringLiteral(" LIKE :qmValue"));
      c.bind(QStringLiteral("qmValue"), QStringLiteral("%") + value + QStringLiteral("%"));
    } else {
      c.add(QStringLiteral(" AND ") + field + QStringLiteral(" = :qmValue"));
      c.bind(QStringLiteral("qmValue"), value);
    }
  }
  switch (search.FBs) {
    case TBillState::bsComfir:
      c.add(QStringLiteral(" AND ISSH=TRUE"));
      break;
    case TBillState::bsCancel:
      c.add(QStringLiteral(" AND ISSH=FALSE"));
      break;
    case TBillState::bsOver:
      c.add(QStringLiteral(" AND ISOVER=TRUE"));
      break;
    case TBillState::bsNotOver:
      c.add(QStringLiteral(" AND ISOVER=FALSE"));
      break;
    case TBillState::bsAll:
      break;
  }
  if (settled == SettledFilter::Over) c.add(QStringLiteral(" AND ISOVER=TRUE"));
  if (settled == SettledFilter::NotOver) c.add(QStringLiteral(" AND ISOVER=FALSE"));
  return c;
}

}  // namespace qm::ui
