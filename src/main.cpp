// The windowed program: start-up, account-set chooser and what follows.
#include <QApplication>

#include "app/Startup.h"
#include "ui/InputMethods.h"

int main(int argc, char** argv) {
  // Qt takes the input method once, as the application starts.
  qm::ui::applyInputMethodSetting(argc, argv);
  QApplication app(argc, argv);
  return qm::ui::runProgram(app, QApplication::arguments());
}
