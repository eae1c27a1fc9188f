/*
 * Turns a template's barcode type and data into page elements. symbologyOf picks the libzint
 * symbology, and barcodeElements encodes the data as UTF-8 and asks zint for a vector rendering.
 * It then maps the bars and the text lines into the target rectangle: bars are stretched to fill
 * it, and QR modules are scaled equally on both axes.
 */
#include "engine/printing/Barcode.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace qm::printing {

namespace {

// Matching ignores case and surrounding blanks. Any name not listed yields 0, which
// barcodeElements reports as an unknown type.
int symbologyOf(const QString& type, const QString& data) {
  const QString t = type.trimmed().toLower();
  if (t == QLatin1String("auto"))
    return isValidEan13(data) ? BARCODE_EANX : BARCODE_CODE128;
  if (t == QLatin1String("ean13")) return BARCODE_EANX;
  if (t == QLatin1String("qr")) return BARCODE_QRCODE;
  if (t == QLatin1String("code128")) return BARCODE_CODE128;
  return 0;
}

struct SymbolDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

}  // namespace

QStringList barcodeTypes() {
  return {QStringLiteral("code128"), QStringLiteral("ean13"), QStringLiteral("qr"),
          QStringLiteral("auto")};
}

bool isValidEan13(const QString& data) {
  if (data.size() != 13) return false;
  int sum = 0;
  for (int i = 0; i < 13; ++i) {
    const QChar c = data.at(i);
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    // Weights alternate 1, 3, starting from the first digit.
    if (i < 12) sum += (c.unicode() - u'0') * (i % 2 ? 3 : 1);
  }
  // The check digit raises the sum to a multiple of ten, and the outer % 10 turns 10 into 0. For
  // 4006381333931 the sum is 89, so the last digit must be 1.
  return (10 - sum % 10) % 10 == data.at(12).unicode() - u'0';
}

bool barcodeElements(const QString& type, const QString& data, const QRectF& rect,
                     std::vector<PageElement>& out, QString* error) {
  const int symbology = symbologyOf(type, data);
  if (!symbology) {
    if (error) *error = QStringLiteral("未知的条码类型“%1”").arg(type);
    return false;
  }
  // The type is checked first, so a bad type fails even when the data is empty.
  if (data.isEmpty()) return true;  // nothing to print (an empty label row)
  std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
  sym->symbology = symbology;
  sym->input_mode = UNICODE_MODE;
  const QByteArray utf8 = data.toUtf8();
  const int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                                 utf8.size());
  if (rc >= ZINT_ERROR || ZBarcode_Buffer_Vector(sym.get(), 0) >= ZINT_ERROR || !sym->vector) {
    if (error)
      *error = QStringLiteral("无法生成条码“%1”：%2").arg(data, QString::fromLatin1(sym->errtxt));
    return false;
  }
  const zint_vector* v = sym->vector;
  if (v->width <= 0 || v->height <= 0) return true;
  double sx = rect.width() / v->width;
  double sy = rect.height() / v->height;
  double ox = rect.left(), oy = rect.top();
  // For a 21 × 21 QR in a 50 × 16 rect, s = 16/21, so the code is 16 mm square and ox moves (50 −
  // 16) / 2 = 17 mm to the right.
  if (symbology == BARCODE_QRCODE) {  // square modules
    const double s = std::min(sx, sy);
    ox += (rect.width() - v->width * s) / 2;
    oy += (rect.height() - v->height * s) / 2;
    sx = sy = s;
  }
  for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
    PageElement e;
    e.kind = PageElement::Kind::Fill;
    e.rect = QRectF(ox + r->x * sx, oy + r->y * sy, r->width * sx, r->height * sy);
    out.push_back(e);
  }
  for (const zint_vector_string* s = v->strings; s; s = s->next) {
    PageElement e;
    e.kind = PageElement::Kind::Text;
    const double h = s->fsize * sy;
    const double w = std::max<double>(s->width * sx, rect.width());
    // zint gives the baseline centre of the text.
    e.rect = QRectF(ox + s->x * sx - w / 2, oy + s->y * sy - h, w, h * 1.2);
    e.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
    // The mm height is converted to points (72 / 25.4), with a minimum of 4.
    e.font.size = std::max(4.0, h * 72.0 / 25.4);
    e.align = HAlign::Center;
    e.valign = VAlign::Bottom;
    out.push_back(e);
  }
  return true;
}

}  // namespace qm::printing
