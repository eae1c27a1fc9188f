/*
 * Decides whether SQL would change state that a read-only transaction cannot undo. The text is
 * first reduced to its upper-cased words, with literals, quoted names and comments replaced by
 * blanks. It is then matched against patterns for generator, context and out-of-transaction
 * statements. GEN_ID calls are checked one by one, and only a step that reads as zero passes. The
 * first rule that matches supplies the message.
 */
#include "engine/data/ReadOnlyQuery.h"

#include <QRegularExpression>

namespace qm::data {

namespace {

// `sql` in upper case with literals, quoted names and comments blanked out,
// so that only the statement's own words remain.
QString wordsOf(const QString& sql) {
  QString out;
  out.reserve(sql.size());
  for (qsizetype i = 0; i < sql.size();) {
    const QChar c = sql[i];
    if (c == u'\'' || c == u'"') {
      qsizetype j = i + 1;
      while (j < sql.size()) {
        if (sql[j] == c) {
          if (j + 1 < sql.size() && sql[j + 1] == c) {
            j += 2;  // a doubled quote inside
            continue;
          }
          break;
        }
        ++j;
      }
      // A literal becomes an empty one padded with spaces, so the words on either side stay apart
      // and a keyword inside the literal is never seen; an unclosed quote swallows the rest of the
      // text.
      out += c == u'\'' ? QStringLiteral(" '' ") : QStringLiteral(" \"\" ");
      i = j + 1;
    } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
      while (i < sql.size() && sql[i] != u'\n') ++i;
      out += u' ';
    } else if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
      const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
      i = end < 0 ? sql.size() : end + 2;
      out += u' ';
    } else {
      out += c.toUpper();
      ++i;
    }
  }
  return out;
}

// The second argument of the GEN_ID call whose "(" is at `open`.
QString genIdStep(const QString& words, qsizetype open) {
  int depth = 0;
  qsizetype comma = -1;
  for (qsizetype i = open; i < words.size(); ++i) {
    const QChar c = words[i];
    if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      // A comma is only counted at depth 1, so GEN_ID(G, F(1,2)) yields " F(1,2)" as the step;
      // with no comma, an empty step comes back.
      if (--depth == 0) return comma < 0 ? QString() : words.mid(comma + 1, i - comma - 1);
    } else if (c == u',' && depth == 1) {
      comma = i;
    }
  }
  return comma < 0 ? QString() : words.mid(comma + 1);
}

bool isZero(QString step) {
  step.remove(QRegularExpression(QStringLiteral("[\\s()]")));
  static const QRegularExpression zero(QStringLiteral("^[+-]?0*(\\.0*)?$"));
  // Spaces and parentheses are dropped first, so " (0)" and "-0.00" count as zero, while ".",
  // "+.", an empty step or "1" do not.
  return !step.isEmpty() && step != QStringLiteral(".") && zero.match(step).hasMatch() &&
         step.contains(u'0');
}

}  // namespace

QString readOnlyQueryRefusal(const QString& sql) {
  const QString words = wordsOf(sql);
  static const QRegularExpression nextValue(QStringLiteral("\\bNEXT\\s+VALUE\\s+FOR\\b"));
  static const QRegularExpression setContext(QStringLiteral("\\bRDB\\$SET_CONTEXT\\b"));
  static const QRegularExpression elsewhere(QStringLiteral(
      "\\bEXECUTE\\s+(STATEMENT|BLOCK|PROCEDURE)\\b|\\bAUTONOMOUS\\s+TRANSACTION\\b"));
  static const QRegularExpression genId(QStringLiteral("\\bGEN_ID\\s*\\("));
  if (nextValue.match(words).hasMatch())
    return QStringLiteral("查询语句不能使用 NEXT VALUE FOR：它会改变序号生成器。");
  if (setContext.match(words).hasMatch())
    return QStringLiteral("查询语句不能使用 RDB$SET_CONTEXT：它会改变连接的上下文。");
  if (elsewhere.match(words).hasMatch())
    return QStringLiteral("查询语句不能执行过程、语句块或独立事务，只能是一条 SELECT。");
  for (auto it = genId.globalMatch(words); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (!isZero(genIdStep(words, m.capturedEnd() - 1)))
      return QStringLiteral(
          "查询语句中的 GEN_ID 只能用步长 0 读取序号生成器，其它步长会改变它。");
  }
  return {};
}

}  // namespace qm::data
