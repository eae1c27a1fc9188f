/*
 * Builds a single-sheet .xlsx in memory. Cells are appended row by row as worksheet XML, while
 * texts go to a shared-string table and display formats to a list of number formats with one cell
 * style each. Column widths track the widest content seen in each column. save assembles the
 * worksheet, shared strings, styles, workbook and package parts, and packs them with ZipWriter as
 * deflated entries. It writes the archive through QSaveFile. Once a row or column limit is passed,
 * no more cells are kept and save refuses.
 */
#include "engine/common/XlsxSheet.h"

#include <zlib.h>

#include <QDateTime>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>

namespace qm {

namespace {

// Widths are in characters: every used column is at least kMinWidth wide, and save caps the width
// plus padding at kMaxWidth.
constexpr double kMinWidth = 4;
constexpr double kMaxWidth = 60;

const char* const kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Characters of a column as a spreadsheet counts them: wide characters take
// two.
double textWidth(const QString& text) {
  double w = 0;
  // Code points from U+2E80 up count as two: "总店A" measures 2 + 2 + 1 = 5.
  for (const QChar c : text) w += c.unicode() >= 0x2E80 ? 2 : 1;
  return w;
}

// Text for XML content and attributes; characters XML cannot hold (control
// characters other than tab and line breaks, lone surrogates) are dropped.
QByteArray xmlText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    const char16_t u = c.unicode();
    // A valid surrogate pair is copied whole, with both halves consumed; only unpaired halves
    // reach the next test.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      out += c;
      out += text.at(++i);
      continue;
    }
    // U+FFFE and U+FFFF are not XML characters.
    if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF) continue;
    if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') continue;
    switch (u) {
      case u'&':
        out += QLatin1String("&amp;");
        break;
      case u'<':
        out += QLatin1String("&lt;");
        break;
      case u'>':
        out += QLatin1String("&gt;");
        break;
      case u'"':
        out += QLatin1String("&quot;");
        break;
      // An XML parser would normalize a raw carriage return to a line feed; the character
      // reference keeps it.
      case u'\r':
        out += QLatin1String("&#13;");
        break;
      default:
        out += c;
    }
  }
  return out.toUtf8();
}

QByteArray columnName(int column) {
  QByteArray name;
  // Bijective base 26 with column 0 as A. Column 25 gives Z. Column 26 starts with n = 27, giving
  // 'A' + 0, then n = 1 gives 'A' again, so the name is AA.
  for (int n = column + 1; n > 0; n = (n - 1) / 26) name.prepend(char('A' + (n - 1) % 26));
  return name;
}

// A zip archive of deflated entries, as an .xlsx file is.
class ZipWriter {
 public:
  // Compresses `data` in one call. It then appends the local header and packed bytes to out_ and
  // the central directory record to central_. Every failure returns before either buffer is
  // touched.
  bool add(const QByteArray& name, const QByteArray& data) {
    if (data.size() >= 0xFFFFFFFFLL) return false;  // no zip64
    z_stream zs{};
    // Negative window bits give raw deflate with no zlib header or checksum, which is what zip
    // method 8 stores.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
      return false;
    // deflateBound is the worst-case output size, so a single Z_FINISH call must reach
    // Z_STREAM_END; any other result counts as failure.
    QByteArray packed(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(data.size()))),
                      Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(packed.data());
    zs.avail_out = static_cast<uInt>(packed.size());
    const int rc = deflate(&zs, Z_FINISH);
    packed.resize(static_cast<qsizetype>(zs.total_out));
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) return false;
    const quint32 crc = static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
    // Keeps every offset and size within the 32-bit fields of the plain zip format.
    if (out_.size() + packed.size() > 0xFFFFFFF0LL) return false;  // no zip64

    const auto offset = static_cast<quint32>(out_.size());
    QByteArray local;
    // 0x04034b50 is the zip local file header signature; 0x02014b50 below starts the matching
    // central directory record.
    put32(local, 0x04034b50);
    header(local, name, crc, packed.size(), data.size());
    local += name;
    out_ += local;
    out_ += packed;

    put32(central_, 0x02014b50);
    put16(central_, 20);  // made by
    header(central_, name, crc, packed.size(), data.size());
    put16(central_, 0);  // comment
    put16(central_, 0);  // disk
    put16(central_, 0);  // internal attributes
    put32(central_, 0);  // external attributes
    put32(central_, offset);
    central_ += name;
    ++entries_;
    return true;
  }

  // Appends the end-of-central-directory record to a copy: disk numbers 0, the entry count twice,
  // the directory's size and offset, and an empty comment. out_ and central_ stay unchanged.
  QByteArray finish() {
    QByteArray all = out_;
    const auto offset = static_cast<quint32>(all.size());
    all += central_;
    put32(all, 0x06054b50);
    put16(all, 0);
    put16(all, 0);
    put16(all, static_cast<quint16>(entries_));
    put16(all, static_cast<quint16>(entries_));
    put32(all, static_cast<quint32>(central_.size()));
    put32(all, offset);
    put16(all, 0);
    return all;
  }

 private:
  static void put16(QByteArray& b, quint16 v) {
    char d[2];
    qToLittleEndian(v, d);
    b.append(d, 2);
  }
  static void put32(QByteArray& b, quint32 v) {
    char d[4];
    qToLittleEndian(v, d);
    b.append(d, 4);
  }
  // The fields local and central headers share, from "version needed".
  void header(QByteArray& b, const QByteArray& name, quint32 crc, qint64 packed, qint64 size) {
    put16(b, 20);  // version needed
    put16(b, 0);   // flags
    put16(b, 8);   // deflate
    // The DOS time and date are fixed when the writer is built, and every entry shares them.
    put16(b, time_);
    put16(b, date_);
    put32(b, crc);
    put32(b, static_cast<quint32>(packed));
    put32(b, static_cast<quint32>(size));
    put16(b, static_cast<quint16>(name.size()));
    put16(b, 0);  // extra
  }

  QByteArray out_, central_;
  int entries_ = 0;
  quint16 time_ = [] {
    const QTime t = QTime::currentTime();
    // DOS time packs the hour, minute and seconds in two-second steps: 14:05:37 gives
    // (14<<11)|(5<<5)|18.
    return static_cast<quint16>((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
  }();
  quint16 date_ = [] {
    const QDate d = QDate::currentDate();
    // The year counts from 1980 in the top seven bits, followed by month and day; earlier years
    // are clamped to 1980.
    return static_cast<quint16>(((std::max(d.year(), 1980) - 1980) << 9) | (d.month() << 5) |
                                d.day());
  }();
};

}  // namespace

// Trailing dots are dropped from each ';' section: "0." becomes "0" and "#,##0.;-0." becomes
// "#,##0;-0", while "0.00" is unchanged. A blank format is General.
QString XlsxSheet::spreadsheetFormat(const QString& displayFormat) {
  if (displayFormat.trimmed().isEmpty()) return QStringLiteral("General");
  QStringList sections = displayFormat.split(QLatin1Char(';'));
  for (QString& s : sections)
    while (s.endsWith(QLatin1Char('.'))) s.chop(1);
  return sections.join(QLatin1Char(';'));
}

void XlsxSheet::addRow() {
  // The first call has nothing to flush. After that, the open row is flushed under its 1-based
  // number. A row with no written cells is left out, while the numbering still advances.
  if (rows_ > 0 && !openRow_.isEmpty())
    sheetData_ += "<row r=\"" + QByteArray::number(rows_) + "\">" + openRow_ + "</row>";
  openRow_.clear();
  // Starting a row beyond kMaxRows marks the sheet too large.
  if (rows_ >= kMaxRows) tooLarge_ = true;
  ++rows_;
  column_ = 0;
}

QByteArray XlsxSheet::cellRef() const { return columnName(column_) + QByteArray::number(rows_); }

void XlsxSheet::addCell(const QByteArray& attributes, const QByteArray& value, double width) {
  // A cell added before any addRow opens row 1.
  if (rows_ == 0) addRow();
  if (column_ >= kMaxColumns) tooLarge_ = true;
  if (tooLarge_) return;  // the save refuses; nothing more is kept
  // A null value writes no <c> element but still advances the column and counts toward its width.
  if (!value.isNull())
    openRow_ += "<c r=\"" + cellRef() + '"' + attributes + "><v>" + value + "</v></c>";
  // New columns start at kMinWidth, so an empty column keeps the minimum width.
  if (static_cast<int>(widths_.size()) <= column_) widths_.resize(column_ + 1, kMinWidth);
  widths_[column_] = std::max(widths_[column_], width);
  ++column_;
  maxColumns_ = std::max(maxColumns_, column_);
}

void XlsxSheet::addEmpty() { addCell({}, QByteArray(), 0); }

void XlsxSheet::addText(const QString& text) {
  if (text.isEmpty()) {
    addEmpty();
    return;
  }
  // Texts are cut before deduplication, so two texts that agree in their first kMaxCellText
  // characters share one entry.
  const QString cut = text.left(kMaxCellText);
  auto it = strings_.find(cut);
  if (it == strings_.end()) {
    // The position in stringList_ is the shared-string index the cell refers to. stringCount_
    // counts every use, duplicates included.
    it = strings_.insert(cut, static_cast<int>(stringList_.size()));
    stringList_ << cut;
  }
  ++stringCount_;
  addCell(" t=\"s\"", QByteArray::number(*it), textWidth(cut));
}

int XlsxSheet::styleOf(const QString& displayFormat) {
  // Style 0 is the default cell format in save's cellXfs.
  if (displayFormat.trimmed().isEmpty()) return 0;  // the spreadsheet's "General"
  const QString format = spreadsheetFormat(displayFormat);
  auto it = styles_.find(format);
  if (it == styles_.end()) {
    formats_ << format;
    // The stored index is the list size after appending, so the first format gets style 1,
    // matching xf 1 with numFmtId 164 in save.
    it = styles_.insert(format, static_cast<int>(formats_.size()));
  }
  return *it;
}

void XlsxSheet::addNumber(Money value, const QString& displayFormat) {
  const int style = styleOf(displayFormat);
  const QString shown = displayFormat.isEmpty() ? value.toString() : value.format(displayFormat);
  // The cell always holds value.toString(). The format only sets the style, and the width is
  // measured from the formatted text.
  addCell(" s=\"" + QByteArray::number(style) + '"', value.toString().toLatin1(), textWidth(shown));
}

void XlsxSheet::addInteger(std::int64_t value, const QString& displayFormat) {
  const int style = styleOf(displayFormat);
  addCell(" s=\"" + QByteArray::number(style) + '"', QByteArray::number(qlonglong(value)),
          textWidth(QString::number(qlonglong(value))));
}

bool XlsxSheet::save(const QString& fileName, const QString& sheetName, QString* error) const {
  const auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (tooLarge_)
    return fail(
        QStringLiteral("数据超过电子表格的上限（%1 行、%2 列）。").arg(kMaxRows).arg(kMaxColumns));

  QByteArray sheet = kXmlHead;
  sheet += QByteArray("<worksheet xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">";
  if (!widths_.empty()) {
    sheet += "<cols>";
    // Each column gets its own <col> element, with its width plus 2 for padding, capped at
    // kMaxWidth.
    for (size_t c = 0; c < widths_.size(); ++c)
      sheet += "<col min=\"" + QByteArray::number(qulonglong(c + 1)) + "\" max=\"" +
               QByteArray::number(qulonglong(c + 1)) + "\" width=\"" +
               QByteArray::number(std::min(widths_[c] + 2, kMaxWidth)) + "\" customWidth=\"1\"/>";
    sheet += "</cols>";
  }
  sheet += "<sheetData>" + sheetData_;
  // addRow never flushes the last row, so it is written here; sheetData_ itself is left as it is.
  if (!openRow_.isEmpty())
    sheet += "<row r=\"" + QByteArray::number(rows_) + "\">" + openRow_ + "</row>";
  sheet += "</sheetData></worksheet>";

  QByteArray strings = kXmlHead;
  strings += QByteArray("<sst xmlns=\"") + kMainNs + "\" count=\"" +
             QByteArray::number(stringCount_) + "\" uniqueCount=\"" +
             QByteArray::number(stringList_.size()) + "\">";
  for (const QString& s : stringList_) {
    // A text that starts or ends with whitespace needs xml:space="preserve", or a reader may strip
    // that whitespace.
    const bool spaced = !s.isEmpty() && (s.front().isSpace() || s.back().isSpace());
    strings += spaced ? "<si><t xml:space=\"preserve\">" : "<si><t>";
    strings += xmlText(s) + "</t></si>";
  }
  strings += "</sst>";

  QByteArray styles = kXmlHead;
  styles += QByteArray("<styleSheet xmlns=\"") + kMainNs + "\">";
  if (!formats_.isEmpty()) {
    styles += "<numFmts count=\"" + QByteArray::number(formats_.size()) + "\">";
    for (int i = 0; i < formats_.size(); ++i)
      styles += "<numFmt numFmtId=\"" + QByteArray::number(164 + i) + "\" formatCode=\"" +
                xmlText(formats_[i]) + "\"/>";
    styles += "</numFmts>";
  }
  styles +=
      "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/>"
      "</font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
      "</cellStyleXfs>";
  // The count is one default entry plus one per custom format, so a style index from styleOf is
  // its position in this list.
  styles += "<cellXfs count=\"" + QByteArray::number(formats_.size() + 1) +
            "\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
  for (int i = 0; i < formats_.size(); ++i)
    styles += "<xf numFmtId=\"" + QByteArray::number(164 + i) +
              "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
  styles +=
      "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
      "</cellStyles></styleSheet>";

  // An empty sheet name becomes Sheet1.
  const QString name = sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheetName;
  QByteArray workbook = kXmlHead;
  workbook += QByteArray("<workbook xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs +
              "\"><sheets><sheet name=\"" + xmlText(name) +
              "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

  const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  QByteArray workbookRels = kXmlHead;
  workbookRels +=
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      rel +
      "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"" +
      rel +
      "styles\" Target=\"styles.xml\"/>"
      "<Relationship Id=\"rId3\" Type=\"" +
      rel +
      "sharedStrings\" Target=\"sharedStrings.xml\"/>"
      "</Relationships>";
  QByteArray rootRels = kXmlHead;
  rootRels +=
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      rel +
      "officeDocument\" Target=\"xl/workbook.xml\"/>"
      "</Relationships>";
  const QByteArray ml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
  QByteArray types = kXmlHead;
  types +=
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
      ml +
      "sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" +
      ml +
      "worksheet+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" ContentType=\"" +
      ml +
      "styles+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" +
      ml +
      "sharedStrings+xml\"/>"
      "</Types>";

  ZipWriter zip;
  // An add fails only on a size the plain zip format cannot hold or on a zlib failure.
  if (!zip.add("[Content_Types].xml", types) || !zip.add("_rels/.rels", rootRels) ||
      !zip.add("xl/workbook.xml", workbook) ||
      !zip.add("xl/_rels/workbook.xml.rels", workbookRels) || !zip.add("xl/styles.xml", styles) ||
      !zip.add("xl/sharedStrings.xml", strings) || !zip.add("xl/worksheets/sheet1.xml", sheet))
    return fail(QStringLiteral("数据太多，无法写入一个电子表格文件。"));

  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
  // leaves an existing file intact.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return fail(QStringLiteral("无法创建文件 ") + fileName);
  const QByteArray bytes = zip.finish();
  if (file.write(bytes) != bytes.size() || !file.commit())
    return fail(QStringLiteral("写入文件失败：") + fileName);
  return true;
}

}  // namespace qm
