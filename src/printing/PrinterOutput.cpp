/*
 * Sends a laid-out report to a QPrinter page by page in the printer's resolution, and lists the
 * installed printers. Each page gets its own size and orientation in millimetres with zero
 * margins.
 */
#include "printing/PrinterOutput.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "engine/printing/ReportRender.h"

namespace qm::printing {

namespace {

// Landscape swaps the page's width and height. Example: width 210 and height 297 in landscape give
// a 297 by 210 millimetre size.
QPageLayout layoutOf(const Page& page) {
  const double w = page.landscape ? page.height : page.width;
  const double h = page.landscape ? page.width : page.height;
  return QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Millimeter),
                     page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

// An empty document succeeds without touching the printer. A page range from the dialog is
// clamped. Example: from 2 with to 0 prints page 2 to the last page. Each later page sets its own
// layout before newPage.
bool printDocument(QPrinter& printer, const ReportDocument& doc, QString* error) {
  if (doc.pages.empty()) return true;
  printer.setFullPage(true);
  printer.setDocName(doc.title);
  printer.setPageLayout(layoutOf(doc.pages.front()));
  int from = 1, to = int(doc.pages.size());
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    from = std::max(1, printer.fromPage());
    to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
  }
  QPainter p;
  if (!p.begin(&printer)) {
    if (error) *error = QStringLiteral("无法开始打印：打印机 %1 不可用").arg(printer.printerName());
    return false;
  }
  // Device pixels per millimetre, for example about 23.6 at 600 dpi.
  const double k = printer.resolution() / 25.4;
  for (int i = from; i <= to; ++i) {
    if (i > from) {
      printer.setPageLayout(layoutOf(doc.pages[size_t(i - 1)]));
      printer.newPage();
    }
    renderPage(p, doc.pages[size_t(i - 1)], k);
  }
  p.end();
  return true;
}

QStringList installedPrinters() { return QPrinterInfo::availablePrinterNames(); }

}  // namespace qm::printing
