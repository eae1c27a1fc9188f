// The money documents' audit and reverse audit: the guarded change of ISSH
// and the money moves of the stored row, in one transaction.

#include "engine/db/Database.h"
#include "engine/finance/MoneyDocService.h"

namespace qm::finance {

using bills::AuditResult;
using bills::AuditStatus;

namespace {

// As for receipts: busy operators may meet on the same units and accounts.
constexpr int kAuditRetries = 50;

int setAuditState(db::Transaction& tx, const MoneyDocKindInfo& info, const QString& code,
                  bool audited, const QString& operatorName) {
  std::vector<db::Value> p{audited, operatorName, code};
  QString sql = QStringLiteral("UPDATE ") + QLatin1String(info.table) +
                QStringLiteral(" SET ISSH = ?, SHMAN = ? WHERE BILLCODE = ?");
  if (info.billType != 0) {
    sql += QStringLiteral(" AND BILLTYPE = ?");
    p.push_back(static_cast<std::int64_t>(info.billType));
  }
  // Only from the expected state: of two operators acting at once, the
  // second changes no row and moves nothing.
  sql += audited ? QStringLiteral(" AND COALESCE(ISSH, FALSE) = FALSE")
                 : QStringLiteral(" AND ISSH = TRUE");
  return tx.exec(sql, p);
}

AuditResult change(db::Transaction& tx, MoneyDocKind kind, const QString& billCode,
                   const bills::BillContext& ctx, bool audit) {
  const MoneyDocKindInfo& info = moneyDocKindInfo(kind);
  const QString code = billCode.trimmed();
  if (!info.audited) return {AuditStatus::NotFound, bills::kMsgBillNotFound};
  if (setAuditState(tx, info, code, audit, ctx.operatorName) == 0) {
    const std::optional<MoneyDoc> d = LoadMoneyDoc(tx, kind, code);
    if (!d) return {AuditStatus::NotFound, bills::kMsgBillNotFound};
    return audit ? AuditResult{AuditStatus::AlreadyAudited, kMsgDocAlreadyAudited}
                 : AuditResult{AuditStatus::AlreadyUnaudited, kMsgDocAlreadyUnaudited};
  }
  // The stored row, read after the guarded change holds its lock.
  const std::optional<MoneyDoc> d = LoadMoneyDoc(tx, kind, code);
  const MoneyMoves moves = moneyDocMoves(*d);
  applyMoneyMoves(tx, audit ? moves : moves.reversed());
  return {};
}

}  // namespace

MoneyMoves moneyDocMoves(const MoneyDoc& d) {
  MoneyMoves m;
  const QString unit = d.cusCode.trimmed(), account = d.bankCode.trimmed();
  switch (d.kind) {
    case MoneyDocKind::RS:
      m.unitReceived[unit] += d.billMoney;
      m.account[account] += d.billMoney;
      break;
    case MoneyDocKind::RF:
      m.unitPaid[unit] += d.billMoney;
      m.account[account] -= d.billMoney;
      break;
    case MoneyDocKind::SZ:
      // Exactly "日常收入" is income; every other type is spent.
      if (d.szType.trimmed() == kIncomeType)
        m.account[account] += d.billMoney;
      else
        m.account[account] -= d.billMoney;
      break;
    case MoneyDocKind::YS:
    case MoneyDocKind::YF:
      break;  // effective when saved, settled by receipts and payments
  }
  return m;
}

AuditResult AuditMoneyDoc(db::Transaction& tx, MoneyDocKind kind, const QString& billCode,
                          const bills::BillContext& ctx) {
  return change(tx, kind, billCode, ctx, true);
}

AuditResult AuditMoneyDoc(db::Connection& conn, MoneyDocKind kind, const QString& billCode,
                          const bills::BillContext& ctx) {
  return db::inTransaction(
      conn, [&](db::Transaction& tx) { return change(tx, kind, billCode, ctx, true); },
      kAuditRetries);
}

AuditResult AuditMoneyDoc(const data::AccountSetHandle& set, MoneyDocKind kind,
                          const QString& billCode) {
  return AuditMoneyDoc(set.connection(), kind, billCode, bills::billContextOf(set));
}

AuditResult UnauditMoneyDoc(db::Transaction& tx, MoneyDocKind kind, const QString& billCode,
                            const bills::BillContext& ctx) {
  return change(tx, kind, billCode, ctx, false);
}

AuditResult UnauditMoneyDoc(db::Connection& conn, MoneyDocKind kind, const QString& billCode,
                            const bills::BillContext& ctx) {
  return db::inTransaction(
      conn, [&](db::Transaction& tx) { return change(tx, kind, billCode, ctx, false); },
      kAuditRetries);
}

AuditResult UnauditMoneyDoc(const data::AccountSetHandle& set, MoneyDocKind kind,
                            const QString& billCode) {
  return UnauditMoneyDoc(set.connection(), kind, billCode, bills::billContextOf(set));
}

}  // namespace qm::finance
