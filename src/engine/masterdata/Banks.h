#pragma once
// Settlement accounts (ZLBANK): cash and bank accounts that money documents
// name by code (YSYFMONEY, SZBILL, SKFKBILL). BANKMONEY is the sum of the
// movements, kept by the money documents only; the current balance is the
// opening balance plus it.

#include <QString>
#include <optional>

#include "engine/common/Money.h"
#include "engine/data/AccountSetRef.h"
#include "engine/db/Database.h"
#include "engine/masterdata/CodeCascade.h"
#include "engine/masterdata/MasterData.h"

namespace qm::masterdata {

struct BankAccount {
  QString code;                          // BANKCODE
  QString name;                          // BANKNAME
  bool inUse = true;                     // BANKSTATE
  Money openingBalance;                  // INITMONEY
  Money movements;                       // BANKMONEY (read only here)
  QString note;                          // BANKNOTE
  QString inputDate, lastDate, operMan;  // read only

  Money currentBalance() const { return openingBalance + movements; }
};

std::optional<BankAccount> loadBankAccount(data::AccountSetRef conn, const QString& code);

// The dialog's checks in order: empty code "帐户编码不能为空。" (BANKCODE),
// empty name "帐户名称不能为空。" (BANKNAME), new only: the code exists
// "已存在该结算帐户编码，请重新输入一个。" (BANKCODE, selected).
std::optional<InputProblem> checkBankAccount(data::AccountSetRef conn, const BankAccount& a,
                                             EditMode mode);

// Inserts the account with BANKMONEY 0 and the opening balance rounded by
// ctx.moneyFormat. Throws db::DbError (duplicate code: isUniqueViolation()).
void insertBankAccount(data::AccountSetRef conn, const BankAccount& a, const SaveContext& ctx);
// Saves code, name, note, opening balance, state, operator and LASTDATE of
// a.code; BANKMONEY is not touched, so the current balance moves with the
// opening balance. False when it no longer exists.
bool updateBankAccount(data::AccountSetRef conn, const BankAccount& a, const SaveContext& ctx);

// "修改编码" over YSYFMONEY, SZBILL, SKFKBILL and ZLBANK.
CodeChangeOutcome changeBankCode(data::AccountSetRef conn, const QString& oldCode,
                                 const QString& newCode);

enum class BankDeleteOutcome {
  Deleted,
  UsedByPrepayment,     // YSYFMONEY: kBankUsedByPrepayment
  UsedByIncomeExpense,  // SZBILL: kBankUsedByIncomeExpense
  UsedByReceipt,        // SKFKBILL: kBankUsedByReceipt
  Missing,
};
// Tests the money documents in that order and deletes the account when none
// names it, in one transaction.
BankDeleteOutcome deleteBankAccount(data::AccountSetRef conn, const QString& code);
// The warning for a refused delete; empty for Deleted and Missing.
QString bankDeleteMessage(BankDeleteOutcome outcome);

inline const QString kBankCodeEmpty = QStringLiteral("帐户编码不能为空。");
inline const QString kBankNameEmpty = QStringLiteral("帐户名称不能为空。");
inline const QString kBankStateEmpty = QStringLiteral("请选择使用状态。");
inline const QString kBankCodeExists = QStringLiteral("已存在该结算帐户编码，请重新输入一个。");
inline const QString kBankCodeTaken = QStringLiteral("系统已存在相同编码，请重新输入。");
inline const QString kBankUsedByPrepayment =
    QStringLiteral("本帐户已经在预收预付款单据中使用，不能删除。");
inline const QString kBankUsedByIncomeExpense =
    QStringLiteral("本帐户已经在日常收支单据中使用，不能删除。");
inline const QString kBankUsedByReceipt =
    QStringLiteral("本帐户已经在收款付款单据中使用，不能删除。");
inline const QString kBankCodeChanged =
    QStringLiteral("编码修改成功，刷新资料窗口将会看到已修改的编码。");
inline const QString kBankNoRows = QStringLiteral("当前没有结算帐户信息。");

}  // namespace qm::masterdata
