#pragma once
// A report template: page setup, bands and the items on them. Stored as one
// JSON text per Reports row (REPORTOBJ) and in exported template files
// (".qmr"). Lengths are millimetres; font sizes points.
//
// Text items hold literal text with expressions in square brackets:
// "客户：[主表.CUSNAME]" (see ReportExpr.h for the expression language).

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <vector>

namespace qm::printing {

// The format version written; older versions are read, newer refused.
constexpr int kTemplateVersion = 1;
// The extension of exported template files.
inline const QString kTemplateExtension = QStringLiteral(".qmr");

class TemplateError : public std::runtime_error {
 public:
  explicit TemplateError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

enum class BandType {
  ReportTitle,    // once, at the top of the first page
  PageHeader,     // at the top of every page
  MasterData,     // the current row of "主表": below the title, then again at the top of
                  // every further page (a bill's number, partner and date on each page)
  DetailHeader,   // above the detail rows, repeated on every page they run onto
  DetailData,     // once per row of "从表" (padded to SumRow when asked)
  DetailFooter,   // once, after the detail rows (sums)
  ReportSummary,  // once, after everything else
  PageFooter,     // at the bottom of every page
};
// In the order bands are laid out.
const std::vector<BandType>& allBandTypes();
QString bandTypeName(BandType t);  // "detailData"
QString bandTypeCaption(BandType t);  // "明细数据"
bool bandTypeFromName(const QString& name, BandType* out);

enum class ItemType { Text, Field, Line, Rect, Image, Barcode, Capital };
QString itemTypeName(ItemType t);
bool itemTypeFromName(const QString& name, ItemType* out);

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct FontSpec {
  QString family = QStringLiteral("WenQuanYi Micro Hei");
  double size = 10;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

struct Borders {
  bool left = false, top = false, right = false, bottom = false;
  double width = 0.2;  // mm
  bool any() const { return left || top || right || bottom; }
  void setAll(bool on) { left = top = right = bottom = on; }
};

struct ReportItem {
  ItemType type = ItemType::Text;
  QString name;                     // "Memo1", unique within the template
  double x = 0, y = 0, w = 30, h = 6;  // within the band
  // Text: literal text with [expressions]. Field, Capital, Barcode: one
  // expression (without brackets): "从表.SPNAME", "主表.YSMONEY".
  QString text;
  // Display format of numbers ("0.00", "#,##0.00"; "money", "price",
  // "count" for the account set's formats) or dates ("yyyy-MM-dd"); empty
  // for the default.
  QString format;
  FontSpec font;
  HAlign align = HAlign::Left;
  VAlign valign = VAlign::Middle;
  bool wrap = false;
  Borders border;
  double lineWidth = 0.2;         // Line, Rect
  QString barcodeType = QStringLiteral("code128");  // code128, ean13, qr
  QByteArray image;               // Image: PNG bytes
};

struct ReportBand {
  BandType type = BandType::DetailData;
  double height = 8;
  // DetailData: empty rows are added up to SumRow rows on the bill.
  bool padToSumRow = false;
  std::vector<ReportItem> items;
};

struct PageSetup {
  double width = 210, height = 297;  // mm, portrait measures
  bool landscape = false;
  double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
  // The paper as laid out (width and height swapped in landscape).
  double paperWidth() const { return landscape ? height : width; }
  double paperHeight() const { return landscape ? width : height; }
};

struct ReportTemplate {
  int version = kTemplateVersion;
  QString title;  // what the template prints ("销售送货单"), for the designer
  PageSetup page;
  std::vector<ReportBand> bands;

  ReportBand* band(BandType t);
  const ReportBand* band(BandType t) const;
  // Adds the band when missing (kept in layout order) and returns it.
  ReportBand& ensureBand(BandType t, double height = 10);
  // A name "Memo<n>" not used by any item.
  QString freeItemName(const QString& stem = QStringLiteral("Memo")) const;
};

// JSON text of the template (UTF-8, indented).
QByteArray writeTemplate(const ReportTemplate& t);
// Throws TemplateError with a message for the operator when the text is not
// a template of a version this program reads.
ReportTemplate readTemplate(const QByteArray& text);

// The largest template file taken in: far above a template with pictures.
constexpr qint64 kTemplateFileMaxBytes = 16ll << 20;
// The bytes of a template file, its size checked before anything is read.
// Throws TemplateError (a file that cannot be read or is too large).
QByteArray readTemplateFile(const QString& path);

}  // namespace qm::printing
