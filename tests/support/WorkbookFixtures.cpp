#include "support/WorkbookFixtures.h"

#include <QFile>

#include <xlsxwriter.h>

namespace qm::test {

bool writeXlsx(const QString& path, const std::vector<SheetFixture>& sheets) {
  const QByteArray file = QFile::encodeName(path);
  lxw_workbook* book = workbook_new(file.constData());
  if (!book) return false;
  for (const SheetFixture& s : sheets) {
    const QByteArray name = s.name.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.constData());
    for (size_t r = 0; r < s.rows.size(); ++r) {
      const QVariantList& row = s.rows[r];
      for (int c = 0; c < row.size(); ++c) {
        const QVariant& v = row[c];
        if (!v.isValid()) continue;
        if (v.typeId() == QMetaType::QString) {
          const QByteArray t = v.toString().toUtf8();
          worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                 t.constData(), nullptr);
        } else {
          worksheet_write_number(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                 v.toDouble(), nullptr);
        }
      }
    }
  }
  return workbook_close(book) == LXW_NO_ERROR;
}

QString fixturePath(const QString& name) {
  return qEnvironmentVariable("QUILLMAR_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + name;
}

}  // namespace qm::test
