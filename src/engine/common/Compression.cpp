/*
 * Reads and writes the backup-file form (a 4-byte length, then one zlib stream) for byte arrays
 * and for files. Both paths share deflateAll and inflateAll, which pull input through a Reader and
 * push output through a Writer, so memory, file and discard variants differ only in the functions
 * passed in. File readers report progress, can be cancelled, and let a filter change each block
 * before compression. File output goes through a SafeOutputFile that is committed only after every
 * check has passed. Errors go into a local reason string and reach the caller's `error` only on
 * failure.
 */
#include "engine/common/Compression.h"

#include <zlib.h>

#include "engine/common/SafeFile.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <vector>

namespace qm {
namespace {

// Used both as the input and as the output buffer size, so progress is reported about once per MiB
// of source.
constexpr qint64 kBlock = 1 << 20;  // 1 MiB
constexpr int kHeaderSize = 4;

// A source of input blocks: bytes read, 0 at the end, -1 on failure (the
// reader has then set the error).
using Reader = std::function<qint64(char* buffer, qint64 capacity)>;
// A sink of output; false on failure (the writer has then set the error).
using Writer = std::function<bool(const char* data, qint64 length)>;

// The zlib return code, followed by zlib's own message when the stream has set one.
QString zlibReason(const z_stream& zs, int rc) {
  return QStringLiteral("zlib %1%2")
      .arg(rc)
      .arg(zs.msg ? QStringLiteral(": ") + QString::fromLatin1(zs.msg) : QString());
}

// Deflates everything the reader gives; `consumed` gets the input length.
bool deflateAll(const Reader& read, const Writer& write, qint64* consumed, QString* error) {
  // Zero-initialising leaves zalloc, zfree and opaque null, so zlib uses its default allocators.
  z_stream zs{};
  if (deflateInit(&zs, Z_BEST_COMPRESSION) != Z_OK) {
    *error = QStringLiteral("压缩失败（zlib 初始化失败）");
    return false;
  }
  std::vector<char> in(kBlock), out(kBlock);
  bool ok = true;
  int flush = Z_NO_FLUSH;
  *consumed = 0;
  // A zero-byte read switches to Z_FINISH; that last pass flushes the stream, and the loop then
  // stops.
  while (ok && flush != Z_FINISH) {
    const qint64 n = read(in.data(), kBlock);
    if (n < 0) {
      ok = false;
      break;
    }
    *consumed += n;
    flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
    zs.next_in = reinterpret_cast<Bytef*>(in.data());
    zs.avail_in = uInt(n);
    // Runs deflate until the output buffer is left with room, which means the block's input was
    // all taken (or, under Z_FINISH, the stream is complete).
    do {
      zs.next_out = reinterpret_cast<Bytef*>(out.data());
      zs.avail_out = uInt(kBlock);
      const int rc = deflate(&zs, flush);
      if (rc == Z_STREAM_ERROR) {
        *error = QStringLiteral("压缩失败（%1）").arg(zlibReason(zs, rc));
        ok = false;
        break;
      }
      // Bytes deflate produced in this pass; e.g. if 1 048 000 of the 1 048 576 bytes are still
      // free, 576 bytes go to the writer.
      const qint64 have = kBlock - zs.avail_out;
      if (have > 0 && !write(out.data(), have)) {
        ok = false;
        break;
      }
    } while (zs.avail_out == 0);
  }
  // Reached on success and on failure alike, so zlib's state is always released.
  deflateEnd(&zs);
  return ok;
}

// Inflates one zlib stream from the reader and checks that it ends, that
// nothing follows it and that exactly `expected` bytes come out.
bool inflateAll(const Reader& read, const Writer& write, qint64 expected, QString* error) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) {
    *error = QStringLiteral("解压失败（zlib 初始化失败）");
    return false;
  }
  std::vector<char> in(kBlock), out(kBlock);
  // Counted across all blocks, so the recorded length can be checked both during inflation and
  // after it.
  qint64 produced = 0;
  int rc = Z_OK;
  bool ok = true;
  auto corrupt = [&](const QString& reason) {
    *error = QStringLiteral("备份文件已损坏或不完整（%1）").arg(reason);
    ok = false;
  };
  while (ok && rc != Z_STREAM_END) {
    const qint64 n = read(in.data(), kBlock);
    if (n < 0) {
      ok = false;
      break;
    }
    // The reader ran dry before zlib reported the stream's end, so the data is cut short.
    if (n == 0) {
      corrupt(
          QStringLiteral("zlib stream truncated after %1 of %2 bytes").arg(produced).arg(expected));
      break;
    }
    zs.next_in = reinterpret_cast<Bytef*>(in.data());
    zs.avail_in = uInt(n);
    do {
      zs.next_out = reinterpret_cast<Bytef*>(out.data());
      zs.avail_out = uInt(kBlock);
      rc = inflate(&zs, Z_NO_FLUSH);
      // Z_BUF_ERROR is left out: it only means no progress was possible with the current buffers,
      // and the loop then reads more input.
      if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
        corrupt(zlibReason(zs, rc));
        break;
      }
      const qint64 have = kBlock - zs.avail_out;
      produced += have;
      // Checked before writing, so no bytes beyond the recorded length reach the writer; e.g. with
      // 10 expected, a pass that brings the total to 12 fails without writing.
      if (produced > expected) {
        corrupt(QStringLiteral("more than the recorded length %1 bytes").arg(expected));
        break;
      }
      if (have > 0 && !write(out.data(), have)) {
        ok = false;
        break;
      }
    } while (zs.avail_out == 0 && rc != Z_STREAM_END);
    // Once the stream has ended, any input left in the block, or one more byte from the reader,
    // means something follows the stream.
    if (ok && rc == Z_STREAM_END && (zs.avail_in != 0 || read(in.data(), 1) != 0))
      corrupt(QStringLiteral("data after the end of the zlib stream"));
  }
  inflateEnd(&zs);
  // Catches a stream that ends early but cleanly; e.g. a header of 100 with a stream that yields
  // 90 bytes fails here.
  if (ok && produced != expected)
    corrupt(QStringLiteral("%1 bytes instead of the recorded %2").arg(produced).arg(expected));
  return ok;
}

// Callers keep `length` at or below kMaxBackupLength, so the qint32 cast never wraps to a negative
// value.
QByteArray lengthHeader(qint64 length) {
  QByteArray header(kHeaderSize, '\0');
  qToLittleEndian<qint32>(qint32(length), header.data());
  return header;
}

// Holds `data` by reference, so the array must outlive the reader; it starts at `from` (past the
// header when inflating) and returns 0 at the end.
Reader memoryReader(const QByteArray& data, qint64 from) {
  return [&data, pos = from](char* buffer, qint64 capacity) mutable -> qint64 {
    const qint64 n = qMin(capacity, qint64(data.size()) - pos);
    std::memcpy(buffer, data.constData() + pos, size_t(n));
    pos += n;
    return n;
  };
}

// Appending to a QByteArray is treated as never failing.
Writer memoryWriter(QByteArray& out) {
  return [&out](const char* d, qint64 n) {
    out.append(d, qsizetype(n));
    return true;
  };
}

QString fileReason(const QString& path, const QFileDevice& file) {
  return QStringLiteral("%1：%2").arg(path, file.errorString());
}

// The offset is taken before the read so the filter gets the block's position in the source. The
// filter changes only the buffer, i.e. the copy being compressed. A false return from progress
// turns into a cancel error and a -1 read.
Reader fileReader(QFile& file, const QString& path, const CompressionProgress& progress,
                  QString* error, const BlockFilter& filter = {}) {
  return [&file, &path, &progress, error, filter](char* buffer, qint64 capacity) -> qint64 {
    const qint64 offset = file.pos();
    const qint64 n = file.read(buffer, capacity);
    if (n < 0) {
      *error = QStringLiteral("读取文件失败（%1）").arg(fileReason(path, file));
      return -1;
    }
    if (n > 0 && filter) filter(buffer, offset, n);
    if (n > 0 && progress && !progress(file.pos(), file.size())) {
      *error = QStringLiteral("操作已取消。");
      return -1;
    }
    return n;
  };
}

// SafeOutputFile::write fills `error` itself, so the writer only forwards its result.
Writer fileWriter(SafeOutputFile& file, QString* error) {
  return [&file, error](const char* d, qint64 n) { return file.write(d, n, error); };
}

bool fail(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

bool openOutput(SafeOutputFile& out, QString* error) {
  QString why;
  if (!out.open(&why)) return fail(error, QStringLiteral("无法创建文件（%1）").arg(why));
  return true;
}

bool finish(SafeOutputFile& out, QString* error) {
  QString why;
  if (out.commit(&why)) return true;
  return fail(error, why);
}

}  // namespace

// The result is built in a separate array and assigned only on success, so `data` stays unchanged
// on any failure; e.g. 3 bytes become the header 03 00 00 00 followed by the zlib stream.
bool CompressStream(QByteArray& data) {
  if (data.isEmpty() || data.size() > detail::kMaxBackupLength) return false;
  QByteArray result = lengthHeader(data.size());
  qint64 consumed = 0;
  QString error;
  if (!deflateAll(memoryReader(data, 0), memoryWriter(result), &consumed, &error)) return false;
  data = result;
  return true;
}

bool DecompressStream(QByteArray& data) {
  if (data.size() < kHeaderSize) return false;
  // A negative length cannot come from CompressStream, so it is refused before inflating.
  const qint32 length = qFromLittleEndian<qint32>(data.constData());
  if (length < 0) return false;
  QByteArray result;
  QString error;
  if (!inflateAll(memoryReader(data, kHeaderSize), memoryWriter(result), length, &error))
    return false;
  data = result;
  return true;
}

namespace detail {

// The source is opened and its size checked before the output is created, so a refused source
// leaves nothing at `destination`.
bool CompressFile(const QString& source, const QString& destination, QString* error,
                  const CompressionProgress& progress, qint64 maxLength,
                  const BlockFilter& filter, ExistingFile existing) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly))
    return fail(error, QStringLiteral("无法打开文件（%1）").arg(fileReason(source, in)));
  const qint64 length = in.size();
  if (length == 0) return fail(error, QStringLiteral("文件是空的，无法压缩（%1）").arg(source));
  if (length > maxLength)
    return fail(error, QStringLiteral("文件太大，无法压缩：%1 有 %2 字节，备份文件最多容纳 %3 字节"
                                      "（original length must fit a signed 32-bit integer）")
                           .arg(source)
                           .arg(length)
                           .arg(maxLength));
  SafeOutputFile out(destination, existing);
  if (!openOutput(out, error)) return false;
  QString reason;
  qint64 consumed = 0;
  // The header records the size at open time; deflateAll then reports how much it actually read.
  const QByteArray header = lengthHeader(length);
  if (!fileWriter(out, &reason)(header.constData(), header.size()) ||
      !deflateAll(fileReader(in, source, progress, &reason, filter), fileWriter(out, &reason),
                  &consumed, &reason))
    return fail(error, reason);
  // A mismatch means the file grew or shrank while it was being read; the output is not committed,
  // so `destination` is unchanged.
  if (consumed != length)
    return fail(error, QStringLiteral("文件在压缩过程中被修改（%1：%2 字节，读到 %3 字节）")
                           .arg(source)
                           .arg(length)
                           .arg(consumed));
  // Commit happens only here, after the header, the whole stream and the length check have all
  // succeeded.
  return finish(out, error);
}

}  // namespace detail

bool CompressFile(const QString& source, const QString& destination, QString* error,
                  const CompressionProgress& progress) {
  return detail::CompressFile(source, destination, error, progress, detail::kMaxBackupLength);
}

bool CompressFile(const QString& source, const QString& destination, QString* error,
                  const CompressionProgress& progress, const BlockFilter& filter,
                  ExistingFile existing) {
  return detail::CompressFile(source, destination, error, progress, detail::kMaxBackupLength,
                              filter, existing);
}

namespace {

// Opens a backup file and reads its length; false with the reason otherwise.
bool openBackup(QFile& in, const QString& source, qint32* length, QString* error) {
  // Only the header is read here; the stream itself is checked by inflateAll.
  if (!in.open(QIODevice::ReadOnly))
    return fail(error, QStringLiteral("无法打开文件（%1）").arg(fileReason(source, in)));
  char header[kHeaderSize];
  if (in.read(header, kHeaderSize) != kHeaderSize)
    return fail(
        error,
        QStringLiteral("不是有效的备份文件（%1: shorter than the 4-byte length）").arg(source));
  *length = qFromLittleEndian<qint32>(header);
  if (*length < 0)
    return fail(
        error,
        QStringLiteral("不是有效的备份文件（%1: negative length %2）").arg(source).arg(*length));
  return true;
}

}  // namespace

bool VerifyBackupFile(const QString& source, QString* error, const CompressionProgress& progress) {
  QFile in(source);
  qint32 length = 0;
  if (!openBackup(in, source, &length, error)) return false;
  QString reason;
  // Discards everything inflated, so verification runs exactly the same checks as DecompressFile
  // but writes nothing.
  const Writer discard = [](const char*, qint64) { return true; };
  if (!inflateAll(fileReader(in, source, progress, &reason), discard, length, &reason))
    return fail(error, reason);
  return true;
}

bool DecompressFile(const QString& source, const QString& destination, QString* error,
                    const CompressionProgress& progress) {
  QFile in(source);
  qint32 length = 0;
  if (!openBackup(in, source, &length, error)) return false;
  // Refuse makes decompression write only to a name that is not taken yet.
  SafeOutputFile out(destination, ExistingFile::Refuse);
  if (!openOutput(out, error)) return false;
  QString reason;
  if (!inflateAll(fileReader(in, source, progress, &reason), fileWriter(out, &reason), length,
                  &reason))
    return fail(error, reason);
  return finish(out, error);
}

}  // namespace qm
