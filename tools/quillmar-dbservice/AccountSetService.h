#pragma once
// The account-set service of a server: a small text service beside the
// Firebird server. A client connects, sends one command line and reads one
// reply line; then the service closes the connection. Lines are UTF-8 and
// end in CR LF (a bare LF is accepted from clients).
//
//   "dir"  → the server's data folder, absolute, ending in "/"
//   "bak…", "DBK…" → "不支持的命令。" (backups come later)
//   anything else → "未知的命令。"
//
// No command takes a path: the service only ever names its own data folder.
// Commands that will take an account-set name must check it with
// IsValidAccountSetName before it touches a file.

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

  // The reply line (without CR LF) to one command line.
  QString answer(const QString& commandLine) const;

 private:
  void accept();
  void serve(QTcpSocket* socket);
  void reply(QTcpSocket* socket, const QString& line);

  ServiceOptions options_;
  QString dirReply_;
  QTcpServer* server_ = nullptr;
  int clients_ = 0;
};

}  // namespace qm::dbservice
