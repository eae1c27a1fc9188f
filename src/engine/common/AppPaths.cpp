#include "engine/common/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qm {
namespace {

QString withSlash(const QString& dir) {
  QString d = QDir::fromNativeSeparators(dir);
  if (!d.endsWith(u'/')) d += u'/';
  return d;
}

bool fail(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

// Absolute, clean, created when missing, with a trailing "/"; empty when it
// cannot be created.
QString prepare(const QString& dir, QString* error) {
  const QString path =
      QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(dir)).absoluteFilePath());
  if (!QDir().mkpath(path)) {
    fail(error, QStringLiteral("无法创建程序文件夹：%1").arg(path));
    return {};
  }
  return withSlash(path);
}

}  // namespace

namespace detail {

QString resolveAppDir(const QString& appDirOption, const QString& environment,
                      const QString& executableDir, const QString& dataLocation, QString* error) {
  if (!appDirOption.isEmpty()) return prepare(appDirOption, error);
  if (!environment.isEmpty()) return prepare(environment, error);
  if (!executableDir.isEmpty()) {
    const QFileInfo exe(executableDir);
    // An installed program (share/quillmar beside its bin folder) keeps its
    // data in the user's folder, even in a prefix the user may write.
    const bool installed = QFileInfo(QDir(executableDir).filePath(QStringLiteral("../share/quillmar")))
                               .isDir();
    if (exe.isDir() && exe.isWritable() && !installed) return prepare(executableDir, error);
  }
  return prepare(withSlash(dataLocation) + QStringLiteral("quillmar"), error);
}

}  // namespace detail

QString resolveAppDir(const QString& appDirOption, QString* error) {
  const QString exeDir =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  return detail::resolveAppDir(
      appDirOption, qEnvironmentVariable("QUILLMAR_HOME"), exeDir,
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), error);
}

AppPaths::AppPaths(const QString& appDir) : appDir_(withSlash(appDir)) {}

bool AppPaths::createFolders(QString* error) const {
  for (const QString& dir : {dataDir(), backupDir(), gridDbDir(), reportsDir(), excelDir()})
    if (!QDir().mkpath(dir)) return fail(error, QStringLiteral("无法创建文件夹：%1").arg(dir));
  return true;
}

// The one check of an account-set name for every command that takes one (the
// program, quillmar-cli, quillmar-dbservice): the name becomes a file name
// and part of a connection string, and must not name the template or the
// catalogue.
bool IsValidAccountSetName(const QString& name, QString* why) {
  constexpr int kMaxChars = 100;
  constexpr int kMaxFileNameBytes = 255;  // NAME_MAX of the usual file systems
  if (name.trimmed().isEmpty()) return fail(why, QStringLiteral("账套名称不能为空。"));
  for (const QChar c : name) {
    if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
      return fail(why, QStringLiteral("账套名称不能包含“/”、“\\”或控制字符。"));
    // The database's connection string reads "host:path": a colon in the
    // file name would make the rest of the name a server's path.
    if (c == u':') return fail(why, QStringLiteral("账套名称不能包含“:”。"));
  }
  // The template and the catalogue are files of the same folder: a command
  // given one of their names would change every account set made later, or
  // the list of them.
  for (const QString& builtIn : {QStringLiteral("qmSale"), QStringLiteral("MUTILDB")})
    if (name.trimmed().compare(builtIn, Qt::CaseInsensitive) == 0)
      return fail(why, QStringLiteral("该名称为系统内置账套，不能使用这个名称。"));
  if (name.startsWith(u'.'))  // also "." and ".."
    return fail(why, QStringLiteral("账套名称不能以“.”开头。"));
  if (name.toUcs4().size() > kMaxChars)
    return fail(why, QStringLiteral("账套名称太长（最多%1个字符）。").arg(kMaxChars));
  // 100 Chinese characters take 300 bytes in a file name.
  if ((name + QStringLiteral(".FDB")).toUtf8().size() > kMaxFileNameBytes)
    return fail(why, QStringLiteral("账套名称太长，不能用作文件名（UTF-8 超过 %1 字节）。")
                         .arg(kMaxFileNameBytes));
  return true;
}

}  // namespace qm
