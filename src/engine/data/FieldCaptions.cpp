/*
 * Matches column captions held in memory and hands them out. A filter, built by parse or directly,
 * selects rows. One GetFieldInfo overload returns the first match's caption, and the other pushes
 * captions into grid column setters. load copies SYSFIELDINFO untrimmed; trimming happens when
 * comparing and when a caption is handed out.
 */
#include "engine/data/FieldCaptions.h"

#include <QRegularExpression>

#include "engine/db/Database.h"

namespace qm::data {

namespace {
// The filter side is used as given while the row side is trimmed, so a stored value with padding
// still matches.
bool sameOrAny(const QString& wanted, const QString& value) {
  return wanted.isEmpty() || wanted.compare(value.trimmed(), Qt::CaseInsensitive) == 0;
}
}  // namespace

bool FieldCaptionFilter::matches(const FieldCaption& c) const {
  return sameOrAny(tableName, c.tableName) && sameOrAny(flag, c.flag) &&
         sameOrAny(fieldName, c.fieldName);
}

FieldCaptionFilter FieldCaptionFilter::parse(const QString& text, bool* ok) {
  // NAME = 'value' terms joined by AND; a quote inside a value is doubled.
  static const QRegularExpression term(QStringLiteral("^\\s*(\\w+)\\s*=\\s*'((?:[^']|'')*)'\\s*$"));
  static const QRegularExpression andWord(QStringLiteral("\\s+and\\s+"),
                                          QRegularExpression::CaseInsensitiveOption);
  FieldCaptionFilter f;
  bool good = true;
  const QString trimmed = text.trimmed();
  if (!trimmed.isEmpty()) {
    // Example: "FTABLENAME='BUSBILL' and FLAG='SXCH'" splits into two terms, giving tableName
    // BUSBILL, flag SXCH and an empty fieldName that matches any field; a name given twice keeps
    // its last value.
    for (const QString& part : trimmed.split(andWord)) {
      const QRegularExpressionMatch m = term.match(part);
      if (!m.hasMatch()) {
        good = false;
        break;
      }
      const QString name = m.captured(1).toUpper();
      const QString value = m.captured(2).replace(QStringLiteral("''"), QStringLiteral("'"));
      if (name == QLatin1String("FTABLENAME"))
        f.tableName = value;
      else if (name == QLatin1String("FLAG"))
        f.flag = value;
      else if (name == QLatin1String("FFIELDNAME"))
        f.fieldName = value;
      else {
        // An unknown column name rejects the whole text rather than just that term.
        good = false;
        break;
      }
    }
  }
  if (ok) *ok = good;
  // Blank text is accepted and gives the empty filter, which matches every row; a failure gives
  // the same filter, so only ok tells the two apart.
  return good ? f : FieldCaptionFilter{};
}

FieldCaptions FieldCaptions::load(db::Transaction& tx) {
  db::Statement st =
      tx.prepare(QStringLiteral("SELECT FTABLENAME, FFIELDNAME, SHOWNAME, FLAG FROM SYSFIELDINFO"));
  st.execute();
  std::vector<FieldCaption> rows;
  while (st.next()) rows.push_back({st.text(0), st.text(1), st.text(2), st.text(3)});
  return FieldCaptions(std::move(rows));
}

QString FieldCaptions::GetFieldInfo(const FieldCaptionFilter& filter) const {
  for (const FieldCaption& c : rows_)
    if (filter.matches(c)) return c.showName.trimmed();
  return {};
}

int FieldCaptions::GetFieldInfo(const FieldCaptionFilter& filter,
                                const std::vector<CaptionTarget>& columns) const {
  int set = 0;
  try {
    for (const FieldCaption& c : rows_) {
      if (!filter.matches(c)) continue;
      for (const CaptionTarget& col : columns) {
        // Each matching row sets at most one column; several rows for one field set that column
        // repeatedly, each counted, and the last one wins.
        if (col.first.compare(c.fieldName.trimmed(), Qt::CaseInsensitive) != 0) continue;
        if (col.second) col.second(c.showName.trimmed());
        ++set;
        break;
      }
    }
  } catch (...) {
    // captions are cosmetic: a failure leaves the titles as they are
  }
  return set;
}

}  // namespace qm::data
