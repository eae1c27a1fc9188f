/*
 * Checks a bill before it is saved and finds goods its warehouse holds too few of. checkBillForm
 * needs no database; it walks the header fields, then the filled lines, the discount amount and
 * the text widths, and appends faults in that order. CheckBillInput calls it first and then adds
 * the faults that need queries: the goods in batches of IN lists, and the partner and warehouses
 * in one row. stockShortages is a separate call that reads STOCKINFO. Every query runs in the
 * caller's transaction. The width table behind the text checks is built once per process and
 * shared.
 */
#include "engine/bills/BillChecks.h"

#include <QHash>
#include <QSet>
#include <stdexcept>

#include "engine/bills/BillTables.h"
#include "engine/data/Schema.h"
#include "engine/db/Database.h"
#include "engine/db/InList.h"

namespace qm::bills {

namespace {

// A cell holding only spaces counts as blank, exactly like an empty one.
bool blank(const QString& s) { return s.trimmed().isEmpty(); }

BillFault headerFault(BillField field, const char* column, const QString& message) {
  return {field, 0, QString::fromLatin1(column), message};
}

// The first required cell of a filled line that is blank, as its column
// name; empty when the line is complete.
QString firstBlankCell(const BillLine& l, LineLayout layout) {
  // SPNAME is checked first in every layout, and the order of the checks decides which column is
  // reported: a Trading line with both price and JK blank reports SPPRICE.
  if (blank(l.spName)) return QStringLiteral("SPNAME");
  switch (layout) {
    case LineLayout::Trading:
      if (!l.spPrice) return QStringLiteral("SPPRICE");
      if (!l.spQty) return QStringLiteral("SPQTY");
      if (!l.jk) return QStringLiteral("JK");
      if (!l.jkPrice) return QStringLiteral("JKPRICE");
      if (!l.spMoney) return QStringLiteral("SPMONEY");
      break;
    case LineLayout::Simple:
      if (!l.spPrice) return QStringLiteral("SPPRICE");
      if (!l.spQty) return QStringLiteral("SPQTY");
      if (!l.spMoney) return QStringLiteral("SPMONEY");
      break;
    case LineLayout::Stocktake:
      // On a stocktake line SPQTY holds the difference, so it is checked last, after the two
      // quantities it comes from.
      if (!l.spSysQty) return QStringLiteral("SPSYSQTY");
      if (!l.spPdQty) return QStringLiteral("SPPDQTY");
      if (!l.spQty) return QStringLiteral("SPQTY");
      break;
  }
  return {};
}

// The texts a bill takes from the operator, with their captions.
const std::pair<const char*, const char*> kTextColumns[] = {{"MYBILLCODE", "自定义单号"},
                                                            {"BILLMAN", "经手人"},
                                                            {"CUSCODE", "往来单位编码"},
                                                            {"CUSNAME", "往来单位名称"},
                                                            {"CUSADDR", "联系地址"},
                                                            {"CUSPHONE", "联系电话"},
                                                            {"CUSMAN", "联系人"},
                                                            {"CKNAME", "仓库"},
                                                            {"INCK", "调入仓库"},
                                                            {"OUTCK", "调出仓库"},
                                                            {"INOUTTYPE", "出入库类型"},
                                                            {"SHTYPE", "送货方式"},
                                                            {"MONEYTYPE", "结算方式"},
                                                            {"CARNO", "送货车号"},
                                                            {"DBILLCODE", "订单号"},
                                                            {"FPCODE", "发票号码"},
                                                            {"BILLNOTE", "摘要说明"},
                                                            {"SPCODE", "商品编码"},
                                                            {"SPNAME", "商品名称"},
                                                            {"SPKG", "规格型号"},
                                                            {"SPDW", "单位"},
                                                            {"SPSN", "条形码"},
                                                            {"SPPINPAI", "品牌"},
                                                            {"SPCOLOR", "颜色"},
                                                            {"SPNOTE", "备注"}};

// Matches the schema's table names without regard to case; a kind whose table is not in the schema
// throws logic_error instead of producing a BillFault.
const data::Table& tableNamed(const char* name) {
  for (const data::Table& t : data::accountSetTables())
    if (t.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return t;
  throw std::logic_error("bill checks: no such table");
}

// The width of each of kTextColumns in `table` (0 when it is not a text
// column of it), worked out once for every table.
const std::vector<int>& textWidths(const data::Table& table) {
  // A function-local static, so the schema is read once and its widths are reused for every later
  // bill. Each vector follows kTextColumns by index, with 0 where the table has no such column.
  static const QHash<QString, std::vector<int>> all = [] {
    QHash<QString, std::vector<int>> m;
    for (const data::Table& t : data::accountSetTables()) {
      std::vector<int> widths;
      for (const auto& [column, caption] : kTextColumns) {
        const data::Column* c = t.column(QString::fromLatin1(column));
        widths.push_back(c ? c->width : 0);
      }
      m.insert(t.name, widths);
    }
    return m;
  }();
  // The table always comes from tableNamed, which took it from the same accountSetTables list, so
  // its name is present in the map.
  return *all.constFind(table.name);
}

// Each text longer than its column holds: every one of the header, the
// first of each line.
void textLengthFaults(const Bill& bill, std::vector<BillFault>& faults) {
  const BillKindInfo& info = billKindInfo(bill.header.kind);
  // For each text column with a positive width, the matching value is looked up by name. A value
  // that is not text, or is within the width, ends the search for that column. The header reports
  // every overlong text; a line returns after its first one. Example: a 501-character BILLNOTE
  // with width 500 gives "摘要说明的长度不能超过500个字符。"; on line SH 2 the message starts with "第2行：".
  auto check = [&](const data::Table& table, const detail::ColumnValues& values, int sh,
                   BillField field) {
    const std::vector<int>& widths = textWidths(table);
    for (size_t i = 0; i < std::size(kTextColumns); ++i) {
      const int width = widths[i];
      if (width <= 0) continue;
      const auto& [column, caption] = kTextColumns[i];
      for (const auto& [name, value] : values) {
        if (qstrcmp(name, column) != 0) continue;
        const QString* text = std::get_if<QString>(&value);
        if (!text || text->size() <= width) break;
        const QString limit = QStringLiteral("%1的长度不能超过%2个字符。")
                                  .arg(QString::fromUtf8(caption))
                                  .arg(width);
        faults.push_back({field, sh, QString::fromLatin1(column),
                          sh > 0 ? QStringLiteral("第%1行：").arg(sh) + limit : limit});
        if (sh > 0) return;
        break;
      }
    }
  };
  // Lengths are measured on the column values the detail helpers build, so their column names
  // match kTextColumns.
  check(tableNamed(info.headerTable), detail::headerValuesForInsert(bill.header, {}, {}), 0,
        BillField::HeaderText);
  const data::Table& lineTable = tableNamed(info.lineTable);
  for (const BillLine& l : bill.lines)
    if (l.isFilled())
      check(lineTable, detail::lineValues(bill.header.kind, {}, l), l.sh, BillField::Lines);
}

}  // namespace

std::vector<BillFault> checkBillForm(const Bill& bill) {
  const BillHeader& h = bill.header;
  const BillKindInfo& info = billKindInfo(h.kind);
  std::vector<BillFault> faults;

  // The order of these pushes is the order in which the form shows the faults.
  if (blank(h.billCode))
    faults.push_back(headerFault(BillField::BillCode, "BILLCODE", kMsgBillCodeBlank));
  if (blank(h.billMan))
    faults.push_back(headerFault(BillField::Handler, "BILLMAN", kMsgHandlerBlank));

  // A partner counts as given when either its code or its name is non-blank.
  const bool noPartner = blank(h.cusCode) && blank(h.cusName);
  if (info.partner == PartnerRule::Customer && noPartner)
    faults.push_back(headerFault(BillField::Partner, "CUSCODE", kMsgCustomerBlank));
  if (info.partner == PartnerRule::Supplier && noPartner)
    faults.push_back(headerFault(BillField::Partner, "CUSCODE", kMsgSupplierBlank));
  if (info.requiresInOutType && blank(h.inOutType))
    faults.push_back(headerFault(BillField::InOutType, "INOUTTYPE",
                                 h.kind == BillKind::RK ? kMsgInTypeBlank : kMsgOutTypeBlank));

  // A transfer needs both warehouses. The same-warehouse fault is checked only when both are
  // non-blank, comparing trimmed text with case: "A " and "A" give kMsgSameWarehouse.
  if (h.kind == BillKind::DB) {
    if (blank(h.inCk))
      faults.push_back(headerFault(BillField::InWarehouse, "INCK", kMsgInWarehouseBlank));
    if (blank(h.outCk))
      faults.push_back(headerFault(BillField::OutWarehouse, "OUTCK", kMsgOutWarehouseBlank));
    else if (!blank(h.inCk) && h.inCk.trimmed() == h.outCk.trimmed())
      faults.push_back(headerFault(BillField::OutWarehouse, "OUTCK", kMsgSameWarehouse));
  } else if (blank(h.ckName)) {
    faults.push_back(headerFault(BillField::Warehouse, "CKNAME", kMsgWarehouseBlank));
  }

  const QString& incomplete =
      info.layout == LineLayout::Stocktake ? kMsgStocktakeIncomplete : kMsgLinesIncomplete;
  bool anyFilled = false;
  // A stocktake books each line's difference against the one book quantity
  // of its goods: the same goods on two lines would move stock twice.
  QHash<QString, int> counted;  // goods code -> SH of its line
  for (const BillLine& l : bill.lines) {
    if (!l.isFilled()) continue;
    anyFilled = true;
    const QString cell = firstBlankCell(l, info.layout);
    if (!cell.isEmpty()) faults.push_back({BillField::Lines, l.sh, cell, incomplete});
    if (info.layout != LineLayout::Stocktake) continue;
    const QString code = l.spCode.trimmed();
    const auto first = counted.constFind(code);
    if (first != counted.constEnd())
      faults.push_back({BillField::Goods, l.sh, QStringLiteral("SPCODE"),
                        kMsgStocktakeRepeatedGoods.arg(l.sh).arg(code).arg(*first)});
    else
      counted.insert(code, l.sh);
  }
  if (!anyFilled) faults.push_back({BillField::Lines, 0, QStringLiteral("SPCODE"), incomplete});

  // The discount is compared with billMoney as it is stored in the header, so the totals must be
  // recalculated before this check.
  if (info.hasDiscountAmount) {
    if (h.yhMoney.isNegative())
      faults.push_back(headerFault(BillField::Discount, "YHMONEY", kMsgDiscountNegative));
    else if (h.yhMoney > h.billMoney)
      faults.push_back(headerFault(BillField::Discount, "YHMONEY", kMsgDiscountOverAmount));
  }
  textLengthFaults(bill, faults);
  return faults;
}

std::vector<BillFault> CheckBillInput(db::Transaction& tx, const Bill& bill) {
  // The form faults come first, so the faults from queries always follow them in the list.
  std::vector<BillFault> faults = checkBillForm(bill);
  const BillHeader& h = bill.header;

  // Every goods item of the bill in one round trip: whether it exists, is in
  // use, and whether the saved draft holds it already (goods stopped after
  // the draft was saved stay on it; only goods new to it must be in use).
  struct GoodsState {
    bool inUse = false, onSavedDraft = false;
  };
  QHash<QString, GoodsState> goods;
  std::vector<db::Value> codes;
  QSet<QString> asked;
  // Each distinct trimmed code is asked for only once, even when several lines hold it.
  for (const BillLine& l : bill.lines)
    if (l.isFilled() && !asked.contains(l.spCode.trimmed())) {
      asked.insert(l.spCode.trimmed());
      codes.emplace_back(l.spCode.trimmed());
    }
  const BillKindInfo& info = billKindInfo(h.kind);
  // Marker 0 is the bill code used by the subquery, and the values of each chunk start at marker
  // 1. The subquery is non-null only when an unaudited header with this bill code has a line of
  // these goods, which is what sets onSavedDraft. Keys are stored trimmed, so they match the
  // trimmed line codes.
  for (const db::InList& in : db::inLists(codes)) {
    auto st = tx.prepare(
        QStringLiteral("SELECT TRIM(g.SPCODE), g.SPSTATE, (SELECT FIRST 1 1 FROM %1 l JOIN %2 d "
                       "ON d.BILLCODE = l.BILLCODE WHERE d.BILLCODE = ? AND d.ISSH = FALSE "
                       "AND l.SPCODE = g.SPCODE) FROM ZLSPINFO g WHERE g.SPCODE IN (%3)")
            .arg(QLatin1String(info.lineTable), QLatin1String(info.headerTable), in.markers));
    st.bind(0, h.billCode.trimmed());
    for (size_t i = 0; i < in.values.size(); ++i) st.bind(static_cast<int>(i) + 1, in.values[i]);
    st.execute();
    while (st.next()) goods.insert(st.text(0), {st.boolean(1), !st.isNull(2)});
  }
  // Every filled line is judged on its own, so an unknown code repeated on three lines gives three
  // faults.
  for (const BillLine& l : bill.lines) {
    if (!l.isFilled()) continue;
    const QString code = l.spCode.trimmed();
    const auto it = goods.constFind(code);
    if (it == goods.constEnd())
      faults.push_back({BillField::Goods, l.sh, QStringLiteral("SPCODE"),
                        QStringLiteral("商品【%1】不存在。").arg(code)});
    else if (!it->inUse && !it->onSavedDraft)
      faults.push_back({BillField::Goods, l.sh, QStringLiteral("SPCODE"),
                        QStringLiteral("商品【%1】已停用。").arg(code)});
  }

  // The trading unit and the warehouses, together.
  const bool transfer = h.kind == BillKind::DB;
  // ck1 is the receiving warehouse of a transfer or the only warehouse of any other kind; ck2
  // stays empty unless the bill is a transfer.
  const QString ck1 = (transfer ? h.inCk : h.ckName).trimmed();
  const QString ck2 = transfer ? h.outCk.trimmed() : QString();
  // RDB$DATABASE has exactly one row, so the three EXISTS flags always come back as a single row,
  // even for blank values.
  auto refs = tx.prepare(QStringLiteral(
      "SELECT CASE WHEN EXISTS (SELECT 1 FROM ZLCUSTOM WHERE CUSCODE = ?) THEN 1 ELSE 0 END, "
      "CASE WHEN EXISTS (SELECT 1 FROM ZLCKINFO WHERE CKNAME = ?) THEN 1 ELSE 0 END, "
      "CASE WHEN EXISTS (SELECT 1 FROM ZLCKINFO WHERE CKNAME = ?) THEN 1 ELSE 0 END "
      "FROM RDB$DATABASE"));
  refs.bind(0, h.cusCode.trimmed()).bind(1, ck1).bind(2, ck2).execute();
  refs.next();
  const bool partnerFound = refs.integer(0) != 0;
  const bool ck1Found = refs.integer(1) != 0, ck2Found = refs.integer(2) != 0;
  refs.close();

  // Only a given code is looked up: a partner entered by name alone is not checked.
  if (!blank(h.cusCode) && !partnerFound)
    faults.push_back({BillField::Partner, 0, QStringLiteral("CUSCODE"),
                      QStringLiteral("往来单位【%1】不存在。").arg(h.cusCode.trimmed())});

  // A blank warehouse gets no fault here, because checkBillForm has already reported it.
  auto warehouse = [&](const QString& name, bool found, BillField field, const char* column) {
    if (blank(name) || found) return;
    faults.push_back({field, 0, QString::fromLatin1(column),
                      QStringLiteral("仓库【%1】不存在。").arg(name.trimmed())});
  };
  if (transfer) {
    warehouse(h.inCk, ck1Found, BillField::InWarehouse, "INCK");
    warehouse(h.outCk, ck2Found, BillField::OutWarehouse, "OUTCK");
  } else {
    warehouse(h.ckName, ck1Found, BillField::Warehouse, "CKNAME");
  }
  return faults;
}

std::vector<StockShortage> stockShortages(db::Transaction& tx, const Bill& bill) {
  const BillKindInfo& info = billKindInfo(bill.header.kind);
  std::vector<StockShortage> out;
  if (!info.stockShortageQuestion) return out;
  // A transfer issues from outCk, so its stock is read there; every other kind reads its one
  // warehouse.
  const QString ck =
      (bill.header.kind == BillKind::DB ? bill.header.outCk : bill.header.ckName).trimmed();
  // What the warehouse holds of every goods item of the bill, in one round
  // trip; a goods item the warehouse has no row of is not short.
  std::vector<db::Value> codes;
  QSet<QString> asked;
  for (const BillLine& l : bill.lines)
    if (l.isFilled() && l.spQty && !asked.contains(l.spCode.trimmed())) {
      asked.insert(l.spCode.trimmed());
      codes.emplace_back(l.spCode.trimmed());
    }
  QHash<QString, Money> held;
  for (const db::InList& in : db::inLists(codes)) {
    auto st = tx.prepare(QStringLiteral("SELECT TRIM(SPCODE), COALESCE(SPQTY, 0) FROM STOCKINFO "
                                        "WHERE CKNAME = ? AND SPCODE IN (%1)")
                             .arg(in.markers));
    st.bind(0, ck);
    for (size_t i = 0; i < in.values.size(); ++i) st.bind(static_cast<int>(i) + 1, in.values[i]);
    st.execute();
    while (st.next()) held.insert(st.text(0), st.money(1));
  }
  // Each line is compared with the stock on its own, without adding up other lines. With 5 held
  // and a line of 8 the entry is (SH, code, 8); two lines of 6 against 10 give no entry.
  for (const BillLine& l : bill.lines) {
    if (!l.isFilled() || !l.spQty) continue;
    const auto it = held.constFind(l.spCode.trimmed());
    if (it != held.constEnd() && *it < *l.spQty) out.push_back({l.sh, l.spCode.trimmed(), *l.spQty});
  }
  return out;
}

QString stockShortageQuestion(const QString& spCode) {
  // The code goes into the question as given, without trimming.
  return QStringLiteral("商品【") + spCode +
         QStringLiteral("】的当前出库数量大于该商品的库存数量，是否继续保存该单据？");
}

}  // namespace qm::bills
