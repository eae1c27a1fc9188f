// Audit and un-audit: the guarded change of ISSH and the stock postings of
// the stored lines, in one transaction.

#include "engine/bills/BillService.h"
#include "engine/bills/BillTables.h"
#include "engine/bills/StockPosting.h"
#include "engine/data/BillRefs.h"
#include "engine/data/ReportSums.h"

namespace qm::bills {

using namespace detail;

namespace {

// A busy pair of operators may meet on the same stock rows many times in a
// row; each meeting costs the loser one more run of the unit.
constexpr int kAuditRetries = 50;

AuditResult refused(AuditStatus s, const QString& message) { return {s, message}; }

// What the postings need of a stored bill: its warehouses and lines.
Bill postingBill(db::Transaction& tx, BillKind kind, const QString& code) {
  const BillKindInfo& info = billKindInfo(kind);
  Bill bill;
  bill.header.kind = kind;
  bill.header.billCode = code;
  // The warehouses come with the lines: a bill without lines posts nothing.
  const bool transfer = kind == BillKind::DB;
  const LineLayout layout = info.layout;
  const QString cols = layout == LineLayout::Stocktake ? QStringLiteral("l.SPQTY")
                       : layout == LineLayout::Trading
                           ? QStringLiteral("l.SPQTY, l.SPPRICE, l.SPMONEY, l.JKPRICE")
                           : QStringLiteral("l.SPQTY, l.SPPRICE, l.SPMONEY");
  auto st = tx.prepare(
      QStringLiteral("SELECT l.SPCODE, l.SPNAME, l.SPKG, l.SPDW, l.SPSN, l.SPPINPAI, l.SPCOLOR, "
                     "l.SH, ") +
      (transfer ? QStringLiteral("h.INCK, h.OUTCK, ") : QStringLiteral("h.CKNAME, h.CKNAME, ")) +
      cols + QStringLiteral(" FROM ") + QString::fromLatin1(info.lineTable) +
      QStringLiteral(" l JOIN ") + QString::fromLatin1(info.headerTable) +
      QStringLiteral(" h ON h.BILLCODE = l.BILLCODE WHERE l.BILLCODE = ? ORDER BY l.SH ASC"));
  st.bind(0, code).execute();
  auto optMoney = [&](int i) -> std::optional<Money> {
    if (st.isNull(i)) return std::nullopt;
    return st.money(i);
  };
  while (st.next()) {
    if (transfer) {
      bill.header.inCk = st.text(8);
      bill.header.outCk = st.text(9);
    } else {
      bill.header.ckName = st.text(8);
    }
    BillLine l;
    l.spCode = st.text(0);
    l.spName = st.text(1);
    l.spKg = st.text(2);
    l.spDw = st.text(3);
    l.spSn = st.text(4);
    l.spPinPai = st.text(5);
    l.spColor = st.text(6);
    l.sh = static_cast<int>(st.integer(7));
    l.spQty = optMoney(10);
    if (layout != LineLayout::Stocktake) {
      l.spPrice = optMoney(11);
      l.spMoney = optMoney(12);
      if (layout == LineLayout::Trading) l.jkPrice = optMoney(13);
    }
    bill.lines.push_back(l);
  }
  return bill;
}

int setAuditState(db::Transaction& tx, BillKind kind, const QString& code, bool audited,
                  const QString& operatorName, bool touchSettled) {
  const BillKindInfo& info = billKindInfo(kind);
  QString sets = QStringLiteral("ISSH = ?, SHMAN = ?");
  if (touchSettled)
    sets += audited ? QStringLiteral(
                          ", ISOVER = CASE WHEN COALESCE(YSMONEY, 0) = "
                          "COALESCE(GETEDMONEY, 0) THEN TRUE ELSE FALSE END")
                    : QStringLiteral(", ISOVER = FALSE");
  std::vector<db::Value> params{audited, operatorName, code};
  const QString cond = kindCondition(kind, params);
  // Only from the expected state: of two operators acting at once, the
  // second changes no row and posts nothing.
  return tx.exec(QStringLiteral("UPDATE ") + QString::fromLatin1(info.headerTable) +
                     QStringLiteral(" SET ") + sets + QStringLiteral(" WHERE BILLCODE = ?") + cond +
                     (audited ? QStringLiteral(" AND COALESCE(ISSH, FALSE) = FALSE")
                              : QStringLiteral(" AND ISSH = TRUE")),
                 params);
}

}  // namespace

AuditResult AuditBill(db::Transaction& tx, BillKind kind, const QString& billCode,
                      const BillContext& ctx, AuditOrigin origin) {
  const QString code = billCode.trimmed();
  const BillKindInfo& info = billKindInfo(kind);
  const bool settles = info.auditSetsSettled && origin == AuditOrigin::ListPage;
  if (setAuditState(tx, kind, code, true, ctx.operatorName, settles) == 0) {
    if (!IsBillAudited(tx, kind, code)) return refused(AuditStatus::NotFound, kMsgBillNotFound);
    return refused(AuditStatus::AlreadyAudited, kMsgAlreadyAudited);
  }
  StockPoster poster(tx);
  poster.postAll(postingsOf(postingBill(tx, kind, code), false));
  // After the stock rows, whose locks keep two audits of the same goods
  // apart, so that they never make one sums row twice.
  data::postReportSums(tx, QString::fromLatin1(info.code), code, true);
  return {};
}

AuditResult AuditBill(db::Connection& conn, BillKind kind, const QString& billCode,
                      const BillContext& ctx, AuditOrigin origin) {
  return db::inTransaction(
      conn, [&](db::Transaction& tx) { return AuditBill(tx, kind, billCode, ctx, origin); },
      kAuditRetries);
}

AuditResult UnauditBill(db::Transaction& tx, BillKind kind, const QString& billCode,
                        const BillContext& ctx) {
  const QString code = billCode.trimmed();
  const BillKindInfo& info = billKindInfo(kind);
  // The bill's row is locked before the receipt lines are looked for: a
  // receipt that names the bill takes the same lock when it is saved
  // (data::lockBusinessBill), so of the two at the same moment the later
  // one waits and then sees what the first did.
  if (info.unauditRefusedByMoneyBill) data::lockBusinessBill(tx, code);
  const std::optional<bool> audited = IsBillAudited(tx, kind, code);
  if (!audited) return refused(AuditStatus::NotFound, kMsgBillNotFound);
  if (!*audited) return refused(AuditStatus::AlreadyUnaudited, kMsgAlreadyUnaudited);
  if (info.unauditRefusedByMoneyBill && data::billHasMoneyLines(tx, code))
    return refused(AuditStatus::RefusedByMoneyBill, QString::fromUtf8(info.unauditRefusedText));
  if (setAuditState(tx, kind, code, false, ctx.operatorName, info.auditSetsSettled) == 0)
    return refused(AuditStatus::AlreadyUnaudited, kMsgAlreadyUnaudited);
  StockPoster poster(tx);
  poster.postAll(postingsOf(postingBill(tx, kind, code), true));
  data::postReportSums(tx, QString::fromLatin1(info.code), code, false);
  return {};
}

AuditResult UnauditBill(db::Connection& conn, BillKind kind, const QString& billCode,
                        const BillContext& ctx) {
  return db::inTransaction(
      conn, [&](db::Transaction& tx) { return UnauditBill(tx, kind, billCode, ctx); },
      kAuditRetries);
}

}  // namespace qm::bills
