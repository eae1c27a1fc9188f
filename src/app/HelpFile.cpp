/*
 * Finds the shipped help index and opens it in the browser. helpIndexPath tries three places in
 * turn: share/quillmar beside bin, then the program folder and the folders above it, then the
 * source tree named by __FILE__. openHelp reports a missing or unopenable guide through
 * ShowWarning.
 */
#include "app/HelpFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "ui/Messages.h"

namespace qm::ui {

namespace {

const QString kHelpIndex = QStringLiteral("docs/help/index.html");

// The source tree of this build: this file is src/app/HelpFile.cpp in it.
QString sourceRoot() {
  // __FILE__ is the path the compiler was given. A relative one gives no usable root, so the
  // result is empty; otherwise going up two folders from src/app reaches the tree root.
  const QFileInfo self(QString::fromUtf8(__FILE__));
  if (!self.isAbsolute()) return {};
  return QDir::cleanPath(self.absolutePath() + QStringLiteral("/../.."));
}

}  // namespace

namespace detail {

QString findHelpIndex(const QStringList& startDirs, int levels) {
  for (const QString& start : startDirs) {
    // An empty QDir path means the current folder, so empty starts are skipped.
    if (start.isEmpty()) continue;
    QDir dir(start);
    // The loop runs from 0 to levels inclusive, so the default of 4 checks the start folder and
    // the four above it. cdUp fails at the filesystem root, which ends that start early.
    for (int i = 0; i <= levels; ++i) {
      const QFileInfo candidate(dir.filePath(kHelpIndex));
      if (candidate.isFile()) return candidate.absoluteFilePath();
      if (!dir.cdUp()) break;
    }
  }
  return {};
}

}  // namespace detail

QString helpIndexPath() {
  QStringList starts;
  // applicationDirPath needs an application object. Without one, only the source tree is tried.
  if (QCoreApplication::instance()) {
    const QString bin = QCoreApplication::applicationDirPath();
    // Installed: bin/quillmar with share/quillmar/docs/help beside bin.
    const QString installed =
        detail::findHelpIndex({QDir(bin).filePath(QStringLiteral("../share/quillmar"))}, 0);
    if (!installed.isEmpty()) return QDir::cleanPath(installed);
    starts << bin;
  }
  const QString found = detail::findHelpIndex(starts);
  if (!found.isEmpty()) return found;
  return detail::findHelpIndex({sourceRoot()}, 0);
}

bool openHelp() {
  const QString path = helpIndexPath();
  if (path.isEmpty()) {
    ShowWarning(QStringLiteral("找不到操作说明文件（docs/help/index.html），请重新安装本软件。"));
    return false;
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
    ShowWarning(QStringLiteral("无法打开浏览器显示操作说明，请手工打开文件：") + path);
    return false;
  }
  return true;
}

}  // namespace qm::ui
