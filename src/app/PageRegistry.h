#pragma once
// Which window each main-menu item opens: one table for the whole program.
// The menu itself (captions, component names, kinds, page classes) is the
// engine's menu catalogue; this table adds the code that builds the page or
// runs the dialog. A menu item whose page, dialog or command is not
// registered stays in the menu, disabled.
//
// Pages are keyed by their class name (TfrmSXCH), so a page kind is one
// entry; the dictionary items all open TfrmGroup with their list number
// (PageEnv::item->dictionaryList). Commands are keyed by component name.
//
// To add a page, add one line to PageRegistry::standard() in
// PageRegistry.cpp:
//     r.page("TfrmZlSp", [](const PageEnv& e) { return new TfrmZlSp(e); });
// and for a modal window:
//     r.dialog("TfrmSysSet", [](const PageEnv& e) { TfrmSysSet d(e); d.exec(); });

#include <QString>
#include <functional>
#include <map>

#include "engine/data/MenuCatalogue.h"
#include "forms/base/PageHost.h"

class QWidget;

namespace qm::ui {

using MainContext = RunContext;

// Creates a page: a QWidget whose window title is the caption of its tab.
// The main window owns it from then on, shows it in a tab and deletes it
// when it closes; a page refuses to close by ignoring the close event.
using PageFactory = std::function<QWidget*(const PageEnv&)>;
// Shows a modal window and returns when it is closed. An exception thrown
// while the window is made ends in the message "打开窗体失败。".
using DialogRunner = std::function<void(const PageEnv&)>;
using CommandRunner = std::function<void(const PageEnv&)>;
// The registry's commands and dialogs run inside the main window: `env.host`
// is the TfrmMain (shell() of PageRegistry.cpp).
// The backup of "备份退出": runs while the exit dialog shows its progress;
// `progress`(done, total) moves the bar. Throws to report a failure.
using ExitBackupRunner =
    std::function<void(const MainContext&, const std::function<void(qint64, qint64)>& progress)>;

class PageRegistry {
 public:
  // The program's table: every page, dialog and command built so far.
  static PageRegistry standard();

  PageRegistry& page(const QString& className, PageFactory create);
  PageRegistry& dialog(const QString& className, DialogRunner run);
  PageRegistry& command(const QString& componentName, CommandRunner run);
  PageRegistry& exitBackup(ExitBackupRunner run);

  // nullptr when not registered.
  const PageFactory* pageFactory(const QString& className) const;
  const DialogRunner* dialogRunner(const QString& className) const;
  const CommandRunner* commandRunner(const QString& componentName) const;
  const ExitBackupRunner& exitBackupRunner() const { return exitBackup_; }

  // Whether choosing the item does something: its page, dialog or command
  // is registered; for a sub-menu, whether any of its items does.
  bool provides(const data::MenuItem& item) const;

 private:
  struct NoCase {
    bool operator()(const QString& a, const QString& b) const {
      return a.compare(b, Qt::CaseInsensitive) < 0;
    }
  };
  std::map<QString, PageFactory, NoCase> pages_;
  std::map<QString, DialogRunner, NoCase> dialogs_;
  std::map<QString, CommandRunner, NoCase> commands_;
  ExitBackupRunner exitBackup_;
};

}  // namespace qm::ui
