#include "engine/admin/Backup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include "engine/common/AppPaths.h"
#include "engine/common/SafeFile.h"
#include "engine/data/BackupState.h"
#include "engine/data/Introspection.h"
#include "engine/db/Database.h"
#include "engine/db/ForeignFiles.h"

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
  // Never through a link, and never over a file that is not a backup.
  const ExistingFile replace =
      existing == ExistingBackup::Refuse ? ExistingFile::Refuse : ExistingFile::ReplaceBackup;
  if (const QString problem = DestinationProblem(fbzPath, replace); !problem.isEmpty()) {
    AdminOutcome refused = failure(msg::kBackupFailed, problem);
    refused.targetRefused = true;
    return refused;
  }
  if (!ensureParent(fbzPath, &why)) return failure(msg::kBackupFailed, why);
  if (!CompressFile(dbFile, fbzPath, &why, progress, filter, replace))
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

// The copy has the account sets' mode whatever the source's permissions
// (the embedded engine opens it for writing).
bool copyFile(const QString& from, const QString& to, QString* why) {
  return CopyDataFile(from, to, why);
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

namespace {

// One backup lock per database file in this process: backups of the same
// account set (two downloads at once) wait for each other instead of
// meeting in the engine's backup state.
std::shared_ptr<std::mutex> backupLockOf(const QString& dbFile) {
  static std::mutex guard;
  static std::map<QString, std::weak_ptr<std::mutex>> locks;
  const std::lock_guard<std::mutex> hold(guard);
  const QString key = QFileInfo(dbFile).absoluteFilePath();
  std::shared_ptr<std::mutex> lock = locks[key].lock();
  if (!lock) {
    lock = std::make_shared<std::mutex>();
    locks[key] = lock;
  }
  return lock;
}

}  // namespace

AdminOutcome BackupUnderLock(db::Connection& conn, const QString& dbFile, const QString& fbzPath,
                             ExistingBackup existing, const CompressionProgress& progress) {
  if (!QFileInfo(dbFile).isFile()) return failure(msg::kSourceMissing, dbFile);
  const std::shared_ptr<std::mutex> lock = backupLockOf(dbFile);
  const std::lock_guard<std::mutex> serialised(*lock);
  try {
    // No backup of this process holds the file now: a backup state found
    // here was left by one that ended without its END BACKUP (a crash).
    data::endLeftoverBackupState(conn);
    conn.executeImmediate(QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
  } catch (const db::DbError& e) {
    return failure(msg::kBackupFailed, data::backupStateProblem(e));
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
  try {
    db::initEnvironment();
    db::ConnectParams p;
    p.database = path;
    // A file of unknown origin: its database triggers must not run here.
    auto conn = db::attachWithoutTriggers(p);
    const QStringList faults = data::accountSetSchemaFaults(*conn);
    if (!faults.isEmpty()) {
      if (why) *why = QStringLiteral("不是本软件的账套文件：%1").arg(faults.join(QStringLiteral("；")));
      return false;
    }
    return true;
  } catch (const db::DbError& e) {
    if (why) *why = QStringLiteral("不是可以打开的数据库：%1").arg(e.text());
    return false;
  }
}

namespace {

const QString kInUse = QStringLiteral(
    "账套正在被另一个程序使用（本软件、quillmar-cli 或数据库服务器），不能恢复。");

// The account set taken away from every other program for the whole
// restore. The database engine keeps a file it has open under an exclusive
// lock of the whole file (flock), in the embedded engine of any program and
// in a server alike: holding that lock ourselves keeps every other program
// from opening the account set, fails at once while one has it open, and
// changes no byte of the file (an attachment would). It is held until the
// new file is in place.
class AccountSetHold {
 public:
  explicit AccountSetHold(const QString& target) {
    fd_ = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) return;  // no file to hold: nothing to keep out
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      inUse_ = errno == EWOULDBLOCK;
      if (!inUse_) problem_ = QString::fromLocal8Bit(std::strerror(errno));
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~AccountSetHold() {
    if (fd_ >= 0) ::close(fd_);  // the lock goes with it
  }
  AccountSetHold(const AccountSetHold&) = delete;
  AccountSetHold& operator=(const AccountSetHold&) = delete;
  bool inUse() const { return inUse_; }
  const QString& problem() const { return problem_; }

 private:
  int fd_ = -1;
  bool inUse_ = false;
  QString problem_;
};

// Why the file does not open as a database, empty when it does. Used on
// the kept copy of a replaced account set (opening changes the header).
QString damageOf(const QString& file) {
  try {
    db::initEnvironment();
    db::ConnectParams p;
    p.database = file;
    db::attachWithoutTriggers(p);
    return {};
  } catch (const db::DbError& e) {
    return e.text();
  }
}

}  // namespace

AdminOutcome VerifyAccountSetBackup(const QString& fbzPath, const CompressionProgress& progress) {
  const QString bad = QStringLiteral("备份文件不能使用：") + fbzPath;
  if (!QFileInfo(fbzPath).isFile()) return failure(bad, QStringLiteral("文件不存在。"));
  QTemporaryDir scratch;
  if (!scratch.isValid()) return failure(bad, scratch.errorString());
  const QString copy = scratch.filePath(QStringLiteral("check.fdb"));
  QString why;
  if (!DecompressFile(fbzPath, copy, &why, progress)) return failure(bad, why);
  if (!IsAccountSetFile(copy, &why)) return failure(bad, why);
  return success(QStringLiteral("备份文件完好：") + fbzPath, fbzPath);
}

bool IsDatabaseInUse(const QString& dbFile, QString* why) {
  const AccountSetHold hold(dbFile);
  if (hold.inUse() && why) *why = kInUse;
  return hold.inUse();
}

AdminOutcome RestoreAccountSet(const QString& appDir, const QString& curDbName,
                               const QString& source, const CompressionProgress& progress) {
  if (!QFileInfo(source).isFile()) return failure(msg::kRestoreSourceMissing, source);
  const AppPaths paths(appDir);
  const QString target = paths.accountSetPath(curDbName);
  const AccountSetHold hold(target);
  if (hold.inUse()) return failure(msg::kRestoreReplaceFailed, kInUse);
  if (!hold.problem().isEmpty()) return failure(msg::kRestoreReplaceFailed, hold.problem());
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
  AdminOutcome done = success(msg::kRestoreDone, kept);
  // An account set that did not open any more (damaged) is replaced like
  // any other; the operator learns what it was.
  if (!kept.isEmpty())
    if (const QString damage = damageOf(kept); !damage.isEmpty())
      done.detail = QStringLiteral("原账套文件已损坏，不能打开（%1），已用备份替换。").arg(damage);
  return done;
}

}  // namespace qm::admin
