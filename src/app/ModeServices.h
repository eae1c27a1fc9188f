#pragma once
// What the start-up and the account-set chooser need from the connection
// modes: opening the catalogue, opening the chosen account set, and the
// server settings dialog a failed connection leads to. The program uses the
// real ones (ModeServices::program()); tests replace single members.

#include <QString>
#include <functional>
#include <memory>

#include "engine/common/SysSet.h"
#include "engine/data/Connect.h"

class QWidget;

namespace qm::ui {

// The account set the operator entered in the chooser.
struct AccountSetChoice {
  ConnectionMode mode = ConnectionMode::Local;
  QString curDbName;      // CurDBName, trimmed
  QString serverDataDir;  // ServerDataDir, trimmed; empty in local mode
  QString tenantKey;      // cloud mode: UKEY as stored (still Base64)
};

// The connections of the run: the account set, and in network and cloud
// mode the second connection to the catalogue.
struct AccountSetConnections {
  std::unique_ptr<db::Connection> accountSet;
  std::unique_ptr<db::Connection> catalogue;
};

struct ModeServices {
  std::function<data::CatalogueSession(const QString& appDir, const Settings&, ConnectionMode,
                                       const data::ProgressText&)>
      openCatalogue;
  std::function<AccountSetConnections(const QString& appDir, const Settings&,
                                      const AccountSetChoice&, const data::ProgressText&)>
      openAccountSet;
  // The server settings dialog (TfrmNetConfig) and the cloud settings
  // dialog (TfrmYunConfig), modal; true when the operator saved.
  std::function<bool(QWidget* parent, const QString& appDir)> netConfig;
  std::function<bool(QWidget* parent, const QString& appDir)> yunConfig;

  static ModeServices program();

  // After a failed connection: the settings dialog of the mode (none in
  // local mode), so that the next start can reach the server.
  void showSettingsDialog(ConnectionMode mode, QWidget* parent, const QString& appDir) const;
};

// The connections of the chosen account set in its mode (local: the file;
// network and cloud: the catalogue, then the account set). Throws
// data::ConnectError.
AccountSetConnections connectAccountSet(const QString& appDir, const Settings& settings,
                                        const AccountSetChoice& choice,
                                        const data::ProgressText& progress = {});

}  // namespace qm::ui
