#pragma once
// The logged-in operator's rights (ZlUserModule), loaded once per login,
// and the decisions made from them: which main-menu items (MenuPop) and
// which controls of a page (ModuleIfTrue) the operator may not use. The
// built-in administrator "admin" may use everything and has no rows loaded.
// Component names are compared without regard to case.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qm::db {
class Transaction;
}

namespace qm::data {

struct RightsRow {
  int mainKey = 0;
  int upKey = 0;
  QString moduleEnName;  // component name: mmSXCH, btnAdd
  bool canPop = true;
  bool ifForm = false;  // 1: a menu item; 0: a control of its menu item's page
};

bool isAdministratorCode(const QString& userCode);

class OperatorRights {
 public:
  OperatorRights() = default;  // nobody: every decision leaves things as they are
  // The administrator, or the operator with these rows.
  static OperatorRights administrator();
  static OperatorRights ofRows(std::vector<RightsRow> rows);
  // Reads the rows of the operator (nothing for the administrator). Throws
  // db::DbError.
  static OperatorRights load(db::Transaction& tx, const QString& userCode);

  bool isAdministrator() const { return admin_; }
  const std::vector<RightsRow>& rows() const { return rows_; }

  // MenuPop for one menu item: true to enable, false to disable, nullopt
  // when the operator has no menu row of that name (the item stays as it is).
  std::optional<bool> menuItemEnabled(const QString& componentName) const;
  // ModuleIfTrue: the controls of the menu item's page that the operator may
  // not use (rows under the item with CanPop 0), as the rows name them.
  QStringList disabledPageControls(const QString& menuItemName) const;
  bool pageControlDisabled(const QString& menuItemName, const QString& controlName) const;

 private:
  bool admin_ = false;
  std::vector<RightsRow> rows_;
};

}  // namespace qm::data
