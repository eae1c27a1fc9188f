#pragma once
// Folders of this user's own for run-time files: the single-instance lock and
// the embedded engine's lock files. A shared temporary folder such as /tmp is
// no place for them: another user of the machine could create the folder
// first (or a symbolic link in its place) and so make the program refuse to
// start, or make the engine write through the link into the user's files.

#include <QString>

namespace qm {

// Creates `path` (mode 0700) when it is missing, then checks that it is a real
// folder (not a symbolic link) owned by the current user with mode 0700.
// False, with the reason for the operator in `error`, otherwise; nothing is
// changed on a folder that fails the check.
bool ensurePrivateDir(const QString& path, QString* error = nullptr);

// The program's folder for run-time files: "quillmar" in $XDG_RUNTIME_DIR when
// that is set, else in the user's cache folder ($XDG_CACHE_HOME or ~/.cache),
// never in the temporary folder ($TMPDIR, /tmp). Created and checked with
// ensurePrivateDir; empty, with `error` set, when it cannot be used.
QString userRuntimeDir(QString* error = nullptr);

}  // namespace qm
