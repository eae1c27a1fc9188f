// The statistics, profit and sales reports over the business and stock
// bills:
//   - TfrmCKCount, TfrmXSCount, TfrmOtherCount: the forward and the return
//     kind of a pair side by side per goods item, grouped by trading unit,
//     by handler or by goods alone; returns are shown, never subtracted;
//   - TfrmBillLRSum, TfrmSpLR: the gross profit of audited sales deliveries
//     per bill (receivable minus the lines' cost) and per line (amount minus
//     cost). The cost is the one fixed on the line when it was entered
//     (SPINMONEY), so a later change of the average cost changes nothing;
//     returns are not subtracted, freight is neither income nor cost and
//     the bill discount lowers only the bill's profit;
//   - TfrmDaySale … TfrmYearSaleBill, TfrmKhSum, TfrmEmpSum: sales
//     deliveries summed per goods item and period, per period, per customer
//     and per handler.
// Every value is bound; the SQL text holds only the fixed pieces below.

#include "engine/reports/ReportDefinition.h"
#include "engine/reports/SumsQuery.h"

namespace qm::reports {

namespace {

using data::ColumnFormat;
using F = FilterInput;
// Short aliases for the money and count formats, used in the column lists below.
constexpr auto M = ColumnFormat::Money;
constexpr auto Q = ColumnFormat::Count;

// The two overloads forward to reportColumn: the first sets no format, the second sets one. With
// sum set, the column gets a footer sum.
ReportColumn col(const char* field, const char* title, bool sum = false) {
  return reportColumn(field, title, sum);
}
ReportColumn col(const char* field, const char* title, ColumnFormat f, bool sum = false) {
  return reportColumn(field, title, f, sum);
}

// The fixed ASCII names in the tables below (pages, modules, tables, bill types) are converted as
// Latin-1, while the Chinese captions go through fromUtf8.
QString latin(const char* s) { return QString::fromLatin1(s); }

// The goods list ("c") is joined to the lines only when a filter on it
// (the class, "c.ClassID") has a value: every goods code on a line is in the
// goods list (goods named on bills cannot be deleted, and a code's change
// reaches the lines), so without such a filter the join gives the same rows
// and only costs reading a 56 KB goods row per line (half of a year's time).
bool goodsListFiltered(const ReportDefinition& def, const ReportParams& p) {
  // True as soon as any filter whose column starts with "c." (in any case) has a value that is not
  // blank after trimming. Among the filters here, only the class filter "c.ClassID" of
  // chosenGoodsFilters has that prefix.
  for (const ReportFilter& f : def.filters)
    if (f.column.startsWith(QLatin1String("c."), Qt::CaseInsensitive) &&
        !p.filters.value(f.key).trimmed().isEmpty())
      return true;
  return false;
}
// Used only together with goodsJoin: this adds the goods list to the FROM list and goodsJoin adds
// its join condition, so one without the other would give a cross join.
QString goodsTable(const ReportDefinition& def, const ReportParams& p) {
  return goodsListFiltered(def, p) ? QStringLiteral(", zlspinfo c") : QString();
}
// Ends in "and " so the bill conditions written after it in the WHERE text still follow on.
QString goodsJoin(const ReportDefinition& def, const ReportParams& p) {
  return goodsListFiltered(def, p) ? QStringLiteral("b.spcode=c.spcode and ") : QString();
}

// ---- statistics ----

enum class Grouping { Unit, Handler, Goods };

// The fixed texts of one statistics page. forward and back are the bill types of the pair, header
// and lines the table names pasted into the SQL. unitTitles title CUSCODE and CUSNAME; sumTitles
// title SPQTY, SPMONEY, TSPQTY and TSPMONEY, in that order.
struct CountPair {
  const char* page;
  const char* caption;
  const char* module;
  const char* header;  // busbill / rkbill
  const char* lines;
  const char* forward;  // JH / XS / CK
  const char* back;     // TH / XT / RK
  const char* unitTitles[2];
  const char* unitGrouping;  // 按供应商统计 …
  const char* unitFilter;    // 供 应 商 …
  const char* sumTitles[4];
  const char* errorPrefix;
};

// p.grouping is the index into the definition's groupings: 1 means handler, 2 goods, and 0 or any
// other value the trading unit.
Grouping groupingOf(const ReportParams& p) {
  switch (p.grouping) {
    case 1:
      return Grouping::Handler;
    case 2:
      return Grouping::Goods;
    default:
      return Grouping::Unit;
  }
}

// The grouping's key columns come first (two for the unit, one for the handler, none for goods),
// then the goods texts and the four summed columns. The fields match the select lists of
// countQuery and countFromSums for the same grouping.
std::vector<ReportColumn> countColumns(const CountPair& pair, Grouping g) {
  std::vector<ReportColumn> c;
  if (g == Grouping::Unit) {
    c.push_back(col("CUSCODE", pair.unitTitles[0]));
    c.push_back(col("CUSNAME", pair.unitTitles[1]));
  } else if (g == Grouping::Handler) {
    c.push_back(col("BILLMAN", "经手人"));
  }
  const std::vector<ReportColumn> goods = {
      col("SPCODE", "商品编码"),
      col("SPNAME", g == Grouping::Unit ? "货品名称" : "商品名称"),
      col("SPKG", "规格型号"),
      col("SPDW", "单位"),
      col("SPCOLOR", "颜色"),
      col("SPPINPAI", "品牌"),
      col("SPSN", "条形码"),
      col("SPQTY", pair.sumTitles[0], Q, true),
      col("SPMONEY", pair.sumTitles[1], M, true),
      col("TSPQTY", pair.sumTitles[2], Q, true),
      col("TSPMONEY", pair.sumTitles[3], M, true)};
  c.insert(c.end(), goods.begin(), goods.end());
  return c;
}

// The statistics from the report sums: grouped by the numbers of the
// grouping's keys and the goods code, their texts taken afterwards;
// nullopt when a filter compares something the sums do not hold.
std::optional<data::QueryText> countFromSums(const ReportDefinition& def, const CountPair& pair,
                                             const ReportParams& p) {
  // appendSumsFilters reports false when a filter has no counterpart in the sums; countQuery then
  // falls back to the bill lines.
  data::QueryCondition keys;
  if (!appendSumsFilters(def, p, keys)) return std::nullopt;
  const Grouping g = groupingOf(p);
  data::QueryCondition range;
  // Rows of both bill types of the pair. range is filled here and handed, with keys, to
  // sumsQueryText at the end.
  const QString rows = lineSumRows({latin(pair.forward), latin(pair.back)}, statesOf(p.state),
                                   SumsGrain::MonthsAndDays, keys.text(), p, range);
  QString ids, texts, joins, outer, order;
  // The unit and handler groupings group by the numeric key ids and look their texts up in
  // QMSUMKEY afterwards. For the goods grouping all five strings stay empty, so only GOODSID
  // groups.
  if (g == Grouping::Unit) {
    ids = QStringLiteral("s.UNITID, ");
    texts = QStringLiteral("ku.TEXT1 AS CUSCODE, ku.TEXT2 AS CUSNAME, ");
    joins = QStringLiteral(" JOIN QMSUMKEY ku ON ku.KEYID = T.UNITID");
    outer = QStringLiteral("g.CUSCODE, g.CUSNAME, ");
  } else if (g == Grouping::Handler) {
    ids = QStringLiteral("s.MANID, ");
    texts = QStringLiteral("km.TEXT1 AS BILLMAN, ");
    joins = QStringLiteral(" JOIN QMSUMKEY km ON km.KEYID = T.MANID");
    outer = QStringLiteral("g.BILLMAN, ");
  }
  const QString zero = QStringLiteral("CAST(0 AS NUMERIC(18,4))");
  // Each sums row counts only in the columns of its MOVE. E.g. with the sales pair an 'XT' row
  // adds its SPQTY to TSPQTY and 0 to SPQTY, so returns stand beside deliveries and are not
  // subtracted.
  const auto side = [&](const char* move, const char* col, const char* as) {
    return QStringLiteral("SUM(IIF(s.MOVE = '%1', s.%2, %3)) AS %4")
        .arg(latin(move), latin(col), zero, latin(as));
  };
  // Three levels: the innermost groups by the ids and GOODSID; the middle one swaps each id for
  // its text through inner joins on QMSUMKEY; the outer one left joins the goods list, so a code
  // missing from it still gives a row, with empty texts. Rows are ordered by the grouping texts,
  // then the code.
  const QString sql =
      QStringLiteral("select ") + outer +
      QStringLiteral("g.SPCODE, z.spname, z.spkg, z.spdw, z.spcolor, z.sppinpai, z.spsn, "
                     "g.SPQTY, g.SPMONEY, g.TSPQTY, g.TSPMONEY from (select ") +
      texts + QStringLiteral("kg.TEXT1 AS SPCODE, T.SPQTY, T.SPMONEY, T.TSPQTY, T.TSPMONEY from (select ") +
      ids + QStringLiteral("s.GOODSID, ") + side(pair.forward, "SPQTY", "SPQTY") +
      QStringLiteral(", ") + side(pair.forward, "SPMONEY", "SPMONEY") + QStringLiteral(", ") +
      side(pair.back, "SPQTY", "TSPQTY") + QStringLiteral(", ") +
      side(pair.back, "SPMONEY", "TSPMONEY") + QStringLiteral(" from (") + rows +
      QStringLiteral(") s group by ") + ids + QStringLiteral("s.GOODSID) T") + joins +
      QStringLiteral(" JOIN QMSUMKEY kg ON kg.KEYID = T.GOODSID) g left join zlspinfo z on "
                     "z.spcode = g.spcode order by ") +
      outer + QStringLiteral("g.SPCODE");
  return sumsQueryText(sql, range, keys);
}

data::QueryText countQuery(const ReportDefinition& def, const CountPair& pair,
                           const ReportParams& p) {
  // The sums are tried only when readsSums allows it; a nullopt from countFromSums falls through
  // to the query over the bill lines.
  if (readsSums(p))
    if (auto q = countFromSums(def, pair, p)) return *q;
  const Grouping g = groupingOf(p);
  // Each key list ends with ", ", so appending "spcode" yields the full grouping list.
  QString keys;  // the grouping's own columns, before the goods
  if (g == Grouping::Unit) keys = QStringLiteral("cuscode, cusname, ");
  if (g == Grouping::Handler) keys = QStringLiteral("billman, ");
  const QString texts = QStringLiteral("spname, spkg, spdw, spcolor, sppinpai, spsn");
  // Splits on ", " and puts the alias before each name; e.g. ("cuscode, cusname, ", "a.") gives
  // "a.cuscode, a.cusname", the trailing empty piece being skipped.
  const auto prefixed = [](const QString& list, const QString& alias) {
    QStringList out;
    for (const QString& c : list.split(QStringLiteral(", "), Qt::SkipEmptyParts))
      out << alias + c.trimmed();
    return out.join(QStringLiteral(", "));
  };
  // C: the range, the state, the filters shared by both parts.
  data::QueryCondition common(QStringLiteral(" and a.dDate BETWEEN :d1 AND :d2"));
  common.bind(QStringLiteral("d1"), p.from).bind(QStringLiteral("d2"), p.to);
  common.add(stateCondition(p.state, QStringLiteral("a.IsSH")));
  // The two type filters are left out here because each belongs to one arm only: "out-type" to the
  // forward bills, "in-type" to the returns, both applied in part.
  appendFilters(def, p, common, {QStringLiteral("out-type"), QStringLiteral("in-type")});

  const QString zero = QStringLiteral("CAST(0 AS NUMERIC(18,4))");
  // Builds one arm of the UNION. The forward arm puts the line's quantity and amount into spqty
  // and spmoney and zero into the return columns; the back arm does the reverse. A type filter
  // that the definition lacks (as on the purchase and sales pages) adds nothing.
  const auto part = [&](const char* type, bool forward, const char* typeFilter) {
    data::QueryCondition own;
    if (const ReportFilter* f = def.filter(latin(typeFilter)))
      appendFilter(*f, p, own, QStringLiteral("t_") + latin(type));
    QString select = QStringLiteral("select ");
    if (!keys.isEmpty()) select += prefixed(keys, QStringLiteral("a.")) + QStringLiteral(", ");
    select += QStringLiteral("b.spcode, ");
    // NULL amounts count as 0, as in the report sums.
    select += forward ? QStringLiteral("coalesce(b.spqty,0) as spqty, coalesce(b.spmoney,0) as "
                                       "spmoney, %1 as tspqty, %1 as tspmoney")
                            .arg(zero)
                      : QStringLiteral("%1 as spqty, %1 as spmoney, coalesce(b.spqty,0) as tspqty, "
                                       "coalesce(b.spmoney,0) as tspmoney")
                            .arg(zero);
    // QString's multi-argument arg fills the placeholders in ascending number, so %1 is the header
    // table, %2 the lines, %3 the bill type, %4 the goods table and %5 the goods join, placed
    // before the bill type test.
    select += QStringLiteral(" from %1 a, %2 b%4 where %5a.billtype='%3' and "
                             "a.billcode=b.billcode")
                  .arg(latin(pair.header), latin(pair.lines), latin(type), goodsTable(def, p),
                       goodsJoin(def, p));
    // Returns the arm's SQL with its own type filter condition and the shared condition appended,
    // plus the type filter's parameters alone; the shared parameters are added once, at the end.
    return std::make_pair(QString(select + own.text() + common.text()), own.params());
  };
  const auto [first, firstParams] = part(pair.forward, true, "out-type");
  const auto [second, secondParams] = part(pair.back, false, "in-type");

  // Grouped by goods code, the goods' texts taken from the goods list
  // afterwards (see the in/out summary): one row per goods item, and a
  // narrow sort.
  const QString groupBy = prefixed(keys + QStringLiteral("spcode"), QStringLiteral("k."));
  QString outer;
  if (!keys.isEmpty()) outer = prefixed(keys, QStringLiteral("g.")) + QStringLiteral(", ");
  outer += QStringLiteral("g.spcode, ") + prefixed(texts, QStringLiteral("z."));
  data::QueryText q;
  q.sql = QStringLiteral("select ") + outer +
          QStringLiteral(", g.SPQTY, g.SPMONEY, g.TSPQTY, g.TSPMONEY from (select ") + groupBy +
          QStringLiteral(", sum(k.spqty) as SPQTY, sum(k.spmoney) as SPMONEY, sum(k.tspqty) as "
                         "TSPQTY, sum(k.tspmoney) as TSPMONEY from (") +
          first + QStringLiteral(" UNION ALL ") + second + QStringLiteral(") k group by ") +
          groupBy +
          QStringLiteral(") g left join zlspinfo z on z.spcode = g.spcode order by ") +
          prefixed(keys + QStringLiteral("spcode"), QStringLiteral("g."));
  // The parameters come in this order: the shared ones, then those of the forward arm, then those
  // of the return arm.
  q.params = common.params();
  q.params.insert(q.params.end(), firstParams.begin(), firstParams.end());
  q.params.insert(q.params.end(), secondParams.begin(), secondParams.end());
  return q;
}

// The columns of the unit grouping serve as the default, and columnsFor rebuilds them for each
// run's grouping. formName is the page name without its first letter. build looks the definition
// up by page name when it runs, so it sees filters added after this returns, such as the type
// filters of the other-bills page.
ReportDefinition countPage(const CountPair& pair) {
  ReportDefinition d;
  d.page = latin(pair.page);
  d.caption = QString::fromUtf8(pair.caption);
  d.formName = d.page.mid(1);
  d.module = latin(pair.module);
  d.kind = ReportKind::Count;
  d.stateOptions = true;
  d.viewHidden = true;
  d.errorAsWarning = true;
  d.errorPrefix = QString::fromUtf8(pair.errorPrefix);
  d.groupings = {QString::fromUtf8(pair.unitGrouping), QStringLiteral("按经手人统计"),
                 QStringLiteral("按商品统计")};
  d.columns = countColumns(pair, Grouping::Unit);
  d.columnsFor = [pair](const ReportParams& p) { return countColumns(pair, groupingOf(p)); };
  // Panel order: unit, handler, the goods filters, then the warehouse.
  d.filters = {reportFilter("unit", pair.unitFilter, F::Unit, "a.CUSNAME"),
               reportFilter("handler", "经  手 人", F::Employee, "a.BILLMan")};
  for (const ReportFilter& f : goodsReportFilters()) d.filters.push_back(f);
  d.filters.push_back(reportFilter("warehouse", "仓库名称", F::Warehouse, "a.CKNAME"));
  const QString name = d.page;
  d.build = [name, pair](const ReportParams& p) { return countQuery(*findReport(name), pair, p); };
  return d;
}

// ---- sales by period ----

// The goods filters of the profit and sales pages: every value from the
// goods chooser.
std::vector<ReportFilter> chosenGoodsFilters() {
  // Every filter here reads a line column "b." except the class, whose "c." column makes
  // goodsListFiltered join the goods list.
  return {reportFilter("goods-code", "货品编码", F::Goods, "b.SpCode", "SPCODE"),
          reportFilter("goods-name", "货品名称", F::Goods, "b.SpName", "SPNAME"),
          reportFilter("model", "货品规格", F::Goods, "b.SpKg", "SPKG"),
          reportFilter("brand", "品牌名称", F::Goods, "b.SpPinPai", "SPPINPAI"),
          reportFilter("color", "颜色名称", F::Goods, "b.SpColor", "SPCOLOR"),
          reportFilter("barcode", "条形码", F::Goods, "b.SpSn", "SPSN"),
          reportFilter("class", "商品类别", F::GoodsClass, "c.ClassID")};
}

ReportFilter customerFilter() { return reportFilter("customer", "客户名称", F::Unit, "a.CUSNAME"); }
ReportFilter handlerFilter() { return reportFilter("handler", "经手人", F::Employee, "a.BILLMAN"); }
ReportFilter auditFilter() { return reportFilter("audit", "审核状态", F::AuditState, "a.IsSH"); }

enum class SalePeriod { Day, Month, Year };

// A month or year groups by the first 7 or 4 characters of the date's text, e.g. "2024-03" or
// "2024"; a day groups by the date itself.
const char* periodKey(SalePeriod p) {
  switch (p) {
    case SalePeriod::Month:
      return "LEFT(a.dDate,7)";
    case SalePeriod::Year:
      return "LEFT(a.dDate,4)";
    case SalePeriod::Day:
      break;
  }
  return "a.dDate";
}

// where must end with a connector, because the date range follows it directly, then the
// definition's filters. groupBy comes after all conditions, so it can also close a subquery that
// select opened.
data::QueryText rangeQuery(const ReportDefinition& def, const QString& select,
                           const QString& where, const QString& groupBy, const ReportParams& p) {
  data::QueryCondition c(where + QStringLiteral(" a.dDate BETWEEN :d1 AND :d2"));
  c.bind(QStringLiteral("d1"), p.from).bind(QStringLiteral("d2"), p.to);
  appendFilters(def, p, c);
  data::QueryText q;
  q.sql = select + c.text() + groupBy;
  q.params = c.params();
  return q;
}

// The period key of the sums rows "s" (PERIOD is a day or a month's first
// day; the key of a month or a year is the same text as the lines give).
QString sumsPeriodKey(SalePeriod p) {
  switch (p) {
    case SalePeriod::Month:
      return QStringLiteral("LEFT(s.PERIOD,7)");
    case SalePeriod::Year:
      return QStringLiteral("LEFT(s.PERIOD,4)");
    case SalePeriod::Day:
      break;
  }
  return QStringLiteral("s.PERIOD");
}

// The goods sales per period from the report sums (days from QMSUMDAY,
// months from QMSUMMONTH); nullopt when a filter needs the lines.
std::optional<data::QueryText> goodsPeriodFromSums(const ReportDefinition& def, SalePeriod period,
                                                   const ReportParams& p) {
  data::QueryCondition keys;
  if (!appendSumsFilters(def, p, keys)) return std::nullopt;
  data::QueryCondition range;
  const QString rows = lineSumRows({QStringLiteral("XS")}, auditFilterStates(def, p),
                                   period == SalePeriod::Day ? SumsGrain::Days
                                                             : SumsGrain::MonthsAndDays,
                                   keys.text(), p, range);
  // The period key is computed per sums row, then the rows are summed per key and GOODSID, the id
  // is swapped for the goods code through QMSUMKEY, and the goods texts come from a left join on
  // ZLSPINFO.
  const QString sql =
      QStringLiteral("SELECT T.DDATE, T.SPCODE, Z.SPNAME, Z.SPKG, Z.SPDW, Z.SPPINPAI, Z.SPCOLOR, "
                     "Z.SPSN, T.SPQTY, T.SPMONEY FROM (SELECT V.DDATE, kg.TEXT1 AS SPCODE, "
                     "V.SPQTY, V.SPMONEY FROM (SELECT U.DDATE, U.GOODSID, SUM(U.SPQTY) AS SPQTY, "
                     "SUM(U.SPMONEY) AS SPMONEY FROM (SELECT %1 AS DDATE, s.GOODSID, s.SPQTY, "
                     "s.SPMONEY FROM (%2) s) U GROUP BY U.DDATE, U.GOODSID) V JOIN QMSUMKEY kg ON "
                     "kg.KEYID = V.GOODSID) T LEFT JOIN ZLSPINFO Z ON Z.SPCODE = T.SPCODE ORDER BY "
                     "T.DDATE, T.SPCODE")
          .arg(sumsPeriodKey(period), rows);
  return sumsQueryText(sql, range, keys);
}

// The sales deliveries' header amounts per period from the report sums.
std::optional<data::QueryText> billPeriodFromSums(const ReportDefinition& def, SalePeriod period,
                                                  const ReportParams& p) {
  data::QueryCondition keys;
  if (!appendSumsFilters(def, p, keys)) return std::nullopt;
  data::QueryCondition range;
  // Header amounts of the sales deliveries, summed per period key only, with the states of the
  // audit filter.
  const QString rows = billSumRows(auditFilterStates(def, p), keys.text(), p, range);
  const QString sql =
      QStringLiteral("SELECT U.DDATE, SUM(U.BILLMONEY) AS BILLMONEY, SUM(U.YHMONEY) AS YHMONEY, "
                     "SUM(U.YSMONEY) AS YSMONEY, SUM(U.GETEDMONEY) AS GETEDMONEY FROM (SELECT %1 "
                     "AS DDATE, s.BILLMONEY, s.YHMONEY, s.YSMONEY, s.GETEDMONEY FROM (%2) s) U "
                     "GROUP BY U.DDATE ORDER BY U.DDATE")
          .arg(sumsPeriodKey(period), rows);
  return sumsQueryText(sql, range, keys);
}

// The sales deliveries per customer or handler from the report sums.
std::optional<data::QueryText> partnerFromSums(const ReportDefinition& def, bool byCustomer,
                                               const ReportParams& p) {
  // Unlike the period pages, the states come from the page's state option (statesOf(p.state)).
  data::QueryCondition keys;
  if (!appendSumsFilters(def, p, keys)) return std::nullopt;
  data::QueryCondition range;
  const QString rows = billSumRows(statesOf(p.state), keys.text(), p, range);
  const QString id = byCustomer ? QStringLiteral("UNITID") : QStringLiteral("MANID");
  const QString texts = byCustomer ? QStringLiteral("k.TEXT1 AS CUSCODE, k.TEXT2 AS CUSNAME")
                                   : QStringLiteral("k.TEXT1 AS BILLMAN");
  // ORDER BY works by position: columns 1 and 2 (code, name) for customers, column 1 (the handler)
  // for handlers.
  const QString sql =
      QStringLiteral("SELECT %1, T.BILLMONEY, T.BILLQTY, T.YHMONEY, T.YSMONEY, T.GETEDMONEY FROM "
                     "(SELECT s.%2, SUM(s.BILLMONEY) AS BILLMONEY, SUM(s.BILLQTY) AS BILLQTY, "
                     "SUM(s.YHMONEY) AS YHMONEY, SUM(s.YSMONEY) AS YSMONEY, SUM(s.GETEDMONEY) AS "
                     "GETEDMONEY FROM (%3) s GROUP BY s.%2) T JOIN QMSUMKEY k ON k.KEYID = T.%2 "
                     "ORDER BY %4")
          .arg(texts, id, rows, byCustomer ? QStringLiteral("1, 2") : QStringLiteral("1"));
  return sumsQueryText(sql, range, keys);
}

// module is empty for the three bill-amount pages, which salesReports gives no module.
struct PeriodPage {
  const char* page;
  const char* caption;
  const char* module;  // "" for none
  SalePeriod period;
  const char* errorPrefix;
};

// Month and year pages get the matching period picker and day pages none; year pages open on the
// current year, all others on the current month.
ReportDefinition periodBase(const PeriodPage& pp) {
  ReportDefinition d;
  d.page = latin(pp.page);
  d.caption = QString::fromUtf8(pp.caption);
  d.formName = d.page.mid(1);
  d.module = latin(pp.module);
  d.kind = ReportKind::Sales;
  d.viewHidden = true;
  d.errorPrefix = QString::fromUtf8(pp.errorPrefix);
  d.picker = pp.period == SalePeriod::Month  ? PeriodPicker::Month
             : pp.period == SalePeriod::Year ? PeriodPicker::Year
                                         : PeriodPicker::None;
  d.defaultRange = pp.period == SalePeriod::Year ? DefaultRange::Year : DefaultRange::Month;
  return d;
}

ReportDefinition goodsPeriodPage(const PeriodPage& pp) {
  ReportDefinition d = periodBase(pp);
  // The goods list is the source of the caption filters, so custom goods captions retitle the
  // columns.
  d.captionFilters = {{QStringLiteral("ZLSPINFO"), {}, {}}};
  d.columns = {col("DDATE", "业务日期"),   col("SPCODE", "商品编码"),  col("SPNAME", "商品名称"),
               col("SPKG", "规格型号"),    col("SPDW", "计量单位"),    col("SPPINPAI", "品牌名称"),
               col("SPCOLOR", "颜色名称"), col("SPSN", "条形码"),
               col("SPQTY", "总送货数量", M, true), col("SPMONEY", "商品总金额", M, true)};
  d.filters = {customerFilter(), handlerFilter(),
               reportFilter("money-type", "结算方式", F::Dictionary, "a.MoneyType", "", 7),
               reportFilter("delivery", "送货方式", F::Dictionary, "a.ShType", "", 8)};
  for (const ReportFilter& f : chosenGoodsFilters()) d.filters.push_back(f);
  d.filters.push_back(auditFilter());
  d.chart = {ChartKind::Periods, QStringLiteral("DDATE"), QStringLiteral("SPMONEY")};
  const QString key = latin(periodKey(pp.period));
  const QString name = d.page;
  const SalePeriod period = pp.period;
  // Tries the sums first, then the bill lines. The select opens a derived table with "FROM
  // (SELECT", which the grouping text passed to rangeQuery closes with ") T".
  d.build = [name, key, period](const ReportParams& p) {
    const ReportDefinition& def = *findReport(name);
    if (readsSums(p))
      if (auto q = goodsPeriodFromSums(def, period, p)) return *q;
    // Grouped by period and goods code, the goods' texts taken from the
    // goods list afterwards (see the in/out summary).
    const QString select =
        QStringLiteral("SELECT T.DDATE, T.SPCODE, Z.SPNAME, Z.SPKG, Z.SPDW, Z.SPPINPAI, "
                       "Z.SPCOLOR, Z.SPSN, T.SPQTY, T.SPMONEY FROM (SELECT %1 AS DDATE, "
                       "B.SPCODE, SUM(COALESCE(B.SPQTY,0)) AS SPQTY, SUM(COALESCE(B.SPMONEY,0)) "
                       "AS SPMONEY  FROM BUSBILL A, BUSBILL_2 B%2 ")
            .arg(key, goodsTable(def, p));
    // The goods join, when present, sits between the bill conditions and the date range that
    // rangeQuery appends.
    return rangeQuery(def, select,
                      QStringLiteral(" WHERE a.BillType='XS' AND a.billcode=b.billcode and ") +
                          goodsJoin(def, p),
                      QStringLiteral(" GROUP BY %1, b.spcode) T LEFT JOIN ZLSPINFO Z ON "
                                     "Z.SPCODE = T.SPCODE ORDER BY T.DDATE, T.SPCODE")
                          .arg(key),
                      p);
  };
  return d;
}

// Reads BUSBILL headers alone, so no goods filters are offered; periodTitle names the DDATE column
// ("日期", "月份" or "年份").
ReportDefinition billPeriodPage(const PeriodPage& pp, const char* periodTitle) {
  ReportDefinition d = periodBase(pp);
  d.columns = {col("DDATE", periodTitle), col("BILLMONEY", "单据总金额", M, true),
               col("YHMONEY", "优惠总金额", M, true), col("YSMONEY", "应收总金额", M, true),
               col("GETEDMONEY", "已收总金额", M, true)};
  d.filters = {customerFilter(), handlerFilter(), auditFilter()};
  d.chart = {ChartKind::Periods, QStringLiteral("DDATE"), QStringLiteral("BILLMONEY")};
  const QString key = latin(periodKey(pp.period));
  const QString name = d.page;
  const SalePeriod period = pp.period;
  d.build = [name, key, period](const ReportParams& p) {
    const ReportDefinition& def = *findReport(name);
    if (readsSums(p))
      if (auto q = billPeriodFromSums(def, period, p)) return *q;
    const QString select =
        QStringLiteral("SELECT %1 AS DDATE, SUM(COALESCE(a.BillMoney,0)) AS BILLMONEY, "
                       "SUM(COALESCE(a.YHMONEY,0)) AS YHMONEY, SUM(COALESCE(a.YsMoney,0)) AS "
                       "YSMONEY, SUM(COALESCE(a.GetedMoney,0)) AS GETEDMONEY FROM BUSBILL a ")
            .arg(key);
    // There is no state condition of its own: the audited state comes only through the audit
    // filter among the definition's filters.
    return rangeQuery(def, select, QStringLiteral(" WHERE a.BillType='XS' and "),
                      QStringLiteral(" GROUP BY %1 ORDER BY %1").arg(key), p);
  };
  return d;
}

// The customer page puts the quantity right after the bill amount, the handler page puts it last.
// The filter columns carry no alias because the query reads BUSBILL without one.
ReportDefinition partnerPage(const PeriodPage& pp, bool byCustomer) {
  ReportDefinition d = periodBase(pp);
  d.stateOptions = true;
  const ReportColumn money = col("BILLMONEY", "单据总金额", M, true);
  const ReportColumn qty = col("BILLQTY", "送货总数量", Q, true);
  const std::vector<ReportColumn> rest = {col("YHMONEY", "优惠总金额", M, true),
                                          col("YSMONEY", "应收总金额", M, true),
                                          col("GETEDMONEY", "已收总金额", M, true)};
  if (byCustomer) {
    d.columns = {col("CUSCODE", "客户编码"), col("CUSNAME", "客户名称"), money, qty};
    d.columns.insert(d.columns.end(), rest.begin(), rest.end());
    d.filters = {reportFilter("customer", "客户名称", F::Unit, "CUSNAME")};
    d.chart = {ChartKind::Top, QStringLiteral("CUSNAME"), QStringLiteral("BILLMONEY")};
  } else {
    d.columns = {col("BILLMAN", "经手人"), money};
    d.columns.insert(d.columns.end(), rest.begin(), rest.end());
    d.columns.push_back(qty);
    d.filters = {reportFilter("handler", "经手人", F::Employee, "BillMan")};
    d.chart = {ChartKind::Top, QStringLiteral("BILLMAN"), QStringLiteral("BILLMONEY")};
  }
  // Used as the leading select columns, the grouping and the order, so the output fields match the
  // page's key columns.
  const QString keys = byCustomer ? QStringLiteral("CUSCODE, CUSNAME") : QStringLiteral("BILLMAN");
  const QString name = d.page;
  d.build = [name, keys, byCustomer](const ReportParams& p) {
    const ReportDefinition& def = *findReport(name);
    if (readsSums(p))
      if (auto q = partnerFromSums(def, byCustomer, p)) return *q;
    data::QueryCondition c(QStringLiteral(" WHERE BillType='XS' AND dDate BETWEEN :d1 AND :d2"));
    c.bind(QStringLiteral("d1"), p.from).bind(QStringLiteral("d2"), p.to);
    appendFilters(def, p, c);
    // The state option of the page goes after the filters, on the unaliased ISSH column.
    c.add(stateCondition(p.state, QStringLiteral("ISSH")));
    data::QueryText q;
    q.sql = QStringLiteral("SELECT ") + keys +
            QStringLiteral(", SUM(COALESCE(BILLMONEY,0)) AS BILLMONEY, SUM(COALESCE(BILLQTY,0)) "
                           "AS BILLQTY, SUM(COALESCE(YHMONEY,0)) AS YHMONEY, "
                           "SUM(COALESCE(YSMONEY,0)) AS YSMONEY, SUM(COALESCE(GETEDMONEY,0)) AS "
                           "GETEDMONEY FROM BUSBILL ") +
            c.text() + QStringLiteral(" GROUP BY ") + keys + QStringLiteral(" ORDER BY ") + keys;
    q.params = c.params();
    return q;
  };
  return d;
}

}  // namespace

// The type filters are pushed onto the other-bills page after countPage; its build finds the
// definition by name at run time, so they are applied. Both test a.InoutType, and countQuery
// applies each to one arm only.
std::vector<ReportDefinition> countReports() {
  const CountPair purchase{"TfrmCKCount", "采购进货退货统计表", "mmCKCount", "busbill", "busbill_2",
                           "JH", "TH", {"供应商编码", "供应商名称"}, "按供应商统计", "供 应 商",
                           {"采购收货数量", "采购收货金额", "采购退货数量", "采购退货金额"},
                           "生成采购收货退货统计报表出错,请重试："};
  const CountPair sales{"TfrmXSCount", "销售送货退货统计表", "mmXSCount", "busbill", "busbill_2",
                        "XS", "XT", {"客户编码", "客户名称"}, "按客户统计", "客户名称",
                        {"销售送货数量", "销售送货金额", "销售退货数量", "销售退货金额"},
                        "生成销售送货退货统计报表出错,请重试："};
  const CountPair other{"TfrmOtherCount", "其它入库出库统计表", "mmOtherCount", "rkbill", "rkbill_2",
                        "CK", "RK", {"单位编码", "单位名称"}, "按往来单位统计", "对方单位",
                        {"出库数量", "出库金额", "入库数量", "入库金额"},
                        "生成其它入库出库统计报表出错,请重试："};
  ReportDefinition otherPage = countPage(other);
  otherPage.filters.push_back(reportFilter("out-type", "出库类型", F::Dictionary, "a.InoutType", "", 11));
  otherPage.filters.push_back(reportFilter("in-type", "入库类型", F::Dictionary, "a.InoutType", "", 10));
  // The order of the menu.
  return {countPage(purchase), countPage(sales), otherPage};
}

// The bill profit is the receivable, NULL counted as 0, minus the sum of the lines' fixed cost;
// e.g. a receivable of 100 with line costs 30 and 45 gives 25.
std::vector<ReportDefinition> profitReports() {
  ReportDefinition bill;
  bill.page = QStringLiteral("TfrmBillLRSum");
  bill.caption = QStringLiteral("整张销售送货单利润统计");
  bill.formName = QStringLiteral("frmBillLRSum");
  bill.module = QStringLiteral("mmBillLR");
  bill.kind = ReportKind::Profit;
  bill.viewHidden = true;
  bill.errorPrefix = QStringLiteral("生成送货单利润报表错误：");
  bill.panelNote = QStringLiteral("提醒：未审核单据不在统计范围内\n利润=应收金额-成本金额");
  bill.captionFilters = {{QStringLiteral("BUSBILL"), {}, {}}};
  bill.columns = {col("BILLCODE", "单据编号"),  col("DDATE", "业务日期"),
                  col("CUSCODE", "客户编码"),   col("CUSNAME", "客户名称"),
                  col("BILLMAN", "经手人"),     col("BILLMONEY", "单据金额", M, true),
                  col("YHMONEY", "优惠金额", M, true), col("YSMONEY", "应收金额", M, true),
                  col("SPINMONEY", "成本金额", M, true), col("MYMONEY", "整单利润", M, true)};
  bill.filters = {reportFilter("customer", "客户名称", F::Unit, "a.CUSNAME"),
                  reportFilter("handler", "经手人", F::Employee, "a.BILLMAN")};
  // One row per bill with lines: the lines' cost summed per bill by its key
  // (computed once in the inner query) instead of grouping the joined rows
  // by eight header columns, five of them 1000 characters wide (half a
  // year's sort took 11 s, this 1.8 s). The bills are read along their key,
  // so they come in bill code order without a sort; a bill without lines
  // has no cost (NULL) and is left out, as the join left it out.
  bill.build = [](const ReportParams& p) {
    // Only audited sales deliveries are read. The grouping text closes the derived table "t"; a
    // bill with no lines gets a NULL sum and the outer test drops it, while a line with a NULL
    // cost counts as 0.
    return rangeQuery(
        *findReport(QStringLiteral("TfrmBillLRSum")),
        QStringLiteral("select t.*, coalesce(t.ysmoney,0)-t.spinmoney as mymoney from (select "
                       "a.billcode, a.ddate, a.cuscode, a.cusname, a.billman, a.billmoney, "
                       "a.yhmoney, a.ysmoney, (select sum(coalesce(b.spinmoney,0)) from "
                       "busbill_2 b where b.billcode=a.billcode) as spinmoney from busbill a "),
        QStringLiteral(" WHERE a.BillType='XS' AND a.ISSH=TRUE and "),
        QStringLiteral(" ORDER BY a.billcode) t where t.spinmoney is not null"), p);
  };

  ReportDefinition line;
  line.page = QStringLiteral("TfrmSpLR");
  line.caption = QStringLiteral("商品利润明细");
  line.formName = QStringLiteral("frmSpLR");
  line.module = QStringLiteral("mmSpLR");
  line.kind = ReportKind::Profit;
  line.viewHidden = true;
  line.errorPrefix = QStringLiteral("生成商品利润明细出错：");
  line.panelNote = QStringLiteral("未审核单据不在统计范围内");
  line.captionFilters = {{QStringLiteral("ZLSPINFO"), {}, {}}};
  line.columns = {col("DDATE", "业务日期"),       col("BILLCODE", "单据编号"),
                  col("SPCODE", "商品编码"),      col("SPNAME", "商品名称"),
                  col("SPKG", "规格型号"),        col("SPDW", "计量单位"),
                  col("SPPINPAI", "品牌名称"),    col("SPCOLOR", "颜色名称"),
                  col("SPSN", "条形码"),          col("SPQTY", "送货数量", M, true),
                  col("SPPRICE", "商品单价"),     col("JK", "折扣", true),
                  col("JKPRICE", "折后单价"),     col("SPMONEY", "送货金额", M, true),
                  col("MYPRICE", "成本单价"),     col("SPINMONEY", "成本金额", M, true),
                  col("MYMONEY", "商品利润", M, true), col("CUSCODE", "客户编码"),
                  col("CUSNAME", "客户名称"),     col("BILLMAN", "经手人")};
  // The goods filters come first in the condition, then customer and
  // handler; the panel shows them in the same order.
  line.filters = chosenGoodsFilters();
  line.filters.push_back(reportFilter("customer", "客户名称", F::Unit, "a.CusName"));
  line.filters.push_back(reportFilter("handler", "经手人", F::Employee, "a.BillMan"));
  // One row per line of an audited sales delivery, with no grouping: the profit is the amount
  // minus the fixed cost, NULL counted as 0; e.g. 120 minus 80 gives 40.
  line.build = [](const ReportParams& p) {
    const ReportDefinition& def = *findReport(QStringLiteral("TfrmSpLR"));
    return rangeQuery(
        def,
        QStringLiteral("select a.ddate, b.billcode, a.CusCode, a.CusName, a.BillMan, b.spcode, "
                       "b.spname, b.spkg, b.spdw, b.sppinpai, b.spcolor, b.spsn, b.spqty, "
                       "b.spprice, b.jk, b.jkprice, b.spmoney, b.spinprice as myprice, "
                       "b.spinmoney, coalesce(b.spmoney,0)-coalesce(b.spinmoney,0) as mymoney "
                       "from busbill a, busbill_2 b") +
            goodsTable(def, p),
        QStringLiteral(" WHERE a.BillType='XS' and a.billcode=b.billcode and a.ISSH=TRUE AND ") +
            goodsJoin(def, p),
        QString(), p);
  };
  // The line details come first, then the whole-bill profit.
  return {line, bill};
}

std::vector<ReportDefinition> salesReports() {
  const char* day = "生成每日送货统计报表错误：";
  const char* month = "生成每月送货统计报表错误：";
  const char* year = "生成年终送货统计报表错误：";
  // Each bill-amount page comes before the goods page of the same period and shares its caption
  // and error text; the two partner pages use the day period, so they have no picker and open on
  // the current month.
  return {
      billPeriodPage({"TfrmDaySaleBill", "每日商品送货统计", "", SalePeriod::Day, day}, "日期"),
      goodsPeriodPage({"TfrmDaySale", "每日商品送货统计", "mmDaySaleReport", SalePeriod::Day, day}),
      billPeriodPage({"TfrmMonthSaleBill", "每月商品送货统计", "", SalePeriod::Month, month}, "月份"),
      goodsPeriodPage(
          {"TfrmMonthSale", "每月商品送货统计", "mmMonthSaleReport", SalePeriod::Month, month}),
      billPeriodPage({"TfrmYearSaleBill", "年终销售报表", "", SalePeriod::Year, year}, "年份"),
      goodsPeriodPage({"TfrmYearSale", "年终销售报表", "mmYearSaleReport", SalePeriod::Year, year}),
      partnerPage({"TfrmKhSum", "按客户统计送货", "mmkhSum", SalePeriod::Day, "按客户统计报表出错："}, true),
      partnerPage({"TfrmEmpSum", "按经手人统计报表", "mmEmpSum", SalePeriod::Day, "按经手人统计报表出错："},
                  false)};
}

}  // namespace qm::reports
