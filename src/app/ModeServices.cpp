/*
 * Builds the service set the program runs with, plus two helpers that depend on the mode.
 * ModeServices::program() binds the catalogue opener, connectAccountSet and both server settings
 * dialogs. showSettingsDialog picks the dialog that matches the mode whose connection failed.
 * connectAccountSet opens, per mode, either the local account-set file alone or the catalogue
 * connection followed by the account set on the server.
 */
#include "app/ModeServices.h"

#include "admin/ServerConfigDialogs.h"
#include "engine/db/Database.h"

namespace qm::ui {

ModeServices ModeServices::program() {
  ModeServices s;
  s.openCatalogue = [](const QString& appDir, const Settings& settings, ConnectionMode mode,
                       const data::ProgressText& progress) {
    return data::connectCatalogue(appDir, settings, mode, progress);
  };
  s.openAccountSet = connectAccountSet;
  s.netConfig = showNetConfigDialog;
  s.yunConfig = showYunConfigDialog;
  return s;
}

void ModeServices::showSettingsDialog(ConnectionMode mode, QWidget* parent,
                                      const QString& appDir) const {
  // Local mode matches neither test, so no dialog shows; a member left unset (as tests may do) is
  // skipped rather than called.
  if (mode == ConnectionMode::Network && netConfig) netConfig(parent, appDir);
  if (mode == ConnectionMode::Cloud && yunConfig) yunConfig(parent, appDir);
}

AccountSetConnections connectAccountSet(const QString& appDir, const Settings& settings,
                                        const AccountSetChoice& choice,
                                        const data::ProgressText& progress) {
  AccountSetConnections c;
  switch (choice.mode) {
    case ConnectionMode::Local:
      // Local mode opens only the account-set file; `catalogue` stays empty.
      c.accountSet = data::ConnToLocalFireBird(appDir, settings, choice.curDbName, progress);
      break;
    case ConnectionMode::Network:
      // The catalogue is opened first; if it throws, no account-set connection is attempted and
      // `c` is dropped with the exception.
      c.catalogue = data::ConnToMutil(choice.mode, settings, choice.tenantKey, choice.serverDataDir,
                                      progress);
      c.accountSet =
          data::ConnToNetFireBird(settings, choice.serverDataDir, choice.curDbName, progress);
      break;
    case ConnectionMode::Cloud:
      c.catalogue = data::ConnToMutil(choice.mode, settings, choice.tenantKey, choice.serverDataDir,
                                      progress);
      c.accountSet = data::ConnToYunFireBird(settings, choice.tenantKey, choice.serverDataDir,
                                             choice.curDbName, progress);
      break;
  }
  return c;
}

}  // namespace qm::ui
