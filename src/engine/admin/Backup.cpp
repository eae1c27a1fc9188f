#include "engine/admin/Backup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include "engine/common/AppPaths.h"
#include "engine/db/Database.h"

namespace qm::admin {

namespace {

// The header page of an ODS 12 database (Firebird 3): page type 1 at byte
// 0, the ODS version at byte 18, the flags (16 bits, little-endian) at byte
// 42; bits 0x0C00 hold the backup state, 0x0400 "stalled" while the backup
// lock is taken.
constexpr qint64 kHeaderFlagsOffset = 42;
constexpr quint16 kBackupStateMask = 0x0C00;
constexpr char kHeaderPageType = 1;

AdminOutcome failure(const QString& message, const QString& detail) {
  return {false, message, detail, {}};
}

AdminOutcome success(const QString& message, const QString& path) {
  return {true, message, {}, path};
}

bool ensureParent(const QString& path, QString* why) {
  const QFileInfo info(path);
  if (info.dir().exists() || QDir().mkpath(info.absolutePath())) return true;
  *why = QStringLiteral("无法建立目录：%1").arg(info.absolutePath());
  return false;
}

AdminOutcome compress(const QString& dbFile, const QString& fbzPath, ExistingBackup existing,
                      const CompressionProgress& progress, const BlockFilter& filter) {
  if (!QFileInfo(dbFile).isFile()) return failure(msg::kSourceMissing, dbFile);
  QString why;
  if (existing == ExistingBackup::Refuse && QFileInfo::exists(fbzPath))
    return failure(msg::kBackupFailed, QStringLiteral("文件已经存在：%1").arg(fbzPath));
  if (!ensureParent(fbzPath, &why)) return failure(msg::kBackupFailed, why);
  if (!CompressFile(dbFile, fbzPath, &why, progress, filter))
    return failure(msg::kBackupFailed, why);
  return success(msg::kBackupDone, fbzPath);
}

// A file name in `dir` that does not exist yet, made from `stem` and `suffix`.
QString freshName(const QString& dir, const QString& stem, const QString& suffix) {
  QString path = dir + stem + suffix;
  for (int i = 2; QFileInfo::exists(path); ++i)
    path = dir + stem + QStringLiteral("-%1").arg(i) + suffix;
  return path;
}

QString temporaryName(const QString& dir, const QString& name, const QString& what) {
  return freshName(dir,
                   QStringLiteral(".%1-%2-%3").arg(what, name).arg(
                       QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')),
                   QStringLiteral(".tmp"));
}

// Removes the temporary files of a restore whatever the way out.
struct TemporaryFiles {
  QStringList paths;
  ~TemporaryFiles() {
    for (const QString& p : paths) QFile::remove(p);
  }
};

bool copyFile(const QString& from, const QString& to, QString* why) {
  QFile in(from);
  if (!in.copy(to)) {
    *why = QStringLiteral("复制文件失败（%1 → %2）：%3").arg(from, to, in.errorString());
    return false;
  }
  // The copy must be writable by its owner (the embedded engine opens it
  // for writing), whatever the source's permissions.
  QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadGroup | QFileDevice::WriteGroup);
  return true;
}

}  // namespace

namespace detail {

void ClearBackupState(char* data, qint64 offset, qint64 length) {
  // Only the block holding the whole start of the file is looked at.
  if (offset != 0 || length < kHeaderFlagsOffset + 2 || data[0] != kHeaderPageType) return;
  const quint16 flags = qFromLittleEndian<quint16>(data + kHeaderFlagsOffset);
  qToLittleEndian<quint16>(quint16(flags & ~kBackupStateMask), data + kHeaderFlagsOffset);
}

}  // namespace detail

AdminOutcome BackupClosedFile(const QString& dbFile, const QString& fbzPath,
                              ExistingBackup existing, const CompressionProgress& progress) {
  return compress(dbFile, fbzPath, existing, progress, {});
}

AdminOutcome BackupUnderLock(db::Connection& conn, const QString& dbFile, const QString& fbzPath,
                             ExistingBackup existing, const CompressionProgress& progress) {
  if (!QFileInfo(dbFile).isFile()) return failure(msg::kSourceMissing, dbFile);
  try {
    conn.executeImmediate(QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
  } catch (const db::DbError& e) {
    return failure(msg::kBackupFailed, e.text());
  }
  AdminOutcome outcome = compress(dbFile, fbzPath, existing, progress, detail::ClearBackupState);
  try {
    conn.executeImmediate(QStringLiteral("ALTER DATABASE END BACKUP"));
  } catch (const db::DbError& e) {
    // The backup itself is sound; the database stays in backup state until
    // the next END BACKUP, which the operator must know.
    if (outcome.ok) outcome.detail = e.text();
  }
  return outcome;
}

AdminOutcome BackupAccountSet(const QString& appDir, const QString& curDbName,
                              const QString& fbzPath, ExistingBackup existing,
                              db::Connection* holding, const CompressionProgress& progress) {
  const QString dbFile = AppPaths(appDir).accountSetPath(curDbName);
  return holding ? BackupUnderLock(*holding, dbFile, fbzPath, existing, progress)
                 : BackupClosedFile(dbFile, fbzPath, existing, progress);
}

QString MenuBackupPath(const QString& chosen) {
  // A name chosen with the dialog's own extension is taken as it is (the
  // rule below would make "x.fbz" into "x.fbz.fbz").
  if (chosen.endsWith(QLatin1String(".fbz"), Qt::CaseInsensitive)) return chosen;
  QString name = chosen;
  if (!name.toLower().contains(QLatin1String(".fdb"))) name += QStringLiteral(".FDB");
  return name.left(name.size() - 4) + QStringLiteral(".fbz");
}

ExitBackupTarget ExitBackupPath(const QString& appDir, const QString& autoDir,
                                const QDateTime& now) {
  const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd hh_mm_ss")) + QStringLiteral(".fbz");
  if (autoDir.trimmed().isEmpty()) return {AppPaths(appDir).backupDir() + stamp, {}};
  const QFileInfo dir(autoDir.trimmed());
  if (!dir.isDir()) return {{}, msg::kExitDirMissing};
  QString path = dir.absoluteFilePath();
  if (!path.endsWith(u'/')) path += u'/';
  return {path + stamp, {}};
}

bool IsAccountSetFile(const QString& path, QString* why) {
  static const QStringList kTables = {
      QStringLiteral("ZLUSERINFO"), QStringLiteral("ZLSPINFO"),  QStringLiteral("ZLCUSTOM"),
      QStringLiteral("BUSBILL"),    QStringLiteral("BUSBILL_2"), QStringLiteral("STOCKINFO")};
  try {
    db::initEnvironment();
    db::ConnectParams p;
    p.database = path;
    auto conn = db::Connection::attach(p);
    db::TxOptions ro = conn->defaultTxOptions();
    ro.readOnly = true;
    db::Transaction tx(*conn, ro);
    QStringList missing;
    for (const QString& table : kTables) {
      const db::Value n = tx.scalar(
          QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
          {table});
      if (std::get<std::int64_t>(n) == 0) missing << table;
    }
    tx.rollback();
    if (!missing.isEmpty()) {
      if (why) *why = QStringLiteral("不是账套文件，缺少表：%1").arg(missing.join(u','));
      return false;
    }
    return true;
  } catch (const db::DbError& e) {
    if (why) *why = QStringLiteral("不是可以打开的数据库：%1").arg(e.text());
    return false;
  }
}

bool IsDatabaseInUse(const QString& dbFile, QString* why) {
  try {
    db::initEnvironment();
    db::ConnectParams p;
    p.database = dbFile;
    auto conn = db::Connection::attach(p);
    return false;
  } catch (const db::DbError& e) {
    if (why) *why = e.text();
    return true;
  }
}

AdminOutcome RestoreAccountSet(const QString& appDir, const QString& curDbName,
                               const QString& source, const CompressionProgress& progress) {
  if (!QFileInfo(source).isFile()) return failure(msg::kRestoreSourceMissing, source);
  const AppPaths paths(appDir);
  const QString target = paths.accountSetPath(curDbName);
  TemporaryFiles temps;
  const QString unpacked = temporaryName(paths.dataDir(), curDbName, QStringLiteral("restore"));
  temps.paths << unpacked;
  QString why;
  if (source.endsWith(QLatin1String(".fbz"), Qt::CaseInsensitive)) {
    if (!DecompressFile(source, unpacked, &why, progress)) return failure(msg::kRestoreFailed, why);
  } else if (!copyFile(source, unpacked, &why)) {
    return failure(msg::kRestoreFailed, why);
  }
  // Opening a database changes its header: the check runs on a copy so that
  // the restored file is exactly the backed-up one.
  const QString check = temporaryName(paths.dataDir(), curDbName, QStringLiteral("check"));
  temps.paths << check;
  if (!copyFile(unpacked, check, &why)) return failure(msg::kRestoreFailed, why);
  if (!IsAccountSetFile(check, &why)) return failure(msg::kRestoreFailed, why);
  QFile::remove(check);

  // The file replaced is kept first: only then is the new one renamed over
  // it, which either happens whole or not at all.
  QString kept;
  if (QFileInfo::exists(target)) {
    if (!QDir().mkpath(paths.backupDir()))
      return failure(msg::kRestoreReplaceFailed,
                     QStringLiteral("无法建立目录：%1").arg(paths.backupDir()));
    kept = freshName(paths.backupDir(),
                     curDbName + QDateTime::currentDateTime().toString(
                                     QStringLiteral("-yyyyMMdd-hhmmss")) +
                         QStringLiteral("-恢复前"),
                     QStringLiteral(".FDB"));
    if (!copyFile(target, kept, &why)) return failure(msg::kRestoreReplaceFailed, why);
  }
  if (std::rename(QFile::encodeName(unpacked).constData(), QFile::encodeName(target).constData()) !=
      0) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    if (!kept.isEmpty()) QFile::remove(kept);
    return failure(msg::kRestoreReplaceFailed,
                   QStringLiteral("无法替换账套文件 %1：%2").arg(target, reason));
  }
  temps.paths.removeAll(unpacked);
  return success(msg::kRestoreDone, kept);
}

}  // namespace qm::admin
