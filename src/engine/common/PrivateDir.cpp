/*
 * Makes and checks per-user folders for run-time files. On Unix, ensurePrivateDir creates the
 * folder with mode 0700 and then accepts it only if lstat shows a real folder owned by the caller
 * with exactly that mode; on other systems it only creates the path. userRuntimeDir picks a base
 * folder from the environment, appends quillmar and returns the result only after ensurePrivateDir
 * accepts it.
 */
#include "engine/common/PrivateDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace qm {

namespace {

bool fail(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

QString unsafe(const QString& path, const QString& reason) {
  return QStringLiteral("文件夹 %1 %2，为安全起见程序不能使用它。请删除它或改正它后再试。")
      .arg(QDir::toNativeSeparators(path), reason);
}

}  // namespace

bool ensurePrivateDir(const QString& path, QString* error) {
#ifdef Q_OS_UNIX
  const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
  // mkdir never follows a link in the last place and makes the folder with
  // its final mode at once: there is no moment in which it is open to others.
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
    // A missing parent: mkpath makes the parents and mkdir is tried again. The recursive call then
    // meets EEXIST and goes straight to the checks. The parent != path test keeps the root from
    // retrying itself.
    if (errno == ENOENT) {
      const QString parent = QFileInfo(path).absolutePath();
      if (parent != path && QDir().mkpath(parent) && ::mkdir(native.constData(), 0700) == 0)
        return ensurePrivateDir(path, error);
    }
    return fail(error, QStringLiteral("无法建立文件夹 %1：%2")
                           .arg(QDir::toNativeSeparators(path),
                                QString::fromLocal8Bit(std::strerror(errno))));
  }
  struct stat st {};
  if (::lstat(native.constData(), &st) != 0)
    return fail(error, QStringLiteral("无法读取文件夹 %1：%2")
                           .arg(QDir::toNativeSeparators(path),
                                QString::fromLocal8Bit(std::strerror(errno))));
  if (S_ISLNK(st.st_mode)) return fail(error, unsafe(path, QStringLiteral("是一个符号链接")));
  if (!S_ISDIR(st.st_mode)) return fail(error, unsafe(path, QStringLiteral("不是文件夹")));
  if (st.st_uid != ::getuid())
    return fail(error, unsafe(path, QStringLiteral("属于另一个用户")));
  // 07777 also takes in the setuid, setgid and sticky bits, so 0750 and 1700 both fail; only
  // exactly 0700 passes.
  if ((st.st_mode & 07777) != 0700)
    return fail(error, unsafe(path, QStringLiteral("可被其他用户访问（权限不是 0700）")));
  return true;
#else
  if (!QDir().mkpath(path))
    return fail(error,
                QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(path)));
  return true;
#endif
}

QString userRuntimeDir(QString* error) {
  QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (base.isEmpty()) {
    base = qEnvironmentVariable("XDG_CACHE_HOME");
    // XDG_CACHE_HOME counts only as an absolute path; with neither variable set the result is
    // ~/.cache/quillmar.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
      base = QDir::homePath() + QStringLiteral("/.cache");
  }
  const QString dir = QDir::cleanPath(base + QStringLiteral("/quillmar"));
  if (!ensurePrivateDir(dir, error)) return {};
  return dir;
}

}  // namespace qm
