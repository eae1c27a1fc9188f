#pragma once
// Between the line grid's text cells and the engine's bill lines: which
// column holds what in each grid layout, reading a line (a blank cell is
// "no value", a cell that is not a number counts 0) and writing one (each
// number in its display format).

#include <QString>
#include <optional>

#include "engine/bills/Bill.h"

namespace qm::ui {

class BillLineGrid;

// Column of each cell in a layout; -1 where the layout has none.
struct LineColumns {
  int price = -1;    // SPPRICE
  int qty = -1;      // SPQTY (PD: the difference)
  int jk = -1;       // JK
  int jkPrice = -1;  // JKPRICE
  int money = -1;    // SPMONEY
  int note = -1;     // SPNOTE
  int inPrice = -1;  // SPINPRICE (hidden)
  int sysQty = -1;   // SPSYSQTY (PD)
  int pdQty = -1;    // SPPDQTY (PD)
};
const LineColumns& lineColumns(bills::LineLayout layout);

// A cell's number: nullopt when blank; 0 when it holds something else than
// a number.
std::optional<Money> cellNumber(const QString& text);

// The line as the grid shows it (SH from column 0).
bills::BillLine readLine(const BillLineGrid& grid, int line, bills::LineLayout layout);
// Every line of the grid, in grid order (unfilled ones included, so that
// index i is line i + 1).
std::vector<bills::BillLine> readLines(const BillLineGrid& grid, bills::LineLayout layout);

// Writes the goods columns, the numbers (formatted), the note and the cost
// of the line; column 0 is left alone.
void writeLine(BillLineGrid& grid, int line, const bills::BillLine& l, bills::LineLayout layout,
               const bills::NumberFormats& f);
// Writes only the numbers that differ between `before` and `after`, so that
// what the operator typed keeps its spelling. Returns the number of cells
// written.
int writeChangedNumbers(BillLineGrid& grid, int line, const bills::BillLine& before,
                        const bills::BillLine& after, bills::LineLayout layout,
                        const bills::NumberFormats& f);

// What is wrong with a cell's text as a number: empty when it is blank or a
// number within the range; else the message naming the line (its SH) and
// the column's caption: "第3行：单价不是有效的数字。", "第3行：数量超出范围。".
QString cellNumberFault(const QString& text, int sh, const QString& caption);

// A marked cell of the grid.
struct GridMark {
  int line = 0;  // 0: none
  int column = -1;
  QString message;
};
// Marks the faults of the filled lines (BillLineGrid::setCellFault): every
// number cell whose text is no number or past the range, and the cells the
// recalculation could not compute (`calc`, indexes into the grid's lines);
// clears every other mark. Returns the first mark in grid order (line 0 when
// there is none), which the save command shows and goes to.
GridMark markLineFaults(BillLineGrid& grid, bills::LineLayout layout,
                        const std::vector<bills::LineCalcFault>& calc);

// A value in a display format (an empty pattern: exact); blank for nullopt.
QString formatNumber(const std::optional<Money>& v, const QString& pattern);
// A value exact, in its shortest text ("4.5"); blank for nullopt.
QString exactNumber(const std::optional<Money>& v);

}  // namespace qm::ui
