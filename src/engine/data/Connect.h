#pragma once
// How the program reaches the account-set catalogue and an account set in
// each connection mode (local file, a Firebird server on the local network,
// a hosted server reached through the tenant key), and the small text
// service every server runs beside Firebird ("dir" answers the server's data
// folder).
//
// Every failure is a ConnectError whose text begins with the fixed prefix of
// the step ("连接到账套管理文件失败。", "连接到远程服务器失败。", …) followed by
// the database or network error text, ready to be shown to the operator.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/common/SysSet.h"
#include "engine/data/AccountSets.h"
#include "engine/db/Database.h"

namespace qm::data {

class ConnectError : public std::runtime_error {
 public:
  explicit ConnectError(const QString& message);
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// Progress texts of the steps ("正在连接到账套...", …) go to this callback
// so that the window can show them in its progress window.
using ProgressText = std::function<void(const QString&)>;

constexpr int kAccountSetServicePort = 9290;
constexpr const char* kCloudFirebirdPort = "9291";

// The ports in use: the constants above unless a test moved them (its
// servers listen on free loopback ports).
int accountSetServicePort();
QString cloudFirebirdPort();
// While the object lives, the service port of every mode and the Firebird
// port of the cloud mode are the given ones. For tests only.
class ServerPortsForTests {
 public:
  ServerPortsForTests(int servicePort, int cloudFirebirdPort);
  ~ServerPortsForTests();
  ServerPortsForTests(const ServerPortsForTests&) = delete;
  ServerPortsForTests& operator=(const ServerPortsForTests&) = delete;

 private:
  int previousService_;
  int previousCloud_;
};

// Seconds a transaction of the connections below waits for another
// operator's lock: the LockTimeout setting within 1..300; 5 when the
// setting is missing or not a number (loadSettings gives 5 then) or 0 (a
// Settings not loaded from the file).
int lockTimeoutSeconds(const Settings& settings);

// The tenant key of the cloud mode: Base64 text of UTF-8 text whose
// blank-separated fields hold, at index 3, the hosted server's name or
// address, at index 4 the password of the key's database user and, at index
// 5, that user's name (the tenant's own Firebird user, made by
// quillmar-dbservice add-tenant). A key of the older form has no field 5:
// its user is SYSDBA and field 4 is SYSDBA's password (a server set up
// without tenant users).
// Blanks are any white space (space, tab, line break, the ideographic space
// U+3000); a run of them is one separator and blanks before the first or
// after the last field are ignored, so no field is ever empty. Line breaks
// and blanks inside the Base64 text itself are ignored (a key pasted over
// several lines still decodes).
struct TenantKey {
  bool valid = false;  // decodes and has at least five fields
  QStringList fields;
  QString host() const { return fields.value(3); }
  QString password() const { return fields.value(4); }
  // The database user: field 5, or SYSDBA for a key of the older form.
  bool namesUser() const { return fields.size() > 5; }
  QString user() const { return namesUser() ? fields.value(5) : QStringLiteral("SYSDBA"); }
};
TenantKey decodeTenantKey(const QString& ukeyBase64);

// Sends one command line to the account-set service at host:port and returns
// its one reply line (without CR LF). Throws ConnectError with the network
// error text (no prefix) on failure or time-out.
QString askAccountSetService(const QString& host, int port, const QString& commandLine,
                             int timeoutMs = 10000);

// Where the account-set service of the mode's server listens, and who asks
// it for backups: the database user and password (network: ServerIP,
// LoginNetName and PWD; cloud: the tenant key's host, user and password).
// The service checks the proof of that user (common/ServiceAuth.h) and serves
// only the account sets the user may reach. Throws ConnectError for a cloud
// key that does not decode.
struct ServiceEndpoint {
  QString host;
  int port = kAccountSetServicePort;
  QString secret;  // the user's database password
  QString user = QStringLiteral("SYSDBA");
};
ServiceEndpoint accountSetServiceEndpoint(ConnectionMode mode, const Settings& settings,
                                          const QString& tenantKey);

// The chooser's connection to the catalogue, and what it learned on the way.
struct CatalogueSession {
  ConnectionMode mode = ConnectionMode::Local;
  QString serverDataDir;  // empty in local mode; the service's "dir" answer otherwise
  QString tenantKey;      // cloud mode: UKEY as stored (still Base64)
  std::unique_ptr<db::Connection> conn;
};

// Opens the catalogue in the given mode with the parameters of that mode
// (local: data/MUTILDB.FDB; network: the Servercfg settings, "dir" from the
// service, ServerDataDir + "Mutildb.FDB"; cloud: the tenant key's host and
// password, port 9291). Throws ConnectError.
CatalogueSession connectCatalogue(const QString& appDir, const Settings& settings,
                                  ConnectionMode mode, const ProgressText& progress = {});

// The account sets of the catalogue; in cloud mode only the tenant's own:
// with a key that names a tenant user, the rows the server's view of the
// catalogue gives that user (the server filters them by CURRENT_USER; the
// user may read nothing else); with a key of the older form, the rows whose
// tenant UKEY equals the session's key (the key travels as a parameter).
// Throws ConnectError "读取账套管理文件失败。" + the database error text.
std::vector<AccountSetRow> listCatalogue(CatalogueSession& session);

// The data module's connections to the chosen account set. Each throws
// ConnectError with its fixed prefix. A server's database user (not SYSDBA)
// that was not given the account set is refused at once with a clear
// message, before anything is read. Cloud connections require Firebird's
// wire encryption: one the server does not encrypt is closed at once. Every connection made here
// carries the lock timeout of lockTimeoutSeconds() as its default transaction option. Without the
// run's settings, ConnToLocalFireBird reads LockTimeout from AppDir's SysSet.ini (read only) and
// ConnToYunFireBird uses the default.
std::unique_ptr<db::Connection> ConnToLocalFireBird(const QString& appDir, const QString& curDbName,
                                                    const ProgressText& progress = {});
std::unique_ptr<db::Connection> ConnToLocalFireBird(const QString& appDir, const Settings& settings,
                                                    const QString& curDbName,
                                                    const ProgressText& progress = {});
std::unique_ptr<db::Connection> ConnToNetFireBird(const Settings& settings,
                                                  const QString& serverDataDir,
                                                  const QString& curDbName,
                                                  const ProgressText& progress = {});
std::unique_ptr<db::Connection> ConnToYunFireBird(const QString& tenantKey,
                                                  const QString& serverDataDir,
                                                  const QString& curDbName,
                                                  const ProgressText& progress = {});
std::unique_ptr<db::Connection> ConnToYunFireBird(const Settings& settings,
                                                  const QString& tenantKey,
                                                  const QString& serverDataDir,
                                                  const QString& curDbName,
                                                  const ProgressText& progress = {});
// The data module's second connection, to the catalogue (network and cloud).
std::unique_ptr<db::Connection> ConnToMutil(ConnectionMode mode, const Settings& settings,
                                            const QString& tenantKey, const QString& serverDataDir,
                                            const ProgressText& progress = {});

}  // namespace qm::data
