#pragma once
// Receipts (销售收款单, SK) and payments (采购付款单, FK): money received from
// a customer or paid to a supplier, settled against that unit's open bills.
// Both live in SKFKBILL (header, BILLTYPE 1 or 2) and SKFKBILL_2 (one line
// per settled bill). This file holds what is fixed about each of the two
// kinds, the bill as the entry form holds it, and the arithmetic of its
// grid; MoneyBillService.h stores, audits and loads them.
//
// A line settles one bill: a sales delivery or purchase (XS/JH), a return
// (XT/TH, amounts negated, so that a refund is a negative amount), or an
// opening receivable or payable row of InitMoney (YS./YF. codes).

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "engine/common/Money.h"

namespace qm::finance {

enum class MoneyBillKind { SK, FK };

// What a line settles, told by the settled bill's kind.
enum class SettledKind {
  Sales,    // XS (receipt) / JH (payment): GETEDMONEY += amount
  Return,   // XT / TH, amount negative: GETEDMONEY -= amount
  Opening,  // InitMoney row: GETEDMONEY += amount
  Other,    // anything else: no effect
};

struct MoneyBillKindInfo {
  MoneyBillKind kind;
  const char* code;         // "SK"
  const char* prefix;       // "SK."
  int billType;             // SKFKBILL.BILLTYPE: 1, 2
  const char* title;        // "销售收款单"
  const char* salesCode;    // BUSBILL.BILLTYPE of the settled sales: "XS" / "JH"
  const char* returnCode;   // "XT" / "TH"
  const char* openingCode;  // code prefix of the opening rows: "YS" / "YF"
  int openingType;          // InitMoney.BILLTYPE: 1, 2
  const char* salesText;    // SKFKBILL_2.BILLTYPE texts: "销售送货单" / "采购进货单"
  const char* returnText;   // "销售退货单" / "采购退货单"
  const char* openingText;  // "期初应收款" / "期初应付款"
  // The unit's prepayment balance: ZLCUSTOM.YSMONEY (预收) / YFMONEY (预付).
  const char* unitBalanceColumn;
  // Sign of the total in the account's BANKMONEY on audit: +1 money in, −1 out.
  int accountSign;
  // Messages.
  const char* unitMissing;         // CheckBillInput: "请选择待收款的客户。"
  const char* chooserUnitMissing;  // choose bills: "请选择本次收款的客户。"
  const char* balanceTooSmall;     // prepaid total above the balance
  const char* loadFailed;          // "获取该收款单据失败。"
  // The rights module and print kind of the list page.
  const char* module;  // "mmSXSK"
};

const MoneyBillKindInfo& moneyBillKindInfo(MoneyBillKind kind);
// The kind of "SK"/"FK" (case and blanks ignored); nullopt otherwise.
std::optional<MoneyBillKind> moneyBillKindFromCode(const QString& code);
// The kind whose prefix the bill code starts with ("SK.20240315-00001").
std::optional<MoneyBillKind> moneyBillKindOfCode(const QString& billCode);

// The kind of a settled bill by the first two letters of its code (upper
// case), as the form fills a chosen bill: Other for a foreign prefix.
SettledKind settledKindOfCode(MoneyBillKind kind, const QString& busBillCode);
// The kind by the stored line text (SKFKBILL_2.BILLTYPE), as the audit of a
// stored bill reads it.
SettledKind settledKindOfText(MoneyBillKind kind, const QString& lineText);
// The line text of a kind ("销售送货单"); empty for Other.
QString settledKindText(MoneyBillKind kind, SettledKind settled);

// One line of the form's grid (10 columns). The amounts are as shown:
// negated for a return bill. A blank cell is nullopt.
struct MoneyBillLine {
  int sh = 0;                       // col 0, SH
  QString busBillCode;              // col 1, BUSBILLCODE
  QString busBillType;              // col 2, BILLTYPE (the settled kind's text)
  std::optional<Money> billMoney;   // col 3 单据金额
  std::optional<Money> yhMoney;     // col 4 优惠金额
  std::optional<Money> ysMoney;     // col 5 本单应收 / 本单应付
  std::optional<Money> getedMoney;  // col 6 已收金额 / 已付金额 (before this bill)
  std::optional<Money> noMoney;     // col 7 未收金额 / 未付金额
  std::optional<Money> amount;      // col 8 本次收款 / 本次付款: GETEDMONEY of the line
  QString note;                     // col 9 GETNOTE

  bool isFilled() const { return !busBillCode.trimmed().isEmpty(); }
  // Counts in the total: columns 1, 2, 5, 6, 7 and 8 filled.
  bool countsInTotal() const;
  // Complete for saving: columns 1 to 8 filled.
  bool isComplete() const;
};

struct MoneyBillHeader {
  MoneyBillKind kind = MoneyBillKind::SK;
  QString billCode;            // BILLCODE
  QDate dDate;                 // DDATE
  QString myBillCode;          // MYBILLCODE
  QString billMan;             // BILLMAN, the handler
  QString cusCode, cusName;    // the customer / supplier
  QString bankCode, bankName;  // the settlement account
  bool ysyf = false;           // YSYF: settled from the unit's prepayment balance
  Money billMoney;             // BILLMONEY: the total of the lines
  QString billNote;            // BILLNOTE
  QString operMan, shMan;      // OPERMAN, SHMAN
  QString inputDate, lastDate;
  bool isSh = false;
  // The unit's prepayment balance as shown (预收余额 / 预付余额); not stored.
  Money unitBalance;

  // "code)name" texts of the form; empty when both parts are empty.
  QString unitText() const;
  QString accountText() const;
  void setUnitText(const QString& text);
  void setAccountText(const QString& text);
};

struct MoneyBill {
  MoneyBillHeader header;
  std::vector<MoneyBillLine> lines;  // in grid order; empty rows may be left out
};

// The total: Σ column 8 over the lines that count, each as the money format
// shows it (`moneyDecimals` places).
Money moneyBillTotal(const MoneyBill& bill, int moneyDecimals = 4);

// An open bill as the chooser lists it (NOMONEY = outstanding).
struct OpenBill {
  QString billCode;
  QDate dDate;
  QString billMan, cusCode, cusName;
  Money noMoney, getedMoney, billMoney, yhMoney, ysMoney;
};

// Fills a grid line from a chosen bill by its code's first two letters:
// sales: the kind's text and the five amounts; return: the text and the
// amounts negated; opening: the text and the amounts as they are. Column 8
// is preset to column 7 (the whole outstanding amount). False (line
// untouched) for a code of any other prefix.
bool fillLineFromOpenBill(MoneyBillKind kind, const OpenBill& bill, MoneyBillLine& line);

}  // namespace qm::finance
