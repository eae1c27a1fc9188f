// quillmar-cli: the program's automation surface. Everything it does goes
// through the same engine services as the windows.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "CliCommands.h"
#include "engine/common/Termination.h"
#include "engine/db/Cancel.h"

namespace {

// The command word of the command line (after the global options).
const char* commandWord(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--appdir") == 0) {
      ++i;
      continue;
    }
    if (std::strncmp(argv[i], "--", 2) == 0) continue;
    return argv[i];
  }
  return "";
}

QtMessageHandler previousHandler = nullptr;

// Qt's note about a missing runtime folder is no concern of a tool that
// shows no window, and it would mix into the command's error output.
void quietHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  if (msg.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (previousHandler) previousHandler(type, ctx, msg);
}

// Waits for SIGTERM or SIGINT, then stops the statements the command runs
// (again and again, as a new one may just have started) until the command
// has unwound; a command that does not end within the grace time is ended.
void watchForTermination() {
  std::thread([] {
    pollfd fd{qm::terminationFd(), POLLIN, 0};
    while (::poll(&fd, 1, -1) <= 0 || !qm::terminationRequested()) {
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      qm::db::cancelRunningStatements();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::fputs("quillmar-cli: 程序没有及时结束，已强制退出。\n", stderr);
    _exit(qm::terminationExitStatus());
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  // Printing lays out text with fonts, which needs a GUI application (the
  // tool never shows a window); the other commands do without one.
  std::unique_ptr<QCoreApplication> app;
  const char* word = commandWord(argc, argv);
  if (std::strcmp(word, "print") == 0 || std::strcmp(word, "labels") == 0) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(quietHandler);
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  std::setlocale(LC_CTYPE, "C.UTF-8");
  // SIGTERM and SIGINT stop the command: its unit of work rolls back, its
  // temporary files go, and the exit status is 128 + the signal.
  qm::watchTerminationSignals();
  qm::db::stopWorkOnTermination(true);
  watchForTermination();
  QStringList args = app->arguments();
  args.removeFirst();
  const int status = qm::cli::run(args);
  if (qm::terminationRequested()) {
    std::fprintf(stderr, "quillmar-cli: %s\n",
                 qm::terminationSignal() == SIGINT ? "已中断（SIGINT）。" : "已终止（SIGTERM）。");
    return qm::terminationExitStatus();
  }
  return status;
}
