#include "engine/data/Tdm.h"

#include "engine/common/AppPaths.h"
#include "engine/data/BillDefaults.h"
#include "engine/data/BackupState.h"
#include "engine/data/GoodsSearchTable.h"
#include "engine/data/IndexStatistics.h"
#include "engine/data/Lookups.h"
#include "engine/data/OperationLog.h"
#include "engine/data/ReportSums.h"
#include "engine/db/ReadOnly.h"

namespace qm::data {

DataModuleError::DataModuleError(const QString& message, bool connectionFailed)
    : std::runtime_error(message.toStdString()),
      message_(message),
      connectionFailed_(connectionFailed) {}

Tdm::Tdm(QString appDir, ConnectionMode mode, QString curDbName)
    : appDir_(AppPaths(appDir.trimmed()).appDir()),
      mode_(mode),
      curDbName_(std::move(curDbName)),
      settings_(defaultSettings(appDir_)) {}

Tdm::~Tdm() {
  fdCon_.reset();
  fdMutilCon_.reset();
}

AccountSetHandle Tdm::accountSet() {
  return AccountSetHandle(*fdCon_, settings_, curUserName_, curUserCode_);
}

std::unique_ptr<Tdm> Tdm::create(const TdmParams& p) {
  std::unique_ptr<Tdm> dm(new Tdm(p.appDir, p.mode, p.curDbName));
  try {
    switch (p.mode) {
      case ConnectionMode::Local:
        dm->fdCon_ = ConnToLocalFireBird(dm->appDir_, p.curDbName, p.progress);
        break;
      case ConnectionMode::Network:
      case ConnectionMode::Cloud: {
        // The server's address and password are settings.
        const Settings s = loadSettings(dm->appDir_);
        dm->fdMutilCon_ = ConnToMutil(p.mode, s, p.tenantKey, p.serverDataDir, p.progress);
        dm->fdCon_ = p.mode == ConnectionMode::Network
                         ? ConnToNetFireBird(s, p.serverDataDir, p.curDbName, p.progress)
                         : ConnToYunFireBird(p.tenantKey, p.serverDataDir, p.curDbName, p.progress);
        break;
      }
    }
  } catch (const ConnectError& e) {
    throw DataModuleError(e.message(), true);
  } catch (const db::DbError& e) {
    throw DataModuleError(e.text(), true);
  }
  if (!dm->fdCon_) throw DataModuleError(QStringLiteral("没有打开账套连接。"), true);
  dm->InitVar(p.progress);
  return dm;
}

std::unique_ptr<Tdm> Tdm::adopt(const QString& appDir, ConnectionMode mode,
                                const QString& curDbName,
                                std::unique_ptr<db::Connection> accountSet,
                                std::unique_ptr<db::Connection> catalogue,
                                const ProgressText& progress) {
  if (!accountSet) throw DataModuleError(QStringLiteral("没有打开账套连接。"), true);
  std::unique_ptr<Tdm> dm(new Tdm(appDir, mode, curDbName));
  dm->fdCon_ = std::move(accountSet);
  dm->fdMutilCon_ = std::move(catalogue);
  dm->InitVar(progress);
  return dm;
}

void Tdm::InitVar(const ProgressText& progress) {
  const auto say = [&](const QString& text) {
    if (progress) progress(text);
  };
  say(kProgressLoadingEnvironment);
  settingsProblem_.clear();
  settings_ = loadSettings(appDir_, &settingsProblem_);
  applyLockTimeout();
  try {
    refreshUnsetIndexStatistics(*fdCon_);
  } catch (const db::DbError&) {
    // Only the plans suffer: a user of a server who may not alter the
    // tables leaves this to the server's owner.
  }
  if (!fdCon_->params().isRemote()) {
    // The embedded engine lets no other program open the file now: a
    // backup state on it was left by a backup that never ended.
    try {
      endLeftoverBackupState(*fdCon_);
    } catch (const db::DbError&) {
      // the next backup tries again
    }
  }
  try {
    ensureGoodsSearchTable(*fdCon_);
  } catch (const db::DbError&) {
    // An account set made before the goods search table, opened by a user
    // who may not change its structure: the chooser searches the goods
    // rows themselves until the owner opens it.
  }
  try {
    ensureReportSums(*fdCon_, say);
  } catch (const db::DbError&) {
    // As the goods search table: the owner of the account set makes them;
    // until then audits write no sums where the tables are missing.
  }
  try {
    db::Transaction tx(*fdCon_, db::readOnlyOptions(*fdCon_));
    say(kProgressLoadingGlobals);
    company_ = loadCompanyHeader(tx);
    say(kProgressLoadingFields);
    captions_ = FieldCaptions::load(tx);
    tx.commit();
  } catch (const db::DbError& e) {
    throw DataModuleError(e.text(), false);
  }
}

void Tdm::closeAccountSet() {
  if (fdCon_) fdCon_->close();
}

void Tdm::reopenAccountSet() {
  // In place: the pages keep their reference to the connection.
  try {
    fdCon_->reopen();
  } catch (const db::DbError& e) {
    throw ConnectError(QStringLiteral("连接到账套文件失败。") + e.text());
  }
  // The file may have been restored from a backup made before the goods
  // search table or the report sums.
  try {
    ensureGoodsSearchTable(*fdCon_);
    ensureReportSums(*fdCon_);
  } catch (const db::DbError&) {
    // As when opening: left to the owner of the account set.
  }
}

void Tdm::applyLockTimeout() {
  db::TxOptions o = fdCon_->defaultTxOptions();
  o.lockTimeoutSeconds = settings_.LockTimeout > 0 ? settings_.LockTimeout : o.lockTimeoutSeconds;
  fdCon_->setDefaultTxOptions(o);
}

bool Tdm::saveSetting(const QString& key, const QString& value, QString* error) {
  if (!qm::saveSetting(appDir_, key, value, error)) return false;
  applySetting(settings_, key, value);
  return true;
}

// ---- the current operator ----

bool Tdm::login(const QString& name, const QString& typedPassword) {
  // Read-only first (over a far server no transaction call at all); only a
  // password found in the clear needs the unit that replaces it by its hash.
  constexpr std::intptr_t kReadOnlyTransaction = 335544361;  // isc_read_only_trans
  std::optional<OperatorIdentity> who;
  try {
    who = db::inReadOnlyTransaction(
        *fdCon_, [&](db::Transaction& tx) { return checkLogin(tx, name, typedPassword); });
  } catch (const db::DbError& e) {
    if (!e.hasGdsCode(kReadOnlyTransaction)) throw;
    who = db::inTransaction(
        *fdCon_, [&](db::Transaction& tx) { return checkLogin(tx, name, typedPassword); });
  }
  if (!who) return false;
  curUserName_ = who->userName;
  curUserCode_ = who->userCode;
  try {
    rights_ = db::inReadOnlyTransaction(
        *fdCon_, [&](db::Transaction& tx) { return OperatorRights::load(tx, curUserCode_); });
  } catch (...) {
    // rights that cannot be read leave the menus and pages as they are
    rights_ = isAdministrator() ? OperatorRights::administrator() : OperatorRights();
  }
  saveSetting(QStringLiteral("LastLoginUser"), curUserName_);
  return true;
}

QStringList Tdm::activeOperatorNames() {
  return db::inReadOnlyTransaction(
      *fdCon_, [](db::Transaction& tx) { return data::activeOperatorNames(tx); });
}

std::optional<QString> Tdm::passwordQuestion(const QString& name) {
  return db::inReadOnlyTransaction(
      *fdCon_, [&](db::Transaction& tx) { return data::passwordQuestion(tx, name); });
}

RecoveryResult Tdm::resetForgottenPassword(const QString& name, const QString& question,
                                           const QString& answer, const QString& newPassword) {
  return db::inTransaction(*fdCon_, [&](db::Transaction& tx) {
    return data::resetForgottenPassword(tx, name, question, answer, newPassword);
  });
}

bool Tdm::verifyCurrentPassword(const QString& typed) {
  if (curUserCode_.isEmpty()) return false;
  return db::inReadOnlyTransaction(*fdCon_, [&](db::Transaction& tx) {
    return verifyOperatorPassword(tx, curUserCode_, typed);
  });
}

// ---- services ----

QString Tdm::GetBillCode(const QString& table, const QString& column, const QString& prefix) {
  return db::inReadOnlyTransaction(
      *fdCon_, [&](db::Transaction& tx) { return data::GetBillCode(tx, table, column, prefix); });
}

AutoCodeResult Tdm::GetAutoCode(const QString& table, const QString& column,
                                const QString& prefix) {
  try {
    return db::inReadOnlyTransaction(
        *fdCon_, [&](db::Transaction& tx) { return data::GetAutoCode(tx, table, column, prefix); });
  } catch (const db::DbError&) {
    return {{}, kAutoCodeFailed};
  }
}

bool Tdm::HaveValue(const QString& table, const QString& column, const QString& value) {
  return db::inReadOnlyTransaction(
      *fdCon_, [&](db::Transaction& tx) { return data::HaveValue(tx, table, column, value); });
}

bool Tdm::CheckStock(const QString& spCode, const QString& ckName, Money qty) {
  return db::inReadOnlyTransaction(
      *fdCon_, [&](db::Transaction& tx) { return data::CheckStock(tx, spCode, ckName, qty); });
}

QString Tdm::GetDefaultEmp() {
  return db::inReadOnlyTransaction(*fdCon_, [&](db::Transaction& tx) {
    return data::GetDefaultEmp(tx, settings_, curUserName_);
  });
}

QString Tdm::GetDefaultCK() {
  return db::inReadOnlyTransaction(
      *fdCon_, [&](db::Transaction& tx) { return data::GetDefaultCK(tx, settings_); });
}

QString Tdm::GetDepotName(std::int64_t id) {
  return db::inReadOnlyTransaction(*fdCon_,
                                   [&](db::Transaction& tx) { return data::GetDepotName(tx, id); });
}

QString Tdm::GetZlClassCodeAndName(const QString& classTable, std::int64_t id) {
  return db::inReadOnlyTransaction(*fdCon_, [&](db::Transaction& tx) {
    return data::GetZlClassCodeAndName(tx, classTable, id);
  });
}

QString Tdm::GetFieldInfo(const FieldCaptionFilter& filter) const {
  return captions_.GetFieldInfo(filter);
}

int Tdm::GetFieldInfo(const FieldCaptionFilter& filter,
                      const std::vector<CaptionTarget>& columns) const {
  return captions_.GetFieldInfo(filter, columns);
}

std::vector<StockWarningRow> Tdm::IfShowStockWarning() {
  return db::inReadOnlyTransaction(
      *fdCon_, [](db::Transaction& tx) { return data::IfShowStockWarning(tx); });
}

bool Tdm::SaveDBGridCol(const QString& name, const GridLayout& layout, bool dataOpen) const {
  return data::SaveDBGridCol(appDir_, name, layout, dataOpen);
}

GridLayout Tdm::GetDBGridCol(const QString& name, const GridLayout& current, bool dataOpen) const {
  return data::GetDBGridCol(appDir_, name, current, dataOpen);
}

void Tdm::WriteLog(const QString& text) { data::WriteLog(*fdCon_, curUserName_, text); }

// ---- named datasets ----

FetchPolicy Tdm::fetchPolicy() const { return data::fetchPolicy(settings_); }

std::unique_ptr<RowSource> Tdm::openQuery(const QString& name, const QueryCondition& condition) {
  return openQuery(buildQuery(name, condition));
}

std::unique_ptr<RowSource> Tdm::openQuery(const QueryText& query) {
  return std::make_unique<RowSource>(*fdCon_, query);
}

}  // namespace qm::data
