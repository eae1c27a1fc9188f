#include "engine/masterdata/MasterData.h"

#include <algorithm>

#include "engine/common/NumberFormats.h"

namespace qm::masterdata {

MasterDataError::MasterDataError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QString stampText(const QDateTime& at) {
  return at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString stampNow(const SaveContext& ctx) {
  return stampText(ctx.now.isValid() ? ctx.now : QDateTime::currentDateTime());
}

int formatDecimals(const QString& format) { return qm::formatDecimals(format); }

Money roundToFormat(Money value, const QString& format) {
  return value.rounded(formatDecimals(format));
}

data::QueryCondition searchCondition(const std::vector<SearchField>& fields, const QString& column,
                                     const QString& text, bool exact) {
  const SearchField* field = nullptr;
  for (const SearchField& f : fields)
    if (f.column.compare(column, Qt::CaseInsensitive) == 0) field = &f;
  if (!field) throw std::invalid_argument("not a search field: " + column.toStdString());
  const QString key = text.trimmed();
  if (key.isEmpty()) return {};
  if (!field->trueText.isEmpty()) {
    auto matches = [&](const QString& word) {
      return exact ? word == key : word.contains(key, Qt::CaseInsensitive);
    };
    const bool t = matches(field->trueText), f = matches(field->falseText);
    if (t && f)
      return data::QueryCondition(QStringLiteral(" WHERE ") + field->column +
                                  QStringLiteral(" IS NOT NULL"));
    if (!t && !f) return data::QueryCondition(QStringLiteral(" WHERE 1=0"));
    data::QueryCondition c(QStringLiteral(" WHERE ") + field->column + QStringLiteral(" = :key"));
    c.bind(QStringLiteral("key"), t);
    return c;
  }
  if (exact) {
    data::QueryCondition c(QStringLiteral(" WHERE ") + field->column + QStringLiteral(" = :key"));
    c.bind(QStringLiteral("key"), key);
    return c;
  }
  data::QueryCondition c(QStringLiteral(" WHERE ") + field->column + QStringLiteral(" LIKE :key"));
  c.bind(QStringLiteral("key"), QLatin1Char('%') + key + QLatin1Char('%'));
  return c;
}

data::QueryCondition onlyInUse(const data::QueryCondition& condition, const QString& stateColumn) {
  data::QueryCondition c(condition.text().trimmed().isEmpty() ? QStringLiteral(" WHERE 1=1 ")
                                                              : condition.text());
  for (const auto& [name, value] : condition.params()) c.bind(name, value);
  c.add(QStringLiteral(" AND ") + stateColumn + QStringLiteral("=true"));
  return c;
}

}  // namespace qm::masterdata
