// Receipts and payments: audit and reverse audit, the guarded change of
// ISSH and the money moves of the stored bill, in one transaction.

#include "engine/db/Database.h"
#include "engine/finance/MoneyBillService.h"
#include "engine/finance/MoneyPosting.h"

namespace qm::finance {

using bills::AuditResult;
using bills::AuditStatus;

namespace {

// Busy operators may meet on the same bills and accounts many times in a
// row; each meeting costs the later one a run of its unit.
constexpr int kAuditRetries = 50;

// The moves the audit of the stored bill makes: its lines, read by their
// stored kind text, and its total into the account or out of the unit's
// prepayment balance.
MoneyMoves movesOf(db::Transaction& tx, MoneyBillKind kind, const QString& code) {
  const MoneyBillKindInfo& info = moneyBillKindInfo(kind);
  MoneyMoves moves;
  auto lines = tx.prepare(QStringLiteral(
      "SELECT BUSBILLCODE, BILLTYPE, GETEDMONEY FROM SKFKBILL_2 WHERE BILLCODE = ?"));
  lines.bind(0, code).execute();
  while (lines.next()) {
    const QString bus = lines.text(0).trimmed();
    const Money amount = lines.money(2);
    switch (settledKindOfText(kind, lines.text(1))) {
      case SettledKind::Sales:
        moves.busBillSettled[bus] += amount;
        break;
      case SettledKind::Return:
        moves.busBillSettled[bus] -= amount;
        break;
      case SettledKind::Opening:
        moves.openingSettled[bus] += amount;
        break;
      case SettledKind::Other:
        break;
    }
  }
  lines.close();

  auto head =
      tx.prepare(QStringLiteral("SELECT COALESCE(YSYF, FALSE), CUSCODE, BANKCODE, BILLMONEY FROM "
                                "SKFKBILL WHERE BILLCODE = ?"));
  head.bind(0, code).execute();
  if (head.next()) {
    const Money total = head.money(3);
    if (head.boolean(0)) {
      auto& unit = kind == MoneyBillKind::SK ? moves.unitReceived : moves.unitPaid;
      unit[head.text(1).trimmed()] -= total;
    } else {
      moves.account[head.text(2).trimmed()] += info.accountSign > 0 ? total : Money() - total;
    }
  }
  return moves;
}

int setAuditState(db::Transaction& tx, MoneyBillKind kind, const QString& code, bool audited,
                  const QString& operatorName) {
  // Only from the expected state: of two operators acting at once, the
  // second changes no row and moves nothing.
  return tx.exec(
      QStringLiteral("UPDATE SKFKBILL SET ISSH = ?, SHMAN = ? WHERE BILLCODE = ? AND "
                     "BILLTYPE = ?") +
          (audited ? QStringLiteral(" AND COALESCE(ISSH, FALSE) = FALSE")
                   : QStringLiteral(" AND ISSH = TRUE")),
      {audited, operatorName, code, static_cast<std::int64_t>(moneyBillKindInfo(kind).billType)});
}

}  // namespace

AuditResult AuditMoneyBill(db::Transaction& tx, MoneyBillKind kind, const QString& billCode,
                           const bills::BillContext& ctx) {
  const QString code = billCode.trimmed();
  if (setAuditState(tx, kind, code, true, ctx.operatorName) == 0) {
    if (!IsMoneyBillAudited(tx, kind, code))
      return {AuditStatus::NotFound, bills::kMsgBillNotFound};
    return {AuditStatus::AlreadyAudited, kMsgMoneyAlreadyAudited};
  }
  applyMoneyMoves(tx, movesOf(tx, kind, code));
  return {};
}

AuditResult AuditMoneyBill(db::Connection& conn, MoneyBillKind kind, const QString& billCode,
                           const bills::BillContext& ctx) {
  return db::inTransaction(
      conn, [&](db::Transaction& tx) { return AuditMoneyBill(tx, kind, billCode, ctx); },
      kAuditRetries);
}

AuditResult UnauditMoneyBill(db::Transaction& tx, MoneyBillKind kind, const QString& billCode,
                             const bills::BillContext& ctx) {
  const QString code = billCode.trimmed();
  if (setAuditState(tx, kind, code, false, ctx.operatorName) == 0) {
    if (!IsMoneyBillAudited(tx, kind, code))
      return {AuditStatus::NotFound, bills::kMsgBillNotFound};
    return {AuditStatus::AlreadyUnaudited, kMsgMoneyAlreadyUnaudited};
  }
  applyMoneyMoves(tx, movesOf(tx, kind, code).reversed());
  return {};
}

AuditResult UnauditMoneyBill(db::Connection& conn, MoneyBillKind kind, const QString& billCode,
                             const bills::BillContext& ctx) {
  return db::inTransaction(
      conn, [&](db::Transaction& tx) { return UnauditMoneyBill(tx, kind, billCode, ctx); },
      kAuditRetries);
}

}  // namespace qm::finance
