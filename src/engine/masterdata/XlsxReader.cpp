/*
 * Streams an .xlsx package and passes each worksheet's cells that have a value, row by row, to an
 * XlsxSink. Reader::run follows the relationship files: the root .rels names the workbook part,
 * and the workbook's .rels maps sheet ids to worksheet parts and points to the shared strings and
 * styles parts. Those two parts are read in full before any sheet, so cells can resolve string
 * indexes and date formats. Every part is opened through Part, which bounds its unpacked size by
 * maxPartBytes and feeds an XmlPull parser. readXlsx turns zip, XML and memory failures into
 * WorkbookError messages that name the file.
 */
#include "engine/masterdata/XlsxReader.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/common/XmlPull.h"
#include "engine/common/ZipReader.h"

namespace qm::masterdata::detail {

namespace {

constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

const QString kDamaged = QStringLiteral("无法读取EXCEL文件“%1”：文件已损坏（%2）。");
const QString kTooLarge = QStringLiteral(
    "EXCEL文件“%1”中的“%2”解压后超过了%3 MB，不能读取。请检查文件，或把数据分成几个文件导入。");
const QString kEncrypted = QStringLiteral("EXCEL文件“%1”的内容已加密，请在EXCEL中取消密码后另存，再导入。");
const QString kUnsupported =
    QStringLiteral("EXCEL文件“%1”使用了不支持的压缩方式，请在EXCEL中另存为.xlsx后再导入。");
const QString kNoWorkbook =
    QStringLiteral("文件“%1”不是EXCEL工作簿：其中没有工作簿数据（可能是其他程序的文档）。");

// Couples an unpacked zip entry stream with a pull parser that reads from it. The stream is
// declared first, so it exists when the parser's read callback is built and is destroyed after the
// parser.
class Part {
 public:
  Part(const ZipReader& zip, const ZipEntry& e, qint64 max)
      : stream_(zip.open(e, max)),
        xml_([this](char* buf, qint64 n) { return stream_->read(buf, n); }) {}
  XmlPull& xml() { return xml_; }

 private:
  std::unique_ptr<ZipPartStream> stream_;
  XmlPull xml_;
};

// "xl/worksheets/../sharedStrings.xml" -> "xl/sharedStrings.xml"
QString resolvePath(const QString& baseDir, const QString& target) {
  // Backslashes become slashes. A leading slash means a path from the package root; otherwise
  // target is relative to baseDir, which must end in a slash or be empty. "." segments vanish, and
  // ".." drops the previous segment but never climbs above the root.
  QString t = target;
  t.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString joined = t.startsWith(QLatin1Char('/')) ? t.mid(1) : baseDir + t;
  QStringList out;
  for (const QString& seg : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (seg == QLatin1String(".")) continue;
    if (seg == QLatin1String("..")) {
      if (!out.isEmpty()) out.removeLast();
      continue;
    }
    out << seg;
  }
  return out.join(QLatin1Char('/'));
}

// Keeps the trailing slash, so "xl/workbook.xml" gives "xl/", ready to be used as a prefix. A name
// with no slash gives an empty string.
QString dirOf(const QString& path) {
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : path.left(slash + 1);
}

struct Relationship {
  QString type;  // the last segment of the type: "worksheet", "sharedStrings"
  QString target;
};

// "_x000D_" and the like: characters a spreadsheet application escapes.
QString unescapeOoxml(QString s) {
  // Strings without "_x" skip the regular expression entirely.
  if (!s.contains(QLatin1String("_x"))) return s;
  static const QRegularExpression esc(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
  QString out;
  qsizetype last = 0;
  auto it = esc.globalMatch(s);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(s).mid(last, m.capturedStart() - last);
    // Each match becomes the single UTF-16 code unit with that hex value, and the text between
    // matches is copied unchanged. For example, "A_x000D_B" gives A, code unit 0x000D, then B.
    out += QChar(static_cast<char16_t>(m.captured(1).toUShort(nullptr, 16)));
    last = m.capturedEnd();
  }
  out += QStringView(s).mid(last);
  return out;
}

// Whether a number format shows a date or a time.
bool isDateFormat(int id, const QString& code) {
  // Built-in format ids in these ranges count as dates without looking at any code.
  if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
      (id >= 50 && id <= 58))
    return true;
  if (code.isEmpty()) return false;
  // Only the first section of a custom code, before any ';', is examined.
  QString c = code.section(QLatin1Char(';'), 0, 0);
  static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|\\\\.|\\[[^\\]]*\\]"));
  // Quoted literals, backslash-escaped characters and bracketed sections are removed first, so a
  // letter inside quotes does not turn a number format into a date.
  c.remove(quoted);
  for (QChar ch : c) {
    const char16_t u = QChar::toLower(ch.unicode());
    // Any remaining y, m, d, h or s, in either case, marks a date or time format. For example,
    // "0.00" is not a date and "yyyy/m/d" is.
    if (u == u'y' || u == u'm' || u == u'd' || u == u'h' || u == u's') return true;
  }
  return false;
}

// Holds the state of one .xlsx read: the shared strings and the per-style date flags that cellOf
// consults, plus the workbook's date1904 flag. run reads the workbook part first, so the sheet
// list and date1904_ are known before any sheet. The sink is kept by reference and must outlive
// the Reader.
class Reader {
 public:
  Reader(const QString& path, qint64 maxPart, const XlsxSink& sink)
      : file_(QFileInfo(path).fileName()), max_(maxPart), sink_(sink), zip_(path) {}

  void run() {
    const QString book = officeDocument();
    const ZipEntry* bookEntry = zip_.find(book);
    // Fails with the not-a-workbook message when the part named by the root .rels, or the default
    // path, is absent from the zip.
    if (!bookEntry) throw WorkbookError(kNoWorkbook.arg(file_));
    const QString bookDir = dirOf(book);
    const QHash<QString, Relationship> rels = relationships(bookDir, book);
    struct SheetRef {
      QString name, path;
    };
    std::vector<SheetRef> sheets;
    {
      Part p(zip_, *bookEntry, max_);
      XmlPull& x = p.xml();
      for (XmlPull::Token t; (t = x.next()) != XmlPull::Token::Eof;) {
        if (t != XmlPull::Token::Start) continue;
        if (x.name() == "workbookPr") {
          const QByteArray v = x.attribute("date1904");
          // Only "1" or "true" selects the 1904 system. Any other value, or no workbookPr at all,
          // keeps the default base.
          date1904_ = v == "1" || v == "true";
        } else if (x.name() == "sheet") {
          // A sheet id with no relationship gives a default Relationship with an empty type, and
          // that sheet is skipped like a chart sheet.
          const Relationship r = rels.value(QString::fromUtf8(x.attribute("id")));
          if (r.type != QLatin1String("worksheet")) continue;  // chart sheets hold no cells
          sheets.push_back({QString::fromUtf8(x.attribute("name")), r.target});
        }
      }
    }
    // Hash order is arbitrary, which does not matter because the shared strings and the styles are
    // independent of each other. Both are loaded before the first sheet is read.
    for (const Relationship& r : rels) {
      if (r.type == QLatin1String("sharedStrings")) readSharedStrings(r.target);
      if (r.type == QLatin1String("styles")) readStyles(r.target);
    }
    for (const SheetRef& s : sheets) {
      sink_.beginSheet(s.name);
      // A sheet whose part is missing still reaches the sink, as a named sheet with no rows.
      if (const ZipEntry* e = zip_.find(s.path)) readSheet(*e);
    }
  }

 private:
  // The workbook part is the target of the root relationship whose Type ends in /officeDocument.
  // Without a root .rels, or without such a relationship, xl/workbook.xml is assumed.
  QString officeDocument() {
    const ZipEntry* e = zip_.find(QStringLiteral("_rels/.rels"));
    if (e) {
      Part p(zip_, *e, max_);
      XmlPull& x = p.xml();
      for (XmlPull::Token t; (t = x.next()) != XmlPull::Token::Eof;)
        if (t == XmlPull::Token::Start && x.name() == "Relationship" &&
            x.attribute("Type").endsWith("/officeDocument"))
          return resolvePath(QString(), QString::fromUtf8(x.attribute("Target")));
    }
    return QStringLiteral("xl/workbook.xml");
  }

  QHash<QString, Relationship> relationships(const QString& dir, const QString& part) {
    QHash<QString, Relationship> out;
    const ZipEntry* e =
        zip_.find(dir + QStringLiteral("_rels/") + part.mid(dir.size()) + QStringLiteral(".rels"));
    if (!e) return out;
    Part p(zip_, *e, max_);
    XmlPull& x = p.xml();
    for (XmlPull::Token t; (t = x.next()) != XmlPull::Token::Eof;) {
      if (t != XmlPull::Token::Start || x.name() != "Relationship") continue;
      // External targets point outside the package and are not parts to open.
      if (x.attribute("TargetMode") == "External") continue;
      // Only the last segment of the Type URI is kept, for example "worksheet". Entries are keyed
      // by Id, and a repeated Id replaces the earlier entry.
      const QString type = QString::fromUtf8(x.attribute("Type")).section(QLatin1Char('/'), -1);
      out.insert(QString::fromUtf8(x.attribute("Id")),
                 {type, resolvePath(dir, QString::fromUtf8(x.attribute("Target")))});
    }
    return out;
  }

  // The text of a string item (<si>, <is>): its <t> runs, without the
  // phonetic runs (<rPh>) that East Asian files carry.
  QString stringItem(XmlPull& x, const QByteArray& end) {
    QByteArray text;
    int phonetic = 0;
    bool inT = false;
    // Must be called right after the Start tag of the element named end, and reads up to its End.
    // setKeepText asks the parser to keep text only inside a <t>. Running out of input first
    // throws XmlError.
    for (;;) {
      const XmlPull::Token t = x.next();
      if (t == XmlPull::Token::Eof) throw XmlError("string item");
      if (t == XmlPull::Token::Start) {
        if (x.name() == "rPh") ++phonetic;
        // inT turns on only outside any phonetic run, so a <t> inside <rPh> contributes nothing.
        if (x.name() == "t") inT = phonetic == 0;
        x.setKeepText(inT);
      } else if (t == XmlPull::Token::End) {
        if (x.name() == "rPh") --phonetic;
        if (x.name() == "t") inT = false;
        x.setKeepText(false);
        if (x.name() == end) break;
      } else if (t == XmlPull::Token::Text && inT) {
        text += x.text();
      }
    }
    // The runs are joined first, then escapes are undone.
    return unescapeOoxml(QString::fromUtf8(text));
  }

  void readSharedStrings(const QString& path) {
    const ZipEntry* e = zip_.find(path);
    if (!e) return;
    Part p(zip_, *e, max_);
    XmlPull& x = p.xml();
    for (XmlPull::Token t; (t = x.next()) != XmlPull::Token::Eof;)
      if (t == XmlPull::Token::Start && x.name() == "si") shared_.push_back(stringItem(x, "si"));
  }

  // Builds dateXf_, one flag per <xf> inside <cellXfs> in document order, so a cell's s attribute
  // indexes it directly. Custom codes are looked up as each xf is met, so a <numFmt> counts only
  // when it comes earlier in the part.
  void readStyles(const QString& path) {
    const ZipEntry* e = zip_.find(path);
    if (!e) return;
    Part p(zip_, *e, max_);
    XmlPull& x = p.xml();
    QHash<int, QString> codes;
    bool inCellXfs = false;
    for (XmlPull::Token t; (t = x.next()) != XmlPull::Token::Eof;) {
      // The End of cellXfs is checked before the Start filter, so <xf> elements outside <cellXfs>,
      // such as those in <cellStyleXfs>, are not counted.
      if (t == XmlPull::Token::End && x.name() == "cellXfs") inCellXfs = false;
      if (t != XmlPull::Token::Start) continue;
      if (x.name() == "numFmt")
        codes.insert(x.attribute("numFmtId").toInt(), QString::fromUtf8(x.attribute("formatCode")));
      else if (x.name() == "cellXfs")
        inCellXfs = true;
      else if (inCellXfs && x.name() == "xf") {
        const int id = x.attribute("numFmtId").toInt();
        dateXf_.push_back(isDateFormat(id, codes.value(id)));
      }
    }
  }

  // "AB12" -> column 27 (0-based) and row 12; -1 when absent or malformed.
  static void parseRef(const QByteArray& r, int* col, int* row) {
    int c = 0, i = 0;
    while (i < r.size() && r[i] >= 'A' && r[i] <= 'Z' && c <= kMaxColumns) c = c * 26 + (r[i++] - 'A' + 1);
    int n = 0;
    bool digits = false;
    while (i < r.size() && r[i] >= '0' && r[i] <= '9' && n <= kMaxRows) {
      n = n * 10 + (r[i++] - '0');
      digits = true;
    }
    *col = c > 0 ? c - 1 : -1;
    *row = digits ? n : -1;
  }

  // The integer part counts days from the base date of the workbook's date system. The fraction
  // becomes seconds, rounded to the nearest second. Example: serial 1.25 gives the day after the
  // base, with time 06:00:00.
  QString dateText(double serial) const {
    const double day = std::floor(serial);
    const QDate base = date1904_ ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const QDate d = base.addDays(static_cast<qint64>(day));
    const int secs = static_cast<int>(std::lround((serial - day) * 86400.0));
    if (secs == 0) return d.toString(QStringLiteral("yyyy-MM-dd"));
    // A fraction that rounds up to a full day moves to the next date, with no time shown.
    if (secs >= 86400) return d.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           QTime(0, 0).addSecs(secs).toString(QStringLiteral("hh:mm:ss"));
  }

  // Chooses the kind from the t attribute in this order: inline string, shared-string index,
  // formula string, boolean, error, ISO date, then number. A number becomes a Date only when its
  // style is flagged as a date and the value lies in the accepted range. An empty value, or a
  // shared-string index that is missing or out of range, gives an Empty cell.
  WorkbookCell cellOf(const QByteArray& type, int xf, const QByteArray& v, bool haveInline,
                      const QString& inlineText) const {
    if (type == "inlineStr") return {CellKind::Text, inlineText};
    // An <is> element is taken as inline text even when there is no t attribute.
    if (haveInline && type.isEmpty()) return {CellKind::Text, inlineText};
    if (v.isEmpty()) return {};
    if (type == "s") {
      bool ok = false;
      const qsizetype i = v.trimmed().toLongLong(&ok);
      if (!ok || i < 0 || i >= static_cast<qsizetype>(shared_.size())) return {};
      return {CellKind::Text, shared_[static_cast<size_t>(i)]};
    }
    if (type == "str") return {CellKind::Text, unescapeOoxml(QString::fromUtf8(v))};
    // Booleans become "TRUE" or "FALSE", and only "1" counts as true.
    if (type == "b") return {CellKind::Text, v.trimmed() == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
    if (type == "e") return {};  // an error value (#N/A, #REF!) is no value
    if (type == "d") {
      const QString t = QString::fromUtf8(v.trimmed()).replace(QLatin1Char('T'), QLatin1Char(' '));
      // The ISO 'T' separator becomes a space, and a midnight time is cut off to leave the date
      // alone.
      return {CellKind::Date, t.endsWith(QLatin1String(" 00:00:00")) ? t.left(10) : t};
    }
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    // A value that does not parse as a number is kept as text rather than lost.
    if (!ok) return {CellKind::Text, QString::fromUtf8(v)};
    // The style index must fall within dateXf_. Without a styles part dateXf_ is empty, so every
    // number stays a Number.
    if (xf >= 0 && xf < static_cast<int>(dateXf_.size()) && dateXf_[static_cast<size_t>(xf)] &&
        d >= 0 && d < 2958466)
      return {CellKind::Date, dateText(d)};
    return {CellKind::Number, numberText(d)};
  }

  // Gathers the cells of the current row and hands them to the sink when a new row starts, when a
  // cell names another row, or when the data ends. Anything after </sheetData> is never parsed.
  void readSheet(const ZipEntry& entry) {
    Part p(zip_, entry, max_);
    XmlPull& x = p.xml();
    std::vector<WorkbookCell> cells;
    int row = 0, col = -1;
    bool inData = false;
    auto flush = [&] {
      if (cells.empty()) return;
      // A file may list cells out of order, so they are sorted by column before delivery, which
      // WorkbookRow::cell needs. The stable sort keeps cells with the same column in file order.
      std::stable_sort(cells.begin(), cells.end(),
                       [](const WorkbookCell& a, const WorkbookCell& b) { return a.column < b.column; });
      sink_.row(row, std::move(cells));
      cells.clear();
    };
    for (XmlPull::Token t; (t = x.next()) != XmlPull::Token::Eof;) {
      if (t == XmlPull::Token::End && x.name() == "sheetData") break;
      if (t != XmlPull::Token::Start) continue;
      if (x.name() == "sheetData") {
        inData = true;
        continue;
      }
      if (!inData) continue;
      if (x.name() == "row") {
        flush();
        const int r = x.attribute("r").toInt();
        // A row with no r, or r of 0, counts on from the previous row. For example, r="3" followed
        // by a row without r gives rows 3 and 4.
        row = r > 0 ? r : row + 1;
        // Resetting col to -1 means the next cell without a reference lands in column 0.
        col = -1;
        if (row > kMaxRows) throw XmlError("row number past the sheet");
        continue;
      }
      if (x.name() != "c") continue;
      int c = -1, r = -1;
      parseRef(x.attribute("r"), &c, &r);
      col = c >= 0 ? c : col + 1;
      // Example: a <c r="B7"> inside <row r="5"> flushes row 5's cells and continues as row 7.
      if (r > 0 && r != row) {
        // a cell outside its row element: the row it names
        flush();
        row = r;
      }
      if (col >= kMaxColumns) throw XmlError("column past the sheet");
      const QByteArray type = x.attribute("t");
      // A cell without an s attribute uses style 0.
      const int xf = x.hasAttribute("s") ? x.attribute("s").toInt() : 0;
      QByteArray value;
      QString inlineText;
      bool haveInline = false;
      // the cell's content up to </c>
      for (int depth = 1; depth > 0;) {
        const XmlPull::Token u = x.next();
        if (u == XmlPull::Token::Eof) throw XmlError("unterminated cell");
        if (u == XmlPull::Token::Start) {
          if (x.name() == "is") {
            inlineText = stringItem(x, "is");
            haveInline = true;
            continue;
          }
          ++depth;
          x.setKeepText(depth == 2 && x.name() == "v");
        } else if (u == XmlPull::Token::End) {
          --depth;
          x.setKeepText(false);
        } else if (u == XmlPull::Token::Text) {
          value += x.text();
        }
      }
      WorkbookCell cell = cellOf(type, xf, value, haveInline, inlineText);
      // Empty results, such as missing values, error values and bad indexes, are dropped, so a row
      // of nothing else never reaches the sink.
      if (cell.kind == CellKind::Empty) continue;
      cell.column = col;
      cells.push_back(std::move(cell));
    }
    // Hands over the last collected row once the loop ends.
    flush();
  }

  QString file_;
  qint64 max_;
  const XlsxSink& sink_;
  ZipReader zip_;
  // Shared strings in document order, indexed by "s" cells; dateXf_ holds one date flag per
  // cellXfs entry.
  std::vector<QString> shared_;
  std::vector<bool> dateXf_;
  bool date1904_ = false;
};

}  // namespace

// Damaged zip errors fall through to the generic damaged message with the zip detail. Parse errors
// use the same message with the parser's text, and running out of memory gets its own message.
void readXlsx(const QString& path, qint64 maxPartBytes, const XlsxSink& sink) {
  const QString file = QFileInfo(path).fileName();
  try {
    Reader(path, maxPartBytes, sink).run();
  } catch (const ZipError& e) {
    switch (e.kind()) {
      case ZipError::Kind::TooLarge:
        // The first arg fills the file name and the part's detail; the second fills the limit in
        // whole MiB, so the default limit prints as 512.
        throw WorkbookError(kTooLarge.arg(file, e.detail()).arg(maxPartBytes >> 20));
      case ZipError::Kind::Encrypted:
        throw WorkbookError(kEncrypted.arg(file));
      case ZipError::Kind::Unsupported:
        throw WorkbookError(kUnsupported.arg(file));
      case ZipError::Kind::Unreadable:
        throw WorkbookError(QStringLiteral("无法打开文件“%1”：%2").arg(file, e.detail()));
      case ZipError::Kind::Damaged:
        break;
    }
    throw WorkbookError(kDamaged.arg(file, e.detail()));
  } catch (const XmlError& e) {
    throw WorkbookError(kDamaged.arg(file, QString::fromUtf8(e.what())));
  } catch (const std::bad_alloc&) {
    throw WorkbookError(
        QStringLiteral("EXCEL文件“%1”太大，内存不足，无法读取。").arg(file));
  }
}

}  // namespace qm::masterdata::detail
