/*
 * Builds the built-in report templates in code. Small helpers (page, text, add, table, pageFooter)
 * put text, field, capital and barcode items into the bands of a ReportTemplate. Three builders
 * use them to assemble a bill on continuous paper, an A4 report and a 60 × 40 mm label.
 * defaultTemplates calls these once per print kind and wraps each result as a DefaultTemplate with
 * order number 1. defaultTemplateFileName and defaultTemplateManifest derive the file names and a
 * JSON manifest from that list.
 */
#include "engine/printing/DefaultTemplates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qm::printing {

namespace {

// One column of a line table.
struct Col {
  const char* caption;
  const char* expr;    // without brackets; "" for the row number
  double width;        // mm
  HAlign align;
  // Copied to the data cell, and for summed columns to the footer's sum as well.
  const char* format;  // "money", "price", "count", or ""
  bool sum;            // the footer sums it
};

constexpr HAlign L = HAlign::Left;
constexpr HAlign C = HAlign::Center;
constexpr HAlign R = HAlign::Right;

// Every item in these templates starts here as a Text item, named by the template's
// freeItemName(). Callers change type, text, format or border afterwards.
ReportItem text(ReportTemplate& t, const QString& s, double x, double y, double w, double h,
                double size = 9, HAlign a = L, bool bold = false) {
  ReportItem it;
  it.type = ItemType::Text;
  it.name = t.freeItemName();
  it.text = s;
  it.x = x;
  it.y = y;
  it.w = w;
  it.h = h;
  it.font.size = size;
  it.font.bold = bold;
  it.align = a;
  return it;
}

void add(ReportTemplate& t, BandType b, ReportItem it) { t.band(b)->items.push_back(std::move(it)); }

// The line table: header captions, one detail band (padded to SumRow for
// bills), the footer with the sums.
void table(ReportTemplate& t, const std::vector<Col>& cols, bool pad, double rowH,
           const QString& sumCaption) {
  // k shrinks all columns in proportion when their total exceeds the printable width, and never
  // widens them. Column widths are therefore caps, not guarantees.
  double total = 0;
  for (const Col& c : cols) total += c.width;
  const double usable = t.page.paperWidth() - t.page.marginLeft - t.page.marginRight;
  const double k = total > usable ? usable / total : 1.0;
  // The three bands share rowH, and each column adds one item to each band at the same x, so
  // header, data and footer cells line up vertically.
  t.ensureBand(BandType::DetailHeader, rowH);
  ReportBand& d = t.ensureBand(BandType::DetailData, rowH);
  d.padToSumRow = pad;
  t.ensureBand(BandType::DetailFooter, rowH);
  double x = 0;
  bool captionPlaced = false;
  for (const Col& c : cols) {
    const double w = c.width * k;
    ReportItem h = text(t, QString::fromUtf8(c.caption), x, 0, w, rowH, 9, C, true);
    h.border.setAll(true);
    add(t, BandType::DetailHeader, h);
    ReportItem v;
    // An empty expr (first character NUL) marks the row-number column.
    if (!*c.expr) {
      v = text(t, QStringLiteral("[Line]"), x, 0, w, rowH, 9, C);
    } else {
      v = text(t, QString(), x, 0, w, rowH, 9, c.align);
      // Data cells are Field items whose text is the bare expression. Text items elsewhere wrap
      // expressions in brackets instead.
      v.type = ItemType::Field;
      v.text = QString::fromUtf8(c.expr);
      v.format = QString::fromUtf8(c.format);
    }
    v.border.setAll(true);
    add(t, BandType::DetailData, v);
    ReportItem f = text(t, QString(), x, 0, w, rowH, 9, c.align, true);
    // Summed columns get [SUM(expr)] in the column's format. The first unsummed column, which is
    // the row number in every table here, carries sumCaption centred. The remaining footer cells
    // stay empty but bordered, so the footer row is a closed grid.
    if (c.sum) {
      f.text = QStringLiteral("[SUM(%1)]").arg(QString::fromUtf8(c.expr));
      f.format = QString::fromUtf8(c.format);
    } else if (!captionPlaced) {
      f.text = sumCaption;
      f.align = C;
      captionPlaced = true;
    }
    f.border.setAll(true);
    add(t, BandType::DetailFooter, f);
    x += w;
  }
}

// The same margin is used on all four sides; w and h are stored as given, with the landscape flag
// alongside.
ReportTemplate page(const QString& title, double w, double h, bool landscape, double margin) {
  ReportTemplate t;
  t.title = title;
  t.page.width = w;
  t.page.height = h;
  t.page.landscape = landscape;
  t.page.marginLeft = t.page.marginRight = margin;
  t.page.marginTop = t.page.marginBottom = margin;
  return t;
}

void pageFooter(ReportTemplate& t) {
  t.ensureBand(BandType::PageFooter, 6);
  const double usable = t.page.paperWidth() - t.page.marginLeft - t.page.marginRight;
  add(t, BandType::PageFooter,
      text(t, QStringLiteral("第 [Page] 页 / 共 [TotalPages] 页"), 0, 0, usable, 6, 8, C));
}

// A bill: company and title, the partner block, the lines padded to
// SumRow, the totals with the amount in capitals, the signatures.
struct BillSpec {
  TBillType type;
  QString title;
  std::vector<std::pair<QString, QString>> headFields;  // caption, expression (3 per row)
  std::vector<Col> cols;
  QString capitalExpr;  // the amount in capitals; empty for none
  QString capitalCaption;
  std::vector<std::pair<QString, QString>> signs;  // caption, expression ("" to sign by hand)
};

ReportTemplate billTemplate(const BillSpec& s) {
  // Continuous paper of a dot-matrix printer, a third of a 241 × 280 sheet.
  ReportTemplate t = page(s.title, 241, 140, false, 6);
  // Every x and width below is measured inside the margins.
  const double usable = t.page.paperWidth() - t.page.marginLeft - t.page.marginRight;
  t.ensureBand(BandType::ReportTitle, 14);
  add(t, BandType::ReportTitle,
      text(t, QStringLiteral("[CompanyName]"), 0, 0, usable, 7, 14, C, true));
  add(t, BandType::ReportTitle, text(t, s.title, 0, 7, usable, 7, 13, C, true));
  // Header fields run three per row in equal thirds of the width, and rows rounds up. busHead's 9
  // fields give 3 rows and a 19 mm band; 7 fields also take 3 rows, with one field in the last row
  // at x 0.
  const int rows = int((s.headFields.size() + 2) / 3);
  t.ensureBand(BandType::MasterData, 6.0 * rows + 1);
  const double cw = usable / 3;
  for (size_t i = 0; i < s.headFields.size(); ++i) {
    const double x = cw * double(i % 3);
    const double y = 6.0 * double(i / 3);
    add(t, BandType::MasterData,
        text(t, s.headFields[i].first + QStringLiteral("：[") + s.headFields[i].second + u']', x,
             y, cw, 6, 9));
  }
  table(t, s.cols, true, 6, QStringLiteral("合  计"));
  t.ensureBand(BandType::ReportSummary, 14);
  if (!s.capitalExpr.isEmpty()) {
    // A 40 mm caption is followed by a Capital item over the rest of the line; its text is the
    // amount expression.
    add(t, BandType::ReportSummary, text(t, s.capitalCaption + QStringLiteral("（大写）："), 0, 0, 40, 6, 9));
    ReportItem cap = text(t, QString(), 40, 0, usable - 40, 6, 9);
    cap.type = ItemType::Capital;
    cap.text = s.capitalExpr;
    add(t, BandType::ReportSummary, cap);
  }
  // Signatures share the width equally on a line at y 7, below the capital line. The max(1) only
  // protects the division when signs is empty; with signs()'s four entries each gets a quarter of
  // the usable width.
  const double sw = usable / double(std::max<size_t>(1, s.signs.size()));
  for (size_t i = 0; i < s.signs.size(); ++i) {
    // An empty expression leaves the space after the colon blank, for signing by hand.
    const QString v = s.signs[i].second.isEmpty() ? QString() : u'[' + s.signs[i].second + u']';
    add(t, BandType::ReportSummary,
        text(t, s.signs[i].first + QStringLiteral("：") + v, sw * double(i), 7, sw, 6, 9));
  }
  // The bill footer splits 70 / 30: address and phone on the left, page numbers right-aligned.
  t.ensureBand(BandType::PageFooter, 5);
  add(t, BandType::PageFooter,
      text(t, QStringLiteral("[CompanyAddress]  [CompanyPhone]"), 0, 0, usable * 0.7, 5, 8));
  add(t, BandType::PageFooter,
      text(t, QStringLiteral("第 [Page] 页 / 共 [TotalPages] 页"), usable * 0.7, 0, usable * 0.3, 5,
           8, R));
  return t;
}

// A report page: title, period, the rows with sums, page numbers; A4.
ReportTemplate reportTemplate(const QString& title, const std::vector<Col>& cols, bool period,
                              bool landscape) {
  ReportTemplate t = page(title, 210, 297, landscape, 10);
  const double usable = t.page.paperWidth() - t.page.marginLeft - t.page.marginRight;
  // The band is 16 mm when the period line sits at y 9, and 11 mm for the title alone.
  t.ensureBand(BandType::ReportTitle, period ? 16 : 11);
  add(t, BandType::ReportTitle,
      text(t, QStringLiteral("[CompanyName]") + title, 0, 0, usable, 9, 14, C, true));
  if (period)
    add(t, BandType::ReportTitle,
        text(t, QStringLiteral("统计期间：[dBeginDate] 至 [dEndDate]"), 0, 9, usable, 6, 9, C));
  table(t, cols, false, 6, QStringLiteral("合计"));
  pageFooter(t);
  return t;
}

ReportTemplate labelTemplate() {
  // A 60 × 40 mm label per page, as label printers feed them.
  ReportTemplate t = page(QStringLiteral("商品条码标签"), 60, 40, false, 2);
  // 60 × 40 with 2 mm margins leaves 56 × 36, which is the item width and the band height. Items
  // stack as name (y 0–6), spec and colour (6–11), barcode (11–27) and price (28–35).
  ReportBand& d = t.ensureBand(BandType::DetailData, 36);
  (void)d;
  add(t, BandType::DetailData, text(t, QStringLiteral("[从表.SPNAME]"), 0, 0, 56, 6, 10, C, true));
  add(t, BandType::DetailData,
      text(t, QStringLiteral("[从表.SPKG] [从表.SPCOLOR]"), 0, 6, 56, 5, 8, C));
  // The barcode is 50 mm wide at x 3, leaving 3 mm on each side of the 56 mm width. Its text is
  // set below as a bare field expression, without brackets.
  ReportItem bc = text(t, QString(), 3, 11, 50, 16);
  bc.type = ItemType::Barcode;
  // The goods' barcode: EAN-13 when it is one, else Code 128.
  bc.text = QStringLiteral("从表.SPSN");
  bc.barcodeType = QStringLiteral("auto");
  add(t, BandType::DetailData, bc);
  ReportItem price = text(t, QStringLiteral("售价：￥[从表.SPOUTPRICE]"), 0, 28, 56, 7, 11, C, true);
  price.format = QStringLiteral("price");
  add(t, BandType::DetailData, price);
  return t;
}

// Each of the four bill column sets adds up to 229 mm, which is 241 minus two 6 mm margins. A
// column widened or added here must take its width from another, or table() may scale the whole
// row down.
const std::vector<Col> kTradingCols = {
    {"序号", "", 10, C, "", false},
    {"商品编码", "从表.SPCODE", 26, L, "", false},
    {"商品名称", "从表.SPNAME", 50, L, "", false},
    {"规格型号", "从表.SPKG", 28, L, "", false},
    {"单位", "从表.SPDW", 12, C, "", false},
    {"数量", "从表.SPQTY", 18, R, "count", true},
    {"单价", "从表.SPPRICE", 20, R, "price", false},
    {"折扣", "从表.JK", 12, R, "", false},
    {"金额", "从表.SPMONEY", 26, R, "money", true},
    {"备注", "从表.SPNOTE", 27, L, "", false},
};
const std::vector<Col> kSimpleCols = {
    {"序号", "", 10, C, "", false},
    {"商品编码", "从表.SPCODE", 28, L, "", false},
    {"商品名称", "从表.SPNAME", 56, L, "", false},
    {"规格型号", "从表.SPKG", 30, L, "", false},
    {"单位", "从表.SPDW", 12, C, "", false},
    {"数量", "从表.SPQTY", 20, R, "count", true},
    {"单价", "从表.SPPRICE", 22, R, "price", false},
    {"金额", "从表.SPMONEY", 26, R, "money", true},
    {"备注", "从表.SPNOTE", 25, L, "", false},
};
const std::vector<Col> kStocktakeCols = {
    {"序号", "", 10, C, "", false},
    {"商品编码", "从表.SPCODE", 28, L, "", false},
    {"商品名称", "从表.SPNAME", 56, L, "", false},
    {"规格型号", "从表.SPKG", 30, L, "", false},
    {"单位", "从表.SPDW", 12, C, "", false},
    {"账面数量", "从表.SPSYSQTY", 22, R, "count", true},
    {"盘点数量", "从表.SPPDQTY", 22, R, "count", true},
    {"盈亏数量", "从表.SPQTY", 22, R, "count", true},
    {"备注", "从表.SPNOTE", 27, L, "", false},
};
const std::vector<Col> kMoneyCols = {
    {"序号", "", 12, C, "", false},
    {"单据编号", "从表.BUSBILLCODE", 60, L, "", false},
    {"单据类型", "从表.BILLTYPE", 40, L, "", false},
    {"本次金额", "从表.GETEDMONEY", 40, R, "money", true},
    {"备注", "从表.GETNOTE", 77, L, "", false},
};

// Nine fields in three rows: partner, date, number; contact, phone, warehouse; address, handler,
// note. The partner argument only supplies the first caption.
std::vector<std::pair<QString, QString>> busHead(const QString& partner) {
  return {{partner, QStringLiteral("主表.CUSNAME")},
          {QStringLiteral("日期"), QStringLiteral("主表.DDATE")},
          {QStringLiteral("单号"), QStringLiteral("主表.BILLCODE")},
          {QStringLiteral("联系人"), QStringLiteral("主表.CUSMAN")},
          {QStringLiteral("电话"), QStringLiteral("主表.CUSPHONE")},
          {QStringLiteral("仓库"), QStringLiteral("主表.CKNAME")},
          {QStringLiteral("地址"), QStringLiteral("主表.CUSADDR")},
          {QStringLiteral("经手人"), QStringLiteral("主表.BILLMAN")},
          {QStringLiteral("备注"), QStringLiteral("主表.BILLNOTE")}};
}

// Four signatures: three filled from the master record, and a last one, named by the caller, left
// blank for a hand signature.
std::vector<std::pair<QString, QString>> signs(const QString& last) {
  return {{QStringLiteral("制单"), QStringLiteral("主表.OPERMAN")},
          {QStringLiteral("审核"), QStringLiteral("主表.SHMAN")},
          {QStringLiteral("经手人"), QStringLiteral("主表.BILLMAN")},
          {last, QString()}};
}

// Every default gets order number 1 and takes its name from the template's title.
DefaultTemplate make(TBillType type, ReportTemplate r) {
  DefaultTemplate d;
  d.type = type;
  d.name = r.title;
  d.orderNo = 1;
  d.report = std::move(r);
  return d;
}

}  // namespace

std::vector<DefaultTemplate> defaultTemplates() {
  using T = TBillType;
  std::vector<DefaultTemplate> out;
  // Covers the four trading bills, which share busHead and the signature row. They differ only in
  // the partner caption, the columns, the capital caption and the last signature.
  auto bill = [&](T type, const QString& partner, const std::vector<Col>& cols,
                  const QString& capital, const QString& capCaption, const QString& lastSign) {
    BillSpec s;
    s.type = type;
    s.title = QString::fromUtf8(printKindInfo(type).title);
    s.headFields = busHead(partner);
    s.cols = cols;
    s.capitalExpr = capital;
    s.capitalCaption = capCaption;
    s.signs = signs(lastSign);
    out.push_back(make(type, billTemplate(s)));
  };
  // The four trading bills print YSMONEY in capitals; the other bills below use BILLMONEY.
  const QString ys = QStringLiteral("主表.YSMONEY");
  const QString bm = QStringLiteral("主表.BILLMONEY");
  bill(T::btSXCH, QStringLiteral("客户"), kTradingCols, ys, QStringLiteral("应收金额"),
       QStringLiteral("客户签收"));
  bill(T::btSXTH, QStringLiteral("客户"), kSimpleCols, ys, QStringLiteral("退货金额"),
       QStringLiteral("客户签字"));
  bill(T::btCKJH, QStringLiteral("供应商"), kTradingCols, ys, QStringLiteral("应付金额"),
       QStringLiteral("仓管签收"));
  bill(T::btCKTH, QStringLiteral("供应商"), kSimpleCols, ys, QStringLiteral("退货金额"),
       QStringLiteral("供应商签字"));
  {
    // One BillSpec is reused for all the bills that follow, so each step must set every field it
    // relies on. The stocktake bill clears capitalExpr, and its leftover capitalCaption then goes
    // unused. The bills after it set capitalExpr again.
    BillSpec s;
    for (T type : {T::btSPRK, T::btSPCK}) {
      s.type = type;
      s.title = QString::fromUtf8(printKindInfo(type).title);
      // Seven fields in three rows; the fourth caption says entry type or issue type, depending on
      // the bill.
      s.headFields = {{QStringLiteral("往来单位"), QStringLiteral("主表.CUSNAME")},
                      {QStringLiteral("日期"), QStringLiteral("主表.DDATE")},
                      {QStringLiteral("单号"), QStringLiteral("主表.BILLCODE")},
                      {type == T::btSPRK ? QStringLiteral("入库类型") : QStringLiteral("出库类型"),
                       QStringLiteral("主表.INOUTTYPE")},
                      {QStringLiteral("仓库"), QStringLiteral("主表.CKNAME")},
                      {QStringLiteral("经手人"), QStringLiteral("主表.BILLMAN")},
                      {QStringLiteral("备注"), QStringLiteral("主表.BILLNOTE")}};
      s.cols = kSimpleCols;
      s.capitalExpr = bm;
      s.capitalCaption = QStringLiteral("合计金额");
      s.signs = signs(QStringLiteral("仓管签字"));
      out.push_back(make(type, billTemplate(s)));
    }
    s.type = T::btKCPD;
    s.title = QString::fromUtf8(printKindInfo(T::btKCPD).title);
    s.headFields = {{QStringLiteral("仓库"), QStringLiteral("主表.CKNAME")},
                    {QStringLiteral("日期"), QStringLiteral("主表.DDATE")},
                    {QStringLiteral("单号"), QStringLiteral("主表.BILLCODE")},
                    {QStringLiteral("经手人"), QStringLiteral("主表.BILLMAN")},
                    {QStringLiteral("备注"), QStringLiteral("主表.BILLNOTE")}};
    s.cols = kStocktakeCols;
    s.capitalExpr.clear();
    s.signs = signs(QStringLiteral("盘点人"));
    out.push_back(make(T::btKCPD, billTemplate(s)));
    s.type = T::btCKDB;
    s.title = QString::fromUtf8(printKindInfo(T::btCKDB).title);
    s.headFields = {{QStringLiteral("调出仓库"), QStringLiteral("主表.OUTCK")},
                    {QStringLiteral("调入仓库"), QStringLiteral("主表.INCK")},
                    {QStringLiteral("单号"), QStringLiteral("主表.BILLCODE")},
                    {QStringLiteral("日期"), QStringLiteral("主表.DDATE")},
                    {QStringLiteral("经手人"), QStringLiteral("主表.BILLMAN")},
                    {QStringLiteral("备注"), QStringLiteral("主表.BILLNOTE")}};
    s.cols = kSimpleCols;
    s.capitalExpr = bm;
    s.capitalCaption = QStringLiteral("调拨金额");
    s.signs = signs(QStringLiteral("收货人"));
    out.push_back(make(T::btCKDB, billTemplate(s)));
    for (T type : {T::btSXSK, T::btJHFK}) {
      const bool sk = type == T::btSXSK;
      s.type = type;
      s.title = QString::fromUtf8(printKindInfo(type).title);
      s.headFields = {{sk ? QStringLiteral("客户") : QStringLiteral("供应商"), QStringLiteral("主表.CUSNAME")},
                      {QStringLiteral("日期"), QStringLiteral("主表.DDATE")},
                      {QStringLiteral("单号"), QStringLiteral("主表.BILLCODE")},
                      {QStringLiteral("结算帐户"), QStringLiteral("主表.BANKNAME")},
                      {QStringLiteral("经手人"), QStringLiteral("主表.BILLMAN")},
                      {QStringLiteral("备注"), QStringLiteral("主表.BILLNOTE")}};
      s.cols = kMoneyCols;
      s.capitalExpr = bm;
      s.capitalCaption = sk ? QStringLiteral("收款金额") : QStringLiteral("付款金额");
      s.signs = signs(sk ? QStringLiteral("交款人") : QStringLiteral("收款人"));
      out.push_back(make(type, billTemplate(s)));
    }
  }

  // The title comes from printKindInfo. period adds the date-range line, and landscape is used for
  // the wider column sets.
  auto report = [&](T type, const std::vector<Col>& cols, bool period, bool landscape) {
    out.push_back(make(type, reportTemplate(QString::fromUtf8(printKindInfo(type).title), cols,
                                            period, landscape)));
  };
  const std::vector<Col> saleGoods = {
      {"日期", "从表.DDATE", 24, L, "", false},     {"商品编码", "从表.SPCODE", 28, L, "", false},
      {"商品名称", "从表.SPNAME", 50, L, "", false}, {"规格型号", "从表.SPKG", 30, L, "", false},
      {"单位", "从表.SPDW", 14, C, "", false},      {"数量", "从表.SPQTY", 20, R, "count", true},
      {"金额", "从表.SPMONEY", 24, R, "money", true}};
  report(T::btDaySale, saleGoods, true, false);
  report(T::btMonthSale, saleGoods, true, false);
  report(T::btYearSale, saleGoods, true, false);
  // These columns are appended after the grouping columns. btEmpSum adds the handler column and
  // totals 162 mm in portrait. btKhSum adds customer code and name, totalling 192 mm, and prints
  // landscape.
  const std::vector<Col> sums = {{"数量", "从表.BILLQTY", 20, R, "count", true},
                                 {"单据金额", "从表.BILLMONEY", 26, R, "money", true},
                                 {"优惠金额", "从表.YHMONEY", 24, R, "money", true},
                                 {"应收金额", "从表.YSMONEY", 26, R, "money", true},
                                 {"已收金额", "从表.GETEDMONEY", 26, R, "money", true}};
  std::vector<Col> emp = {{"经手人", "从表.BILLMAN", 40, L, "", false}};
  emp.insert(emp.end(), sums.begin(), sums.end());
  report(T::btEmpSum, emp, true, false);
  std::vector<Col> kh = {{"客户编码", "从表.CUSCODE", 26, L, "", false},
                         {"客户名称", "从表.CUSNAME", 44, L, "", false}};
  kh.insert(kh.end(), sums.begin(), sums.end());
  report(T::btKhSum, kh, true, true);
  report(T::btBillLRSum,
         {{"单据编号", "从表.BILLCODE", 40, L, "", false},
          {"日期", "从表.DDATE", 22, L, "", false},
          {"客户名称", "从表.CUSNAME", 50, L, "", false},
          {"经手人", "从表.BILLMAN", 20, L, "", false},
          {"应收金额", "从表.YSMONEY", 26, R, "money", true},
          {"成本金额", "从表.SPINMONEY", 26, R, "money", true},
          {"毛利", "从表.MYMONEY", 26, R, "money", true}},
         true, true);
  report(T::btSpLRSum,
         {{"日期", "从表.DDATE", 22, L, "", false},
          {"单据编号", "从表.BILLCODE", 38, L, "", false},
          {"客户名称", "从表.CUSNAME", 36, L, "", false},
          {"商品名称", "从表.SPNAME", 44, L, "", false},
          {"数量", "从表.SPQTY", 18, R, "count", true},
          {"销售金额", "从表.SPMONEY", 24, R, "money", true},
          {"成本金额", "从表.SPINMONEY", 24, R, "money", true},
          {"毛利", "从表.MYMONEY", 24, R, "money", true}},
         true, true);
  // The label is pushed directly, because its layout is not a table.
  out.push_back(make(T::btBarCodeBySn, labelTemplate()));
  // Stock on hand is a snapshot, so this report has no period line.
  report(T::btViewStock,
         {{"仓库", "从表.CKNAME", 26, L, "", false},
          {"商品编码", "从表.SPCODE", 28, L, "", false},
          {"商品名称", "从表.SPNAME", 54, L, "", false},
          {"规格型号", "从表.SPKG", 30, L, "", false},
          {"单位", "从表.SPDW", 14, C, "", false},
          {"库存数量", "从表.SPQTY", 22, R, "count", true},
          {"成本价", "从表.SPPRICE", 22, R, "price", false},
          {"库存金额", "从表.SPMONEY", 26, R, "money", true}},
         false, true);
  const std::vector<Col> inOut = {
      {"日期", "从表.DDATE", 22, L, "", false},      {"单据编号", "从表.BILLCODE", 38, L, "", false},
      {"类型", "从表.STYPE", 22, L, "", false},      {"仓库", "从表.CKNAME", 24, L, "", false},
      {"商品编码", "从表.SPCODE", 28, L, "", false}, {"商品名称", "从表.SPNAME", 50, L, "", false},
      {"规格型号", "从表.SPKG", 28, L, "", false},   {"单位", "从表.SPDW", 14, C, "", false},
      {"数量", "从表.SPQTY", 20, R, "count", true}};
  // Both in/out detail kinds share one column set of 246 mm, printed landscape.
  report(T::btInOutDetail, inOut, true, true);
  report(T::btInOutDetailByUnit, inOut, true, true);
  // Builds the receivable and payable balance reports, which are identical apart from the
  // captions.
  auto balance = [&](T type, const char* codeCaption, const char* nameCaption, const char* due,
                     const char* done, const char* open) {
    report(type,
           {{codeCaption, "从表.CUSCODE", 28, L, "", false},
            {nameCaption, "从表.CUSNAME", 50, L, "", false},
            {"单据总金额", "从表.BILLMONEY", 26, R, "money", true},
            {"优惠总金额", "从表.YHMONEY", 24, R, "money", true},
            {due, "从表.YSMONEY", 26, R, "money", true},
            {done, "从表.GETEDMONEY", 26, R, "money", true},
            {open, "从表.NOGETMONEY", 26, R, "money", true}},
           true, true);
  };
  balance(T::btNotGetMoney, "客户编码", "客户名称", "应收总金额", "已收总金额", "未收总金额");
  balance(T::btNotPayMoney, "供应商编码", "供应商名称", "应付总金额", "已付总金额",
          "未付总金额");
  return out;
}

QString defaultTemplateFileName(const DefaultTemplate& t) {
  // With order 1 this gives printKindName(type) + "-1" + kTemplateExtension. defaultTemplates
  // pushes each type once, so the names differ as long as printKindName does.
  return printKindName(t.type) + QStringLiteral("-%1").arg(t.orderNo) + kTemplateExtension;
}

QByteArray defaultTemplateManifest(const std::vector<DefaultTemplate>& all) {
  // One object per template, in list order, with pretty-printed output; "file" always equals
  // defaultTemplateFileName for that entry.
  QJsonArray arr;
  for (const DefaultTemplate& t : all) {
    QJsonObject o;
    o[QStringLiteral("name")] = t.name;
    o[QStringLiteral("type")] = int(t.type);
    o[QStringLiteral("order")] = t.orderNo;
    o[QStringLiteral("file")] = defaultTemplateFileName(t);
    arr.append(o);
  }
  return QJsonDocument(arr).toJson(QJsonDocument::Indented);
}

}  // namespace qm::printing
