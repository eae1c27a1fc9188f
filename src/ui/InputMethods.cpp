/*
 * Lists the input-context plugins Qt has installed, names them for the operator and picks the one
 * SysSet.ini asks for at start-up. A plugin's key comes from its file name, so the list, the saved
 * setting and the start-up check all compare the same strings. applyInputMethodSetting finds the
 * program folder from the command line, the environment and the executable's folder, reads IME
 * through inputMethodAtStart and puts it into QT_IM_MODULE. An empty or unknown key leaves the
 * environment alone, so Qt keeps the desktop's choice.
 */
#include "ui/InputMethods.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>

#include "engine/common/AppPaths.h"
#include "engine/common/IniFile.h"

namespace qm::ui {

namespace {

// With no folder given, this is the platforminputcontexts folder under Qt's own plugin path.
QString pluginFolder(const QString& pluginDir) {
  return pluginDir.isEmpty() ? QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                   QStringLiteral("/platforminputcontexts")
                             : pluginDir;
}

// "libibusplatforminputcontextplugin.so" → "ibus".
QStringList pluginKeys(const QString& pluginDir) {
  QStringList keys;
  const QDir dir(pluginFolder(pluginDir));
  for (QString f :
       dir.entryList({QStringLiteral("*.so"), QStringLiteral("*.dll")}, QDir::Files, QDir::Name)) {
    // The file name is cut at its first dot, then a leading "lib" and the plugin suffix are
    // dropped: "libfcitx5platforminputcontextplugin.so" becomes "fcitx5".
    f = f.section(u'.', 0, 0);
    if (f.startsWith(QLatin1String("lib"))) f = f.mid(3);
    f.remove(QStringLiteral("platforminputcontextplugin"));
    if (!f.isEmpty()) keys << f;
  }
  return keys;
}

}  // namespace

QString inputMethodCaption(const QString& key) {
  // Keys are trimmed and lower-cased first, so " IBus " gets the same caption as "ibus".
  const QString k = key.trimmed().toLower();
  if (k.isEmpty()) return QStringLiteral("桌面默认输入法");
  if (k == QLatin1String("compose")) return QStringLiteral("组合键输入");
  if (k == QLatin1String("ibus")) return QStringLiteral("智能输入平台");
  if (k.startsWith(QLatin1String("fcitx"))) return QStringLiteral("小企鹅输入法");
  if (k == QLatin1String("qtvirtualkeyboard")) return QStringLiteral("屏幕键盘");
  return QStringLiteral("其它输入法");
}

std::vector<InputMethodChoice> installedInputMethods(const QString& pluginDir) {
  // The first entry always has the empty key, which stands for the desktop's own choice.
  std::vector<InputMethodChoice> choices{{QString(), inputMethodCaption(QString())}};
  for (const QString& key : pluginKeys(pluginDir)) {
    QString caption = inputMethodCaption(key);
    // Two frameworks of one name (fcitx and fcitx5) stay apart.
    for (const InputMethodChoice& c : choices)
      if (c.caption == caption) caption += QStringLiteral(" %1").arg(choices.size());
    choices.push_back({key, caption});
  }
  return choices;
}

bool inputMethodPerEditBox() { return false; }

QString inputMethodNote() {
  return QStringLiteral(
      "本系统的输入法由桌面的输入法框架提供，对整个程序统一生效，不能为每个输入框分别设置；"
      "更改后在下次启动程序时生效。");
}

QString inputMethodAtStart(const QString& appDir, const QString& pluginDir) {
  const IniDocument doc = IniFile(AppPaths(appDir).iniPath()).load();
  const QString key = doc.readString(QStringLiteral("SysSet"), QStringLiteral("IME")).trimmed();
  // The key must match a plugin file name exactly after trimming; a key naming no installed plugin
  // yields empty, as an unset one does.
  if (key.isEmpty() || !pluginKeys(pluginDir).contains(key)) return {};
  return key;
}

void applyInputMethodSetting(int argc, char** argv) {
  QString option;
  // A later --appdir overrides an earlier one; 9 is the length of "--appdir=".
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a == QLatin1String("--appdir") && i + 1 < argc)
      option = QString::fromLocal8Bit(argv[i + 1]);
    else if (a.startsWith(QLatin1String("--appdir=")))
      option = a.mid(9);
  }
  // /proc/self/exe gives the executable's folder on Linux; where it does not resolve, the path is
  // empty and that source is passed as empty.
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  const QString appDir = qm::detail::resolveAppDir(
      option, qEnvironmentVariable("QUILLMAR_HOME"),
      exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath(),
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), nullptr);
  // Without a settings file in the folder, QT_IM_MODULE keeps whatever the environment already
  // holds.
  if (appDir.isEmpty() || !QFileInfo::exists(AppPaths(appDir).iniPath())) return;
  const QString key = inputMethodAtStart(appDir);
  if (!key.isEmpty()) qputenv("QT_IM_MODULE", key.toLocal8Bit());
}

}  // namespace qm::ui
