/*
 * Implements Money's arithmetic, parsing and formatting on the raw 64-bit value, with every
 * intermediate step in 128-bit integers so that products and rescaled values cannot wrap before
 * checked() compares them with the 64-bit range and throws MoneyError. All rounding goes through
 * divRound, half away from zero, so conversions, multiplication, division and rounded() agree.
 * format() splits a pattern with splitSections, reads the chosen section with parseSection, rounds
 * to that section's maxDec, and then builds the integer digits, thousands groups and decimals from
 * the rounded raw value.
 */
#include "engine/common/Money.h"

#include <QStringList>

#include <limits>

namespace qm {

namespace {

using i128 = __int128;

// Bounds of the raw value; any 128-bit result outside them counts as overflow.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

[[noreturn]] void overflow(const char* what) {
  throw MoneyError(std::string("金额超出范围 (") + what + ")");
}

// Narrows a 128-bit intermediate back to a raw value, throwing with the operation's name when it
// lies outside the 64-bit range.
std::int64_t checked(i128 v, const char* what) {
  if (v > kMax || v < kMin) overflow(what);
  return static_cast<std::int64_t>(v);
}

// Callers keep n at 30 or below, and 10^30 still fits in 128 bits; an n of zero or less gives 1.
i128 pow10(int n) {
  i128 r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

// n / d rounded half away from zero; d > 0.
i128 divRound(i128 n, i128 d) {
  // Division truncates toward zero, so the remainder carries the sign of n, and its magnitude
  // decides whether to step one further from zero: n = -15, d = 10 gives q = -1 and r = 5, and 2*5
  // >= 10 makes the result -2.
  i128 q = n / d;
  i128 r = n % d;
  if (r < 0) r = -r;
  if (2 * r >= d) q += (n < 0) ? -1 : 1;
  return q;
}

// n / d rounded half away from zero for any non-zero d.
i128 divRoundSigned(i128 n, i128 d) {
  // Flipping both signs keeps the quotient the same and gives divRound the positive divisor it
  // requires.
  if (d < 0) {
    n = -n;
    d = -d;
  }
  return divRound(n, d);
}

// Builds the digits of a 128-bit value from right to left; zero needs its own branch because the
// loop would produce an empty string.
QString digitsOf(i128 v) {  // v >= 0
  if (v == 0) return QStringLiteral("0");
  QString s;
  while (v > 0) {
    s.prepend(QChar(u'0' + static_cast<int>(v % 10)));
    v /= 10;
  }
  return s;
}

bool isCurrencySign(QChar c) { return c == QChar(0xFFE5) || c == QChar(0x00A5); }

// One section of a display format, e.g. "￥#,##0.00".
struct FormatSection {
  QString prefix, suffix;
  int minInt = 0;       // '0' placeholders before the point
  int minDec = 0;       // up to the last '0' after the point
  int maxDec = 0;       // every placeholder after the point
  bool thousands = false;
  bool hasDigits = false;
};

// A first pass finds the span from the first to the last placeholder character, skipping quoted
// text. Example: "￥#,##0.00" gives prefix "￥", thousands on, minInt 1, minDec 2 and maxDec 2.
FormatSection parseSection(const QString& s) {
  FormatSection f;
  int first = -1, last = -1;
  for (int i = 0; i < s.size(); ++i) {
    QChar c = s[i];
    // An unterminated quote runs to the end of the section.
    if (c == u'\'' || c == u'"') {  // quoted literal: skip to its end
      int end = s.indexOf(c, i + 1);
      i = end < 0 ? s.size() : end;
      continue;
    }
    if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
      if (first < 0) first = i;
      last = i;
    }
  }
  auto literal = [&](int from, int to) {
    QString out;
    for (int i = from; i < to; ++i) {
      QChar c = s[i];
      if (c == u'\'' || c == u'"') {
        int end = s.indexOf(c, i + 1);
        if (end < 0) end = s.size();
        out += s.mid(i + 1, end - i - 1);
        i = end;
      } else {
        out += c;
      }
    }
    return out;
  };
  // With no placeholders the whole section is literal and hasDigits stays false, so format prints
  // it unchanged, for example a zero section "-".
  if (first < 0) {
    f.prefix = literal(0, s.size());
    return f;
  }
  f.prefix = literal(0, first);
  f.suffix = literal(last + 1, s.size());
  bool afterPoint = false;
  int decCount = 0;
  bool seenZero = false;
  for (int i = first; i <= last; ++i) {
    QChar c = s[i];
    // A second point is ignored, so only the first point splits integer from decimals.
    if (c == u'.') {
      if (!afterPoint) afterPoint = true;
      continue;
    }
    // Commas after the point have no effect.
    if (c == u',') {
      if (!afterPoint) f.thousands = true;
      continue;
    }
    if (c != u'0' && c != u'#') continue;
    f.hasDigits = true;
    if (afterPoint) {
      ++decCount;
      // minDec ends at the last '0', so "#,##0.####" keeps minDec 0 and maxDec 4.
      if (c == u'0') f.minDec = decCount;
    } else {
      if (c == u'0') seenZero = true;
      if (seenZero) ++f.minInt;  // zeros from the first '0' on are required
    }
  }
  f.maxDec = decCount;
  return f;
}

// Splits at ';' outside quotes and keeps the quote characters so parseSection still sees the
// literals; a pattern without ';' yields one section, so sections[0] always exists.
QStringList splitSections(const QString& pattern) {
  QStringList out;
  QString cur;
  QChar quote;
  for (QChar c : pattern) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      cur += c;
    } else if (c == u'\'' || c == u'"') {
      quote = c;
      cur += c;
    } else if (c == u';') {
      out << cur;
      cur.clear();
    } else {
      cur += c;
    }
  }
  out << cur;
  return out;
}

}  // namespace

Money Money::fromInt(std::int64_t units) {
  // Widened before the multiply so that the product can be range-checked.
  return Money(checked(static_cast<i128>(units) * kScale, "fromInt"));
}

Money Money::fromScaled(std::int64_t value, int scale) {
  // scale is Firebird's: the value means value * 10^scale.
  int shift = kDecimals + scale;  // digits to multiply by (or divide when < 0)
  // Example: value 12345 at scale -2 gives shift 2 and raw 1234500, which is 123.45; value 123456
  // at scale -6 gives shift -2 and divRound(123456, 100) = 1235, which is 0.1235.
  if (shift >= 0) {
    // A factor above 10^18 cannot fit any non-zero value.
    if (shift > 18) {
      if (value == 0) return Money();
      overflow("fromScaled");
    }
    return Money(checked(static_cast<i128>(value) * pow10(shift), "fromScaled"));
  }
  // Dividing by 10^31 or more rounds every 64-bit value to zero, and returning early also keeps
  // pow10 within 128 bits.
  if (-shift > 30) return Money();
  return Money(checked(divRound(value, pow10(-shift)), "fromScaled"));
}

std::int64_t Money::toScaled(int scale) const {
  // Example: raw 1235 (0.1235) at scale -2 gives shift -2 and divRound(1235, 100) = 12, because
  // 2*35 < 100.
  int shift = -scale - kDecimals;  // extra decimals wanted (or fewer when < 0)
  if (shift >= 0) {
    if (shift > 18) {
      if (raw_ == 0) return 0;
      overflow("toScaled");
    }
    return checked(static_cast<i128>(raw_) * pow10(shift), "toScaled");
  }
  if (-shift > 30) return 0;
  return checked(divRound(raw_, pow10(-shift)), "toScaled");
}

// Takes an optional currency sign on either side of an optional sign, then ASCII digits with
// commas only between digits, then an optional point and digits; any character left over rejects
// the text.
std::optional<Money> Money::parse(QStringView text) {
  QStringView t = text.trimmed();
  int i = 0;
  const int n = t.size();
  bool negative = false;
  if (i < n && isCurrencySign(t[i])) ++i;
  if (i < n && (t[i] == u'-' || t[i] == u'+')) {
    negative = t[i] == u'-';
    ++i;
  }
  if (i < n && isCurrencySign(t[i])) ++i;
  i128 intPart = 0;
  int intDigits = 0;
  bool lastWasDigit = false;
  for (; i < n; ++i) {
    QChar c = t[i];
    if (c.isDigit() && c.unicode() < 128) {
      intPart = intPart * 10 + (c.unicode() - u'0');
      // Checked at each digit so intPart stays bounded; the range test after scaling catches the
      // rest.
      if (intPart > kMax) return std::nullopt;
      ++intDigits;
      lastWasDigit = true;
    } else if (c == u',') {
      // A thousands separator only between digits.
      if (!lastWasDigit || i + 1 >= n || !(t[i + 1].isDigit())) return std::nullopt;
      lastWasDigit = false;
    } else {
      break;
    }
  }
  i128 frac = 0;  // first four decimals
  int fracDigits = 0;
  int roundDigit = -1;  // the fifth decimal, decides the rounding
  if (i < n && t[i] == u'.') {
    ++i;
    for (; i < n; ++i) {
      QChar c = t[i];
      if (!(c.isDigit() && c.unicode() < 128)) break;
      int d = c.unicode() - u'0';
      // Four decimals are kept and the fifth decides the rounding; later digits are read but
      // ignored, so "0.00004999" gives 0.
      if (fracDigits < kDecimals) {
        frac = frac * 10 + d;
      } else if (fracDigits == kDecimals) {
        roundDigit = d;
      }
      ++fracDigits;
    }
  }
  if (i != n) return std::nullopt;
  // Rejects a lone sign, a lone currency sign or a lone point.
  if (intDigits == 0 && fracDigits == 0) return std::nullopt;
  // Pads short fractions: "1.5" gives frac 5, which becomes 5000.
  for (int k = fracDigits; k < kDecimals; ++k) frac *= 10;
  i128 raw = intPart * kScale + frac;
  // Rounding is added before the sign is applied, so "-0.00005" gives -0.0001.
  if (roundDigit >= 5) raw += 1;  // half away from zero: applied to the magnitude
  if (negative) raw = -raw;
  if (raw > kMax || raw < kMin) return std::nullopt;
  return Money(static_cast<std::int64_t>(raw));
}

Money Money::fromText(QStringView text) {
  auto m = parse(text);
  if (!m) {
    throw MoneyError(QStringLiteral("“%1”不是有效的数值").arg(text.toString()).toStdString());
  }
  return *m;
}

// Example: raw -15000 gives integer part 1 and fraction 5000, padded to "5000", trimmed to "5",
// and the result "-1.5".
QString Money::toString() const {
  i128 v = raw_;
  bool neg = v < 0;
  // Negation happens in 128 bits, so the smallest raw value does not overflow here.
  if (neg) v = -v;
  QString s = digitsOf(v / kScale);
  int frac = static_cast<int>(v % kScale);
  if (frac != 0) {
    QString f = QStringLiteral("%1").arg(frac, kDecimals, 10, QChar(u'0'));
    while (f.endsWith(u'0')) f.chop(1);
    s += u'.' + f;
  }
  return neg ? u'-' + s : s;
}

Money Money::rounded(int decimals) const {
  // Negative decimal counts act as zero. Example: raw 12345 (1.2345) to 2 decimals gives
  // divRound(12345, 100) = 123, times 100 = 12300, which is 1.23.
  if (decimals >= kDecimals) return *this;
  if (decimals < 0) decimals = 0;
  i128 unit = pow10(kDecimals - decimals);
  return Money(checked(divRound(raw_, unit) * unit, "rounded"));
}

// The first section is parsed only to learn how far to round; zero and sign are judged after that
// rounding, so -0.001 under "0.00;(0.00);-" counts as zero and prints "-".
QString Money::format(const QString& pattern) const {
  QStringList sections = splitSections(pattern);
  FormatSection sec = parseSection(sections[0]);
  Money value = rounded(sec.maxDec);
  bool useNegSection = false;
  if (value.isZero() && sections.size() >= 3 && !sections[2].isEmpty()) {
    sec = parseSection(sections[2]);
    value = rounded(sec.maxDec);
  } else if (value.isNegative() && sections.size() >= 2 && !sections[1].isEmpty()) {
    sec = parseSection(sections[1]);
    value = rounded(sec.maxDec);
    useNegSection = true;
  }
  if (!sec.hasDigits) return sec.prefix + sec.suffix;

  i128 v = value.raw_;
  bool neg = v < 0;
  if (neg) v = -v;
  i128 intPart = v / kScale;
  int frac = static_cast<int>(v % kScale);

  // A zero integer part starts empty so "#.##" shows ".5", while minInt zeros pad it so "0.00"
  // shows "0.50".
  QString intText = intPart == 0 ? QString() : digitsOf(intPart);
  while (intText.size() < sec.minInt) intText.prepend(u'0');
  // Groups from the right: "1234567" becomes "1,234,567".
  if (sec.thousands && intText.size() > 3) {
    QString grouped;
    int count = 0;
    for (int i = intText.size() - 1; i >= 0; --i) {
      grouped.prepend(intText[i]);
      if (++count % 3 == 0 && i > 0) grouped.prepend(u',');
    }
    intText = grouped;
  }
  QString decText;
  if (sec.maxDec > 0) {
    // Takes the first maxDec of the four zero-padded decimals, which are the only non-zero ones
    // after rounding, then drops trailing zeros down to minDec: 1.5 under "#,##0.####" gives
    // "1.5".
    decText = QStringLiteral("%1").arg(frac, kDecimals, 10, QChar(u'0')).left(sec.maxDec);
    while (decText.size() > sec.minDec && decText.endsWith(u'0')) decText.chop(1);
  }
  QString number = intText;
  if (!decText.isEmpty()) number += u'.' + decText;
  QString out = sec.prefix + number + sec.suffix;
  // A negative section carries its own marks, such as parentheses, so the minus is added only when
  // that section was not chosen.
  if (neg && !useNegSection) out.prepend(u'-');
  return out;
}

// Goes through checked negation, so the smallest raw value throws instead of wrapping.
Money Money::abs() const { return raw_ < 0 ? -*this : *this; }

Money Money::operator+(Money o) const {
  return Money(checked(static_cast<i128>(raw_) + o.raw_, "+"));
}

Money Money::operator-(Money o) const {
  return Money(checked(static_cast<i128>(raw_) - o.raw_, "-"));
}

Money Money::operator-() const { return Money(checked(-static_cast<i128>(raw_), "neg")); }

Money Money::operator*(Money o) const {
  // A product of two raw values carries eight decimals and is divided back by kScale: 1.5 * 0.0003
  // is 15000 * 3 = 45000, and 45000 / 10000 = 4.5 rounds to 5, which is 0.0005.
  return Money(checked(divRound(static_cast<i128>(raw_) * o.raw_, kScale), "*"));
}

Money Money::operator*(std::int64_t n) const {
  return Money(checked(static_cast<i128>(raw_) * n, "*"));
}

Money Money::operator/(Money o) const {
  if (o.raw_ == 0) throw MoneyError("除数为零");
  // The dividend is scaled first so that the quotient keeps four decimals: 1 / 3 is 10000 * 10000
  // / 30000 = 3333 remainder 10000, which rounds down to 3333, that is 0.3333.
  return Money(checked(divRoundSigned(static_cast<i128>(raw_) * kScale, o.raw_), "/"));
}

}  // namespace qm
