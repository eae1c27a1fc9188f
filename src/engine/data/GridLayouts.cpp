/*
 * Saves and restores a grid's column order, widths and visibility in a per-page ini file. Every
 * operation goes through gridLayoutPath, so a rejected name means no file is read or written.
 * Saving rewrites the whole section. Restoring merges the saved order with the grid's current
 * columns and falls back to default widths when the file is missing or unreadable.
 */
#include "engine/data/GridLayouts.h"

#include <QFileInfo>

#include "engine/common/AppPaths.h"
#include "engine/common/IniFile.h"

namespace qm::data {

QString gridLayoutPath(const QString& appDir, const QString& name) {
  const QString n = name.trimmed();
  // Rejecting separators, NUL and the dot names keeps the file directly in the layout folder; for
  // example BillList maps to BillList.db there.
  if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..") ||
      n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) ||
      n.contains(QLatin1Char('\0')))
    return {};
  return AppPaths(appDir).gridDbDir() + n + QStringLiteral(".db");
}

bool hasSavedGridLayout(const QString& appDir, const QString& name) {
  const QString path = gridLayoutPath(appDir, name);
  return !path.isEmpty() && QFileInfo::exists(path);
}

bool SaveDBGridCol(const QString& appDir, const QString& name, const GridLayout& layout,
                   bool dataOpen) {
  if (!dataOpen) return false;
  const QString path = gridLayoutPath(appDir, name);
  if (path.isEmpty()) return false;
  try {
    const AppPaths paths(appDir);
    // The folder is created before writing, so the first save does not fail for lack of it.
    paths.createFolders();
    const IniFile file(path);
    return file.update([&](IniDocument& doc) {
      doc.eraseSection(kGridLayoutSection);
      bool ok = doc.writeInt(kGridLayoutSection, QStringLiteral("ColumnCount"),
                             static_cast<int>(layout.size()));
      // Columns are numbered from 1, and the loop stops at the first failed write, which makes the
      // save return false.
      for (size_t i = 0; ok && i < layout.size(); ++i) {
        const QString n = QString::number(i + 1);
        ok = doc.writeString(kGridLayoutSection, QStringLiteral("Column") + n, layout[i].field) &&
             doc.writeInt(kGridLayoutSection, QStringLiteral("Width") + n, layout[i].width) &&
             doc.writeInt(kGridLayoutSection, QStringLiteral("Visible") + n,
                          layout[i].visible ? 1 : 0);
      }
      return ok;
    });
  } catch (...) {
    return false;  // layouts never stop a page
  }
}

namespace {
GridLayout allDefaultWidth(GridLayout columns) {
  for (GridColumn& c : columns) c.width = kDefaultColumnWidth;
  return columns;
}
}  // namespace

GridLayout GetDBGridCol(const QString& appDir, const QString& name, const GridLayout& current,
                        bool dataOpen) {
  const QString path = gridLayoutPath(appDir, name);
  if (!dataOpen || path.isEmpty() || !QFileInfo::exists(path)) return allDefaultWidth(current);
  try {
    const IniDocument doc = IniFile(path).load();
    if (!doc.hasSection(kGridLayoutSection)) return allDefaultWidth(current);
    GridLayout result;
    // placed stops one current column from being taken twice when the file lists the same field
    // more than once.
    std::vector<bool> placed(current.size(), false);
    const int count = doc.readInt(kGridLayoutSection, QStringLiteral("ColumnCount"), 0);
    for (int i = 1; i <= count; ++i) {
      const QString n = QString::number(i);
      const QString field = doc.readString(kGridLayoutSection, QStringLiteral("Column") + n);
      for (size_t k = 0; k < current.size(); ++k) {
        if (placed[k] || current[k].field.compare(field, Qt::CaseInsensitive) != 0) continue;
        GridColumn c = current[k];
        // A missing Width keeps the column's current width, and a missing Visible shows the
        // column.
        c.width = doc.readInt(kGridLayoutSection, QStringLiteral("Width") + n, c.width);
        c.visible = doc.readInt(kGridLayoutSection, QStringLiteral("Visible") + n, 1) != 0;
        result.push_back(c);
        placed[k] = true;
        break;
      }
    }
    // Example: current A, B, C and a file listing C (width 900) then A (width 50) give C, A, B;
    // the check below turns 900 into 100. Saved fields the grid lacks are dropped.
    for (size_t k = 0; k < current.size(); ++k)
      if (!placed[k]) result.push_back(current[k]);
    for (GridColumn& c : result)
      if (c.width > kMaxRestoredColumnWidth || c.width <= 0) c.width = kDefaultColumnWidth;
    return result;
  } catch (...) {
    return allDefaultWidth(current);
  }
}

}  // namespace qm::data
