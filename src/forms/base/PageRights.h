#pragma once
// ModuleIfTrue on a page: the controls of the page (widgets and actions,
// found by their object names without regard to case) that the operator's
// rights under the page's menu item deny are disabled. The administrator's
// pages are untouched. The main menu's counterpart (MenuPop) is
// applyMenuRights of the main menu.

#include "engine/data/OperatorRights.h"

class QWidget;

namespace qm::ui {

// Returns the number of controls disabled. Errors are swallowed.
int ModuleIfTrue(const data::OperatorRights& rights, const QString& menuItemName, QWidget* page);

}  // namespace qm::ui
