#pragma once
// The services of receipts and payments: save (new or edited), load,
// delete, audit and reverse audit, each one unit of work. Functions taking
// a Connection run in one transaction of their own (run again as a whole on
// a lock conflict); those taking a Transaction run inside the caller's (the
// command line saves a whole file in one).
//
// Refusals are bills::BillRefused with the operator's text; database
// failures are db::DbError; either way nothing is written.
//
// Audit is the only step with effects (the money model):
//   line on a sales bill (XS/JH)      BUSBILL.GETEDMONEY += amount
//   line on a return (XT/TH, amount<0) BUSBILL.GETEDMONEY -= amount
//     both then ISOVER := (YSMONEY = GETEDMONEY)
//   line on an opening row            InitMoney.GETEDMONEY += amount
//   header, YSYF false                ZlBank.BANKMONEY += total (receipt) / −= total (payment)
//   header, YSYF true                 ZLCUSTOM.YSMONEY −= total (receipt) / YFMONEY −= total
// Reverse audit undoes exactly that. ISSH changes only from the expected
// state inside the unit, so a bill's money moves once whatever two
// operators do at once; every stored amount is changed under a row lock
// taken in a fixed order (MoneyPosting.h).

#include <QString>
#include <optional>

#include "engine/bills/BillService.h"
#include "engine/data/AccountSetHandle.h"
#include "engine/finance/MoneyBill.h"

namespace qm::db {
class Connection;
class Transaction;
}  // namespace qm::db

namespace qm::finance {

// Messages of the list page.
inline const QString kMsgMoneyAlreadyAudited =
    QStringLiteral("单据已经处于审核状态，不需执行此操作。");
inline const QString kMsgMoneyAlreadyUnaudited =
    QStringLiteral("单据已经处于去审核状态，不需执行此操作。");

// ---- save ----

// Stores a new bill as a draft: a fresh code from GetBillCode in the same
// transaction, the header (BILLMONEY := the total of the lines, OPERMAN,
// INPUTDATE and LASTDATE := now, ISSH false, SHMAN empty) and every line
// with columns 1 and 8 filled (SH as given; lines without one are numbered
// after the largest). Amounts are taken as the money format shows them.
// Runs no checks. Sets the code, total and stamps in `bill`; returns the
// code.
QString SaveNewMoneyBill(db::Transaction& tx, MoneyBill& bill, const bills::BillContext& ctx);
QString SaveNewMoneyBill(db::Connection& conn, MoneyBill& bill, const bills::BillContext& ctx);

// Stores the changes of a draft: the header as a new bill writes it except
// BILLCODE and INPUTDATE; LASTDATE := now; ISSH false. Each line is updated
// by (BILLCODE, SH) or inserted; stored lines the bill no longer has are
// removed, so that the stored lines always add up to BILLMONEY. Refused
// when the bill is missing or audited (one guarded UPDATE).
void SaveEditedMoneyBill(db::Transaction& tx, MoneyBill& bill, const bills::BillContext& ctx);
void SaveEditedMoneyBill(db::Connection& conn, MoneyBill& bill, const bills::BillContext& ctx);

// Checks (CheckMoneyBillInput) and saves in one unit: the first fault is a
// BillRefused with its message. `edited` chooses SaveEditedMoneyBill.
QString CheckAndSaveMoneyBill(db::Connection& conn, MoneyBill& bill, const bills::BillContext& ctx,
                              bool edited);

// ---- load ----

// The stored bill: the header, and each line with the settled bill's
// amounts as they are now (columns 3–7, negated for a return; blank when the
// settled bill is gone), ordered by SH. The unit's prepayment balance is
// read too. nullopt when there is no such bill of the kind.
std::optional<MoneyBill> LoadMoneyBill(db::Transaction& tx, MoneyBillKind kind,
                                       const QString& billCode);
std::optional<MoneyBill> LoadMoneyBill(db::Connection& conn, MoneyBillKind kind,
                                       const QString& billCode);

// The stored lines only (the list page's detail grid: SH, BUSBILLCODE,
// BILLTYPE, GETEDMONEY, GETNOTE).
std::vector<MoneyBillLine> LoadMoneyBillLines(db::Connection& conn, const QString& billCode);

// ---- delete ----

// Deletes a draft with its lines. Refused when missing or audited
// ("单据已审核不能删除，请点击去审后再删除。").
void DeleteMoneyBill(db::Connection& conn, MoneyBillKind kind, const QString& billCode);
// Removes one stored line of a draft ("删除选中行"); true when a row went.
bool DeleteMoneyBillLine(db::Connection& conn, MoneyBillKind kind, const QString& billCode, int sh);

// ---- audit ----

// Audits a stored bill: ISSH false → true only from the unaudited state
// (else AlreadyAudited, or NotFound), SHMAN := operator, then the money
// moves of its stored lines and total. A settled bill, unit or account
// that no longer exists refuses the audit (BillRefused) rather than lose
// money.
bills::AuditResult AuditMoneyBill(db::Transaction& tx, MoneyBillKind kind, const QString& billCode,
                                  const bills::BillContext& ctx);
bills::AuditResult AuditMoneyBill(db::Connection& conn, MoneyBillKind kind, const QString& billCode,
                                  const bills::BillContext& ctx);
// The reverse: ISSH true → false only from the audited state, SHMAN :=
// operator, every move undone.
bills::AuditResult UnauditMoneyBill(db::Transaction& tx, MoneyBillKind kind,
                                    const QString& billCode, const bills::BillContext& ctx);
bills::AuditResult UnauditMoneyBill(db::Connection& conn, MoneyBillKind kind,
                                    const QString& billCode, const bills::BillContext& ctx);

// Whether the bill is audited; nullopt when there is none of the kind.
std::optional<bool> IsMoneyBillAudited(db::Transaction& tx, MoneyBillKind kind,
                                       const QString& billCode);

// ---- over the account-set handle: what a window calls ----
// Each is one unit of work on the handle's connection, as the handle's
// operator, with its formats (see the functions above).

QString CheckAndSaveMoneyBill(const data::AccountSetHandle& set, MoneyBill& bill, bool edited);
std::optional<MoneyBill> LoadMoneyBill(const data::AccountSetHandle& set, MoneyBillKind kind,
                                       const QString& billCode);
void DeleteMoneyBill(const data::AccountSetHandle& set, MoneyBillKind kind,
                     const QString& billCode);
bool DeleteMoneyBillLine(const data::AccountSetHandle& set, MoneyBillKind kind,
                         const QString& billCode, int sh);
bills::AuditResult AuditMoneyBill(const data::AccountSetHandle& set, MoneyBillKind kind,
                                  const QString& billCode);
bills::AuditResult UnauditMoneyBill(const data::AccountSetHandle& set, MoneyBillKind kind,
                                    const QString& billCode);

}  // namespace qm::finance
