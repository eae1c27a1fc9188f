// The movement reports: the in/out summary (TfrmInOutSum), the movement
// details (TfrmInOutDetail) and the details by trading unit
// (TfrmInOutDetailByUnit), computed from the stored inventory bills. A bill
// counts by its header date (both ends included) and warehouse; quantities
// are the lines' SPQTY, amounts their SPMONEY; outgoing kinds count
// negative in the details.

#include "engine/reports/ReportDefinition.h"
#include "engine/reports/SumsQuery.h"

namespace qm::reports {

namespace {

using data::ColumnFormat;
constexpr auto col = [](auto&&... a) { return reportColumn(a...); };

// One kind of movement: where it is stored and which way it goes.
struct Movement {
  const char* header;  // BUSBILL
  const char* lines;   // BUSBILL_2
  const char* type;    // BILLTYPE, or nullptr (DBBILL, PDBILL)
  const char* ck;      // the warehouse column of the header
  bool out;
  const char* qtyCol;    // summary columns
  const char* moneyCol;  // nullptr: no amount (stocktakes)
  const char* label;     // the kind in the details
  bool busBill;          // BUSBILL kinds: unit, order number, discount
  bool hasUnit;          // part of the details by unit
};

// In the order of the summary's columns' sources.
const std::vector<Movement>& movements() {
  static const std::vector<Movement> m = {
      {"BUSBILL", "BUSBILL_2", "JH", "a.CKNAME", false, "CKJHQTY", "CKJHMONEY", "采购入库单", true,
       true},
      {"BUSBILL", "BUSBILL_2", "TH", "a.CKNAME", true, "CKTHQTY", "CKTHMONEY", "采购退货单", true,
       true},
      {"BUSBILL", "BUSBILL_2", "XS", "a.CKNAME", true, "SXCHQTY", "SXCHMONEY", "销售送货单", true,
       true},
      {"BUSBILL", "BUSBILL_2", "XT", "a.CKNAME", false, "SXTHQTY", "SXTHMONEY", "销售退货单", true,
       true},
      {"RKBILL", "RKBILL_2", "RK", "a.CKNAME", false, "SPRKQTY", "SPRKMONEY", "其它入库单", false,
       true},
      {"RKBILL", "RKBILL_2", "CK", "a.CKNAME", true, "SPCKQTY", "SPCKMONEY", "其它出库单", false,
       true},
      {"DBBILL", "DBBILL_2", nullptr, "a.INCK", false, "CKDBINQTY", "CKDBINMONEY", "仓库调货单",
       false, false},
      {"DBBILL", "DBBILL_2", nullptr, "a.OUTCK", true, "CKDBOUTQTY", "CKDBOUTMONEY", "仓库调货单",
       false, false},
      {"PDBILL", "PDBILL_2", nullptr, "a.CKNAME", false, "KCPDQTY", nullptr, "仓库盘点单", false,
       false},
  };
  return m;
}

QString L(const char* s) { return QString::fromLatin1(s); }

// The movement's code in the report sums.
QString movementCode(const Movement& m) {
  if (m.type) return L(m.type);
  if (QLatin1String(m.header) == QLatin1String("PDBILL")) return QStringLiteral("PD");
  return m.out ? QStringLiteral("DO") : QStringLiteral("DI");
}

// FROM … WHERE of one kind, dates bound as :d1 and :d2.
QString fromWhere(const Movement& m) {
  QString s = QStringLiteral(" FROM ") + L(m.header) + QStringLiteral(" a JOIN ") + L(m.lines) +
              QStringLiteral(" b ON a.BILLCODE = b.BILLCODE WHERE a.DDATE BETWEEN :d1 AND :d2");
  if (m.type) s += QStringLiteral(" AND a.BILLTYPE = '") + L(m.type) + QStringLiteral("'");
  return s;
}

const QString kZero = QStringLiteral("CAST(0 AS NUMERIC(18,4))");
const QString kGoodsCols =
    QStringLiteral("b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.SPCOLOR, b.SPPINPAI, b.SPSN");

// The summary's value columns, in their order.
QStringList summaryValueColumns() {
  return {QStringLiteral("CKJHQTY"),    QStringLiteral("CKJHMONEY"),  QStringLiteral("CKTHQTY"),
          QStringLiteral("CKTHMONEY"),  QStringLiteral("SXCHQTY"),    QStringLiteral("SXCHMONEY"),
          QStringLiteral("SXTHQTY"),    QStringLiteral("SXTHMONEY"),  QStringLiteral("SPRKQTY"),
          QStringLiteral("SPRKMONEY"),  QStringLiteral("SPCKQTY"),    QStringLiteral("SPCKMONEY"),
          QStringLiteral("KCPDQTY"),    QStringLiteral("CKDBINQTY"),  QStringLiteral("CKDBINMONEY"),
          QStringLiteral("CKDBOUTQTY"), QStringLiteral("CKDBOUTMONEY")};
}

// The summary groups each kind's lines by goods code and warehouse only and
// takes the goods' texts from the goods list: one row per goods item and
// warehouse, whatever its name was on each bill (so its current stock is
// counted once), and a narrow sort. Every text column is 1000 characters
// wide, and grouping by them made each sort record some 32 KB: a month of
// lines sorted a gigabyte on disk. Goods and warehouses named on bills
// cannot be deleted, so every line finds its goods item.
// The summary's value columns from the sums rows "s" (one movement each).
QStringList summarySumColumns() {
  QStringList cols;
  for (const Movement& m : movements()) {
    const QString move = movementCode(m);
    cols << QStringLiteral("SUM(IIF(s.MOVE = '%1', s.SPQTY, %2)) AS %3").arg(move, kZero, L(m.qtyCol));
    if (m.moneyCol)
      cols << QStringLiteral("SUM(IIF(s.MOVE = '%1', s.SPMONEY, %2)) AS %3")
                  .arg(move, kZero, L(m.moneyCol));
  }
  return cols;
}

// The outer columns of the summary over its grouped rows "G".
QStringList summaryOuterColumns() {
  QStringList cols;
  for (const QString& v : summaryValueColumns()) cols << QStringLiteral("G.") + v;
  const auto plus = [](const QStringList& cs) {
    QStringList s;
    for (const QString& c : cs) s << QStringLiteral("G.%1").arg(c);
    return s.join(QLatin1Char('+'));
  };
  cols << plus({"CKJHQTY", "SXTHQTY", "SPRKQTY", "CKDBINQTY", "KCPDQTY"}) +
              QStringLiteral(" AS RKQTY");
  cols << plus({"CKJHMONEY", "SXTHMONEY", "SPRKMONEY", "CKDBINMONEY"}) +
              QStringLiteral(" AS RKMONEY");
  cols << plus({"CKTHQTY", "SXCHQTY", "SPCKQTY", "CKDBOUTQTY"}) + QStringLiteral(" AS CKQTY");
  cols << plus({"CKTHMONEY", "SXCHMONEY", "SPCKMONEY", "CKDBOUTMONEY"}) +
              QStringLiteral(" AS CKMONEY");
  cols << QStringLiteral("(") + plus({"CKJHQTY", "SXTHQTY", "SPRKQTY", "CKDBINQTY", "KCPDQTY"}) +
              QStringLiteral(")-(") + plus({"CKTHQTY", "SXCHQTY", "SPCKQTY", "CKDBOUTQTY"}) +
              QStringLiteral(") AS THISQTY");
  cols << QStringLiteral("S.SPQTY AS NOWQTY");
  return cols;
}

// The summary from the report sums: grouped by the numbers of the goods
// code and the warehouse, whose texts are taken afterwards. Audited codes
// are those of stock rows (500 wide) and warehouse names those of bills
// (200), so the sort of the rows stays narrow. Its filters compare the
// grouped rows and the goods list as the lines' query does.
data::QueryText summaryFromSums(const ReportDefinition& def, const ReportParams& p) {
  QStringList moves;
  for (const Movement& m : movements()) moves << movementCode(m);
  data::QueryCondition range;
  const QString rows =
      lineSumRows(moves, BillStates::Audited, SumsGrain::MonthsAndDays, {}, p, range);
  data::QueryCondition c(QStringLiteral(" WHERE 1=1 "));
  appendFilters(def, p, c);
  data::QueryText q;
  q.sql = QStringLiteral(
              "SELECT G.SPCODE, Z.SPNAME, Z.SPKG, Z.SPDW, Z.SPCOLOR, Z.SPPINPAI, Z.SPSN, "
              "G.CKNAME, ") +
          summaryOuterColumns().join(QStringLiteral(", ")) +
          QStringLiteral(" FROM (SELECT CAST(kg.TEXT1 AS VARCHAR(500)) AS SPCODE, "
                         "CAST(kc.TEXT1 AS VARCHAR(200)) AS CKNAME, T.* FROM (SELECT s.GOODSID, "
                         "s.CKID, ") +
          summarySumColumns().join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + rows +
          QStringLiteral(") s GROUP BY s.GOODSID, s.CKID) T"
                         " JOIN QMSUMKEY kg ON kg.KEYID = T.GOODSID"
                         " JOIN QMSUMKEY kc ON kc.KEYID = T.CKID) G"
                         " JOIN STOCKINFO S ON S.CKNAME = G.CKNAME AND S.SPCODE = G.SPCODE"
                         " LEFT JOIN ZLSPINFO Z ON Z.SPCODE = G.SPCODE") +
          c.text() + QStringLiteral(" ORDER BY G.SPCODE, G.CKNAME");
  q.params = range.params();
  q.params.insert(q.params.end(), c.params().begin(), c.params().end());
  return q;
}

data::QueryText summaryQuery(const ReportDefinition& def, const ReportParams& p) {
  if (readsSums(p)) return summaryFromSums(def, p);
  const QStringList values = summaryValueColumns();
  QStringList parts;
  for (const Movement& m : movements()) {
    QStringList cols;
    for (const QString& v : values) {
      if (v == L(m.qtyCol))
        cols << QStringLiteral("SUM(COALESCE(b.SPQTY,0)) AS ") + v;
      else if (m.moneyCol && v == L(m.moneyCol))
        cols << QStringLiteral("SUM(COALESCE(b.SPMONEY,0)) AS ") + v;
      else
        cols << kZero + QStringLiteral(" AS ") + v;
    }
    parts << QStringLiteral("SELECT b.SPCODE, ") + L(m.ck) + QStringLiteral(" AS CKNAME, ") +
                 cols.join(QStringLiteral(", ")) + fromWhere(m) +
                 QStringLiteral(" AND a.ISSH = TRUE GROUP BY b.SPCODE, ") + L(m.ck);
  }
  QStringList sums;
  for (const QString& v : values) sums << QStringLiteral("SUM(T.%1) AS %1").arg(v);
  const QStringList cols = summaryOuterColumns();

  data::QueryCondition c(QStringLiteral(" WHERE 1=1 "));
  c.bind(QStringLiteral("d1"), p.from).bind(QStringLiteral("d2"), p.to);
  appendFilters(def, p, c);
  data::QueryText q;
  q.sql = QStringLiteral(
              "SELECT G.SPCODE, Z.SPNAME, Z.SPKG, Z.SPDW, Z.SPCOLOR, Z.SPPINPAI, Z.SPSN, "
              "G.CKNAME, ") +
          cols.join(QStringLiteral(", ")) +
          QStringLiteral(" FROM (SELECT T.SPCODE, T.CKNAME, ") + sums.join(QStringLiteral(", ")) +
          QStringLiteral(" FROM (") + parts.join(QStringLiteral(" UNION ALL ")) +
          QStringLiteral(") T GROUP BY T.SPCODE, T.CKNAME) G"
                         " JOIN STOCKINFO S ON S.CKNAME = G.CKNAME AND S.SPCODE = G.SPCODE"
                         " LEFT JOIN ZLSPINFO Z ON Z.SPCODE = G.SPCODE") +
          c.text() + QStringLiteral(" ORDER BY G.SPCODE, G.CKNAME");
  q.params = c.params();
  return q;
}

QString signedCol(const Movement& m, const char* col) {
  return m.out ? QStringLiteral("(0-COALESCE(b.%1,0))").arg(L(col)) : QStringLiteral("b.") + L(col);
}

QString label(const Movement& m) {
  return QStringLiteral("CAST('") + QString::fromUtf8(m.label) +
         QStringLiteral("' AS VARCHAR(20))");
}

data::QueryText detailQuery(const ReportDefinition& def, const ReportParams& p) {
  QStringList parts;
  for (const Movement& m : movements())
    parts << QStringLiteral("SELECT ") + L(m.ck) +
                 QStringLiteral(" AS CKNAME, a.BILLCODE, a.DDATE, a.BILLMAN, ") + label(m) +
                 QStringLiteral(" AS STYPE, a.ISSH, ") + signedCol(m, "SPQTY") +
                 QStringLiteral(" AS SPQTY, ") + kGoodsCols + fromWhere(m);
  data::QueryCondition c(QStringLiteral(" WHERE 1=1 "));
  c.bind(QStringLiteral("d1"), p.from).bind(QStringLiteral("d2"), p.to);
  appendFilters(def, p, c);
  c.add(stateCondition(p.state, QStringLiteral("ISSH")));
  data::QueryText q;
  q.sql = QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL ")) +
          QStringLiteral(") SPINOUT") + c.text();
  q.params = c.params();
  return q;
}

data::QueryText byUnitQuery(const ReportDefinition& def, const ReportParams& p) {
  QStringList parts;
  for (const Movement& m : movements()) {
    if (!m.hasUnit) continue;
    const QString dBill =
        m.busBill ? QStringLiteral("a.DBILLCODE") : QStringLiteral("CAST('' AS VARCHAR(1000))");
    const QString jk = m.busBill ? QStringLiteral("b.JK") : QStringLiteral("CAST(1 AS NUMERIC(18,4))");
    const QString jkPrice = m.busBill ? QStringLiteral("b.JKPRICE") : QStringLiteral("b.SPPRICE");
    parts << QStringLiteral("SELECT a.CKNAME, a.BILLCODE, a.CUSCODE, a.CUSNAME, ") + dBill +
                 QStringLiteral(" AS DBILLCODE, a.MYBILLCODE, a.DDATE, a.BILLMAN, ") + label(m) +
                 QStringLiteral(" AS STYPE, a.ISSH, a.SHMAN, ") + signedCol(m, "SPQTY") +
                 QStringLiteral(" AS SPQTY, b.SPCODE, b.SPNAME, b.SPPRICE, ") + jk +
                 QStringLiteral(" AS JK, ") + jkPrice + QStringLiteral(" AS JKPRICE, ") +
                 signedCol(m, "SPMONEY") +
                 QStringLiteral(" AS SPMONEY, b.SPNOTE, b.SPKG, b.SPDW, b.SPCOLOR, b.SPPINPAI, "
                                "b.SPSN") +
                 fromWhere(m);
  }
  data::QueryCondition c(QStringLiteral(" WHERE 1=1 "));
  c.bind(QStringLiteral("d1"), p.from).bind(QStringLiteral("d2"), p.to);
  appendFilters(def, p, c);
  c.add(stateCondition(p.state, QStringLiteral("ISSH")));
  data::QueryText q;
  q.sql = QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL ")) +
          QStringLiteral(") SPINOUT") + c.text();
  q.params = c.params();
  return q;
}

ReportFilter goodsFilter(const char* key, const char* caption, const char* field,
                         const QString& column) {
  return {QString::fromLatin1(key), QString::fromUtf8(caption), FilterInput::Goods,
          QString::fromLatin1(field), 0, column};
}

// The filters of the three pages: the goods' texts are prefixed with
// `goods`, the goods code and the warehouse with `rows` (the summary
// compares the goods list's texts, "Z.", and its grouped rows, "G.").
std::vector<ReportFilter> movementFilters(const QString& goods, const QString& rows, bool handler,
                                          bool unit) {
  std::vector<ReportFilter> f = {
      goodsFilter("goods-code", "商品编码", "SPCODE", rows + QStringLiteral("SPCODE")),
      goodsFilter("goods-name", "商品名称", "SPNAME", goods + QStringLiteral("SPNAME")),
      goodsFilter("model", "规格型号", "SPKG", goods + QStringLiteral("SPKG")),
      goodsFilter("color", "颜色名称", "SPCOLOR", goods + QStringLiteral("SPCOLOR")),
      goodsFilter("brand", "品牌名称", "SPPINPAI", goods + QStringLiteral("SPPINPAI")),
      goodsFilter("barcode", "条形码", "SPSN", goods + QStringLiteral("SPSN")),
      {QStringLiteral("warehouse"), QStringLiteral("仓库选择"), FilterInput::Warehouse, {}, 0,
       rows + QStringLiteral("CKNAME")}};
  if (handler)
    f.push_back({QStringLiteral("handler"), QStringLiteral("经手人"), FilterInput::Employee, {}, 0,
                 QStringLiteral("BILLMAN")});
  if (unit)
    f.push_back({QStringLiteral("unit"), QStringLiteral("客户名称"), FilterInput::Unit, {}, 0,
                 QStringLiteral("CUSNAME")});
  return f;
}

}  // namespace

std::vector<ReportDefinition> inOutReports() {
  const auto Q = ColumnFormat::Count;
  const auto M = ColumnFormat::Money;
  const auto P = ColumnFormat::Price;
  const data::FieldCaptionFilter goodsCaptions{QStringLiteral("ZLSPINFO"), {}, {}};

  ReportDefinition sum;
  sum.page = QStringLiteral("TfrmInOutSum");
  sum.caption = QStringLiteral("进出存汇总");
  sum.formName = QStringLiteral("frmInOutSum");
  // The menu item's name: the right the administrator grants is the one
  // that applies.
  sum.module = QStringLiteral("mmJXCSUM");
  sum.kind = ReportKind::InOut;
  sum.errorPrefix = QStringLiteral("生成商品进出存汇总表出错,请重试：");
  sum.captionFilters = {goodsCaptions};
  sum.columns = {col("SPCODE", "商品编码"),
                 col("SPNAME", "商品名称"),
                 col("SPKG", "规格型号"),
                 col("SPDW", "单位"),
                 col("SPCOLOR", "颜色"),
                 col("SPPINPAI", "品牌"),
                 col("SPSN", "条形码"),
                 col("CKNAME", "仓库名称"),
                 col("CKJHQTY", "采购进货总数量", Q, true),
                 col("CKJHMONEY", "采购进货总金额", M, true),
                 col("CKTHQTY", "采购退货总数量", Q, true),
                 col("CKTHMONEY", "采购退货总金额", M, true),
                 col("SXCHQTY", "销售出货总数量", Q, true),
                 col("SXCHMONEY", "销售出货总金额", M, true),
                 col("SXTHQTY", "销售退货总数量", Q, true),
                 col("SXTHMONEY", "销售退货总金额", M, true),
                 col("SPRKQTY", "其它入库总数量", Q, true),
                 col("SPRKMONEY", "其它入库总金额", M, true),
                 col("SPCKQTY", "其它出库总数量", Q, true),
                 col("SPCKMONEY", "其它出库总金额", M, true),
                 col("KCPDQTY", "盘点损溢总数量", Q, true),
                 col("CKDBINQTY", "调货入库总数量", Q, true),
                 col("CKDBINMONEY", "调货入库总金额", M, true),
                 col("CKDBOUTQTY", "调货出库总数量", Q, true),
                 col("CKDBOUTMONEY", "调货出库总金额", M, true),
                 col("RKQTY", "本期入库总数量", Q, true),
                 col("RKMONEY", "本期入库总金额", M, true),
                 col("CKQTY", "本期出库总数量", Q, true),
                 col("CKMONEY", "本期出库总金额", M, true),
                 col("THISQTY", "本期结余总数量", Q, true),
                 col("NOWQTY", "现有库存数量", Q, true)};
  sum.filters = movementFilters(QStringLiteral("Z."), QStringLiteral("G."), false, false);
  sum.build = [](const ReportParams& p) { return summaryQuery(*findReport("TfrmInOutSum"), p); };

  ReportDefinition detail;
  detail.page = QStringLiteral("TfrmInOutDetail");
  detail.caption = QStringLiteral("库存出入明细报表");
  detail.formName = QStringLiteral("frmInOutDetail");
  detail.module = QStringLiteral("mmJXCDetail");
  detail.kind = ReportKind::InOut;
  detail.stateOptions = true;
  detail.errorPrefix = QStringLiteral("生成商品出入库明细报表错误,请重试：");
  detail.captionFilters = {goodsCaptions};
  detail.columns = {col("CKNAME", "仓库名称"),       col("BILLCODE", "单据编号"),
                    col("BILLMAN", "经手人"),        col("STYPE", "单据类型"),
                    col("SPQTY", "数量变动", Q, true), col("SPCODE", "商品编码"),
                    col("SPNAME", "商品名称"),       col("SPKG", "规格型号"),
                    col("SPDW", "单位"),             col("SPCOLOR", "颜色"),
                    col("SPPINPAI", "品牌"),         col("SPSN", "条形码"),
                    col("ISSH", "审核状态"),         col("DDATE", "业务日期")};
  detail.filters = movementFilters({}, {}, true, false);
  detail.build = [](const ReportParams& p) {
    return detailQuery(*findReport("TfrmInOutDetail"), p);
  };

  ReportDefinition unit;
  unit.page = QStringLiteral("TfrmInOutDetailByUnit");
  unit.caption = QStringLiteral("往来单位出入库明细");
  unit.formName = QStringLiteral("frmInOutDetailByUnit");
  unit.module = QStringLiteral("mmInOutDetailByUnit");
  unit.kind = ReportKind::InOut;
  unit.stateOptions = true;
  unit.errorPrefix = QStringLiteral("生成往来单位出入库明细报表错误,请重试：");
  unit.captionFilters = {goodsCaptions};
  unit.columns = {col("CKNAME", "仓库名称"),      col("BILLCODE", "单据编号"),
                  col("CUSCODE", "往来单位编码"), col("CUSNAME", "往来单位名称"),
                  col("DBILLCODE", "订单号码"),   col("MYBILLCODE", "自定义单号"),
                  col("DDATE", "业务日期"),       col("BILLMAN", "经手人"),
                  col("STYPE", "单据类型"),       col("ISSH", "审核状态"),
                  col("SHMAN", "审核人"),         col("SPQTY", "数量", Q, true),
                  col("SPCODE", "商品编码"),      col("SPNAME", "商品名称"),
                  col("SPPRICE", "单价", P),      col("JK", "折扣", P),
                  col("JKPRICE", "折后价", P),    col("SPMONEY", "金额", M, true),
                  col("SPNOTE", "备注说明"),      col("SPKG", "规格型号"),
                  col("SPDW", "单位"),            col("SPCOLOR", "颜色"),
                  col("SPPINPAI", "品牌"),        col("SPSN", "条形码")};
  unit.filters = movementFilters({}, {}, true, true);
  unit.build = [](const ReportParams& p) {
    return byUnitQuery(*findReport("TfrmInOutDetailByUnit"), p);
  };
  return {sum, detail, unit};
}

}  // namespace qm::reports
