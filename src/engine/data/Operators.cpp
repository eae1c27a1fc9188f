#include "engine/data/Operators.h"

#include "engine/common/PasswordHash.h"
#include "engine/db/Database.h"

namespace qm::data {

QStringList activeOperatorNames(db::Transaction& tx) {
  db::Statement st = tx.prepare(QStringLiteral("SELECT UserName FROM ZlUserInfo where UseState=1"));
  st.execute();
  QStringList names;
  while (st.next()) names << st.text(0).trimmed();
  return names;
}

bool passwordMatches(const QString& typed, const QString& stored) {
  const QString t = typed.trimmed();
  if (stored.isEmpty()) return t.isEmpty();
  return verifyPassword(t, stored);
}

// A password stored in the clear (not a hash) matches the same trimmed text
// once: the hash replaces it in `tx`, which must be able to write.
std::optional<OperatorIdentity> checkLogin(db::Transaction& tx, const QString& name,
                                           const QString& typedPassword) {
  const QString n = name.trimmed();
  db::Statement st =
      tx.prepare(QStringLiteral("SELECT USERCODE, USERPASSWORD FROM ZlUserInfo "
                                "WHERE UserName=:sName AND UseState=1"));
  st.bind(QStringLiteral("sName"), n).execute();
  // Names are not unique: the first operator of that name whose password
  // matches logs in.
  while (st.next()) {
    const QString code = st.text(0);
    const QString stored = st.text(1);
    if (passwordMatches(typedPassword, stored)) return OperatorIdentity{n, code.trimmed()};
    // A password written in the clear (by another tool, or by hand) is
    // accepted this once and replaced by its hash at once.
    const QString plain = stored.trimmed();
    if (!plain.isEmpty() && !isPasswordHash(plain) && plain == typedPassword.trimmed()) {
      st.close();
      tx.exec(QStringLiteral("UPDATE ZlUserInfo SET USERPASSWORD = ? "
                             "WHERE USERCODE = ? AND USERPASSWORD = ?"),
              {hashPassword(plain), code, stored});
      return OperatorIdentity{n, code.trimmed()};
    }
  }
  return std::nullopt;
}

std::optional<QString> passwordQuestion(db::Transaction& tx, const QString& name) {
  db::Statement st =
      tx.prepare(QStringLiteral("SELECT UserWenTi FROM ZlUserInfo WHERE UserName=:sCode"));
  st.bind(QStringLiteral("sCode"), name.trimmed()).execute();
  if (!st.next()) return std::nullopt;
  return st.text(0).trimmed();
}

RecoveryResult resetForgottenPassword(db::Transaction& tx, const QString& name,
                                      const QString& question, const QString& answer,
                                      const QString& newPassword) {
  db::Statement st =
      tx.prepare(QStringLiteral("SELECT USERCODE, USERDAAN FROM ZlUserInfo "
                                "WHERE userName=:sCode AND UserWenTi=:sWenTi"));
  st.bind(QStringLiteral("sCode"), name.trimmed())
      .bind(QStringLiteral("sWenTi"), question.trimmed())
      .execute();
  const QString a = answer.trimmed();
  QString userCode;
  bool found = false;
  while (st.next()) {
    const QString stored = st.text(1);
    // An operator without an answer cannot recover anything.
    if (!stored.isEmpty() && !a.isEmpty() && verifyPassword(a, stored)) {
      userCode = st.text(0);
      found = true;
      break;
    }
  }
  st.close();
  if (!found) return RecoveryResult::NoMatch;
  tx.exec(QStringLiteral("UPDATE ZlUserInfo SET USERPASSWORD = ? WHERE USERCODE = ?"),
          {hashPassword(newPassword.trimmed()), userCode});
  return RecoveryResult::PasswordReset;
}

bool verifyOperatorPassword(db::Transaction& tx, const QString& userCode, const QString& typed) {
  db::Statement st =
      tx.prepare(QStringLiteral("SELECT USERPASSWORD FROM ZlUserInfo WHERE USERCODE=:c"));
  st.bind(QStringLiteral("c"), userCode.trimmed()).execute();
  return st.next() && passwordMatches(typed, st.text(0));
}

}  // namespace qm::data
