#include "AccountSetService.h"

#include <functional>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "ServerBackupJob.h"
#include "engine/admin/ServerBackup.h"
#include "engine/common/AppPaths.h"
#include "engine/common/ServiceAuth.h"

namespace qm::dbservice {

namespace {

const QString kUnknown = QStringLiteral("未知的命令。");
const QString kTooLong = QStringLiteral("命令行太长。");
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

namespace {

// One client's exchange: the command line, for "bak" and "DBK" the proof,
// and for "DBK" the transfer. Lives as a child of the socket.
class ClientSession : public QObject {
 public:
  ClientSession(QTcpSocket* socket, const ServiceOptions& options, const QString& dirReply,
                std::function<void()> commandReceived)
      : QObject(socket),
        socket_(socket),
        options_(options),
        dirReply_(dirReply),
        commandReceived_(std::move(commandReceived)) {
    // A client that sends nothing, or a byte now and then, is cut off: one
    // deadline for the command and its proof, then one for each transfer
    // request.
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, socket_, [this] { socket_->abort(); });
    idle_.start(options_.commandTimeoutMs);
    connect(socket_, &QTcpSocket::readyRead, this, &ClientSession::readLines);
    connect(socket_, &QTcpSocket::disconnected, this, &ClientSession::dropTransfer);
  }
  ~ClientSession() override { dropTransfer(); }

 private:
  enum class State { Command, Proof, Working, Transfer, Done };

  void readLines() {
    buffer_ += socket_->readAll();
    while (state_ != State::Done && state_ != State::Working) {
      const qsizetype end = buffer_.indexOf('\n');
      if (end < 0) {
        if (buffer_.size() > options_.maxLineBytes) finish(kTooLong);
        return;
      }
      if (end > options_.maxLineBytes) return finish(kTooLong);
      QByteArray line = buffer_.left(end);
      buffer_.remove(0, end + 1);
      if (line.endsWith('\r')) line.chop(1);
      QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      const QString text = utf8(line);
      if (utf8.hasError()) return finish(kUnknown);
      handle(text);
    }
    if (state_ == State::Done) buffer_.clear();
  }

  void handle(const QString& line) {
    switch (state_) {
      case State::Command:
        return command(line);
      case State::Proof:
        return proof(line);
      case State::Transfer:
        return transfer(line);
      case State::Working:
      case State::Done:
        return;
    }
  }

  void command(const QString& line) {
    if (commandReceived_) commandReceived_();
    const QString trimmed = line.trimmed();
    if (trimmed == QLatin1String("dir")) return finish(dirReply_);
    if (!trimmed.startsWith(QLatin1String("bak")) && !trimmed.startsWith(QLatin1String("DBK")))
      return finish(kUnknown);
    if (options_.fbPassword.isEmpty()) return finish(kServiceAuthUnavailable);
    commandLine_ = line;
    challenge_ = NewServiceChallenge();
    state_ = State::Proof;
    send(challenge_);
  }

  void proof(const QString& line) {
    // SYSDBA's proof is checked here; a database user's against the
    // catalogue, off this thread, before the backup reads anything.
    UserRequest request;
    request.user = ProofUser(line, &request.proofLine);
    request.commandLine = commandLine_;
    request.challengeLine = challenge_;
    if (request.user.isEmpty() &&
        !VerifyServiceProof(commandLine_, challenge_, request.proofLine, options_.fbPassword))
      return finish(kServiceAuthRefused);
    const bool download = commandLine_.trimmed().startsWith(QLatin1String("DBK"));
    const QString name = commandLine_.trimmed().mid(3).trimmed();
    QString why;
    if (!IsValidAccountSetName(name, &why)) return finish(why);
    if (!QFileInfo(options_.dataDir + name + QStringLiteral(".FDB")).isFile())
      return finish(QStringLiteral("账套不存在：%1").arg(name));
    const QString folder = backupFolder();
    if (!QDir().mkpath(folder))
      return finish(admin::msg::kBackupFailed + QStringLiteral(" 无法建立目录：") + folder);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString target =
        download ? uniqueName(folder + QStringLiteral(".DBK-") + name + u'-' + stamp,
                              QStringLiteral(".fbz.tmp"))
                 : uniqueName(folder + name + u'-' + stamp, QStringLiteral(".fbz"));
    state_ = State::Working;
    idle_.stop();
    startServerBackup(options_, name, target, download, request, this,
                      [this, download, target](const admin::AdminOutcome& outcome) {
                        if (!outcome.ok) return finish(oneLine(outcome.text()));
                        if (!download)
                          return finish(admin::msg::kExitBackupDone + outcome.path);
                        transferFile_ = target;
                        startTransfer();
                      });
  }

  void startTransfer() {
    transfer_.setFileName(transferFile_);
    if (!transfer_.open(QIODevice::ReadOnly))
      return finish(admin::msg::kBackupFailed + u' ' + transfer_.errorString());
    state_ = State::Transfer;
    send(QString::number(transfer_.size()));
    idle_.start(options_.commandTimeoutMs);
    readLines();  // requests may already be waiting
  }

  void transfer(const QString& line) {
    idle_.start(options_.commandTimeoutMs);
    if (line.trimmed() == QLatin1String("END")) {
      dropTransfer();
      state_ = State::Done;
      socket_->disconnectFromHost();
      return;
    }
    bool ok = false;
    const qint64 received = line.trimmed().toLongLong(&ok);
    const qint64 total = transfer_.size();
    if (!ok || received < 0 || received >= total || !transfer_.seek(received)) {
      dropTransfer();
      return finish(kUnknown);
    }
    socket_->write(transfer_.read(std::min(total - received, admin::kTransferBlockBytes)));
  }

  void send(const QString& line) { socket_->write(line.toUtf8() + "\r\n"); }

  void finish(const QString& line) {
    state_ = State::Done;
    idle_.stop();
    send(line);
    socket_->disconnectFromHost();  // after the reply has gone out
  }

  void dropTransfer() {
    transfer_.close();
    if (!transferFile_.isEmpty()) QFile::remove(transferFile_);
    transferFile_.clear();
  }

  QString backupFolder() const {
    QString dir = options_.backupDir.isEmpty() ? options_.dataDir + QStringLiteral("Backup/")
                                               : options_.backupDir;
    if (!dir.endsWith(u'/')) dir += u'/';
    return dir;
  }

  static QString uniqueName(const QString& stem, const QString& suffix) {
    QString path = stem + suffix;
    for (int i = 2; QFileInfo::exists(path); ++i)
      path = stem + QStringLiteral("-%1").arg(i) + suffix;
    return path;
  }

  static QString oneLine(QString text) {
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text;
  }

  QTcpSocket* socket_;
  const ServiceOptions& options_;
  QString dirReply_;
  std::function<void()> commandReceived_;
  QByteArray buffer_;
  QTimer idle_;
  State state_ = State::Command;
  QString commandLine_, challenge_;
  QString transferFile_;
  QFile transfer_;
};

}  // namespace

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
  new ClientSession(socket, options_, dirReply_, [this, socket] { commandReceived(socket); });
}

void AccountSetService::commandReceived(QTcpSocket* socket) {
  // Served from now on: no longer a candidate for making room.
  socket->setProperty(kAnsweredProperty, true);
  for (Client& c : clients_)
    if (c.socket == socket) c.answered = true;
}


}  // namespace qm::dbservice
