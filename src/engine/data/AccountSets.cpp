/*
 * Manages the account-set catalogue, a database at the program's catalogue path that lists each
 * account-set file with its hashed password. Each public operation attaches its own catalogue
 * connection, checks the request in a fixed order and returns an `AccountSetResult` with the
 * message, severity and dialog field to focus. Database and standard exceptions are caught and
 * turned into error results. Creation copies the template file before adding the catalogue row,
 * and deletion removes the file before the row. A failure between the two steps is handled
 * differently in each: creation removes its copy again, while deletion reports the error.
 */
#include "engine/data/AccountSets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "engine/common/AppPaths.h"
#include "engine/common/PasswordHash.h"
#include "engine/data/AccountSetCatalogue.h"
#include "engine/db/Database.h"

namespace qm::data {

namespace {

// The argument order (ok, severity, message) differs from the struct's field order (ok, message,
// severity, focus); the braces follow the struct.
AccountSetResult result(bool ok, Severity severity, const QString& message,
                        FocusField focus = FocusField::None) {
  return {ok, message, severity, focus};
}

// A fresh attachment on every call; the caller owns it, and it is destroyed when the `unique_ptr`
// goes out of scope.
std::unique_ptr<db::Connection> openCatalogue(const AppPaths& paths) {
  db::ConnectParams p;
  p.database = paths.catalogPath();
  return db::Connection::attach(p);
}

// The stored password is a salted hash. A catalogue row written by another
// tool may still hold the password itself; it is compared as such (and
// hashed at the next password change).
bool passwordMatches(const QString& typed, const QString& stored) {
  // Both sides are trimmed, matching `hashPassword(x.trimmed())` when a password is stored, so
  // surrounding spaces never change the outcome.
  const QString s = stored.trimmed();
  if (isPasswordHash(s)) return verifyPassword(typed.trimmed(), s);
  return typed.trimmed() == s;
}

struct CatalogueRow {
  std::int64_t id = 0;
  QString passwordHash;
};

// Matches on the trimmed DBNAME, so callers pass an already trimmed name. If several rows share
// the name, the one with the lowest ID wins. It runs in a transaction of its own and returns
// nullopt when no row matches.
std::optional<CatalogueRow> findRow(db::Connection& catalogue, const QString& name) {
  return db::inTransaction(catalogue, [&](db::Transaction& tx) -> std::optional<CatalogueRow> {
    db::Statement st = tx.prepare(
        QStringLiteral("SELECT ID, DBPWD FROM MUTILDBTABLE WHERE TRIM(DBNAME) = ? ORDER BY ID"));
    st.bind(0, name).execute();
    if (!st.next()) return std::nullopt;
    return CatalogueRow{st.integer(0), st.text(1)};
  });
}

}  // namespace

// Uses `readCatalogue` with its default listing and drops the tenant key of each entry.
std::vector<AccountSetRow> listAccountSets(db::Connection& catalogue) {
  std::vector<AccountSetRow> rows;
  for (CatalogueEntry& e : readCatalogue(catalogue)) rows.push_back(std::move(e.row));
  return rows;
}

std::vector<CatalogueEntry> readCatalogue(db::Connection& catalogue,
                                          const CatalogueListing& listing) {
  return db::inTransaction(catalogue, [&](db::Transaction& tx) {
    std::vector<CatalogueEntry> rows;
    // The own-rows view never reports a tenant, so each entry's tenant key stays empty.
    if (listing.ownRowsOnly) {
      db::Statement st = tx.prepare(QStringLiteral("SELECT ID, DBNAME, DBDATE, DBNOTE FROM ") +
                                    kOwnAccountSetsView + QStringLiteral(" ORDER BY ID"));
      st.execute();
      while (st.next()) rows.push_back({{st.integer(0), st.text(1), st.date(2), st.text(3)}, {}});
      return rows;
    }
    // The tenant column is fetched when it is asked for or when filtering by it. A tenant key
    // gives an inner join that lists only that tenant's rows. Asking for tenants without a key
    // gives a left join, so rows without a tenant still appear with a null UKEY. Otherwise there
    // is no join at all.
    const bool tenants = listing.withTenants || listing.tenantKey;
    QString sql = QStringLiteral("SELECT a.ID, a.DBNAME, a.DBDATE, a.DBNOTE");
    if (listing.tenantKey)
      sql += QStringLiteral(
          ", b.UKEY FROM MUTILDBTABLE a JOIN ZLCUSTOM b ON b.iID = a.UID "
          "WHERE b.UKEY = :tenant");
    else if (tenants)
      sql += QStringLiteral(", b.UKEY FROM MUTILDBTABLE a LEFT JOIN ZLCUSTOM b ON b.iID = a.UID");
    else
      sql += QStringLiteral(" FROM MUTILDBTABLE a");
    sql += QStringLiteral(" ORDER BY a.ID");
    db::Statement st = tx.prepare(sql);
    if (listing.tenantKey) st.bind(QStringLiteral("tenant"), *listing.tenantKey);
    st.execute();
    while (st.next())
      rows.push_back(
          {{st.integer(0), st.text(1), st.date(2), st.text(3)}, tenants ? st.text(4) : QString()});
    return rows;
  });
}

// The catalogue counts as hosted when a relation named ZLCUSTOM exists. No such row comes back as
// monostate.
bool isHostedCatalogue(db::Transaction& tx) {
  return !std::holds_alternative<std::monostate>(
      tx.scalar(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
                {QStringLiteral("ZLCUSTOM")}));
}

// The name is trimmed and compared case-insensitively, so " qmsale " matches the stem "qmSale".
bool isBuiltInAccountSetStem(const QString& name) {
  for (const QString& stem : {QStringLiteral("qmSale"), QStringLiteral("MUTILDB")})
    if (name.trimmed().compare(stem, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// `dataDir` must end with a path separator, since the file name is appended directly. The exact
// path is tried first. Then every entry, including hidden and system ones, is compared
// case-insensitively, so an existing "abc.fdb" also blocks the name "ABC" on a case-sensitive file
// system.
bool accountSetFileTaken(const QString& dataDir, const QString& name) {
  const QString wanted = name + QStringLiteral(".FDB");
  if (QFileInfo::exists(dataDir + wanted)) return true;
  const QStringList entries =
      QDir(dataDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
  for (const QString& entry : entries)
    if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Returns an empty string when the name is acceptable. Checks run in order: blank, built-in stem
// with a .FDB suffix, name rules, then an existing file. The first problem found is returned.
QString newAccountSetNameProblem(const QString& dataDir, const QString& rawName) {
  const QString name = rawName.trimmed();
  if (name.isEmpty()) return QStringLiteral("请输入账套名称，请使用数字或字母。");
  const QString fdb = QStringLiteral(".FDB");
  // Example: "qmSale.FDB" is chopped to "qmSale", which is a built-in stem, so the built-in-name
  // message is returned.
  if (name.endsWith(fdb, Qt::CaseInsensitive) && isBuiltInAccountSetStem(name.chopped(fdb.size())))
    return kBuiltInAccountSetName;
  QString why;
  if (!IsValidAccountSetName(name, &why)) {
    // Drops one trailing full-width stop from the validator's reason before the retry prompt is
    // appended, so the punctuation is not doubled.
    if (why.endsWith(QStringLiteral("。"))) why.chop(1);
    return why + QStringLiteral("，请重新输入。");
  }
  if (accountSetFileTaken(dataDir, name)) return QStringLiteral("该账套文件已存在，请重新输入。");
  return {};
}

void addCatalogueRow(db::Transaction& tx, const QString& name, const QString& passwordHash,
                     const QString& note, const db::Value& tenantId) {
  // A monostate tenant means a local catalogue, so only four columns are written. Any other value
  // is also stored in UID. The date is always today's local date.
  const bool hosted = !std::holds_alternative<std::monostate>(tenantId);
  std::vector<db::Value> values{name, passwordHash, QDate::currentDate(), note.trimmed()};
  if (hosted) values.push_back(tenantId);
  tx.exec(hosted ? QStringLiteral("INSERT INTO MUTILDBTABLE (DBNAME, DBPWD, DBDATE, DBNOTE, UID) "
                                  "VALUES (?, ?, ?, ?, ?)")
                 : QStringLiteral("INSERT INTO MUTILDBTABLE (DBNAME, DBPWD, DBDATE, DBNOTE) "
                                  "VALUES (?, ?, ?, ?)"),
          values);
}

// Nothing on disk is touched until the name passes every check. A rejected name is a warning that
// sends focus back to the Name field.
AccountSetResult createAccountSet(const QString& appDir, const QString& rawName,
                                  const QString& note, const QString& defaultPassword) {
  const AppPaths paths(appDir);
  const QString name = rawName.trimmed();
  const QString problem = newAccountSetNameProblem(paths.dataDir(), name);
  if (!problem.isEmpty()) return result(false, Severity::Warning, problem, FocusField::Name);

  const QString file = paths.accountSetPath(name);
  // QFile::copy refuses an existing target.
  if (!QFile::copy(paths.templatePath(), file))
    return result(false, Severity::Error, QStringLiteral("建立账套失败。"));
  try {
    std::unique_ptr<db::Connection> catalogue = openCatalogue(paths);
    db::inTransaction(*catalogue, [&](db::Transaction& tx) {
      addCatalogueRow(tx, name, hashPassword(defaultPassword.trimmed()), note);
    });
  } catch (const db::DbError& e) {
    // Because the copy refuses an existing target, the file at `file` is the one this call made,
    // and only that file is removed.
    QFile::remove(file);
    return result(false, Severity::Error, QStringLiteral("建立账套失败。") + e.text());
  } catch (const std::exception& e) {
    QFile::remove(file);
    return result(false, Severity::Error,
                  QStringLiteral("建立账套失败。") + QString::fromUtf8(e.what()));
  }
  return result(true, Severity::Info, QStringLiteral("建立账套成功。"));
}

AccountSetResult deleteAccountSet(const QString& appDir, const QString& rawName,
                                  const QString& typedPassword) {
  const AppPaths paths(appDir);
  const QString name = rawName.trimmed();
  if (name.isEmpty())
    return result(false, Severity::Warning, QStringLiteral("请在列表中选择一个账套后点删除账套。"));
  const QString failed = QStringLiteral("删除账套发生错误:");
  try {
    std::unique_ptr<db::Connection> catalogue = openCatalogue(paths);
    const std::optional<CatalogueRow> row = findRow(*catalogue, name);
    // The catalogue row is looked up first, so an unknown name is reported before any file or
    // password check.
    if (!row) return result(false, Severity::Warning, QStringLiteral("当前没有账套信息。"));
    // A catalogue row naming the template or the catalogue itself (only
    // another tool could have written one) never deletes those files.
    for (const QString& builtIn : {QStringLiteral("qmSale"), QStringLiteral("MUTILDB")})
      if (name.compare(builtIn, Qt::CaseInsensitive) == 0)
        return result(false, Severity::Warning, QStringLiteral("该账套为系统内置账套，不能删除。"));
    // A name that is no file name cannot have a file (and must not reach
    // QFile with "/" in it).
    const QString file = paths.accountSetPath(name);
    // `isFile` is also false for a directory with that name, which is then reported as a missing
    // file.
    if (!IsValidAccountSetName(name) || !QFileInfo(file).isFile())
      return result(false, Severity::Error, QStringLiteral("当前选中的账套文件不存在，删除失败。"));
    // The password is checked only after the row and the file are both confirmed, and a wrong one
    // sends focus back to the Password field.
    if (!passwordMatches(typedPassword, row->passwordHash))
      return result(false, Severity::Warning, QStringLiteral("您提供的账套密码不正确，不能删除。"),
                    FocusField::Password);
    // The file goes first. If it cannot be removed, the catalogue row stays as it was.
    if (!QFile::remove(file))
      return result(false, Severity::Error, QStringLiteral("删除账套失败。"));
    // If this step throws, the file is already gone while its row remains; a later delete of that
    // name then stops at the file check.
    db::inTransaction(*catalogue, [&](db::Transaction& tx) {
      // The row is deleted by the ID found above, so other rows with the same name stay.
      tx.exec(QStringLiteral("DELETE FROM MUTILDBTABLE WHERE ID = ?"), {row->id});
    });
  } catch (const db::DbError& e) {
    return result(false, Severity::Error, failed + e.text());
  } catch (const std::exception& e) {
    return result(false, Severity::Error, failed + QString::fromUtf8(e.what()));
  }
  // On success the message is empty, so nothing is shown.
  return result(true, Severity::Info, QString());
}

AccountSetResult changeAccountSetPassword(const QString& appDir, const QString& rawName,
                                          const QString& oldPassword, const QString& newPassword,
                                          const QString& newPasswordAgain) {
  const AppPaths paths(appDir);
  const QString name = rawName.trimmed();
  if (name.isEmpty()) return result(false, Severity::Warning, QStringLiteral("请选择一个账套。"));
  const QString failed = QStringLiteral("修改失败：");
  try {
    std::unique_ptr<db::Connection> catalogue = openCatalogue(paths);
    const std::optional<CatalogueRow> row = findRow(*catalogue, name);
    if (!row) return result(false, Severity::Warning, QStringLiteral("当前没有账套信息。"));
    if (!IsValidAccountSetName(name) || !QFileInfo(paths.accountSetPath(name)).isFile())
      return result(false, Severity::Error, QStringLiteral("当前选中的账套文件不存在。"));
    // The new-password confirmation is checked before the old password, so a mismatch focuses the
    // NewPassword field even when the old password is also wrong.
    if (newPassword.trimmed() != newPasswordAgain.trimmed())
      return result(false, Severity::Warning,
                    QStringLiteral("两次输入的新密码不一样，请重新输入。"),
                    FocusField::NewPassword);
    if (!passwordMatches(oldPassword, row->passwordHash))
      return result(false, Severity::Warning, QStringLiteral("输入的账套旧密码不正确，请重试。"),
                    FocusField::OldPassword);
    db::inTransaction(*catalogue, [&](db::Transaction& tx) {
      // Stores the hash of the trimmed new password, so an empty new password is hashed and stored
      // like any other.
      tx.exec(QStringLiteral("UPDATE MUTILDBTABLE SET DBPWD = ? WHERE ID = ?"),
              {hashPassword(newPassword.trimmed()), row->id});
    });
  } catch (const db::DbError& e) {
    return result(false, Severity::Error, failed + e.text());
  } catch (const std::exception& e) {
    return result(false, Severity::Error, failed + QString::fromUtf8(e.what()));
  }
  return result(true, Severity::Info, QStringLiteral("该账套的新密码修改成功，请记住新密码。"));
}

}  // namespace qm::data
