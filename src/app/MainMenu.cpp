/*
 * Builds the main menu bar from the engine's catalogue, finds its actions by object name and
 * applies an operator's menu rights to it. Items are added in catalogue order. A child looks its
 * sub-menu up in a map that is filled as sub-menus are created, so every sub-menu must come before
 * its children. Rights touch only the entries directly under each top menu.
 */
#include "app/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <map>

#include "engine/data/OperatorRights.h"
#include "ui/CommandIcons.h"

namespace qm::ui {

QMenuBar* buildMainMenu(QWidget* parent, const std::function<void(const data::MenuItem&)>& chosen) {
  auto* bar = new QMenuBar(parent);
  bar->setObjectName(QStringLiteral("MainMenu"));
  std::vector<QMenu*> tops;
  for (const QString& caption : data::topMenuCaptions()) tops.push_back(bar->addMenu(caption));

  std::map<QString, QMenu*> subMenus;
  for (const data::MenuItem& item : data::mainMenu()) {
    // at() throws when the top index is out of range or the parent sub-menu has not been created
    // yet.
    QMenu* menu = tops.at(static_cast<size_t>(item.top));
    if (!item.parentName.isEmpty()) menu = subMenus.at(item.parentName);
    switch (item.action) {
      case data::MenuAction::Separator:
        menu->addSeparator();
        break;
      case data::MenuAction::SubMenu: {
        QMenu* sub = menu->addMenu(item.caption);
        sub->setObjectName(item.name);
        sub->menuAction()->setObjectName(item.name);
        applyCommandIcon(sub->menuAction());
        subMenus[item.name] = sub;
        break;
      }
      default: {
        QAction* action = menu->addAction(item.caption);
        action->setObjectName(item.name);
        applyCommandIcon(action);
        // The catalogue lives for the whole run.
        const data::MenuItem* entry = &item;
        QObject::connect(action, &QAction::triggered, bar, [chosen, entry] { chosen(*entry); });
        break;
      }
    }
  }
  return bar;
}

QAction* findMenuAction(const QMenuBar* bar, const QString& componentName) {
  if (!bar || componentName.isEmpty()) return nullptr;
  // Searches every descendant action, so items inside sub-menus and the sub-menu headers
  // themselves are found; the first case-insensitive match wins.
  const auto actions = bar->findChildren<QAction*>();
  for (QAction* a : actions)
    if (a->objectName().compare(componentName, Qt::CaseInsensitive) == 0) return a;
  return nullptr;
}

void applyMenuRights(QMenuBar* bar, const data::OperatorRights& rights) {
  // An administrator returns at once and keeps every item as built.
  if (!bar || rights.isAdministrator()) return;
  for (QAction* top : bar->actions()) {
    QMenu* menu = top->menu();
    if (!menu) continue;
    for (QAction* item : menu->actions()) {
      if (item->isSeparator()) continue;
      // An empty optional means the rights have no row for the item, so its state is left alone; a
      // row can enable an item as well as disable it.
      if (const auto enabled = rights.menuItemEnabled(item->objectName()))
        item->setEnabled(*enabled);
    }
  }
}

}  // namespace qm::ui
