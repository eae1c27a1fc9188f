#pragma once
// Reading the parts of a zip file (an .xlsx workbook is one) without
// trusting what the file says about itself: the central directory is read
// within the file's size (zip64 included), and a part is unpacked as a
// stream whose output is counted, so a part that unpacks past `maxBytes`
// is refused whatever sizes its headers declare. Nothing holds more than a
// few blocks of a part in memory.
//
//   ZipReader zip(path);                                 // throws ZipError
//   if (const ZipEntry* e = zip.find("xl/workbook.xml"))
//     ZipPartStream in = zip.open(*e, 64 << 20);        // read(buf, n) ...

#include <QFile>
#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qm {

class ZipError : public std::runtime_error {
 public:
  enum class Kind {
    Unreadable,  // cannot open or read the file
    Damaged,     // no zip, truncated, bad checksum, bad deflate data
    Encrypted,   // a part is encrypted
    Unsupported, // a compression other than stored or deflate
    TooLarge,    // a part unpacks past the limit
  };
  ZipError(Kind kind, const QString& detail)
      : std::runtime_error(detail.toStdString()), kind_(kind), detail_(detail) {}
  Kind kind() const { return kind_; }
  const QString& detail() const { return detail_; }

 private:
  Kind kind_;
  QString detail_;
};

struct ZipEntry {
  QString name;
  quint16 flags = 0;
  quint16 method = 0;
  quint32 crc = 0;
  quint64 packed = 0;
  quint64 unpacked = 0;  // as declared: only a hint
  quint64 offset = 0;    // of the local header
};

class ZipPartStream;

class ZipReader {
 public:
  explicit ZipReader(const QString& path);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  const std::vector<ZipEntry>& entries() const { return entries_; }
  // Names compare without case, as the parts of an office file do.
  const ZipEntry* find(const QString& name) const;
  // A stream of the part's unpacked bytes; reading throws ZipError
  // (TooLarge once more than maxBytes came out).
  std::unique_ptr<ZipPartStream> open(const ZipEntry& entry, qint64 maxBytes) const;

 private:
  mutable QFile file_;
  std::vector<ZipEntry> entries_;
};

class ZipPartStream {
 public:
  virtual ~ZipPartStream() = default;
  // Up to `max` bytes into `buf`; 0 at the end of the part.
  virtual qint64 read(char* buf, qint64 max) = 0;
};

}  // namespace qm
