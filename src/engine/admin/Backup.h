#pragma once
// Backups of an account set (".fbz": the backup-file form of
// common/Compression.h) and their restore, shared by the windows, the exit
// dialog, quillmar-cli and the account-set service of a server.
//
// A backup is always taken of a file that nothing writes while it is read:
// either a file no attachment holds (the program closes its own connection
// first), or a file held open under Firebird's backup lock (ALTER DATABASE
// BEGIN BACKUP … END BACKUP: the engine then writes changes to a separate
// delta file). The backup is compressed straight from the source; no plain
// copy is ever written beside it.
//
// A restore never destroys the only good copy: the chosen file is unpacked
// (or copied) into a temporary file of the data folder, checked to be an
// account set, and only then put in place by an atomic rename; the file it
// replaces is kept in Backup/ under a time-stamped name.

#include <QDateTime>
#include <QString>
#include <functional>

#include "engine/common/Compression.h"

namespace qm::db {
class Connection;
}

namespace qm::admin {

// The system's own words for the operator.
namespace msg {
inline const QString kSourceMissing = QStringLiteral("源数据文件已经不存在，备份数据失败");
inline const QString kBackupDone = QStringLiteral("已成功备份当前账套。");
inline const QString kBackupFailed = QStringLiteral("备份失败。");
inline const QString kExitDirMissing =
    QStringLiteral("指定的备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。");
inline const QString kExitBackupFailed = QStringLiteral("本次备份不成功，请在系统管理页面手工备份数据。");
inline const QString kExitBackupDone = QStringLiteral("数据已成功备份至：");
inline const QString kRestoreSourceMissing = QStringLiteral("源文件不存在。");
inline const QString kRestoreFailed = QStringLiteral("恢复失败。");
inline const QString kRestoreDone = QStringLiteral("数据恢复成功，请重新启动本软件。");
inline const QString kRestoreReplaceFailed =
    QStringLiteral("数据恢复失败，可能数据文件已经被占用，请稍后再试。");
inline const QString kAdminOnly = QStringLiteral("请使用admin管理员帐号备份。");
inline const QString kNetworkRestore =
    QStringLiteral("提示：网络版请在服务器端的帐套管理程序中恢复帐套信息。");
inline const QString kRestoreLog = QStringLiteral("执行账套恢复操作");
}  // namespace msg

// What an operation did: `message` is the operator's message (one of msg::),
// `detail` the technical reason of a failure (empty on success), `path` the
// file written (backup) or the copy kept of the replaced file (restore).
struct AdminOutcome {
  bool ok = false;
  QString message;
  QString detail;
  QString path;
  // A backup that failed at its target (a link, a file of that name that
  // is not a backup, an existing name when none may be replaced) before
  // anything was read or written.
  bool targetRefused = false;
  // The message with the reason on a second line, for message boxes and
  // standard error.
  QString text() const { return detail.isEmpty() ? message : message + u'\n' + detail; }
};

enum class ExistingBackup { Replace, Refuse };

// Writes the backup of `dbFile`, which no attachment may hold open, to
// `fbzPath`. Replace: an existing backup of that name is replaced only once
// the new one is complete; Refuse: an existing file fails the backup.
// A database too large for the format's 4-byte length is refused.
AdminOutcome BackupClosedFile(const QString& dbFile, const QString& fbzPath, ExistingBackup existing,
                              const CompressionProgress& progress = {});

// The same for a database that `conn` (attached to `dbFile`, embedded or
// through the server holding it) keeps open: the file is read under
// Firebird's backup lock, and the copy's header is marked as a normal
// database again (as `nbackup -F` does), so that it opens on its own.
AdminOutcome BackupUnderLock(db::Connection& conn, const QString& dbFile, const QString& fbzPath,
                             ExistingBackup existing, const CompressionProgress& progress = {});

// Backs up account set `curDbName` of the program folder into `fbzPath`.
// `holding`: the connection that keeps the file open (the backup is then
// read under the backup lock), or null when no attachment holds it.
AdminOutcome BackupAccountSet(const QString& appDir, const QString& curDbName,
                              const QString& fbzPath, ExistingBackup existing,
                              db::Connection* holding, const CompressionProgress& progress = {});

// The menu backup's name for the chosen file: a name ending in ".fbz" as it
// is; otherwise a name without ".fdb" gets ".FDB", then the last four
// characters give way to ".fbz".
QString MenuBackupPath(const QString& chosen);

// The exit backup's file: Backup/ (or the AutoDir setting when set) +
// the time as "yyyy-MM-dd hh_mm_ss" + ".fbz". Empty path and a message when
// AutoDir names a folder that does not exist.
struct ExitBackupTarget {
  QString path;
  QString problem;
};
ExitBackupTarget ExitBackupPath(const QString& appDir, const QString& autoDir,
                                const QDateTime& now = QDateTime::currentDateTime());

// Restores account set `curDbName` of the program folder from `source`
// (".fbz" backup or ".fdb" database, any letter case). The caller closes
// its own attachments first; the restore then holds the account set's file
// lock until the new file is in place, so that no other program can open it
// meanwhile, and refuses (kRestoreReplaceFailed) while another program has
// it open. An account set that does not open at all (damaged) is replaced,
// and the outcome's detail says so. The new file
// must hold the account set's schema (data::accountSetSchemaFaults) and is
// opened without its database triggers. On failure the account set is left
// as it was and no temporary file remains.
AdminOutcome RestoreAccountSet(const QString& appDir, const QString& curDbName,
                               const QString& source, const CompressionProgress& progress = {});

// Checks a backup file as a restore would take it: the stream is complete
// and unpacks (into a temporary file in the system's temporary folder,
// removed afterwards) to a database that opens, without its database
// triggers, and holds the account set's schema. ok with
// "备份文件完好：" + file, or "备份文件不能使用：" + file and the reason.
AdminOutcome VerifyAccountSetBackup(const QString& fbzPath,
                                    const CompressionProgress& progress = {});

// True when `path` opens as a database (without its database triggers) and
// holds the schema of an account set; `why` gets the reason otherwise. The
// file is opened, so its header changes: check a copy when the bytes
// matter.
bool IsAccountSetFile(const QString& path, QString* why = nullptr);

// Whether another program (its embedded engine, or a server) holds the
// database file open; the file is not opened as a database, so a damaged
// file is simply not in use.
bool IsDatabaseInUse(const QString& dbFile, QString* why = nullptr);

namespace detail {
// Clears the backup-state bits of a database header page if the block holds
// the start of the file; other bytes stay as they are.
void ClearBackupState(char* data, qint64 offset, qint64 length);
}  // namespace detail

}  // namespace qm::admin
