#pragma once
// What the home page TfrmUI shows: its seven tab pages with their shortcut
// buttons, the pop-up menus and the three report lists. Every shortcut,
// pop-up entry and list row names the main-menu item it acts through.

#include <QString>
#include <QStringList>
#include <vector>

namespace qm::ui::home {

// What a shortcut does.
enum class TargetKind {
  MenuItem,  // acts through the main-menu item `target`
  Popup,     // shows the pop-up menu `target` at the mouse position
};

struct Shortcut {
  QString caption;
  TargetKind kind = TargetKind::MenuItem;
  QString target;  // component name (mmSXCH) or pop-up id (kPopupDictionary)
  QString glyph;   // icon: an Adwaita symbolic icon name, or "text:收"
  QString colour;  // badge colour "#rrggbb"
};

// A row of shortcuts. On the first tab page each group is one step of the
// workflow, its title the step text.
struct ShortcutGroup {
  QString title;
  std::vector<Shortcut> shortcuts;
};

enum class RowKind {
  MenuItem,  // acts through the main-menu item
  Silent,    // acts through the item; a disabled item does nothing at all
  Period,    // `target` is a period sub-menu: shows the period choice pop-up
             // when enabled, does nothing otherwise
};

struct ReportRow {
  QString caption;
  QString target;
  RowKind kind = RowKind::MenuItem;
};

struct HomeTab {
  QString caption;
  QString subtitle;
  std::vector<ShortcutGroup> groups;
  std::vector<ReportRow> reports;  // empty: no report list
  QString reportListName;          // object name of the list
};

struct PopupEntry {
  QString caption;
  QString target;        // a main-menu item, or a period sub-menu
  bool subMenu = false;  // `target` is a period sub-menu: its two entries
};

inline const QString kPopupDictionary = QStringLiteral("pmType");
inline const QString kPopupSales = QStringLiteral("pmSale");
inline const QString kPopupPurchase = QStringLiteral("pmBuy");
inline const QString kPopupStock = QStringLiteral("pmStock");

// The seven tab pages in order (positions 0–6).
const std::vector<HomeTab>& homeTabs();
// The entries of a pop-up menu by id; empty for an unknown id.
const std::vector<PopupEntry>& popupEntries(const QString& id);
// The period choice: "按整单统计", "按商品统计".
QStringList periodChoices();
// The position shown first for the iDefaultUI setting: 0–6 as given, any
// other value 1.
int firstTabFor(int iDefaultUI);

// "没有该功能的操作权限，请在系统管理-操作员选项分配操作权限。"
extern const QString kNoRightMessage;
// For the items whose window is not part of this version yet.
extern const QString kNotBuiltMessage;

}  // namespace qm::ui::home
