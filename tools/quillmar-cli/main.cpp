// quillmar-cli: the program's automation surface. Everything it does goes
// through the same engine services as the windows.

#include <QCoreApplication>
#include <QStringList>
#include <clocale>
#include <cstdio>

#include "CliCommands.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  QStringList args = app.arguments();
  args.removeFirst();
  return qm::cli::run(args);
}
