/*
 * Turns bill headers and lines into ordered column/value lists, and builds the INSERT, upsert and
 * kind-filter SQL from such lists. Column names and "?" placeholders are generated in list order,
 * so a caller must bind the values in that same order. The kind decides which header columns are
 * written: a transfer (DB) writes its two warehouses, a stocktake (PD) only its warehouse, and the
 * rest customer fields, with business bills adding money and transport fields.
 */
#include "engine/bills/BillTables.h"

#include <QDateTime>

namespace qm::bills::detail {

// An empty optional becomes std::monostate, which is bound as SQL NULL rather than zero.
db::Value opt(const std::optional<Money>& v) {
  if (!v) return std::monostate{};
  return *v;
}

namespace {

QString t(const QString& s) { return s.trimmed(); }

// The columns a new bill and an edit write alike.
ColumnValues commonHeader(const BillHeader& h, const QString& operatorName, const QString& now) {
  const BillKindInfo& info = billKindInfo(h.kind);
  ColumnValues c;
  c.push_back({"DDATE", h.dDate});
  c.push_back({"MYBILLCODE", t(h.myBillCode)});
  c.push_back({"BILLMAN", t(h.billMan)});
  c.push_back({"BILLNOTE", t(h.billNote)});
  c.push_back({"OPERMAN", operatorName});
  c.push_back({"LASTDATE", now});
  c.push_back({"ISSH", false});
  switch (h.kind) {
    case BillKind::DB:
      c.push_back({"OUTCK", t(h.outCk)});
      c.push_back({"INCK", t(h.inCk)});
      c.push_back({"BILLMONEY", h.billMoney});
      c.push_back({"BILLQTY", h.billQty});
      return c;
    case BillKind::PD:
      c.push_back({"CKNAME", t(h.ckName)});
      return c;
    default:
      break;
  }
  c.push_back({"CKNAME", t(h.ckName)});
  c.push_back({"CUSCODE", t(h.cusCode)});
  c.push_back({"CUSNAME", t(h.cusName)});
  c.push_back({"CUSADDR", t(h.cusAddr)});
  c.push_back({"CUSPHONE", t(h.cusPhone)});
  c.push_back({"CUSMAN", t(h.cusMan)});
  c.push_back({"BILLMONEY", h.billMoney});
  c.push_back({"BILLQTY", h.billQty});
  c.push_back({"BILLTYPE", QString::fromLatin1(info.code)});
  // Non-business bills get INOUTTYPE and stop here; business bills carry the money, invoice and
  // transport columns instead.
  if (!info.isBusBill) {
    c.push_back({"INOUTTYPE", t(h.inOutType)});
    return c;
  }
  c.push_back({"DBILLCODE", t(h.dBillCode)});
  c.push_back({"FPCODE", t(h.fpCode)});
  c.push_back({"MONEYTYPE", t(h.moneyType)});
  c.push_back({"SHTYPE", t(h.shType)});
  c.push_back({"CARNO", t(h.carNo)});
  c.push_back({"WLMONEY", h.wlMoney});
  // A kind without a discount amount always stores zero, whatever the header holds.
  c.push_back({"YHMONEY", info.hasDiscountAmount ? h.yhMoney : Money()});
  c.push_back({"YSMONEY", h.ysMoney});
  c.push_back({"ISOVER", false});
  return c;
}

}  // namespace

ColumnValues headerValuesForInsert(const BillHeader& h, const QString& operatorName,
                                   const QString& now) {
  ColumnValues c;
  // BILLCODE is written only on insert, which keeps the code out of an edit's SET list.
  c.push_back({"BILLCODE", t(h.billCode)});
  ColumnValues common = commonHeader(h, operatorName, now);
  c.insert(c.end(), common.begin(), common.end());
  c.push_back({"INPUTDATE", now});
  c.push_back({"SHMAN", QString()});
  c.push_back({"ISPRINT", false});
  // GETEDMONEY starts at zero only for business bills; other header tables get no such column.
  if (billKindInfo(h.kind).isBusBill) c.push_back({"GETEDMONEY", Money()});
  return c;
}

ColumnValues headerValuesForEdit(const BillHeader& h, const QString& operatorName,
                                 const QString& now) {
  // An edit writes only the common columns, so BILLCODE, INPUTDATE, SHMAN, ISPRINT and GETEDMONEY
  // keep their stored values.
  return commonHeader(h, operatorName, now);
}

bool isStoredLine(BillKind kind, const BillLine& l) {
  if (!l.isFilled()) return false;
  // A filled line is stored only with a quantity on PD, or an amount on the other kinds. For
  // example, a sales line with goods but no amount is not stored.
  return kind == BillKind::PD ? l.spQty.has_value() : l.spMoney.has_value();
}

ColumnValues lineValues(BillKind kind, const QString& billCode, const BillLine& l) {
  const LineLayout layout = billKindInfo(kind).layout;
  ColumnValues c;
  // The code is used as given, not trimmed, so callers pass the code already assigned to the
  // header.
  c.push_back({"BILLCODE", billCode});
  c.push_back({"SPCODE", t(l.spCode)});
  c.push_back({"SPNAME", t(l.spName)});
  c.push_back({"SPKG", t(l.spKg)});
  c.push_back({"SPDW", t(l.spDw)});
  c.push_back({"SPSN", t(l.spSn)});
  c.push_back({"SPPINPAI", t(l.spPinPai)});
  c.push_back({"SPCOLOR", t(l.spColor)});
  if (layout == LineLayout::Stocktake) {
    c.push_back({"SPSYSQTY", opt(l.spSysQty)});
    c.push_back({"SPPDQTY", opt(l.spPdQty)});
    c.push_back({"SPQTY", opt(l.spQty)});
  } else {
    c.push_back({"SPPRICE", opt(l.spPrice)});
    c.push_back({"SPQTY", opt(l.spQty)});
    c.push_back({"SPMONEY", opt(l.spMoney)});
    // Only XS and JH store their own discount and cost; SPINMONEY comes from the line's quantity
    // times its cost price.
    if (kind == BillKind::XS || kind == BillKind::JH) {
      c.push_back({"JK", opt(l.jk)});
      c.push_back({"JKPRICE", opt(l.jkPrice)});
      c.push_back({"SPINPRICE", l.spInPrice});
      c.push_back({"SPINMONEY", l.spInMoney()});
    } else if (kind == BillKind::XT || kind == BillKind::TH) {
      // The returns have no discount: JK 1, the discounted price is the price.
      c.push_back({"JK", Money::fromInt(1)});
      c.push_back({"JKPRICE", opt(l.spPrice)});
      c.push_back({"SPINPRICE", Money()});
      c.push_back({"SPINMONEY", Money()});
    }
  }
  c.push_back({"SPNOTE", t(l.spNote)});
  // SH is written on every line, as it is the second half of the upsert's match key.
  c.push_back({"SH", static_cast<std::int64_t>(l.sh)});
  return c;
}

namespace {
QString names(const ColumnValues& cols) {
  QStringList n;
  for (const auto& c : cols) n << QString::fromLatin1(c.first);
  return n.join(QStringLiteral(", "));
}
QString marks(const ColumnValues& cols) {
  QStringList m;
  // One placeholder per column; for example, three columns give "?, ?, ?".
  for (size_t i = 0; i < cols.size(); ++i) m << QStringLiteral("?");
  return m.join(QStringLiteral(", "));
}
}  // namespace

QString insertSql(const char* table, const ColumnValues& cols) {
  return QStringLiteral("INSERT INTO ") + QString::fromLatin1(table) + QStringLiteral(" (") +
         names(cols) + QStringLiteral(") VALUES (") + marks(cols) + QStringLiteral(")");
}

// The MATCHING clause updates the row with the same BILLCODE and SH if one exists, and inserts it
// otherwise.
QString upsertLineSql(const char* table, const ColumnValues& cols) {
  return QStringLiteral("UPDATE OR INSERT INTO ") + QString::fromLatin1(table) +
         QStringLiteral(" (") + names(cols) + QStringLiteral(") VALUES (") + marks(cols) +
         QStringLiteral(") MATCHING (BILLCODE, SH)");
}

QString kindCondition(BillKind kind, std::vector<db::Value>& params) {
  if (!billKindInfo(kind).hasBillType) return {};
  // The code is appended to params, so the caller must have pushed every earlier placeholder's
  // value first. Kinds without BILLTYPE add neither text nor parameter.
  params.push_back(billKindCode(kind));
  return QStringLiteral(" AND BILLTYPE = ?");
}

QString nowStamp() {
  // The same format as stampOf uses for a given moment, so every stamp has one shape.
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

}  // namespace qm::bills::detail
