#pragma once
// Tdm, the data module: created once after the account-set chooser, it owns
// the account-set connection (fdCon) and in network and cloud mode the
// catalogue connection (fdMutilCon), the run's settings, the company header,
// the custom captions and the current operator with his rights. It is the
// door through which the pages reach the services; each service lives in
// the file of its concern (Codes, Lookups, StockChecks, BillDefaults,
// FieldCaptions, OperatorRights, GridLayouts, GridFooters, OperationLog,
// CalcFields, Operators, NamedQueries, RowSource).
//
// All work is synchronous, on the caller's thread.

#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

#include "engine/common/SysSet.h"
#include "engine/data/AccountSetHandle.h"
#include "engine/data/Codes.h"
#include "engine/data/CompanyHeader.h"
#include "engine/data/Connect.h"
#include "engine/data/FieldCaptions.h"
#include "engine/data/GridLayouts.h"
#include "engine/data/NamedQueries.h"
#include "engine/data/OperatorRights.h"
#include "engine/data/Operators.h"
#include "engine/data/RowSource.h"
#include "engine/data/StockChecks.h"
#include "engine/db/Database.h"

namespace qm::data {

// What the chooser hands to the data module.
struct TdmParams {
  QString appDir;  // ends in "/"
  ConnectionMode mode = ConnectionMode::Local;
  QString curDbName;      // the chosen account set
  QString serverDataDir;  // network and cloud: the server's data folder ("dir")
  QString tenantKey;      // cloud: UKEY as stored
  ProgressText progress;  // progress texts of the steps
};

// Creation failed. `connectionFailed`: the connection step failed (the
// start-up then shows the settings dialog of the mode). `message` is ready
// to be shown in the error box.
class DataModuleError : public std::runtime_error {
 public:
  DataModuleError(const QString& message, bool connectionFailed);
  const QString& message() const { return message_; }
  bool connectionFailed() const { return connectionFailed_; }

 private:
  QString message_;
  bool connectionFailed_;
};

// Progress texts of InitVar.
inline const QString kProgressLoadingEnvironment = QStringLiteral("正在载入软件环境信息...");
inline const QString kProgressLoadingGlobals = QStringLiteral("正在载入全局信息...");
inline const QString kProgressLoadingFields = QStringLiteral("正在载入自定义字段信息...");

class Tdm {
 public:
  // Connects in the mode (local: ConnToLocalFireBird; network and cloud:
  // ConnToMutil, then ConnToNetFireBird / ConnToYunFireBird) and runs
  // InitVar. Throws DataModuleError.
  static std::unique_ptr<Tdm> create(const TdmParams& params);
  // Over connections that are already open (the start-up chain connected
  // them; tools, tests): InitVar only. `catalogue` is the second connection
  // of network and cloud mode, may be null. Throws DataModuleError.
  static std::unique_ptr<Tdm> adopt(const QString& appDir, ConnectionMode mode,
                                    const QString& curDbName,
                                    std::unique_ptr<db::Connection> accountSet,
                                    std::unique_ptr<db::Connection> catalogue = {},
                                    const ProgressText& progress = {});
  ~Tdm();  // closes both connections
  Tdm(const Tdm&) = delete;
  Tdm& operator=(const Tdm&) = delete;

  // ---- the run ----
  const QString& AppDir() const { return appDir_; }
  ConnectionMode connectionMode() const { return mode_; }
  const QString& CurDBName() const { return curDbName_; }
  db::Connection& fdCon() { return *fdCon_; }
  // The account set for an engine call: the connection, the current
  // operator, the formats and the settings as they stand now.
  AccountSetHandle accountSet();
  db::Connection* fdMutilCon() { return fdMutilCon_.get(); }
  // Local mode: the backup and the restore work on the file with the
  // account-set connection closed, and open it again afterwards (the same
  // connection object). reopenAccountSet throws ConnectError.
  void closeAccountSet();
  void reopenAccountSet();

  // ---- InitVar: settings, company header, captions ----
  void InitVar(const ProgressText& progress = {});
  const Settings& settings() const { return settings_; }
  // Writes one key into SysSet.ini and, when that succeeded, into the
  // run's settings.
  bool saveSetting(const QString& key, const QString& value, QString* error = nullptr);
  // A problem reading or writing SysSet.ini while loading (defaults stood in).
  const QString& settingsProblem() const { return settingsProblem_; }
  const CompanyHeader& company() const { return company_; }
  const FieldCaptions& fieldCaptions() const { return captions_; }
  // The copy the column settings keep up to date (StoreFieldCaptions).
  FieldCaptions& fieldCaptions() { return captions_; }

  // ---- the current operator ----
  // The login: checks name and password; on success fixes CurUserName and
  // CurUserCode, loads the rights and rewrites LastLoginUser. Throws
  // db::DbError.
  bool login(const QString& name, const QString& typedPassword);
  QStringList activeOperatorNames();
  std::optional<QString> passwordQuestion(const QString& name);
  RecoveryResult resetForgottenPassword(const QString& name, const QString& question,
                                        const QString& answer, const QString& newPassword);
  const QString& CurUserName() const { return curUserName_; }
  const QString& CurUserCode() const { return curUserCode_; }
  bool isAdministrator() const { return isAdministratorCode(curUserCode_); }
  // The screen lock and the own password change check a typed password
  // against the stored hash; the plain password is not kept for the run.
  bool verifyCurrentPassword(const QString& typed);
  // The operator's rights, loaded once at login (MenuPop, ModuleIfTrue).
  // A failure to load them leaves everything as it is.
  const OperatorRights& rights() const { return rights_; }

  // ---- services ----
  QString GetBillCode(const QString& table, const QString& column, const QString& prefix);
  AutoCodeResult GetAutoCode(const QString& table, const QString& column, const QString& prefix);
  bool HaveValue(const QString& table, const QString& column, const QString& value);
  bool CheckStock(const QString& spCode, const QString& ckName, Money qty);
  QString GetDefaultEmp();
  QString GetDefaultCK();
  QString GetDepotName(std::int64_t id);
  QString GetZlClassCodeAndName(const QString& classTable, std::int64_t id);
  QString GetFieldInfo(const FieldCaptionFilter& filter) const;
  int GetFieldInfo(const FieldCaptionFilter& filter,
                   const std::vector<CaptionTarget>& columns) const;
  std::vector<StockWarningRow> IfShowStockWarning();
  bool SaveDBGridCol(const QString& name, const GridLayout& layout, bool dataOpen = true) const;
  GridLayout GetDBGridCol(const QString& name, const GridLayout& current,
                          bool dataOpen = true) const;
  // Appends a log row as the current operator; never fails.
  void WriteLog(const QString& text);

  // ---- named datasets ----
  FetchPolicy fetchPolicy() const;
  // Opens the named query with the condition on the account-set connection.
  std::unique_ptr<RowSource> openQuery(const QString& name, const QueryCondition& condition = {});
  std::unique_ptr<RowSource> openQuery(const QueryText& query);

 private:
  Tdm(QString appDir, ConnectionMode mode, QString curDbName);
  void applyLockTimeout();

  QString appDir_;
  ConnectionMode mode_;
  QString curDbName_;
  std::unique_ptr<db::Connection> fdMutilCon_;
  std::unique_ptr<db::Connection> fdCon_;
  Settings settings_;
  QString settingsProblem_;
  CompanyHeader company_;
  FieldCaptions captions_;
  QString curUserName_, curUserCode_;
  OperatorRights rights_;
};

}  // namespace qm::data
