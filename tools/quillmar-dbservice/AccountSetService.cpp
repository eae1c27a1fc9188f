#include "AccountSetService.h"

#include <functional>
#include <memory>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QStringDecoder>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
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
// The backup files being written now (service thread only).
QSet<QString>& targetsInUse() {
  static QSet<QString> names;
  return names;
}

// What the service reads of a client ahead of answering it.
constexpr qint64 kReadAhead = 16 * 1024;

}  // namespace

AccountSetService::AccountSetService(ServiceOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

namespace {

bool readTlsConfiguration(const ServiceOptions& o, QSslConfiguration* config, QString* error) {
  const QList<QSslCertificate> chain = QSslCertificate::fromPath(o.tlsCertificate);
  if (chain.isEmpty()) {
    *error = QStringLiteral("不能读取证书：%1").arg(o.tlsCertificate);
    return false;
  }
  QFile keyFile(o.tlsKey);
  if (!keyFile.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("不能读取私钥：%1（%2）").arg(o.tlsKey, keyFile.errorString());
    return false;
  }
  const QByteArray pem = keyFile.readAll();
  QSslKey key;
  for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
    key = QSslKey(pem, algorithm);
    if (!key.isNull()) break;
  }
  if (key.isNull()) {
    *error = QStringLiteral("私钥不是 PEM 格式的 RSA 或 EC 私钥：%1").arg(o.tlsKey);
    return false;
  }
  *config = QSslConfiguration::defaultConfiguration();
  config->setLocalCertificateChain(chain);
  config->setPrivateKey(key);
  config->setProtocol(QSsl::TlsV1_2OrLater);
  config->setPeerVerifyMode(QSslSocket::VerifyNone);  // clients prove who they are themselves
  return true;
}

}  // namespace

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
  const bool tls = !options_.tlsCertificate.isEmpty() || !options_.tlsKey.isEmpty();
  if (!tls && !options_.bind.isLoopback()) {
    if (error)
      *error = QStringLiteral(
                   "账套服务只在本机地址上不加密：在 %1 上提供服务须用 --tls-cert 和 --tls-key "
                   "给出证书和私钥。")
                   .arg(options_.bind.toString());
    return false;
  }
  if (tls) {
    if (!QSslSocket::supportsSsl()) {
      if (error) *error = QStringLiteral("本机没有可用的 TLS 库。");
      return false;
    }
    QSslConfiguration config;
    if (!readTlsConfiguration(options_, &config, error)) return false;
    auto* sslServer = new QSslServer(this);
    sslServer->setSslConfiguration(config);
    sslServer->setHandshakeTimeout(options_.commandTimeoutMs);
    server_ = sslServer;
  } else {
    server_ = new QTcpServer(this);
  }
  // A TLS connection is handed over once its handshake is done.
  connect(server_, &QTcpServer::pendingConnectionAvailable, this, &AccountSetService::accept);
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

quint16 AccountSetService::port() const { return server_ ? server_->serverPort() : 0; }

void AccountSetService::close() {
  if (server_) server_->close();
  const std::list<Client> open = clients_;
  for (const Client& c : open) {
    c.socket->abort();
    delete c.socket;  // its session drops a transfer's file now
  }
  clients_.clear();
}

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
    // What a client sends is taken in only as fast as it is answered: the
    // socket reads no more than this ahead (the rest waits in the network,
    // which slows the client down), and a transfer request is read only
    // when the block of the one before has been written out. A client that
    // sends requests and never reads the answers holds one block of memory.
    socket_->setReadBufferSize(kReadAhead);
    connect(socket_, &QTcpSocket::readyRead, this, &ClientSession::readLines);
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
      if (socket_->bytesToWrite() == 0) readLines();
    });
    connect(socket_, &QTcpSocket::disconnected, this, &ClientSession::dropTransfer);
  }
  ~ClientSession() override { dropTransfer(); }

 private:
  enum class State { Command, Proof, Working, Transfer, Done };

  bool answerPending() const { return socket_->bytesToWrite() > 0; }

  void readLines() {
    if (state_ == State::Transfer && answerPending()) return;
    if (buffer_.size() < kReadAhead) buffer_ += socket_->read(kReadAhead - buffer_.size());
    while (state_ != State::Done && state_ != State::Working &&
           !(state_ == State::Transfer && answerPending())) {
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
    // Whether an account set exists is told only to a client whose proof
    // holds: a user's proof is checked against the catalogue on the
    // backup's thread, which then looks for the account set.
    if (request.user.isEmpty() && !QFileInfo(options_.dataDir + name + QStringLiteral(".FDB")).isFile())
      return finish(accountSetMissing(name));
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
    // The name stays taken until the backup has ended, whoever is left to
    // hear of it.
    std::shared_ptr<void> release(nullptr, [target](void*) { targetsInUse().remove(target); });
    startServerBackup(options_, name, target, download, request, this,
                      [this, download, target, release](const admin::AdminOutcome& outcome) {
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

  // A name no file has and no running backup was given (two backups of
  // one account set in the same second get two names).
  static QString uniqueName(const QString& stem, const QString& suffix) {
    QString path = stem + suffix;
    for (int i = 2; QFileInfo::exists(path) || targetsInUse().contains(path); ++i)
      path = stem + QStringLiteral("-%1").arg(i) + suffix;
    targetsInUse().insert(path);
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
