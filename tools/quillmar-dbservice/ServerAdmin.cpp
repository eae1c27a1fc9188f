/*
 * Administers a server's data folder from the command line: it builds the account-set catalogue
 * (optionally with its tenant table) and the template, makes Firebird users for tenants and
 * offices, renews their passwords, creates account sets and lists them. Every command gets an
 * AdminContext holding the data folder, the optional server address with its credentials, and the
 * out and err streams for messages. The catalogue must exist (initCatalogue) before any other
 * command opens it, and commands that make users need the server address. Failures are thrown as
 * AdminError with the operator's text, and database errors are turned into one.
 */
#include "ServerAdmin.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "ServerUsers.h"
#include "engine/common/AppPaths.h"
#include "engine/common/PasswordHash.h"
#include "engine/common/SysSet.h"
#include "engine/data/AccountSetCatalogue.h"
#include "engine/data/Connect.h"
#include "engine/data/DatabaseFiles.h"
#include "engine/db/Database.h"
#include "engine/db/ErrorText.h"

namespace qm::dbservice {

namespace {

// The catalogue's file name in the data folder; initCatalogue links the second spelling below to
// it.
const QString kCatalogue = QStringLiteral("Mutildb.FDB");
const QString kCatalogueSecondSpelling = QStringLiteral("MutilDB.FDB");
// Building an account set takes seconds; copying the template a moment.
const QString kTemplate = QStringLiteral("qmSale.FDB");
// The operating-system user that handToServer gives new database files to.
const char* const kServerUser = "firebird";

// The Firebird server opens the files as its own user.
void handToServer(AdminContext& ctx, const QString& path) {
  // Never throws: a problem only writes a note to err. As root, and when that user exists, the
  // file gets the user as owner and read-write rights for owner and group. Otherwise it warns
  // unless the process already runs as that user.
  const passwd* pw = ::getpwnam(kServerUser);
  if (::geteuid() == 0 && pw) {
    const QByteArray file = QFile::encodeName(path);
    if (::chown(file.constData(), pw->pw_uid, pw->pw_gid) != 0 ||
        !QFile::setPermissions(
            path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup))
      ctx.err << QStringLiteral("注意：不能把 %1 交给用户 %2，请手工修改文件的所有者。\n")
                     .arg(path, QLatin1String(kServerUser));
    return;
  }
  // Reached when not root. The note is written when the user is missing or is not the current one.
  if (!pw || ::geteuid() != pw->pw_uid)
    ctx.err << QStringLiteral("注意：%1 必须能被 Firebird 服务器的用户（通常是 %2）读写。\n")
                   .arg(path, QLatin1String(kServerUser));
}

// A database file of the data folder: through the server with --fb, else
// with the embedded engine.
std::unique_ptr<db::Connection> openServerFile(AdminContext& ctx, const QString& path) {
  // With no server address the bare path goes to the embedded engine, with no user or password.
  // Otherwise "host/port:path" is used with the context's credentials, e.g. "db1/3050" and
  // "/srv/data/A.FDB" give "db1/3050:/srv/data/A.FDB".
  db::ConnectParams p;
  if (ctx.fbServer.isEmpty()) {
    p.database = path;
  } else {
    p.database = ctx.fbServer + u':' + path;
    p.user = ctx.fbUser;
    p.password = ctx.fbPassword;
  }
  return db::Connection::attach(p);
}

// Users are made in the server's own security database: only through it.
void requireServer(AdminContext& ctx, const QString& command) {
  // Called before anything is opened or changed, so a missing --fb leaves the folder untouched.
  if (ctx.fbServer.isEmpty())
    throw AdminError{QStringLiteral("%1 需要 --fb 主机/端口：数据库用户建立在 Firebird 服务器的安全"
                                    "数据库中（SYSDBA 的密码在环境变量 ISC_PASSWORD 中给出）。")
                         .arg(command)};
}

// A missing file is refused before any attach. An attach failure becomes an AdminError; the hint
// about --fb is added only when the embedded engine was used.
std::unique_ptr<db::Connection> openCatalogue(AdminContext& ctx) {
  const QString path = ctx.dataDir + kCatalogue;
  if (!QFileInfo::exists(path))
    throw AdminError{QStringLiteral("账套列表不存在：%1（先运行 init-catalogue）").arg(path)};
  db::ConnectParams p;
  // SYSDBA is the embedded default; through a server it is replaced by the context's user.
  p.user = QStringLiteral("SYSDBA");
  if (ctx.fbServer.isEmpty()) {
    p.database = path;
  } else {
    p.database = ctx.fbServer + u':' + path;
    p.user = ctx.fbUser;
    p.password = ctx.fbPassword;
  }
  try {
    return db::Connection::attach(p);
  } catch (const db::DbError& e) {
    QString hint;
    if (ctx.fbServer.isEmpty())
      hint = QStringLiteral(
          "\n（Firebird 服务器正在使用账套列表时，请加 --fb 主机/端口 并在环境变量 "
          "ISC_PASSWORD 中给出 SYSDBA 的密码，经由服务器写入。）");
    throw AdminError{QStringLiteral("不能打开账套列表：%1%2").arg(e.text(), hint)};
  }
}

}  // namespace

void initCatalogue(AdminContext& ctx, bool hosted) {
  // Refuses when the catalogue's stem is taken in the folder, so an existing catalogue is never
  // rebuilt.
  if (data::accountSetFileTaken(ctx.dataDir, QFileInfo(kCatalogue).completeBaseName()))
    throw AdminError{QStringLiteral("账套列表已存在：%1").arg(ctx.dataDir + kCatalogue)};
  const QString path = ctx.dataDir + kCatalogue;
  try {
    data::createCatalogue(path, hosted);
  } catch (const std::exception& e) {
    throw AdminError{QStringLiteral("不能建立账套列表：%1").arg(db::errorText(e))};
  }
  // The user objects are built through a direct attach of the new file. On failure the file is
  // removed so that a rerun is not refused by the check above.
  try {
    ensureUserObjects(*db::Connection::attach({path}));
  } catch (const std::exception& e) {
    QFile::remove(path);
    throw AdminError{QStringLiteral("不能建立账套列表：%1").arg(db::errorText(e))};
  }
  handToServer(ctx, path);
  // The template is built only when absent. A failure here is only a note, because createSet
  // builds a fresh file itself when the template is missing.
  if (!QFileInfo::exists(ctx.dataDir + kTemplate)) {
    try {
      data::createTemplate(ctx.dataDir + kTemplate);
      handToServer(ctx, ctx.dataDir + kTemplate);
    } catch (const std::exception& e) {
      ctx.err << QStringLiteral("注意：不能建立账套模板：%1\n").arg(db::errorText(e));
    }
  }
  // The clients spell the name both ways; a link keeps them on one file.
  const QString second = ctx.dataDir + kCatalogueSecondSpelling;
  // The link's target is the bare file name, so it resolves inside the data folder wherever that
  // folder is mounted.
  if (!QFileInfo::exists(second) && !QFile::link(kCatalogue, second))
    ctx.err << QStringLiteral("注意：不能建立链接 %1。\n").arg(second);
  ctx.out << QStringLiteral("已建立%1账套列表：%2\n")
                 .arg(hosted ? QStringLiteral("云端") : QString(), path);
}

namespace {

// Order: the checks, then the server user, then the ZlCustom row and the user row in one
// transaction, then the catalogue grant. Any failure after the server user exists drops that user
// again before rethrowing.
std::int64_t addTenantTo(AdminContext& ctx, db::Connection& catalogue, const QString& user,
                         const QString& host) {
  requireServer(ctx, QStringLiteral("add-tenant"));
  const QString server = host.trimmed();
  // The host becomes one field of the space-joined tenant key, so it must not be empty and must
  // hold no whitespace.
  if (server.isEmpty() || server.contains(QRegularExpression(QStringLiteral("\\s"))))
    throw AdminError{
        QStringLiteral("请用 --host 给出客户端连接这台服务器所用的名称或地址（不含空白）。")};
  if (!db::inTransaction(catalogue, &data::isHostedCatalogue))
    throw AdminError{QStringLiteral("这个账套列表没有租户表（用 init-catalogue --hosted 建立）。")};
  ensureUserObjects(catalogue);
  bool exists = false;
  db::inTransaction(catalogue, [&](db::Transaction& tx) { tenantOfUser(tx, user, &exists); });
  if (exists) throw AdminError{QStringLiteral("数据库用户 %1 已经建立。").arg(user)};
  const QString password = newUserPassword();
  createServerUser(catalogue, user, password);
  std::int64_t id = 0;
  try {
    id = db::inTransaction(catalogue, [&](db::Transaction& tx) {
      // The next tenant number is one above the highest: numbers 1, 2 and 5 give 6, and an empty
      // table gives 1.
      const std::int64_t next =
          db::valueToText(
              tx.scalar(QStringLiteral("SELECT COALESCE(MAX(iID), 0) + 1 FROM ZlCustom")))
              .toLongLong();
      // UKEY names the tenant's user: the key itself (it holds a password)
      // is kept by the tenant only.
      tx.exec(QStringLiteral("INSERT INTO ZlCustom (iID, UKEY) VALUES (?, ?)"),
              {db::Value(next), user});
      addUserRow(tx, user, password, next);
      return next;
    });
    grantCatalogue(catalogue, user, true);
  } catch (...) {
    dropServerUser(catalogue, user);
    throw;
  }
  // Six space-separated fields, Base64-encoded: user, tenant number padded to four digits (7
  // becomes "0007"), "quillmar", host, password, user. The password is printed here only.
  const QString key =
      EncodeBase64Text(QStringList{user, QStringLiteral("%1").arg(id, 4, 10, QLatin1Char('0')),
                                   QStringLiteral("quillmar"), server, password, user}
                           .join(u' '));
  ctx.out << QStringLiteral("已建立租户 %1（编号 %2）及其数据库用户。\n").arg(user).arg(id)
          << QStringLiteral("租户密匙（只显示这一次；客户端的 SysSet.ini [Servercfg] UKEY）：\n")
          << key << '\n';
  return id;
}

}  // namespace

// Only AdminError and db::DbError are expected; a DbError gets the generic prefix, while an
// AdminError keeps its own text.
std::int64_t addTenant(AdminContext& ctx, const QString& rawUser, const QString& host) {
  QString problem;
  const QString user = checkedUserName(rawUser, &problem);
  if (user.isEmpty()) throw AdminError{problem};
  requireServer(ctx, QStringLiteral("add-tenant"));
  std::unique_ptr<db::Connection> catalogue = openCatalogue(ctx);
  try {
    return addTenantTo(ctx, *catalogue, user, host);
  } catch (const db::DbError& e) {
    throw AdminError{QStringLiteral("建立租户失败。") + e.text()};
  }
}

// For non-hosted catalogues only. The new user is granted every catalogued account set whose name
// is valid and whose file exists; the others are skipped with a note.
void addOfficeUser(AdminContext& ctx, const QString& rawUser) {
  QString problem;
  const QString user = checkedUserName(rawUser, &problem);
  if (user.isEmpty()) throw AdminError{problem};
  requireServer(ctx, QStringLiteral("add-office-user"));
  std::unique_ptr<db::Connection> catalogue = openCatalogue(ctx);
  QStringList sets;
  try {
    if (db::inTransaction(*catalogue, &data::isHostedCatalogue))
      throw AdminError{QStringLiteral("云端账套列表的账套属于各个租户：请用 add-tenant。")};
    ensureUserObjects(*catalogue);
    bool exists = false;
    db::inTransaction(*catalogue, [&](db::Transaction& tx) { tenantOfUser(tx, user, &exists); });
    if (exists) throw AdminError{QStringLiteral("数据库用户 %1 已经建立。").arg(user)};
    const QString password = newUserPassword();
    createServerUser(*catalogue, user, password);
    try {
      db::inTransaction(*catalogue,
                        [&](db::Transaction& tx) { addUserRow(tx, user, password, std::nullopt); });
      grantCatalogue(*catalogue, user, false);
      for (const data::CatalogueEntry& e : data::readCatalogue(*catalogue)) {
        const QString path = ctx.dataDir + e.row.name.trimmed() + QStringLiteral(".FDB");
        if (!IsValidAccountSetName(e.row.name.trimmed()) || !QFileInfo(path).isFile()) {
          ctx.err << QStringLiteral("注意：账套文件不存在，跳过：%1\n").arg(path);
          continue;
        }
        grantAccountSet(*openServerFile(ctx, path), {user});
        sets << e.row.name.trimmed();
      }
    } catch (...) {
      dropServerUser(*catalogue, user);
      try {
        db::inTransaction(*catalogue, [&](db::Transaction& tx) {
          tx.exec(
              QStringLiteral("DELETE FROM %1 WHERE USERNAME = ?").arg(data::kDatabaseUsersTable),
              {user});
        });
      } catch (...) {
      }
      throw;
    }
    // The password appears only here, Base64-encoded as the client's SysSet.ini holds it.
    ctx.out << QStringLiteral("已建立办公室数据库用户 %1，可使用 %2 个账套：%3\n")
                   .arg(user)
                   .arg(sets.size())
                   .arg(sets.join(QStringLiteral("、")))
            << QStringLiteral("客户端的 SysSet.ini [Servercfg]（只显示这一次）：\n")
            << QStringLiteral("LoginNetName=") << user << '\n'
            << QStringLiteral("PWD=") << EncodeBase64Text(password) << '\n';
  } catch (const db::DbError& e) {
    throw AdminError{QStringLiteral("建立数据库用户失败。") + e.text()};
  }
}

// The host is required only for a tenant, whose new key embeds it; an office user gets its
// LoginNetName and PWD lines instead.
void resetUserPassword(AdminContext& ctx, const QString& rawUser, const QString& host) {
  QString problem;
  const QString user = checkedUserName(rawUser, &problem);
  if (user.isEmpty()) throw AdminError{problem};
  requireServer(ctx, QStringLiteral("tenant-password"));
  std::unique_ptr<db::Connection> catalogue = openCatalogue(ctx);
  try {
    ensureUserObjects(*catalogue);
    bool exists = false;
    const std::optional<std::int64_t> tenant = db::inTransaction(
        *catalogue, [&](db::Transaction& tx) { return tenantOfUser(tx, user, &exists); });
    if (!exists)
      throw AdminError{QStringLiteral("数据库用户 %1 不是用 add-tenant 或 add-office-user 建立的。")
                           .arg(user)};
    const QString server = host.trimmed();
    if (tenant && (server.isEmpty() || server.contains(QRegularExpression(QStringLiteral("\\s")))))
      throw AdminError{
          QStringLiteral("请用 --host 给出客户端连接这台服务器所用的名称或地址（不含空白）。")};
    const QString password = newUserPassword();
    // The server's user first: a key row changed for a password the server
    // does not know would lock the user out of the service only.
    setServerUserPassword(*catalogue, user, password);
    db::inTransaction(*catalogue,
                      [&](db::Transaction& tx) { setUserRowPassword(tx, user, password); });
    if (tenant) {
      const QString key = EncodeBase64Text(
          QStringList{user, QStringLiteral("%1").arg(*tenant, 4, 10, QLatin1Char('0')),
                      QStringLiteral("quillmar"), server, password, user}
              .join(u' '));
      ctx.out << QStringLiteral("已更换租户 %1 的密码，原来的租户密匙不再有效。\n").arg(user)
              << QStringLiteral("新的租户密匙（只显示这一次；客户端的 SysSet.ini [Servercfg] UKEY）：\n")
              << key << '\n';
    } else {
      ctx.out << QStringLiteral("已更换数据库用户 %1 的密码。\n").arg(user)
              << QStringLiteral("客户端的 SysSet.ini [Servercfg]（只显示这一次）：\n")
              << QStringLiteral("LoginNetName=") << user << '\n'
              << QStringLiteral("PWD=") << EncodeBase64Text(password) << '\n';
    }
  } catch (const db::DbError& e) {
    throw AdminError{QStringLiteral("更换密码失败。") + e.text()};
  }
}

// Order: check the name, resolve the tenant, read the users to grant, copy or build the file, hand
// it to the server, grant, and then add the catalogue row. Once the file exists, any later failure
// removes it.
void createSet(AdminContext& ctx, const QString& rawName, const QString& note,
               const QString& tenant, const QString& host) {
  const QString name = rawName.trimmed();
  // The program's own check; a server folder also refuses the bare names of
  // its catalogue and template as built in (the program's folder finds
  // their files taken).
  if (data::isBuiltInAccountSetStem(name)) throw AdminError{data::kBuiltInAccountSetName};
  const QString problem = data::newAccountSetNameProblem(ctx.dataDir, name);
  if (!problem.isEmpty()) throw AdminError{problem};
  const QString fileName = name + QStringLiteral(".FDB");

  std::unique_ptr<db::Connection> catalogue = openCatalogue(ctx);
  // Who owns the account set and who may use it.
  const bool hosted = db::inTransaction(*catalogue, &data::isHostedCatalogue);
  if (!tenant.isEmpty() && !hosted)
    throw AdminError{
        QStringLiteral("这个账套列表没有租户表（用 init-catalogue --hosted 建立），"
                       "不能使用 --tenant。")};
  // --tenant names a tenant's database user when one of that name exists
  // (or is made now, with --host); any other text is a tenant key of the
  // older form, as before there were users.
  bool userTenant = false;
  std::optional<std::int64_t> tenantId;
  QStringList users;
  try {
    if (!tenant.isEmpty()) {
      QString why;
      const QString user = checkedUserName(tenant, &why);
      bool exists = false;
      if (!user.isEmpty())
        db::inTransaction(*catalogue,
                          [&](db::Transaction& tx) { tenantId = tenantOfUser(tx, user, &exists); });
      if (exists && !tenantId)
        throw AdminError{QStringLiteral("%1 是办公室用户，不是租户。").arg(user)};
      if (exists) {
        userTenant = true;
      } else if (!host.trimmed().isEmpty()) {
        if (user.isEmpty()) throw AdminError{why};
        tenantId = addTenantTo(ctx, *catalogue, user, host);
        userTenant = true;
      }
    }
    // tenantId is empty unless a tenant user was found or made; the users read here are granted
    // the new file and printed at the end.
    db::inTransaction(*catalogue,
                      [&](db::Transaction& tx) { users = usersOfAccountSet(tx, tenantId); });
  } catch (const db::DbError& e) {
    throw AdminError{QStringLiteral("建立账套失败。") + e.text()};
  }

  const QString path = ctx.dataDir + fileName;
  try {
    // A copy onto an existing path fails, so an account-set file is never overwritten.
    if (QFileInfo::exists(ctx.dataDir + kTemplate)) {
      // QFile::copy never overwrites.
      if (!QFile::copy(ctx.dataDir + kTemplate, path))
        throw AdminError{QStringLiteral("建立账套失败。不能复制账套模板。")};
    } else {
      // Without a template the account set is built directly, which takes longer.
      data::createTemplate(path);
    }
  } catch (const std::exception& e) {
    throw AdminError{QStringLiteral("建立账套失败。") + db::errorText(e)};
  }
  handToServer(ctx, path);
  try {
    // Granted before the catalogue lists it: a listed account set can
    // always be opened by the users that see it.
    if (!users.isEmpty()) grantAccountSet(*openServerFile(ctx, path), users);
    db::inTransaction(*catalogue, [&](db::Transaction& tx) {
      db::Value uid;
      if (tenantId) {
        uid = *tenantId;
      } else if (!tenant.isEmpty() && !userTenant) {
        uid = tx.scalar(
            QStringLiteral("SELECT FIRST 1 iID FROM ZlCustom WHERE UKEY = ? ORDER BY iID"),
            {tenant});
        if (std::holds_alternative<std::monostate>(uid)) {
          uid = tx.scalar(QStringLiteral("SELECT COALESCE(MAX(iID), 0) + 1 FROM ZlCustom"));
          tx.exec(QStringLiteral("INSERT INTO ZlCustom (iID, UKEY) VALUES (?, ?)"), {uid, tenant});
        }
      }
      // The stored password is the hash of the default settings' DefaultDBPassword. The tenant
      // number is written only on a hosted catalogue and is null otherwise.
      data::addCatalogueRow(tx, name, hashPassword(defaultSettings(QString()).DefaultDBPassword),
                            note, hosted ? uid : db::Value());
    });
  } catch (const AdminError&) {
    QFile::remove(path);
    throw;
  } catch (const std::exception& e) {
    QFile::remove(path);
    throw AdminError{QStringLiteral("建立账套失败。") + db::errorText(e)};
  }
  ctx.out << QStringLiteral("建立账套成功。%1\n").arg(path);
  if (!users.isEmpty())
    ctx.out << QStringLiteral("可使用的数据库用户：%1\n").arg(users.join(QStringLiteral("、")));
}

// One tab-separated line per account set; the tenant-key column appears only for a hosted
// catalogue.
void listSets(AdminContext& ctx) {
  std::unique_ptr<db::Connection> catalogue = openCatalogue(ctx);
  const bool hosted = db::inTransaction(*catalogue, &data::isHostedCatalogue);
  data::CatalogueListing listing;
  listing.withTenants = hosted;
  ctx.out << (hosted ? QStringLiteral("账套名称\t建立时间\t账套说明\t租户密匙\n")
                     : QStringLiteral("账套名称\t建立时间\t账套说明\n"));
  for (data::CatalogueEntry& e : data::readCatalogue(*catalogue, listing)) {
    // Newlines and tabs in the note become spaces so each account set stays on one line with the
    // same number of columns.
    ctx.out << e.row.name << '\t' << e.row.created.toString(QStringLiteral("yyyy-MM-dd")) << '\t'
            << e.row.note.replace(u'\n', u' ').replace(u'\t', u' ');
    if (hosted) ctx.out << '\t' << e.tenantKey;
    ctx.out << '\n';
  }
}

}  // namespace qm::dbservice
