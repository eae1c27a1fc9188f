/*
 * Manages the Firebird users that the service accepts in place of SYSDBA. User names pass
 * checkedUserName and are quoted into DDL, and passwords must be generated letters and digits
 * before they are written into CREATE or ALTER USER. A catalogue table holds each user's service
 * key, derived from name and password, and its tenant id, where NULL marks an office user.
 * ensureUserObjects must have created that table before addUserRow or setUserRowPassword write to
 * it; tenantOfUser, usersOfAccountSet and checkUserRequest treat a missing table as having no
 * users. checkUserRequest reads the same rows to verify a client's proof and its right to the
 * named account set.
 */
#include "ServerUsers.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include "engine/common/ServiceAuth.h"
#include "engine/data/AccountSetCatalogue.h"

namespace qm::dbservice {

namespace {

// scalar yields monostate when no row matches. The name is compared exactly, so it must be given
// as the system table stores it.
bool hasRelation(db::Transaction& tx, const QString& name) {
  return !std::holds_alternative<std::monostate>(
      tx.scalar(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), {name}));
}

// A checked user name, quoted for a statement. Refuses anything unchecked.
QString quotedUser(const QString& user) {
  QString problem;
  const QString name = checkedUserName(user, &problem);
  // The input must already be in its checked form: "alice" normalises to "ALICE", differs, and
  // throws instead of being quoted.
  if (name.isEmpty() || name != user) throw std::invalid_argument("unchecked database user name");
  return u'"' + name + u'"';
}

// An object name as the database itself lists it, quoted.
QString quotedObject(const QString& name) {
  // System-table names come padded with blanks; doubling embedded quotes keeps the name a single
  // quoted identifier.
  QString n = name.trimmed();
  n.replace(u'"', QStringLiteral("\"\""));
  return u'"' + n + u'"';
}

QStringList namesOf(db::Transaction& tx, const QString& sql) {
  QStringList names;
  db::Statement st = tx.prepare(sql);
  st.execute();
  while (st.next()) names << st.text(0).trimmed();
  return names;
}

// Returned only to a user whose proof held but whose rows do not include the account set.
const QString kAccessRefused = QStringLiteral("无权使用这个账套，拒绝执行。");

}  // namespace

QString checkedUserName(const QString& raw, QString* problem) {
  // One letter and 0 to 30 more makes at most 31 characters. The match runs after trimming and
  // upper-casing, so " alice " is accepted as "ALICE".
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
  const QString name = raw.trimmed().toUpper();
  QString why;
  if (!pattern.match(name).hasMatch())
    why = QStringLiteral("数据库用户名“%1”无效：请使用字母开头的字母、数字或下划线，最多 31 个。")
              .arg(raw.trimmed());
  else if (name == QLatin1String("SYSDBA") || name == QLatin1String("PUBLIC"))
    why = QStringLiteral("数据库用户名“%1”为系统保留，不能使用。").arg(name);
  if (problem) *problem = why;
  // An empty result is the only failure signal, and `problem` may be null.
  return why.isEmpty() ? name : QString();
}

QString newUserPassword() {
  // The alphabet leaves out l, o, I, O, 0 and 1: 24 + 24 + 8 = 56 characters. sizeof counts the
  // terminating NUL, so bounded(56) picks indexes 0 to 55.
  static const char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  QString password;
  for (int i = 0; i < 24; ++i)
    password +=
        QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet) - 1)]);
  return password;
}

void ensureUserObjects(db::Connection& catalogue) {
  bool users = false, hosted = false, view = false;
  // All three checks read in one transaction. The DDL then runs through executeImmediate, and the
  // table is created before the view, which joins it.
  db::inTransaction(catalogue, [&](db::Transaction& tx) {
    users = hasRelation(tx, data::kDatabaseUsersTable);
    hosted = data::isHostedCatalogue(tx);
    view = hasRelation(tx, data::kOwnAccountSetsView);
  });
  if (!users)
    catalogue.executeImmediate(
        QStringLiteral("CREATE TABLE %1 (USERNAME VARCHAR(63) NOT NULL PRIMARY KEY, "
                       "SERVICEKEY VARCHAR(64) NOT NULL, TENANTID INTEGER)")
            .arg(data::kDatabaseUsersTable));
  // The view returns the catalogue rows whose UID equals the TENANTID of the user row for
  // CURRENT_USER.
  if (hosted && !view)
    catalogue.executeImmediate(
        QStringLiteral("CREATE VIEW %1 (ID, DBNAME, DBDATE, DBNOTE) AS "
                       "SELECT a.ID, a.DBNAME, a.DBDATE, a.DBNOTE FROM MUTILDBTABLE a "
                       "JOIN %2 u ON u.TENANTID = a.UID WHERE u.USERNAME = CURRENT_USER")
            .arg(data::kOwnAccountSetsView, data::kDatabaseUsersTable));
}

namespace {
// A password is written into the statement (CREATE/ALTER USER take no
// parameters): only a generated one of letters and digits ever is.
void requireGeneratedPassword(const QString& password) {
  // Sixteen to 64 letters or digits. newUserPassword's 24 pass, and no quote can reach the
  // statement text.
  static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9]{16,64}$"));
  if (!safe.match(password).hasMatch()) throw std::invalid_argument("unsafe generated password");
}
}  // namespace

void createServerUser(db::Connection& throughServer, const QString& user, const QString& password) {
  requireGeneratedPassword(password);
  throughServer.executeImmediate(QStringLiteral("CREATE USER %1 PASSWORD '%2' USING PLUGIN Srp")
                                     .arg(quotedUser(user), password));
}

void setServerUserPassword(db::Connection& throughServer, const QString& user,
                           const QString& password) {
  requireGeneratedPassword(password);
  throughServer.executeImmediate(QStringLiteral("ALTER USER %1 PASSWORD '%2' USING PLUGIN Srp")
                                     .arg(quotedUser(user), password));
}

// Every failure, including an unchecked name, is swallowed, so the call can be used while undoing
// a failed step.
void dropServerUser(db::Connection& throughServer, const QString& user) noexcept {
  try {
    throughServer.executeImmediate(
        QStringLiteral("DROP USER %1 USING PLUGIN Srp").arg(quotedUser(user)));
  } catch (...) {
  }
}

void addUserRow(db::Transaction& tx, const QString& user, const QString& password,
                std::optional<std::int64_t> tenantId) {
  // Only the service key is stored, never the password. A missing tenant id becomes NULL, which
  // the readers below take as an office user.
  tx.exec(QStringLiteral("INSERT INTO %1 (USERNAME, SERVICEKEY, TENANTID) VALUES (?, ?, ?)")
              .arg(data::kDatabaseUsersTable),
          {user, ServiceUserKey(user, password), tenantId ? db::Value(*tenantId) : db::Value()});
}

void setUserRowPassword(db::Transaction& tx, const QString& user, const QString& password) {
  tx.exec(QStringLiteral("UPDATE %1 SET SERVICEKEY = ? WHERE USERNAME = ?")
              .arg(data::kDatabaseUsersTable),
          {ServiceUserKey(user, password), user});
}

// Both "no row" and "office user" return nullopt; `exists` tells them apart. For example, an
// office user's row sets it to true and still returns nullopt.
std::optional<std::int64_t> tenantOfUser(db::Transaction& tx, const QString& user, bool* exists) {
  if (exists) *exists = false;
  if (!hasRelation(tx, data::kDatabaseUsersTable)) return std::nullopt;
  db::Statement st = tx.prepare(
      QStringLiteral("SELECT TENANTID FROM %1 WHERE USERNAME = ?").arg(data::kDatabaseUsersTable));
  st.bind(0, user).execute();
  if (!st.next()) return std::nullopt;
  if (exists) *exists = true;
  if (st.isNull(0)) return std::nullopt;
  return st.integer(0);
}

QStringList usersOfAccountSet(db::Transaction& tx, std::optional<std::int64_t> tenantId) {
  if (!hasRelation(tx, data::kDatabaseUsersTable)) return {};
  db::Statement st =
      tx.prepare(QStringLiteral("SELECT USERNAME FROM %1 WHERE TENANTID IS NULL OR TENANTID = ? "
                                "ORDER BY USERNAME")
                     .arg(data::kDatabaseUsersTable));
  // With NULL bound, TENANTID = ? is never true, so a catalogue without tenants yields only the
  // office users.
  if (tenantId)
    st.bind(0, *tenantId);
  else
    st.bindNull(0);
  st.execute();
  QStringList users;
  while (st.next()) users << st.text(0).trimmed();
  return users;
}

void grantAccountSet(db::Connection& accountSet, const QStringList& users) {
  // An empty list opens no transaction.
  if (users.isEmpty()) return;
  db::inTransaction(accountSet, [&](db::Transaction& tx) {
    // Only objects whose system flag is 0 or NULL are granted. RDB$RELATIONS lists views too, so
    // views get the same four rights as tables.
    const QStringList relations =
        namesOf(tx, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    const QStringList procedures =
        namesOf(tx, QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES "
                                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    const QStringList sequences =
        namesOf(tx, QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS "
                                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    for (const QString& user : users) {
      const QString to = QStringLiteral(" TO USER ") + quotedUser(user);
      for (const QString& r : relations)
        tx.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ") + quotedObject(r) + to);
      for (const QString& p : procedures)
        tx.exec(QStringLiteral("GRANT EXECUTE ON PROCEDURE ") + quotedObject(p) + to);
      for (const QString& g : sequences)
        tx.exec(QStringLiteral("GRANT USAGE ON SEQUENCE ") + quotedObject(g) + to);
    }
  });
}

void grantCatalogue(db::Connection& catalogue, const QString& user, bool tenant) {
  catalogue.executeImmediate(
      QStringLiteral("GRANT SELECT ON %1 TO USER %2")
          .arg(tenant ? data::kOwnAccountSetsView : QStringLiteral("MUTILDBTABLE"),
               quotedUser(user)));
}

QString checkUserRequest(db::Connection& catalogue, const QString& user, const QString& commandLine,
                         const QString& challengeLine, const QString& proofLine,
                         const QString& name) {
  QString problem;
  const QString checked = checkedUserName(user, &problem);
  // A malformed name gets the same refusal as an unknown user or a failed proof.
  if (checked.isEmpty()) return kServiceAuthRefused;
  return db::inTransaction(catalogue, [&](db::Transaction& tx) -> QString {
    if (!hasRelation(tx, data::kDatabaseUsersTable)) return kServiceAuthRefused;
    db::Statement st =
        tx.prepare(QStringLiteral("SELECT SERVICEKEY, TENANTID FROM %1 WHERE USERNAME = ?")
                       .arg(data::kDatabaseUsersTable));
    st.bind(0, checked).execute();
    if (!st.next()) return kServiceAuthRefused;
    const QString key = st.text(0).trimmed();
    // A NULL tenant marks an office user. The 0 then only fills the variable and is never bound.
    const bool office = st.isNull(1);
    const std::int64_t tenant = office ? 0 : st.integer(1);
    // The proof is verified before any account-set lookup, so kAccessRefused is never shown to an
    // unproven client.
    if (!VerifyServiceProof(commandLine, challengeLine, proofLine, key)) return kServiceAuthRefused;
    // TRIM matches padded DBNAME values. A tenant user also needs UID equal to its own tenant id,
    // while an office user may use any listed set.
    const db::Value found =
        office ? tx.scalar(QStringLiteral("SELECT FIRST 1 1 FROM MUTILDBTABLE WHERE "
                                          "TRIM(DBNAME) = ?"),
                           {name})
               : tx.scalar(QStringLiteral("SELECT FIRST 1 1 FROM MUTILDBTABLE WHERE "
                                          "TRIM(DBNAME) = ? AND UID = ?"),
                           {name, tenant});
    // An empty string means allowed.
    return std::holds_alternative<std::monostate>(found) ? kAccessRefused : QString();
  });
}

}  // namespace qm::dbservice
