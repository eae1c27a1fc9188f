#pragma once
// The main menu `MainMenu`, built from the engine's menu catalogue: every
// top menu, item, separator and period sub-menu, each action carrying its
// component name as object name (mmSXCH), so that operator rights find
// them by name.

#include <QString>
#include <functional>

#include "engine/data/MenuCatalogue.h"

class QAction;
class QMenuBar;
class QWidget;

namespace qm::data {
class OperatorRights;
}

namespace qm::ui {

// Builds the menu bar. `chosen` is called with the catalogue entry of every
// item the operator chooses.
QMenuBar* buildMainMenu(QWidget* parent, const std::function<void(const data::MenuItem&)>& chosen);

// The action of a component name inside the menu bar (items, sub-menus),
// case-insensitive; nullptr when there is none.
QAction* findMenuAction(const QMenuBar* bar, const QString& componentName);

// MenuPop: for every item directly under a top menu that has a menu row in
// the operator's rights, enables it (CanPop 1) or disables it (CanPop 0).
// Items without a row and deeper sub-items stay as they are; the
// administrator changes nothing.
void applyMenuRights(QMenuBar* bar, const data::OperatorRights& rights);

}  // namespace qm::ui
