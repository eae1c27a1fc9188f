/*
 * Builds the database connections for the local, network and cloud modes, and exchanges one-line
 * commands with the account-set text service. Each server mode first resolves a ServerLogin:
 * networkLogin takes it from the Servercfg settings and cloudLogin from the decoded tenant key.
 * attachServer then opens Firebird and, in cloud mode, refuses a wire that is not encrypted;
 * attachAccountSet adds a privilege probe on top. connectCatalogue asks the service for the server
 * data folder before it attaches, and its CatalogueSession carries that folder and the key on to
 * listCatalogue and the ConnTo functions. The two ports are process-wide atomics that
 * ServerPortsForTests swaps and restores.
 */
#include "engine/data/Connect.h"
#include "engine/db/ReadOnly.h"

#include "engine/data/ServiceChannel.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTcpSocket>
#include <algorithm>
#include <atomic>

#include "engine/common/AppPaths.h"
#include "engine/common/IniFile.h"
#include "engine/data/AccountSetCatalogue.h"
#include "engine/db/ErrorText.h"

namespace qm::data {

namespace {

// Each prefix names the step that failed; attach and the callers append the underlying database or
// network text after it.
const QString kCatalogueFailed = QStringLiteral("连接到账套管理文件失败。");
const QString kRemoteFailed = QStringLiteral("连接到远程服务器失败。");
const QString kAccountSetFailed = QStringLiteral("连接到账套文件失败。");
const QString kListFailed = QStringLiteral("读取账套管理文件失败。");

// Passed to report(), which does nothing when the caller gave no callback.
const QString kConnectingAccountSet = QStringLiteral("正在连接到账套...");
const QString kConnectingList = QStringLiteral("正在连接到账套列表...");
const QString kConnectingFile = QStringLiteral("正在连接到账套文件...");

// The catalogue's file name on a server, as each step spells it. A server on
// a file system that tells letter case apart keeps one of the two as a link
// to the other (quillmar-dbservice init-catalogue does so).
const QString kServerCatalogue = QStringLiteral("Mutildb.FDB");
// Used only by ConnToMutil, while connectCatalogue uses kServerCatalogue, so both spellings must
// resolve on the server.
const QString kServerCatalogueOfDataModule = QStringLiteral("MutilDB.FDB");

// Used when LockTimeout is 0, and by the ConnToYunFireBird overload that has no settings.
constexpr int kDefaultLockTimeout = 5;
// Checked before each read of the reply, so the buffer may pass this size by at most one read
// before the call fails.
constexpr int kMaxReplyBytes = 64 * 1024;

// Atomic so that load() here and the exchange in ServerPortsForTests need no other locking.
std::atomic<int> servicePortInUse{kAccountSetServicePort};
// Parsed from the string constant during static initialisation, which gives 9291.
std::atomic<int> cloudPortInUse{QByteArray(kCloudFirebirdPort).toInt()};

void report(const ProgressText& progress, const QString& text) {
  if (progress) progress(text);
}

// Whitespace-only counts as missing: "  " gives the fallback, while " srv " gives "srv".
QString orDefault(const QString& value, const QString& fallback) {
  const QString v = value.trimmed();
  return v.isEmpty() ? fallback : v;
}

// How a server is reached: address, Firebird port, user and password.
struct ServerLogin {
  QString host, port, user, password;
  // Cloud: the wire must be encrypted, and is compressed where the server
  // allows (a bill's rows are mostly repeated text; over the internet the
  // bytes cost more than the compressing).
  bool encrypted = false;

  // Case-insensitive, so "sysdba" also skips the privilege probe in attachAccountSet.
  bool isSysdba() const { return user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0; }

  // Firebird's host/port:path form: host "srv", port "9291" and path "D:\Data\Mutildb.FDB" give
  // "srv/9291:D:\Data\Mutildb.FDB".
  QString database(const QString& path) const { return host + u'/' + port + u':' + path; }
};

// Network mode: the Servercfg settings. An empty value counts as missing:
// it could not reach any server.
ServerLogin networkLogin(const Settings& s) {
  // Built with an empty app folder; only its four login defaults are used here.
  const Settings defaults = defaultSettings(QString());
  ServerLogin login;
  login.host = orDefault(s.ServerIP, defaults.ServerIP);
  login.port = orDefault(s.ServerPort, defaults.ServerPort);
  login.user = orDefault(s.LoginNetName, defaults.LoginNetName);
  // A stored PWD wins and is Base64-decoded; only an empty PWD falls back to DefaultDBPassword,
  // and then to that field's default.
  login.password = s.PWD.trimmed().isEmpty()
                       ? orDefault(s.DefaultDBPassword, defaults.DefaultDBPassword)
                       : DecodeBase64Text(s.PWD.trimmed()).trimmed();
  return login;
}

// Cloud mode: host and password from the tenant key. Throws ConnectError.
ServerLogin cloudLogin(const QString& tenantKey) {
  const TenantKey key = decodeTenantKey(tenantKey);
  if (!key.valid)
    throw ConnectError(kRemoteFailed + QStringLiteral("云端服务器密匙无效，请重新配置密匙。"));
  // Aggregate order is host, port, user, password, encrypted; the port comes from
  // cloudFirebirdPort(), so a test override applies here too.
  return {key.host(), cloudFirebirdPort(), key.user(), key.password(), true};
}

QString textOf(const std::exception& e) { return db::errorText(e); }

// Attaches with the parameters, the lock timeout set; any failure becomes
// ConnectError(prefix + its text).
std::unique_ptr<db::Connection> attach(const db::ConnectParams& params, int lockTimeout,
                                       const QString& prefix) {
  try {
    std::unique_ptr<db::Connection> conn = db::Connection::attach(params);
    // Starts from the connection's own defaults and changes only the lock timeout, so transactions
    // that use the default options wait that long.
    db::TxOptions options = conn->defaultTxOptions();
    options.lockTimeoutSeconds = lockTimeout;
    conn->setDefaultTxOptions(options);
    return conn;
  } catch (const std::exception& e) {
    // Catches any std::exception, db::DbError included, and keeps its text after the step prefix.
    throw ConnectError(prefix + textOf(e));
  }
}

std::unique_ptr<db::Connection> attachServer(const ServerLogin& login, const QString& path,
                                             int lockTimeout) {
  db::ConnectParams p;
  p.database = login.database(path);
  p.user = login.user;
  p.password = login.password;
  // Compression is requested only together with encryption, that is, only in cloud mode.
  p.wireCompression = login.encrypted;
  std::unique_ptr<db::Connection> conn = attach(p, lockTimeout, kRemoteFailed);
  if (login.encrypted) {
    // Over the internet nothing goes in the clear: a server that does not
    // encrypt the connection (WireCrypt = Disabled on its side) is left
    // before anything is read. Srp's login itself gives no password away.
    QString encrypted;
    try {
      // The check runs in a read-only transaction; if this function throws, the unique_ptr
      // releases the connection.
      db::Transaction tx(*conn, db::readOnlyOptions(*conn));
      encrypted = db::valueToText(tx.scalar(
          QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'WIRE_ENCRYPTED') FROM RDB$DATABASE")));
    } catch (const std::exception& e) {
      throw ConnectError(kRemoteFailed + textOf(e));
    }
    // Any answer other than exactly "TRUE" refuses the connection.
    if (encrypted != QLatin1String("TRUE"))
      throw ConnectError(
          kRemoteFailed +
          QStringLiteral("服务器没有加密这个连接（Firebird 的 WireCrypt），拒绝连接。"));
  }
  return conn;
}

// Firebird lets every user of the server attach to any database; what a
// user may read is decided by the grants inside it. A user that was given
// no rights on the account set is told so at once, before any window reads.
// (SYSDBA has every right.)
constexpr std::intptr_t kNoPrivilege = 335544352;  // isc_no_priv

std::unique_ptr<db::Connection> attachAccountSet(const ServerLogin& login, const QString& path,
                                                 const QString& name, int lockTimeout) {
  std::unique_ptr<db::Connection> conn = attachServer(login, path, lockTimeout);
  // SYSDBA has every right, so the probe is skipped.
  if (login.isSysdba()) return conn;
  try {
    db::Transaction tx(*conn, db::readOnlyOptions(*conn));
    // WHERE 1 = 0 returns no rows but still needs SELECT rights on ZLUSERINFO, so it tests the
    // grant without scanning the table.
    tx.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLUSERINFO WHERE 1 = 0"));
  } catch (const db::DbError& e) {
    // Only the missing-privilege code gets the message naming the user and the account set; other
    // database errors keep their own text.
    if (e.hasGdsCode(kNoPrivilege))
      throw ConnectError(
          kRemoteFailed +
          QStringLiteral("数据库用户 %1 没有使用账套“%2”的权限。").arg(login.user, name.trimmed()));
    throw ConnectError(kRemoteFailed + e.text());
  }
  return conn;
}

// ServerDataDir from the account-set service of `host`. Throws ConnectError
// with the remote prefix.
QString askServerDataDir(const QString& host) {
  QString dir;
  try {
    // The service's ConnectError carries no prefix, so the remote prefix is added here.
    dir = askAccountSetService(host, accountSetServicePort(), QStringLiteral("dir")).trimmed();
  } catch (const ConnectError& e) {
    throw ConnectError(kRemoteFailed + e.message());
  }
  // An empty answer is refused rather than leaving a bare catalogue file name as the path.
  if (dir.isEmpty())
    throw ConnectError(kRemoteFailed + QStringLiteral("账套服务没有告知服务器的数据目录。"));
  return dir;
}

// The file of account set `name` in the server's data folder. A name that
// cannot be a file name never reaches the server.
QString serverAccountSetPath(const QString& serverDataDir, const QString& name) {
  QString why;
  // The name is checked after trimming, and the same trimmed name goes into the path.
  if (!IsValidAccountSetName(name.trimmed(), &why)) throw ConnectError(kRemoteFailed + why);
  // Plain concatenation, so the data folder must already end with its separator: "D:\QM\" +
  // "Shop1" gives "D:\QM\Shop1.FDB".
  return serverDataDir.trimmed() + name.trimmed() + QStringLiteral(".FDB");
}

// Starts from the defaults of appDir and overrides only LockTimeout when SysSet.ini exists; a
// missing key keeps the default.
int lockTimeoutFromIni(const QString& appDir) {
  Settings s = defaultSettings(appDir);
  const IniFile ini(AppPaths(appDir).iniPath());
  if (ini.exists())
    s.LockTimeout =
        ini.readInt(QStringLiteral("SysSet"), QStringLiteral("LockTimeout"), s.LockTimeout);
  return lockTimeoutSeconds(s);
}

}  // namespace

ConnectError::ConnectError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

int accountSetServicePort() { return servicePortInUse.load(); }

QString cloudFirebirdPort() { return QString::number(cloudPortInUse.load()); }

// exchange stores the new ports and returns the old ones in one step; the destructor restores
// them, so nested scopes unwind in reverse order.
ServerPortsForTests::ServerPortsForTests(int servicePort, int cloudFirebirdPort)
    : previousService_(servicePortInUse.exchange(servicePort)),
      previousCloud_(cloudPortInUse.exchange(cloudFirebirdPort)) {}

ServerPortsForTests::~ServerPortsForTests() {
  servicePortInUse.store(previousService_);
  cloudPortInUse.store(previousCloud_);
}

int lockTimeoutSeconds(const Settings& settings) {
  // Worked cases: 0 gives 5, -3 gives 1, 45 gives 45 and 900 gives 300.
  if (settings.LockTimeout <= 0) return settings.LockTimeout == 0 ? kDefaultLockTimeout : 1;
  return std::clamp(settings.LockTimeout, 1, 300);
}

TenantKey decodeTenantKey(const QString& ukeyBase64) {
  TenantKey key;
  QByteArray base64;
  // Whitespace is dropped so that a key pasted over several lines decodes; any non-ASCII character
  // makes the whole key invalid instead of being skipped.
  for (const QChar c : ukeyBase64) {
    if (c.isSpace()) continue;
    if (c.unicode() > 0x7f) return key;  // not Base64
    base64 += char(c.unicode());
  }
  if (base64.isEmpty()) return key;
  // With AbortOnBase64DecodingErrors, bad characters or padding give a failed result instead of
  // partial bytes.
  const auto bytes =
      QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
  if (!bytes) return key;
  // Stateless decoding of the whole buffer, so hasError() reports any invalid UTF-8 in it.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(*bytes);
  if (utf8.hasError()) return key;

  QString field;
  // Splits on runs of whitespace; an empty field is never stored.
  for (const QChar c : text) {
    if (c.isSpace()) {
      if (!field.isEmpty()) key.fields << field;
      field.clear();
    } else {
      field += c;
    }
  }
  if (!field.isEmpty()) key.fields << field;
  // Five fields are needed because the host and the password are fields 3 and 4; a sixth field
  // switches to a named user.
  key.valid = key.fields.size() >= 5;
  return key;
}

QString askAccountSetService(const QString& host, int port, const QString& commandLine,
                             int timeoutMs) {
  // A non-positive timeout falls back to 10 s, and one deadline covers connecting, sending and
  // reading: a connect that takes 4 s leaves 6 s for the rest.
  const QDeadlineTimer deadline(timeoutMs > 0 ? timeoutMs : 10000);
  // Clamped at 0 so that an expired deadline gives a zero wait rather than a negative one.
  const auto remaining = [&] { return int(std::max<qint64>(deadline.remainingTime(), 0)); };
  const QString where = host + u':' + QString::number(port);
  const auto failure = [&](const QString& what) {
    return ConnectError(QStringLiteral("账套服务 %1 %2").arg(where, what));
  };

  // Encrypted unless the service is on this machine (ServiceChannel.h).
  const std::unique_ptr<QTcpSocket> connected = connectToService(host, port, remaining());
  QTcpSocket& socket = *connected;
  socket.write(commandLine.toUtf8() + "\r\n");
  // Waits until the buffer is flushed; a failed wait counts as a time-out only once the deadline
  // has passed, otherwise the socket's error is reported.
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(remaining()))
      throw failure(deadline.hasExpired()
                        ? QStringLiteral("没有及时接收命令。")
                        : QStringLiteral("不能发送命令：") + socket.errorString());
  }

  QByteArray reply;
  // Reads until a line feed arrives. If no data comes and the wait fails before the deadline, the
  // peer has closed: what arrived is kept and the loop ends.
  while (!reply.contains('\n')) {
    if (reply.size() > kMaxReplyBytes) throw failure(QStringLiteral("的回答太长。"));
    if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(remaining())) {
      if (deadline.hasExpired()) throw failure(QStringLiteral("没有及时回答。"));
      reply += socket.readAll();
      break;  // the service closed the connection
    }
    reply += socket.readAll();
  }
  // Drops the connection at once; bytes after the first line are ignored.
  socket.abort();
  const qsizetype end = reply.indexOf('\n');
  // Only an empty reply is an error: "ok" with no line feed returns "ok", and "ok\r\nmore" returns
  // "ok".
  if (end < 0 && reply.isEmpty()) throw failure(QStringLiteral("没有回答就断开了连接。"));
  QByteArray line = end < 0 ? reply : reply.left(end);
  if (line.endsWith('\r')) line.chop(1);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(line);
  if (utf8.hasError()) throw failure(QStringLiteral("的回答不是 UTF-8 文字。"));
  return text;
}

ServiceEndpoint accountSetServiceEndpoint(ConnectionMode mode, const Settings& settings,
                                          const QString& tenantKey) {
  const ServerLogin login =
      mode == ConnectionMode::Cloud ? cloudLogin(tenantKey) : networkLogin(settings);
  // Every mode uses the same service port; only the host and the credentials differ.
  return {login.host.trimmed(), accountSetServicePort(), login.password, login.user.trimmed()};
}

CatalogueSession connectCatalogue(const QString& appDir, const Settings& settings,
                                  ConnectionMode mode, const ProgressText& progress) {
  CatalogueSession session;
  session.mode = mode;
  // Taken from the given settings, not read from SysSet.ini.
  const int lockTimeout = lockTimeoutSeconds(settings);
  switch (mode) {
    case ConnectionMode::Local: {
      report(progress, kConnectingAccountSet);
      db::ConnectParams p;
      // Local mode attaches the catalogue file directly as SYSDBA with no service lookup, so
      // serverDataDir and tenantKey stay empty.
      p.database = AppPaths(appDir).catalogPath();
      p.user = QStringLiteral("SYSDBA");
      session.conn = attach(p, lockTimeout, kCatalogueFailed);
      break;
    }
    case ConnectionMode::Network: {
      report(progress, kConnectingList);
      const ServerLogin login = networkLogin(settings);
      // Kept in network mode too, although listCatalogue uses the key only in cloud mode.
      session.tenantKey = settings.UKEY.trimmed();
      session.serverDataDir = askServerDataDir(login.host);
      session.conn = attachServer(login, session.serverDataDir + kServerCatalogue, lockTimeout);
      break;
    }
    case ConnectionMode::Cloud: {
      report(progress, kConnectingList);
      session.tenantKey = settings.UKEY.trimmed();
      const ServerLogin login = cloudLogin(session.tenantKey);
      // The data folder must be known before the catalogue path can be built, so the service is
      // asked before Firebird is attached.
      session.serverDataDir = askServerDataDir(login.host);
      session.conn = attachServer(login, session.serverDataDir + kServerCatalogue, lockTimeout);
      break;
    }
  }
  return session;
}

std::vector<AccountSetRow> listCatalogue(CatalogueSession& session) {
  // A session with no connection, such as a default-constructed one, fails with the prefix alone.
  if (!session.conn) throw ConnectError(kListFailed);
  try {
    CatalogueListing listing;
    if (session.mode == ConnectionMode::Cloud) {
      // A key that names a user relies on the server's view to filter the rows; an older key is
      // passed along so rows are matched against it.
      if (decodeTenantKey(session.tenantKey).namesUser())
        listing.ownRowsOnly = true;
      else
        listing.tenantKey = session.tenantKey;
    }
    std::vector<AccountSetRow> rows;
    for (CatalogueEntry& e : readCatalogue(*session.conn, listing))
      rows.push_back(std::move(e.row));
    return rows;
  } catch (const std::exception& e) {
    throw ConnectError(kListFailed + textOf(e));
  }
}

std::unique_ptr<db::Connection> ConnToLocalFireBird(const QString& appDir, const QString& curDbName,
                                                    const ProgressText& progress) {
  Settings s;
  // Only LockTimeout comes from the ini file; the other fields of s stay default-constructed.
  s.LockTimeout = lockTimeoutFromIni(appDir);
  return ConnToLocalFireBird(appDir, s, curDbName, progress);
}

std::unique_ptr<db::Connection> ConnToLocalFireBird(const QString& appDir, const Settings& settings,
                                                    const QString& curDbName,
                                                    const ProgressText& progress) {
  const QString name = curDbName.trimmed();
  const QString path = AppPaths(appDir).accountSetPath(name);
  // An invalid name and a missing file get the same message, and the name is checked first.
  if (!IsValidAccountSetName(name) || !QFileInfo(path).isFile())
    throw ConnectError(QStringLiteral("账套文件不存在，不能启动应用程序！"));
  report(progress, kConnectingFile);
  db::ConnectParams p;
  p.database = path;
  p.user = QStringLiteral("SYSDBA");
  return attach(p, lockTimeoutSeconds(settings), kAccountSetFailed);
}

std::unique_ptr<db::Connection> ConnToNetFireBird(const Settings& settings,
                                                  const QString& serverDataDir,
                                                  const QString& curDbName,
                                                  const ProgressText& progress) {
  report(progress, kConnectingAccountSet);
  // The name is validated and the path built before any attach is tried.
  return attachAccountSet(networkLogin(settings), serverAccountSetPath(serverDataDir, curDbName),
                          curDbName, lockTimeoutSeconds(settings));
}

std::unique_ptr<db::Connection> ConnToYunFireBird(const QString& tenantKey,
                                                  const QString& serverDataDir,
                                                  const QString& curDbName,
                                                  const ProgressText& progress) {
  Settings s;
  s.LockTimeout = kDefaultLockTimeout;
  return ConnToYunFireBird(s, tenantKey, serverDataDir, curDbName, progress);
}

std::unique_ptr<db::Connection> ConnToYunFireBird(const Settings& settings,
                                                  const QString& tenantKey,
                                                  const QString& serverDataDir,
                                                  const QString& curDbName,
                                                  const ProgressText& progress) {
  report(progress, kConnectingAccountSet);
  return attachAccountSet(cloudLogin(tenantKey), serverAccountSetPath(serverDataDir, curDbName),
                          curDbName, lockTimeoutSeconds(settings));
}

std::unique_ptr<db::Connection> ConnToMutil(ConnectionMode mode, const Settings& settings,
                                            const QString& tenantKey, const QString& serverDataDir,
                                            const ProgressText& progress) {
  report(progress, kConnectingFile);
  // Local mode has no server catalogue, so it fails before any login is resolved.
  if (mode == ConnectionMode::Local)
    throw ConnectError(kRemoteFailed + QStringLiteral("本地模式没有服务器上的账套列表。"));
  const ServerLogin login =
      mode == ConnectionMode::Network ? networkLogin(settings) : cloudLogin(tenantKey);
  // Uses the second spelling of the catalogue file name.
  return attachServer(login, serverDataDir.trimmed() + kServerCatalogueOfDataModule,
                      lockTimeoutSeconds(settings));
}

}  // namespace qm::data
