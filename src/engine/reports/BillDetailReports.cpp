// The bill detail reports: one row per line of one bill kind in a date
// range, with its header and the goods class, filtered on the header and
// the goods. The header columns repeat on every line of a bill.

#include "engine/reports/ReportDefinition.h"

namespace qm::reports {

namespace {

using data::ColumnFormat;
// Forwards its arguments unchanged to reportColumn, so each call below may take a name and title,
// plus an optional format and an optional flag.
constexpr auto col = [](auto&&... a) { return reportColumn(a...); };
// Used only for the discount (JK) columns of the sales and purchase pages.
constexpr auto P = ColumnFormat::Price;

// The lines' columns other than BILLCODE (the header's stands for it), so
// that no two columns of a row share a name.
const char* kTradingLines =
    "b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.SPPINPAI, b.SPCOLOR, b.SPSN, b.SPPRICE, b.SPQTY, "
    "b.JK, b.JKPRICE, b.SPMONEY, b.SH, b.SPNOTE, b.SPINPRICE, b.SPINMONEY";
// Used for the other-in/out bills and the warehouse transfer bills. Unlike the trading list, it
// has no discount, discounted price or cost columns.
const char* kStockLines =
    "b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.SPPINPAI, b.SPCOLOR, b.SPSN, b.SPPRICE, b.SPQTY, "
    "b.SPMONEY, b.SH, b.SPNOTE";
// Used for stocktake lines. It has the system and counted quantities in place of price and amount.
const char* kCountLines =
    "b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.SPPINPAI, b.SPCOLOR, b.SPSN, b.SPSYSQTY, b.SPPDQTY, "
    "b.SPQTY, b.SH, b.SPNOTE";

// Holds the header table and line table of one bill kind, the line columns to select, and the
// BILLTYPE value that narrows the header. When that value is null, every header row in the range
// counts.
struct DetailSource {
  const char* header;
  const char* lines;
  const char* lineColumns;
  const char* type;  // BILLTYPE or nullptr
};

// Builds an implicit join of header a, lines b and the goods list C. The joins live in the WHERE
// text, then come the bound dates, then the page's filters, and last the audit-state condition on
// a.ISSH.
data::QueryText detailQuery(const ReportDefinition& def, const DetailSource& s,
                            const ReportParams& p) {
  QString where = QStringLiteral(" WHERE ");
  // The type text is put into the SQL in quotes, not bound. It always comes from the fixed
  // busOf/rkOf calls in billDetailReports, never from the parameters.
  if (s.type) where += QStringLiteral("a.BillType='%1' and ").arg(QString::fromLatin1(s.type));
  // These are inner-join conditions, so a line whose SPCODE has no row in ZLSPINFO drops out of
  // the report.
  data::QueryCondition c(where + QStringLiteral(
                                     "a.billcode=b.billcode and b.spcode=c.spcode and a.dDate "
                                     "BETWEEN :d1 AND :d2"));
  // Binding the dates on the condition itself puts :d1 and :d2 into c.params(), which is the only
  // parameter list the query returns.
  c.bind(QStringLiteral("d1"), p.from).bind(QStringLiteral("d2"), p.to);
  appendFilters(def, p, c);
  // Added after the filters, so it comes last in the WHERE text whatever the filters added.
  c.add(stateCondition(p.state, QStringLiteral("a.ISSH")));
  data::QueryText q;
  // The goods table is aliased C but referred to as c. Unquoted SQL aliases match regardless of
  // case.
  q.sql = QStringLiteral("select a.*, ") + QString::fromLatin1(s.lineColumns) +
          QStringLiteral(", c.ClassID from ") + QString::fromLatin1(s.header) +
          QStringLiteral(" a, ") + QString::fromLatin1(s.lines) +
          QStringLiteral(" b, ZLSPINFO C") + c.text();
  // The dates and every filter value arrive here together, because all were bound on c.
  q.params = c.params();
  return q;
}

// Defaults to an empty chooser field and list 0. Only the dictionary filters below pass a list
// number.
ReportFilter filter(const char* key, const char* caption, FilterInput input, const char* column,
                    const char* chooserField = "", int list = 0) {
  return reportFilter(key, caption, input, column, chooserField, list);
}

// Compares the header's unit name. The caption differs between the customer and supplier pages.
ReportFilter unitFilter(const char* caption) {
  return filter("unit", caption, FilterInput::Unit, "a.CUSNAME");
}
// The handler filter shared by every page in this file.
ReportFilter handlerFilter() {
  return filter("handler", "经  手 人", FilterInput::Employee, "a.BILLMan");
}
// Compares the header's single warehouse column. It is not used on the transfer page, which has
// two warehouse columns.
ReportFilter warehouseFilter() {
  return filter("warehouse", "仓库名称", FilterInput::Warehouse, "a.CKNAME");
}

// Always places goodsReportFilters() between head and tail. For example, the sales page gets unit,
// handler, money-type and delivery, then the goods filters, then warehouse.
std::vector<ReportFilter> concat(std::vector<ReportFilter> head, std::vector<ReportFilter> tail) {
  std::vector<ReportFilter> f = goodsReportFilters();
  head.insert(head.end(), f.begin(), f.end());
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The goods columns of the lines.
std::vector<ReportColumn> goodsColumns(bool shortTitles) {
  // Both lists name the same seven fields in the same order. Only the titles of unit, brand and
  // colour are shorter, and only the sales-return page asks for them.
  if (shortTitles)
    return {col("SPCODE", "商品编码"), col("SPNAME", "商品名称"), col("SPKG", "规格型号"),
            col("SPDW", "单位"),       col("SPPINPAI", "品牌"),   col("SPCOLOR", "颜色"),
            col("SPSN", "条形码")};
  return {col("SPCODE", "商品编码"),   col("SPNAME", "商品名称"),  col("SPKG", "规格型号"),
          col("SPDW", "计量单位"),     col("SPPINPAI", "品牌名称"), col("SPCOLOR", "商品颜色"),
          col("SPSN", "条形码")};
}

// Column order on a page is the order of the parts given here, and within each part the order of
// its elements.
std::vector<ReportColumn> join(std::initializer_list<std::vector<ReportColumn>> parts) {
  std::vector<ReportColumn> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Fills the fields that every detail page shares. The caller sets columns and filters afterwards.
ReportDefinition page(const char* page, const char* caption, const char* flag,
                      const char* headerTable, const char* kind, const char* emptyMessage,
                      const char* errorPrefix, DetailSource source) {
  ReportDefinition d;
  d.page = QString::fromLatin1(page);
  d.caption = QString::fromUtf8(caption);
  // Drops the leading letter of the page name, for example TfrmSXCHDetail gives frmSXCHDetail.
  d.formName = d.page.mid(1);  // frmSXCHDetail
  // For example, flag SXCH gives mmSXCHDetail.
  d.module = QStringLiteral("mm") + QString::fromLatin1(flag) + QStringLiteral("Detail");
  d.kind = ReportKind::BillDetail;
  d.stateOptions = true;
  d.errorPrefix = QString::fromUtf8(errorPrefix);
  // Two caption sources: the goods list, and the header table keyed by the page's flag.
  d.captionFilters = {{QStringLiteral("ZLSPINFO"), {}, {}},
                      {QString::fromLatin1(headerTable), QString::fromLatin1(flag), {}}};
  // Set separately from source.type. The stocktake and transfer pages have a kind here while their
  // source has no type, so no BILLTYPE condition is used there.
  d.billKind = QString::fromLatin1(kind);
  d.emptyViewMessage = QString::fromUtf8(emptyMessage);
  // Captures the page name rather than d. The columns and filters are assigned to the returned
  // copy after this function ends, and build reads them through findReport when it runs.
  const QString name = d.page;
  d.build = [name, source](const ReportParams& p) {
    return detailQuery(*findReport(name), source, p);
  };
  return d;
}

}  // namespace

std::vector<ReportDefinition> billDetailReports() {
  // The trading source without a type. busOf copies it with one of XS, XT, JH or TH; rkOf does the
  // same for RK or CK.
  const DetailSource bus{"busbill", "busbill_2", kTradingLines, nullptr};
  const auto busOf = [&](const char* type) { return DetailSource{bus.header, bus.lines, bus.lineColumns, type}; };
  const DetailSource rk{"rkbill", "rkbill_2", kStockLines, nullptr};
  const auto rkOf = [&](const char* type) { return DetailSource{rk.header, rk.lines, rk.lineColumns, type}; };

  // Sales delivery lines: XS bills from busbill and busbill_2.
  ReportDefinition sxch =
      page("TfrmSXCHDetail", "销售送货明细表", "SXCH", "BUSBILL", "XS",
           "当前没有送货单明细报表。", "生成销售送货单明细报表出错：", busOf("XS"));
  // Three parts in order: header, goods with long titles, then lines. This page alone shows the
  // cost price SPINPRICE.
  sxch.columns = join(
      {{col("BILLCODE", "单据编号"), col("DDATE", "业务日期"), col("BILLMAN", "经手人"),
        col("CUSCODE", "客户编码"), col("CUSNAME", "客户名称"), col("CUSADDR", "联系地址"),
        col("CUSPHONE", "联系电话"), col("CUSMAN", "联系人"), col("DBILLCODE", "订单号码"),
        col("BILLMONEY", "单据金额"), col("BILLQTY", "单据数量"), col("YHMONEY", "优惠金额"),
        col("YSMONEY", "应收金额"), col("GETEDMONEY", "已收金额"), col("BILLNOTE", "摘要说明"),
        col("ISSH", "审核状态"), col("ISPRINT", "打印状态"), col("OPERMAN", "操作员"),
        col("INPUTDATE", "录入时间"), col("LASTDATE", "最后修改时间"), col("FPCODE", "发票号码"),
        col("SHMAN", "审核人"), col("MONEYTYPE", "结算方式"), col("SHTYPE", "送货方式"),
        col("WLMONEY", "运输费用"), col("BILLTYPE", "单据类型"), col("ISOVER", "结算状态"),
        col("MYBILLCODE", "自定义单号"), col("CARNO", "送货车号")},
       goodsColumns(false),
       {col("SPPRICE", "单价", true), col("SPQTY", "数量", true), col("JK", "折扣", P),
        col("JKPRICE", "折后价"), col("SPMONEY", "金额", true), col("SH", "序号"),
        col("SPNOTE", "备注说明"), col("SPINPRICE", "成本价")}});
  // Lists 7 and 8 select the dictionaries for the settlement and delivery choosers, which compare
  // a.MoneyType and a.ShType.
  sxch.filters = concat({unitFilter("客户名称"), handlerFilter(),
                         filter("money-type", "结算方式", FilterInput::Dictionary, "a.MoneyType",
                                "", 7),
                         filter("delivery", "送货方式", FilterInput::Dictionary, "a.ShType", "", 8)},
                        {warehouseFilter()});

  // Sales return lines: XT bills from the same tables as deliveries.
  ReportDefinition sxth =
      page("TfrmSXTHDetail", "销售退货明细表", "SXTH", "BUSBILL", "XT",
           "当前没有销售退货单明细报表。", "生成销售退货单明细报表出错：", busOf("XT"));
  // Drops the discount, due/received, bill type and settlement columns. It shows the warehouse and
  // uses the short goods titles.
  sxth.columns = join(
      {{col("BILLCODE", "单据编号"), col("DDATE", "业务日期"), col("BILLMAN", "经手人"),
        col("CUSCODE", "客户编码"), col("CUSNAME", "客户名称"), col("CUSADDR", "联系地址"),
        col("CUSPHONE", "联系电话"), col("CUSMAN", "联系人"), col("DBILLCODE", "订单号"),
        col("BILLMONEY", "单据金额"), col("BILLQTY", "单据数量"), col("BILLNOTE", "摘要说明"),
        col("ISSH", "审核状态"), col("ISPRINT", "打印状态"), col("OPERMAN", "操作员"),
        col("INPUTDATE", "录入时间"), col("LASTDATE", "最后修改时间"), col("FPCODE", "发票号码"),
        col("SHMAN", "审核人"), col("MONEYTYPE", "结算方式"), col("SHTYPE", "送货方式"),
        col("WLMONEY", "物流费用"), col("MYBILLCODE", "自定义单号"), col("CARNO", "送货车号"),
        col("CKNAME", "仓库名称")},
       goodsColumns(true),
       {col("SPPRICE", "单价"), col("SPQTY", "数量", true), col("SPMONEY", "金额", true),
        col("SH", "序号"), col("SPNOTE", "备注说明")}});
  // A copy of the sales delivery filters, including its unit caption.
  sxth.filters = sxch.filters;

  // The header parts shared by both purchase pages. The purchase-in page inserts its amount and
  // settlement columns between them.
  const std::vector<ReportColumn> purchaseHead = {
      col("BILLCODE", "单据编码"), col("DDATE", "业务日期"),   col("BILLMAN", "经手人"),
      col("CUSCODE", "供应商编码"), col("CUSNAME", "供应商名称"), col("CUSADDR", "联系地址"),
      col("CUSPHONE", "联系电话"), col("CUSMAN", "联系人"),     col("DBILLCODE", "订单号码"),
      col("BILLMONEY", "单据金额"), col("BILLQTY", "单据数量")};
  const std::vector<ReportColumn> purchaseMid = {
      col("BILLNOTE", "摘要说明"), col("ISSH", "审核状态"),      col("ISPRINT", "打印状态"),
      col("OPERMAN", "操作员"),    col("INPUTDATE", "录入时间"), col("LASTDATE", "最后修改时间"),
      col("FPCODE", "发票号码"),   col("SHMAN", "审核人"),       col("MONEYTYPE", "结算方式"),
      col("SHTYPE", "送货方式"),   col("WLMONEY", "物流费用")};
  const std::vector<ReportColumn> purchaseTail = {
      col("MYBILLCODE", "自定义单号"), col("CARNO", "送货车号"), col("CKNAME", "仓库名称")};
  // Built once and copied to both purchase pages. It differs from the sales filters only in the
  // unit caption.
  const auto purchaseFilters =
      concat({unitFilter("供  应 商"), handlerFilter(),
              filter("money-type", "结算方式", FilterInput::Dictionary, "a.MoneyType", "", 7),
              filter("delivery", "送货方式", FilterInput::Dictionary, "a.ShType", "", 8)},
             {warehouseFilter()});

  ReportDefinition ckjh =
      page("TfrmCKJHDetail", "采购进货明细表", "CKJH", "BUSBILL", "JH",
           "当前没有采购单明细报表。", "生成采购单明细报表出错：", busOf("JH"));
  // The due and paid amounts follow the bill quantity. The settlement state follows the delivery
  // fields, and the discount amount comes just before the goods.
  ckjh.columns =
      join({purchaseHead,
            {col("YSMONEY", "应付金额"), col("GETEDMONEY", "已付金额")},
            purchaseMid,
            {col("ISOVER", "结算状态")},
            purchaseTail,
            {col("YHMONEY", "优惠金额")},
            goodsColumns(false),
            {col("SPPRICE", "单价"), col("SPQTY", "数量", true), col("JK", "折扣", P),
             col("JKPRICE", "折后价"), col("SPMONEY", "金额", true), col("SH", "序号"),
             col("SPNOTE", "备注说明")}});
  ckjh.filters = purchaseFilters;

  // Purchase returns have no due/paid, settlement, discount amount or JK columns, though the query
  // still returns them.
  ReportDefinition ckth =
      page("TfrmCKTHDetail", "采购退货明细表", "CKTH", "BUSBILL", "TH",
           "当前没有采购退货单明细报表。", "生成采购退货单明细报表出错：", busOf("TH"));
  ckth.columns = join({purchaseHead, purchaseMid, purchaseTail, goodsColumns(false),
                       {col("SPPRICE", "单价"), col("SPQTY", "数量", true),
                        col("SPMONEY", "金额", true), col("SH", "序号"),
                        col("SPNOTE", "备注说明")}});
  ckth.filters = purchaseFilters;

  // The sums flag is applied to quantity and amount. The other-in page passes true and the
  // other-out page false.
  const auto stockBillColumns = [](const char* typeTitle, bool sums) {
    return join({{col("BILLCODE", "单据编码"), col("DDATE", "业务日期"), col("BILLMAN", "经手人"),
                  col("CUSCODE", "对方单位编码"), col("CUSNAME", "对方单位名称"),
                  col("CUSPHONE", "联系电话"), col("CUSADDR", "联系地址"),
                  col("CUSMAN", "联系人"), col("INOUTTYPE", typeTitle),
                  col("BILLMONEY", "单据金额"), col("BILLQTY", "单据数量"),
                  col("BILLNOTE", "摘要说明"), col("ISSH", "审核状态"),
                  col("ISPRINT", "打印状态"), col("OPERMAN", "操作员"),
                  col("INPUTDATE", "录入时间"), col("LASTDATE", "最后修改时间"),
                  col("SHMAN", "审核人"), col("MYBILLCODE", "自定义单号"),
                  col("CKNAME", "仓库名称")},
                 goodsColumns(false),
                 {col("SPPRICE", "单价"), col("SPQTY", "数量", sums), col("SPMONEY", "金额", sums),
                  col("SH", "序号"), col("SPNOTE", "备注说明")}});
  };
  // The key, caption and dictionary list of the in/out type filter vary by page. The type filter
  // compares a.InOutType.
  const auto stockBillFilters = [](const char* typeCaption, const char* key, int list) {
    return concat({filter("unit", "对方单位", FilterInput::Unit, "a.CUSNAME"), handlerFilter(),
                   filter(key, typeCaption, FilterInput::Dictionary, "a.InOutType", "", list)},
                  {warehouseFilter()});
  };

  // Other stock-in lines: RK bills from rkbill with the stock line columns.
  ReportDefinition sprk =
      page("TfrmSPRKDetail", "其它入库明细表", "SPRK", "RKBILL", "RK",
           "当前没有其它入库单明细报表。", "生成其它入库单明细报表出错：", rkOf("RK"));
  sprk.columns = stockBillColumns("入库类型", true);
  sprk.filters = stockBillFilters("入库类型", "in-type", 10);

  // Other stock-out lines: CK bills from the same tables.
  ReportDefinition spck =
      page("TfrmSPCKDetail", "其它出库明细表", "SPCK", "RKBILL", "CK",
           "当前没有其它出库单明细报表。", "生成其它出库单明细报表出错：", rkOf("CK"));
  spck.columns = stockBillColumns("出库类型", false);
  spck.filters = stockBillFilters("出库类型", "out-type", 11);

  // Header columns common to stocktakes and transfers, which have no trading unit.
  const std::vector<ReportColumn> plainHead = {
      col("BILLCODE", "单据编号"), col("DDATE", "业务日期"), col("BILLMAN", "经手人"),
      col("BILLNOTE", "摘要说明"), col("ISSH", "审核状态"), col("ISPRINT", "打印状态"),
      col("OPERMAN", "操作员"),    col("INPUTDATE", "录入时间")};

  // Stocktakes have no BILLTYPE condition, so every pdbill header in the date range counts.
  ReportDefinition kcpd =
      page("TfrmKCPDDetail", "仓库盘点明细表", "KCPD", "PDBILL", "PD",
           "当前没有仓库盘点单明细报表。", "生成仓库盘点单明细报表出错：",
           {"pdbill", "pdbill_2", kCountLines, nullptr});
  // SPQTY here is shown as the stocktake gain or loss, next to the system and counted quantities.
  kcpd.columns = join({plainHead,
                       {col("SHMAN", "审核人"), col("LASTDATE", "最后修改时间"),
                        col("MYBILLCODE", "自定义单号"), col("CKNAME", "仓库名称")},
                       goodsColumns(false),
                       {col("SPSYSQTY", "系统库存"), col("SPPDQTY", "实际盘点库存"),
                        col("SPQTY", "库存损溢"), col("SH", "序号"), col("SPNOTE", "备注说明")}});
  // Handler, then the goods filters, then warehouse.
  kcpd.filters = concat({handlerFilter()}, {warehouseFilter()});

  // Transfers use the stock line columns and have no BILLTYPE condition.
  ReportDefinition ckdb =
      page("TfrmCKDBDetail", "仓库调货明细表", "CKDB", "DBBILL", "DB",
           "当前没有调货单明细报表。", "生成仓库调货单明细报表出错：",
           {"dbbill", "dbbill_2", kStockLines, nullptr});
  ckdb.columns =
      join({plainHead,
            {col("LASTDATE", "最后修改时间"), col("SHMAN", "审核人"),
             col("MYBILLCODE", "自定义单号"), col("OUTCK", "调出仓库"), col("INCK", "调入仓库"),
             col("BILLMONEY", "单据金额"), col("BILLQTY", "单据数量")},
            goodsColumns(false),
            {col("SPPRICE", "单价"), col("SPQTY", "数量", true), col("SPMONEY", "金额", true),
             col("SH", "序号"), col("SPNOTE", "备注说明")}});
  // Two warehouse filters take the place of the single one: the receiving a.INCK and the sending
  // a.OutCK, in that order after the goods filters.
  ckdb.filters = concat({handlerFilter()},
                        {filter("in-warehouse", "调入仓库", FilterInput::Warehouse, "a.INCK"),
                         filter("out-warehouse", "调出仓库", FilterInput::Warehouse, "a.OutCK")});

  // Returns the eight pages in a fixed order, each as a copy of the local definition.
  return {sxch, sxth, ckjh, ckth, sprk, spck, kcpd, ckdb};
}

}  // namespace qm::reports
