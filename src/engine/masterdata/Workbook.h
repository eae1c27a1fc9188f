#pragma once
// Reading a spreadsheet workbook without a spreadsheet application: ".xls"
// (Excel 97-2003, BIFF) through libfreexl, ".xlsx" by our own streaming
// reader (XlsxReader.h: each part's unpacked size bounded, only the cells the
// file holds visited). The kind is told by the file's content, not its name,
// so a renamed file still opens. Every sheet is read at once into texts:
//
//   Workbook book = readWorkbook(path);            // throws WorkbookError
//   for (const WorkbookSheet& s : book.sheets) ... s.columns, s.rows
//
// The first row of a sheet gives the column names; rows with no cell at
// all are left out (a sheet's empty lines), each kept row remembers its
// row number in the sheet and keeps only its cells that hold a value under a
// named column, so memory follows what the file holds, not how far apart
// its cells lie. Numbers are kept as their shortest decimal text
// ("12.35", "1001"), so that prices are read as exact decimals and codes
// keep their digits.

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

namespace qm::masterdata {

class WorkbookError : public std::runtime_error {
 public:
  explicit WorkbookError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

enum class CellKind { Empty, Text, Number, Date };

struct WorkbookCell {
  CellKind kind = CellKind::Empty;
  // Text: as typed; Number: shortest decimal text; Date: "yyyy-MM-dd" or
  // "yyyy-MM-dd hh:mm:ss" (cells the .xls file marks as dates).
  QString text;
  int column = 0;  // 0-based
  bool isBlank() const { return text.trimmed().isEmpty(); }
};

struct WorkbookRow {
  int sheetRow = 0;  // 1-based row number as the spreadsheet shows it
  std::vector<WorkbookCell> cells;  // the cells with a value, by column
  // The cell of a column; an empty cell when the row has none there.
  const WorkbookCell& cell(int column) const;
};

struct WorkbookSheet {
  QString name;
  // Names of the first row; an empty heading is "F" + its column number,
  // a repeated one gets "_2", "_3", … so that every name is unique.
  QStringList columns;
  std::vector<WorkbookRow> rows;  // data rows after the first, empty ones left out
  int columnIndex(const QString& name) const { return columns.indexOf(name); }
};

struct Workbook {
  QString path;
  std::vector<WorkbookSheet> sheets;
  QStringList sheetNames() const;
  // nullptr when there is no sheet of that name.
  const WorkbookSheet* sheet(const QString& name) const;
};

// The most bytes one part of an .xlsx (a sheet, the shared strings) may
// unpack to: far above a sheet of a million rows, far below what a crafted
// file of a few megabytes can unpack to.
constexpr qint64 kWorkbookPartMaxBytes = 512ll << 20;

// Reads the whole workbook. `progress` (optional) receives texts for the
// progress window. Throws WorkbookError with a message for the operator
// saying why: a file that cannot be opened, is no workbook, is protected by
// a password, is damaged (and where), or has a part unpacking past
// `maxPartBytes`.
Workbook readWorkbook(const QString& path,
                      const std::function<void(const QString&)>& progress = {},
                      qint64 maxPartBytes = kWorkbookPartMaxBytes);

// "A", "B", …, "Z", "AA", … for a 0-based column index.
QString columnLetter(int column);

// The shortest decimal text of a number cell's value ("0.1", "1001",
// "-2.5"), at most 15 significant digits as spreadsheets show them.
QString numberText(double value);

}  // namespace qm::masterdata
