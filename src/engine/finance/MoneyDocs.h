#pragma once
// The single-row money documents: advances received and paid (预收款 RS,
// 预付款 RF, table YsYfMoney, BILLTYPE 1/2), day-to-day income and expense
// (日常收支 SZ, table SZBILL) and the opening receivables and payables
// (期初应收款 YS, 期初应付款 YF, table InitMoney, BILLTYPE 1/2). Each is one
// row entered in one dialog: a handler, an amount and a note, with a
// trading unit (RS RF YS YF), a settlement account (RS RF SZ) and the
// income/expense type and fee category (SZ).
//
// RS, RF and SZ are drafts when saved and move money when audited (the
// money model, MoneyPosting.h):
//   RS  ZLCUSTOM.YSMONEY += amount, ZlBank.BANKMONEY += amount
//   RF  ZLCUSTOM.YFMONEY += amount, ZlBank.BANKMONEY −= amount
//   SZ  SZTYPE "日常收入": BANKMONEY += amount; any other type: −= amount
// and the reverse audit undoes exactly that. The opening rows are effective
// when saved (no audit) and are settled later by receipts and payments
// (their GETEDMONEY); at most one per trading unit and side.
//
// MoneyDocService.h checks, stores, loads, deletes and audits them.

#include <QDate>
#include <QString>
#include <optional>

#include "engine/common/Money.h"

namespace qm::finance {

enum class MoneyDocKind { RS, RF, SZ, YS, YF };

struct MoneyDocKindInfo {
  MoneyDocKind kind;
  const char* code;    // "RS": the kind of a file of bills
  const char* prefix;  // "RS.": GetBillCode's prefix
  const char* table;   // "YSYFMONEY"
  int billType;        // BILLTYPE of the table; 0: the table has none (SZBILL)
  bool hasUnit;        // CUSCODE / CUSNAME
  bool hasAccount;     // BANKCODE / BANKNAME
  bool audited;        // drafts that an audit makes effective
  const char* listQuery;  // the list page's named query: "fdYsMoney"
  const char* page;       // the list page class: "TfrmYsMoney"
  const char* module;     // rights module of the list: "mmYsMoney"
};

const MoneyDocKindInfo& moneyDocKindInfo(MoneyDocKind kind);
// The kind of "RS", "RF", "SZ", "YS", "YF" (case and blanks ignored).
std::optional<MoneyDocKind> moneyDocKindFromCode(const QString& code);
// The kind of a bill code by its prefix ("RS.20240315-00001").
std::optional<MoneyDocKind> moneyDocKindOfCode(const QString& billCode);

// The income type whose amount goes into the account; every other type is
// an expense.
inline const QString kIncomeType = QStringLiteral("日常收入");
inline const QString kExpenseType = QStringLiteral("日常支出");

struct MoneyDoc {
  MoneyDocKind kind = MoneyDocKind::RS;
  QString billCode;            // BILLCODE
  QDate dDate;                 // DDATE
  QString billMan;             // BILLMAN, the handler
  QString cusCode, cusName;    // the trading unit (RS RF YS YF)
  QString bankCode, bankName;  // the settlement account (RS RF SZ)
  QString szType;              // SZTYPE (SZ)
  QString feeType;             // FEETYPE (SZ)
  Money billMoney;             // BILLMONEY
  Money getedMoney;            // GETEDMONEY (YS YF): settled so far
  QString billNote;            // BILLNOTE
  bool isSh = false;           // ISSH (RS RF SZ)
  QString shMan, operMan, inputDate, lastDate;

  // "code)name" texts of the dialogs; empty when both parts are empty.
  QString unitText() const;
  QString accountText() const;
  void setAccountText(const QString& text);
};

// Which field a fault of the checks is about (the dialog moves there).
enum class MoneyDocField { BillCode, Account, SzType, FeeType, Handler, Amount, Unit };

struct MoneyDocFault {
  MoneyDocField field;
  QString message;
};

}  // namespace qm::finance
