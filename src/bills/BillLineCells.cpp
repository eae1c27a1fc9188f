/*
 * Translates between the line grid's text cells and the engine's BillLine values, through one
 * fixed column map per layout. readLine and readLines turn cells into trimmed text and optional
 * numbers. writeLine and writeChangedNumbers format values back into the cells. markLineFaults
 * checks the number cells of filled lines and flags them on the grid. Columns 1 to 7 hold the
 * goods fields in every layout, and only the columns from 8 on differ.
 */
#include "bills/BillLineCells.h"

#include <QRegularExpression>

#include "bills/BillLineGrid.h"

namespace qm::ui {

using bills::BillLine;
using bills::LineLayout;

const LineColumns& lineColumns(LineLayout layout) {
  // The maps are built once, on first use. A column a layout lacks stays -1, which every reader
  // and writer here skips; for example Simple has no jk column, so readLine leaves jk nullopt.
  static const LineColumns trading = [] {
    LineColumns c;
    c.price = 8;
    c.qty = 9;
    c.jk = 10;
    c.jkPrice = 11;
    c.money = 12;
    c.note = 13;
    c.inPrice = 14;
    return c;
  }();
  static const LineColumns simple = [] {
    LineColumns c;
    c.price = 8;
    c.qty = 9;
    c.money = 10;
    c.note = 11;
    return c;
  }();
  static const LineColumns stocktake = [] {
    LineColumns c;
    c.sysQty = 8;
    c.pdQty = 9;
    c.qty = 10;
    c.note = 11;
    return c;
  }();
  switch (layout) {
    case LineLayout::Trading:
      return trading;
    case LineLayout::Simple:
      return simple;
    case LineLayout::Stocktake:
      return stocktake;
  }
  // This is reached only for a layout value outside the three listed.
  return trading;
}

std::optional<Money> cellNumber(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // Text that does not parse yields 0 rather than nullopt, so a mistyped "abc" computes as zero.
  // cellNumberFault is what reports it.
  return Money::parse(t).value_or(Money());
}

QString cellNumberFault(const QString& text, int sh, const QString& caption) {
  const QString t = text.trimmed();
  // Blank or parseable text has no fault.
  if (t.isEmpty() || Money::parse(t)) return {};
  // Digits that Money cannot hold are a number past the range; anything
  // else ("1-2", "1.2.3", "-") is no number at all.
  static const QRegularExpression number(
      QStringLiteral("^[+-]?(?:[0-9][0-9,]*(?:\\.[0-9]*)?|\\.[0-9]+)$"));
  if (number.match(t).hasMatch()) return bills::lineOutOfRangeText(sh, caption);
  return QStringLiteral("第%1行：%2不是有效的数字。").arg(sh).arg(caption);
}

GridMark markLineFaults(BillLineGrid& g, LineLayout layout,
                        const std::vector<bills::LineCalcFault>& calc) {
  const LineColumns& c = lineColumns(layout);
  // Columns missing from the layout are -1 and are skipped below.
  const int numbers[] = {c.price, c.qty, c.jk, c.jkPrice, c.money, c.sysQty, c.pdQty};
  // Maps the engine's column names in calculation faults to this layout's grid columns. Any other
  // name matches no column.
  auto columnOf = [&](const QString& name) {
    if (name == QLatin1String("SPMONEY")) return c.money;
    if (name == QLatin1String("JKPRICE")) return c.jkPrice;
    if (name == QLatin1String("SPPRICE")) return c.price;
    if (name == QLatin1String("SPQTY")) return c.qty;
    return -1;
  };
  GridMark first;
  for (int line = 1; line <= g.lineCount(); ++line) {
    const bool filled = g.isFilled(line);
    for (int column : numbers) {
      if (column < 0) continue;
      QString fault;
      // An unfilled line gets an empty fault, which clears any old mark left on it.
      if (filled) {
        fault = cellNumberFault(g.cell(line, column), g.lineNumber(line), g.title(column));
        for (const bills::LineCalcFault& f : calc)
          if (fault.isEmpty() && f.index == line - 1 && columnOf(f.column) == column)
            fault = f.message;
      }
      g.setCellFault(line, column, fault);
      // The first fault in line-then-column order is kept for the caller.
      if (!fault.isEmpty() && first.line == 0) first = {line, column, fault};
    }
  }
  return first;
}

QString formatNumber(const std::optional<Money>& v, const QString& pattern) {
  if (!v) return {};
  // An empty pattern shows the exact value.
  return pattern.isEmpty() ? v->toString() : v->format(pattern);
}

QString exactNumber(const std::optional<Money>& v) { return v ? v->toString() : QString(); }

namespace {

std::optional<Money> numberAt(const BillLineGrid& g, int line, int column) {
  if (column < 0) return std::nullopt;
  return cellNumber(g.cell(line, column));
}

QString textAt(const BillLineGrid& g, int line, int column) {
  return column < 0 ? QString() : g.cell(line, column).trimmed();
}

void put(BillLineGrid& g, int line, int column, const QString& text) {
  if (column >= 0) g.setCell(line, column, text);
}

}  // namespace

BillLine readLine(const BillLineGrid& g, int line, LineLayout layout) {
  const LineColumns& c = lineColumns(layout);
  BillLine l;
  l.sh = g.lineNumber(line);
  // SH comes from column 0's number (0 when it is not a number). The goods fields come from
  // columns 1 to 7, trimmed.
  l.spCode = g.cell(line, 1).trimmed();
  l.spName = g.cell(line, 2).trimmed();
  l.spKg = g.cell(line, 3).trimmed();
  l.spDw = g.cell(line, 4).trimmed();
  l.spSn = g.cell(line, 5).trimmed();
  l.spPinPai = g.cell(line, 6).trimmed();
  l.spColor = g.cell(line, 7).trimmed();
  l.spPrice = numberAt(g, line, c.price);
  l.spQty = numberAt(g, line, c.qty);
  l.jk = numberAt(g, line, c.jk);
  l.jkPrice = numberAt(g, line, c.jkPrice);
  l.spMoney = numberAt(g, line, c.money);
  l.spNote = textAt(g, line, c.note);
  // A missing cost reads as 0, so every line carries a cost.
  l.spInPrice = numberAt(g, line, c.inPrice).value_or(Money());
  l.spSysQty = numberAt(g, line, c.sysQty);
  l.spPdQty = numberAt(g, line, c.pdQty);
  return l;
}

std::vector<BillLine> readLines(const BillLineGrid& g, LineLayout layout) {
  std::vector<BillLine> lines;
  lines.reserve(static_cast<size_t>(g.lineCount()));
  // Unfilled lines are included so that index i stays line i + 1, which markLineFaults relies on.
  for (int line = 1; line <= g.lineCount(); ++line) lines.push_back(readLine(g, line, layout));
  return lines;
}

void writeLine(BillLineGrid& g, int line, const BillLine& l, LineLayout layout,
               const bills::NumberFormats& f) {
  const LineColumns& c = lineColumns(layout);
  g.setCell(line, 1, l.spCode);
  g.setCell(line, 2, l.spName);
  g.setCell(line, 3, l.spKg);
  g.setCell(line, 4, l.spDw);
  g.setCell(line, 5, l.spSn);
  g.setCell(line, 6, l.spPinPai);
  g.setCell(line, 7, l.spColor);
  // put skips columns the layout lacks, so this one body writes all three layouts.
  put(g, line, c.price, formatNumber(l.spPrice, f.price));
  put(g, line, c.qty, formatNumber(l.spQty, f.count));
  put(g, line, c.jk, formatNumber(l.jk, f.count));
  put(g, line, c.jkPrice, formatNumber(l.jkPrice, f.price));
  put(g, line, c.money, formatNumber(l.spMoney, f.money));
  put(g, line, c.note, l.spNote);
  // the cost keeps every decimal: the profit reports read it back
  put(g, line, c.inPrice, l.isFilled() ? l.spInPrice.toString() : QString());
  // the book quantity and the difference are shown exact: the audit books
  // what the cells hold
  put(g, line, c.sysQty, exactNumber(l.spSysQty));
  put(g, line, c.pdQty, formatNumber(l.spPdQty, f.count));
  // In a stocktake the difference is rewritten exact, replacing the count-formatted text written
  // above.
  if (layout == LineLayout::Stocktake) put(g, line, c.qty, exactNumber(l.spQty));
}

int writeChangedNumbers(BillLineGrid& g, int line, const BillLine& before, const BillLine& after,
                        LineLayout layout, const bills::NumberFormats& f) {
  const LineColumns& c = lineColumns(layout);
  int written = 0;
  auto update = [&](int column, const std::optional<Money>& was, const std::optional<Money>& now,
                    const QString& pattern) {
    // Equal values leave the cell as the operator typed it. nullopt against a value counts as a
    // change, which blanks or fills the cell.
    if (column < 0 || was == now) return;
    g.setCell(line, column, formatNumber(now, pattern));
    ++written;
  };
  update(c.price, before.spPrice, after.spPrice, f.price);
  // A stocktake's difference is written exact, as in writeLine.
  update(c.qty, before.spQty, after.spQty, layout == LineLayout::Stocktake ? QString() : f.count);
  update(c.jk, before.jk, after.jk, f.count);
  update(c.jkPrice, before.jkPrice, after.jkPrice, f.price);
  update(c.money, before.spMoney, after.spMoney, f.money);
  update(c.sysQty, before.spSysQty, after.spSysQty, QString());
  update(c.pdQty, before.spPdQty, after.spPdQty, f.count);
  return written;
}

}  // namespace qm::ui
