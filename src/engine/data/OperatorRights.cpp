/*
 * Builds an operator's rights either as the administrator flag or as the ZlUserModule rows read at
 * login, then answers menu and page-control questions by scanning those rows in order. Menu rows
 * (IFFORM 1) are matched by name alone. Page controls are the rows whose UPKEY equals the MAINKEY
 * of the first row named like the menu item. The administrator returns early from every question,
 * with no rows to scan.
 */
#include "engine/data/OperatorRights.h"

#include "engine/db/Database.h"

namespace qm::data {

bool isAdministratorCode(const QString& userCode) {
  // Trimmed and lower-cased first, so " Admin " also counts as the administrator code.
  return userCode.trimmed().toLower() == QLatin1String("admin");
}

OperatorRights OperatorRights::administrator() {
  OperatorRights r;
  r.admin_ = true;
  return r;
}

OperatorRights OperatorRights::ofRows(std::vector<RightsRow> rows) {
  OperatorRights r;
  r.rows_ = std::move(rows);
  return r;
}

OperatorRights OperatorRights::load(db::Transaction& tx, const QString& userCode) {
  if (isAdministratorCode(userCode)) return administrator();
  db::Statement st = tx.prepare(
      QStringLiteral("Select MAINKEY, UPKEY, ModuleEnName,CanPop, IFFORM from ZlUserModule "
                     "Where UserCode=:sCode"));
  st.bind(QStringLiteral("sCode"), userCode.trimmed()).execute();
  std::vector<RightsRow> rows;
  while (st.next()) {
    RightsRow r;
    r.mainKey = static_cast<int>(st.integer(0));
    r.upKey = static_cast<int>(st.integer(1));
    r.moduleEnName = st.text(2).trimmed();
    // Only the stored value 1 counts as true; 0, or any other integer such as 2, reads as false.
    r.canPop = st.integer(3) == 1;
    r.ifForm = st.integer(4) == 1;
    rows.push_back(r);
  }
  return ofRows(std::move(rows));
}

std::optional<bool> OperatorRights::menuItemEnabled(const QString& componentName) const {
  if (admin_ || componentName.isEmpty()) return std::nullopt;
  std::optional<bool> decision;
  // Every matching row is applied in turn, so the last one decides.
  for (const RightsRow& r : rows_)
    if (r.ifForm && r.moduleEnName.compare(componentName, Qt::CaseInsensitive) == 0)
      decision = r.canPop;
  return decision;
}

QStringList OperatorRights::disabledPageControls(const QString& menuItemName) const {
  QStringList names;
  if (admin_) return names;
  const RightsRow* item = nullptr;
  for (const RightsRow& r : rows_)
    if (r.moduleEnName.compare(menuItemName.trimmed(), Qt::CaseInsensitive) == 0) {
      item = &r;
      break;
    }
  if (!item) return names;
  for (const RightsRow& r : rows_)
    if (r.upKey == item->mainKey && !r.canPop) names << r.moduleEnName;
  return names;
}

bool OperatorRights::pageControlDisabled(const QString& menuItemName,
                                         const QString& controlName) const {
  if (controlName.isEmpty()) return false;
  return disabledPageControls(menuItemName).contains(controlName, Qt::CaseInsensitive);
}

}  // namespace qm::data
