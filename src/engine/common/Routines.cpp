/*
 * Implements the shared routines. MoneyToChinese spells an amount digit by digit with positional
 * units. The date, SQL and text helpers are thin wrappers over Qt's string and date calls.
 */
#include "engine/common/Routines.h"

#include <QRegularExpression>

namespace qm {

QString MoneyToChinese(Money amount) {
  static const QChar kNumerals[10] = {u'零', u'壹', u'贰', u'叁', u'肆',
                                      u'伍', u'陆', u'柒', u'捌', u'玖'};
  // Units by position, from hundredths (-2) up to 10^11.
  static const QChar kUnits[14] = {u'分', u'角', u'元', u'拾', u'佰', u'仟', u'万',
                                   u'拾', u'佰', u'仟', u'亿', u'拾', u'佰', u'仟'};
  // Below 10^14 cents there are at most 14 digits, one for each entry of kUnits.
  constexpr std::uint64_t kMaxCents = 100000000000000ULL;  // 10^12 yuan

  // Cents of |amount|, rounded half away from zero; unsigned so that the
  // smallest int64 has a magnitude too.
  const std::int64_t raw = amount.raw();
  const std::uint64_t magnitude =
      raw < 0 ? std::uint64_t(0) - std::uint64_t(raw) : std::uint64_t(raw);
  // Adding 50 before dividing by 100 rounds half away from zero on the magnitude; the sign comes
  // back only at the end.
  const std::uint64_t cents = (magnitude + 50) / 100;
  if (cents >= kMaxCents)
    throw MoneyError(QStringLiteral("金额太大，无法转换为大写（最多12位整数）：%1")
                         .arg(amount.toString())
                         .toStdString());

  // The "0.00" text of the amount without its point: at least three digits.
  const QString digits = QString::number(cents).rightJustified(3, u'0');
  QString result;
  result.reserve(digits.size() * 2 + 1);
  // Walks the digits from the last, with d starting at -2 for 分, and prepends each digit with its
  // unit. 456780 cents gives 零分, then 捌角, then 柒元, and so on up to 肆仟: 肆仟伍佰陆拾柒元捌角零分. 50 cents,
  // padded to "050", gives 零元伍角零分.
  for (qsizetype i = digits.size() - 1, d = -2; i >= 0; --i, ++d) {
    result.prepend(kUnits[d + 2]);
    result.prepend(kNumerals[digits.at(i).unicode() - u'0']);
  }
  // An amount that rounds to zero cents gets no 负, even when raw is negative.
  if (raw < 0 && cents != 0) result.prepend(u'负');
  return result;
}

bool IsDateText(const QString& text) {
  static const QRegularExpression kPattern(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
  const QRegularExpressionMatch m = kPattern.match(text.trimmed());
  if (!m.hasMatch()) return false;
  // The pattern checks only the shape; QDate rejects impossible days such as 2024-02-30.
  return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid();
}

QDate LastDayOfMonth(const QDate& date) {
  if (!date.isValid()) return {};
  return QDate(date.year(), date.month(), date.daysInMonth());
}

QString SqlBeforeWhere(const QString& sql) {
  const qsizetype at = sql.indexOf(QLatin1String("WHERE"), 0, Qt::CaseInsensitive);
  if (at < 0) return sql;
  return sql.left(at).toUpper();
}

QString TextBefore(const QString& text, const QString& separator) {
  const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
  return at < 0 ? QString() : text.left(at);
}

QString TextAfter(const QString& text, const QString& separator) {
  const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
  // mid(at + 1) skips just one character, so a longer separator leaves the rest of its characters
  // at the front of the result.
  return at < 0 ? QString() : text.mid(at + 1);
}

Money BcdToCurrency(std::int64_t scaledValue, int scale) {
  return Money::fromScaled(scaledValue, scale);
}

}  // namespace qm
