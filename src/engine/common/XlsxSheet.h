#pragma once
// One worksheet written as an .xlsx file, the export of every grid and
// report. A number cell holds the exact decimal text of its value ("571.68",
// never the 16-digit rendering of a double), so whatever reads the file gets
// the double nearest to the exact value; the cell shows it in the column's
// display format ("#,##0.00", "0.", …, as the grid does). Text cells go to
// the shared-string table.
//
//   XlsxSheet sheet;
//   sheet.addRow();
//   sheet.addText("商品名称"); sheet.addText("金额");
//   sheet.addRow();
//   sheet.addText("可乐"); sheet.addNumber(Money::fromText("571.68"), "#,##0.00");
//   QString error;
//   if (!sheet.save(fileName, "SPZL", &error)) ...
//
// The file is written through a temporary file: on failure nothing is left.
// Rows past the format's 1,048,576 and columns past 16,384 refuse the save.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "engine/common/Money.h"

namespace qm {

class XlsxSheet {
 public:
  static constexpr int kMaxRows = 1048576;
  static constexpr int kMaxColumns = 16384;
  static constexpr int kMaxCellText = 32767;  // longer texts are cut

  // Starts the next row; cells are added left to right.
  void addRow();
  void addEmpty();
  void addText(const QString& text);
  // `displayFormat` is a display format of the program ("0.00", "0.",
  // "#,##0.####"); empty shows the value as it is.
  void addNumber(Money value, const QString& displayFormat);
  void addInteger(std::int64_t value, const QString& displayFormat);

  int rowCount() const { return rows_; }

  // Writes the file; the sheet is named `sheetName` ("Sheet1" when empty).
  // False with `error` set when it cannot be written.
  bool save(const QString& fileName, const QString& sheetName, QString* error = nullptr) const;

  // The spreadsheet number format for a display format: each section
  // without a trailing point ("0." → "0"); empty gives "General".
  static QString spreadsheetFormat(const QString& displayFormat);

 private:
  void addCell(const QByteArray& attributes, const QByteArray& value, double width);
  int styleOf(const QString& displayFormat);
  QByteArray cellRef() const;

  QByteArray sheetData_;
  QByteArray openRow_;  // the cells of the row being filled
  int rows_ = 0;
  int column_ = 0;
  int maxColumns_ = 0;
  bool tooLarge_ = false;
  std::vector<double> widths_;  // characters, wide characters count two
  QHash<QString, int> strings_;
  QStringList stringList_;
  int stringCount_ = 0;
  QHash<QString, int> styles_;  // spreadsheet format → cell style (1…)
  QStringList formats_;         // the formats of styles 1…
};

}  // namespace qm
