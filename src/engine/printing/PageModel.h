#pragma once
// The page model: the laid-out report, pages of positioned elements in
// millimetres from the paper's top-left corner. Made once by the layout
// (ReportLayout.h), drawn any number of times on the screen, a printer or a
// PDF (ReportRender.h).

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

#include "engine/printing/ReportTemplate.h"

namespace qm::printing {

struct PageElement {
  enum class Kind { Text, Line, Fill, Image };
  Kind kind = Kind::Text;
  QRectF rect;       // Text, Fill, Image
  QPointF p1, p2;    // Line
  double width = 0.2;  // Line: pen width in mm
  QString text;
  FontSpec font;
  HAlign align = HAlign::Left;
  VAlign valign = VAlign::Middle;
  bool wrap = false;
  QImage image;
};

struct Page {
  double width = 210, height = 297;  // mm, as printed (landscape already applied)
  bool landscape = false;
  std::vector<PageElement> elements;
};

struct ReportDocument {
  QString title;
  std::vector<Page> pages;
  // What was printed otherwise than the template asks, for the operator
  // (a barcode value its kind of barcode cannot hold, marked on the page).
  QStringList warnings;
  // Every text of the report, page after page (for tests and searches).
  QString allText() const;
};

}  // namespace qm::printing
