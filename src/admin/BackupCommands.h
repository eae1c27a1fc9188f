#pragma once
// The menu items "备份当前账套" and "恢复旧的账套" and the backup of "备份退出",
// over the engine's backups (engine/admin/Backup.h, ServerBackup.h): the
// same functions quillmar-cli uses.

#include <QString>
#include <functional>

namespace qm::data {
class Tdm;
}

namespace qm::ui {

struct RunContext;

// "备份当前账套": local mode asks for the file and backs the closed account
// set up; network mode asks the server ("bak", administrator only); cloud
// mode does nothing.
void MenuBackup(data::Tdm& dm, const QString& appDir);

// "恢复旧的账套" (local mode only).
void MenuRestore(data::Tdm& dm, const QString& appDir);

// "备份退出": the program is ending. Local mode closes the account set and
// backs it up into Backup/ or AutoDir; network mode asks the server;
// cloud mode downloads the backup into AutoDir. Every outcome is told to
// the operator; `progress`(done, total) moves the exit dialog's bar.
void ExitBackup(const RunContext& ctx, const std::function<void(qint64, qint64)>& progress);

}  // namespace qm::ui
