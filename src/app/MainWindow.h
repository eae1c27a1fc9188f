#pragma once
// TfrmMain, the frame of the run after the login: the caption, the main
// menu `MainMenu`, the page tabs `MainPage` over the pages, and the status
// bar `sbMain`. Every function is reached from the menu, as a page in a tab
// or a modal window; which window an item opens is the page registry's
// business (PageRegistry.h).
//
// The start-up makes it after the login and shows it maximised:
//     TfrmMain main(mainContextOf(dm));
//     main.showMaximized();
//     const int rc = app.exec();
//     ... after the main window, the data module and the single-instance
//     lock are gone: if (restart) TfrmMain::startFreshCopy();

#include <QMainWindow>
#include <QStringList>

#include "app/MainContext.h"
#include "app/PageRegistry.h"

class QAction;
class QLabel;
class QMenuBar;

namespace qm::ui {

class PageArea;
class TfrmUI;

// "Quillmar进销存普及版 " + GetMajorMinorVersion + " - 【" + company + "】".
QString mainWindowCaption(const QString& companyName);
// The six status panels, filled once at creation.
QStringList statusPanelTexts(const MainContext& ctx);

class TfrmMain : public QMainWindow, public PageHost {
  Q_OBJECT
 public:
  // Sets the caption and the status bar, builds the menu and applies the
  // operator's menu rights (MenuPop), then opens the home page.
  explicit TfrmMain(MainContext ctx, PageRegistry registry = PageRegistry::standard(),
                    QWidget* parent = nullptr);
  ~TfrmMain() override;

  const MainContext& context() const { return ctx_; }
  const PageRegistry& registry() const { return registry_; }

  // ---- pages ----
  // ShowMPIForm: opens the page of a class registered in the page registry,
  // or selects its tab when it is open. nullptr when the class has no page.
  QWidget* ShowMPIForm(const QString& className);
  // CloseMPISheet: the page's tab goes (pages call it when they close
  // themselves by other means than close()).
  void CloseMPISheet(QWidget* page);
  // "关闭所有页面": a close request to every page, last tab first.
  void closeAllPages();
  PageArea* pageArea() const { return pages_; }
  TfrmUI* homePage() const { return home_; }

  // ---- the menu ----
  QMenuBar* mainMenu() const { return menu_; }
  // The action of a component name (items and sub-menus); nullptr if none.
  QAction* menuAction(const QString& componentName) const;
  // Whether the item's window is built (registered).
  bool provides(const QString& componentName) const;
  enum class MenuOutcome {
    Done,      // the item was chosen, as if clicked in the menu
    NoRight,   // disabled by the operator's rights
    NotBuilt,  // its window is not part of this version yet
  };
  // Chooses a menu item as the home page does: only when it is enabled (an
  // item of a sub-menu also needs its sub-menu enabled).
  MenuOutcome actThroughMenu(const QString& componentName);

  // The settings dialog saved: the run's settings are taken again from the
  // data module and the open lists show the new display formats.
  void settingsChanged();

  // ---- status bar ----
  QStringList statusTexts() const;

  // ---- the host of the pages ----
  QWidget* hostWindow() override { return this; }
  QWidget* openPage(const QString& className) override { return ShowMPIForm(className); }
  void closePage(QWidget* page) override { CloseMPISheet(page); }
  void showStatus(const QString& text) override;

  // ---- the end of the run ----
  // "重启软件": runs the exit command (the exit dialog and its choice), then
  // closes the window and leaves the event loop whatever was chosen;
  // restartRequested() tells the start-up to start the fresh copy once the
  // window, the data module and the single-instance lock are gone.
  void restart();
  // Ends the run at once: no exit dialog, no backup (the screen lock's
  // "退出系统").
  void quitWithoutDialog();
  bool restartRequested() const { return restartRequested_; }
  // Starts the program file again with the same arguments, detached.
  static bool startFreshCopy();

  // The first-paint rules, once per run: the stock warning window when the
  // iShowWarning setting is 1, then the tips dialog when HelpTip is 1.
  // Called after the window is first shown.
  void firstPaint();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildStatusBar();
  void runMenuItem(const data::MenuItem& item);
  bool runDialog(const QString& className, const data::MenuItem* item);

  MainContext ctx_;
  PageRegistry registry_;
  QMenuBar* menu_ = nullptr;
  PageArea* pages_ = nullptr;
  TfrmUI* home_ = nullptr;
  QList<QLabel*> panels_;
  bool exitConfirmed_ = false;
  bool restartRequested_ = false;
  bool firstPaintScheduled_ = false;
  bool firstPaintDone_ = false;
};

}  // namespace qm::ui
