#pragma once
// Salted hashes of stored secrets: PBKDF2-HMAC-SHA256 with a random 16-byte
// salt, kept as "pbkdf2-sha256$<iterations>$<salt Base64>$<hash Base64>".

#include <QByteArray>
#include <QString>

namespace qm {

constexpr int kPasswordHashIterations = 20000;

// A new hash of the password's UTF-8 bytes with a fresh salt.
QString hashPassword(const QString& plain);
// True when `stored` is a hash in the form above of `plain`. The comparison
// takes the same time wherever the bytes differ. A stored value not in the
// form (a plain password, a damaged text) never matches.
bool verifyPassword(const QString& plain, const QString& stored);
// True when the text is a well-formed hash in the form above.
bool isPasswordHash(const QString& stored);

// PBKDF2 (RFC 8018) with HMAC-SHA256.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int keyLength);

}  // namespace qm
