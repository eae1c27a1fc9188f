/*
 * Refills a WarehouseBox with the accounts in use while keeping its shown account;
 * keepAccountBoxFilled makes that refill happen on every drop-down.
 */
#include "finance/AccountBox.h"

#include "bills/WarehouseBox.h"
#include "engine/data/Tdm.h"
#include "engine/finance/MoneyLookups.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

void fillAccountBox(data::Tdm& dm, WarehouseBox& box) {
  const QString shown = box.warehouse();
  QStringList accounts;
  try {
    accounts = finance::accountsInUse(dm.accountSet());
  } catch (const std::exception& e) {
    ShowError(errorText(e));
  }
  box.clear();
  box.addItems(accounts);
  box.setWarehouse(shown);
}

void keepAccountBoxFilled(data::Tdm& dm, WarehouseBox& box) {
  // The lambda captures dm by reference, so dm must outlive the box.
  QObject::connect(&box, &WarehouseBox::aboutToDrop, &box,
                   [&dm, &box] { fillAccountBox(dm, box); });
}

}  // namespace qm::ui
