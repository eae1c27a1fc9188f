#pragma once
// Proof that a client of the account-set service holds the server's
// database password, without the password ever crossing the network.
//
// The commands that hand out a company's data ("bak", "DBK") are answered
// only after this exchange:
//
//   client → "bak总店"                       (the command line)
//   service → "CHALLENGE 9f2c…"              (32 random bytes, hex)
//   client → "PROOF 51ab…"                   (HMAC-SHA256, hex)
//   service → the answer of the command, or kServiceAuthRefused
//
// The proof is HMAC-SHA256 keyed by the password (UTF-8) over
// "quillmar-service-v1\n" + command line + "\n" + challenge, so that it
// holds for this command, this account set and this connection only: a
// proof seen on the wire cannot be replayed. Both sides use the functions
// below; nothing else in the program computes or checks a proof.

#include <QByteArray>
#include <QString>

namespace qm {

// The service's refusal of a missing or wrong proof.
inline const QString kServiceAuthRefused = QStringLiteral("验证失败：数据库密码不正确，拒绝执行。");
// The service has no password to check proofs against.
inline const QString kServiceAuthUnavailable =
    QStringLiteral("服务器没有设置数据库密码，不能执行此命令。");

// A fresh challenge line ("CHALLENGE " + 64 hex digits) from the system's
// cryptographic random source.
QString NewServiceChallenge();
// The challenge of a challenge line; empty when the line is not one.
QString ChallengeOf(const QString& challengeLine);

// The proof line ("PROOF " + 64 hex digits) answering `challengeLine` for
// `commandLine` with `secret`.
QString ServiceProofLine(const QString& commandLine, const QString& challengeLine,
                         const QString& secret);
// True when `proofLine` is the right proof; the comparison takes the same
// time wherever the bytes differ. An empty secret never verifies.
bool VerifyServiceProof(const QString& commandLine, const QString& challengeLine,
                        const QString& proofLine, const QString& secret);

}  // namespace qm
