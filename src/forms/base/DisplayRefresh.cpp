#include "forms/base/DisplayRefresh.h"

#include <QApplication>

#include "forms/base/DataGrid.h"

namespace qm::ui {

int refreshDisplayFormats(data::Tdm& dm) {
  int n = 0;
  const auto widgets = QApplication::allWidgets();
  for (QWidget* w : widgets) {
    auto* grid = qobject_cast<DataGrid*>(w);
    if (!grid || grid->dataModule() != &dm || !grid->isOpen()) continue;
    try {
      grid->reload();  // the model takes the formats of the settings as they are now
      ++n;
    } catch (const std::exception&) {
      // the rows stay as they were shown
    }
  }
  return n;
}

}  // namespace qm::ui
