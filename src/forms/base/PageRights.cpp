/*
 * Disables the page's widgets and actions whose object names, compared without regard to case,
 * appear in the rights' denied list for the menu item, and returns how many were disabled. A null
 * page or an administrator gets 0. An exception ends the walk, and the count reached so far is
 * returned.
 */
#include "forms/base/PageRights.h"

#include <QAction>
#include <QWidget>

namespace qm::ui {

int ModuleIfTrue(const data::OperatorRights& rights, const QString& menuItemName, QWidget* page) {
  if (!page || rights.isAdministrator()) return 0;
  int disabled = 0;
  try {
    const QStringList denied = rights.disabledPageControls(menuItemName);
    if (denied.isEmpty()) return 0;
    const auto deny = [&](QObject* o) {
      return !o->objectName().isEmpty() && denied.contains(o->objectName(), Qt::CaseInsensitive);
    };
    for (QWidget* w : page->findChildren<QWidget*>())
      if (deny(w)) {
        w->setEnabled(false);
        ++disabled;
      }
    // Toolbar buttons may be actions.
    for (QAction* a : page->findChildren<QAction*>())
      if (deny(a)) {
        a->setEnabled(false);
        ++disabled;
      }
  } catch (...) {
    // rights never stop a page from opening
  }
  return disabled;
}

}  // namespace qm::ui
