/*
 * Rewrites an SQL text so that every ":name" marker becomes "?", and records which name each
 * marker had. parseSql walks the text once. Comments and quoted spans are copied whole through
 * skipComment and skipQuoted, so a "?" or ":" inside them is left alone. The first two words
 * decide whether ":name" is allowed at all. Distinct names are listed in first-seen order, and
 * positional and named markers may not be mixed.
 */
#include "engine/db/SqlParams.h"

#include "engine/db/Database.h"

namespace qm::db {

namespace {

// Only ASCII letters and underscore start a name, so ":é" is copied as text and is not a marker.
bool isNameStart(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

bool isNameChar(QChar c) {
  const char16_t u = c.unicode();
  return isNameStart(c) || (u >= '0' && u <= '9') || u == '$';
}

// Index after a comment starting at i, or i when there is none.
qsizetype skipComment(const QString& s, qsizetype i) {
  const qsizetype n = s.size();
  // A line comment stops before its newline, which the caller then copies as an ordinary
  // character.
  if (i + 1 < n && s[i] == u'-' && s[i + 1] == u'-') {
    while (i < n && s[i] != u'\n') ++i;
    return i;
  }
  if (i + 1 < n && s[i] == u'/' && s[i + 1] == u'*') {
    const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
    // An unterminated block comment swallows the rest of the text.
    return end < 0 ? n : end + 2;
  }
  return i;
}

// Index after a quoted literal or identifier starting at i, or i when there
// is none. Doubled quotes stay inside; q'{…}' is Firebird's alternative
// string quoting.
qsizetype skipQuoted(const QString& s, qsizetype i) {
  const qsizetype n = s.size();
  const QChar c = s[i];
  if (c == u'\'' || c == u'"') {
    for (qsizetype j = i + 1; j < n; ++j) {
      if (s[j] != c) continue;
      // A doubled quote such as 'it''s' skips both characters and continues inside the literal.
      if (j + 1 < n && s[j + 1] == c) {
        ++j;
        continue;
      }
      return j + 1;
    }
    return n;
  }
  // "q'" counts only when the q does not end a longer name, so a name like "freq" followed by a
  // quote is not taken for alternative quoting.
  if ((c == u'q' || c == u'Q') && i + 2 < n && s[i + 1] == u'\'' &&
      (i == 0 || !isNameChar(s[i - 1]))) {
    // The character after q' picks the closing one: brackets map to their partner, and any other
    // character closes itself.
    QChar close = s[i + 2];
    switch (close.unicode()) {
      case '(': close = u')'; break;
      case '[': close = u']'; break;
      case '{': close = u'}'; break;
      case '<': close = u'>'; break;
      default: break;
    }
    // The literal ends at the closing character followed by a quote; without one, the rest of the
    // text is quoted.
    for (qsizetype j = i + 3; j + 1 < n; ++j)
      if (s[j] == close && s[j + 1] == u'\'') return j + 2;
    return n;
  }
  return i;
}

// The first words of the text, upper-cased, comments skipped.
QString firstWords(const QString& s, int count) {
  QStringList words;
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n && words.size() < count) {
    const qsizetype after = skipComment(s, i);
    if (after != i) {
      i = after;
      continue;
    }
    if (s[i].isSpace()) {
      ++i;
      continue;
    }
    // Stops at the first character that starts neither a name, a comment nor whitespace.
    if (!isNameStart(s[i])) break;
    const qsizetype start = i;
    while (i < n && isNameChar(s[i])) ++i;
    words << s.mid(start, i - start).toUpper();
  }
  return words.join(u' ');
}

// In module bodies ":x" names a PSQL variable.
bool namesAreVariables(const QString& sql) {
  const QString head = firstWords(sql, 2);
  return head.startsWith(QLatin1String("CREATE")) || head.startsWith(QLatin1String("ALTER")) ||
         head.startsWith(QLatin1String("RECREATE")) || head == QLatin1String("EXECUTE BLOCK");
}

}  // namespace

ParsedSql parseSql(const QString& sql) {
  ParsedSql r;
  // In CREATE, ALTER, RECREATE and EXECUTE BLOCK texts, ":x" is copied unchanged, while "?" is
  // still counted.
  const bool namedAllowed = !namesAreVariables(sql);
  QString out;
  out.reserve(sql.size());
  bool positional = false;
  const qsizetype n = sql.size();
  qsizetype i = 0;
  while (i < n) {
    qsizetype after = skipComment(sql, i);
    if (after == i) after = skipQuoted(sql, i);
    if (after != i) {
      out += QStringView(sql).mid(i, after - i);
      i = after;
      continue;
    }
    const QChar c = sql[i];
    if (c == u'?') {
      positional = true;
      r.markerName.push_back(-1);
      ++r.markers;
      out += c;
      ++i;
      continue;
    }
    // A colon followed by a non-name character, such as "::" or ": ", stays as text.
    if (c == u':' && namedAllowed && i + 1 < n && isNameStart(sql[i + 1])) {
      qsizetype j = i + 1;
      while (j < n && isNameChar(sql[j])) ++j;
      const QString name = sql.mid(i + 1, j - i - 1);
      int index = -1;
      // Names compare case-insensitively, so ":id" and ":ID" share one index and one entry in
      // names.
      for (int k = 0; k < r.names.size(); ++k)
        if (r.names[k].compare(name, Qt::CaseInsensitive) == 0) index = k;
      if (index < 0) {
        index = static_cast<int>(r.names.size());
        r.names << name;
      }
      r.markerName.push_back(index);
      ++r.markers;
      out += u'?';
      i = j;
      continue;
    }
    out += c;
    ++i;
  }
  // The check comes only after the whole text is scanned, so the order in which the two kinds
  // appear does not matter.
  if (positional && !r.names.isEmpty())
    throw DbError(QStringLiteral("SQL 语句不能同时使用 \"?\" 与 \":名称\" 参数: %1").arg(sql));
  r.sql = out.toUtf8();
  return r;
}

}  // namespace qm::db
