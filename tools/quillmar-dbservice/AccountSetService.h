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
  void reply(QTcpSocket* socket, const QString& line);
  void forget(QTcpSocket* socket);

  ServiceOptions options_;
  QString dirReply_;
  QTcpServer* server_ = nullptr;
  std::list<Client> clients_;  // in the order they connected
};

}  // namespace qm::dbservice
