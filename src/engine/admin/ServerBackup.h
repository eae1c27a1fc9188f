#pragma once
// The client side of the account-set service's backup commands (network and
// cloud mode):
//
//   "bak" + name  → one message line: the server backed the account set up
//                   into its own backup folder
//   "DBK" + name  → the length N of a backup file (".fbz"), then the file in
//                   blocks: the client sends the number of bytes received so
//                   far as a line, the service answers with the next
//                   min(N - received, kTransferBlockBytes) bytes; the client
//                   ends with "END"
//
// Both are answered only after the client proved who it is: SYSDBA with the
// server's password, or a database user with its own (common/ServiceAuth.h);
// a user is served only the account sets it may reach. Who may ask in the
// program (the administrator) is checked by the caller before anything is
// sent.

#include <QString>

#include "engine/admin/Backup.h"
#include "engine/data/Connect.h"

namespace qm::admin {

constexpr qint64 kTransferBlockBytes = 64 * 1024;

// Sends "bak" + `name` to the service at host:port, proves the secret and
// returns the service's reply line. Throws data::ConnectError with the
// network error text.
QString RequestServerBackup(const QString& host, int port, const QString& name,
                            const QString& secret, int timeoutMs = 600000);
// The same as the endpoint's user (data::accountSetServiceEndpoint).
QString RequestServerBackup(const data::ServiceEndpoint& at, const QString& name,
                            int timeoutMs = 600000);

// Downloads the backup of `name` through "DBK" into `target` (a ".fbz"
// file, written only when the whole backup arrived and checks as a complete
// backup file). `progress`(received, total) after every block; returning
// false cancels. On success the outcome's message is "数据已成功下载至："
// + target.
AdminOutcome DownloadServerBackup(const QString& host, int port, const QString& name,
                                  const QString& secret, const QString& target,
                                  const CompressionProgress& progress = {},
                                  int timeoutMs = 600000);
AdminOutcome DownloadServerBackup(const data::ServiceEndpoint& at, const QString& name,
                                  const QString& target, const CompressionProgress& progress = {},
                                  int timeoutMs = 600000);

inline const QString kDownloadDone = QStringLiteral("数据已成功下载至：");
inline const QString kCloudDirMissing =
    QStringLiteral("备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。");
inline const QString kProgressBackingUp = QStringLiteral("正在备份...请不要执行任何操作");

// The cloud exit backup's file: AutoDir + "DBK_" + name + "_Dbak" +
// yyyyMMddhhmmss + ".fbz".
QString CloudBackupPath(const QString& autoDir, const QString& curDbName,
                        const QDateTime& now = QDateTime::currentDateTime());

}  // namespace qm::admin
