/*
 * Builds spreadsheet and zip files for import tests. writeXlsx writes ordinary workbooks from cell
 * lists through libxlsxwriter. writeZip assembles an archive by hand, so a part can carry
 * pre-deflated bytes, a declared size that differs from its real one, or a zip64 extra field.
 * xlsxParts supplies the parts of a minimal one-sheet workbook, and blanksPart a part that
 * inflates to many mebibytes of blanks from a small compressed body. Both produce ZipPart lists
 * for writeZip.
 */
#include "support/WorkbookFixtures.h"

#include <QFile>

#include <xlsxwriter.h>
#include <zlib.h>

namespace qm::test {

bool writeXlsx(const QString& path, const std::vector<SheetFixture>& sheets) {
  const QByteArray file = QFile::encodeName(path);
  // workbook_new returns null when it cannot start the workbook, and that is reported as false.
  lxw_workbook* book = workbook_new(file.constData());
  if (!book) return false;
  for (const SheetFixture& s : sheets) {
    const QByteArray name = s.name.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.constData());
    for (size_t r = 0; r < s.rows.size(); ++r) {
      const QVariantList& row = s.rows[r];
      for (int c = 0; c < row.size(); ++c) {
        const QVariant& v = row[c];
        // An invalid QVariant leaves its cell empty, so a row can skip columns.
        if (!v.isValid()) continue;
        if (v.typeId() == QMetaType::QString) {
          const QByteArray t = v.toString().toUtf8();
          worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                 t.constData(), nullptr);
        } else {
          worksheet_write_number(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                 v.toDouble(), nullptr);
        }
      }
    }
  }
  // The file is written only at close, so this result covers every write above.
  return workbook_close(book) == LXW_NO_ERROR;
}

QString fixturePath(const QString& name) {
  // An unset variable gives an empty prefix, so the path then starts at "/tests/fixtures/".
  return qEnvironmentVariable("QUILLMAR_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + name;
}

}  // namespace qm::test

namespace qm::test {

namespace {

// Takes a quint32 but writes only the low 16 bits, least significant byte first, as zip fields are
// little-endian.
void le16(QByteArray& b, quint32 v) {
  b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
void le32(QByteArray& b, quint32 v) {
  le16(b, v & 0xFFFF);
  le16(b, v >> 16);
}
void le64(QByteArray& b, quint64 v) {
  le32(b, quint32(v & 0xFFFFFFFF));
  le32(b, quint32(v >> 32));
}

QByteArray rawDeflate(const QByteArray& data) {
  z_stream z{};
  // Negative window bits give a raw deflate stream with no zlib header or trailer, which is what
  // zip entries hold.
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound sizes the buffer so the single Z_FINISH call below can finish in one pass; the
  // surplus is cut off afterwards.
  QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size()))), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.truncate(static_cast<qsizetype>(z.total_out));
  deflateEnd(&z);
  return out;
}

// Continues an open stream rather than starting one, so consecutive calls compress as one stream.
// With Z_SYNC_FLUSH the output ends on a byte boundary, so the pieces can be concatenated.
QByteArray flushed(z_stream& z, const QByteArray& data, int flush) {
  QByteArray out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  z.avail_in = static_cast<uInt>(data.size());
  char buf[1 << 16];
  do {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    deflate(&z, flush);
    out.append(buf, static_cast<qsizetype>(sizeof buf - z.avail_out));
  } while (z.avail_out == 0 || z.avail_in > 0);
  return out;
}

}  // namespace

bool writeZip(const QString& path, const std::vector<ZipPart>& parts) {
  QByteArray file, dir;
  for (const ZipPart& p : parts) {
    // A part with ready-made deflated bytes is taken as given, with its own crc and unpacked size;
    // otherwise the data is compressed and measured here.
    const QByteArray packed = p.deflated.isEmpty() ? rawDeflate(p.data) : p.deflated;
    const quint64 real = p.deflated.isEmpty() ? quint64(p.data.size()) : p.unpacked;
    const quint32 crc = p.deflated.isEmpty()
                            ? quint32(crc32(0, reinterpret_cast<const Bytef*>(p.data.constData()),
                                            static_cast<uInt>(p.data.size())))
                            : p.crc;
    // A non-negative declared size replaces the real one in the headers, so an entry can claim a
    // size its data does not have.
    const quint64 size = p.declared >= 0 ? quint64(p.declared) : real;
    const QByteArray name = p.name.toUtf8();
    QByteArray extra;
    // The extra field holds tag 1, a 16-byte length, then the two 8-byte sizes, uncompressed
    // first.
    if (p.zip64) {
      le16(extra, 0x0001);
      le16(extra, 16);
      le64(extra, size);
      le64(extra, quint64(packed.size()));
    }
    // Recorded before the local header is appended; the central entry points back to it.
    const quint32 offset = quint32(file.size());
    auto header = [&](QByteArray& b, bool central) {
      // Local and central headers share the same fields; the central one adds a version-made-by
      // word first, and after the lengths the comment length, disk number, attributes and this
      // entry's offset.
      le32(b, central ? 0x02014b50 : 0x04034b50);
      if (central) le16(b, 45);
      le16(b, p.zip64 ? 45 : 20);
      le16(b, 0x0800);  // names in UTF-8
      le16(b, 8);
      le16(b, 0);
      le16(b, 0x21);
      le32(b, crc);
      // With zip64 both 32-bit size fields are all ones, which sends a reader to the extra field
      // for the real sizes.
      le32(b, p.zip64 ? 0xFFFFFFFF : quint32(packed.size()));
      le32(b, p.zip64 ? 0xFFFFFFFF : quint32(size));
      le16(b, quint32(name.size()));
      le16(b, quint32(extra.size()));
      if (central) {
        le16(b, 0);
        le16(b, 0);
        le16(b, 0);
        le32(b, 0);
        le32(b, offset);
      }
      b += name;
      b += extra;
    };
    // The local header and data go into the file straight away, while the central entry waits in
    // dir until every part is written.
    header(file, false);
    file += packed;
    header(dir, true);
  }
  const quint32 dirAt = quint32(file.size());
  file += dir;
  // End record: zero disk numbers, the entry count twice, the directory's size and offset, and no
  // comment.
  le32(file, 0x06054b50);
  le16(file, 0);
  le16(file, 0);
  le16(file, quint32(parts.size()));
  le16(file, quint32(parts.size()));
  le32(file, quint32(dir.size()));
  le32(file, dirAt);
  le16(file, 0);
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(file) == file.size();
}

// Returns plain data parts, so writeZip compresses each one; callers can change or add parts
// before writing.
std::vector<ZipPart> xlsxParts(const QByteArray& sheetData, const QStringList& shared,
                               const QByteArray& workbookRels) {
  std::vector<ZipPart> parts;
  auto add = [&](const char* name, const QByteArray& data) {
    ZipPart p;
    p.name = QString::fromLatin1(name);
    p.data = data;
    parts.push_back(p);
  };
  const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  const QByteArray ns = "http://schemas.openxmlformats.org/";
  add("[Content_Types].xml",
      xml + "<Types xmlns=\"" + ns + "package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
            "</Types>");
  add("_rels/.rels",
      xml + "<Relationships xmlns=\"" + ns + "package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" + ns + "officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
            "</Relationships>");
  add("xl/workbook.xml",
      xml + "<workbook xmlns=\"" + ns + "spreadsheetml/2006/main\" xmlns:r=\"" + ns +
          "officeDocument/2006/relationships\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  // workbookRels is spliced in raw after rId1 and rId2, so extra relationships must use other ids.
  add("xl/_rels/workbook.xml.rels",
      xml + "<Relationships xmlns=\"" + ns + "package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" + ns + "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"" + ns + "officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>" +
          workbookRels + "</Relationships>");
  QByteArray sst = xml + "<sst xmlns=\"" + ns + "spreadsheetml/2006/main\" count=\"" +
                   QByteArray::number(shared.size()) + "\" uniqueCount=\"" +
                   QByteArray::number(shared.size()) + "\">";
  // Strings are escaped, so markup in a test string arrives as text; count and uniqueCount are
  // both the list length.
  for (const QString& s : shared) sst += "<si><t>" + s.toHtmlEscaped().toUtf8() + "</t></si>";
  add("xl/sharedStrings.xml", sst + "</sst>");
  // sheetData goes in unescaped, so the caller writes the row XML and can make it malformed on
  // purpose.
  add("xl/worksheets/sheet1.xml",
      xml + "<worksheet xmlns=\"" + ns + "spreadsheetml/2006/main\"><sheetData>" + sheetData +
          "</sheetData></worksheet>");
  return parts;
}

ZipPart blanksPart(const QString& name, const QByteArray& prefix, int mebibytes,
                   const QByteArray& suffix) {
  const QByteArray mib(1 << 20, ' ');
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  ZipPart p;
  p.name = name;
  // The prefix and the first MiB are kept; that first MiB still depends on whatever the prefix
  // left in the window.
  p.deflated = flushed(z, prefix, Z_SYNC_FLUSH) + flushed(z, mib, Z_SYNC_FLUSH);
  // Every further MiB follows 32 KiB of blanks, so one compressed MiB serves
  // for all of them.
  const QByteArray again = flushed(z, mib, Z_SYNC_FLUSH);
  // With mebibytes 3 the body is the first MiB plus two copies of again, three in all.
  for (int i = 1; i < mebibytes; ++i) p.deflated += again;
  p.deflated += flushed(z, suffix, Z_FINISH);
  deflateEnd(&z);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(prefix.constData()),
                    static_cast<uInt>(prefix.size()));
  // One CRC of a blank MiB is folded in mebibytes times with crc32_combine, so the full text is
  // never built or hashed.
  const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef*>(mib.constData()), 1u << 20);
  for (int i = 0; i < mebibytes; ++i) crc = crc32_combine(crc, blockCrc, 1 << 20);
  crc = crc32_combine(crc,
                      crc32(0, reinterpret_cast<const Bytef*>(suffix.constData()),
                            static_cast<uInt>(suffix.size())),
                      suffix.size());
  p.crc = quint32(crc);
  // With a 100-byte prefix, 3 MiB and a 10-byte suffix this gives 100 + 3145728 + 10 = 3145838
  // bytes.
  p.unpacked = quint64(prefix.size()) + (quint64(mebibytes) << 20) + quint64(suffix.size());
  return p;
}

}  // namespace qm::test
