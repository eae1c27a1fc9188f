// quillmar-cli: the program's automation surface. Everything it does goes
// through the same engine services as the windows.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>

#include "CliCommands.h"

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
  QStringList args = app->arguments();
  args.removeFirst();
  return qm::cli::run(args);
}
