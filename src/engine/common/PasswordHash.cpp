/*
 * Creates and checks salted PBKDF2-HMAC-SHA256 hashes kept as
 * "pbkdf2-sha256$iterations$salt$hash". hashPassword draws a fresh salt from the system random
 * generator and writes the current iteration count, while verifyPassword takes the count and salt
 * from the stored text through parse, so hashes made with another count still verify. Any text
 * that parse rejects never matches.
 */
#include "engine/common/PasswordHash.h"

#include <QPasswordDigestor>

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>
#include <QtEndian>
#include <optional>

namespace qm {
namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Bounds on what a stored text may ask for, so that a damaged or hostile
// value cannot make a check run for minutes.
constexpr int kMaxIterations = 10'000'000;
const QLatin1String kScheme("pbkdf2-sha256");

struct Parsed {
  int iterations = 0;
  QByteArray salt;
  QByteArray hash;
};

// Any decoding error or an empty result gives nullopt, so an empty salt or hash field rejects the
// whole text.
std::optional<QByteArray> strictBase64(const QString& text) {
  auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!r || r.decoded.isEmpty()) return std::nullopt;
  return r.decoded;
}

std::optional<Parsed> parse(const QString& stored) {
  const QStringList parts = stored.split(u'$');
  // Requires exactly four '$'-separated fields, so a plain password without '$' fails here.
  if (parts.size() != 4 || parts[0] != kScheme) return std::nullopt;
  Parsed p;
  bool ok = false;
  p.iterations = parts[1].toInt(&ok, 10);
  if (!ok || p.iterations < 1 || p.iterations > kMaxIterations) return std::nullopt;
  const auto salt = strictBase64(parts[2]);
  const auto hash = strictBase64(parts[3]);
  // Only the hash length is fixed; a salt of any non-empty length is accepted.
  if (!salt || !hash || hash->size() != kHashBytes) return std::nullopt;
  p.salt = *salt;
  p.hash = *hash;
  return p;
}

// Every byte pair is combined before the answer is decided, so the time does not depend on where
// the first difference lies; the lengths match here because parse fixes the stored hash at 32
// bytes.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= uchar(a[i]) ^ uchar(b[i]);
  return diff == 0;
}

}  // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int keyLength) {
  // PBKDF2 as Qt Network provides it (RFC 8018), not a home-made derivation.
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt,
                                            iterations, quint64(keyLength));
}

QString hashPassword(const QString& plain) {
  // Four 32-bit words make up the 16 salt bytes.
  quint32 words[kSaltBytes / sizeof(quint32)];
  QRandomGenerator::system()->fillRange(words);
  const QByteArray salt(reinterpret_cast<const char*>(words), kSaltBytes);
  const QByteArray hash = pbkdf2Sha256(plain.toUtf8(), salt, kPasswordHashIterations, kHashBytes);
  return kScheme + u'$' + QString::number(kPasswordHashIterations) + u'$' +
         QString::fromLatin1(salt.toBase64()) + u'$' + QString::fromLatin1(hash.toBase64());
}

bool verifyPassword(const QString& plain, const QString& stored) {
  const auto p = parse(stored);
  if (!p) return false;
  return constantTimeEqual(pbkdf2Sha256(plain.toUtf8(), p->salt, p->iterations, kHashBytes),
                           p->hash);
}

bool isPasswordHash(const QString& stored) { return parse(stored).has_value(); }

}  // namespace qm
