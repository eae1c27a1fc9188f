// The windowed program: start-up, account-set chooser and what follows.
#include <QApplication>

#include "app/Startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return qm::ui::runProgram(app, QApplication::arguments());
}
