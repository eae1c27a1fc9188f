/*
 * Keeps, per code kind, the record's own key column and the columns in other tables that copy that
 * code, and uses those lists for both renaming and use tests. changeCode first checks that the
 * trimmed new code is free in the own table, then rewrites every copying column, then the own row,
 * then the report-sum key, all through one transaction. findUse runs one probe query per use
 * column and stops at the first hit. The conn overloads only wrap the tx overloads in a read-only
 * transaction or in db::inTransaction, so the same logic serves callers that already hold a
 * transaction.
 */
#include "engine/masterdata/CodeCascade.h"

#include "engine/data/ReportSums.h"
#include "engine/masterdata/RowWrites.h"

namespace qm::masterdata {

CodeColumn ownerColumn(CodeKind kind) {
  switch (kind) {
    case CodeKind::Goods:
      return {"ZLSPINFO", "SPCODE"};
    case CodeKind::TradingUnit:
      return {"ZLCUSTOM", "CUSCODE"};
    case CodeKind::Warehouse:
      return {"ZLCKINFO", "CKNAME"};
    case CodeKind::BankAccount:
      return {"ZLBANK", "BANKCODE"};
  }
  // Reached only for a value outside the four enumerators, for example one cast from an int.
  throw std::invalid_argument("ownerColumn: unknown kind");
}

// The lists are function-local statics, so the returned references stay valid for the life of the
// program.
const std::vector<CodeColumn>& renamedColumns(CodeKind kind) {
  static const std::vector<CodeColumn> goods = {{"BUSBILL_2", "SPCODE"},
                                                {"RKBILL_2", "SPCODE"},
                                                {"DBBILL_2", "SPCODE"},
                                                {"PDBILL_2", "SPCODE"},
                                                {"STOCKINFO", "SPCODE"}};
  static const std::vector<CodeColumn> units = {{"BUSBILL", "CUSCODE"},
                                                {"RKBILL", "CUSCODE"},
                                                {"INITMONEY", "CUSCODE"},
                                                {"YSYFMONEY", "CUSCODE"},
                                                {"SKFKBILL", "CUSCODE"}};
  static const std::vector<CodeColumn> warehouses = {
      {"BUSBILL", "CKNAME"}, {"RKBILL", "CKNAME"}, {"PDBILL", "CKNAME"},
      {"DBBILL", "INCK"},    {"DBBILL", "OUTCK"},  {"STOCKINFO", "CKNAME"}};
  static const std::vector<CodeColumn> banks = {
      {"YSYFMONEY", "BANKCODE"}, {"SZBILL", "BANKCODE"}, {"SKFKBILL", "BANKCODE"}};
  switch (kind) {
    case CodeKind::Goods:
      return goods;
    case CodeKind::TradingUnit:
      return units;
    case CodeKind::Warehouse:
      return warehouses;
    case CodeKind::BankAccount:
      return banks;
  }
  throw std::invalid_argument("renamedColumns: unknown kind");
}

// TradingUnit and BankAccount share renamedColumns, so adding a column there also makes it block
// deletes.
const std::vector<CodeColumn>& useColumns(CodeKind kind) {
  // Goods are asked in the order bills are most often found in; the others
  // in the order of renamedColumns. A warehouse named only as the issuing
  // side of a transfer is in use too: deleting it would leave the transfer
  // pointing at no warehouse.
  static const std::vector<CodeColumn> goods = {{"BUSBILL_2", "SPCODE"},
                                                {"RKBILL_2", "SPCODE"},
                                                {"PDBILL_2", "SPCODE"},
                                                {"DBBILL_2", "SPCODE"},
                                                {"STOCKINFO", "SPCODE"}};
  static const std::vector<CodeColumn> warehouses = {
      {"BUSBILL", "CKNAME"}, {"RKBILL", "CKNAME"}, {"PDBILL", "CKNAME"},
      {"DBBILL", "INCK"},    {"DBBILL", "OUTCK"},  {"STOCKINFO", "CKNAME"}};
  switch (kind) {
    case CodeKind::Goods:
      return goods;
    case CodeKind::Warehouse:
      return warehouses;
    case CodeKind::TradingUnit:
    case CodeKind::BankAccount:
      return renamedColumns(kind);
  }
  throw std::invalid_argument("useColumns: unknown kind");
}

// Each probe stops at one row, so a use test costs at most one short query per column. The code is
// bound exactly as passed, without trimming.
std::optional<CodeColumn> findUse(db::Transaction& tx, CodeKind kind, const QString& code) {
  for (const CodeColumn& c : useColumns(kind)) {
    db::Statement st = tx.prepare(QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE %2 = ?")
                                      .arg(QLatin1String(c.table), QLatin1String(c.column)));
    st.bind(0, code).execute();
    if (st.next()) return c;
  }
  return std::nullopt;
}

bool isInUse(db::Transaction& tx, CodeKind kind, const QString& code) {
  return findUse(tx, kind, code).has_value();
}

std::optional<CodeColumn> findUse(data::AccountSetRef conn, CodeKind kind, const QString& code) {
  return detail::readOnly(conn, [&](db::Transaction& tx) { return findUse(tx, kind, code); });
}

// Nothing is written when Empty or NewCodeExists is returned. oldCode is matched as given, not
// trimmed. Example: Warehouse "主仓" to " 二仓 " checks ZLCKINFO.CKNAME for "二仓", then updates
// BUSBILL, RKBILL and PDBILL CKNAME, DBBILL INCK and OUTCK, and STOCKINFO CKNAME. It then updates
// ZLCKINFO and renames the Warehouse sum key.
CodeChangeOutcome changeCode(db::Transaction& tx, CodeKind kind, const QString& oldCode,
                             const QString& newCode) {
  const QString fresh = newCode.trimmed();
  if (fresh.isEmpty()) return CodeChangeOutcome::Empty;
  const CodeColumn own = ownerColumn(kind);
  const QString ownTable = QLatin1String(own.table), ownColumn = QLatin1String(own.column);
  db::Statement exists =
      tx.prepare(QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE %2 = ?").arg(ownTable, ownColumn));
  exists.bind(0, fresh).execute();
  if (exists.next()) return CodeChangeOutcome::NewCodeExists;
  // The existence query is closed before the UPDATEs are issued on the same transaction.
  exists.close();
  for (const CodeColumn& c : renamedColumns(kind))
    tx.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                .arg(QLatin1String(c.table), QLatin1String(c.column)),
            {fresh, oldCode});
  tx.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(ownTable, ownColumn),
          {fresh, oldCode});
  // The report sums name the code by a number: the number's text follows.
  switch (kind) {
    case CodeKind::Goods:
      data::renameSumKey(tx, data::SumKeyKind::Goods, oldCode, fresh);
      break;
    case CodeKind::TradingUnit:
      data::renameSumKey(tx, data::SumKeyKind::Unit, oldCode, fresh);
      break;
    case CodeKind::Warehouse:
      data::renameSumKey(tx, data::SumKeyKind::Warehouse, oldCode, fresh);
      break;
    // Bank accounts have no report-sum key, so nothing more is renamed.
    case CodeKind::BankAccount:
      break;
  }
  return CodeChangeOutcome::Changed;
}

CodeChangeOutcome changeCode(data::AccountSetRef conn, CodeKind kind, const QString& oldCode,
                             const QString& newCode) {
  // Commit or rollback belongs to db::inTransaction; the inner overload itself never ends the
  // transaction.
  return db::inTransaction(
      conn, [&](db::Transaction& tx) { return changeCode(tx, kind, oldCode, newCode); });
}

}  // namespace qm::masterdata
