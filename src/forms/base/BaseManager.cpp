/*
 * Base of every list page. It builds the toolbar strip and the "更多" menu. It keeps a
 * name-to-action map that addButton and setCommand fill. All button clicks, popup items and
 * shortcuts pass through runCommand, which checks commandAllowed and runs the action inside
 * runGuarded. showEvent acts only once: it names the grid layout, runs loadFirst, then pageShown.
 * closeEvent asks canClose, saves the layout, runs pageClosed and asks the host to close the page.
 * The closed_ flag lets a repeated close pass straight through.
 */
#include "forms/base/BaseManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "ui/CommandIcons.h"
#include "ui/ErrorText.h"
#include "engine/data/Tdm.h"
#include "forms/base/ColumnSettings.h"
#include "forms/base/DataGrid.h"
#include "ui/FormBase.h"
#include "forms/base/GridExport.h"
#include "forms/base/PageRights.h"

namespace qm::ui {

namespace {
constexpr int kToolbarHeight = 44;
constexpr int kToolbarIcon = 24;
constexpr int kDefaultWidthCommand = 120;
}  // namespace

// Returns true only when the action returns normally. A std::exception shows its errorText;
// anything else shows "未知错误。" and returns false.
bool runGuarded(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const std::exception& e) {
    ShowError(errorText(e));
  } catch (...) {
    ShowError(QStringLiteral("未知错误。"));
  }
  return false;
}

// The progress window is built before the wait cursor is pushed. Each scope pops exactly the one
// override it pushed, so nested scopes unwind correctly.
BusyScope::BusyScope(const QString& text) : progress_(text) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyScope::~BusyScope() { QApplication::restoreOverrideCursor(); }

TfrmBaseManager::TfrmBaseManager(const PageEnv& env, const QString& formName, QWidget* parent)
    : QWidget(parent), env_(env), formName_(formName) {
  setObjectName(formName);
  // With no menu item in the environment, moduleName_ stays empty and pageShown applies no rights.
  if (env.item) moduleName_ = env.item->name;
  FormBehaviour::attach(this, FormBehaviour::EnterMovesFocus | FormBehaviour::HandCursor);

  pageLayout_ = new QVBoxLayout(this);
  pageLayout_->setContentsMargins(0, 0, 0, 0);
  pageLayout_->setSpacing(0);
  toolbar_ = new QFrame(this);
  toolbar_->setObjectName(QStringLiteral("pnlToolbar"));
  toolbar_->setFixedHeight(kToolbarHeight);
  toolbar_->setStyleSheet(
      QStringLiteral("QFrame#pnlToolbar { background: #f4f6f9; border-bottom: 1px solid #d5dbe3; }"
                     "QFrame#pnlToolbar QToolButton { padding: 0px 6px; border: none; }"
                     "QFrame#pnlToolbar QToolButton:hover { background: #e2eaf5; }"));
  toolbarLayout_ = new QHBoxLayout(toolbar_);
  toolbarLayout_->setContentsMargins(4, 0, 4, 0);
  toolbarLayout_->setSpacing(2);
  pageLayout_->addWidget(toolbar_);

  moreMenu_ = new QMenu(this);
  moreMenu_->setObjectName(QStringLiteral("pmMore"));
  QAction* setCol = moreMenu_->addAction(QStringLiteral("表格列设置"));
  setCol->setObjectName(QStringLiteral("mmSetCol"));
  // These menu actions call runGuarded directly, so commandAllowed never gates them.
  connect(setCol, &QAction::triggered, this,
          [this] { runGuarded([this] { ShowColumnSettings(); }); });
  QAction* widths = moreMenu_->addAction(QStringLiteral("恢复默认表格列宽度"));
  widths->setObjectName(QStringLiteral("mmDefaultWidth"));
  connect(widths, &QAction::triggered, this,
          [this] { runGuarded([this] { RestoreDefaultColumnWidths(); }); });
}

TfrmBaseManager::~TfrmBaseManager() = default;

data::Tdm& TfrmBaseManager::dm() const {
  // Inside a command, this exception reaches runGuarded and is shown as an error box.
  if (!env_.ctx.dm) throw std::logic_error("the page has no data module");
  return *env_.ctx.dm;
}

QString TfrmBaseManager::appDir() const {
  // Without a data module, the folder comes from the run context.
  return env_.ctx.dm ? env_.ctx.dm->AppDir() : env_.ctx.appDir;
}

void TfrmBaseManager::setMainGrid(DataGrid* grid) {
  mainGrid_ = grid;
  // The font size comes from the data module's settings, or from the context settings when the run
  // has no data module.
  if (grid)
    grid->setFontSize(env_.ctx.dm ? env_.ctx.dm->settings().FontSize : env_.ctx.settings.FontSize);
}

QToolButton* TfrmBaseManager::addButton(const QString& objectName, const QString& caption,
                                        const QString& iconName, std::function<void()> action) {
  auto* b = new QToolButton(toolbar_);
  b->setObjectName(objectName);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setIconSize(QSize(kToolbarIcon, kToolbarIcon));
  // The page names its icon; a name the set lacks falls back to the
  // command's own (by button name and caption).
  b->setIcon(commandIcon(hasCommandIcon(iconName) ? iconName : commandIconName(objectName, caption)));
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  b->setFixedHeight(kToolbarHeight - 2);
  // insert replaces any earlier action of the same name; a stored null action is later skipped by
  // runCommand.
  actions_.insert(objectName, std::move(action));
  // objectName is captured by value so the lambda stays valid after this call returns.
  connect(b, &QToolButton::clicked, this, [this, objectName] { runCommand(objectName); });
  toolbarLayout_->addWidget(b);
  return b;
}

void TfrmBaseManager::addToolbarSeparator() {
  auto* line = new QFrame(toolbar_);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setFixedHeight(kToolbarHeight - 12);
  toolbarLayout_->addWidget(line);
}

void TfrmBaseManager::addToolbarStretch() { toolbarLayout_->addStretch(1); }

QToolButton* TfrmBaseManager::button(const QString& objectName) const {
  // findChild searches recursively among the toolbar's children; an unknown name yields null, and
  // commandAllowed then refuses it.
  return toolbar_->findChild<QToolButton*>(objectName);
}

void TfrmBaseManager::setCommand(const QString& buttonName, std::function<void()> action) {
  // Only the action changes; without a toolbar button of this name, runCommand still refuses to
  // run it.
  actions_.insert(buttonName, std::move(action));
}

bool TfrmBaseManager::commandAllowed(const QToolButton* b) const {
  if (!b || !b->isEnabled()) return false;
  // For an enabled but hidden button, the command runs on bill lists and reports but not on
  // master-data pages.
  return !visibilityCounts_ || !b->isHidden();
}

void TfrmBaseManager::runCommand(const QString& buttonName) {
  if (!commandAllowed(button(buttonName))) return;
  const auto it = actions_.constFind(buttonName);
  if (it == actions_.constEnd() || !*it) return;
  const std::function<void()> action = *it;  // the page may replace it meanwhile
  runGuarded(action);
}

void TfrmBaseManager::ToExcel(QTableView* grid, const QString& sheetName) {
  ui::ToExcel(this, grid, sheetName);
}

void TfrmBaseManager::ExportGridToExcel() { ToExcel(mainGrid_, windowTitle()); }

void TfrmBaseManager::ShowColumnSettings() {
  // Pages without a main grid ignore the menu item.
  if (!mainGrid_) return;
  TfrmSetCol dlg(dm(), this);
  dlg.ShowMe(mainGrid_, tableName_, columnNamesEditable(), formName_);
}

void TfrmBaseManager::RestoreDefaultColumnWidths() {
  // Widths are only set once the grid's data is open. saveLayout stores the 120-wide columns at
  // once rather than waiting for close.
  if (!mainGrid_ || !mainGrid_->isOpen()) return;
  mainGrid_->setVisibleColumnWidths(kDefaultWidthCommand);
  mainGrid_->saveLayout();
}

void TfrmBaseManager::pageShown() {
  // Custom captions need both a data module and a non-empty table in the filter; otherwise the
  // grid keeps its own captions.
  if (mainGrid_ && env_.ctx.dm && !fieldInfo_.tableName.isEmpty())
    mainGrid_->applyFieldInfo(*env_.ctx.dm, fieldInfo_);
  if (!moduleName_.isEmpty()) ModuleIfTrue(env_.ctx.rights, moduleName_, this);
}

void TfrmBaseManager::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Later shows, such as switching back to the tab, neither reload nor re-apply rights.
  if (shown_) return;
  shown_ = true;
  // The layout is restored the first time the main grid's data is open.
  if (mainGrid_) mainGrid_->setLayoutName(appDir(), formName_);
  // pageShown runs even if loadFirst threw, so the rights are still applied after a failed first
  // list.
  runGuarded([this] { loadFirst(); });
  pageShown();
}

void TfrmBaseManager::closeEvent(QCloseEvent* event) {
  // A second close event, for example one raised while the host removes the tab, is accepted
  // without asking again.
  if (closed_) {
    event->accept();
    return;
  }
  bool allowed = true;
  // allowed starts true, so if canClose throws, the error box is shown and the close goes ahead.
  runGuarded([&] { allowed = canClose(); });
  if (!allowed) {
    event->ignore();
    return;
  }
  // Set before the layout is saved and the host is called, so any re-entrant close takes the early
  // path.
  closed_ = true;
  if (mainGrid_) {
    try {
      mainGrid_->saveLayout();  // a layout never stops the close
    } catch (...) {
    }
  }
  runGuarded([this] { pageClosed(); });
  event->accept();
  // The host is asked to remove the page only after the event is accepted and pageClosed has run.
  env_.host.closePage(this);
}

}  // namespace qm::ui
