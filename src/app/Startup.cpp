#include "app/Startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>

#include "ui/ErrorText.h"
#include "app/AccountSetMessages.h"
#include "app/Application.h"
#include "app/HelpFile.h"
#include "app/LoginFlow.h"
#include "app/MainContext.h"
#include "app/MainWindow.h"
#include "ui/Messages.h"
#include "app/SelectDB.h"
#include "engine/common/AppPaths.h"
#include "engine/common/PrivateDir.h"
#include "engine/common/Termination.h"
#include "engine/data/AccountSets.h"
#include "engine/data/DatabaseFiles.h"
#include "engine/data/ServiceChannel.h"
#include "engine/db/Database.h"
#include "engine/db/Environment.h"
#include "engine/demo/DemoAccountSet.h"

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

SingleInstanceLock::SingleInstanceLock(const QString& name, const QString& dir) {
  const QString folder = dir.isEmpty() ? userRuntimeDir(&error_) : dir;
  if (folder.isEmpty() || (!dir.isEmpty() && !ensurePrivateDir(folder, &error_))) return;
  path_ = QDir(folder).filePath(name + u'-' + userTag() + QStringLiteral(".lock"));
  lock_ = std::make_unique<QLockFile>(path_);
  // Held for the whole run, however long: only a lock whose process is gone
  // is taken over.
  lock_->setStaleLockTime(0);
}

bool SingleInstanceLock::tryLock() {
  if (!lock_) return false;
  return lock_->isLocked() || lock_->tryLock(0);
}

void SingleInstanceLock::unlock() {
  if (lock_) lock_->unlock();
}

int firstRunDemoMonths() {
  bool ok = false;
  const int months = qEnvironmentVariableIntValue("QUILLMAR_DEMO_MONTHS", &ok);
  return ok && months >= 0 && months <= demo::kMaxDemoMonths ? months : kDemoMonths;
}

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
  if (!db::prepareEnvironment({}, &error)) {
    ShowError(error);
    return std::nullopt;
  }

  StartContext ctx;
  ctx.appDir = AppPaths(appDir).appDir();
  // A file that cannot be written or read leaves the defaults: the program
  // still starts (local mode).
  ctx.settings = loadSettings(ctx.appDir, &error);
  // The account-set service's certificate, when the server's is pinned.
  data::setServiceCertificatePin(data::readServiceCertificatePin(ctx.appDir));

  const AppPaths paths(ctx.appDir);
  // The local catalogue, template and demo serve the local mode only: a
  // network or cloud start reads the server's catalogue.
  if (ctx.settings.DBType != int(ConnectionMode::Local)) {
    if (!paths.createFolders(&error)) {
      ShowError(QStringLiteral("建立程序目录失败。") + error);
      return std::nullopt;
    }
    return ctx;
  }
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
      // Without the demo the chooser still opens; the operator can make one.
      if (!r.ok) {
        progress.reset();
        showAccountSetResult(r);
      } else if (const int months = firstRunDemoMonths(); months > 0) {
        demo::DemoOptions o;
        o.months = months;
        o.formats = NumberFormats::fromSettings(ctx.settings);
        o.progress = [&](const QString& text, int percent) {
          progress->setText(QStringLiteral("%1 %2%").arg(text).arg(percent));
        };
        try {
          demo::fillDemoAccountSetFile(paths.accountSetPath(kDemoAccountSetName), o);
        } catch (const demo::DemoRefused& e) {
          progress.reset();
          ShowWarning(QStringLiteral("演示数据没有生成：") + e.message());
        } catch (const std::exception& e) {
          progress.reset();
          ShowWarning(errorText(e, QStringLiteral("演示数据没有全部生成：")));
        }
      }
      progress.reset();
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

int checkInstall(const QString& appDirOption) {
  const std::optional<StartContext> ctx = prepareRun(appDirOption);
  if (!ctx) return 1;
  std::unique_ptr<TfrmSelectDB> chooser =
      TfrmSelectDB::open(ctx->appDir, ctx->settings, ModeServices::program());
  const QString help = helpIndexPath();
  std::printf("chooser: %s\nhelp: %s\n", chooser ? chooser->windowTitle().toUtf8().constData() : "",
              help.toUtf8().constData());
  std::fflush(stdout);
  return chooser && !help.isEmpty() ? 0 : 1;
}

namespace {

// SIGTERM and SIGINT end the run as closing it does, without the exit
// dialog: every event loop (the main window's and any modal one) is left,
// again and again until the program is out of them, and the account set
// closes as the run unwinds.
void endOnTerminationSignals(QApplication& app) {
  watchTerminationSignals();
  auto* notifier = new QSocketNotifier(terminationFd(), QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier, &app] {
    notifier->setEnabled(false);
    auto* again = new QTimer(&app);
    QObject::connect(again, &QTimer::timeout, &app,
                     [] { QCoreApplication::exit(terminationExitStatus()); });
    again->start(100);
    QCoreApplication::exit(terminationExitStatus());
  });
}

int runUntilEnded(QApplication& app, const QStringList& arguments);

}  // namespace

int runProgram(QApplication& app, const QStringList& arguments) {
  endOnTerminationSignals(app);
  const int status = runUntilEnded(app, arguments);
  return terminationRequested() ? terminationExitStatus() : status;
}

namespace {

int runUntilEnded(QApplication& app, const QStringList& arguments) {
  // Fonts and Qt's Chinese texts first, so that even the refusal of a second
  // copy reads well.
  setupApplication(app);

  QCommandLineParser parser;
  const QCommandLineOption appDirOption(
      QStringLiteral("appdir"), QStringLiteral("the program folder"), QStringLiteral("DIR"));
  parser.addOption(appDirOption);
  // Starts as far as the account-set chooser, prints its title and the path
  // of the operating guide, and ends: the check of an installed copy.
  const QCommandLineOption checkOption(QStringLiteral("check-install"));
  parser.addOption(checkOption);
  parser.parse(arguments);  // unknown arguments are no reason to refuse to start
  if (parser.isSet(checkOption)) return checkInstall(parser.value(appDirOption));

  SingleInstanceLock instance;
  if (!instance.error().isEmpty()) {
    ShowError(instance.error());
    return 1;
  }
  if (!instance.tryLock()) {
    // Said on the terminal as well, for a start from a script.
    std::fprintf(stderr, "%s\n", "应用程序已经运行。");
    std::fflush(stderr);
    ShowInfo(QStringLiteral("应用程序已经运行。 "), kTitleInfo);
    return 0;
  }

  if (const QScreen* screen = QGuiApplication::primaryScreen()) warnIfSmallScreen(screen->size());

  const std::optional<StartContext> ctx = prepareRun(parser.value(appDirOption));
  if (!ctx) return 1;

  const ModeServices services = ModeServices::program();
  const std::optional<AccountSetChoice> choice = chooseAccountSet(*ctx, services);
  if (!choice) return 0;
  bool restart = false;
  const int status = runAfterChoice(app, *ctx, *choice, services, &restart);
  if (restart && !terminationRequested()) {
    // The fresh copy takes the single-instance lock itself: give it up first.
    instance.unlock();
    TfrmMain::startFreshCopy();
  }
  return status;
}

}  // namespace

}  // namespace qm::ui
