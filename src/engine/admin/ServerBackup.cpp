#include "engine/admin/ServerBackup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTcpSocket>

#include "engine/common/ServiceAuth.h"
#include "engine/data/Connect.h"

namespace qm::admin {

namespace {

constexpr int kMaxLineBytes = 64 * 1024;

// One connection to the service, with the deadline of the whole exchange.
class ServiceSession {
 public:
  ServiceSession(const QString& host, int port, int timeoutMs)
      : where_(host + u':' + QString::number(port)), deadline_(timeoutMs) {
    socket_.connectToHost(host, quint16(port));
    if (!socket_.waitForConnected(remaining()))
      throw fail(deadline_.hasExpired() ? QStringLiteral("连接超时。")
                                        : QStringLiteral("不能连接：") + socket_.errorString());
  }
  ~ServiceSession() { socket_.abort(); }

  void sendLine(const QString& line) {
    socket_.write(line.toUtf8() + "\r\n");
    while (socket_.bytesToWrite() > 0)
      if (!socket_.waitForBytesWritten(remaining()))
        throw fail(QStringLiteral("不能发送命令：") + socket_.errorString());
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

  data::ConnectError fail(const QString& what) const {
    return data::ConnectError(QStringLiteral("账套服务 %1 %2").arg(where_, what));
  }

 private:
  int remaining() const { return int(std::max<qint64>(deadline_.remainingTime(), 0)); }
  bool waitForData() {
    if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(remaining())) {
      if (deadline_.hasExpired()) throw fail(QStringLiteral("没有及时回答。"));
      buffer_ += socket_.readAll();
      return false;  // closed by the service
    }
    buffer_ += socket_.readAll();
    return true;
  }

  QString where_;
  QDeadlineTimer deadline_;
  QTcpSocket socket_;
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
  ServiceSession session(at.host, at.port, timeoutMs);
  const QString answer = session.authenticated(QStringLiteral("DBK") + name, at.user, at.secret);
  bool isNumber = false;
  const qint64 total = answer.toLongLong(&isNumber);
  if (!isNumber || total <= 0) return {false, msg::kBackupFailed, answer, {}};
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly))
    return {false, msg::kBackupFailed, QStringLiteral("无法建立文件 %1：%2").arg(target, out.errorString()), {}};
  qint64 received = 0;
  try {
    while (received < total) {
      session.sendLine(QString::number(received));
      const QByteArray block = session.readBytes(std::min(total - received, kTransferBlockBytes));
      if (out.write(block) != block.size())
        throw session.fail(QStringLiteral("写入文件失败：") + out.errorString());
      received += block.size();
      if (progress && !progress(received, total)) {
        session.sendLine(QStringLiteral("END"));
        return {false, msg::kBackupFailed, QStringLiteral("操作已取消。"), {}};
      }
    }
    session.sendLine(QStringLiteral("END"));
  } catch (const data::ConnectError&) {
    out.cancelWriting();
    throw;
  }
  if (!out.commit())
    return {false, msg::kBackupFailed, QStringLiteral("写入文件失败：") + out.errorString(), {}};
  QString why;
  if (!VerifyBackupFile(target, &why)) {
    QFile::remove(target);
    return {false, msg::kBackupFailed, why, {}};
  }
  return {true, kDownloadDone + target, {}, target};
}

QString CloudBackupPath(const QString& autoDir, const QString& curDbName, const QDateTime& now) {
  QString dir = QFileInfo(autoDir.trimmed()).absoluteFilePath();
  if (!dir.endsWith(u'/')) dir += u'/';
  return dir + QStringLiteral("DBK_") + curDbName + QStringLiteral("_Dbak") +
         now.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".fbz");
}

}  // namespace qm::admin
