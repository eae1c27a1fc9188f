/*
 * A read-only warehouse combo box. Unknown names are added when chosen, the new-warehouse entry
 * reads as no choice, and each drop-down emits aboutToDrop before opening so the owner can refill
 * the list.
 */
#include "bills/WarehouseBox.h"

#include "bills/BaseBillForm.h"

namespace qm::ui {

WarehouseBox::WarehouseBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setMinimumContentsLength(10);
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

QString WarehouseBox::warehouse() const {
  const QString t = currentText().trimmed();
  return t == kNewWarehouseItem ? QString() : t;
}

void WarehouseBox::setWarehouse(const QString& name) {
  const QString n = name.trimmed();
  if (n.isEmpty()) {
    setCurrentIndex(-1);
    return;
  }
  int i = findText(n);
  if (i < 0) {
    addItem(n);
    i = count() - 1;
  }
  setCurrentIndex(i);
}

void WarehouseBox::showPopup() {
  emit aboutToDrop();
  QComboBox::showPopup();
}

}  // namespace qm::ui
