#pragma once
// Workbooks for the import tests, written with libxlsxwriter: each sheet a
// list of rows, each cell a QVariant (a QString is a text cell, a number a
// number cell, an invalid QVariant no cell). An empty row is an empty line
// of the sheet. The .xls fixture is tests/fixtures/import.xls (made by
// tests/fixtures/make_import_xls.py).

#include <QString>
#include <QVariant>
#include <vector>

namespace qm::test {

struct SheetFixture {
  QString name;
  std::vector<QVariantList> rows;
};

// Writes the workbook; false when it cannot be written.
bool writeXlsx(const QString& path, const std::vector<SheetFixture>& sheets);

// The path of a file under tests/fixtures of the source tree.
QString fixturePath(const QString& name);

}  // namespace qm::test
