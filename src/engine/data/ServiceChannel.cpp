/*
 * Opens the connection to the account-set service at host:port, over plain TCP or TLS depending on
 * the host and a process-wide certificate pin. The pin is read from SysSet.ini by
 * readServiceCertificatePin, stored with setServiceCertificatePin, and read again by each
 * connectToService call. Pins and certificate digests are both compared as lower-case hex with no
 * colons or spaces. When a pin is set, a certificate with TLS errors is accepted only if it
 * matches the pin, and the match is checked again after a successful handshake.
 */
#include "engine/data/ServiceChannel.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QMutex>
#include <QSslCertificate>
#include <QSslSocket>

#include "engine/common/IniFile.h"
#include "engine/data/Connect.h"

namespace qm::data {

namespace {

// Guards runPin, because the pin is set and read through separate calls that may come from
// different threads.
QMutex pinMutex;
QString runPin;

}  // namespace

void setServiceCertificatePin(const QString& pin) {
  const QMutexLocker lock(&pinMutex);
  runPin = normalisedCertificatePin(pin);
}

QString serviceCertificatePin() {
  const QMutexLocker lock(&pinMutex);
  return runPin;
}

// Drops every colon and whitespace character and lowercases the rest, so "AB:cd 12" becomes
// "abcd12".
QString normalisedCertificatePin(const QString& text) {
  QString pin;
  for (const QChar c : text)
    if (c != u':' && !c.isSpace()) pin += c.toLower();
  return pin;
}

QString readServiceCertificatePin(const QString& appDir) {
  QString dir = appDir;
  // Makes sure a slash comes before the file name, so "C:/app" becomes "C:/app/SysSet.ini".
  if (!dir.endsWith(u'/')) dir += u'/';
  return normalisedCertificatePin(IniFile(dir + QStringLiteral("SysSet.ini"))
                                      .readString(QStringLiteral("Servercfg"),
                                                  QStringLiteral("ServiceCertSha256")));
}

bool isLoopbackHost(const QString& host) {
  const QString h = host.trimmed();
  if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(h);
  return !address.isNull() && address.isLoopback();
}

bool serviceNeedsTls(const QString& host, const QString& pin) {
  // A pin forces TLS even to a loopback host.
  return !pin.isEmpty() || !isLoopbackHost(host);
}

std::unique_ptr<QTcpSocket> connectToService(const QString& host, int port, int timeoutMs) {
  // A timeout of zero or less becomes 10 seconds. The connect and the handshake share this one
  // deadline, so together they stay within it.
  const QDeadlineTimer deadline(timeoutMs > 0 ? timeoutMs : 10000);
  // Clamped at 0 so the wait functions are never given a negative value such as -1, which they
  // treat as waiting without a limit.
  const auto remaining = [&] { return int(std::max<qint64>(deadline.remainingTime(), 0)); };
  const QString where = host + u':' + QString::number(port);
  const auto failure = [&](const QString& what) {
    return ConnectError(QStringLiteral("账套服务 %1 %2").arg(where, what));
  };
  const QString pin = serviceCertificatePin();
  if (!serviceNeedsTls(host, pin)) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(host, quint16(port));
    if (!socket->waitForConnected(remaining()))
      throw failure(deadline.hasExpired() ? QStringLiteral("连接超时。")
                                          : QStringLiteral("不能连接：") + socket->errorString());
    return socket;
  }
  if (!QSslSocket::supportsSsl())
    throw failure(QStringLiteral("不能建立加密连接：本机没有可用的 TLS 库。"));
  auto socket = std::make_unique<QSslSocket>();
  QSslSocket* ssl = socket.get();
  // Lower-case hex of the SHA-256 digest, the same form that normalisedCertificatePin produces.
  const auto digestOf = [](const QSslCertificate& c) {
    return QString::fromLatin1(c.digest(QCryptographicHash::Sha256).toHex());
  };
  // A pinned certificate stands in for the authorities: its own errors (self
  // signed, another name) are accepted when it is exactly that one.
  QObject::connect(ssl, &QSslSocket::sslErrors, ssl, [ssl, pin, digestOf](const QList<QSslError>&) {
    if (!pin.isEmpty() && digestOf(ssl->peerCertificate()) == pin) ssl->ignoreSslErrors();
  });
  ssl->setProtocol(QSsl::TlsV1_2OrLater);
  ssl->connectToHostEncrypted(host, quint16(port));
  if (!ssl->waitForEncrypted(remaining())) {
    QString why = ssl->errorString();
    // The error text is replaced only when a peer certificate arrived and differs from the pin.
    if (!pin.isEmpty() && !ssl->peerCertificate().isNull() &&
        digestOf(ssl->peerCertificate()) != pin)
      why = QStringLiteral("服务器的证书与 SysSet.ini 中的证书指纹（ServiceCertSha256）不符。");
    // Running out of time is reported before any handshake error.
    throw failure(deadline.hasExpired() ? QStringLiteral("连接超时。")
                                        : QStringLiteral("不能建立加密连接：") + why);
  }
  // Needed even after a clean handshake: with no TLS errors, sslErrors never fires, so a
  // certificate that the authorities accept but that is not the pinned one would otherwise pass.
  if (!pin.isEmpty() && digestOf(ssl->peerCertificate()) != pin) {
    ssl->abort();
    throw failure(
        QStringLiteral("不能建立加密连接：服务器的证书与 SysSet.ini 中的证书指纹（ServiceCertSha256）不符。"));
  }
  return socket;
}

}  // namespace qm::data
