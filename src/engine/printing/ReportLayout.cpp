/*
 * Turns a report template and its data into a ReportDocument: pages of positioned text, line and
 * image elements. Layout parses each band's items once. `run` then places bands from top to
 * bottom: title and master, the detail header, one detail band per row, then the detail footer and
 * the summary. It breaks the page whenever a band would run into the page footer. After the first
 * page, each new page repeats the page header and the master band. `layoutReport` runs the layout
 * a second time when an item prints the total page count, and `checkTemplate` lays out each item
 * alone to collect its errors.
 */
#include "engine/printing/ReportLayout.h"

#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <memory>

#include "engine/common/Routines.h"
#include "engine/printing/Barcode.h"
#include "engine/printing/ReportExpr.h"

namespace qm::printing {

// Page order, then element order; each non-empty text element is followed by a newline.
QString ReportDocument::allText() const {
  QString s;
  for (const Page& p : pages)
    for (const PageElement& e : p.elements)
      if (e.kind == PageElement::Kind::Text && !e.text.isEmpty()) s += e.text + u'\n';
  return s;
}

namespace {

// An item with its text or expression parsed once.
struct CompiledItem {
  // Points into the template's bands, so the template must outlive the compiled items.
  const ReportItem* item = nullptr;
  std::unique_ptr<TextTemplate> text;  // Text
  std::unique_ptr<Expression> expr;    // Field, Capital, Barcode
  QImage image;                        // Image
};

struct CompiledBand {
  const ReportBand* band = nullptr;
  std::vector<CompiledItem> items;
};

// Falls back to the item type's name when the item is unnamed.
QString itemError(const ReportItem& it, const QString& why) {
  return QStringLiteral("报表项目“%1”：%2").arg(it.name.isEmpty() ? itemTypeName(it.type) : it.name, why);
}

class Layout {
 public:
  // Parse errors leave the constructor as ReportError. Bands are keyed by type, so a second band
  // of the same type replaces the first.
  Layout(const ReportTemplate& t, const ReportData& d) : t_(t), d_(d) {
    for (const ReportBand& b : t.bands) {
      CompiledBand cb;
      cb.band = &b;
      for (const ReportItem& it : b.items) cb.items.push_back(compile(it));
      bands_[int(b.type)] = std::move(cb);
    }
  }

  bool usesTotalPages() const { return usesTotalPages_; }

  // A `totalPages` of 0 means the count is not known yet, and `emitBand` then uses the pages made
  // so far. `masterPlaced_` stays false until the first master band is placed, so the first
  // `newPage` does not place it twice.
  ReportDocument run(int totalPages) {
    totalPages_ = totalPages;
    doc_ = ReportDocument();
    lines_.clear();
    linesPage_ = 0;
    doc_.title = t_.title;
    masterPlaced_ = false;
    newPage();
    place(BandType::ReportTitle, -1, 0);
    place(BandType::MasterData, -1, 0);
    masterPlaced_ = true;
    if (const CompiledBand* detail = compiled(BandType::DetailData)) {
      placeKeepingRoom(BandType::DetailHeader);
      int rows = d_.detail.rowCount();
      if (detail->band->padToSumRow) rows = std::max(rows, d_.sumRow);
      for (int r = 0; r < rows; ++r) {
        // After a break the header is placed without a room check, since the page has just been
        // started.
        if (!fits(detail->band->height)) {
          breakPage();
          place(BandType::DetailHeader, -1, 0);
        }
        place(BandType::DetailData, r < d_.detail.rowCount() ? r : -1, r + 1);
      }
    }
    // The footer and summary are placed even when the template has no detail band.
    placeKeepingRoom(BandType::DetailFooter);
    placeKeepingRoom(BandType::ReportSummary);
    finishPage();
    return std::move(doc_);
  }

 private:
  // A Field, Capital or Barcode item with blank text gets no expression and prints nothing. An
  // image that fails to decode stays null and is skipped when emitted.
  CompiledItem compile(const ReportItem& it) {
    CompiledItem c;
    c.item = &it;
    try {
      switch (it.type) {
        case ItemType::Text:
          c.text = std::make_unique<TextTemplate>(TextTemplate::parse(it.text));
          // Accumulates over all items, so one item printing TotalPages makes `layoutReport` lay
          // out twice.
          usesTotalPages_ = usesTotalPages_ || c.text->usesTotalPages();
          break;
        case ItemType::Field:
        case ItemType::Capital:
        case ItemType::Barcode:
          if (!it.text.trimmed().isEmpty()) {
            c.expr = std::make_unique<Expression>(Expression::parse(it.text));
            usesTotalPages_ = usesTotalPages_ || c.expr->usesTotalPages();
          }
          break;
        case ItemType::Image:
          c.image.loadFromData(it.image);
          break;
        default:
          break;
      }
    } catch (const ExprError& e) {
      throw ReportError(itemError(it, e.message()));
    }
    return c;
  }

  const CompiledBand* compiled(BandType t) const {
    auto i = bands_.find(int(t));
    return i == bands_.end() ? nullptr : &i->second;
  }
  double footerHeight() const {
    const CompiledBand* f = compiled(BandType::PageFooter);
    return f ? f->band->height : 0;
  }
  // The lowest y a band may reach: above the bottom margin and the page footer band.
  double bottom() const { return t_.page.paperHeight() - t_.page.marginBottom - footerHeight(); }
  // The tolerance lets a band that ends exactly at the bottom fit despite floating-point rounding.
  bool fits(double h) const { return y_ + h <= bottom() + 1e-6; }

  void newPage() {
    Page p;
    p.width = t_.page.paperWidth();
    p.height = t_.page.paperHeight();
    p.landscape = t_.page.landscape;
    doc_.pages.push_back(std::move(p));
    y_ = t_.page.marginTop;
    place(BandType::PageHeader, -1, 0);
    // The master row (a bill's number, partner and date) heads every page
    // the report runs onto, not only the first.
    if (masterPlaced_) place(BandType::MasterData, -1, 0);
  }
  // The footer is pinned to the page bottom whatever `y_` is; `y_` is not advanced because a new
  // page or the end follows.
  void finishPage() {
    if (const CompiledBand* f = compiled(BandType::PageFooter)) {
      y_ = t_.page.paperHeight() - t_.page.marginBottom - f->band->height;
      emitBand(*f, -1, 0);
    }
  }
  void breakPage() {
    finishPage();
    newPage();
  }
  // A band that does not fit on what is left of the page starts a new one
  // (unless the page is still empty of everything but its header).
  void placeKeepingRoom(BandType t) {
    const CompiledBand* b = compiled(t);
    if (!b) return;
    if (!fits(b->band->height)) breakPage();
    place(t, -1, 0);
  }
  // Places without a room check; callers decide about page breaks.
  void place(BandType t, int detailRow, int line) {
    const CompiledBand* b = compiled(t);
    if (!b) return;
    emitBand(*b, detailRow, line);
    y_ += b->band->height;
  }

  // The page number is the count of pages so far, which is 1-based. On the first run the total is
  // also that count. Items are offset by the left margin and the current `y_`.
  void emitBand(const CompiledBand& b, int detailRow, int line) {
    EvalScope scope;
    scope.data = &d_;
    scope.detailRow = detailRow;
    scope.line = line;
    scope.page = int(doc_.pages.size());
    scope.totalPages = totalPages_ > 0 ? totalPages_ : int(doc_.pages.size());
    Page& page = doc_.pages.back();
    const double x0 = t_.page.marginLeft;
    for (const CompiledItem& c : b.items) {
      const ReportItem& it = *c.item;
      const QRectF r(x0 + it.x, y_ + it.y, it.w, it.h);
      try {
        emitItem(page, c, r, scope);
      } catch (const ExprError& e) {
        throw ReportError(itemError(it, e.message()));
      }
      // Line and Rect items draw their own strokes, so their border flags are ignored.
      if (it.border.any() && it.type != ItemType::Line && it.type != ItemType::Rect)
        emitBorders(page, r, it.border);
    }
  }

  // Lines already on the page (cells side by side share their borders).
  struct LineKey {
    // Coordinates and width in hundredths, rounded.
    qint64 x1, y1, x2, y2, w;
    bool operator<(const LineKey& o) const {
      return std::tie(x1, y1, x2, y2, w) < std::tie(o.x1, o.y1, o.x2, o.y2, o.w);
    }
  };
  std::set<LineKey> lines_;
  // The page count for which `lines_` holds; a new page clears the set.
  size_t linesPage_ = 0;

  // Endpoints are ordered so a segment drawn in either direction has one key. Rounding merges
  // near-equal borders: cells ending at x=50.004 and starting at 50.001 both give 5000, so one
  // line is drawn. Different widths give different keys, so both lines are drawn.
  void line(Page& page, QPointF a, QPointF b, double w) {
    if (doc_.pages.size() != linesPage_) {
      lines_.clear();
      linesPage_ = doc_.pages.size();
    }
    if (b.x() < a.x() || (b.x() == a.x() && b.y() < a.y())) std::swap(a, b);
    auto q = [](double v) { return qint64(std::llround(v * 100)); };
    if (!lines_.insert({q(a.x()), q(a.y()), q(b.x()), q(b.y()), q(w)}).second) return;
    PageElement e;
    e.kind = PageElement::Kind::Line;
    e.p1 = a;
    e.p2 = b;
    e.width = w;
    page.elements.push_back(std::move(e));
  }
  void emitBorders(Page& page, const QRectF& r, const Borders& b) {
    if (b.top) line(page, r.topLeft(), r.topRight(), b.width);
    if (b.bottom) line(page, r.bottomLeft(), r.bottomRight(), b.width);
    if (b.left) line(page, r.topLeft(), r.bottomLeft(), b.width);
    if (b.right) line(page, r.topRight(), r.bottomRight(), b.width);
  }

  // An empty string adds no element.
  void text(Page& page, const ReportItem& it, const QRectF& r, const QString& s) {
    if (s.isEmpty()) return;
    PageElement e;
    e.kind = PageElement::Kind::Text;
    e.rect = r;
    e.text = s;
    e.font = it.font;
    e.align = it.align;
    e.valign = it.valign;
    e.wrap = it.wrap;
    page.elements.push_back(std::move(e));
  }

  void emitItem(Page& page, const CompiledItem& c, const QRectF& r, const EvalScope& scope) {
    const ReportItem& it = *c.item;
    switch (it.type) {
      case ItemType::Text:
        // The item's format is passed as the number format for the template's values.
        text(page, it, r, c.text->eval(scope, it.format));
        break;
      case ItemType::Field:
        if (c.expr) text(page, it, r, valueText(c.expr->eval(scope), it.format, d_.formats));
        break;
      case ItemType::Capital:
        if (c.expr) {
          const RValue v = c.expr->eval(scope);
          if (std::holds_alternative<std::monostate>(v)) break;  // a padded row
          const Money* m = std::get_if<Money>(&v);
          std::optional<Money> parsed;
          // A non-Money value is parsed from its printed text. For example, the text "12.50" gives
          // Money 12.50, while a boolean prints as "是" and fails.
          if (!m) {
            parsed = Money::parse(valueText(v, {}, d_.formats));
            if (!parsed) throw ExprError(QStringLiteral("大写金额需要数字"));
            m = &*parsed;
          }
          try {
            text(page, it, r, MoneyToChinese(*m));
          } catch (const MoneyError& e) {
            // Converted so `emitBand` wraps it as a ReportError naming the item.
            throw ExprError(QString::fromStdString(e.what()));
          }
        }
        break;
      case ItemType::Line:
        // A horizontal rule is an item with zero height; the line runs from its top-left to its
        // bottom-right corner.
        line(page, r.topLeft(), r.bottomRight(), it.lineWidth);
        break;
      case ItemType::Rect: {
        // Goes through `line`, so a rectangle's sides merge with neighbouring cell borders.
        Borders b;
        b.setAll(true);
        b.width = it.lineWidth;
        emitBorders(page, r, b);
        break;
      }
      case ItemType::Image:
        if (!c.image.isNull()) {
          PageElement e;
          e.kind = PageElement::Kind::Image;
          e.rect = r;
          e.image = c.image;
          page.elements.push_back(std::move(e));
        }
        break;
      case ItemType::Barcode:
        if (c.expr) {
          const QString data = valueText(c.expr->eval(scope), it.format, d_.formats).trimmed();
          // The type is matched after trimming and lowering case. An unknown type stops the
          // layout, while data the type cannot encode only adds a warning.
          if (!barcodeTypes().contains(it.barcodeType.trimmed().toLower()))
            throw ExprError(QStringLiteral("未知的条码类型“%1”").arg(it.barcodeType));
          QString error;
          if (!barcodeElements(it.barcodeType, data, r, page.elements, &error))
            unprintableBarcode(page, it, r, data, error, scope);
        }
        break;
    }
  }

  // A value that the item's kind of barcode cannot hold (letters in EAN-13,
  // Chinese in Code 128) stops no print: the item is marked on the page and
  // the document says which goods (or which value) it was.
  void unprintableBarcode(Page& page, const ReportItem& it, const QRectF& r, const QString& data,
                          const QString& why, const EvalScope& scope) {
    // The marker text wraps and is centred inside the barcode's own rectangle.
    PageElement e;
    e.kind = PageElement::Kind::Text;
    e.rect = r;
    e.text = QStringLiteral("【条码无法打印】") + data;
    e.font = it.font;
    e.align = HAlign::Center;
    e.wrap = true;
    page.elements.push_back(std::move(e));
    QString goods;
    // On a detail row the goods come from that detail row; otherwise they come from the master
    // row.
    const ReportDataset& ds = scope.detailRow >= 0 ? d_.detail : d_.master;
    const int row = scope.detailRow >= 0 ? scope.detailRow : d_.masterRow;
    for (const char* column : {"SPCODE", "SPNAME"}) {
      const int col = ds.columnIndex(QString::fromLatin1(column));
      if (col >= 0 && row >= 0 && row < ds.rowCount())
        goods += (goods.isEmpty() ? QString() : QStringLiteral(" ")) +
                 valueText(fromDbValue(ds.rows[size_t(row)][size_t(col)]), {}, d_.formats);
    }
    const QString warning =
        (goods.isEmpty() ? QString() : QStringLiteral("商品“%1”：").arg(goods)) +
        QStringLiteral("条码“%1”不能打印为%2条码（%3），已在第%4页标出。")
            .arg(data, it.barcodeType, why)
            .arg(doc_.pages.size());
    // The warning names the page, so the same value on another page adds another warning, while a
    // repeat on the same page adds none.
    if (!doc_.warnings.contains(warning)) doc_.warnings << warning;
  }

  // References into the caller's template and data, which must outlive the Layout.
  const ReportTemplate& t_;
  const ReportData& d_;
  std::map<int, CompiledBand> bands_;
  bool usesTotalPages_ = false;
  bool masterPlaced_ = false;  // the first page has its master band
  int totalPages_ = 0;
  ReportDocument doc_;
  // The top of the next band on the current page.
  double y_ = 0;
};

}  // namespace

// Rejects a page whose printable height between the vertical margins is under 5. The second run
// reuses the compiled items, because `run` resets all page state.
ReportDocument layoutReport(const ReportTemplate& t, const ReportData& data) {
  if (t.page.paperHeight() - t.page.marginTop - t.page.marginBottom < 5)
    throw ReportError(QStringLiteral("页边距太大，纸张上没有可打印的区域。"));
  Layout layout(t, data);
  ReportDocument doc = layout.run(0);
  // The total page count is known after a first run; a template that prints
  // it is laid out a second time with the count.
  if (layout.usesTotalPages()) doc = layout.run(int(doc.pages.size()));
  return doc;
}

// At most one error is recorded per item, since `layoutReport` stops at the first throw.
QStringList checkTemplate(const ReportTemplate& t, const ReportData& data) {
  QStringList errors;
  // Lays out each item alone on a scratch page so that every expression is
  // evaluated against the datasets' columns.
  for (const ReportBand& b : t.bands) {
    for (const ReportItem& it : b.items) {
      ReportTemplate one;
      one.page = t.page;
      // Zero vertical margins give the scratch page the whole paper height, so it passes the
      // printable-area check unless the paper itself is too short.
      one.page.marginTop = one.page.marginBottom = 0;
      // The detail band keeps its type so detail columns and row numbers are evaluated; every
      // other band's item is placed as a report title.
      ReportBand& nb = one.ensureBand(b.type == BandType::DetailData ? BandType::DetailData
                                                                     : BandType::ReportTitle,
                                      b.height);
      nb.items.push_back(it);
      // Padded rows evaluate the item even without detail rows (a missing
      // column is found before the empty row is).
      nb.padToSumRow = true;
      try {
        layoutReport(one, data);
      } catch (const ReportError& e) {
        errors << e.message();
      }
    }
  }
  return errors;
}

}  // namespace qm::printing
