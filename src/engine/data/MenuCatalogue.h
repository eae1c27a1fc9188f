#pragma once
// The main menu of the program, once: its top menus, items (with the
// component names that operator rights refer to), separators and the items
// of the three period sub-menus. The main window builds its menu from it and
// the template's rights catalogue ZlFunModule is derived from it.

#include <QString>
#include <vector>

namespace qm::data {

enum class MenuAction {
  Page,        // opens a page class as a tab
  Dialog,      // shows a modal window
  Dictionary,  // the dictionary window TfrmGroup with a ZLTYPE list number
  Command,     // a command of the main window (backup, restart, help, …)
  SubMenu,     // a sub-menu whose items follow with parentName set
  Separator,
};

// Which page buttons the operator's rights govern on the item's page.
enum class PageRights {
  None,
  MasterData,  // btnAdd, btnMod, btnDel, btnExcel, btnPrint
  BillList,    // btnAdd, btnMod, btnDel, btnView, btnExcel, btnPrint, btnSh, btnNoSh
  Report,      // btnExcel, btnPrint
};

struct MenuItem {
  int top = 0;      // index into topMenuCaptions()
  QString name;     // component name (mmSXCH); empty for separators
  QString caption;  // menu caption
  MenuAction action = MenuAction::Command;
  QString className;       // page or dialog class (TfrmSXCH), when there is one
  QString tabCaption;      // caption of the page's tab where the menu fixes it
  int dictionaryList = 0;  // ZLTYPE.TYPE for MenuAction::Dictionary
  PageRights rights = PageRights::None;
  QString parentName;  // items of a period sub-menu: the sub-menu's name

  // An item directly under a top menu (not a separator, not a sub-menu
  // item): these are the rights-controlled menu functions.
  bool isMenuFunction() const { return action != MenuAction::Separator && parentName.isEmpty(); }
};

// "系统管理", "基础资料", "采购管理", "销售管理", "仓库管理", "财务管理", "明细报表",
// "统计报表", "系统帮助".
const std::vector<QString>& topMenuCaptions();
// Every entry in menu order.
const std::vector<MenuItem>& mainMenu();
// The entry of that component name (case-insensitive), or nullptr.
const MenuItem* findMenuItem(const QString& name);

struct PageControl {
  QString name;     // component name on the page (btnAdd)
  QString caption;  // as the rights tree shows it ("新增")
};
// The rights-controlled buttons of a page kind, in toolbar order.
std::vector<PageControl> pageControls(PageRights kind);

}  // namespace qm::data
