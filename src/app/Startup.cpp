#include "app/Startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <cstdio>

#include "ui/ErrorText.h"
#include "app/AccountSetMessages.h"
#include "app/Application.h"
#include "app/LoginFlow.h"
#include "app/MainContext.h"
#include "app/MainWindow.h"
#include "ui/Messages.h"
#include "app/SelectDB.h"
#include "engine/common/AppPaths.h"
#include "engine/data/AccountSets.h"
#include "engine/data/DatabaseFiles.h"
#include "engine/db/Database.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace qm::ui {

namespace {

// The lock belongs to the user: another user of the machine runs a copy of
// their own.
QString userTag() {
#ifdef Q_OS_UNIX
  return QString::number(::getuid());
#else
  QString user = qEnvironmentVariable("USERNAME");
  return user.isEmpty() ? QStringLiteral("user") : user;
#endif
}

}  // namespace

SingleInstanceLock::SingleInstanceLock(const QString& name, const QString& dir)
    : path_(QDir(dir.isEmpty() ? QDir::tempPath() : dir)
                .filePath(name + u'-' + userTag() + QStringLiteral(".lock"))),
      lock_(path_) {
  // Held for the whole run, however long: only a lock whose process is gone
  // is taken over.
  lock_.setStaleLockTime(0);
}

bool SingleInstanceLock::tryLock() { return lock_.isLocked() || lock_.tryLock(0); }

void SingleInstanceLock::unlock() { lock_.unlock(); }

bool isSmallScreen(const QSize& s) { return s.width() < 1024 || s.height() < 768; }

bool warnIfSmallScreen(const QSize& screenSize) {
  if (!isSmallScreen(screenSize)) return false;
  ShowInfo(
      QStringLiteral("您的显示器分辨率较小,为了软件显示效果更佳，建议使用高于该分辨率的显示器"));
  return true;
}

std::optional<StartContext> prepareRun(const QString& appDirOption) {
  QString error;
  const QString appDir = resolveAppDir(appDirOption, &error);
  if (appDir.isEmpty()) {
    ShowError(QStringLiteral("无法使用程序目录：") + error);
    return std::nullopt;
  }
  db::initEnvironment();

  StartContext ctx;
  ctx.appDir = AppPaths(appDir).appDir();
  // A file that cannot be written or read leaves the defaults: the program
  // still starts (local mode).
  ctx.settings = loadSettings(ctx.appDir, &error);

  const AppPaths paths(ctx.appDir);
  const bool firstRun = !QFileInfo::exists(paths.catalogPath());
  const bool missingFiles = firstRun || !QFileInfo::exists(paths.templatePath());
  {
    std::optional<ProgressScope> progress;
    // Building the template takes a few seconds.
    if (missingFiles) progress.emplace(QStringLiteral("正在建立账套模板，请稍后..."));
    if (!data::ensureProgramFolder(ctx.appDir, &error)) {
      progress.reset();
      ShowError(QStringLiteral("建立程序目录失败。") + error);
      return std::nullopt;
    }
    if (firstRun) {
      if (progress) progress->setText(QStringLiteral("正在建立演示账套，请稍后..."));
      const data::AccountSetResult r = data::createAccountSet(
          ctx.appDir, kDemoAccountSetName, kDemoAccountSetNote, ctx.settings.DefaultDBPassword);
      progress.reset();
      // Without the demo the chooser still opens; the operator can make one.
      if (!r.ok) showAccountSetResult(r);
    }
  }
  return ctx;
}

std::optional<AccountSetChoice> chooseAccountSet(
    const StartContext& ctx, const ModeServices& services,
    const std::function<void(TfrmSelectDB&)>& prepare) {
  std::unique_ptr<TfrmSelectDB> chooser = TfrmSelectDB::open(ctx.appDir, ctx.settings, services);
  if (!chooser) return std::nullopt;
  if (prepare) prepare(*chooser);
  chooser->exec();
  if (!chooser->CanLogin()) return std::nullopt;
  return chooser->choice();
}

std::optional<AccountSetConnections> connectChosenAccountSet(const StartContext& ctx,
                                                             const AccountSetChoice& choice,
                                                             const ModeServices& services) {
  try {
    ProgressFeed progress;
    return services.openAccountSet(ctx.appDir, ctx.settings, choice, progress.callback());
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    services.showSettingsDialog(choice.mode, nullptr, ctx.appDir);
    return std::nullopt;
  }
}

int runAfterChoice(QApplication& app, const StartContext& ctx, const AccountSetChoice& choice,
                   const ModeServices& services, bool* restart) {
  if (restart) *restart = false;
  std::optional<AccountSetConnections> connections = connectChosenAccountSet(ctx, choice, services);
  if (!connections) return 1;
  // The data module over the connections just opened, then the login.
  std::unique_ptr<data::Tdm> dm =
      createDataModule(ctx.appDir, choice.mode, choice.curDbName,
                       std::move(connections->accountSet), std::move(connections->catalogue));
  if (!dm) return 1;
  if (!runLogin(*dm)) return 0;

  int status = 0;
  {
    TfrmMain main(mainContextOf(*dm));
    main.showMaximized();
    status = app.exec();
    if (restart) *restart = main.restartRequested();
  }
  return status;
}

int runProgram(QApplication& app, const QStringList& arguments) {
  // Fonts and Qt's Chinese texts first, so that even the refusal of a second
  // copy reads well.
  setupApplication(app);

  SingleInstanceLock instance;
  if (!instance.tryLock()) {
    // Said on the terminal as well, for a start from a script.
    std::fprintf(stderr, "%s\n", "应用程序已经运行。");
    std::fflush(stderr);
    ShowInfo(QStringLiteral("应用程序已经运行。 "), kTitleInfo);
    return 0;
  }

  if (const QScreen* screen = QGuiApplication::primaryScreen()) warnIfSmallScreen(screen->size());

  QCommandLineParser parser;
  const QCommandLineOption appDirOption(
      QStringLiteral("appdir"), QStringLiteral("the program folder"), QStringLiteral("DIR"));
  parser.addOption(appDirOption);
  parser.parse(arguments);  // unknown arguments are no reason to refuse to start

  const std::optional<StartContext> ctx = prepareRun(parser.value(appDirOption));
  if (!ctx) return 1;

  const ModeServices services = ModeServices::program();
  const std::optional<AccountSetChoice> choice = chooseAccountSet(*ctx, services);
  if (!choice) return 0;
  bool restart = false;
  const int status = runAfterChoice(app, *ctx, *choice, services, &restart);
  if (restart) {
    // The fresh copy takes the single-instance lock itself: give it up first.
    instance.unlock();
    TfrmMain::startFreshCopy();
  }
  return status;
}

}  // namespace qm::ui
