// Attaching and creating databases, and the process environment Firebird
// needs. A plain path always goes to the embedded engine and "host:path"
// always to a server: the provider is forced, so that a missing engine never
// turns a local account set into a silent TCP connection.

#include "engine/db/FbApi.h"

#include "engine/common/PrivateDir.h"
#include "engine/db/Environment.h"
#include "engine/db/ForeignFiles.h"
#include "engine/db/Cancel.h"
#include "engine/common/Termination.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <utility>
#include <mutex>


namespace qm::db {

bool ConnectParams::isRemote() const {
  const QString& s = database;
  if (s.startsWith(QLatin1String("inet"), Qt::CaseInsensitive) && s.contains(QLatin1String("://")))
    return true;
  if (s.startsWith(u'[')) return true;  // [ipv6]:path
  const qsizetype colon = s.indexOf(u':');
  if (colon <= 0) return false;
  const QStringView host = QStringView(s).left(colon);
  if (host.size() == 1 && host[0].isLetter()) return false;  // a drive letter
  if (host.contains(u'\\')) return false;
  const qsizetype slash = host.indexOf(u'/');
  if (slash < 0) return true;  // host:path
  // host/port:path — a path such as "dir/a:b.fdb" has no port after its slash
  if (slash == 0 || host.lastIndexOf(u'/') != slash) return false;
  const QStringView port = host.mid(slash + 1);
  return !port.isEmpty() && !port.contains(u'.');
}

namespace {

std::mutex environmentMutex;
bool environmentDone = false;
QString environmentError;  // why the engine's lock folder cannot be used

}  // namespace

bool prepareEnvironment(const QString& lockDir, QString* error) {
  std::lock_guard<std::mutex> lock(environmentMutex);
  if (!environmentDone) {
    environmentDone = true;
    QString dir = lockDir;
    if (dir.isEmpty()) dir = qEnvironmentVariable("FIREBIRD_LOCK");
    QString why;
    if (dir.isEmpty()) {
      const QString runtime = userRuntimeDir(&why);
      if (!runtime.isEmpty()) dir = runtime + QStringLiteral("/fb");
    }
    // The engine writes its lock and trace files there: a folder taken over
    // by another user (or a link to somewhere else) is never used.
    if (!dir.isEmpty() && ensurePrivateDir(dir, &why)) {
      qputenv("FIREBIRD_LOCK", QFile::encodeName(dir));
    } else {
      environmentError = QStringLiteral("数据库引擎的锁文件夹不能使用。") + why;
    }
  }
  if (error) *error = environmentError;
  return environmentError.isEmpty();
}

void initEnvironment(const QString& lockDir) { prepareEnvironment(lockDir); }

namespace fb {

Firebird::IMaster* master() {
  static Firebird::IMaster* const m = [] {
    initEnvironment();
    return Firebird::fb_get_master_interface();
  }();
  return m;
}

Firebird::IUtil* util() {
  static Firebird::IUtil* const u = master()->getUtilInterface();
  return u;
}

namespace {
// The open attachments, for cancelRunningStatements.
std::mutex liveMutex;
std::set<ConnCore*> live;
}  // namespace

void registerLive(ConnCore* core) {
  const std::lock_guard<std::mutex> lock(liveMutex);
  live.insert(core);
}

ConnCore::~ConnCore() { close(); }

void ConnCore::close() noexcept {
  while (!active.empty()) active.back()->rollbackQuietly();
  for (Dependent* d : dependents) d->releaseHandles();
  clearStatementCache(*this);
  {
    const std::lock_guard<std::mutex> lock(liveMutex);
    live.erase(this);
  }
  if (!att) return;
  att->detach(status.get());  // releases the handle when it succeeds
  if (status.failed()) att->release();
  att = nullptr;
}

void ConnCore::removeDependent(Dependent* d) noexcept {
  dependents.erase(std::remove(dependents.begin(), dependents.end(), d), dependents.end());
}

void cancelLive() noexcept {
  const std::lock_guard<std::mutex> lock(liveMutex);
  for (ConnCore* core : live) {
    if (!core->att) continue;
    Status st;
    core->att->cancelOperation(st.get(), fb_cancel_raise);
  }
}

}  // namespace fb

namespace {

// The attachment (or created database) for p. Throws DbError.
Firebird::IAttachment* open(const ConnectParams& p, bool create, bool noDatabaseTriggers,
                            fb::Status& st) {
  const bool remote = p.isRemote();
  if (QString why; !prepareEnvironment({}, &why)) throw DbError(why);
  if (create && !remote && QFileInfo::exists(p.database))
    throw DbError(QStringLiteral("数据库文件已存在, 不能新建: %1").arg(p.database));

  Firebird::IXpbBuilder* dpb =
      fb::util()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::DPB, nullptr, 0);
  st.check();
  dpb->insertTag(st.get(), isc_dpb_utf8_filename);
  dpb->insertString(st.get(), isc_dpb_user_name, p.user.toUtf8().constData());
  if (!p.password.isEmpty())
    dpb->insertString(st.get(), isc_dpb_password, p.password.toUtf8().constData());
  dpb->insertString(st.get(), isc_dpb_lc_ctype, p.charset.toUtf8().constData());
  // Only this process's choice of provider: a 3.0 server opens the file with
  // its own providers whatever the client asked for.
  dpb->insertString(st.get(), isc_dpb_config,
                    !remote               ? "Providers=Engine12"
                    : p.wireCompression ? "Providers=Remote\nWireCompression=true"
                                          : "Providers=Remote");
  if (p.forcedWrites) dpb->insertInt(st.get(), isc_dpb_force_write, *p.forcedWrites ? 1 : 0);
  if (noDatabaseTriggers) dpb->insertInt(st.get(), isc_dpb_no_db_triggers, 1);
  if (create) {
    dpb->insertInt(st.get(), isc_dpb_sql_dialect, SQL_DIALECT_V6);
    dpb->insertString(st.get(), isc_dpb_set_db_charset, "UTF8");
    dpb->insertInt(st.get(), isc_dpb_page_size, p.pageSize);
  }
  if (st.failed()) {
    DbError e = fb::errorFrom(st.get());
    dpb->dispose();
    throw e;
  }
  const unsigned length = dpb->getBufferLength(st.get());
  const unsigned char* buffer = dpb->getBuffer(st.get());
  const QByteArray path = p.database.toUtf8();
  Firebird::IProvider* provider = fb::master()->getDispatcher();
  Firebird::IAttachment* att =
      create ? provider->createDatabase(st.get(), path.constData(), length, buffer)
             : provider->attachDatabase(st.get(), path.constData(), length, buffer);
  provider->release();
  dpb->dispose();
  // The client library takes SIGTERM and SIGINT when it first attaches: a
  // program that ends cleanly on them takes them back.
  reclaimTerminationSignals();
  if (st.failed()) {
    DbError e = fb::errorFrom(st.get());
    // The embedded engine opens a file for one process only: say what that
    // means for the operator instead of the engine's lock-file text.
    if (!remote && e.hasGdsCode(isc_already_opened))
      throw DbError(QStringLiteral("账套正在被本机上的另一个程序使用（例如另一个本软件或 "
                                   "quillmar-cli），本地模式下同一时间只能由一个程序打开。"
                                   "要多人或多个程序同时使用账套，请改用网络模式。"),
                    e.gdsCode(), e.sqlState(), e.gdsCodes());
    throw e;
  }
  return att;
}

}  // namespace

Connection::Connection(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

Connection::~Connection() { d->core->close(); }

namespace {
// Set by attachWithoutTriggers for the one Connection::attach it makes.
thread_local bool tAttachWithoutTriggers = false;
}  // namespace

std::unique_ptr<Connection> Connection::attach(const ConnectParams& p) {
  const bool noTriggers = std::exchange(tAttachWithoutTriggers, false);
  auto impl = std::make_unique<Impl>();
  impl->params = p;
  impl->noDatabaseTriggers = noTriggers;
  impl->core->att = open(p, false, noTriggers, impl->core->status);
  fb::registerLive(impl->core.get());
  return std::unique_ptr<Connection>(new Connection(std::move(impl)));
}

std::unique_ptr<Connection> Connection::create(const ConnectParams& p) {
  auto impl = std::make_unique<Impl>();
  impl->params = p;
  impl->core->att = open(p, true, false, impl->core->status);
  fb::registerLive(impl->core.get());
  return std::unique_ptr<Connection>(new Connection(std::move(impl)));
}

void Connection::setDefaultTxOptions(const TxOptions& o) { d->defaults = o; }

const TxOptions& Connection::defaultTxOptions() const { return d->defaults; }

void Connection::executeImmediate(const QString& sql) {
  fb::clearStatementCache(*d->core);
  auto tx = std::make_shared<fb::TxCore>(d->core);  // rolls back unless committed
  tx->start(d->defaults);
  const QByteArray text = sql.toUtf8();
  fb::Status& st = d->core->status;
  d->core->att->execute(st.get(), tx->tra, static_cast<unsigned>(text.size()), text.constData(),
                        SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
  st.check();
  tx->commit();
}

const ConnectParams& Connection::params() const { return d->params; }

void Connection::close() { d->core->close(); }

void Connection::reopen() {
  if (d->core->att) return;
  d->core->att = open(d->params, false, d->noDatabaseTriggers, d->core->status);
  fb::registerLive(d->core.get());
}

bool Connection::isOpen() const { return d->core->att != nullptr; }

std::unique_ptr<Connection> attachWithoutTriggers(const ConnectParams& p) {
  tAttachWithoutTriggers = true;
  struct Reset {
    ~Reset() { tAttachWithoutTriggers = false; }
  } reset;
  return Connection::attach(p);
}

bool isFileInUse(const DbError& e) {
  return e.hasGdsCode(isc_already_opened) || e.hasGdsCode(isc_shutdown) ||
         e.hasGdsCode(isc_shutinprog) || e.hasGdsCode(isc_att_shutdown);
}

namespace {
std::atomic<bool> stopOnTermination{false};
}  // namespace

void stopWorkOnTermination(bool on) { stopOnTermination = on; }

void checkWorkMayGoOn() {
  if (stopOnTermination && terminationRequested())
    throw DbError(QStringLiteral("程序正在结束，操作已取消。"));
}

void cancelRunningStatements() { fb::cancelLive(); }

}  // namespace qm::db
