#pragma once
// Stage two: the page model drawn with a QPainter on any device: a page
// image for the screen, a printer (the window layer hands its QPrinter), a
// PDF file through QPdfWriter (fonts embedded, text searchable).

#include <QImage>
#include <QPainter>
#include <QString>

#include "engine/printing/PageModel.h"

namespace qm::printing {

// Draws the page; the painter's origin is the paper's top-left corner and
// one millimetre is `pixelsPerMm` device pixels. Text sizes follow the
// device's resolution (the device's logical DPI).
void renderPage(QPainter& p, const Page& page, double pixelsPerMm);

// The page as an image at `dpi`, on white.
QImage renderPageImage(const Page& page, double dpi);

// Writes the document as a PDF. Returns false with a message for the
// operator when the file cannot be written.
bool writePdf(const ReportDocument& doc, const QString& fileName, QString* error = nullptr);
// The same into memory.
QByteArray pdfBytes(const ReportDocument& doc);

// The font of a text element (with Chinese faces to fall back on).
QFont elementFont(const FontSpec& f);

}  // namespace qm::printing
