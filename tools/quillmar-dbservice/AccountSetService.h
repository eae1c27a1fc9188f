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
// the client proved that it holds the server's database password
// (common/ServiceAuth.h); without a password configured they are refused.
// No command takes a path: an account-set name is checked with
// IsValidAccountSetName and names a file of the data folder only.

#include <QHostAddress>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace qm::dbservice {

struct ServiceOptions {
  QString dataDir;  // must exist
  QHostAddress bind = QHostAddress(QHostAddress::LocalHost);
  quint16 port = 9290;  // 0: any free port
  // A client must have sent its whole command line within this time after
  // connecting; otherwise the connection is closed without a reply.
  int commandTimeoutMs = 30000;
  int maxLineBytes = 4096;  // a longer line is refused with "命令行太长。"
  int maxClients = 64;      // connections beyond this are closed at once
  // The backups of "bak" (and the temporary ones of "DBK"); default the
  // data folder's "Backup/".
  QString backupDir;
  // How the account sets are opened for a backup: "host/port" of the
  // Firebird server that holds them, or empty for the embedded engine
  // (only when no server has them open).
  QString fbServer;
  QString fbUser = QStringLiteral("SYSDBA");
  // The server's database password: opens the account sets through the
  // server and is the key of the clients' proofs. Empty: "bak" and "DBK"
  // are refused.
  QString fbPassword;
};

class AccountSetService : public QObject {
  Q_OBJECT
 public:
  explicit AccountSetService(ServiceOptions options, QObject* parent = nullptr);
  ~AccountSetService() override;

  // Starts listening. False, with the reason in `error`, when the data
  // folder does not exist or the address cannot be bound.
  bool listen(QString* error);
  quint16 port() const;
  // The data folder as "dir" answers it.
  const QString& dataDirReply() const { return dirReply_; }

  // The reply line (without CR LF) to one command line that needs no proof.
  QString answer(const QString& commandLine) const;
  const ServiceOptions& options() const { return options_; }

 private:
  void accept();
  void serve(QTcpSocket* socket);
  void reply(QTcpSocket* socket, const QString& line);
  // The client has sent its command line: from then on it is served, no
  // longer waiting (a backup or a download may take long).
  void commandReceived(QTcpSocket* socket);

  ServiceOptions options_;
  QString dirReply_;
  QTcpServer* server_ = nullptr;
  int clients_ = 0;
};

}  // namespace qm::dbservice
