/*
 * Carries out the backup and restore commands by connection mode, calling the engine's admin
 * functions and reporting each outcome in a message box. In local mode, the menu backup and
 * restore run inside withAccountSetClosed, which closes the account set and reopens it from a
 * destructor, so it reopens even when the work throws. The exit backup closes the account set and
 * leaves it closed. Network mode asks the server through serverBackup, and only the exit backup
 * handles cloud mode, by downloading. keepResponsive and the step lambda are progress callbacks
 * that always return true.
 */
#include "admin/BackupCommands.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "forms/base/PageHost.h"
#include "engine/admin/Backup.h"
#include "engine/admin/ServerBackup.h"
#include "engine/common/AppPaths.h"
#include "engine/data/Connect.h"
#include "engine/data/Tdm.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

using admin::AdminOutcome;
namespace msg = admin::msg;

// Keeps the window painted between blocks of a long step.
bool keepResponsive(qint64, qint64) {
  // User input is excluded, so repaints happen but clicks and keys are not acted on while a step
  // runs.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return true;
}

// A success with an empty detail shows only the message; any other outcome shows the combined
// text(), as information or as an error.
void showOutcome(const AdminOutcome& o) {
  if (o.ok)
    ShowInfo(o.detail.isEmpty() ? o.message : o.text());
  else
    ShowError(o.text());
}

// Network mode: the server backs the account set up ("bak").
void serverBackup(data::Tdm& dm) {
  // Non-administrators get an information message and no request is sent.
  if (!dm.isAdministrator()) return ShowInfo(msg::kAdminOnly);
  try {
    const data::ServiceEndpoint at =
        data::accountSetServiceEndpoint(dm.connectionMode(), dm.settings(), QString());
    ProgressScope progress(admin::kProgressBackingUp);
    // The server's reply is shown unchanged as information.
    const QString reply = admin::RequestServerBackup(at, dm.CurDBName());
    ShowInfo(reply);
  } catch (const std::exception& e) {
    // A connection error is shown as a plain message with its text.
    ShowInfo(QString::fromUtf8(e.what()));
  }
}

// The account set closed around `work`, and open again in every case.
template <class Work>
void withAccountSetClosed(data::Tdm& dm, Work&& work) {
  // The account set is closed before the guard exists, so a throw from closeAccountSet skips the
  // reopen.
  dm.closeAccountSet();
  struct Reopen {
    data::Tdm& dm;
    ~Reopen() {
      try {
        // Errors are caught inside the destructor, because an exception leaving it while another
        // is unwinding would end the program.
        dm.reopenAccountSet();
      } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
      }
    }
  } reopen{dm};
  work();
}

}  // namespace

void MenuBackup(data::Tdm& dm, const QString& appDir) {
  switch (dm.connectionMode()) {
    case ConnectionMode::Cloud:
      // Cloud mode returns without any message.
      return;
    case ConnectionMode::Network:
      return serverBackup(dm);
    case ConnectionMode::Local:
      break;
  }
  const AppPaths paths(appDir);
  const QString dbFile = paths.accountSetPath(dm.CurDBName());
  // The source file is checked before the operator is asked for a target, so a missing account set
  // never opens the save dialog.
  if (!QFileInfo(dbFile).isFile()) return ShowError(msg::kSourceMissing);
  const QString chosen = messenger().saveFileName(QStringLiteral("备份当前帐套"), paths.backupDir(),
                                                  QStringLiteral("备份文件 (*.fbz)"));
  if (chosen.isEmpty()) return;
  const QString target = admin::MenuBackupPath(chosen);
  AdminOutcome outcome;
  withAccountSetClosed(dm, [&] {
    ProgressScope progress(admin::kProgressBackingUp);
    // Replace overwrites a file of the same name, unlike the exit backup, which uses Refuse.
    outcome = admin::BackupAccountSet(appDir, dm.CurDBName(), target,
                                      admin::ExistingBackup::Replace, nullptr, keepResponsive);
  });
  showOutcome(outcome);
}

void MenuRestore(data::Tdm& dm, const QString& appDir) {
  if (dm.connectionMode() != ConnectionMode::Local) return ShowWarning(msg::kNetworkRestore);
  const AppPaths paths(appDir);
  const QString chosen =
      messenger().openFileName(QStringLiteral("恢复当前帐套文件"), paths.backupDir(),
                               QStringLiteral("帐套文件 (*.fdb *.fbz *.FDB *.FBZ)"));
  if (!chosen.isEmpty()) {
    AdminOutcome outcome;
    withAccountSetClosed(dm, [&] {
      ProgressScope progress(QStringLiteral("正在恢复账套...请不要执行任何操作"));
      outcome = admin::RestoreAccountSet(appDir, dm.CurDBName(), chosen, keepResponsive);
    });
    // On success, appends where the previous account set file was saved, on a new line only if a
    // detail already exists.
    if (outcome.ok && !outcome.path.isEmpty())
      outcome.detail += (outcome.detail.isEmpty() ? QString() : QStringLiteral("\n")) +
                        QStringLiteral("原账套文件已保存为：") + outcome.path;
    showOutcome(outcome);
  }
  // Outside the if, so the log entry is written even when the operator cancels the file dialog.
  dm.WriteLog(msg::kRestoreLog);
}

void ExitBackup(const RunContext& ctx, const std::function<void(qint64, qint64)>& progress) {
  data::Tdm* dm = ctx.dm;
  if (!dm) return;
  // Adapts the optional void progress callback to the bool-returning form the engine calls;
  // without a callback it only returns true.
  const auto step = [&progress](qint64 done, qint64 total) {
    if (progress) progress(done, total);
    return true;
  };
  switch (ctx.mode) {
    case ConnectionMode::Network:
      return serverBackup(*dm);
    case ConnectionMode::Cloud: {
      if (!dm->isAdministrator()) return ShowInfo(msg::kAdminOnly);
      // The directory must exist and be non-blank after trimming; otherwise nothing is downloaded.
      if (!QFileInfo(ctx.settings.AutoDir.trimmed()).isDir() ||
          ctx.settings.AutoDir.trimmed().isEmpty())
        return ShowInfo(admin::kCloudDirMissing);
      try {
        const data::ServiceEndpoint at =
            data::accountSetServiceEndpoint(ctx.mode, ctx.settings, ctx.settings.UKEY.trimmed());
        const AdminOutcome o = admin::DownloadServerBackup(
            at, ctx.curDbName, admin::CloudBackupPath(ctx.settings.AutoDir, ctx.curDbName), step);
        if (o.ok)
          ShowInfo(o.message);
        else
          ShowError(o.text());
      } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
      }
      return;
    }
    case ConnectionMode::Local:
      break;
  }
  const admin::ExitBackupTarget target = admin::ExitBackupPath(ctx.appDir, ctx.settings.AutoDir);
  // An empty path means no usable target was found, and the problem text explains why.
  if (target.path.isEmpty()) return ShowInfo(target.problem);
  // The program is ending: the account set is closed for a consistent copy
  // and stays closed.
  dm->closeAccountSet();
  // Refuse keeps an existing file. That case is reported as a warning through targetRefused, and
  // other failures as errors.
  const AdminOutcome o = admin::BackupAccountSet(ctx.appDir, ctx.curDbName, target.path,
                                                 admin::ExistingBackup::Refuse, nullptr, step);
  // The backup's name taken (or not a backup's): the copy step failed;
  // anything later is a failed compression.
  if (o.ok)
    ShowInfo(msg::kExitBackupDone + o.path);
  else if (o.targetRefused)
    ShowWarning(msg::kExitBackupFailed + u'\n' + o.detail);
  else
    ShowError(o.text());
}

}  // namespace qm::ui
