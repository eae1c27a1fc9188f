#pragma once
// Process-wide set-up of the windowed program, done once before any window
// is created: the title, a Simplified Chinese font, Qt's own dialogs in
// Chinese, and the fixed formats that never follow the system's regional
// settings.

#include <QString>

class QApplication;

namespace qm::ui {

inline constexpr const char* kAppTitle = "Quillmar进销存普及版";

struct AppSetupResult {
  bool translationLoaded = false;
  QString fontFamily;  // the face chosen for the whole program
};

AppSetupResult setupApplication(QApplication& app);

}  // namespace qm::ui
