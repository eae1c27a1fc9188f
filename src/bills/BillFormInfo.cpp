/*
 * Saves and restores a bill form's size and its grid's column widths in an INI file named after
 * the form under GridDB. SaveFormInfo creates the folder and writes through a single IniFile
 * update. GetFormInfo does nothing without the file, then resizes the form and sets the width of
 * each stored column that exists.
 */
#include "bills/BillFormInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "bills/BillLineGrid.h"
#include "engine/common/IniFile.h"

namespace qm::ui {

namespace {
const QString kFormXY = QStringLiteral("FormXY");
const QString kFormGrid = QStringLiteral("FormGrid");
}  // namespace

QString billFormInfoPath(const QString& appDir, const QString& formName) {
  QString dir = appDir;
  // A slash is added only when the folder name lacks one. An empty appDir gives the relative path
  // GridDB/<form>.ini.
  if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir + QStringLiteral("GridDB/") + formName + QStringLiteral(".ini");
}

bool SaveFormInfo(const QString& appDir, const QString& formName, const QWidget* form,
                  const BillLineGrid* grid) {
  if (formName.isEmpty() || !form) return false;
  const QString path = billFormInfoPath(appDir, formName);
  QDir().mkpath(QFileInfo(path).absolutePath());
  return IniFile(path).update([&](IniDocument& doc) {
    // ok only records failures. Putting the write before && ok keeps every column written after an
    // earlier failure. Column 0 is never stored.
    bool ok = doc.writeInt(kFormXY, QStringLiteral("X"), form->width()) &&
              doc.writeInt(kFormXY, QStringLiteral("Y"), form->height());
    if (grid)
      for (int c = 1; c < grid->columnCount(); ++c)
        ok = doc.writeInt(kFormGrid, QString::number(c), grid->width(c)) && ok;
    return ok;
  });
}

bool GetFormInfo(const QString& appDir, const QString& formName, QWidget* form,
                 BillLineGrid* grid) {
  if (formName.isEmpty() || !form) return false;
  const IniFile file(billFormInfoPath(appDir, formName));
  if (!file.exists()) return false;
  const IniDocument doc = file.load();
  form->resize(doc.readInt(kFormXY, QStringLiteral("X"), kBillFormDefaultWidth),
               doc.readInt(kFormXY, QStringLiteral("Y"), kBillFormDefaultHeight));
  if (grid)
    for (const QString& key : doc.keys(kFormGrid)) {
      bool isNumber = false;
      const int column = key.trimmed().toInt(&isNumber);
      // Keys that are not integers, or that name a column the grid lacks, are skipped. Column 0
      // would still be read if it were present.
      if (!isNumber || column < 0 || column >= grid->columnCount()) continue;
      grid->setWidth(column, doc.readInt(kFormGrid, key, kBillColumnDefaultWidth));
    }
  return true;
}

}  // namespace qm::ui
