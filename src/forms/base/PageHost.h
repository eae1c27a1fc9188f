#pragma once
// What a page (a list in a tab) and a dialog opened from the menu are given:
// the host that shows the pages, the run they work in and the menu item
// that opened them. The main window is the host of the program; the pages
// see only this interface, so nothing below the shell includes the shell.
//
//   class TfrmZlSp : public TfrmBaseBaseInfoLeftManager {
//     explicit TfrmZlSp(const PageEnv& env);   // env.host, env.ctx, env.item
//   };
//   env.host.openPage("TfrmSXCH");               // another page
//   TfrmGroup dialog(dm, env.host.hostWindow()); // dialogs are parented here

#include <QString>
#include <functional>

#include "engine/common/SysSet.h"
#include "engine/data/MenuCatalogue.h"
#include "engine/data/OperatorRights.h"

class QWidget;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

// The run after the login: the settings, the account set, the current
// operator with his rights, and the few services the frame calls itself.
// The start-up fills it from the data module (mainContextOf in the shell);
// tests may fill it by hand and need no database for the navigation itself.
struct RunContext {
  QString appDir;  // ends in "/"
  Settings settings;
  QString companyName;
  QString curDbName;
  QString curUserCode;
  QString curUserName;
  ConnectionMode mode = ConnectionMode::Local;
  data::OperatorRights rights;
  // The data module the pages work with; null only in tests of the frame.
  data::Tdm* dm = nullptr;

  // Writes one key into SysSet.ini and the run's settings (the tips dialog
  // writes HelpTip = 0). Absent: nothing is written.
  std::function<bool(const QString& key, const QString& value)> saveSetting;
  // IfShowStockWarning: true when the stock warning list has rows. Absent:
  // no warning.
  std::function<bool()> ifShowStockWarning;
};

// The window that shows the pages (the main window, or a test's frame).
class PageHost {
 public:
  // The parent of the dialogs a page or a menu item opens.
  virtual QWidget* hostWindow() = 0;
  // Opens the page of a registered class, or selects its tab when it is
  // open (ShowMPIForm); nullptr when the class has no page.
  virtual QWidget* openPage(const QString& className) = 0;
  // The page's tab goes (CloseMPISheet); pages call it when they close.
  virtual void closePage(QWidget* page) = 0;
  // A passing text in the status bar.
  virtual void showStatus(const QString& text) = 0;

 protected:
  ~PageHost() = default;
};

// What a page or dialog is given when the host opens it.
struct PageEnv {
  PageHost& host;              // the parent of dialogs; further pages
  const RunContext& ctx;       // the run: data module, settings, operator and rights
  const data::MenuItem* item;  // the menu item chosen; null for windows of no item
};

}  // namespace qm::ui
