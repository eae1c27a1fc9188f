#pragma once
// The services of the single-row money documents (MoneyDocs.h): checks,
// save (new or edited), load, delete, audit and reverse audit, each one
// unit of work. Functions taking a Connection or the account-set handle run
// in a transaction of their own (run again as a whole on a lock conflict);
// those taking a Transaction run inside the caller's (the command line
// saves a whole file in one).
//
// Refusals are bills::BillRefused with the operator's text; database
// failures are db::DbError; either way nothing is written.
//
// Audit (RS RF SZ) changes ISSH only from the expected state (a guarded
// UPDATE), so a document's money moves once whatever two operators do at
// once, then applies its moves through applyMoneyMoves (row locks in a
// fixed order). Reverse audit undoes exactly the same moves, even when a
// prepayment balance has been spent meanwhile and turns negative.
//
// Drafts (RS RF SZ) are edited and deleted only while unaudited; opening
// rows (YS YF) only while no receipt or payment line names them.

#include <QString>
#include <optional>
#include <vector>

#include "engine/bills/BillService.h"
#include "engine/data/AccountSetHandle.h"
#include "engine/data/NamedQueries.h"
#include "engine/finance/MoneyDocs.h"
#include "engine/finance/MoneyPosting.h"

namespace qm::db {
class Connection;
class Transaction;
}  // namespace qm::db

namespace qm::finance {

// The operator's texts of a kind (the dialogs, the lists and the services).
struct MoneyDocTexts {
  QString amountBlank;    // "本次金额不能为空。"
  QString amountInvalid;  // "请正确输入本次金额。"
  QString codeExists;     // "本单据已经保存，请新增另一张单据。"
  QString editRefused;    // audited (RS RF SZ) / named by a receipt line (YS YF)
  QString deleteRefused;
  QString noRows;       // "当前没有预收款信息。": edit and delete on an empty list
  QString askDelete;    // "是否要删除当前选中的预收款信息。"
  QString auditNoRows;  // "没有预收款单据。": audit on an empty list
};
const MoneyDocTexts& moneyDocTexts(MoneyDocKind kind);

inline const QString kMsgDocAlreadyAudited =
    QStringLiteral("此单据已经处于审核状态，不需执行此操作。");
inline const QString kMsgDocAlreadyUnaudited =
    QStringLiteral("此单据已经处于去审核状态，不需执行此操作。");
inline const QString kMsgOpeningUnitTaken = QStringLiteral("本往来单位已经录入期初，不需要再录。");

// ---- checks ----

// The checks of the dialog in its order, first fault wins; the amount is
// the text typed (blank, not a number or 0 are faults). On success
// doc.billMoney is the amount. Needs no database.
std::optional<MoneyDocFault> checkMoneyDocForm(MoneyDoc& doc, const QString& amountText);
// The same against the account set, then a new document's code already
// stored, an opening row of the unit and side already there (also when an
// edited row moves to such a unit), and a unit or account that does not
// exist ("往来单位【code】不存在。").
std::optional<MoneyDocFault> CheckMoneyDocInput(db::Transaction& tx, MoneyDoc& doc,
                                                const QString& amountText, bool isNew);
std::optional<MoneyDocFault> CheckMoneyDocInput(const data::AccountSetHandle& set, MoneyDoc& doc,
                                                const QString& amountText, bool isNew);
// For documents that do not come from the dialog (a file): the account
// must be in use, as the dialog's list offers it.
std::optional<MoneyDocFault> checkAccountInUse(db::Transaction& tx, const MoneyDoc& doc);

// ---- codes ----

// The next code of the kind ("RS.20240315-00001"), as the dialog shows it
// for a new document; the save stores the code shown.
QString NextMoneyDocCode(const data::AccountSetHandle& set, MoneyDocKind kind);

// ---- save ----

// Stores a new document (RS RF SZ: a draft; YS YF: effective, GETEDMONEY
// 0) under doc.billCode, or a fresh code when it is blank; OPERMAN,
// INPUTDATE and LASTDATE := now. Runs no checks. Returns the code.
QString SaveNewMoneyDoc(db::Transaction& tx, MoneyDoc& doc, const bills::BillContext& ctx);
// Stores the changes: every column but the code, INPUTDATE, SHMAN and
// GETEDMONEY; LASTDATE := now. Refused (editRefused) for an audited draft
// or an opening row a receipt or payment line names; kMsgBillNotFound when
// missing.
void SaveEditedMoneyDoc(db::Transaction& tx, MoneyDoc& doc, const bills::BillContext& ctx);
// CheckMoneyDocInput and the save in one unit: the first fault is a
// BillRefused with its message. A new document without a code gets a fresh
// one first. Returns the code.
QString CheckAndSaveMoneyDoc(db::Connection& conn, MoneyDoc& doc, const QString& amountText,
                             const bills::BillContext& ctx, bool edited);
QString CheckAndSaveMoneyDoc(const data::AccountSetHandle& set, MoneyDoc& doc,
                             const QString& amountText, bool edited);

// ---- load, delete ----

std::optional<MoneyDoc> LoadMoneyDoc(db::Transaction& tx, MoneyDocKind kind,
                                     const QString& billCode);
std::optional<MoneyDoc> LoadMoneyDoc(const data::AccountSetHandle& set, MoneyDocKind kind,
                                     const QString& billCode);
// Deletes a draft or an opening row; refused as an edit is (deleteRefused).
void DeleteMoneyDoc(db::Connection& conn, MoneyDocKind kind, const QString& billCode);
void DeleteMoneyDoc(const data::AccountSetHandle& set, MoneyDocKind kind, const QString& billCode);
// Whether any receipt or payment line names the opening row, audited or not.
bool isOpeningRowSettled(db::Transaction& tx, const QString& billCode);
// Why the document may not be changed (`deleting`: deleted) now: an
// audited draft, an opening row a receipt or payment names; nullopt when
// it may (or is gone: the save or delete then says so).
std::optional<QString> MoneyDocChangeRefusal(const data::AccountSetHandle& set, MoneyDocKind kind,
                                             const QString& billCode, bool deleting);

// ---- audit (RS RF SZ) ----

// The moves the audit of the document makes (MoneyDocs.h).
MoneyMoves moneyDocMoves(const MoneyDoc& doc);
bills::AuditResult AuditMoneyDoc(db::Transaction& tx, MoneyDocKind kind, const QString& billCode,
                                 const bills::BillContext& ctx);
bills::AuditResult AuditMoneyDoc(db::Connection& conn, MoneyDocKind kind, const QString& billCode,
                                 const bills::BillContext& ctx);
bills::AuditResult AuditMoneyDoc(const data::AccountSetHandle& set, MoneyDocKind kind,
                                 const QString& billCode);
bills::AuditResult UnauditMoneyDoc(db::Transaction& tx, MoneyDocKind kind,
                                   const QString& billCode, const bills::BillContext& ctx);
bills::AuditResult UnauditMoneyDoc(db::Connection& conn, MoneyDocKind kind,
                                   const QString& billCode, const bills::BillContext& ctx);
bills::AuditResult UnauditMoneyDoc(const data::AccountSetHandle& set, MoneyDocKind kind,
                                   const QString& billCode);

// ---- the list pages ----

// "全部", "收入单据", "支出单据" of the income/expense list.
enum class IncomeFilter { All, Income, Expense };
// The list of a kind: every document of the kind (the search bar of the
// master-data pages has no say), SZ by the filter, in code order.
data::QueryText moneyDocListQuery(MoneyDocKind kind, IncomeFilter filter = IncomeFilter::All);

}  // namespace qm::finance
