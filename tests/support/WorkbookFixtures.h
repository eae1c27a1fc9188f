#pragma once
// Workbooks for the import tests, written with libxlsxwriter: each sheet a
// list of rows, each cell a QVariant (a QString is a text cell, a number a
// number cell, an invalid QVariant no cell). An empty row is an empty line
// of the sheet. The .xls fixture is tests/fixtures/import.xls (made by
// tests/fixtures/make_import_xls.py).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace qm::test {

struct SheetFixture {
  QString name;
  std::vector<QVariantList> rows;
};

// Writes the workbook; false when it cannot be written.
bool writeXlsx(const QString& path, const std::vector<SheetFixture>& sheets);

// A part of a zip file written by writeZip. Crafted parts give their
// deflate data as is and may declare other sizes than they hold.
struct ZipPart {
  QString name;
  QByteArray data;      // the unpacked bytes, deflated by writeZip
  QByteArray deflated;  // when set: raw deflate data written as is
  quint64 unpacked = 0; // with `deflated`: the unpacked size it really has
  quint32 crc = 0;      // with `deflated`: the checksum of what it unpacks to
  qint64 declared = -1; // the unpacked size the headers declare; -1: the real one
  bool zip64 = false;   // sizes in a zip64 field
};
bool writeZip(const QString& path, const std::vector<ZipPart>& parts);

// The parts of an .xlsx with one sheet "Sheet1": `sheetData` is the XML of
// its rows (<row>…</row>…), `shared` the shared strings (t="s" cells index
// them), `workbookRels` more relationships of the workbook.
std::vector<ZipPart> xlsxParts(const QByteArray& sheetData, const QStringList& shared = {},
                               const QByteArray& workbookRels = {});

// Raw deflate data that unpacks to `prefix`, then `mebibytes` MiB of blanks,
// then `suffix`; made in milliseconds (one compressed MiB repeated).
ZipPart blanksPart(const QString& name, const QByteArray& prefix, int mebibytes,
                   const QByteArray& suffix);

// The path of a file under tests/fixtures of the source tree.
QString fixturePath(const QString& name);

}  // namespace qm::test
