#pragma once
// TfrmBaseManager: the root of the list pages (master data, bill lists,
// reports), a page shown in a tab of the main window.
//
// What it does by itself:
// - its toolbar strip (height 44, captions under 24-pixel images) and the
//   command rule: a command runs only when its button is enabled (and, on
//   master-data pages, not hidden); every command runs inside a guard that
//   shows an error box with the failure text instead of letting an
//   exception escape;
// - the "更多" menu: "表格列设置" (TfrmSetCol for the main grid with
//   tableName(), the edit-names flag and formName()) and
//   "恢复默认表格列宽度" (every visible column 120 wide, stored at once);
// - on the first show: the grid font, then loadFirst() (the first list),
//   the main grid's saved layout (GetDBGridCol under formName()), the
//   custom captions (GetFieldInfo with fieldInfoFilter()) and the
//   operator's rights (ModuleIfTrue with moduleName());
// - on close: canClose() may refuse; the main grid's layout is stored
//   (SaveDBGridCol; failures ignored), pageClosed() runs, the tab goes and
//   the page is deleted (the main window then forgets its page reference,
//   so the menu opens a new page next time).
//
// A concrete page derives from one of the six bases of ListPages.h, gives
// its form name, table name and module in the constructor, configures the
// grid's columns and overrides the operations it needs.

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

#include "engine/data/FieldCaptions.h"
#include "forms/base/PageHost.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

class QHBoxLayout;
class QMenu;
class QToolButton;
class QVBoxLayout;
class QTableView;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

class DataGrid;

// The guard of a page command: runs `action`; an exception shows the error
// box with its text (errorText). False when it threw.
bool runGuarded(const std::function<void()>& action);

// The progress window ("正在获取数据...请稍后！") and the busy cursor for the
// lifetime of the object; both go whatever happens.
class BusyScope {
 public:
  explicit BusyScope(const QString& text = QStringLiteral("正在获取数据...请稍后！"));
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  ProgressScope progress_;
};

class TfrmBaseManager : public QWidget {
  Q_OBJECT
 public:
  // `formName`: the page's name ("frmZlSp"), the key of its saved layout
  // and of the column settings; also the page's object name.
  TfrmBaseManager(const PageEnv& env, const QString& formName, QWidget* parent = nullptr);
  ~TfrmBaseManager() override;

  const QString& formName() const { return formName_; }
  // The menu item whose rights govern the page (ModuleIfTrue): the item
  // that opened it, unless the page sets another.
  const QString& moduleName() const { return moduleName_; }
  void setModuleName(const QString& name) { moduleName_ = name; }
  // The grid's source table for the column settings ("ZLSPINFO").
  const QString& tableName() const { return tableName_; }
  void setTableName(const QString& table) { tableName_ = table; }
  // The filter of the custom captions applied to the main grid on the
  // first show (FTABLENAME and FLAG); empty table: none applied.
  const data::FieldCaptionFilter& fieldInfoFilter() const { return fieldInfo_; }
  void setFieldInfoFilter(const data::FieldCaptionFilter& filter) { fieldInfo_ = filter; }

  const PageEnv& env() const { return env_; }
  const RunContext& context() const { return env_.ctx; }
  // The window that shows the page (opens further pages, parents dialogs).
  PageHost& host() const { return env_.host; }
  // The data module; throws std::logic_error when the run has none.
  data::Tdm& dm() const;

  // The main grid (DBGrid or DBGridMain).
  DataGrid* mainGrid() const { return mainGrid_; }

  // ToExcel: export of any grid of the page with every message (GridExport).
  void ToExcel(QTableView* grid, const QString& sheetName);
  // The main grid with the page caption (trimmed on master-data pages).
  virtual void ExportGridToExcel();

  // "表格列设置" and "恢复默认表格列宽度".
  void ShowColumnSettings();
  void RestoreDefaultColumnWidths();
  // Whether "表格列设置" lets the operator rename columns (true on master
  // data and bill lists, false on reports).
  virtual bool columnNamesEditable() const { return true; }

  // Whether the button's command may run: enabled, and on master-data pages
  // also not hidden.
  virtual bool commandAllowed(const QToolButton* button) const;

  QWidget* toolbar() const { return toolbar_; }
  QToolButton* button(const QString& objectName) const;
  // Replaces what a toolbar button does (btnClass on pages with a class
  // tree); the command rule and the guard stay.
  void setCommand(const QString& buttonName, std::function<void()> action);
  // Runs the button's command when commandAllowed() (popup menus, double
  // clicks, shortcuts).
  void runCommand(const QString& buttonName);
  // The program folder (layouts live under it).
  QString appDir() const;
  QMenu* moreMenu() const { return moreMenu_; }

 protected:
  // The first list of the page, on the first show (after the derived
  // constructors are done). The bases call the right operation:
  // master data RefreshRecord(empty), bill lists the first search, reports
  // nothing until asked.
  virtual void loadFirst() {}
  // The first show after loadFirst(): layout, captions, rights. Pages with
  // more grids extend it (call the base).
  virtual void pageShown();
  // The close hook: false keeps the page open.
  virtual bool canClose() { return true; }
  // Runs once when the page closes, after the layout is stored.
  virtual void pageClosed() {}

  // For the derived bases: a toolbar button (text under its icon) whose
  // click runs `action` under commandAllowed() and the guard.
  QToolButton* addButton(const QString& objectName, const QString& caption, const QString& iconName,
                         std::function<void()> action);
  void addToolbarSeparator();
  void addToolbarStretch();
  void setMainGrid(DataGrid* grid);
  // Whether the page is a master-data page (visibility counts for commands).
  void setVisibilityCounts(bool on) { visibilityCounts_ = on; }
  QVBoxLayout* pageLayout() const { return pageLayout_; }

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  PageEnv env_;
  QString formName_;
  QString moduleName_;
  QString tableName_;
  data::FieldCaptionFilter fieldInfo_;
  DataGrid* mainGrid_ = nullptr;
  QWidget* toolbar_ = nullptr;
  QHBoxLayout* toolbarLayout_ = nullptr;
  QVBoxLayout* pageLayout_ = nullptr;
  QMenu* moreMenu_ = nullptr;
  QHash<QString, std::function<void()>> actions_;
  bool visibilityCounts_ = false;
  bool shown_ = false;
  bool closed_ = false;
};

}  // namespace qm::ui
