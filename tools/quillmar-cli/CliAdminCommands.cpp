// backup and restore of an account set of the program folder, for scheduled
// backups: the same engine functions and checks as the menu items.

#include <QFileInfo>

#include "CliCommands.h"
#include "engine/admin/Backup.h"
#include "engine/common/AppPaths.h"
#include "engine/common/Termination.h"
#include "engine/data/OperationLog.h"
#include "engine/db/Database.h"

namespace qm::cli {

namespace {

// Long file work stops when the tool is asked to end (its temporary files
// go with it).
bool untilAskedToEnd(qint64, qint64) { return !terminationRequested(); }

QString checkedName(const QString& name) {
  QString why;
  if (!IsValidAccountSetName(name.trimmed(), &why)) throw CliError{why};
  return name.trimmed();
}

// backup --verify FILE: the check a restore makes, without restoring.
int cmdVerifyBackup(Context& ctx, const QString& file) {
  const admin::AdminOutcome outcome =
      admin::VerifyAccountSetBackup(QFileInfo(file).absoluteFilePath(), untilAskedToEnd);
  if (!outcome.ok) throw CliError{outcome.text()};
  ctx.out << outcome.message << '\n';
  return kOk;
}

int cmdBackup(Context& ctx, const QStringList& args) {
  if (args[0] == QLatin1String("--verify")) return cmdVerifyBackup(ctx, args[1]);
  const QString name = checkedName(args[0]);
  QString target = args[1];
  if (!target.endsWith(QLatin1String(".fbz"), Qt::CaseInsensitive))
    throw CliError{QStringLiteral("备份文件名须以 .fbz 结尾：%1").arg(target), kUsage};
  target = QFileInfo(target).absoluteFilePath();
  const QString dbFile = AppPaths(ctx.appDir).accountSetPath(name);
  if (!QFileInfo(dbFile).isFile()) throw CliError{admin::msg::kSourceMissing + u'\n' + dbFile};
  // The attachment keeps everyone else out and the backup lock keeps the
  // file still while it is read. A program that has the account set open
  // makes the attachment fail: the backup then waits for another time.
  std::unique_ptr<db::Connection> conn;
  try {
    conn = openAccountSetConnection(ctx, name);
  } catch (const db::DbError& e) {
    throw CliError{admin::msg::kBackupFailed + QStringLiteral("\n账套正在使用中或不能打开：") +
                   e.text()};
  }
  const admin::AdminOutcome outcome = admin::BackupAccountSet(
      ctx.appDir, name, target, admin::ExistingBackup::Replace, conn.get(), untilAskedToEnd);
  if (!outcome.ok) throw CliError{outcome.text()};
  ctx.out << outcome.message << ' ' << outcome.path << '\n';
  if (!outcome.detail.isEmpty()) ctx.err << outcome.detail << '\n';
  return kOk;
}

int cmdRestore(Context& ctx, const QStringList& args) {
  const QString name = checkedName(args[0]);
  const QString dbFile = AppPaths(ctx.appDir).accountSetPath(name);
  if (!QFileInfo(dbFile).isFile())
    throw CliError{QStringLiteral("账套文件不存在：%1").arg(dbFile)};
  // The restore keeps every other program out itself, and refuses while
  // one has the account set open.
  const admin::AdminOutcome outcome =
      admin::RestoreAccountSet(ctx.appDir, name, QFileInfo(args[1]).absoluteFilePath(),
                               untilAskedToEnd);
  if (!outcome.ok) throw CliError{outcome.text()};
  try {
    auto conn = openAccountSetConnection(ctx, name);
    data::WriteLog(*conn, QStringLiteral("quillmar-cli"), admin::msg::kRestoreLog);
  } catch (const db::DbError&) {
    // the log never stops an operation
  }
  ctx.out << outcome.message << '\n';
  if (!outcome.detail.isEmpty()) ctx.out << outcome.detail << '\n';
  if (!outcome.path.isEmpty())
    ctx.out << QStringLiteral("原账套文件已保存为 / the replaced file is kept as: ") << outcome.path
            << '\n';
  return kOk;
}

}  // namespace

void registerAdminCommands() {
  registerCommand({QStringLiteral("backup"), QStringLiteral("NAME FILE.fbz | --verify FILE.fbz"),
                   QStringLiteral("把账套 NAME 备份到 FILE.fbz（账套正被程序使用时失败）；--verify "
                                  "检查备份文件能否恢复\n"
                                  "      backs account set NAME up into FILE.fbz (fails while "
                                  "the program has it open); --verify checks that a backup "
                                  "restores"),
                   [](Context& ctx, const QStringList& a) {
                     requireArgs(a, 2, 2,
                                 Command{QStringLiteral("backup"), QStringLiteral("NAME FILE.fbz"),
                                         {}, {}});
                     return cmdBackup(ctx, a);
                   }});
  registerCommand({QStringLiteral("restore"), QStringLiteral("NAME FILE"),
                   QStringLiteral("用 FILE（.fbz 备份或 .fdb 数据库）恢复账套 NAME，原文件保存在 "
                                  "Backup/\n      restores account set NAME from FILE (.fbz or "
                                  ".fdb); the replaced file is kept in Backup/"),
                   [](Context& ctx, const QStringList& a) {
                     requireArgs(a, 2, 2,
                                 Command{QStringLiteral("restore"), QStringLiteral("NAME FILE"),
                                         {}, {}});
                     return cmdRestore(ctx, a);
                   }});
}

}  // namespace qm::cli
