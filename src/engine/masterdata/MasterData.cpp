/*
 * Shared helpers of the master-data rules: the refusal type, save time stamps, rounding by a
 * display format, the search clause of the list pages, and the width and character checks on codes
 * and names. searchCondition and onlyInUse build data::QueryCondition values, which are statement
 * text plus named parameters. tooLongForCopies gets its limit from narrowestTextWidth, which walks
 * data::accountSetTables() on each call. codeCharacterProblem wraps codeCharacterFault into an
 * InputProblem.
 */
#include "engine/masterdata/MasterData.h"

#include <algorithm>

#include "engine/common/NumberFormats.h"
#include "engine/data/Schema.h"

namespace qm::masterdata {

// The QString is kept beside runtime_error's UTF-8 copy, so message() gives the operator text
// without converting what() back.
MasterDataError::MasterDataError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QString stampText(const QDateTime& at) {
  return at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString stampNow(const SaveContext& ctx) {
  // With ctx.now set, every call for one save returns the same stamp; unset, each call reads the
  // clock anew.
  return stampText(ctx.now.isValid() ? ctx.now : QDateTime::currentDateTime());
}

// Qualified with qm:: so the call reaches the common helper; unqualified, lookup would find this
// function and recurse.
int formatDecimals(const QString& format) { return qm::formatDecimals(format); }

Money roundToFormat(Money value, const QString& format) {
  return value.rounded(formatDecimals(format));
}

data::QueryCondition searchCondition(const std::vector<SearchField>& fields, const QString& column,
                                     const QString& text, bool exact) {
  // There is no break: if two entries name the same column, ignoring case, the last one is used.
  const SearchField* field = nullptr;
  for (const SearchField& f : fields)
    if (f.column.compare(column, Qt::CaseInsensitive) == 0) field = &f;
  // From here on field->column, not the caller's text, is spliced into the SQL, so only columns
  // listed in fields reach the statement.
  if (!field) throw std::invalid_argument("not a search field: " + column.toStdString());
  const QString key = text.trimmed();
  if (key.isEmpty()) return {};
  if (!field->trueText.isEmpty()) {
    auto matches = [&](const QString& word) {
      // Exact is a case-sensitive equality, otherwise a case-insensitive substring. Example with
      // "在职"/"离职": the text "职", not exact, matches both words and gives IS NOT NULL; "在" matches
      // only the true word and binds true.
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

int narrowestTextWidth(const QStringList& columns) {
  // Stays 0 when no text column of these names exists, and tooLongForCopies then sets no limit.
  int narrowest = 0;
  for (const data::Table& t : data::accountSetTables())
    for (const data::Column& c : t.columns)
      if (c.type == data::ColumnType::Text && columns.contains(c.name, Qt::CaseInsensitive) &&
          (narrowest == 0 || c.width < narrowest))
        narrowest = c.width;
  return narrowest;
}

std::optional<InputProblem> tooLongForCopies(const QString& value, const QStringList& columns,
                                             const QString& caption, const QString& field) {
  const int width = narrowestTextWidth(columns);
  // Counted in code points after trimming: a character outside the BMP counts once, and outer
  // blanks are not counted.
  if (width <= 0 || value.trimmed().toUcs4().size() <= width) return std::nullopt;
  return InputProblem{QStringLiteral("%1太长，最多只能有%2个字符。").arg(caption).arg(width), field,
                      true};
}

data::QueryCondition onlyInUse(const data::QueryCondition& condition, const QString& stateColumn) {
  // A blank condition gets " WHERE 1=1 " so the appended AND has a WHERE to follow; any other text
  // is kept as it is, and its parameters are copied over.
  data::QueryCondition c(condition.text().trimmed().isEmpty() ? QStringLiteral(" WHERE 1=1 ")
                                                              : condition.text());
  for (const auto& [name, value] : condition.params()) c.bind(name, value);
  c.add(QStringLiteral(" AND ") + stateColumn + QStringLiteral("=true"));
  return c;
}

std::optional<QString> codeCharacterFault(const QString& code, const QString& caption) {
  const QList<uint> chars = code.trimmed().toUcs4();  // outer blanks are never stored
  // i counts code points, so the place in the message is the 1-based character number the operator
  // sees.
  for (int i = 0; i < chars.size(); ++i) {
    const uint c = chars[i];
    const QChar::Category cat = QChar::category(char32_t(c));
    const bool bad = cat == QChar::Other_Control || cat == QChar::Other_Format ||
                     cat == QChar::Other_Surrogate || cat == QChar::Other_NotAssigned ||
                     cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph ||
                     c == 0xFFFD;
    // The code point is shown as at least four upper-case hex digits, zero padded: a tab (9) shows
    // as U+0009.
    if (bad)
      return QStringLiteral("%1中有不可见字符或控制字符（第%2个字符，U+%3），请删除后再保存。")
          .arg(caption)
          .arg(i + 1)
          .arg(QStringLiteral("%1").arg(c, 4, 16, QLatin1Char('0')).toUpper());
  }
  return std::nullopt;
}

std::optional<InputProblem> codeCharacterProblem(const QString& code, const QString& caption,
                                                 const QString& field) {
  if (auto m = codeCharacterFault(code, caption)) return InputProblem{*m, field, true};
  return std::nullopt;
}

}  // namespace qm::masterdata
