#pragma once
// The program's start, step by step: the single-instance lock, the
// application set-up, the small-screen warning, the program folder (with
// the first-run account set), the account-set chooser, the connection to
// the chosen account set, and what follows it. Each step is a function of
// its own, so that tests drive them with a message recorder and no step
// needs a running event loop except the last.
//
// runProgram() is the whole chain. After the chooser the chain goes on in
// runAfterChoice(): the connection, the data module, the login and the main
// window.

#include <QLockFile>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "app/ModeServices.h"
#include "engine/common/SysSet.h"

class QApplication;
class QWidget;

namespace qm::ui {

class TfrmSelectDB;

inline constexpr const char* kSingleInstanceName = "TrovexApp";
inline const QString kDemoAccountSetName = QStringLiteral("演示账套");
inline const QString kDemoAccountSetNote = QStringLiteral("演示用账套，可随意练习");
// Months of business the first run puts into "演示账套". The environment
// variable QUILLMAR_DEMO_MONTHS (a whole number, 0 = an empty account set)
// overrides it: the test fixtures start with an empty one.
inline constexpr int kDemoMonths = 6;
int firstRunDemoMonths();

// One running copy per machine and user: a lock file named after `name` in
// `dir` (the user's run-time folder, userRuntimeDir(), when empty; never the
// temporary folder, so that TMPDIR plays no part). The folder must be the
// user's own (ensurePrivateDir); when it is not, tryLock() fails and error()
// says why. The lock of a copy that died is taken over.
class SingleInstanceLock {
 public:
  explicit SingleInstanceLock(const QString& name = QString::fromLatin1(kSingleInstanceName),
                              const QString& dir = {});
  // Takes the lock without waiting; false when another copy holds it or the
  // folder cannot be used (then error() is not empty).
  bool tryLock();
  void unlock();
  bool isLocked() const { return lock_ && lock_->isLocked(); }
  const QString& path() const { return path_; }
  // Why the lock's folder cannot be used; empty when it can.
  const QString& error() const { return error_; }

 private:
  QString path_;
  QString error_;
  std::unique_ptr<QLockFile> lock_;
};

// Narrower than 1024 or lower than 768 pixels.
bool isSmallScreen(const QSize& screenSize);
// Shows the small-screen advice when the screen is small; true when shown.
bool warnIfSmallScreen(const QSize& screenSize);

// What the steps after the program folder share.
struct StartContext {
  QString appDir;  // ends in "/"
  Settings settings;
};

// The program folder: AppDir (--appdir, QUILLMAR_HOME, …), the Firebird
// environment, the settings (SysSet.ini, written with the first-run values
// when missing) and the folder's files. At the first run (no catalogue
// yet) the catalogue and the template are made and the demo account set
// "演示账套" is registered and filled with firstRunDemoMonths() of business
// (engine/demo), with the progress window. nullopt, after an error message, when the
// folder cannot be used.
std::optional<StartContext> prepareRun(const QString& appDirOption);

// The chooser, modal. nullopt when the program is to end (the chooser could
// not open, or the operator did not enter). `prepare` sees the chooser
// before it runs (tests drive it from there).
std::optional<AccountSetChoice> chooseAccountSet(
    const StartContext& ctx, const ModeServices& services,
    const std::function<void(TfrmSelectDB&)>& prepare = {});

// Connects to the chosen account set in its mode with the progress window.
// A failure shows ShowError with the text, then the settings dialog of the
// mode, and gives nullopt: the program ends.
std::optional<AccountSetConnections> connectChosenAccountSet(const StartContext& ctx,
                                                             const AccountSetChoice& choice,
                                                             const ModeServices& services);

// The steps after the chooser, ending in the application's event loop;
// returns the exit code. Connects, creates the data module, logs in and
// shows the main window until it closes. `restart` tells whether the
// operator chose "重启软件".
int runAfterChoice(QApplication& app, const StartContext& ctx, const AccountSetChoice& choice,
                   const ModeServices& services, bool* restart = nullptr);

// "--check-install": the program folder and the chooser as a start makes
// them, then "chooser: <title>" and "help: <path of the guide>" on standard
// output; 0 when both were found. Needs no lock: nothing is kept open.
int checkInstall(const QString& appDirOption);

// The whole chain; the exit code of the process.
int runProgram(QApplication& app, const QStringList& arguments);

}  // namespace qm::ui
