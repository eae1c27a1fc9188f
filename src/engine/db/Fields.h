#pragma once
// Fields of a Firebird message (parameters or columns) and the conversions
// between a field in a message buffer and a Value.

#include "engine/db/FbApi.h"

#include <QString>

#include <cstring>
#include <vector>

namespace qm::db::fb {

struct Field {
  unsigned type = 0;  // SqlType
  int subType = 0;
  unsigned length = 0;  // bytes in the message
  int scale = 0;
  unsigned charSet = 0;
  unsigned offset = 0;
  unsigned nullOffset = 0;
  QString name;  // column: alias (or field name); parameter: ":NAME" or "#3"
};

std::vector<Field> describe(Firebird::IMessageMetadata* meta, Status& st);
QString typeName(const Field& f);

inline bool isNullIn(const Field& f, const unsigned char* buf) {
  std::int16_t flag;
  std::memcpy(&flag, buf + f.nullOffset, sizeof flag);
  return flag != 0;
}
inline void setNullIn(const Field& f, unsigned char* buf, bool isNull) {
  const std::int16_t flag = isNull ? -1 : 0;
  std::memcpy(buf + f.nullOffset, &flag, sizeof flag);
}
template <class T>
T scalarAt(const Field& f, const unsigned char* buf) {
  T v;
  std::memcpy(&v, buf + f.offset, sizeof v);
  return v;
}

bool isIntegerType(unsigned type);  // SMALLINT, INTEGER, BIGINT of any scale
std::int64_t integerAt(const Field& f, const unsigned char* buf);
bool isTextType(unsigned type);
QByteArray bytesAt(const Field& f, const unsigned char* buf);  // text as stored (CHAR trimmed)

// The value of a non-null, non-BLOB field.
Value readValue(const Field& f, const unsigned char* buf);

// Writes v (not null) into the buffer, converted to the parameter's type.
// BLOB parameters are handled by the statement. Throws DbError.
void writeValue(const Field& f, unsigned char* buf, const Value& v);

// Typed views of a value, for Statement's typed reads: exact or DbError.
Money toMoney(const Value& v, const QString& what);
std::int64_t toInteger(const Value& v, const QString& what);
bool toBool(const Value& v, const QString& what);
QDate toDate(const Value& v);
QByteArray toBytes(const Value& v);

// The shortest decimal text of a floating-point number, without exponent
// when `plain`.
QString doubleText(double d, bool plain);

// Writes s as UTF-8 into out; returns the byte count, or -1 when more than
// `capacity` bytes would be needed.
int utf8Into(QStringView s, char* out, int capacity);

// Errors in the style of Firebird's own for the same mistakes.
[[noreturn]] void throwTruncation(const Field& f, qsizetype actualChars);
[[noreturn]] void throwOutOfRange(const QString& what);

}  // namespace qm::db::fb
