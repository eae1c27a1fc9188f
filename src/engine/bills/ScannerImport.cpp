#include "engine/bills/ScannerImport.h"

#include <unicode/ucnv.h>

#include <QStringDecoder>
#include <memory>

#include "engine/db/Database.h"

namespace qm::bills {

namespace {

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
  auto isBlank = [&](QChar c) { return c != sep && c.unicode() <= 0x20; };
  while (i < n) {
    while (i < n && isBlank(line[i])) ++i;
    if (i >= n) break;
    QString field;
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

}  // namespace

QString decodeScannerText(const QByteArray& bytes, bool* wasGb18030) {
  if (wasGb18030) *wasGb18030 = false;
  QByteArray b = bytes;
  if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(b);
  if (!utf8.hasError()) return text;
  if (wasGb18030) *wasGb18030 = true;
  return fromGb18030(bytes);
}

ScannerFile parseScannerFile(const QByteArray& bytes, ScannerSeparator sep, int maxRows) {
  ScannerFile out;
  const QString text = decodeScannerText(bytes, &out.gb18030);
  const QChar separator = sep == ScannerSeparator::Comma ? QLatin1Char(',') : QLatin1Char('\t');
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.trimmed().isEmpty()) continue;
    const int fileLine = i + 1;
    if (static_cast<int>(out.rows.size()) >= maxRows) {
      ++out.leftOut;
      continue;
    }
    const QStringList fields = splitFields(line, separator);
    if (fields.size() < 2 || fields[0].trimmed().isEmpty()) {
      out.faults.push_back(
          {fileLine, QStringLiteral("第%1行不能分成条码和数量两列").arg(fileLine)});
      continue;
    }
    const std::optional<Money> qty = Money::parse(fields[1].trimmed());
    if (!qty) {
      out.faults.push_back({fileLine, QStringLiteral("第%1行的数量不是合法的数字").arg(fileLine)});
      continue;
    }
    out.rows.push_back({fileLine, fields[0].trimmed(), *qty});
  }
  return out;
}

std::vector<std::optional<BillLine>> stocktakeLinesForBarcodes(
    const data::AccountSetHandle& set, const QString& ckName,
    const std::vector<CountedBarcode>& counts) {
  std::vector<std::optional<BillLine>> out;
  db::Transaction tx(set.connection(), set.readOptions());
  auto st = tx.prepare(QStringLiteral(
      "SELECT a.SPCODE, a.SPPINPAI, a.SPSN, a.SPNAME, a.SPCOLOR, a.SPKG, a.SPDW, a.SPNOTE, "
      "b.SPQTY FROM ZLSPINFO a, STOCKINFO b WHERE a.SPCODE = b.SPCODE AND a.SPSN = ? "
      "AND b.CKNAME = ?"));
  for (const CountedBarcode& c : counts) {
    const QString sn = c.barcode.trimmed();
    std::optional<BillLine> line;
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
        l.spQty = *l.spPdQty - *l.spSysQty;
        line = l;
      }
      st.close();
    }
    out.push_back(line);
  }
  tx.commit();
  return out;
}

}  // namespace qm::bills
