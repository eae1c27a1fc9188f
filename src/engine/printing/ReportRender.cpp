/*
 * Draws a laid-out page onto any QPainter device and builds screen images and PDF output on top of
 * that. Coordinates in millimetres are multiplied by a pixels-per-millimetre factor, which the
 * image and PDF paths derive from a resolution in dots per inch divided by 25.4. renderPage walks
 * the page's elements in order and changes the pen only when the element kind or the line width
 * changes. It also builds one FontCache per call, so each face and size gets its QFont and metrics
 * once. writePdf and pdfBytes differ only in the target device, and both let the QPdfWriter go out
 * of scope before the result is read.
 */
#include "engine/printing/ReportRender.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <map>

namespace qm::printing {

// The template's face comes first and two CJK faces follow as fallbacks for Chinese text; a size
// of zero or less becomes 10 points.
QFont elementFont(const FontSpec& f) {
  QFont font;
  font.setFamilies({f.family, QStringLiteral("WenQuanYi Micro Hei"),
                    QStringLiteral("Noto Sans CJK SC")});
  font.setPointSizeF(f.size > 0 ? f.size : 10);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  return font;
}

namespace {

// One horizontal and one vertical Qt flag, plus word wrap when the element asks for it, combined
// for QPainter::drawText.
int alignFlags(const PageElement& e) {
  int flags = 0;
  switch (e.align) {
    case HAlign::Left: flags |= Qt::AlignLeft; break;
    case HAlign::Center: flags |= Qt::AlignHCenter; break;
    case HAlign::Right: flags |= Qt::AlignRight; break;
  }
  switch (e.valign) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Middle: flags |= Qt::AlignVCenter; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
  }
  if (e.wrap) flags |= Qt::TextWordWrap;
  return flags;
}

// Millimetres to device units: at 300 dpi k is about 11.81, so a 30 mm wide box is about 354
// units.
QRectF scaled(const QRectF& r, double k) {
  return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}

// Text keeps this distance (mm) from the left and right edge of its box,
// so that it never touches a border.
constexpr double kTextInset = 0.8;

// Fonts and their metrics are made once per face and size on a page run.
class FontCache {
 public:
  // The device is kept so that metrics match the resolution the text is drawn at.
  explicit FontCache(QPaintDevice* device) : device_(device) {}
  const QFont& font(const FontSpec& f) { return entry(f).font; }
  const QFontMetricsF& metrics(const FontSpec& f) { return entry(f).metrics; }

 private:
  struct Entry {
    QFont font;
    QFontMetricsF metrics;
  };
  const Entry& entry(const FontSpec& f) {
    // The key joins family, size and the three style flags, so a bold 10-point spec ends in
    // "|10|b--" and differs from the italic one ending "|10|-i-".
    const QString key = f.family + u'|' + QString::number(f.size) + u'|' +
                        QLatin1Char(f.bold ? 'b' : '-') + QLatin1Char(f.italic ? 'i' : '-') +
                        QLatin1Char(f.underline ? 'u' : '-');
    auto it = cache_.find(key);
    if (it == cache_.end()) {
      QFont font = elementFont(f);
      // std::map does not move its nodes on later insertions, so the references returned by font()
      // and metrics() stay valid while the cache lives.
      it = cache_.emplace(key, Entry{font, QFontMetricsF(font, device_)}).first;
    }
    return it->second;
  }
  QPaintDevice* device_;
  std::map<QString, Entry> cache_;
};

void drawText(QPainter& p, const PageElement& e, double k, FontCache& fonts) {
  QRectF r = scaled(e.rect, k);
  // The inset is applied only when the box is wider than four insets (3.2 mm), so a narrow box
  // keeps its full width instead of shrinking towards nothing.
  if (r.width() > 4 * kTextInset * k) r.adjust(kTextInset * k, 0, -kTextInset * k, 0);
  const QFont& font = fonts.font(e.font);
  // A single line wider than its box is set smaller rather than cut off
  // (pre-printed forms have fixed boxes).
  if (!e.wrap) {
    const double w = fonts.metrics(e.font).horizontalAdvance(e.text);
    if (w > r.width() && w > 0) {
      QFont smaller = font;
      // The point size is scaled by box width over text width, with 2% slack and never below 4
      // points: 10 pt text measuring 600 units in a 400-unit box is set at 10 × 400 / 600 × 0.98 ≈
      // 6.5 pt.
      smaller.setPointSizeF(std::max(4.0, font.pointSizeF() * r.width() / w * 0.98));
      p.setFont(smaller);
      p.drawText(r, alignFlags(e), e.text);
      return;
    }
  }
  // Consecutive text elements with the same face skip the font change.
  if (p.font() != font) p.setFont(font);
  p.drawText(r, alignFlags(e), e.text);
}

}  // namespace

void renderPage(QPainter& p, const Page& page, double k) {
  // save and restore leave the caller's pen, font and render hints as they were after the page is
  // drawn.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  FontCache fonts(p.device());
  QPen textPen(Qt::black);
  QPen linePen(Qt::black);
  linePen.setCapStyle(Qt::SquareCap);
  // These two values track which pen is current, so setPen runs only when moving from text to a
  // line or between lines of different widths; -1 never equals a real width.
  double lineWidth = -1;
  bool penIsLine = false;
  for (const PageElement& e : page.elements) {
    switch (e.kind) {
      case PageElement::Kind::Text:
        if (penIsLine) {
          p.setPen(textPen);
          penIsLine = false;
        }
        drawText(p, e, k, fonts);
        break;
      case PageElement::Kind::Line: {
        // Widths below 0.05 mm are raised to 0.05 mm before scaling, so a zero width still gives a
        // device-scaled line.
        const double w = std::max(0.05, e.width) * k;
        if (!penIsLine || w != lineWidth) {
          linePen.setWidthF(w);
          lineWidth = w;
          p.setPen(linePen);
          penIsLine = true;
        }
        p.drawLine(QPointF(e.p1.x() * k, e.p1.y() * k), QPointF(e.p2.x() * k, e.p2.y() * k));
        break;
      }
      case PageElement::Kind::Fill:
        p.fillRect(scaled(e.rect, k), Qt::black);
        break;
      case PageElement::Kind::Image:
        p.drawImage(scaled(e.rect, k), e.image);
        break;
    }
  }
  p.restore();
}

QImage renderPageImage(const Page& page, double dpi) {
  // There are 25.4 mm per inch, so at 96 dpi k ≈ 3.78 and an A4 page of 210 × 297 mm becomes 794 ×
  // 1123 pixels; each side is at least 1 pixel.
  const double k = dpi / 25.4;
  QImage img(qMax(1, qRound(page.width * k)), qMax(1, qRound(page.height * k)),
             QImage::Format_RGB32);
  // Dots per inch divided by 0.0254 gives dots per metre, e.g. 96 dpi gives 3780.
  img.setDotsPerMeterX(qRound(dpi / 0.0254));
  img.setDotsPerMeterY(qRound(dpi / 0.0254));
  img.fill(Qt::white);
  QPainter p(&img);
  renderPage(p, page, k);
  return img;
}

namespace {

QPageLayout layoutOf(const Page& page) {
  // In landscape the page's width and height are swapped for the page size, and the Landscape
  // orientation then turns that size.
  const double w = page.landscape ? page.height : page.width;
  const double h = page.landscape ? page.width : page.height;
  return QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Millimeter),
                     page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paintPdf(QPdfWriter& writer, const ReportDocument& doc) {
  writer.setResolution(600);
  writer.setCreator(QStringLiteral("Quillmar进销存普及版"));
  writer.setTitle(doc.title);
  // The first page's layout is set before painting starts; each later page sets its own layout
  // before newPage, so pages of differing size or orientation each keep theirs.
  if (!doc.pages.empty()) writer.setPageLayout(layoutOf(doc.pages.front()));
  QPainter p;
  // When the painter cannot start, nothing is drawn.
  if (!p.begin(&writer)) return;
  // With the resolution set to 600, k ≈ 23.6 device units per millimetre.
  const double k = writer.resolution() / 25.4;
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    if (i > 0) {
      writer.setPageLayout(layoutOf(doc.pages[i]));
      writer.newPage();
    }
    renderPage(p, doc.pages[i], k);
  }
  p.end();
}

}  // namespace

bool writePdf(const ReportDocument& doc, const QString& fileName, QString* error) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    if (error) *error = QStringLiteral("无法写入文件 %1：%2").arg(fileName, file.errorString());
    return false;
  }
  {
    QPdfWriter writer(&file);
    paintPdf(writer, doc);
  }
  if (file.error() != QFileDevice::NoError) {
    if (error) *error = QStringLiteral("写入文件 %1 失败：%2").arg(fileName, file.errorString());
    return false;
  }
  return true;
}

QByteArray pdfBytes(const ReportDocument& doc) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  {
    // As in writePdf, the writer must be destroyed before the bytes are complete.
    QPdfWriter writer(&buf);
    paintPdf(writer, doc);
  }
  return bytes;
}

}  // namespace qm::printing
