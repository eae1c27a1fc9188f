#pragma once
// Operators at login: the names offered, the password check, the recovery of
// a forgotten password.
//
// Passwords (USERPASSWORD) and recovery answers (USERDAAN) are stored as
// salted hashes (common/PasswordHash.h), never as text. A typed password is
// trimmed and compared exactly (letter case counts) with the stored hash; an
// empty password matches an operator whose password is empty (the
// administrator of a new account set). Since a hash cannot be shown, the
// recovery lets the operator set a new password instead of showing the old.

#include <QString>
#include <QStringList>
#include <optional>

namespace qm::db {
class Transaction;
}

namespace qm::data {

struct OperatorIdentity {
  QString userName;  // as chosen at login, trimmed
  QString userCode;  // USERCODE, trimmed
};

// Names of the operators in use (USESTATE 1), in the order the database
// returns them; stopped operators are not offered.
QStringList activeOperatorNames(db::Transaction& tx);

// True when the trimmed typed text is the password whose hash is stored.
// An empty stored value stands for the empty password.
bool passwordMatches(const QString& typed, const QString& stored);

// The operator in use with this name and password; nullopt for a wrong
// name or password, a stopped or a missing operator alike.
std::optional<OperatorIdentity> checkLogin(db::Transaction& tx, const QString& name,
                                           const QString& typedPassword);

// The trimmed password question of the operator of that name; nullopt when
// there is no such operator.
std::optional<QString> passwordQuestion(db::Transaction& tx, const QString& name);

enum class RecoveryResult { PasswordReset, NoMatch };

// When an operator has this name, question and answer (trimmed; the answer
// compared with its stored hash), stores the hash of the new password and
// returns PasswordReset; otherwise changes nothing.
RecoveryResult resetForgottenPassword(db::Transaction& tx, const QString& name,
                                      const QString& question, const QString& answer,
                                      const QString& newPassword);

// True when the typed password (trimmed) is the stored password of the
// operator with that code.
bool verifyOperatorPassword(db::Transaction& tx, const QString& userCode, const QString& typed);

}  // namespace qm::data
