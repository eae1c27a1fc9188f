#pragma once
// The bill services: save (new or edited), load, delete, audit and
// un-audit, each one unit of work. The functions taking a Connection run in
// one transaction of their own (retried as a whole on a lock conflict);
// those taking a Transaction run inside the caller's, so that a caller can
// put several bills into one unit (the command line saves a whole file that
// way).
//
// Failures: a rule that refuses the action is a BillRefused exception with
// the message for the operator (nothing written); database failures are
// db::DbError (nothing written either: the unit rolls back). The window
// shows "提示：" + the text.

#include <QDateTime>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/bills/Bill.h"
#include "engine/bills/BillChecks.h"
#include "engine/data/AccountSetHandle.h"
#include "engine/db/Database.h"

namespace qm::bills {

// The action is refused by a rule of the bills; `message` is the text for
// the operator.
class BillRefused : public std::runtime_error {
 public:
  explicit BillRefused(const QString& message);
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// Who acts and how numbers are shown.
struct BillContext {
  QString operatorName;   // CurUserName: OPERMAN on save, SHMAN on audit
  NumberFormats formats;  // for the totals written on save
  // The moment a save counts as made: the day of a new bill code and the
  // INPUTDATE/LASTDATE stamps. Invalid (the windows, the command line): now.
  // A history entered afterwards day by day (the demo account set) sets it
  // to each bill's own day.
  QDateTime enteredAt;
};

// The day of a new bill code and the stamp text of a save under `ctx`.
QDate codeDayOf(const BillContext& ctx);
QString stampOf(const BillContext& ctx);

// The context of the handle's operator and formats.
BillContext billContextOf(const data::AccountSetHandle& set);

// Messages of the services.
inline const QString kMsgBillNotFound = QStringLiteral("单据不存在，原因：没保存或已被删除。");
inline const QString kMsgAlreadyAudited = QStringLiteral("单据已经处于审核状态，不需执行此操作。");
inline const QString kMsgAlreadyUnaudited =
    QStringLiteral("单据已经处于未审核状态，不需执行此操作。");
inline const QString kMsgEditAudited = QStringLiteral("已审核的单据不能修改，请点击去审后再修改。");
// The bill form's warning when the bill to audit was never saved (the form
// shows it for AuditStatus::NotFound).
inline const QString kMsgAuditNotSaved =
    QStringLiteral("单据还没有保存，不能执行审核操作，请录好本张单据信息点保存");
inline const QString kMsgDeleteAudited = QStringLiteral("单据已审核不能删除，请点击去审后再删除。");

// ---- save ----

// Stores a new bill as a draft: a fresh code from GetBillCode (in the same
// transaction, so a file of bills gets codes in sequence), the header with
// the totals recomputed from the lines (recalcTotals), OPERMAN, INPUTDATE
// and LASTDATE := now, ISSH false, SHMAN empty, GETEDMONEY 0, ISOVER false,
// ISPRINT false; then every filled line with an amount (PD: with a
// difference), SH as given (lines with SH 0 are numbered after the
// largest given SH). Lines must be as computed (recalcBill): a line the
// form's arithmetic does not give, or whose amounts pass the range of the
// money columns, is refused (BillRefused, lineArithmeticFault), and so are
// totals past the range (kMsgBillTotalsOutOfRange); SPINMONEY :=
// qty × SPINPRICE. XT and TH store JK 1, JKPRICE := price, SPINPRICE 0.
// Sets bill.header.billCode, the totals and the stamps; returns the code.
// Does not run the checks (CheckBillInput) and never touches stock.
// A unique-key failure on the code (another operator took it meanwhile) is
// a db::DbError with isUniqueViolation(): saving again fetches the next one.
QString SaveNewBill(db::Transaction& tx, Bill& bill, const BillContext& ctx);
QString SaveNewBill(db::Connection& conn, Bill& bill, const BillContext& ctx);

// Stores the changes of an existing draft: the header as a new bill writes
// it except BILLCODE, GETEDMONEY, ISPRINT, SHMAN and INPUTDATE, which keep
// their values (OPERMAN := operator, LASTDATE := now, ISSH false, ISOVER
// false); then each line updated by (BILLCODE, SH) or inserted, and every
// stored line that is not among the bill's lines any more (deleted from the
// grid, or its goods code blanked) deleted, all in the same unit: the
// stored bill is exactly the one on screen. Returns the numbers (SH) of the
// lines deleted. Refused (BillRefused) when the bill does not exist or is
// audited; the check and the change are one guarded UPDATE, so an audit in
// between is never overwritten.
std::vector<int> SaveEditedBill(db::Transaction& tx, Bill& bill, const BillContext& ctx);
std::vector<int> SaveEditedBill(db::Connection& conn, Bill& bill, const BillContext& ctx);

// ---- load ----

// The bill with its lines ordered by SH; nullopt when there is none of that
// kind and code.
std::optional<Bill> LoadBill(db::Transaction& tx, BillKind kind, const QString& billCode);
std::optional<Bill> LoadBill(db::Connection& conn, BillKind kind, const QString& billCode);

// ---- delete ----

// Deletes a draft: its lines and its header in one unit. Refused when it
// does not exist or is audited ("单据已审核不能删除，请点击去审后再删除。").
void DeleteBill(db::Connection& conn, BillKind kind, const QString& billCode);
// Removes one stored line of a draft at once ("删除选中行"); true when a row
// went. Never touches an audited bill's lines.
bool DeleteBillLine(db::Connection& conn, BillKind kind, const QString& billCode, int sh);

// ---- audit ----

// Where an audit comes from: the bill form leaves ISOVER alone, the list
// page (and the command line) sets it for XS and JH.
enum class AuditOrigin { BillForm, ListPage };

enum class AuditStatus {
  Done,
  NotFound,            // kMsgBillNotFound
  AlreadyAudited,      // kMsgAlreadyAudited (also when another operator was first)
  AlreadyUnaudited,    // kMsgAlreadyUnaudited
  RefusedByMoneyBill,  // un-audit: a receipt or payment refers to the bill
};
struct AuditResult {
  AuditStatus status = AuditStatus::Done;
  QString message;  // empty for Done; else the text for the operator
  bool ok() const { return status == AuditStatus::Done; }
};

// Audits a saved bill in one transaction: ISSH false → true only from the
// unaudited state (UPDATE … WHERE ISSH is false; no row changed means
// someone audited it first, and nothing is posted), SHMAN := operator,
// ISOVER := (YSMONEY = GETEDMONEY) for XS and JH from the list page; then
// the stored lines are posted (StockPosting.h). Everything in the same
// transaction; a lock conflict runs the unit again. Throws db::DbError.
AuditResult AuditBill(db::Connection& conn, BillKind kind, const QString& billCode,
                      const BillContext& ctx, AuditOrigin origin = AuditOrigin::ListPage);
AuditResult AuditBill(db::Transaction& tx, BillKind kind, const QString& billCode,
                      const BillContext& ctx, AuditOrigin origin = AuditOrigin::ListPage);

// Un-audits: refused for XS/XT/JH/TH when SKFKBILL_2 has a line whose
// BusBillCode is the bill; ISSH true → false only from the audited state,
// SHMAN := operator, ISOVER := false for XS and JH; the reverse postings.
AuditResult UnauditBill(db::Connection& conn, BillKind kind, const QString& billCode,
                        const BillContext& ctx);
AuditResult UnauditBill(db::Transaction& tx, BillKind kind, const QString& billCode,
                        const BillContext& ctx);

// Whether the bill is audited; nullopt when it does not exist.
std::optional<bool> IsBillAudited(db::Transaction& tx, BillKind kind, const QString& billCode);

// ---- filling a line from the goods (FillSpToGrid) ----

// The goods columns and default cells of a new line for goods `spCode` on a
// bill of `kind` with warehouse `ckName` (DB: the issuing one): price, qty
// 1, JK 1, JKPRICE, note and cost as the goods chooser fills them (sales
// price or purchase price, the warehouse's average cost where the settings
// iOutPriceInCos / iInPriceInCos ask for it; PD: book qty = stock, counted
// and difference blank). nullopt when the goods do not exist.
struct LineFillSettings {
  bool outPriceInCost = false;  // iOutPriceInCos
  bool inPriceInCost = false;   // iInPriceInCos
};
std::optional<BillLine> lineForGoods(db::Transaction& tx, BillKind kind, const QString& ckName,
                                     const QString& spCode, const NumberFormats& f,
                                     const LineFillSettings& s = {});
// The same for several goods (in order; nullopt for one that does not
// exist), read by one statement.
std::vector<std::optional<BillLine>> linesForGoods(db::Transaction& tx, BillKind kind,
                                                   const QString& ckName,
                                                   const QStringList& spCodes,
                                                   const NumberFormats& f,
                                                   const LineFillSettings& s = {});

// ---- over the account-set handle: what a window calls ----
// Each is one unit of work on the handle's connection, as the operator of
// the handle, with its formats and settings (see the functions above).

// The checks before a save, in one read-only unit: every fault
// (CheckBillInput) and, when there is none and iStockTip is set, the stock
// shortage entries the form asks about.
struct BillCheckResult {
  std::vector<BillFault> faults;
  std::vector<StockShortage> shortages;
};
BillCheckResult checkBeforeSave(const data::AccountSetHandle& set, const Bill& bill);

QString SaveNewBill(const data::AccountSetHandle& set, Bill& bill);
std::vector<int> SaveEditedBill(const data::AccountSetHandle& set, Bill& bill);
std::optional<Bill> LoadBill(const data::AccountSetHandle& set, BillKind kind,
                             const QString& billCode);
void DeleteBill(const data::AccountSetHandle& set, BillKind kind, const QString& billCode);
bool DeleteBillLine(const data::AccountSetHandle& set, BillKind kind, const QString& billCode,
                    int sh);
AuditResult AuditBill(const data::AccountSetHandle& set, BillKind kind, const QString& billCode,
                      AuditOrigin origin = AuditOrigin::ListPage);
AuditResult UnauditBill(const data::AccountSetHandle& set, BillKind kind,
                        const QString& billCode);

// The lines for the goods `spCodes` (in order) on a bill of `kind` with
// warehouse `ckName`, in one read-only unit (lineForGoods with the
// handle's formats and the settings iOutPriceInCos / iInPriceInCos);
// nullopt for goods that do not exist.
std::vector<std::optional<BillLine>> linesForGoods(const data::AccountSetHandle& set,
                                                   BillKind kind, const QString& ckName,
                                                   const QStringList& spCodes);

}  // namespace qm::bills
