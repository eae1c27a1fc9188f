/*
 * Builds and checks the service's challenge-response lines. A CHALLENGE line carries random hex. A
 * PROOF line is an HMAC-SHA256, keyed by a secret, over a fixed tag, the command line and that
 * hex. For a named user other than SYSDBA, the key is derived from the name and password, and the
 * name follows the proof. ProofUser splits the name off again before VerifyServiceProof recomputes
 * the proof and compares.
 */
#include "engine/common/ServiceAuth.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace qm {

namespace {

const QLatin1String kChallengePrefix("CHALLENGE ");
const QLatin1String kProofPrefix("PROOF ");
constexpr int kChallengeBytes = 32;

QByteArray proofBytes(const QString& commandLine, const QString& challenge, const QString& secret) {
  QMessageAuthenticationCode mac(QCryptographicHash::Sha256, secret.toUtf8());
  mac.addData(QByteArrayLiteral("quillmar-service-v1\n"));
  mac.addData(commandLine.toUtf8());
  mac.addData(QByteArrayLiteral("\n"));
  mac.addData(challenge.toLatin1());
  return mac.result();
}

// Only lowercase hex is accepted, which is what toHex produces.
bool isHex(const QString& s, int digits) {
  if (s.size() != digits) return false;
  for (QChar c : s)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

}  // namespace

QString NewServiceChallenge() {
  QByteArray bytes(kChallengeBytes, '\0');
  QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                       reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
  return kChallengePrefix + QString::fromLatin1(bytes.toHex());
}

QString ChallengeOf(const QString& challengeLine) {
  if (!challengeLine.startsWith(kChallengePrefix)) return {};
  const QString hex = challengeLine.mid(kChallengePrefix.size());
  // Anything but the prefix followed by exactly 64 lowercase hex digits gives an empty challenge.
  return isHex(hex, 2 * kChallengeBytes) ? hex : QString();
}

QString ServiceProofLine(const QString& commandLine, const QString& challengeLine,
                         const QString& secret) {
  // An invalid challenge line leaves the challenge empty. VerifyServiceProof rejects an empty
  // challenge, so such a proof is never accepted.
  return kProofPrefix +
         QString::fromLatin1(proofBytes(commandLine, ChallengeOf(challengeLine), secret).toHex());
}

QString ServiceUserKey(const QString& user, const QString& password) {
  QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password.toUtf8());
  mac.addData(QByteArrayLiteral("quillmar-service-user-v1\n"));
  mac.addData(user.trimmed().toUpper().toUtf8());
  return QString::fromLatin1(mac.result().toHex());
}

QString ServiceProofLineOf(const QString& commandLine, const QString& challengeLine,
                           const QString& user, const QString& password) {
  const QString name = user.trimmed().toUpper();
  if (name.isEmpty() || name == QLatin1String("SYSDBA"))
    return ServiceProofLine(commandLine, challengeLine, password);
  return ServiceProofLine(commandLine, challengeLine, ServiceUserKey(name, password)) + u' ' + name;
}

QString ProofUser(const QString& proofLine, QString* proofOnly) {
  // The hex proof holds no blanks, so the first blank after the prefix ends it. "PROOF 3fa… alice"
  // sets proofOnly to "PROOF 3fa…" and returns ALICE.
  const qsizetype blank = proofLine.indexOf(u' ', kProofPrefix.size());
  if (proofOnly) *proofOnly = blank < 0 ? proofLine : proofLine.left(blank);
  return blank < 0 ? QString() : proofLine.mid(blank + 1).trimmed().toUpper();
}

bool VerifyServiceProof(const QString& commandLine, const QString& challengeLine,
                        const QString& proofLine, const QString& secret) {
  const QString challenge = ChallengeOf(challengeLine);
  if (secret.isEmpty() || challenge.isEmpty() || !proofLine.startsWith(kProofPrefix)) return false;
  const QString hex = proofLine.mid(kProofPrefix.size());
  if (!isHex(hex, 64)) return false;
  const QByteArray given = QByteArray::fromHex(hex.toLatin1());
  const QByteArray expected = proofBytes(commandLine, challenge, secret);
  // Every byte is compared and the differences are ORed together, so the time taken does not
  // depend on where the first mismatch lies. The 64 hex digits give 32 bytes, the same length as
  // expected.
  unsigned char diff = 0;
  for (int i = 0; i < expected.size(); ++i) diff |= uchar(given[i]) ^ uchar(expected[i]);
  return diff == 0;
}

}  // namespace qm
