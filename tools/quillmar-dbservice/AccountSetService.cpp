#include "AccountSetService.h"

#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace qm::dbservice {

namespace {

const QString kUnsupported = QStringLiteral("不支持的命令。");
const QString kUnknown = QStringLiteral("未知的命令。");
const QString kTooLong = QStringLiteral("命令行太长。");
const char* const kBufferProperty = "qm_buffer";
const char* const kAnsweredProperty = "qm_answered";

}  // namespace

AccountSetService::AccountSetService(ServiceOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), server_(new QTcpServer(this)) {
  connect(server_, &QTcpServer::newConnection, this, &AccountSetService::accept);
}

AccountSetService::~AccountSetService() {
  // The connections go while the list they are kept in still exists.
  delete server_;
}

bool AccountSetService::listen(QString* error) {
  const QFileInfo dir(options_.dataDir);
  if (!dir.isDir()) {
    if (error) *error = QStringLiteral("数据目录不存在：%1").arg(options_.dataDir);
    return false;
  }
  dirReply_ = dir.canonicalFilePath();
  if (!dirReply_.endsWith(u'/')) dirReply_ += u'/';
  if (!server_->listen(options_.bind, options_.port)) {
    if (error)
      *error = QStringLiteral("不能在 %1:%2 上监听：%3")
                   .arg(options_.bind.toString())
                   .arg(options_.port)
                   .arg(server_->errorString());
    return false;
  }
  return true;
}

quint16 AccountSetService::port() const { return server_->serverPort(); }

QString AccountSetService::answer(const QString& commandLine) const {
  const QString command = commandLine.trimmed();
  if (command == QLatin1String("dir")) return dirReply_;
  if (command.startsWith(QLatin1String("bak")) || command.startsWith(QLatin1String("DBK")))
    return kUnsupported;
  return kUnknown;
}

void AccountSetService::accept() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    const QHostAddress address = socket->peerAddress();
    if (!makeRoomFor(address)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    clients_.push_back({socket, address, false});
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
    serve(socket);
  }
}

bool AccountSetService::makeRoomFor(const QHostAddress& address) {
  int fromAddress = 0;
  for (const Client& c : clients_)
    if (c.address.isEqual(address)) ++fromAddress;
  if (fromAddress >= options_.maxClientsPerAddress && !dropOldestWaiting(&address)) return false;
  if (int(clients_.size()) >= options_.maxClients && !dropOldestWaiting(nullptr)) return false;
  return true;
}

bool AccountSetService::dropOldestWaiting(const QHostAddress* address) {
  for (auto it = clients_.begin(); it != clients_.end(); ++it) {
    if (it->answered || (address && !it->address.isEqual(*address))) continue;
    QTcpSocket* socket = it->socket;
    clients_.erase(it);
    socket->abort();
    socket->deleteLater();
    return true;
  }
  return false;
}

void AccountSetService::forget(QTcpSocket* socket) {
  for (auto it = clients_.begin(); it != clients_.end(); ++it) {
    if (it->socket == socket) {
      clients_.erase(it);
      return;
    }
  }
}

void AccountSetService::serve(QTcpSocket* socket) {
  // One deadline for the whole exchange: a client that sends nothing, or a
  // byte now and then, is cut off all the same.
  QTimer::singleShot(options_.commandTimeoutMs, socket, [socket] { socket->abort(); });
  connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
    if (socket->property(kAnsweredProperty).toBool()) {
      socket->readAll();  // whatever follows the command line is not read
      return;
    }
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) {
      if (buffer.size() > options_.maxLineBytes)
        reply(socket, kTooLong);
      else
        socket->setProperty(kBufferProperty, buffer);
      return;
    }
    if (end > options_.maxLineBytes) {
      reply(socket, kTooLong);
      return;
    }
    QByteArray line = buffer.left(end);
    if (line.endsWith('\r')) line.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(line);
    reply(socket, utf8.hasError() ? kUnknown : answer(text));
  });
}

void AccountSetService::reply(QTcpSocket* socket, const QString& line) {
  socket->setProperty(kAnsweredProperty, true);
  for (Client& c : clients_)
    if (c.socket == socket) c.answered = true;
  socket->setProperty(kBufferProperty, QVariant());
  socket->write(line.toUtf8() + "\r\n");
  socket->disconnectFromHost();  // after the reply has gone out
}

}  // namespace qm::dbservice
