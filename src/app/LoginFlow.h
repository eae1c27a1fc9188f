#pragma once
// The start-up steps after the account-set chooser: the data module, then
// the login. The start-up chain calls runDataModuleAndLogin; the settings
// dialog of the mode after a failed connection is the chain's.

#include <QString>
#include <functional>
#include <memory>

#include "engine/common/SysSet.h"
#include "engine/data/Tdm.h"

class QWidget;

namespace qm::ui {

class TfrmLogin;

// Creates the data module with the progress window: connects in the mode
// and runs InitVar. On failure shows ShowError with the text and gives null;
// `connectionFailed` then says whether the connection step failed.
std::unique_ptr<data::Tdm> createDataModule(const data::TdmParams& params,
                                            bool* connectionFailed = nullptr);
// The same over connections the start-up has already opened.
std::unique_ptr<data::Tdm> createDataModule(const QString& appDir, ConnectionMode mode,
                                            const QString& curDbName,
                                            std::unique_ptr<db::Connection> accountSet,
                                            std::unique_ptr<db::Connection> catalogue);

// Shows TfrmLogin modally; true when an operator logged in (CurUserName,
// CurUserCode and the rights of the data module are then set). `prepare`
// sees the window before it runs (tests drive it from there).
bool runLogin(data::Tdm& dm, QWidget* parent = nullptr,
              const std::function<void(TfrmLogin&)>& prepare = {});

// Both steps. `out` receives the data module whenever it was created (also
// when the login was abandoned). False when the program is to end.
bool runDataModuleAndLogin(const data::TdmParams& params, std::unique_ptr<data::Tdm>& out,
                           bool* connectionFailed = nullptr, QWidget* parent = nullptr);

}  // namespace qm::ui
