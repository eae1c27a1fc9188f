#pragma once
// Running a report without a window: the rows of a definition in its column
// order, the cells as the grids show them, the footer sums, a tab-separated
// text and a spreadsheet file like the pages' export. quillmar-cli report,
// the tests and the benchmarks use this; the pages open the same
// definition's query on their grid.

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "engine/common/Money.h"
#include "engine/common/SysSet.h"
#include "engine/db/Database.h"
#include "engine/reports/ReportDefinition.h"

namespace qm::data {
class FieldCaptions;
}

namespace qm::reports {

// The three display formats of FloatSet ("0.00" when a setting is empty).
struct ReportFormats {
  QString money = QStringLiteral("0.00");
  QString price = QStringLiteral("0.00");
  QString count = QStringLiteral("0.00");
  static ReportFormats of(const Settings& settings);
  // The pattern of a column format; empty for None.
  QString of(data::ColumnFormat format) const;
};

// A cell as the grids show it: money with the pattern (its exact text when
// the pattern is empty), booleans "是"/"否", dates "yyyy-MM-dd", stamps
// "yyyy-MM-dd hh:mm:ss", blobs empty.
QString cellText(const db::Value& v, const QString& pattern);

// The titles of the definition's columns after the custom captions of its
// caption filters (GetFieldInfo), in column order.
QStringList reportTitles(const ReportDefinition& def, const data::FieldCaptions* captions);
// The same for the columns of one run (ReportDefinition::columnsOf).
QStringList reportTitles(const ReportDefinition& def, const std::vector<ReportColumn>& columns,
                         const data::FieldCaptions* captions);

struct ReportTable {
  std::vector<ReportColumn> columns;  // the definition's, titles as shown
  std::vector<std::vector<db::Value>> rows;  // one value per column
  QHash<QString, Money> sums;                // footer sums by field (upper case)

  QString text(size_t row, size_t column, const ReportFormats& f) const;
  QString footerText(size_t column, const ReportFormats& f) const;  // "" without a sum
};

// Runs the report in a read-only transaction and reads every row. Columns
// the query lacks stay empty. Throws db::DbError.
ReportTable runReport(db::Connection& conn, const ReportDefinition& def, const ReportParams& p,
                      const data::FieldCaptions* captions = nullptr);

// The title line, one line per row and the footer line "合计…", each
// tab-separated (tabs and line breaks in values escaped as \t, \n).
QStringList reportLines(const ReportTable& t, const ReportFormats& f);

// The worksheet name of a caption: its pinyin initials cut to 31
// characters ("Sheet1" when nothing is left), as the grid export names it.
QString reportSheetName(const QString& caption);

// Writes the table as the pages' export does: the titles, then every row;
// money, prices and quantities as numbers with the column's display
// format, other cells as text. False with `error` set when the file cannot
// be written (nothing is left behind).
bool writeReportXlsx(const ReportTable& t, const ReportFormats& f, const QString& sheetName,
                     const QString& fileName, QString* error = nullptr);

}  // namespace qm::reports
