#pragma once
// The tables that refer to master-data codes, in one place: the code change
// renames a code in every referring column and in the record's own table in
// one transaction, and the delete rules ask the same list whether a code is
// in use.
//
// Bills refer to goods, trading units and settlement accounts by code and to
// warehouses by name; employees are referred to by name only (bills keep the
// name as text), so they have no cascade.
//
// Usage:
//   auto r = masterdata::changeCode(conn, CodeKind::Goods, "S00001", "A-100");
//   if (r == CodeChangeOutcome::NewCodeExists) ShowWarning(kCodeExists);

#include <QString>
#include <optional>
#include <vector>

#include "engine/data/AccountSetRef.h"
#include "engine/db/Database.h"

namespace qm::masterdata {

enum class CodeKind {
  Goods,        // ZLSPINFO.SPCODE
  TradingUnit,  // ZLCUSTOM.CUSCODE
  Warehouse,    // ZLCKINFO.CKNAME (the name is the key)
  BankAccount,  // ZLBANK.BANKCODE
};

// A column that holds a code (table and column as in the schema).
struct CodeColumn {
  const char* table;
  const char* column;
};

// The record's own table and key column.
CodeColumn ownerColumn(CodeKind kind);

// The columns renamed with the code, in the order they are updated (the
// record's own table comes last and is not in this list):
//   Goods:       BUSBILL_2, RKBILL_2, DBBILL_2, PDBILL_2, STOCKINFO (SPCODE)
//   TradingUnit: BUSBILL, RKBILL, INITMONEY, YSYFMONEY, SKFKBILL (CUSCODE)
//   Warehouse:   BUSBILL, RKBILL, PDBILL (CKNAME), DBBILL.INCK, DBBILL.OUTCK,
//                STOCKINFO.CKNAME
//   BankAccount: YSYFMONEY, SZBILL, SKFKBILL (BANKCODE)
const std::vector<CodeColumn>& renamedColumns(CodeKind kind);

// The columns whose use of a code forbids deleting the record, in the order
// they are asked (the first hit decides):
//   Goods:       BUSBILL_2, RKBILL_2, PDBILL_2, DBBILL_2, STOCKINFO (a stock
//                row counts even with zero quantity)
//   TradingUnit: BUSBILL, RKBILL, INITMONEY, YSYFMONEY, SKFKBILL
//   Warehouse:   BUSBILL, RKBILL, PDBILL, DBBILL.INCK, DBBILL.OUTCK, STOCKINFO
//   BankAccount: YSYFMONEY, SZBILL, SKFKBILL
const std::vector<CodeColumn>& useColumns(CodeKind kind);

// The first column of useColumns(kind) holding `code` (exact comparison),
// or nullopt when the code is not in use. Runs in the caller's transaction.
std::optional<CodeColumn> findUse(db::Transaction& tx, CodeKind kind, const QString& code);
bool isInUse(db::Transaction& tx, CodeKind kind, const QString& code);
// Same, in a read-only transaction of its own.
std::optional<CodeColumn> findUse(data::AccountSetRef conn, CodeKind kind, const QString& code);

enum class CodeChangeOutcome {
  Changed,
  NewCodeExists,  // the own table already holds the new code: nothing changed
  Empty,          // the new code is empty after trimming: nothing changed
};

// Renames `oldCode` to the trimmed `newCode` in every column of
// renamedColumns(kind) and finally in the own table, in one transaction.
// The test for an existing new code runs in the same transaction. Any
// failure rolls the whole change back and throws db::DbError (the dialog
// shows "错误：" followed by its text). A code that does not exist in the
// own table renames the referring rows all the same, as the dialog never
// asks for it.
CodeChangeOutcome changeCode(data::AccountSetRef conn, CodeKind kind, const QString& oldCode,
                             const QString& newCode);
// The same inside the caller's transaction (no commit, no rollback).
CodeChangeOutcome changeCode(db::Transaction& tx, CodeKind kind, const QString& oldCode,
                             const QString& newCode);

// Messages of the code change.
inline const QString kCodeChangeCaption = QStringLiteral("编码修改");
inline const QString kCodeChangePrompt = QStringLiteral("请输入一个新的编码");
inline const QString kCodeExists = QStringLiteral("系统已存在该编码，请输入另一个。");
inline const QString kNameChangeCaption = QStringLiteral("名称修改");
inline const QString kNameChangePrompt = QStringLiteral("请输入一个新的名称");
inline const QString kNameExists = QStringLiteral("系统已存在该名称，请输入另一个。");
inline const QString kCodeChangeFailedPrefix = QStringLiteral("错误：");

}  // namespace qm::masterdata
