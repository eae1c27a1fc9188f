#include "engine/common/Pinyin.h"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace qm {
namespace {

// Latin spelling of the 24 Greek letters in GBK order (row 0xA6).
constexpr const char* kGreek[24] = {"A", "B", "G", "D", "E", "Z", "E", "TH", "I",  "K",  "L",  "M",
                                    "N", "X", "O", "P", "R", "S", "T", "U",  "PH", "KH", "PS", "O"};

bool isAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isAsciiAlnum(int c) { return isAsciiLetter(c) || (c >= '0' && c <= '9'); }

char asciiUpper(int c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// The codes have always been made from the GBK bytes of a text, read one
// byte at a time, so that is what this does. A lead byte waits for the byte
// after it, which normally belongs to the same character; only the private
// use character U+F8F5 (GBK 0xFF on its own) leaves one for the next.
struct ByteReader {
  int pendingLead = -1;
  std::string out;
};

// Each text character is looked up once and cached per UTF-16 code unit.
// The cache is only an accelerator: whatever it cannot hold (a character
// outside the BMP, a lead byte waiting for the next character) is read the
// long way, by readUncached().
class InitialsTable {
 public:
  static InitialsTable& instance() {
    static InitialsTable table;
    return table;
  }

  QString initials(QStringView text, int maxLength);

 private:
  // An entry: the characters a code unit gives, packed with their count.
  static constexpr std::uint32_t kFilled = 1u << 31;
  static constexpr std::uint32_t kNeedsText = 1u << 30;  // read the whole text instead
  static constexpr int kMaxCached = 3;

  InitialsTable();
  ~InitialsTable();
  InitialsTable(const InitialsTable&) = delete;
  InitialsTable& operator=(const InitialsTable&) = delete;

  std::uint32_t fill(char16_t unit);
  QString readUncached(QStringView text, int maxLength);

  // The following run with mutex_ held: ICU converters are not thread-safe.
  void readCodePoint(UChar32 cp, ByteReader& reader);
  void readByte(unsigned char byte, ByteReader& reader);
  void readPair(unsigned char lead, unsigned char trail, std::string& out);
  UChar32 decode(unsigned char lead, unsigned char trail);
  char hanInitial(UChar32 cp);

  std::mutex mutex_;
  UConverter* gbk_ = nullptr;
  std::unique_ptr<icu::Transliterator> toLatin_;
  bool toLatinTried_ = false;
  std::array<std::atomic<std::uint32_t>, 0x10000> cache_{};
};

InitialsTable::InitialsTable() {
  UErrorCode status = U_ZERO_ERROR;
  gbk_ = ucnv_open("GBK", &status);
  if (U_SUCCESS(status)) {
    // Characters GBK cannot hold must be reported, not replaced by a byte.
    ucnv_setFromUCallBack(gbk_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setToUCallBack(gbk_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  }
  if (U_FAILURE(status)) {
    qCritical("Pinyin: ICU has no GBK converter (%s)", u_errorName(status));
    if (gbk_) ucnv_close(gbk_);
    gbk_ = nullptr;
  }
}

InitialsTable::~InitialsTable() {
  if (gbk_) ucnv_close(gbk_);
}

QString InitialsTable::initials(QStringView text, int maxLength) {
  if (maxLength <= 0 || text.isEmpty()) return {};
  const qsizetype capacity = std::min<qsizetype>(maxLength, text.size() * kMaxCached);
  QString result(capacity, Qt::Uninitialized);
  QChar* out = result.data();
  qsizetype length = 0;
  for (qsizetype i = 0; i < text.size() && length < capacity; ++i) {
    const char16_t unit = text[i].unicode();
    std::uint32_t entry = cache_[unit].load(std::memory_order_relaxed);
    if (!(entry & kFilled)) entry = fill(unit);
    if (entry & kNeedsText) return readUncached(text, maxLength);
    const int count = (entry >> 24) & 0x3;
    for (int k = 0; k < count && length < capacity; ++k) {
      out[length++] = QLatin1Char(static_cast<char>((entry >> (8 * k)) & 0xFF));
    }
  }
  result.truncate(length);
  return result;
}

std::uint32_t InitialsTable::fill(char16_t unit) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::uint32_t entry = cache_[unit].load(std::memory_order_relaxed);
  if (entry & kFilled) return entry;

  entry = kFilled;
  if (U16_IS_SURROGATE(unit)) {
    // Half of a pair needs its other half; a lone one cannot be encoded and
    // is read the long way too, which keeps that rule in one place.
    entry |= kNeedsText;
  } else {
    ByteReader reader;
    readCodePoint(unit, reader);
    if (reader.pendingLead >= 0 || reader.out.size() > std::size_t(kMaxCached)) {
      entry |= kNeedsText;
    } else {
      entry |= std::uint32_t(reader.out.size()) << 24;
      for (std::size_t k = 0; k < reader.out.size(); ++k) {
        entry |= std::uint32_t(static_cast<unsigned char>(reader.out[k])) << (8 * k);
      }
    }
  }
  // The value is self-contained, so a relaxed store is enough: a reader
  // either sees it or computes the same value again.
  cache_[unit].store(entry, std::memory_order_relaxed);
  return entry;
}

QString InitialsTable::readUncached(QStringView text, int maxLength) {
  std::lock_guard<std::mutex> lock(mutex_);
  ByteReader reader;
  for (qsizetype i = 0; i < text.size() && qsizetype(reader.out.size()) < maxLength;) {
    UChar32 cp;
    U16_NEXT(text.utf16(), i, text.size(), cp);
    readCodePoint(cp, reader);
  }
  // A lead byte left at the very end is a single-byte character that is
  // neither letter nor digit: it adds nothing.
  return QString::fromLatin1(reader.out.data(),
                             std::min<qsizetype>(maxLength, qsizetype(reader.out.size())));
}

void InitialsTable::readCodePoint(UChar32 cp, ByteReader& reader) {
  UChar units[U16_MAX_LENGTH];
  int32_t unitCount = 0;
  U16_APPEND_UNSAFE(units, unitCount, cp);
  char bytes[8];
  UErrorCode status = U_ZERO_ERROR;
  int32_t byteCount = 0;
  if (gbk_) {
    byteCount = ucnv_fromUChars(gbk_, bytes, sizeof bytes, units, unitCount, &status);
  } else if (cp < 0x80) {
    bytes[0] = static_cast<char>(cp);
    byteCount = 1;
  } else {
    status = U_UNSUPPORTED_ERROR;
  }
  if (U_FAILURE(status)) {
    // A character GBK cannot hold (emoji, rare ideographs, an unpaired
    // surrogate) has no reading; a lead byte before it stands alone.
    reader.pendingLead = -1;
    reader.out += '?';
    return;
  }
  // Some format characters (variation selectors, zero-width space) encode
  // to no bytes at all and so add nothing.
  for (int32_t k = 0; k < byteCount; ++k) readByte(static_cast<unsigned char>(bytes[k]), reader);
}

void InitialsTable::readByte(unsigned char byte, ByteReader& reader) {
  if (reader.pendingLead >= 0) {
    const auto lead = static_cast<unsigned char>(reader.pendingLead);
    reader.pendingLead = -1;
    if (byte >= 0x40) {
      readPair(lead, byte, reader.out);
      return;
    }
    // A trail byte below 0x40 makes the lead a character of its own, never
    // a letter or digit; the byte itself is read afresh.
  }
  if (byte < 0x81) {
    if (isAsciiAlnum(byte)) reader.out += asciiUpper(byte);
    return;
  }
  reader.pendingLead = byte;
}

void InitialsTable::readPair(unsigned char lead, unsigned char trail, std::string& out) {
  switch (lead) {
    case 0xA2: {
      // Numbered symbols: ⅰ, ⒈, ⑴, ①, ㈠ and Ⅰ give the number they show.
      // Below 0xA1 the row is user-defined.
      if (trail <= 0xA0) {
        out += '?';
        return;
      }
      const UChar32 cp = decode(lead, trail);
      const double number = cp < 0 ? U_NO_NUMERIC_VALUE : u_getNumericValue(cp);
      if (number >= 1 && number == std::floor(number)) out += std::to_string(int(number));
      return;
    }
    case 0xA3: {
      // Full-width ASCII keeps the case it has.
      const int c = int(trail) - 0x80;
      if (isAsciiAlnum(c)) out += static_cast<char>(c);
      return;
    }
    case 0xA6:
      if (trail >= 0xA1 && trail <= 0xB8) {
        out += kGreek[trail - 0xA1];
      } else if (trail >= 0xC1 && trail <= 0xD8) {
        out += kGreek[trail - 0xC1];
      }
      return;
    default:
      out += hanInitial(decode(lead, trail));
      return;
  }
}

UChar32 InitialsTable::decode(unsigned char lead, unsigned char trail) {
  if (!gbk_) return -1;
  const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  UChar units[4];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t count = ucnv_toUChars(gbk_, units, 4, bytes, 2, &status);
  if (U_FAILURE(status) || count <= 0) return -1;
  UChar32 cp;
  int32_t i = 0;
  U16_NEXT(units, i, count, cp);
  return i == count ? cp : -1;
}

char InitialsTable::hanInitial(UChar32 cp) {
  // Only ideographs have a pinyin reading; ICU would also spell symbols
  // such as ㎏ or ㊣ and the pinyin letters ā, é, which must stay "?".
  UErrorCode status = U_ZERO_ERROR;
  if (cp < 0 || uscript_getScript(cp, &status) != USCRIPT_HAN) return '?';
  if (!toLatinTried_) {
    toLatinTried_ = true;
    status = U_ZERO_ERROR;
    toLatin_.reset(
        icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) {
      qCritical("Pinyin: ICU has no Han-Latin transliterator (%s)", u_errorName(status));
      toLatin_.reset();
    }
  }
  if (!toLatin_) return '?';
  icu::UnicodeString reading(cp);
  toLatin_->transliterate(reading);
  // An ideograph ICU has no reading for comes back unchanged.
  const int first = reading.isEmpty() ? 0 : reading.charAt(0);
  return isAsciiLetter(first) ? asciiUpper(first) : '?';
}

}  // namespace

QString PinyinInitials(const QString& text, int maxLength) {
  return InitialsTable::instance().initials(text, maxLength);
}

}  // namespace qm
