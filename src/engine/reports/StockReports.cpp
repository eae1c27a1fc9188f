// The stock report (TfrmViewStock) and the stock warning list
// (TfrmShowStockWarning).

#include "engine/data/StockChecks.h"
#include "engine/reports/ReportDefinition.h"

namespace qm::reports {

namespace {

using data::ColumnFormat;
// Forwards any arguments unchanged to reportColumn, so the column lists below stay one short call
// per column.
constexpr auto col = [](auto&&... a) { return reportColumn(a...); };

// Appends one " AND" fragment per active filter, each with its own bound parameters, to the base
// SQL of the named query fdViewStock; the fragments use the aliases a and b, which that base SQL
// must provide.
data::QueryText stockQuery(const ReportParams& p) {
  data::QueryCondition c;
  // COALESCE makes a NULL quantity count as 0, so rows with no quantity are hidden as well.
  if (p.hideZeroStock) c.add(QStringLiteral(" and COALESCE(b.SpQty,0) <> 0 "));
  if (!p.classIds.empty()) {
    QStringList names;
    // Each class id gets its own marker, so two ids give " AND a.ClassID IN(:c0,:c1)" with c0 and
    // c1 bound.
    for (size_t i = 0; i < p.classIds.size(); ++i) {
      const QString n = QStringLiteral("c%1").arg(i);
      names << QStringLiteral(":") + n;
      c.bind(n, p.classIds[i]);
    }
    c.add(QStringLiteral(" AND a.ClassID IN(") + names.join(QLatin1Char(',')) +
          QStringLiteral(")"));
  }
  // An empty or blank key adds no search condition, whatever field is chosen.
  const QString key = p.searchKey.trimmed();
  if (!key.isEmpty()) {
    // A key without a known field is no field filter.
    for (const StockSearchField& f : stockSearchFields()) {
      // Fields are matched by caption against the trimmed search field; the break keeps only the
      // first match.
      if (f.caption != p.searchField.trimmed()) continue;
      if (p.exactSearch) {
        c.add(QStringLiteral(" AND ") + f.column + QStringLiteral(" = :sKey"));
        c.bind(QStringLiteral("sKey"), key);
      } else {
        c.add(QStringLiteral(" AND ") + f.column + QStringLiteral(" LIKE :sKey"));
        // A containment search: the key "AB" is bound as "%AB%".
        c.bind(QStringLiteral("sKey"), QStringLiteral("%") + key + QStringLiteral("%"));
      }
      break;
    }
  }
  // Read under the key "warehouse", the same key as the filter declared in stockReports; blank
  // means all warehouses.
  const QString ck = p.filters.value(QStringLiteral("warehouse")).trimmed();
  if (!ck.isEmpty()) {
    c.add(QStringLiteral(" AND b.CKNAME=:sCk"));
    c.bind(QStringLiteral("sCk"), ck);
  }
  if (p.hideDisabledGoods) c.add(QStringLiteral(" AND a.SpState=True"));
  data::QueryText q;
  // The conditions follow the base SQL directly, so its text must end where further AND clauses
  // can follow.
  q.sql = data::findNamedQuery(QStringLiteral("fdViewStock"))->baseSql + c.text();
  q.params = c.params();
  return q;
}

// The parameters are not read; the list's condition comes entirely from stockWarningCondition.
data::QueryText warningQuery(const ReportParams&) {
  return data::buildQuery(QStringLiteral("fdShowWarning"),
                          data::QueryCondition(data::stockWarningCondition()));
}

}  // namespace

// Built once on first call; stockQuery compares these captions with ReportParams::searchField and
// filters on the paired column.
const std::vector<StockSearchField>& stockSearchFields() {
  static const std::vector<StockSearchField> fields = {
      {QStringLiteral("商品编码"), QStringLiteral("b.SpCode")},
      {QStringLiteral("商品名称"), QStringLiteral("b.SpName")},
      {QStringLiteral("规格型号"), QStringLiteral("b.SpKg")},
      {QStringLiteral("计量单位"), QStringLiteral("b.SpDW")},
      {QStringLiteral("商品品牌"), QStringLiteral("b.SpPinPai")},
      {QStringLiteral("商品颜色"), QStringLiteral("b.SpColor")},
      {QStringLiteral("条形码"), QStringLiteral("b.SpSn")},
      {QStringLiteral("拼音简码"), QStringLiteral("a.imcode")},
  };
  return fields;
}

// Returns two definitions, the stock view first and the warning list second.
std::vector<ReportDefinition> stockReports() {
  const auto C = ColumnFormat::Count;
  ReportDefinition stock;
  stock.page = QStringLiteral("TfrmViewStock");
  stock.caption = QStringLiteral("库存查看");
  stock.formName = QStringLiteral("frmViewStock");
  stock.module = QStringLiteral("mmViewStock");
  stock.kind = ReportKind::Stock;
  stock.dateRange = false;
  stock.errorPrefix = QStringLiteral("异常信息：");
  stock.columns = {col("IMCODE", "拼音简码"),
                   col("CKNAME", "仓库名称"),
                   col("SPCOLOR", "商品颜色"),
                   col("SPPINPAI", "品牌名称"),
                   col("SPLOW", "库存下限", C),
                   col("SPHI", "库存上限", C),
                   col("SPSN", "条形码"),
                   col("SPCODE", "商品编码"),
                   col("SPNAME", "商品名称"),
                   col("SPKG", "规格型号"),
                   col("SPDW", "计量单位"),
                   col("SPQTY", "库存数量", C, true),
                   col("SPPRICE", "平均成本", ColumnFormat::Price),
                   col("SPMONEY", "库存金额", ColumnFormat::Money, true),
                   col("SPSTATE", "使用状态"),
                   col("SPNOTE", "备注说明")};
  // The warehouse filter on b.CKNAME; its key "warehouse" is the one stockQuery looks up.
  stock.filters = {{QStringLiteral("warehouse"), QStringLiteral("按仓库查"),
                    FilterInput::Warehouse, {}, 0, QStringLiteral("b.CKNAME")}};
  stock.build = stockQuery;

  ReportDefinition warning;
  warning.page = QStringLiteral("TfrmShowStockWarning");
  warning.caption = QStringLiteral("库存警报簿");
  warning.formName = QStringLiteral("frmShowStockWarning");
  warning.kind = ReportKind::StockWarning;
  warning.dateRange = false;
  warning.columns = {col("CKNAME", "仓库名称"),     col("SPCODE", "商品编码"),
                     col("SPNAME", "商品名称"),     col("SPKG", "规格型号"),
                     col("SPDW", "计量单位"),       col("SPCOLOR", "颜色"),
                     col("SPPINPAI", "品牌"),       col("SPSN", "条形码"),
                     col("SPLOW", "库存下限", C),   col("SPHI", "库存上限", C),
                     col("SPQTY", "库存数量", C)};
  // The warning list declares no filters and sets no module.
  warning.build = warningQuery;
  return {stock, warning};
}

}  // namespace qm::reports
