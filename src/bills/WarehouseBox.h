#pragma once
// The warehouse drop-down of the bill forms (`cbbStock`): typing is blocked,
// the list is read again every time it drops down (aboutToDrop), and the
// chosen name stays chosen across the rereading.

#include <QComboBox>

namespace qm::ui {

class WarehouseBox : public QComboBox {
  Q_OBJECT
 public:
  explicit WarehouseBox(QWidget* parent = nullptr);

  // The chosen warehouse; empty when none (or the "new warehouse" entry).
  QString warehouse() const;
  // Chooses `name`, adding it to the list when it is not there; an empty
  // name clears the choice.
  void setWarehouse(const QString& name);

  void showPopup() override;

 signals:
  // The list is about to drop down: the owner refills it.
  void aboutToDrop();
};

}  // namespace qm::ui
