#pragma once
// A private Firebird server on the loopback interface, for the tests of
// network mode. Everything it uses lives in one temporary folder owned by
// user firebird: firebird.conf (the system's, with its own port,
// RemoteBindAddress = 127.0.0.1 and its own security database), a copy of
// the security database with a random SYSDBA password, the lock folder and
// the database files. The server runs as user firebird under fbguard, is
// stopped by its pid, and dies with the test process (parent-death signal)
// if the test crashes.
//
//   qm::test::FbTestServer server;
//   QString why;
//   if (!server.start(&why)) QSKIP(qPrintable(why));
//   auto conn = qm::db::Connection::create(server.params("a.fdb"));

#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "engine/db/Database.h"

namespace qm::test {

class FbTestServer {
 public:
  FbTestServer();
  ~FbTestServer();  // stops the server
  FbTestServer(const FbTestServer&) = delete;
  FbTestServer& operator=(const FbTestServer&) = delete;

  // A firebird.conf setting of this server (before start), for example
  // ("WireCrypt", "Disabled").
  void setConfig(const QString& key, const QString& value) { extraConfig_.append({key, value}); }

  // Starts the server and waits until it accepts connections. False, with
  // the reason in *whyNot, when this machine cannot run one.
  bool start(QString* whyNot = nullptr);
  // Stops the server and its guardian; waits until both have ended.
  void stop();
  bool isRunning() const;

  int port() const { return port_; }
  const QString& password() const { return password_; }
  qint64 serverPid() const { return serverPid_; }
  // A folder the server can write, for database files.
  QString dataDir() const;
  // Connection parameters for database `fileName` in dataDir(), through
  // the server: "127.0.0.1/<port>:<dataDir>/<fileName>" as SYSDBA.
  db::ConnectParams params(const QString& fileName) const;

 private:
  bool fail(QString* whyNot, const QString& reason);
  QStringList asServerUser(const QString& program, const QStringList& args) const;
  QProcessEnvironment serverEnvironment() const;
  bool writeConfig(QString* error) const;
  bool setPassword(QString* error);
  bool waitUntilReady(QString* error);

  std::unique_ptr<QTemporaryDir> root_;
  QList<QPair<QString, QString>> extraConfig_;
  QProcess guardian_;
  int port_ = 0;
  QString password_;
  qint64 serverPid_ = 0;
  unsigned uid_ = 0;
  unsigned gid_ = 0;
  bool switchUser_ = false;
};

}  // namespace qm::test
