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
//
// Who proves: SYSDBA (a server set up without database users) proves with
// the server's SYSDBA password and sends "PROOF <hex>". A database user made
// by quillmar-dbservice (a tenant or an office user) sends
// "PROOF <hex> <USER>" and proves with ServiceUserKey(user, password); the
// service keeps only that derived key (never the password) and serves only
// the account sets the user may reach.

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
// The proof line of database user `user` with its `password`: SYSDBA (any
// letter case) or an empty user proves as above with the password itself;
// any other user appends " " + the user in upper case and proves with
// ServiceUserKey.
QString ServiceProofLineOf(const QString& commandLine, const QString& challengeLine,
                           const QString& user, const QString& password);
// The key a database user's proofs are checked with: HMAC-SHA256 keyed by
// the password over a fixed text and the user name (upper case), 64 hex
// digits. Knowing it does not give the password.
QString ServiceUserKey(const QString& user, const QString& password);
// The user named by a proof line: "" for a line without one (SYSDBA's), the
// upper-case name otherwise. `hexProof` gets the proof part.
QString ProofUser(const QString& proofLine, QString* proofOnly = nullptr);
// True when `proofLine` is the right proof; the comparison takes the same
// time wherever the bytes differ. An empty secret never verifies.
bool VerifyServiceProof(const QString& commandLine, const QString& challengeLine,
                        const QString& proofLine, const QString& secret);

}  // namespace qm
