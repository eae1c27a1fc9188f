#pragma once
// Several keys of SysSet.ini written together.

#include <QList>
#include <QPair>
#include <QString>

namespace qm {

// Writes the keys (name, value) in one atomic write of the file: all of them
// or, when any key or value is refused (as saveSetting would) or the file
// cannot be written, none.
bool saveSettings(const QString& appDir, const QList<QPair<QString, QString>>& values,
                  QString* error = nullptr);

}  // namespace qm
