#pragma once
// The text file of a stocktaking scanner: one line per count, the barcode
// and the quantity separated by a comma or a tab ("从盘点机中导入").
//
// Reading: UTF-8 when the bytes are valid UTF-8 (with or without a byte
// order mark), else GB18030 (the superset of GBK that Chinese scanners and
// Windows tools write). Each line is split at the chosen separator; blanks
// and other control characters separate fields too, and a field may be
// enclosed in double quotes. Field 1 is the barcode, field 2 the quantity.
// Nothing is lost silently: a line that cannot be split into two fields,
// whose quantity is not a number or lies past the range of a stocktake line,
// or that is longer than any scanner writes, is a faulty line reported with
// its line number (the first kScannerFaultsKept of them, all counted), and
// reading goes on; lines past the row limit are counted. The file is read a
// line at a time: memory holds the rows taken and the faults kept, however
// large the file.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <optional>
#include <vector>

#include "engine/bills/Bill.h"
#include "engine/data/AccountSetHandle.h"

namespace qm::bills {

enum class ScannerSeparator { Comma, Tab };

struct ScannerRow {
  int fileLine = 0;  // 1-based line of the file
  QString barcode;
  Money qty;
};
struct ScannerFault {
  int fileLine = 0;
  QString message;  // "第5行的数量不是合法的数字" / "第5行不能分成条码和数量两列"
};
struct ScannerFile {
  std::vector<ScannerRow> rows;  // at most maxRows
  std::vector<ScannerFault> faults;  // the first kScannerFaultsKept
  int faultCount = 0;  // every faulty line
  int leftOut = 0;  // lines with a count past maxRows
  bool gb18030 = false;  // a line was read as GB18030
};

constexpr int kScannerFaultsKept = 20;
// The longest line taken (bytes); a scanner writes a few dozen.
constexpr int kScannerLineMaxBytes = 4096;
// The largest counted quantity (either sign): far above any count, and
// small enough that the difference to any book quantity and its amount stay
// within the columns of the line.
inline const Money kScannerMaxQty = Money::fromRaw(1000000000ll * Money::kScale);

// The text of the file's bytes (see above).
QString decodeScannerText(const QByteArray& bytes, bool* wasGb18030 = nullptr);
// The rows of a scanner file; blank lines are skipped.
ScannerFile readScannerFile(QIODevice& in, ScannerSeparator sep, int maxRows = 1000);
ScannerFile parseScannerFile(const QByteArray& bytes, ScannerSeparator sep, int maxRows = 1000);
// The warning about a file read into a grid of `gridRows` rows: its first
// faults, how many lines were faulty, how many were left out for want of
// room; empty when there is nothing to say.
QString scannerFileMessage(const ScannerFile& file, int gridRows);

// The stocktake lines of barcodes (in order) in warehouse `ckName`: the
// goods with that barcode that have a stock row in the warehouse, book
// quantity = its stock (exact), counted = the given quantity, difference
// computed, note = the goods note; nullopt for a barcode without such goods.
// A goods item counted on several rows gets one line, at its first row,
// counting the sum of its rows; its later rows are nullopt.
struct CountedBarcode {
  QString barcode;
  Money qty;
};
std::vector<std::optional<BillLine>> stocktakeLinesForBarcodes(
    const data::AccountSetHandle& set, const QString& ckName,
    const std::vector<CountedBarcode>& counts);

}  // namespace qm::bills
