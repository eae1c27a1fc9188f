#pragma once
// The connection to the account-set service of a server. What goes over it
// is a company's data (a "DBK" download is the whole account set), so it is
// encrypted with TLS whenever it leaves the machine: plain TCP only to a
// service on this machine's loopback address. The service's certificate is
// checked against the system's authorities and the host name, or, when
// SysSet.ini pins one ([Servercfg] ServiceCertSha256: the SHA-256 of the
// certificate, as `openssl x509 -noout -fingerprint -sha256` prints it), it
// must be that certificate and no other.

#include <QString>
#include <memory>

class QTcpSocket;

namespace qm::data {

// The run's pinned certificate (64 hex digits, lower case; empty: none),
// read from SysSet.ini at start.
void setServiceCertificatePin(const QString& pin);
QString serviceCertificatePin();
// [Servercfg] ServiceCertSha256 of the program folder's SysSet.ini, in the
// form setServiceCertificatePin keeps (colons and spaces dropped, lower
// case); empty when missing.
QString readServiceCertificatePin(const QString& appDir);
QString normalisedCertificatePin(const QString& text);

// True when `host` names this machine: 127.0.0.0/8, ::1 or "localhost".
bool isLoopbackHost(const QString& host);
// Whether the connection to `host` is encrypted: always, except to a
// loopback host when no certificate is pinned.
bool serviceNeedsTls(const QString& host, const QString& pin);

// A connected socket to the service at host:port (TLS as above, the
// handshake done), within `timeoutMs`. Throws ConnectError with the
// operator's message ("账套服务 host:port …").
std::unique_ptr<QTcpSocket> connectToService(const QString& host, int port, int timeoutMs);

}  // namespace qm::data
