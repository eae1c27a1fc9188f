/*
 * Opens a zip file by finding the end record in the file's last 22 + 65535 bytes, following the
 * zip64 locator when a count, size or offset field is full. The central directory is then read
 * into entries_, with each size and offset checked against the file's size. open checks an entry's
 * flags, method and declared size, reads the local header to find where the data starts, and
 * returns a PartStream that seeks the shared QFile before each block it reads. PartStream copies
 * stored data or inflates raw deflate data, counts its output against maxBytes and checks the
 * CRC-32 when the part ends. Failures throw ZipError.
 */
#include "engine/common/ZipReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

constexpr quint32 kEndSig = 0x06054b50;
constexpr quint32 kEnd64Sig = 0x06064b50;
constexpr quint32 kLocator64Sig = 0x07064b50;
constexpr quint32 kCentralSig = 0x02014b50;
constexpr quint32 kLocalSig = 0x04034b50;
// A directory this large or with this many parts is no office file.
constexpr quint64 kMaxDirectoryBytes = 64ull << 20;
constexpr quint64 kMaxEntries = 200000;

// Little-endian reads; callers make sure the bytes lie inside their buffer.
quint16 u16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
quint32 u32(const uchar* p) { return quint32(u16(p)) | (quint32(u16(p + 2)) << 16); }
quint64 u64(const uchar* p) { return quint64(u32(p)) | (quint64(u32(p + 4)) << 32); }

[[noreturn]] void damaged(const QString& why) { throw ZipError(ZipError::Kind::Damaged, why); }

// A failed seek or a short read counts as damage, so each caller gets exactly n bytes or an
// exception.
QByteArray readAt(QFile& f, quint64 at, qint64 n) {
  if (!f.seek(static_cast<qint64>(at))) damaged(QStringLiteral("seek past the end"));
  QByteArray b = f.read(n);
  if (b.size() != n) damaged(QStringLiteral("truncated"));
  return b;
}

class PartStream : public ZipPartStream {
 public:
  PartStream(QFile& file, const ZipEntry& e, quint64 dataAt, qint64 maxBytes)
      : file_(file), entry_(e), at_(dataAt), left_(e.packed), max_(maxBytes) {
    // Zip parts carry no zlib header, so the negative window bits select raw deflate. zOpen_
    // records that inflateEnd is owed in the destructor.
    if (e.method == 8) {
      std::memset(&z_, 0, sizeof z_);
      if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) damaged(QStringLiteral("inflate"));
      zOpen_ = true;
    }
  }
  ~PartStream() override {
    if (zOpen_) inflateEnd(&z_);
  }

  qint64 read(char* buf, qint64 max) override {
    if (done_ || max <= 0) return 0;
    qint64 n = entry_.method == 8 ? inflateSome(buf, max) : copySome(buf, max);
    out_ += n;
    // The limit applies to the bytes actually produced, so a part whose header understates its
    // size is still stopped. Example: with maxBytes 100, reads of 64 and 64 bytes throw on the
    // second, when out_ reaches 128.
    if (out_ > max_)
      throw ZipError(ZipError::Kind::TooLarge, entry_.name);
    crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(buf), static_cast<uInt>(n));
    // The first read that returns 0 ends the part and compares the CRC of all bytes handed out
    // with the directory's value.
    if (n == 0) {
      done_ = true;
      if (crc_ != entry_.crc) damaged(QStringLiteral("checksum of %1").arg(entry_.name));
    }
    return n;
  }

 private:
  qint64 copySome(char* buf, qint64 max) {
    const qint64 n = static_cast<qint64>(std::min<quint64>(left_, static_cast<quint64>(max)));
    if (n == 0) return 0;
    const QByteArray b = readAt(file_, at_, n);
    std::memcpy(buf, b.constData(), static_cast<size_t>(n));
    at_ += static_cast<quint64>(n);
    left_ -= static_cast<quint64>(n);
    return n;
  }

  qint64 inflateSome(char* buf, qint64 max) {
    if (ended_) return 0;
    z_.next_out = reinterpret_cast<Bytef*>(buf);
    // Output per call is capped at 1 MiB so that it fits zlib's uInt.
    z_.avail_out = static_cast<uInt>(std::min<qint64>(max, 1 << 20));
    const uInt want = z_.avail_out;
    // Loops until inflate produces at least one byte or the stream ends, so a return of 0 means
    // only the end of the part.
    while (z_.avail_out == want) {
      if (z_.avail_in == 0 && left_ > 0) {
        // Input is refilled in blocks the size of in_ (64 KiB), and only once zlib has used up the
        // previous block.
        const qint64 n = static_cast<qint64>(std::min<quint64>(left_, sizeof in_));
        const QByteArray b = readAt(file_, at_, n);
        std::memcpy(in_, b.constData(), static_cast<size_t>(n));
        at_ += static_cast<quint64>(n);
        left_ -= static_cast<quint64>(n);
        z_.next_in = reinterpret_cast<Bytef*>(in_);
        z_.avail_in = static_cast<uInt>(n);
      }
      const int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        ended_ = true;
        break;
      }
      // Z_BUF_ERROR is allowed only while zlib needs more input and packed bytes remain to be
      // read.
      if (rc != Z_OK && !(rc == Z_BUF_ERROR && z_.avail_in == 0 && left_ > 0))
        damaged(QStringLiteral("deflate data of %1").arg(entry_.name));
      // All packed bytes are used, nothing came out and no stream end was seen: the data is cut
      // short.
      if (z_.avail_in == 0 && left_ == 0 && z_.avail_out == want)
        damaged(QStringLiteral("deflate data of %1 ends early").arg(entry_.name));
    }
    return static_cast<qint64>(want - z_.avail_out);
  }

  QFile& file_;
  ZipEntry entry_;
  quint64 at_;
  quint64 left_;
  qint64 max_;
  qint64 out_ = 0;
  uLong crc_ = crc32(0, nullptr, 0);
  bool done_ = false;
  bool ended_ = false;
  bool zOpen_ = false;
  z_stream z_{};
  char in_[64 * 1024];
};

}  // namespace

ZipReader::ZipReader(const QString& path) : file_(path) {
  if (!file_.open(QIODevice::ReadOnly))
    throw ZipError(ZipError::Kind::Unreadable, file_.errorString());
  const quint64 size = static_cast<quint64>(file_.size());
  if (size < 22) damaged(QStringLiteral("too short"));
  // The end record lies within the last 22 + 65535 bytes.
  const quint64 tail = std::min<quint64>(size, 22 + 0xFFFF);
  const QByteArray t = readAt(file_, size - tail, static_cast<qint64>(tail));
  const uchar* p = reinterpret_cast<const uchar*>(t.constData());
  qint64 end = -1;
  for (qint64 i = static_cast<qint64>(tail) - 22; i >= 0; --i)
    if (u32(p + i) == kEndSig) {
      end = i;
      break;
    }
  if (end < 0) damaged(QStringLiteral("no central directory"));
  const uchar* e = p + end;
  // Within the end record, the entry count is at offset 10, the directory size at 12 and the
  // directory offset at 16.
  quint64 count = u16(e + 10);
  quint64 dirSize = u32(e + 12);
  quint64 dirAt = u32(e + 16);
  const quint64 endAt = size - tail + static_cast<quint64>(end);
  // A full field means the real value is in the zip64 end record, whose locator takes the 20 bytes
  // just before the end record.
  if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirAt == 0xFFFFFFFF) {
    if (endAt < 20) damaged(QStringLiteral("zip64 locator"));
    const QByteArray loc = readAt(file_, endAt - 20, 20);
    const uchar* l = reinterpret_cast<const uchar*>(loc.constData());
    if (u32(l) != kLocator64Sig) damaged(QStringLiteral("zip64 locator"));
    const quint64 at64 = u64(l + 8);
    if (at64 > size - 56) damaged(QStringLiteral("zip64 end record"));
    const QByteArray r = readAt(file_, at64, 56);
    const uchar* z = reinterpret_cast<const uchar*>(r.constData());
    if (u32(z) != kEnd64Sig) damaged(QStringLiteral("zip64 end record"));
    // In the zip64 end record, the count, size and offset are at 32, 40 and 48.
    count = u64(z + 32);
    dirSize = u64(z + 40);
    dirAt = u64(z + 48);
  }
  // Testing dirAt > size first lets size - dirAt be computed without wrapping, so dirAt + dirSize
  // is never formed.
  if (dirSize > kMaxDirectoryBytes || count > kMaxEntries || dirAt > size ||
      dirSize > size - dirAt)
    damaged(QStringLiteral("central directory out of the file"));
  const QByteArray dir = readAt(file_, dirAt, static_cast<qint64>(dirSize));
  const uchar* d = reinterpret_cast<const uchar*>(dir.constData());
  const quint64 n = dirSize;
  quint64 at = 0;
  // Each central header has 46 fixed bytes followed by the name, the extra field and the comment;
  // `at` advances by their sum after a bounds check.
  for (quint64 i = 0; i < count; ++i) {
    if (at + 46 > n || u32(d + at) != kCentralSig) damaged(QStringLiteral("central directory"));
    const uchar* c = d + at;
    ZipEntry z;
    z.flags = u16(c + 8);
    z.method = u16(c + 10);
    z.crc = u32(c + 16);
    z.packed = u32(c + 20);
    z.unpacked = u32(c + 24);
    const quint16 nameLen = u16(c + 28), extraLen = u16(c + 30), commentLen = u16(c + 32);
    z.offset = u32(c + 42);
    if (at + 46 + nameLen + extraLen + commentLen > n) damaged(QStringLiteral("central directory"));
    z.name = QString::fromUtf8(reinterpret_cast<const char*>(c + 46), nameLen);
    // zip64 sizes and offset, each present only when its field above is full
    const uchar* x = c + 46 + nameLen;
    // The extra field is a list of records of id, length and data; a record that runs past the
    // field ends the scan.
    for (quint32 k = 0; k + 4 <= extraLen;) {
      const quint16 id = u16(x + k), len = u16(x + k + 2);
      if (k + 4 + len > extraLen) break;
      if (id == 0x0001) {
        const uchar* v = x + k + 4;
        quint32 used = 0;
        // Takes the next 8 bytes only for a field that was 0xFFFFFFFF, in the order unpacked,
        // packed, offset. If only the offset is full, the first 8 bytes are the offset.
        auto take = [&](quint64& field) {
          if (field != 0xFFFFFFFF) return;
          if (used + 8 > len) damaged(QStringLiteral("zip64 field"));
          field = u64(v + used);
          used += 8;
        };
        take(z.unpacked);
        take(z.packed);
        take(z.offset);
      }
      k += 4 + len;
    }
    if (z.offset > size || z.packed > size) damaged(QStringLiteral("part out of the file"));
    entries_.push_back(z);
    at += 46 + nameLen + extraLen + commentLen;
  }
}

ZipReader::~ZipReader() = default;

// A linear search without regard to case; among duplicate names, the first one wins.
const ZipEntry* ZipReader::find(const QString& name) const {
  for (const ZipEntry& e : entries_)
    if (e.name.compare(name, Qt::CaseInsensitive) == 0) return &e;
  return nullptr;
}

std::unique_ptr<ZipPartStream> ZipReader::open(const ZipEntry& entry, qint64 maxBytes) const {
  // Flag bit 0 marks an encrypted part.
  if (entry.flags & 0x1) throw ZipError(ZipError::Kind::Encrypted, entry.name);
  if (entry.method != 0 && entry.method != 8)
    throw ZipError(ZipError::Kind::Unsupported, entry.name);
  // The declared size only lets a part be refused early; PartStream enforces the limit again on
  // the real output.
  if (entry.unpacked > static_cast<quint64>(maxBytes))
    throw ZipError(ZipError::Kind::TooLarge, entry.name);
  const QByteArray h = readAt(file_, entry.offset, 30);
  const uchar* p = reinterpret_cast<const uchar*>(h.constData());
  if (u32(p) != kLocalSig) damaged(QStringLiteral("local header of %1").arg(entry.name));
  // The local header is 30 bytes, with its own name length at 26 and extra length at 28. The data
  // start is computed from these, not from the central directory's lengths.
  const quint64 dataAt = entry.offset + 30 + u16(p + 26) + u16(p + 28);
  if (dataAt > static_cast<quint64>(file_.size()) ||
      entry.packed > static_cast<quint64>(file_.size()) - dataAt)
    damaged(QStringLiteral("part %1 out of the file").arg(entry.name));
  // The stream holds a reference to file_, so it must not outlive this ZipReader; all streams
  // share the one file and seek before each read.
  return std::make_unique<PartStream>(file_, entry, dataAt, maxBytes);
}

}  // namespace qm
