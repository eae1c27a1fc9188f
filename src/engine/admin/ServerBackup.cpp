#include "engine/admin/ServerBackup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTcpSocket>

#include "engine/common/SafeFile.h"
#include "engine/common/ServiceAuth.h"
#include "engine/data/Connect.h"
#include "engine/data/ServiceChannel.h"

namespace qm::admin {

namespace {

constexpr int kMaxLineBytes = 64 * 1024;

// One connection to the service, with the deadline of the whole exchange.
class ServiceSession {
 public:
  // Encrypted unless the service is on this machine (data/ServiceChannel.h).
  ServiceSession(const QString& host, int port, int timeoutMs)
      : where_(host + u':' + QString::number(port)),
        deadline_(timeoutMs),
        socket_(data::connectToService(host, port, timeoutMs)) {}
  ~ServiceSession() { socket_->abort(); }

  void sendLine(const QString& line) {
    socket_->write(line.toUtf8() + "\r\n");
    while (socket_->bytesToWrite() > 0)
      if (!socket_->waitForBytesWritten(remaining()))
        throw fail(QStringLiteral("不能发送命令：") + socket_->errorString());
  }

  QString readLine() {
    while (!buffer_.contains('\n')) {
      if (buffer_.size() > kMaxLineBytes) throw fail(QStringLiteral("的回答太长。"));
      if (!waitForData()) break;
    }
    const qsizetype end = buffer_.indexOf('\n');
    if (end < 0 && buffer_.isEmpty()) throw fail(QStringLiteral("没有回答就断开了连接。"));
    QByteArray line = end < 0 ? buffer_ : buffer_.left(end);
    buffer_.remove(0, end < 0 ? buffer_.size() : end + 1);
    if (line.endsWith('\r')) line.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(line);
    if (utf8.hasError()) throw fail(QStringLiteral("的回答不是 UTF-8 文字。"));
    return text;
  }

  QByteArray readBytes(qint64 count) {
    while (buffer_.size() < count)
      if (!waitForData()) throw fail(QStringLiteral("传输中断了。"));
    QByteArray bytes = buffer_.left(count);
    buffer_.remove(0, count);
    return bytes;
  }

  // Sends the command line and answers the service's challenge with the
  // proof. Returns the first line after the proof: the command's answer.
  QString authenticated(const QString& commandLine, const QString& user, const QString& secret) {
    sendLine(commandLine);
    const QString challenge = readLine();
    // A service that answers at once (an old one, or a refusal) has said
    // all it will say.
    if (ChallengeOf(challenge).isEmpty()) return challenge;
    sendLine(ServiceProofLineOf(commandLine, challenge, user, secret));
    return readLine();
  }

  // "END" as the last line of a download, on every way out: a failure to
  // send it changes nothing.
  void sendEndQuietly() {
    if (socket_->state() != QAbstractSocket::ConnectedState) return;
    socket_->write("END\r\n");
    // Its own short wait: the exchange's deadline may be what ended it.
    while (socket_->bytesToWrite() > 0 && socket_->waitForBytesWritten(2000)) {
    }
  }

  data::ConnectError fail(const QString& what) const {
    return data::ConnectError(QStringLiteral("账套服务 %1 %2").arg(where_, what));
  }

 private:
  int remaining() const { return int(std::max<qint64>(deadline_.remainingTime(), 0)); }
  bool waitForData() {
    if (socket_->bytesAvailable() == 0 && !socket_->waitForReadyRead(remaining())) {
      if (deadline_.hasExpired()) throw fail(QStringLiteral("没有及时回答。"));
      buffer_ += socket_->readAll();
      return false;  // closed by the service
    }
    buffer_ += socket_->readAll();
    return true;
  }

  QString where_;
  QDeadlineTimer deadline_;
  std::unique_ptr<QTcpSocket> socket_;
  QByteArray buffer_;
};

}  // namespace

QString RequestServerBackup(const QString& host, int port, const QString& name,
                            const QString& secret, int timeoutMs) {
  return RequestServerBackup({host, port, secret, QStringLiteral("SYSDBA")}, name, timeoutMs);
}

QString RequestServerBackup(const data::ServiceEndpoint& at, const QString& name, int timeoutMs) {
  ServiceSession session(at.host, at.port, timeoutMs);
  return session.authenticated(QStringLiteral("bak") + name, at.user, at.secret);
}

AdminOutcome DownloadServerBackup(const QString& host, int port, const QString& name,
                                  const QString& secret, const QString& target,
                                  const CompressionProgress& progress, int timeoutMs) {
  return DownloadServerBackup({host, port, secret, QStringLiteral("SYSDBA")}, name, target,
                              progress, timeoutMs);
}

AdminOutcome DownloadServerBackup(const data::ServiceEndpoint& at, const QString& name,
                                  const QString& target, const CompressionProgress& progress,
                                  int timeoutMs) {
  // The target is checked before the server works for it: never a link,
  // never a file that is not a backup.
  if (const QString problem = DestinationProblem(target, ExistingFile::ReplaceBackup);
      !problem.isEmpty())
    return {false, msg::kBackupFailed, problem, {}};
  ServiceSession session(at.host, at.port, timeoutMs);
  // Whatever happens after the command, the service is told the transfer
  // is over, so that it drops its copy at once.
  struct SendEnd {
    ServiceSession& session;
    ~SendEnd() { session.sendEndQuietly(); }
  } sendEnd{session};
  const QString answer = session.authenticated(QStringLiteral("DBK") + name, at.user, at.secret);
  bool isNumber = false;
  const qint64 total = answer.toLongLong(&isNumber);
  if (!isNumber || total <= 0) return {false, msg::kBackupFailed, answer, {}};
  SafeOutputFile out(target, ExistingFile::ReplaceBackup);
  QString why;
  if (!out.open(&why)) return {false, msg::kBackupFailed, why, {}};
  qint64 received = 0;
  while (received < total) {
    session.sendLine(QString::number(received));
    const QByteArray block = session.readBytes(std::min(total - received, kTransferBlockBytes));
    if (!out.write(block.constData(), block.size(), &why))
      return {false, msg::kBackupFailed, why, {}};
    received += block.size();
    if (progress && !progress(received, total))
      return {false, msg::kBackupFailed, QStringLiteral("操作已取消。"), {}};
  }
  // Only a complete backup file takes the target's name.
  if (!VerifyBackupFile(out.temporaryPath(), &why)) return {false, msg::kBackupFailed, why, {}};
  if (!out.commit(&why)) return {false, msg::kBackupFailed, why, {}};
  return {true, kDownloadDone + target, {}, target};
}

QString CloudBackupPath(const QString& autoDir, const QString& curDbName, const QDateTime& now) {
  QString dir = QFileInfo(autoDir.trimmed()).absoluteFilePath();
  if (!dir.endsWith(u'/')) dir += u'/';
  return dir + QStringLiteral("DBK_") + curDbName + QStringLiteral("_Dbak") +
         now.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".fbz");
}

}  // namespace qm::admin
