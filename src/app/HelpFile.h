#pragma once
// The operating guide shipped with the program (docs/help/index.html),
// opened in the web browser by "操作说明".
//
// Where it is found: share/quillmar/docs/help/ beside the program's bin
// folder (an installed program), docs/help/ beside the program file or beside one of
// the folders above it (an installed program keeps docs/ beside itself; a
// build folder inside the source tree finds the tree's docs/), and at last
// the source tree this program was built from.

#include <QString>
#include <QStringList>

namespace qm::ui {

// The guide's index.html; empty when it cannot be found.
QString helpIndexPath();
// Opens the guide in the browser. A guide that cannot be found or opened
// is reported with ShowWarning; false then.
bool openHelp();

namespace detail {
// The first docs/help/index.html found in each folder of `startDirs` or the
// folders above it (at most `levels` up).
QString findHelpIndex(const QStringList& startDirs, int levels = 4);
}  // namespace detail

}  // namespace qm::ui
