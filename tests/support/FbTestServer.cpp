/*
 * Runs a throwaway Firebird server for the network-mode tests. start works through its steps in
 * order. It checks the system programs and the firebird user, then builds a temporary root holding
 * copies of the security database, message file and plugin list. Next it writes a firebird.conf
 * with a private port and sets a random SYSDBA password through isql-fb. Last, it launches fbguard
 * and polls until the port answers. Programs run through setpriv as user firebird when the test
 * runs as root, and directly when the test already runs as that user. The root, port, password and
 * server pid are members that params and dataDir read, and stop ends the server using the pid that
 * fbguard writes.
 */
#include "support/FbTestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm::test {

namespace {

// Fixed system paths for the Firebird 3.0 files and tools that this class copies or runs. If a
// program or the security database is absent, start fails and names that path in its reason.
const QString kFirebirdRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
const QString kSecurityDb = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");
const QString kGuardian = QStringLiteral("/usr/sbin/fbguard");
const QString kServer = QStringLiteral("/usr/sbin/firebird");
const QString kIsql = QStringLiteral("/usr/bin/isql-fb");
const QString kSetpriv = QStringLiteral("/usr/bin/setpriv");

// A port nobody listens on now. Another program could take it before the
// server does; then the server fails to start and the test says so.
int freeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  // Binding to port 0 lets the kernel pick a free port, which getsockname reports. The socket is
  // closed at once, so 0 comes back only when socket, bind or getsockname failed.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

// A plain TCP connect to the loopback port. Success shows only that something accepts connections
// there.
bool acceptsConnections(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// Reads the process name from /proc, so a pid from the pid file is signalled only while it still
// names a process called firebird.
bool isProcessNamed(qint64 pid, const QByteArray& name) {
  QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
  return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name;
}

}  // namespace

FbTestServer::FbTestServer() = default;

FbTestServer::~FbTestServer() { stop(); }

// Stores the reason when the caller asked for it and stops whatever was already started. Every
// failing step of start can return through here.
bool FbTestServer::fail(QString* whyNot, const QString& reason) {
  if (whyNot) *whyNot = reason;
  stop();
  return false;
}

QStringList FbTestServer::asServerUser(const QString& program, const QStringList& args) const {
  // Without a change of user, the command is the program followed by its arguments. With one,
  // setpriv sets the real and effective ids to firebird, clears the supplementary groups and asks
  // for SIGTERM on parent death.
  if (!switchUser_) return QStringList{program} + args;
  // The parent-death signal is set after the change of user, so it holds.
  return QStringList{kSetpriv,
                     QStringLiteral("--reuid=%1").arg(uid_),
                     QStringLiteral("--regid=%1").arg(gid_),
                     QStringLiteral("--clear-groups"),
                     QStringLiteral("--pdeathsig=TERM"),
                     program} +
         args;
}

// FIREBIRD points the server and the tools at the temporary root, so they read its firebird.conf,
// firebird.msg and plugins.conf. FIREBIRD_LOCK puts the lock files in its lock folder. ISC_USER
// and ISC_PASSWORD are removed, so a login from the test's own environment does not carry over.
QProcessEnvironment FbTestServer::serverEnvironment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("FIREBIRD"), root_->path());
  env.insert(QStringLiteral("FIREBIRD_LOCK"), root_->filePath(QStringLiteral("lock")));
  env.remove(QStringLiteral("ISC_USER"));
  env.remove(QStringLiteral("ISC_PASSWORD"));
  return env;
}

QString FbTestServer::dataDir() const {
  return root_ ? root_->filePath(QStringLiteral("data")) : QString();
}

db::ConnectParams FbTestServer::params(const QString& fileName) const {
  db::ConnectParams p;
  p.database = QStringLiteral("127.0.0.1/%1:%2/%3").arg(port_).arg(dataDir(), fileName);
  p.user = QStringLiteral("SYSDBA");
  p.password = password_;
  return p;
}

// Copies the system firebird.conf line by line and comments out any active setting whose key this
// class sets itself or that setConfig added. Key matching ignores case: "wirecrypt = Required" is
// commented out after setConfig("WireCrypt", …).
bool FbTestServer::writeConfig(QString* error) const {
  QFile source(kFirebirdRoot + QStringLiteral("/firebird.conf"));
  if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
    *error = QStringLiteral("cannot read %1").arg(source.fileName());
    return false;
  }
  QStringList ours{QStringLiteral("RemoteServicePort"), QStringLiteral("RemoteServiceName"),
                   QStringLiteral("RemoteBindAddress"), QStringLiteral("SecurityDatabase")};
  for (const auto& [key, value] : extraConfig_) ours << key;
  QByteArray text;
  for (const QByteArray& line : source.readAll().split('\n')) {
    const QString key = QString::fromUtf8(line).section(u'=', 0, 0).trimmed();
    if (!line.trimmed().startsWith('#') && ours.contains(key, Qt::CaseInsensitive))
      text += "# (replaced below) " + line + '\n';
    else
      text += line + '\n';
  }
  // Appended after all copied lines, so for each replaced key only these values remain active.
  text += QStringLiteral("\n# Private test server\nRemoteServicePort = %1\n"
                         "RemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n")
              .arg(port_)
              .arg(root_->filePath(QStringLiteral("security3.fdb")))
              .toUtf8();
  for (const auto& [key, value] : extraConfig_) text += (key + " = " + value + '\n').toUtf8();
  QFile conf(root_->filePath(QStringLiteral("firebird.conf")));
  // A write shorter than the text counts as a failure, as does a file that cannot be opened.
  if (!conf.open(QIODevice::WriteOnly) || conf.write(text) != text.size()) {
    *error = QStringLiteral("cannot write %1").arg(conf.fileName());
    return false;
  }
  return true;
}

bool FbTestServer::setPassword(QString* error) {
  // The alphabet has 56 usable characters, since the - 1 leaves out the terminating NUL. It lacks
  // l, o, I, O, 0 and 1. Each of the 12 characters is drawn from the system random generator.
  static const char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  password_.clear();
  for (int i = 0; i < 12; ++i)
    password_ += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet) - 1)]);
  QProcess isql;
  isql.setProcessEnvironment(serverEnvironment());
  isql.setWorkingDirectory(root_->path());
  isql.setProcessChannelMode(QProcess::MergedChannels);
  // isql-fb opens the copied security database by its file path, not through a server. -b makes an
  // SQL error end it with a nonzero exit code, which the check below reads.
  const QStringList command =
      asServerUser(kIsql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"),
                           QStringLiteral("SYSDBA"), root_->filePath(QStringLiteral("security3.fdb"))});
  isql.start(command.first(), command.mid(1));
  if (!isql.waitForStarted(10000)) {
    *error = QStringLiteral("isql-fb did not start: %1").arg(isql.errorString());
    return false;
  }
  // The statements go in on standard input. Closing the write channel then signals end of input.
  isql.write(QStringLiteral("CREATE OR ALTER USER SYSDBA PASSWORD '%1' USING PLUGIN Srp;\nCOMMIT;\nEXIT;\n")
                 .arg(password_)
                 .toUtf8());
  isql.closeWriteChannel();
  // After a kill, the process gets a short wait to end before the error is returned.
  if (!isql.waitForFinished(60000)) {
    isql.kill();
    isql.waitForFinished(5000);
    *error = QStringLiteral("isql-fb did not finish");
    return false;
  }
  if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0) {
    *error = QStringLiteral("isql-fb could not set the SYSDBA password: %1")
                 .arg(QString::fromLocal8Bit(isql.readAll()).trimmed());
    return false;
  }
  return true;
}

// Polls every 100 ms for up to 30 s. The server pid is read from the pid file once that file
// appears. Readiness needs both that pid and a successful connect, so another program on the port
// is not enough.
bool FbTestServer::waitUntilReady(QString* error) {
  const QString pidFile = root_->filePath(QStringLiteral("server.pid"));
  QDeadlineTimer deadline(30000);
  while (!deadline.hasExpired()) {
    // Once the guardian has ended, no server will come, so its merged output becomes the reason.
    if (guardian_.state() != QProcess::Running) {
      guardian_.waitForFinished(1000);
      *error = QStringLiteral("fbguard ended: %1")
                   .arg(QString::fromLocal8Bit(guardian_.readAll()).trimmed());
      return false;
    }
    if (serverPid_ == 0) {
      QFile f(pidFile);
      if (f.open(QIODevice::ReadOnly)) serverPid_ = f.readAll().trimmed().toLongLong();
    }
    if (serverPid_ > 0 && acceptsConnections(port_)) return true;
    QThread::msleep(100);
  }
  *error = QStringLiteral("the server did not listen on 127.0.0.1:%1 within 30 s").arg(port_);
  return false;
}

bool FbTestServer::start(QString* whyNot) {
  // A second call while the guardian is starting or running does nothing and reports success.
  if (isRunning()) return true;
  for (const QString& program : {kGuardian, kServer, kIsql})
    if (!QFileInfo(program).isExecutable())
      return fail(whyNot, QStringLiteral("%1 is missing (package firebird3.0-server)").arg(program));
  if (!QFileInfo::exists(kSecurityDb))
    return fail(whyNot, QStringLiteral("%1 is missing").arg(kSecurityDb));
  // The server must run as user firebird. Its ids are kept for chown and setpriv.
  const passwd* pw = ::getpwnam("firebird");
  if (!pw) return fail(whyNot, QStringLiteral("there is no user firebird"));
  uid_ = pw->pw_uid;
  gid_ = pw->pw_gid;
  // Root switches to firebird through setpriv. A process that already runs as firebird starts the
  // programs directly. Any other user cannot run the server here.
  if (::geteuid() == 0) {
    if (!QFileInfo(kSetpriv).isExecutable())
      return fail(whyNot, QStringLiteral("%1 is missing (package util-linux)").arg(kSetpriv));
    switchUser_ = true;
  } else if (::geteuid() == uid_) {
    switchUser_ = false;
  } else {
    return fail(whyNot, QStringLiteral("running the server as user firebird needs root"));
  }

  // QTemporaryDir replaces XXXXXX with a unique name. The folder and its contents are removed when
  // root_ is destroyed or replaced.
  root_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qm-fbserver-XXXXXX"));
  if (!root_->isValid()) return fail(whyNot, QStringLiteral("no temporary folder"));
  port_ = freeLoopbackPort();
  if (port_ == 0) return fail(whyNot, QStringLiteral("no free port on 127.0.0.1"));

  QString error;
  QDir dir(root_->path());
  // Creates the lock and data folders and copies the security database, message file and plugin
  // list from the system install into the root.
  if (!dir.mkpath(QStringLiteral("lock")) || !dir.mkpath(QStringLiteral("data")) ||
      !QFile::copy(kSecurityDb, root_->filePath(QStringLiteral("security3.fdb"))) ||
      !QFile::copy(kFirebirdRoot + QStringLiteral("/firebird.msg"),
                   root_->filePath(QStringLiteral("firebird.msg"))) ||
      !QFile::copy(kFirebirdRoot + QStringLiteral("/plugins.conf"),
                   root_->filePath(QStringLiteral("plugins.conf"))))
    return fail(whyNot, QStringLiteral("cannot prepare %1").arg(root_->path()));
  if (!writeConfig(&error)) return fail(whyNot, error);
  // Limits the copied security database to owner read and write. Under root, the chown below makes
  // firebird that owner.
  QFile::setPermissions(root_->filePath(QStringLiteral("security3.fdb")),
                        QFile::ReadOwner | QFile::WriteOwner);
  if (switchUser_) {
    // Only the direct entries of the root change owner. The lock and data folders were just
    // created and are still empty.
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
      if (::chown(QFile::encodeName(dir.filePath(name)).constData(), uid_, gid_) != 0)
        return fail(whyNot, QStringLiteral("cannot give %1 to user firebird").arg(name));
    if (::chown(QFile::encodeName(root_->path()).constData(), uid_, gid_) != 0)
      return fail(whyNot, QStringLiteral("cannot give %1 to user firebird").arg(root_->path()));
  }
  // Runs before the guardian, so the server starts with the random SYSDBA password that params
  // hands out.
  if (!setPassword(&error)) return fail(whyNot, error);

  guardian_.setProcessEnvironment(serverEnvironment());
  guardian_.setWorkingDirectory(root_->path());
  guardian_.setProcessChannelMode(QProcess::MergedChannels);
  // In the direct case, the child sets its own parent-death signal between fork and exec.
  if (!switchUser_)  // setpriv sets the parent-death signal otherwise
    guardian_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  // -pidfile names the file where the server pid appears for waitUntilReady and stop.
  const QStringList command =
      asServerUser(kGuardian, {QStringLiteral("-onetime"), QStringLiteral("-pidfile"),
                               root_->filePath(QStringLiteral("server.pid"))});
  guardian_.start(command.first(), command.mid(1));
  if (!guardian_.waitForStarted(10000))
    return fail(whyNot, QStringLiteral("fbguard did not start: %1").arg(guardian_.errorString()));
  if (!waitUntilReady(&error)) return fail(whyNot, error);
  return true;
}

// A guardian that is still starting counts as running.
bool FbTestServer::isRunning() const { return guardian_.state() != QProcess::NotRunning; }

void FbTestServer::stop() {
  // The server first: with -onetime the guardian ends when its server does.
  if (serverPid_ > 0 && isProcessNamed(serverPid_, "firebird")) ::kill(serverPid_, SIGTERM);
  // If the guardian has not ended 20 s after the server got SIGTERM, it is asked to terminate, and
  // it is killed after another 10 s.
  if (isRunning() && !guardian_.waitForFinished(20000)) {
    guardian_.terminate();  // the guardian stops its server
    if (!guardian_.waitForFinished(10000)) {
      guardian_.kill();
      guardian_.waitForFinished(5000);
    }
  }
  // A server still alive at this point is killed outright, but only while the pid still names a
  // firebird process. serverPid_ is reset, so a later start reads a fresh pid file.
  if (serverPid_ > 0 && isProcessNamed(serverPid_, "firebird")) ::kill(serverPid_, SIGKILL);
  serverPid_ = 0;
}

}  // namespace qm::test
