/*
 * Assembles the main window of the logged-in run and routes menu choices through the page
 * registry. The constructor builds the page area, status bar and menu. It applies the operator's
 * rights, disables items the registry cannot serve, then opens the home page. A chosen item
 * becomes a page tab, a modal dialog or a command, depending on its catalogue action. The home
 * page takes the same path through actThroughMenu, which triggers only enabled actions. Closing
 * runs the exit dialog once, and the first show schedules one pass of the stock warning and tips
 * dialogs.
 */
#include "app/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>

#include "app/Application.h"
#include "app/CloseDialog.h"
#include "app/HomePage.h"
#include "app/MainMenu.h"
#include "ui/Messages.h"
#include "app/PageArea.h"
#include "app/StartTip.h"
#include "engine/common/Version.h"
#include "engine/data/Tdm.h"
#include "forms/base/DisplayRefresh.h"
#include "ui/FormBase.h"

namespace qm::ui {

namespace {

// One width per status panel, in the order of statusPanelTexts; a new panel needs a width here, or
// the loop in buildStatusBar reads past the array.
constexpr int kPanelWidths[] = {200, 220, 220, 220, 230, 100};
// Serves both as the page area's home kind and as the key the home page is shown under.
const QString kHomeKind = QStringLiteral("TfrmUI");
const QString kStockWarningClass = QStringLiteral("TfrmShowStockWarning");

}  // namespace

QString mainWindowCaption(const QString& companyName) {
  return QString::fromUtf8(kAppTitle) + QStringLiteral(" ") + GetMajorMinorVersion() +
         QStringLiteral(" - 【") + companyName + QStringLiteral("】");
}

// The login time is the clock reading when the panels are built, and it is not updated afterwards.
QStringList statusPanelTexts(const MainContext& ctx) {
  return {
      QStringLiteral("当前帐套：") + ctx.curDbName,
      QStringLiteral("操作员：[") + ctx.curUserCode + QStringLiteral("]") + ctx.curUserName,
      QStringLiteral("使用单位：") + ctx.companyName,
      QStringLiteral("登录时间：") +
          QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")),
      QStringLiteral("程序版本：") + GetFileVersionText(),
      ctx.mode == ConnectionMode::Local ? QStringLiteral("单机版") : QStringLiteral("网络版"),
  };
}

TfrmMain::TfrmMain(MainContext ctx, PageRegistry registry, QWidget* parent)
    : QMainWindow(parent), ctx_(std::move(ctx)), registry_(std::move(registry)) {
  setObjectName(QStringLiteral("TfrmMain"));
  setWindowTitle(mainWindowCaption(ctx_.companyName));
  resize(1024, 700);

  pages_ = new PageArea(this);
  pages_->setHomeKind(kHomeKind);
  setCentralWidget(pages_);
  buildStatusBar();

  menu_ = buildMainMenu(this, [this](const data::MenuItem& item) { runMenuItem(item); });
  setMenuBar(menu_);
  // MenuPop, then the items whose window is not part of this version stay
  // disabled whatever the rights say.
  applyMenuRights(menu_, ctx_.rights);
  // This runs after applyMenuRights, because rights can enable an item; in the other order a right
  // could re-enable an item whose window is not registered.
  for (const data::MenuItem& item : data::mainMenu()) {
    if (item.action == data::MenuAction::Separator) continue;
    if (!registry_.provides(item))
      if (QAction* a = menuAction(item.name)) a->setEnabled(false);
  }

  FormBehaviour::attach(this, FormBehaviour::EnterMovesFocus | FormBehaviour::HandCursor);

  // The home page is created through the factory so that home_ points at the page the area shows.
  pages_->showPage(kHomeKind, [this] {
    home_ = new TfrmUI(*this);
    return home_;
  });
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::buildStatusBar() {
  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("sbMain"));
  bar->setSizeGripEnabled(false);
  const QStringList texts = statusPanelTexts(ctx_);
  for (int i = 0; i < texts.size(); ++i) {
    auto* panel = new QLabel(texts[i], bar);
    panel->setObjectName(QStringLiteral("sbPanel%1").arg(i));
    panel->setFixedWidth(kPanelWidths[i]);
    panel->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(panel);
    panels_ << panel;
  }
  setStatusBar(bar);
}

QStringList TfrmMain::statusTexts() const {
  QStringList texts;
  for (const QLabel* p : panels_) texts << p->text();
  return texts;
}

QAction* TfrmMain::menuAction(const QString& componentName) const {
  return findMenuAction(menu_, componentName);
}

bool TfrmMain::provides(const QString& componentName) const {
  const data::MenuItem* item = data::findMenuItem(componentName);
  return item && registry_.provides(*item);
}

TfrmMain::MenuOutcome TfrmMain::actThroughMenu(const QString& componentName) {
  const data::MenuItem* item = data::findMenuItem(componentName);
  QAction* action = menuAction(componentName);
  // Unknown to the catalogue or absent from the bar both count as not built.
  if (!item || !action) return MenuOutcome::NotBuilt;
  bool enabled = action->isEnabled();
  // An enabled item inside a disabled sub-menu cannot be reached in the menu, so it counts as
  // disabled here too.
  if (!item->parentName.isEmpty()) {
    const QAction* parentAction = menuAction(item->parentName);
    enabled = enabled && parentAction && parentAction->isEnabled();
  }
  if (enabled) {
    action->trigger();
    return MenuOutcome::Done;
  }
  // A disabled item whose window is registered lacks the right; otherwise it was disabled because
  // nothing serves it.
  return provides(componentName) ? MenuOutcome::NoRight : MenuOutcome::NotBuilt;
}

QWidget* TfrmMain::ShowMPIForm(const QString& className) {
  // A class without a page factory gives nullptr before the page area is touched.
  const PageFactory* factory = registry_.pageFactory(className);
  if (!factory) return nullptr;
  const data::MenuItem* item = nullptr;
  // The first Page entry of that class supplies the menu entry and the title fallback; it stays
  // null for a class no Page item names.
  for (const data::MenuItem& m : data::mainMenu())
    if (m.action == data::MenuAction::Page && m.className == className) {
      item = &m;
      break;
    }
  // The factory catches exceptions from page construction, shows them and gives nullptr.
  return pages_->showPage(className, [&]() -> QWidget* {
    PageEnv env{*this, ctx_, item};
    QWidget* page = nullptr;
    try {
      page = (*factory)(env);
    } catch (const std::exception& e) {
      ShowError(QStringLiteral("打开窗体失败。") + QString::fromUtf8(e.what()));
      return nullptr;
    }
    // Only a page that left its title blank gets one, taken from tabCaption, or from caption when
    // tabCaption is empty.
    if (page && page->windowTitle().trimmed().isEmpty() && item)
      page->setWindowTitle(item->tabCaption.isEmpty() ? item->caption : item->tabCaption);
    return page;
  });
}

void TfrmMain::CloseMPISheet(QWidget* page) { pages_->CloseMPISheet(page); }

void TfrmMain::closeAllPages() { pages_->closeAllPages(); }

void TfrmMain::showStatus(const QString& text) {
  constexpr int kStatusMillis = 5000;
  statusBar()->showMessage(text, kStatusMillis);
}

bool TfrmMain::runDialog(const QString& className, const data::MenuItem* item) {
  // Gives false only for an unregistered class. A runner that throws still gives true, after a
  // generic message.
  const DialogRunner* run = registry_.dialogRunner(className);
  if (!run) return false;
  try {
    (*run)(PageEnv{*this, ctx_, item});
  } catch (const std::exception&) {
    ShowInfo(QStringLiteral("打开窗体失败。"), QString::fromUtf8(kAppTitle));
  }
  return true;
}

void TfrmMain::runMenuItem(const data::MenuItem& item) {
  switch (item.action) {
    case data::MenuAction::Page:
      ShowMPIForm(item.className);
      break;
    case data::MenuAction::Dialog:
    case data::MenuAction::Dictionary:
      runDialog(item.className, &item);
      break;
    case data::MenuAction::Command:
      // Commands are looked up by the item's name, not its class; an unregistered command does
      // nothing.
      if (const CommandRunner* run = registry_.commandRunner(item.name))
        (*run)(PageEnv{*this, ctx_, &item});
      break;
    case data::MenuAction::SubMenu:
    case data::MenuAction::Separator:
      break;
  }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // After one confirmed exit, later close requests (restart, quitWithoutDialog) skip the dialog.
  if (!exitConfirmed_) {
    TfrmClose::BackupRunner backup;
    // The backup runner is passed only when the registry has one; otherwise the dialog gets an
    // empty runner.
    if (const ExitBackupRunner& run = registry_.exitBackupRunner())
      backup = [this, run](const std::function<void(qint64, qint64)>& progress) {
        run(ctx_, progress);
      };
    TfrmClose dialog(this, backup);
    dialog.exec();
    // When the dialog does not agree to close, the event is ignored and the window stays open.
    if (!dialog.FisClose()) {
      event->ignore();
      return;
    }
    exitConfirmed_ = true;
  }
  // Every accepted close asks all pages to close.
  pages_->closeAllPages();
  event->accept();
}

void TfrmMain::restart() {
  // The flag is set before close() so the start-up sees the restart request whatever the exit
  // dialog does.
  restartRequested_ = true;
  close();
  // Whatever the exit dialog decided, this run ends: after "X" the window
  // closes all the same. The start-up then releases the account set and
  // starts the fresh copy.
  if (isVisible()) {
    exitConfirmed_ = true;
    close();
  }
  QCoreApplication::quit();
}

void TfrmMain::quitWithoutDialog() {
  exitConfirmed_ = true;
  close();
  QCoreApplication::quit();
}

bool TfrmMain::startFreshCopy() {
  // mid(1) drops the program path, so the new process gets only the original arguments.
  return QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                 QCoreApplication::arguments().mid(1));
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Scheduled once. A zero-delay timer runs firstPaint after the show event is handled, so its
  // dialogs appear over the shown window.
  if (!firstPaintScheduled_) {
    firstPaintScheduled_ = true;
    QTimer::singleShot(0, this, &TfrmMain::firstPaint);
  }
}

void TfrmMain::settingsChanged() {
  // Without a data module there is nothing to reload.
  if (!ctx_.dm) return;
  // The first-paint rules act once per run whatever the settings say now.
  const bool showWarning = ctx_.settings.iShowWarning, helpTip = ctx_.settings.HelpTip;
  ctx_.settings = ctx_.dm->settings();
  // Once firstPaint has run, the two first-paint flags keep their cleared values, so saving
  // settings cannot bring the dialogs back.
  if (firstPaintDone_) {
    ctx_.settings.iShowWarning = showWarning;
    ctx_.settings.HelpTip = helpTip;
  }
  refreshDisplayFormats(*ctx_.dm);
}

void TfrmMain::firstPaint() {
  if (firstPaintDone_) return;
  firstPaintDone_ = true;
  // The flag is cleared before the check, so the warning is tried once. It is shown only when its
  // dialog is registered, the callback exists and the callback reports a non-empty list.
  if (ctx_.settings.iShowWarning) {
    ctx_.settings.iShowWarning = false;
    if (registry_.dialogRunner(kStockWarningClass) && ctx_.ifShowStockWarning &&
        ctx_.ifShowStockWarning())
      runDialog(kStockWarningClass, nullptr);
  }
  if (ctx_.settings.HelpTip) {
    ctx_.settings.HelpTip = false;
    TfrmStartTip tip(this);
    connect(&tip, &TfrmStartTip::tutorialRequested, this,
            [this] { actThroughMenu(QStringLiteral("mmHelp")); });
    tip.exec();
    // The run's HelpTip is already false; "no more tips" also saves 0 so later runs skip the
    // dialog.
    if (tip.noMoreTips() && ctx_.saveSetting)
      ctx_.saveSetting(QStringLiteral("HelpTip"), QStringLiteral("0"));
  }
}

}  // namespace qm::ui
