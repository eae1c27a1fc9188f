/*
 * Turns the bytes of a scanner count file into checked rows and faults, and those rows into
 * stocktake lines. readScannerFile pulls one bounded line at a time from the device, decodes it
 * with decodeScannerText (UTF-8, else GB18030 through ICU), splits it with splitFields and checks
 * the barcode and quantity; parseScannerFile wraps a byte array in a buffer for it.
 * scannerFileMessage turns the counts and kept faults into the user's warning.
 * stocktakeLinesForBarcodes then looks each barcode up in one read transaction, merging repeat
 * counts of one goods item into its first line.
 */
#include "engine/bills/ScannerImport.h"

#include <unicode/ucnv.h>

#include <QBuffer>
#include <QHash>
#include <QStringDecoder>
#include <memory>

#include "engine/db/Database.h"

namespace qm::bills {

namespace {

// The ICU converter is closed by the unique_ptr on every return; if it cannot be opened or the
// conversion fails, including a too-small output buffer, the local 8-bit codec is used instead.
QString fromGb18030(const QByteArray& bytes) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> conv(ucnv_open("GB18030", &status),
                                                          ucnv_close);
  if (U_FAILURE(status) || !conv) return QString::fromLocal8Bit(bytes);
  std::vector<UChar> out(static_cast<size_t>(bytes.size()) * 2 + 2);
  status = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()),
                                  bytes.constData(), static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return QString::fromLocal8Bit(bytes);
  return QString(reinterpret_cast<const QChar*>(out.data()), n);
}

// The fields of a line: the separator, blanks and control characters
// separate; a field may be enclosed in double quotes ("" inside is one ").
QStringList splitFields(const QString& line, QChar sep) {
  QStringList fields;
  const int n = static_cast<int>(line.size());
  int i = 0;
  // A blank is any code unit up to 0x20 except the separator itself, so with a tab separator tabs
  // still split fields instead of being skipped as blanks.
  auto isBlank = [&](QChar c) { return c != sep && c.unicode() <= 0x20; };
  while (i < n) {
    while (i < n && isBlank(line[i])) ++i;
    if (i >= n) break;
    QString field;
    // A quoted field without a closing quote runs to the end of the line. Example: with a comma,
    // the line "a""b", 5 gives the fields a"b and 5.
    if (line[i] == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (line[i] == QLatin1Char('"')) {
          if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
            field += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
    } else {
      while (i < n && line[i] != sep && !isBlank(line[i])) field += line[i++];
    }
    fields << field;
    while (i < n && isBlank(line[i])) ++i;
    if (i < n && line[i] == sep) {
      ++i;
      // a separator at the end of the line leaves an empty last field
      if (i >= n) fields << QString();
    }
  }
  return fields;
}

// counted − book; none (a line the checks call incomplete) past the range.
std::optional<Money> difference(const BillLine& l) {
  try {
    // Both quantities must be set; a subtraction out of the Money range throws MoneyError.
    return *l.spPdQty - *l.spSysQty;
  } catch (const MoneyError&) {
    return std::nullopt;
  }
}

}  // namespace

QString decodeScannerText(const QByteArray& bytes, bool* wasGb18030) {
  if (wasGb18030) *wasGb18030 = false;
  QByteArray b = bytes;
  // A stateless decoder reports any invalid sequence through hasError once the whole input is
  // decoded.
  if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(b);
  if (!utf8.hasError()) return text;
  if (wasGb18030) *wasGb18030 = true;
  return fromGb18030(bytes);
}

ScannerFile readScannerFile(QIODevice& in, ScannerSeparator sep, int maxRows) {
  ScannerFile out;
  const QChar separator = sep == ScannerSeparator::Comma ? QLatin1Char(',') : QLatin1Char('\t');
  auto fault = [&](int fileLine, const QString& message) {
    ++out.faultCount;
    if (static_cast<int>(out.faults.size()) < kScannerFaultsKept)
      out.faults.push_back({fileLine, message});
  };
  // readLine stores at most size − 1 bytes and a terminating zero, so a line of up to
  // kScannerLineMaxBytes + 1 bytes, newline included, fits.
  QByteArray buf(kScannerLineMaxBytes + 2, '\0');
  for (int fileLine = 1;; ++fileLine) {
    const qint64 n = in.readLine(buf.data(), buf.size());
    if (n <= 0) break;
    QByteArray bytes(buf.constData(), n);
    // A chunk without a newline is cut short unless the device is at its end, where it is just a
    // last line without a newline.
    if (!bytes.endsWith('\n') && !in.atEnd()) {
      // Longer than any scanner writes: skipped to its end as a faulty line.
      char rest[4096];
      for (qint64 m; (m = in.readLine(rest, sizeof rest)) > 0;)
        if (rest[m - 1] == '\n') break;
      fault(fileLine, QStringLiteral("第%1行太长（超过%2个字节），不是条码和数量")
                          .arg(fileLine)
                          .arg(kScannerLineMaxBytes));
      continue;
    }
    if (fileLine == 1 && bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    while (bytes.endsWith('\n') || bytes.endsWith('\r')) bytes.chop(1);
    bool gb = false;
    const QString line = decodeScannerText(bytes, &gb);
    // Blank lines are skipped before the row limit and the encoding flag, so they neither count in
    // leftOut nor mark the file as GB18030.
    if (line.trimmed().isEmpty()) continue;
    out.gb18030 = out.gb18030 || gb;
    // Once maxRows rows are taken, later non-blank lines are only counted, without being split or
    // checked.
    if (static_cast<int>(out.rows.size()) >= maxRows) {
      ++out.leftOut;
      continue;
    }
    const QStringList fields = splitFields(line, separator);
    if (fields.size() < 2 || fields[0].trimmed().isEmpty()) {
      fault(fileLine, QStringLiteral("第%1行不能分成条码和数量两列").arg(fileLine));
      continue;
    }
    const std::optional<Money> qty = Money::parse(fields[1].trimmed());
    if (!qty) {
      fault(fileLine, QStringLiteral("第%1行的数量不是合法的数字").arg(fileLine));
      continue;
    }
    // Example: 1000000001 is a fault, while -1000000000 is taken.
    if (*qty > kScannerMaxQty || *qty < -kScannerMaxQty) {
      fault(fileLine, QStringLiteral("第%1行的数量超出范围（绝对值不能超过%2）")
                          .arg(fileLine)
                          .arg(kScannerMaxQty.toString()));
      continue;
    }
    out.rows.push_back({fileLine, fields[0].trimmed(), *qty});
  }
  return out;
}

ScannerFile parseScannerFile(const QByteArray& bytes, ScannerSeparator sep, int maxRows) {
  QByteArray copy = bytes;
  QBuffer in(&copy);
  in.open(QIODevice::ReadOnly);
  return readScannerFile(in, sep, maxRows);
}

QString scannerFileMessage(const ScannerFile& file, int gridRows) {
  QStringList lines;
  for (const ScannerFault& f : file.faults) lines << f.message;
  // With 25 faulty lines and 20 kept, this adds a line giving both numbers.
  if (file.faultCount > static_cast<int>(file.faults.size()))
    lines << QStringLiteral("……共有%1行不能导入，以上是前%2行。")
                 .arg(file.faultCount)
                 .arg(file.faults.size());
  if (file.leftOut > 0)
    lines << QStringLiteral("表格已满%1行，文件中另有%2行未导入。").arg(gridRows).arg(file.leftOut);
  return lines.join(QLatin1Char('\n'));
}

std::vector<std::optional<BillLine>> stocktakeLinesForBarcodes(
    const data::AccountSetHandle& set, const QString& ckName,
    const std::vector<CountedBarcode>& counts) {
  std::vector<std::optional<BillLine>> out;
  QHash<QString, int> lineOf;  // goods code -> index of its line
  // One read transaction and one prepared statement serve every barcode; the statement is closed
  // after each lookup so it can be rebound.
  db::Transaction tx(set.connection(), set.readOptions());
  auto st = tx.prepare(QStringLiteral(
      "SELECT a.SPCODE, a.SPPINPAI, a.SPSN, a.SPNAME, a.SPCOLOR, a.SPKG, a.SPDW, a.SPNOTE, "
      "b.SPQTY FROM ZLSPINFO a, STOCKINFO b WHERE a.SPCODE = b.SPCODE AND a.SPSN = ? "
      "AND b.CKNAME = ?"));
  for (const CountedBarcode& c : counts) {
    const QString sn = c.barcode.trimmed();
    std::optional<BillLine> line;
    // A blank barcode, or one with no goods stocked in the warehouse, leaves its slot nullopt; out
    // gets one entry per count, in order.
    if (!sn.isEmpty()) {
      st.bind(0, sn).bind(1, ckName.trimmed()).execute();
      if (st.next()) {
        BillLine l;
        l.spCode = st.text(0).trimmed();
        l.spPinPai = st.text(1).trimmed();
        l.spSn = st.text(2).trimmed();
        l.spName = st.text(3).trimmed();
        l.spColor = st.text(4).trimmed();
        l.spKg = st.text(5).trimmed();
        l.spDw = st.text(6).trimmed();
        l.spNote = st.text(7);
        l.spSysQty = st.isNull(8) ? Money() : st.money(8);
        l.spPdQty = c.qty;
        const auto first = lineOf.constFind(l.spCode);
        // Example: counts A 3, B 2, A 4 give [A counting 7, B, nullopt]; the first line's
        // difference is recomputed from the new sum.
        if (first != lineOf.constEnd()) {
          // counted again: added to its first line
          BillLine& f = *out[static_cast<size_t>(*first)];
          f.spPdQty = *f.spPdQty + c.qty;
          f.spQty = difference(f);
        } else {
          l.spQty = difference(l);
          lineOf.insert(l.spCode, static_cast<int>(out.size()));
          line = l;
        }
      }
      st.close();
    }
    out.push_back(line);
  }
  tx.commit();
  return out;
}

}  // namespace qm::bills
