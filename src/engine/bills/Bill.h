#pragma once
// A bill as the entry form holds it: the header and its lines, every amount,
// price and quantity a Money, and the line arithmetic of the form.
//
// Cells the operator may leave blank are std::optional: a blank cell is
// nullopt, which is not the same as 0 (a line is complete only when its
// cells are non-blank). What the form writes into a cell is rounded to the
// decimals of that cell's display format (PriceSet, CountSet, MoneySet;
// halves away from zero), and later steps read the rounded value; the
// functions here do exactly that, so a bill computed here and one computed
// on screen are the same to the last digit.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "engine/bills/BillKinds.h"
#include "engine/common/Money.h"
#include "engine/common/NumberFormats.h"

namespace qm {
struct Settings;
}

namespace qm::bills {

// The display formats live in engine/common (the windows use them too).
using qm::NumberFormats;
using qm::formatDecimals;

// One line (a row of the line grid). Column names in comments.
struct BillLine {
  int sh = 0;  // SH, the line number (column 0)
  // Goods columns 1–7, copied from the goods (FillSpToGrid) and stored.
  QString spCode, spName, spKg, spDw, spSn, spPinPai, spColor;
  // Trading and simple layouts.
  std::optional<Money> spPrice;  // SPPRICE, unit price before discount (col 8)
  std::optional<Money> spQty;    // SPQTY, quantity (col 9); PD: the difference (col 10)
  std::optional<Money> jk;       // JK, discount factor, 1 = none (col 10; Trading only)
  std::optional<Money> jkPrice;  // JKPRICE, price after discount (col 11; Trading only)
  std::optional<Money> spMoney;  // SPMONEY, line amount (Trading col 12, Simple col 10)
  QString spNote;                // SPNOTE
  Money spInPrice;               // SPINPRICE, cost per unit (hidden col 14; Trading only)
  // Stocktake layout.
  std::optional<Money> spSysQty;  // SPSYSQTY, book quantity (col 8)
  std::optional<Money> spPdQty;   // SPPDQTY, counted quantity (col 9)

  // A line counts as filled when its goods code is not blank.
  bool isFilled() const { return !spCode.trimmed().isEmpty(); }
  // SPINMONEY: quantity × cost price, 4 decimals.
  Money spInMoney() const;
};

// The header. Which members a kind stores is told in BillKinds.h and the
// saving code; the others are ignored.
struct BillHeader {
  BillKind kind = BillKind::XS;
  QString billCode;                                     // BILLCODE
  QDate dDate;                                          // DDATE
  QString myBillCode;                                   // MYBILLCODE
  QString cusCode, cusName, cusAddr, cusPhone, cusMan;  // partner
  QString billMan;                                      // BILLMAN, handler
  QString ckName;                                       // CKNAME, the warehouse (not DB)
  QString inCk;                                         // INCK, receiving warehouse (DB)
  QString outCk;                                        // OUTCK, issuing warehouse (DB)
  QString inOutType;                                    // INOUTTYPE (RK, CK)
  QString shType, moneyType, carNo, dBillCode, fpCode;  // BUSBILL kinds
  QString billNote;                                     // BILLNOTE
  Money wlMoney;                                        // WLMONEY, freight (no total includes it)
  Money billMoney;                                      // BILLMONEY, Σ line amounts
  Money billQty;                                        // BILLQTY, Σ line quantities
  Money yhMoney;     // YHMONEY, discount on the whole bill (XS, JH)
  Money ysMoney;     // YSMONEY, amount due = BILLMONEY − YHMONEY
  Money getedMoney;  // GETEDMONEY, amount received (read only here)
  bool isSh = false, isOver = false, isPrint = false;
  QString operMan, shMan;       // OPERMAN, SHMAN
  QString inputDate, lastDate;  // INPUTDATE, LASTDATE ("yyyy-MM-dd hh:mm:ss")

  // The partner as the bill form shows it: code + ")" + name; empty when
  // both are empty.
  QString partnerText() const;
  // Splits a partner text back (TextBefore/TextAfter of ")").
  void setPartnerText(const QString& text);
};

struct Bill {
  BillHeader header;
  std::vector<BillLine> lines;  // in grid order; unfilled rows may be left out
};

// ---- line arithmetic of the bill form ----

// Recalculates the lines and the totals of the bill after an edit, as the
// form does after every key release or click in the grid.
// `typedAmountLine`: index into bill.lines of the current row when the
// operator has just typed its amount (the grid's current column is the
// amount column and the cell is non-blank); -1 otherwise.
//   Trading: a line with code, price, qty and JK non-blank gets JKPRICE :=
//     price × JK (price format), amount := qty × JKPRICE (money format); the
//     typed-amount line instead gets qty 0 → 1, JKPRICE := amount ÷ qty
//     (price format), JK 0 → 1, price := JKPRICE ÷ JK (price format), and
//     keeps its amount.
//   Simple: a line with code, price and qty non-blank gets amount := price ×
//     qty (money format); the typed-amount line gets qty 0 → 1 and price :=
//     amount ÷ qty (price format).
//   Stocktake: a line with code, book and counted qty non-blank gets the
//     difference := counted − book, exact (never rounded to the quantity
//     format: the audit books it).
// Then the totals: billQty := Σ qty (quantity format) and billMoney := Σ
// amount (money format) over the lines whose code, price, qty and amount
// are non-blank; for the BUSBILL kinds ysMoney := billMoney − yhMoney (money
// format; XT and TH keep yhMoney 0). The stocktake has no totals.
void recalcBill(Bill& bill, const NumberFormats& f, int typedAmountLine = -1);

// recalcBill that never stops half-way: a line whose arithmetic passes the
// range of the money columns is left as it was and reported (the column
// that could not be computed, "第N行：金额超出范围。"), the other lines are
// computed; totals past the range are reported with index -1 and leave the
// totals as they were.
struct LineCalcFault {
  int index = -1;  // into bill.lines; -1 for the totals
  QString column;  // "SPMONEY", "JKPRICE", "SPQTY", "BILLMONEY"
  QString message;
};
std::vector<LineCalcFault> recalcBillReporting(Bill& bill, const NumberFormats& f,
                                               int typedAmountLine = -1);

// One line of the bill's kind, as step 1 above (for a caller that knows of
// each line whether its amount was typed, such as a file of bills).
void recalcLine(BillLine& line, BillKind kind, const NumberFormats& f, bool amountTyped);

// Totals only (the second and third step above), for a bill whose lines are
// already computed.
void recalcTotals(Bill& bill, const NumberFormats& f);

// Whether every filled line of the bill is what the form's arithmetic gives
// from its own cells, to the display rounding of the formats: Trading lines
// JKPRICE = price × JK (or price = JKPRICE ÷ JK, as after a typed amount) and
// amount = qty × JKPRICE (or JKPRICE = amount ÷ qty); Simple lines amount =
// price × qty (or price = amount ÷ qty); stocktake lines difference =
// counted − book; and every product within the range of the money columns
// (cost SPINMONEY = qty × SPINPRICE included). Returns the message for the
// operator about the first line that is not ("第3行：金额超出范围。",
// "第3行：金额与单价、数量不符。", …; the line's SH), nullopt when all are.
std::optional<QString> lineArithmeticFault(const Bill& bill, const NumberFormats& f);
// The messages.
QString lineOutOfRangeText(int sh, const QString& what);      // "第N行：<what>超出范围。"
QString lineDisagreesText(int sh, const QString& what, const QString& from);
inline const QString kMsgBillTotalsOutOfRange = QStringLiteral("单据金额超出范围。");

// "一键打折": the factor goes into JK of every filled line, then the bill is
// recalculated. Only for the kinds with a discount column (XS, JH); does
// nothing for the others. A blank factor (nullopt) blanks JK as the form
// does, which leaves those lines uncomputed.
void applyWholeBillDiscount(Bill& bill, std::optional<Money> factor, const NumberFormats& f);

// The amount due after a change of the discount amount field.
void setDiscountAmount(Bill& bill, Money yhMoney, const NumberFormats& f);

}  // namespace qm::bills
