/*
 * Reads bills of the BUSBILL and RKBILL tables as sources for other bills, maps their lines onto a
 * target kind, and lists the unit prices one goods item had with one partner. Each read comes in
 * two forms: one using an open transaction, and one that opens a read transaction on the account
 * set, runs it and commits. canBeSource and hasRecentPrices guard the queries, so other kinds get
 * empty results; sourceKindsOf and copyFromSourceText build the chooser menu, and
 * copyLineFromSource converts each marked line.
 */
#include "engine/bills/SourceBills.h"

#include "engine/bills/BillService.h"
#include "engine/db/Database.h"

namespace qm::bills {

namespace {

bool isBusBill(BillKind k) { return billKindInfo(k).isBusBill; }

}  // namespace

bool canBeSource(BillKind kind) {
  const BillKindInfo& info = billKindInfo(kind);
  return info.hasBillType;  // the BUSBILL and RKBILL kinds
}

std::vector<SourceBill> sourceBills(db::Transaction& tx, BillKind kind, const QDate& from,
                                    const QDate& to) {
  std::vector<SourceBill> out;
  if (!canBeSource(kind)) return out;
  // The kind's table decides the query and the column layout read below.
  const bool bus = isBusBill(kind);
  // The table is one of two fixed names; every value is bound.
  const QString sql =
      bus ? QStringLiteral(
                "SELECT BILLCODE, BILLMAN, DDATE, CUSCODE, CUSNAME, MONEYTYPE, SHTYPE, DBILLCODE, "
                "CKNAME, ISSH, SHMAN, INPUTDATE, LASTDATE, BILLMONEY, BILLQTY, YHMONEY, YSMONEY, "
                "GETEDMONEY, BILLNOTE FROM BUSBILL WHERE BILLTYPE = ? AND DDATE BETWEEN ? AND ? "
                "ORDER BY BILLCODE")
          : QStringLiteral(
                "SELECT BILLCODE, BILLMAN, DDATE, CUSCODE, CUSNAME, INOUTTYPE, CKNAME, ISSH, "
                "SHMAN, INPUTDATE, LASTDATE, BILLMONEY, BILLQTY, BILLNOTE FROM RKBILL "
                "WHERE BILLTYPE = ? AND DDATE BETWEEN ? AND ? ORDER BY BILLCODE");
  auto st = tx.prepare(sql);
  // BILLTYPE separates the kinds sharing one table; BETWEEN includes both end dates.
  st.bind(0, billKindCode(kind)).bind(1, from).bind(2, to).execute();
  // Null money columns read as zero and a null ISSH as unaudited; only the bill code is trimmed.
  auto money = [&](int i) { return st.isNull(i) ? Money() : st.money(i); };
  while (st.next()) {
    SourceBill b;
    b.billCode = st.text(0).trimmed();
    b.billMan = st.text(1);
    b.dDate = st.date(2);
    b.cusCode = st.text(3);
    b.cusName = st.text(4);
    if (bus) {
      b.moneyType = st.text(5);
      b.shType = st.text(6);
      b.dBillCode = st.text(7);
      b.ckName = st.text(8);
      b.isSh = !st.isNull(9) && st.boolean(9);
      b.shMan = st.text(10);
      b.inputDate = st.text(11);
      b.lastDate = st.text(12);
      b.billMoney = money(13);
      b.billQty = money(14);
      b.yhMoney = money(15);
      b.ysMoney = money(16);
      b.getedMoney = money(17);
      b.billNote = st.text(18);
    } else {
      b.inOutType = st.text(5);
      b.ckName = st.text(6);
      b.isSh = !st.isNull(7) && st.boolean(7);
      b.shMan = st.text(8);
      b.inputDate = st.text(9);
      b.lastDate = st.text(10);
      b.billMoney = money(11);
      b.billQty = money(12);
      b.billNote = st.text(13);
    }
    out.push_back(std::move(b));
  }
  return out;
}

std::vector<SourceBill> sourceBills(const data::AccountSetHandle& set, BillKind kind,
                                    const QDate& from, const QDate& to) {
  db::Transaction tx(set.connection(), set.readOptions());
  std::vector<SourceBill> out = sourceBills(tx, kind, from, to);
  tx.commit();
  return out;
}

std::vector<BillLine> sourceBillLines(const data::AccountSetHandle& set, BillKind kind,
                                      const QString& billCode) {
  if (!canBeSource(kind)) return {};
  db::Transaction tx(set.connection(), set.readOptions());
  // A code with no bill gives nullopt, hence an empty list.
  std::optional<Bill> bill = LoadBill(tx, kind, billCode);
  tx.commit();
  return bill ? bill->lines : std::vector<BillLine>{};
}

BillLine copyLineFromSource(BillKind target, BillKind source, const BillLine& s) {
  BillLine l;
  l.spCode = s.spCode.trimmed();
  l.spName = s.spName.trimmed();
  l.spKg = s.spKg.trimmed();
  l.spDw = s.spDw.trimmed();
  l.spSn = s.spSn.trimmed();
  l.spPinPai = s.spPinPai.trimmed();
  l.spColor = s.spColor.trimmed();
  // Quantity and amount are copied as they are, not recomputed from the new price.
  l.spQty = s.spQty;
  l.spMoney = s.spMoney;
  l.spNote = s.spNote;
  const bool tradingSource = billKindInfo(source).layout == LineLayout::Trading;
  if (billKindInfo(target).layout == LineLayout::Trading) {
    l.spPrice = s.spPrice;
    if (tradingSource) {
      l.jk = s.jk;
      l.jkPrice = s.jkPrice;
      l.spInPrice = s.spInPrice;
    } else {
      l.jk = Money::fromInt(1);
      l.jkPrice = s.spPrice;
      l.spInPrice = s.spPrice.value_or(Money());
    }
    return l;
  }
  // A return takes back what the sale or purchase charged: the discounted
  // price.
  const bool returnOfIt = (target == BillKind::XT && source == BillKind::XS) ||
                          (target == BillKind::TH && source == BillKind::JH);
  // Example: an XS line at unit price 10 and discounted price 9 becomes an XT line at 9; an RK
  // line copied into CK keeps its unit price.
  l.spPrice = returnOfIt && tradingSource ? s.jkPrice : s.spPrice;
  return l;
}

std::vector<BillKind> sourceKindsOf(BillKind target) {
  // The order of each list is the order of the menu entries.
  switch (target) {
    case BillKind::XS:
      return {BillKind::JH, BillKind::RK};
    case BillKind::XT:
      return {BillKind::XS};
    case BillKind::TH:
      return {BillKind::JH};
    case BillKind::CK:
      return {BillKind::RK, BillKind::JH};
    default:
      return {};
  }
}

QString copyFromSourceText(BillKind source) {
  return QStringLiteral("从") + QString::fromUtf8(billKindInfo(source).title) +
         QStringLiteral("中选择");
}

bool hasRecentPrices(BillKind kind) {
  return kind == BillKind::XS || kind == BillKind::XT || kind == BillKind::JH ||
         kind == BillKind::TH;
}

std::vector<RecentPrice> recentPrices(db::Transaction& tx, BillKind kind, const QString& spCode,
                                      const QString& cusCode, const QDate& from, const QDate& to) {
  std::vector<RecentPrice> out;
  if (!hasRecentPrices(kind)) return out;
  // SH descending puts the later lines of one bill first.
  auto st = tx.prepare(QStringLiteral(
      "SELECT a.BILLCODE, a.DDATE, a.BILLMAN, b.SPPRICE FROM BUSBILL a, BUSBILL_2 b "
      "WHERE a.BILLTYPE = ? AND a.BILLCODE = b.BILLCODE AND b.SPCODE = ? AND a.CUSCODE = ? "
      "AND a.DDATE BETWEEN ? AND ? ORDER BY a.DDATE DESC, a.BILLCODE DESC, b.SH DESC"));
  st.bind(0, billKindCode(kind))
      .bind(1, spCode.trimmed())
      .bind(2, cusCode.trimmed())
      .bind(3, from)
      .bind(4, to)
      .execute();
  // A null price reads as zero.
  while (st.next())
    out.push_back({st.text(0).trimmed(), st.date(1), st.text(2),
                   st.isNull(3) ? Money() : st.money(3)});
  return out;
}

std::vector<RecentPrice> recentPrices(const data::AccountSetHandle& set, BillKind kind,
                                      const QString& spCode, const QString& cusCode,
                                      const QDate& from, const QDate& to) {
  db::Transaction tx(set.connection(), set.readOptions());
  std::vector<RecentPrice> out = recentPrices(tx, kind, spCode, cusCode, from, to);
  tx.commit();
  return out;
}

}  // namespace qm::bills
