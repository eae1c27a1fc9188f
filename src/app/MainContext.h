#pragma once
// What the main window needs from the run: the settings, the account set,
// the current operator with his rights, and the few services it calls
// itself. The start-up fills it from the data module (mainContextOf); tests
// may fill it by hand and need no database for the navigation itself.

#include <QString>
#include <functional>

#include "engine/common/SysSet.h"
#include "engine/data/OperatorRights.h"

namespace qm::data {
class Tdm;
}

namespace qm::ui {

struct MainContext {
  QString appDir;  // ends in "/"
  Settings settings;
  QString companyName;
  QString curDbName;
  QString curUserCode;
  QString curUserName;
  ConnectionMode mode = ConnectionMode::Local;
  data::OperatorRights rights;
  // The data module the pages work with; null only in tests of the frame.
  data::Tdm* dm = nullptr;

  // Writes one key into SysSet.ini and the run's settings (the tips dialog
  // writes HelpTip = 0). Absent: nothing is written.
  std::function<bool(const QString& key, const QString& value)> saveSetting;
  // IfShowStockWarning: true when the stock warning list has rows. Absent:
  // no warning.
  std::function<bool()> ifShowStockWarning;
};

// The context of the logged-in run of `dm`.
MainContext mainContextOf(data::Tdm& dm);

}  // namespace qm::ui
