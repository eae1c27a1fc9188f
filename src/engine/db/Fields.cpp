/*
 * Converts between Value and Firebird message buffers laid out by statement metadata. describe
 * turns the metadata into Field records: storage type without the nullable bit, length, scale,
 * character set, offsets and name. readValue and writeValue then decode or encode one column or
 * parameter at its offset, choosing the conversion by the Field's type and scale. writeValue
 * writes only the data bytes, never the null flag. Bad kinds are rejected with SQL state 07006,
 * and overflow or truncation with an arithmetic DbError carrying codes. The to* helpers convert
 * any Value to one wanted kind for the typed reads.
 */
#include "engine/db/Fields.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace qm::db {

// The case numbers follow the order of Value's alternatives, so both must change together. Bytes
// show as uppercase hex: {0x0A, 0xFF} gives "0AFF". A timestamp shows milliseconds only when they
// are non-zero.
QString valueToText(const Value& v) {
  switch (v.index()) {
    case 0: return {};
    case 1: return std::get<QString>(v);
    case 2: return std::get<Money>(v).toString();
    case 3: return QString::number(std::get<std::int64_t>(v));
    case 4: return std::get<bool>(v) ? QStringLiteral("true") : QStringLiteral("false");
    case 5: return std::get<QDate>(v).toString(Qt::ISODate);
    case 6: {
      const QDateTime& t = std::get<QDateTime>(v);
      return t.toString(t.time().msec() ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                        : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case 7: return QString::fromLatin1(std::get<QByteArray>(v).toHex().toUpper());
  }
  return {};
}

namespace fb {

namespace {

constexpr const char* kStateBadType = "07006";  // restricted data type attribute violation

// The labels are indexed by Value's alternative index. The table holds one entry per alternative,
// in the same order.
QString kindOf(const Value& v) {
  static const char* const kinds[] = {"空值", "文本", "金额", "整数", "布尔值", "日期", "时间戳", "二进制数据"};
  return QString::fromUtf8(kinds[v.index()]);
}

// The offending value is shown through valueToText and clipped to 40 characters plus an ellipsis,
// so long text or blobs do not flood the message.
[[noreturn]] void throwMismatch(const Field& f, const Value& v) {
  QString shown = valueToText(v);
  if (shown.size() > 40) shown = shown.left(40) + QStringLiteral("…");
  throw DbError(QStringLiteral("参数 %1 (%2) 不能接受%3 \"%4\"")
                    .arg(f.name, typeName(f), kindOf(v), shown),
                0, QString::fromLatin1(kStateBadType));
}

// Used to turn a byte length into a character length for typeName and the truncation message. Only
// the low byte of the character set is compared. Unlisted sets count one byte per character.
int bytesPerChar(unsigned charSet) {
  switch (charSet & 0xFF) {
    case 3: return 3;                                 // UNICODE_FSS
    case 4: case 69: return 4;                        // UTF8, GB18030
    case 5: case 6: case 44: case 56: case 57: case 67: case 68: return 2;  // CJK double-byte
    default: return 1;
  }
}

// Text for a text parameter given a value of another kind.
QString textForParam(const Value& v) {
  // A timestamp given for a text parameter is written without milliseconds, unlike valueToText.
  // Every other kind uses its display text.
  if (const auto* t = std::get_if<QDateTime>(&v))
    return t->toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  return valueToText(v);
}

// No overflow check is made here. writeInteger rejects scales below -18 before the multiplication,
// and 10^18 still fits in int64.
std::int64_t powerOfTen(int n) {
  std::int64_t r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

// Rejects an invalid date or a year outside 1..9999 before asking the client library to encode it.
ISC_DATE encodeDate(const Field& f, const QDate& d) {
  if (!d.isValid() || d.year() < 1 || d.year() > 9999)
    throw DbError(QStringLiteral("参数 %1 的日期超出范围").arg(f.name), 0,
                  QString::fromLatin1(kStateBadType));
  return util()->encodeDate(d.year(), d.month(), d.day());
}

ISC_TIME encodeTime(const QTime& t) {
  // Firebird time fractions are ten-thousandths of a second, so milliseconds are multiplied by 10.
  // readValue divides by 10 on the way back.
  return util()->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
}

// Tries the formats in order on the trimmed text, and the first valid parse wins. A bare date
// gives midnight. No match returns an invalid QDateTime, which the callers treat as a mismatch.
QDateTime parseStamp(const QString& s) {
  for (const char* format : {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss",
                             "yyyy-MM-dd hh:mm", "yyyy-MM-dd"}) {
    const QDateTime t = QDateTime::fromString(s.trimmed(), QLatin1String(format));
    if (t.isValid()) return t;
  }
  return {};
}

// All inputs are first reduced to the column's scaled integer, and the result is then
// range-checked against the storage width.
void writeInteger(const Field& f, unsigned char* buf, const Value& v) {
  std::int64_t scaled = 0;
  if (const auto* m = std::get_if<Money>(&v)) {
    // A column with Money's own scale takes the raw value unchanged.
    if (f.scale == -Money::kDecimals) {
      scaled = m->raw();
    } else if (f.scale == 0) {
      // A scale-0 column accepts only whole amounts. Any remainder of raw by kScale is refused
      // rather than rounded.
      if (m->raw() % Money::kScale != 0)
        throw DbError(QStringLiteral("参数 %1 (%2) 只能接受整数, 不能接受 %3")
                          .arg(f.name, typeName(f), m->toString()),
                      0, QString::fromLatin1(kStateBadType));
      scaled = m->raw() / Money::kScale;
    } else {
      try {
        // Other scales are converted by Money itself. Its failure is reported as out of range.
        scaled = m->toScaled(f.scale);
      } catch (const MoneyError&) {
        throwOutOfRange(f.name);
      }
    }
  } else if (const auto* i = std::get_if<std::int64_t>(&v)) {
    // A plain integer into a scaled column is multiplied by 10^-scale, with overflow detection.
    // Example: 5 into NUMERIC(9,2), stored as INTEGER with scale -2, becomes 500.
    if (f.scale < 0) {
      if (f.scale < -18 || __builtin_mul_overflow(*i, powerOfTen(-f.scale), &scaled))
        throwOutOfRange(f.name);
    } else {
      scaled = *i;
    }
  } else if (const auto* b = std::get_if<bool>(&v)) {
    // A bool becomes 1 at the column's scale. Example: true at scale -2 becomes 100.
    scaled = (*b ? 1 : 0) * powerOfTen(f.scale < 0 ? -f.scale : 0);
  } else {
    throwMismatch(f, v);
  }
  unsigned char* p = buf + f.offset;
  // SMALLINT and INTEGER storage need the scaled value to fit 16 or 32 bits. Anything else is
  // written as 64 bits.
  if (f.type == kShort) {
    if (scaled < std::numeric_limits<std::int16_t>::min() ||
        scaled > std::numeric_limits<std::int16_t>::max())
      throwOutOfRange(f.name);
    const auto s = static_cast<std::int16_t>(scaled);
    std::memcpy(p, &s, sizeof s);
  } else if (f.type == kLong) {
    if (scaled < std::numeric_limits<std::int32_t>::min() ||
        scaled > std::numeric_limits<std::int32_t>::max())
      throwOutOfRange(f.name);
    const auto s = static_cast<std::int32_t>(scaled);
    std::memcpy(p, &s, sizeof s);
  } else {
    std::memcpy(p, &scaled, sizeof scaled);
  }
}

// The capacity is the field length in bytes. For VARCHAR the data starts after a 2-byte length
// prefix.
void writeText(const Field& f, unsigned char* buf, const Value& v) {
  const bool varying = f.type == kVarying;
  char* dst = reinterpret_cast<char*>(buf + f.offset + (varying ? 2 : 0));
  const int capacity = static_cast<int>(f.length);
  int n;
  qsizetype chars = 0;
  if (const auto* s = std::get_if<QString>(&v)) {
    // utf8Into returns -1 when the text does not fit. Only then is the character count, in code
    // points, taken for the error message.
    n = utf8Into(*s, dst, capacity);
    if (n < 0) chars = s->toUcs4().size();
  } else if (const auto* b = std::get_if<QByteArray>(&v)) {
    // Bytes are copied as they are, with no conversion, and only when they fit whole.
    n = b->size() <= capacity ? static_cast<int>(b->size()) : -1;
    if (n >= 0) std::memcpy(dst, b->constData(), n);
    chars = b->size();
  } else {
    const QString t = textForParam(v);
    n = utf8Into(t, dst, capacity);
    chars = t.size();
  }
  if (n < 0) throwTruncation(f, chars);
  // VARCHAR stores the byte count in its prefix. CHAR is padded to full length with spaces, or
  // with zero bytes for OCTETS.
  if (varying) {
    const auto len = static_cast<std::uint16_t>(n);
    std::memcpy(buf + f.offset, &len, sizeof len);
  } else {
    std::memset(dst + n, (f.charSet & 0xFF) == kCharsetOctets ? 0 : ' ', capacity - n);
  }
}

}  // namespace

// A null metadata pointer gives no fields. The status is checked once per column after all getters
// have run.
std::vector<Field> describe(Firebird::IMessageMetadata* meta, Status& st) {
  std::vector<Field> fields;
  if (!meta) return fields;
  const unsigned count = meta->getCount(st.get());
  st.check();
  fields.resize(count);
  for (unsigned i = 0; i < count; ++i) {
    Field& f = fields[i];
    // Clearing bit 0 removes the nullable flag, so the type matches the SqlType codes.
    f.type = meta->getType(st.get(), i) & ~1u;
    f.subType = meta->getSubType(st.get(), i);
    f.length = meta->getLength(st.get(), i);
    f.scale = meta->getScale(st.get(), i);
    f.charSet = meta->getCharSet(st.get(), i);
    f.offset = meta->getOffset(st.get(), i);
    f.nullOffset = meta->getNullOffset(st.get(), i);
    const char* alias = meta->getAlias(st.get(), i);
    const char* field = meta->getField(st.get(), i);
    st.check();
    // An empty alias falls back to the field name.
    f.name = QString::fromUtf8(alias && *alias ? alias : field);
  }
  return fields;
}

QString typeName(const Field& f) {
  switch (f.type) {
    case kVarying:
    case kText:
      // The length is in bytes, so it is divided by bytes per character. Example: VARCHAR of 400
      // bytes in UTF8 shows as VARCHAR(100).
      return QStringLiteral("%1(%2)")
          .arg(f.type == kText ? QLatin1String("CHAR") : QLatin1String("VARCHAR"))
          .arg(f.length / bytesPerChar(f.charSet));
    case kShort:
    case kLong:
    case kInt64: {
      // A scale of 0 with subtype 0 is a plain integer type. Subtype 2 is shown as DECIMAL, and
      // any other scaled case as NUMERIC.
      if (f.scale == 0 && f.subType == 0)
        return f.type == kShort  ? QStringLiteral("SMALLINT")
               : f.type == kLong ? QStringLiteral("INTEGER")
                                 : QStringLiteral("BIGINT");
      // The precision shown is the storage type's maximum (4, 9 or 18), not the declared one. An
      // int64 column with scale -2 shows as NUMERIC(18,2).
      const int precision = f.type == kShort ? 4 : f.type == kLong ? 9 : 18;
      return QStringLiteral("%1(%2,%3)")
          .arg(f.subType == 2 ? QLatin1String("DECIMAL") : QLatin1String("NUMERIC"))
          .arg(precision)
          .arg(-f.scale);
    }
    case kFloat: return QStringLiteral("FLOAT");
    case kDouble:
    case kDFloat: return QStringLiteral("DOUBLE PRECISION");
    case kTimestamp: return QStringLiteral("TIMESTAMP");
    case kDate: return QStringLiteral("DATE");
    case kTime: return QStringLiteral("TIME");
    case kBoolean: return QStringLiteral("BOOLEAN");
    case kBlob: return f.subType == 1 ? QStringLiteral("BLOB SUB_TYPE TEXT") : QStringLiteral("BLOB");
    case kArray: return QStringLiteral("ARRAY");
    case kNull: return QStringLiteral("NULL");
  }
  return QStringLiteral("TYPE %1").arg(f.type);
}

bool isIntegerType(unsigned type) { return type == kShort || type == kLong || type == kInt64; }

bool isTextType(unsigned type) { return type == kVarying || type == kText; }

// Reads by storage width and widens to int64.
std::int64_t integerAt(const Field& f, const unsigned char* buf) {
  switch (f.type) {
    case kShort: return scalarAt<std::int16_t>(f, buf);
    case kLong: return scalarAt<std::int32_t>(f, buf);
    default: return scalarAt<std::int64_t>(f, buf);
  }
}

// VARCHAR uses its prefix length. CHAR drops trailing space padding unless its character set is
// OCTETS, whose bytes are kept whole.
QByteArray bytesAt(const Field& f, const unsigned char* buf) {
  const char* p = reinterpret_cast<const char*>(buf + f.offset);
  if (f.type == kVarying) return QByteArray(p + 2, scalarAt<std::uint16_t>(f, buf));
  qsizetype n = f.length;
  if ((f.charSet & 0xFF) != kCharsetOctets)
    while (n > 0 && p[n - 1] == ' ') --n;
  return QByteArray(p, n);
}

// Shortest digits that round-trip. Fixed notation when plain, otherwise 'g' may choose exponent
// form.
QString doubleText(double d, bool plain) {
  return QString::number(d, plain ? 'f' : 'g', QLocale::FloatingPointShortest);
}

Value readValue(const Field& f, const unsigned char* buf) {
  switch (f.type) {
    case kVarying:
    case kText: {
      // OCTETS text reads as bytes. Other text is decoded as UTF-8, and CHAR loses its trailing
      // pad spaces.
      if ((f.charSet & 0xFF) == kCharsetOctets) return bytesAt(f, buf);
      const char* p = reinterpret_cast<const char*>(buf + f.offset);
      if (f.type == kVarying) return QString::fromUtf8(p + 2, scalarAt<std::uint16_t>(f, buf));
      qsizetype n = f.length;
      while (n > 0 && p[n - 1] == ' ') --n;
      return QString::fromUtf8(p, n);
    }
    case kShort:
    case kLong:
    case kInt64: {
      const std::int64_t raw = integerAt(f, buf);
      // Scale 0 gives int64. Money's own scale gives Money directly from the raw value. Any other
      // scale is rescaled by Money, and failure is reported as out of range.
      if (f.scale == 0) return raw;
      if (f.scale == -Money::kDecimals) return Money::fromRaw(raw);
      try {
        return Money::fromScaled(raw, f.scale);
      } catch (const MoneyError&) {
        throwOutOfRange(f.name);
      }
    }
    // Floating-point columns read as text, not as a numeric Value.
    case kFloat: return doubleText(scalarAt<float>(f, buf), false);
    case kDouble:
    case kDFloat: return doubleText(scalarAt<double>(f, buf), false);
    case kBoolean: return scalarAt<unsigned char>(f, buf) != 0;
    case kDate: {
      unsigned y, m, d;
      util()->decodeDate(scalarAt<ISC_DATE>(f, buf), &y, &m, &d);
      return QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
    }
    case kTime: {
      unsigned h, m, s, frac;
      util()->decodeTime(scalarAt<ISC_TIME>(f, buf), &h, &m, &s, &frac);
      // Fractions in ten-thousandths become milliseconds. The time is returned as text, with
      // milliseconds only when non-zero.
      const QTime t(h, m, s, frac / 10);
      return t.toString(t.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
    }
    case kTimestamp: {
      const auto ts = scalarAt<ISC_TIMESTAMP>(f, buf);
      unsigned y, mo, d, h, mi, s, frac;
      util()->decodeDate(ts.timestamp_date, &y, &mo, &d);
      util()->decodeTime(ts.timestamp_time, &h, &mi, &s, &frac);
      return QDateTime(QDate(static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d)),
                       QTime(h, mi, s, frac / 10));
    }
    case kNull: return {};
  }
  // Any type code without a case above ends here with an unsupported-type DbError.
  throw DbError(QStringLiteral("列 %1 的类型 %2 不受支持").arg(f.name, typeName(f)));
}

void writeValue(const Field& f, unsigned char* buf, const Value& v) {
  switch (f.type) {
    case kVarying:
    case kText: writeText(f, buf, v); return;
    case kShort:
    case kLong:
    case kInt64: writeInteger(f, buf, v); return;
    case kFloat:
    case kDouble:
    case kDFloat: {
      double d;
      // Money reaches a double by parsing its decimal text, and an int64 by a plain cast. Any
      // other kind is a mismatch.
      if (const auto* m = std::get_if<Money>(&v))
        d = std::strtod(m->toString().toLatin1().constData(), nullptr);
      else if (const auto* i = std::get_if<std::int64_t>(&v))
        d = static_cast<double>(*i);
      else
        throwMismatch(f, v);
      if (f.type == kFloat) {
        const auto x = static_cast<float>(d);
        std::memcpy(buf + f.offset, &x, sizeof x);
      } else {
        std::memcpy(buf + f.offset, &d, sizeof d);
      }
      return;
    }
    case kBoolean: {
      bool b;
      // Accepts a bool, or an int64 that is exactly 0 or 1. Example: 2 is refused.
      if (const auto* x = std::get_if<bool>(&v))
        b = *x;
      else if (const auto* i = std::get_if<std::int64_t>(&v); i && (*i == 0 || *i == 1))
        b = *i == 1;
      else
        throwMismatch(f, v);
      buf[f.offset] = b ? 1 : 0;
      return;
    }
    case kDate: {
      QDate d;
      // Accepts a date, the date part of a timestamp, or text parsed by parseStamp. Anything else,
      // including null, leaves the date invalid and is refused.
      if (const auto* x = std::get_if<QDate>(&v))
        d = *x;
      else if (const auto* t = std::get_if<QDateTime>(&v))
        d = t->date();
      else if (const auto* s = std::get_if<QString>(&v))
        d = parseStamp(*s).date();
      if (!d.isValid()) throwMismatch(f, v);
      const ISC_DATE x = encodeDate(f, d);
      std::memcpy(buf + f.offset, &x, sizeof x);
      return;
    }
    case kTime: {
      QTime t;
      // Text must be an ISO time and may carry milliseconds.
      if (const auto* x = std::get_if<QDateTime>(&v))
        t = x->time();
      else if (const auto* s = std::get_if<QString>(&v))
        t = QTime::fromString(s->trimmed(), Qt::ISODateWithMs);
      if (!t.isValid()) throwMismatch(f, v);
      const ISC_TIME x = encodeTime(t);
      std::memcpy(buf + f.offset, &x, sizeof x);
      return;
    }
    case kTimestamp: {
      QDateTime t;
      // A plain date becomes midnight of that day. Text goes through parseStamp.
      if (const auto* x = std::get_if<QDateTime>(&v))
        t = *x;
      else if (const auto* d = std::get_if<QDate>(&v))
        t = QDateTime(*d, QTime(0, 0));
      else if (const auto* s = std::get_if<QString>(&v))
        t = parseStamp(*s);
      if (!t.isValid()) throwMismatch(f, v);
      ISC_TIMESTAMP x;
      x.timestamp_date = encodeDate(f, t.date());
      x.timestamp_time = encodeTime(t.time());
      std::memcpy(buf + f.offset, &x, sizeof x);
      return;
    }
    case kNull: return;  // "? IS NULL": only the null flag counts
  }
  throw DbError(QStringLiteral("参数 %1 的类型 %2 不受支持").arg(f.name, typeName(f)));
}

// Null gives zero Money and an integer converts exactly. Text must parse as an amount. Money
// overflow becomes an out-of-range error, and any other kind or unparsable text is not an amount.
Money toMoney(const Value& v, const QString& what) {
  try {
    switch (v.index()) {
      case 0: return Money();
      case 2: return std::get<Money>(v);
      case 3: return Money::fromInt(std::get<std::int64_t>(v));
      case 1:
        if (auto m = Money::parse(std::get<QString>(v))) return *m;
        break;
    }
  } catch (const MoneyError&) {
    throwOutOfRange(what);
  }
  throw DbError(QStringLiteral("%1 的值 \"%2\" 不是金额").arg(what, valueToText(v)), 0,
                QString::fromLatin1(kStateBadType));
}

// Money converts only when whole: a raw value with a remainder by kScale is refused, not
// truncated. Text is trimmed and must parse completely as a 64-bit integer.
std::int64_t toInteger(const Value& v, const QString& what) {
  switch (v.index()) {
    case 0: return 0;
    case 3: return std::get<std::int64_t>(v);
    case 4: return std::get<bool>(v) ? 1 : 0;
    case 2: {
      const Money m = std::get<Money>(v);
      if (m.raw() % Money::kScale == 0) return m.raw() / Money::kScale;
      break;
    }
    case 1: {
      bool ok = false;
      const std::int64_t i = std::get<QString>(v).trimmed().toLongLong(&ok);
      if (ok) return i;
      break;
    }
  }
  throw DbError(QStringLiteral("%1 的值 \"%2\" 不是整数").arg(what, valueToText(v)), 0,
                QString::fromLatin1(kStateBadType));
}

// Text is trimmed and compared without case. "1" and "true" are true, while "", "0" and "false"
// are false. Other text is refused.
bool toBool(const Value& v, const QString& what) {
  switch (v.index()) {
    case 0: return false;
    case 4: return std::get<bool>(v);
    case 3: return std::get<std::int64_t>(v) != 0;
    case 2: return !std::get<Money>(v).isZero();
    case 1: {
      const QString s = std::get<QString>(v).trimmed().toLower();
      if (s == QLatin1String("1") || s == QLatin1String("true")) return true;
      if (s.isEmpty() || s == QLatin1String("0") || s == QLatin1String("false")) return false;
      break;
    }
  }
  throw DbError(QStringLiteral("%1 的值 \"%2\" 不是布尔值").arg(what, valueToText(v)), 0,
                QString::fromLatin1(kStateBadType));
}

// Text uses only its first ten characters as an ISO date, so a timestamp string gives its date.
// Any other kind gives an invalid date.
QDate toDate(const Value& v) {
  if (const auto* d = std::get_if<QDate>(&v)) return *d;
  if (const auto* t = std::get_if<QDateTime>(&v)) return t->date();
  if (const auto* s = std::get_if<QString>(&v))
    return QDate::fromString(s->trimmed().left(10), Qt::ISODate);
  return {};
}

// Bytes pass unchanged and text is encoded as UTF-8. Other kinds use their display text.
QByteArray toBytes(const Value& v) {
  if (const auto* b = std::get_if<QByteArray>(&v)) return *b;
  if (const auto* s = std::get_if<QString>(&v)) return s->toUtf8();
  return valueToText(v).toUtf8();
}

// Encodes UTF-16 as UTF-8 straight into the buffer and stops with -1 as soon as the next character
// would overflow. Example: U+00E9 becomes 0xC3 0xA9, and the pair D83D DE00 combines to U+1F600,
// written as four bytes.
int utf8Into(QStringView s, char* out, int capacity) {
  const char16_t* p = s.utf16();
  const qsizetype n = s.size();
  int o = 0;
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = p[i];
    if (c < 0x80) {
      if (o >= capacity) return -1;
      out[o++] = static_cast<char>(c);
      continue;
    }
    if (c < 0x800) {
      if (o + 2 > capacity) return -1;
      out[o++] = static_cast<char>(0xC0 | (c >> 6));
      out[o++] = static_cast<char>(0x80 | (c & 0x3F));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
      ++i;
      if (o + 4 > capacity) return -1;
      out[o++] = static_cast<char>(0xF0 | (c >> 18));
      out[o++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out[o++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[o++] = static_cast<char>(0x80 | (c & 0x3F));
      continue;
    }
    // An unpaired surrogate is written as U+FFFD, three bytes, instead of an invalid sequence.
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;  // a lone surrogate
    if (o + 3 > capacity) return -1;
    out[o++] = static_cast<char>(0xE0 | (c >> 12));
    out[o++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[o++] = static_cast<char>(0x80 | (c & 0x3F));
  }
  return o;
}

// The expected length is reported in characters, from bytes per character. The DbError carries
// text, a first code, an SQL state and a full code list, as errorFrom builds one.
void throwTruncation(const Field& f, qsizetype actualChars) {
  throw DbError(QStringLiteral("arithmetic exception, numeric overflow, or string truncation\n"
                               "-string right truncation\n"
                               "-expected length %1, actual %2 (%3)")
                    .arg(f.length / bytesPerChar(f.charSet))
                    .arg(actualChars)
                    .arg(f.name),
                335544321, QStringLiteral("22001"), {335544321, 335544914});
}

// Shares the first code of throwTruncation but uses SQL state 22003. what names the parameter or
// column involved.
void throwOutOfRange(const QString& what) {
  throw DbError(QStringLiteral("arithmetic exception, numeric overflow, or string truncation\n"
                               "-numeric value is out of range (%1)")
                    .arg(what),
                335544321, QStringLiteral("22003"), {335544321, 335544916});
}

}  // namespace fb
}  // namespace qm::db
