#pragma once
// The account-set service of a server: a small text service beside the
// Firebird server. A client connects, sends one command line and reads one
// reply line; then the service closes the connection. Lines are UTF-8 and
// end in CR LF (a bare LF is accepted from clients).
//
//   "dir"  → the server's data folder, absolute, ending in "/"
//   "bak" + name → (after the proof) the account set is backed up into the
//          backup folder; the reply is the message for the operator
//   "DBK" + name → (after the proof) the length of a fresh backup, then the
//          backup in blocks on request, until "END" (engine/admin/ServerBackup.h)
//   anything else → "未知的命令。"
//
// "bak" and "DBK" hand out a company's data: they are answered only after
// the client proved who it is (common/ServiceAuth.h): SYSDBA with the
// server's password (fbPassword), or a database user of the catalogue
// (ServerUsers.h) with its own, which is then served only the account sets
// it may reach; without a password configured they are refused.
// No command takes a path: an account-set name is checked with
// IsValidAccountSetName and names a file of the data folder only.

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <list>

class QTcpServer;
class QTcpSocket;

namespace qm::dbservice {

struct ServiceOptions {
  QString dataDir;  // must exist
  QHostAddress bind = QHostAddress(QHostAddress::LocalHost);
  quint16 port = 9290;  // 0: any free port
  // A client must have sent its whole command line within this time after
  // connecting; otherwise the connection is closed without a reply. A real
  // client sends its line at once.
  int commandTimeoutMs = 5000;
  int maxLineBytes = 4096;  // a longer line is refused with "命令行太长。"
  // Connections open at the same time, in all and from one address. When a
  // new connection would pass a limit, the oldest connection still waiting
  // for its line (of that address, for the address limit) is closed to make
  // room: connections that never send anything cannot keep real clients out.
  int maxClients = 512;
  int maxClientsPerAddress = 64;
  // The backups of "bak" (and the temporary ones of "DBK"); default the
  // data folder's "Backup/".
  QString backupDir;
  // How the account sets are opened for a backup: "host/port" of the
  // Firebird server that holds them, or empty for the embedded engine
  // (only when no server has them open).
  QString fbServer;
  QString fbUser = QStringLiteral("SYSDBA");
  // The server's SYSDBA password: opens the catalogue and the account sets
  // through the server and is the key of SYSDBA's proofs. Empty: "bak" and
  // "DBK" are refused.
  QString fbPassword;
  // The service's TLS certificate and private key (PEM files). With them
  // every connection is TLS; without them the service listens only on a
  // loopback address (a company's data never crosses a network in the
  // clear).
  QString tlsCertificate, tlsKey;
};

class AccountSetService : public QObject {
  Q_OBJECT
 public:
  explicit AccountSetService(ServiceOptions options, QObject* parent = nullptr);
  ~AccountSetService() override;

  // Starts listening. False, with the reason in `error`, when the data
  // folder does not exist, the address cannot be bound, the certificate or
  // key cannot be read, or the address is not a loopback one and no
  // certificate was given.
  bool listen(QString* error);
  quint16 port() const;
  // Stops listening and ends every connection (a transfer's file goes).
  void close();
  // The data folder as "dir" answers it.
  const QString& dataDirReply() const { return dirReply_; }

  // The reply line (without CR LF) to one command line that needs no proof.
  QString answer(const QString& commandLine) const;
  const ServiceOptions& options() const { return options_; }

 private:
  struct Client {
    QTcpSocket* socket = nullptr;
    QHostAddress address;
    bool answered = false;
  };

  void accept();
  // Makes room for a connection from `address`; false when none can be made.
  bool makeRoomFor(const QHostAddress& address);
  // Closes the oldest connection still waiting for its line (from `address`
  // when given); false when there is none.
  bool dropOldestWaiting(const QHostAddress* address);
  void serve(QTcpSocket* socket);
  void forget(QTcpSocket* socket);
  // The client has sent its command line: from then on it is served, no
  // longer waiting (a backup or a download may take long).
  void commandReceived(QTcpSocket* socket);

  ServiceOptions options_;
  QString dirReply_;
  QTcpServer* server_ = nullptr;
  std::list<Client> clients_;  // in the order they connected
};

}  // namespace qm::dbservice
