#pragma once
// The input-method setting (IME of SysSet.ini). Qt takes the input method
// framework of a program (its input context: IBus, Fcitx, the compose keys)
// once, when the program starts, and gives it to every edit box alike: a
// running program cannot switch it, nor give one edit box another input
// method than the next. So the setting is applied where the platform
// allows it: at the start of the program, for the whole program, unless the
// setting is empty (the desktop's choice). The settings page says so.
//
//   int main(int argc, char** argv) {
//     qm::ui::applyInputMethodSetting(argc, argv);  // before QApplication
//     QApplication app(argc, argv);

#include <QString>
#include <vector>

namespace qm::ui {

struct InputMethodChoice {
  QString key;      // what SysSet.ini keeps ("ibus"); empty: the desktop's choice
  QString caption;  // what the operator reads ("IBus 输入法")
};

// The desktop's choice first, then the input methods installed for Qt (the
// input context plugins in `pluginDir`, Qt's own folder when empty).
std::vector<InputMethodChoice> installedInputMethods(const QString& pluginDir = {});
// The operator's name of an input method key ("compose" → "组合键输入").
QString inputMethodCaption(const QString& key);
// Whether an edit box may get an input method of its own while the
// program runs (no: Qt chooses one for the whole program at its start).
bool inputMethodPerEditBox();
// What the settings page says about the setting.
QString inputMethodNote();

// The input method to start with for the program folder's SysSet.ini:
// its IME when that names an installed input method, else empty.
QString inputMethodAtStart(const QString& appDir, const QString& pluginDir = {});
// Before the application object: puts the IME setting of the program folder
// (--appdir, QUILLMAR_HOME or the program's own, as the start-up finds it)
// into QT_IM_MODULE, which Qt reads once when the application starts.
void applyInputMethodSetting(int argc, char** argv);

}  // namespace qm::ui
