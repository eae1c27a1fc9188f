#include "ServerAdmin.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/common/AppPaths.h"
#include "engine/common/PasswordHash.h"
#include "engine/common/SysSet.h"
#include "engine/data/AccountSetCatalogue.h"
#include "engine/data/DatabaseFiles.h"
#include "engine/db/Database.h"
#include "engine/db/ErrorText.h"

namespace qm::dbservice {

namespace {

const QString kCatalogue = QStringLiteral("Mutildb.FDB");
const QString kCatalogueSecondSpelling = QStringLiteral("MutilDB.FDB");
// Building an account set takes seconds; copying the template a moment.
const QString kTemplate = QStringLiteral("qmSale.FDB");
const char* const kServerUser = "firebird";

// The Firebird server opens the files as its own user.
void handToServer(AdminContext& ctx, const QString& path) {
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
  if (!pw || ::geteuid() != pw->pw_uid)
    ctx.err << QStringLiteral("注意：%1 必须能被 Firebird 服务器的用户（通常是 %2）读写。\n")
                   .arg(path, QLatin1String(kServerUser));
}

std::unique_ptr<db::Connection> openCatalogue(AdminContext& ctx) {
  const QString path = ctx.dataDir + kCatalogue;
  if (!QFileInfo::exists(path))
    throw AdminError{QStringLiteral("账套列表不存在：%1（先运行 init-catalogue）").arg(path)};
  db::ConnectParams p;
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
  if (data::accountSetFileTaken(ctx.dataDir, QFileInfo(kCatalogue).completeBaseName()))
    throw AdminError{QStringLiteral("账套列表已存在：%1").arg(ctx.dataDir + kCatalogue)};
  const QString path = ctx.dataDir + kCatalogue;
  try {
    data::createCatalogue(path, hosted);
  } catch (const std::exception& e) {
    throw AdminError{QStringLiteral("不能建立账套列表：%1").arg(db::errorText(e))};
  }
  handToServer(ctx, path);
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
  if (!QFileInfo::exists(second) && !QFile::link(kCatalogue, second))
    ctx.err << QStringLiteral("注意：不能建立链接 %1。\n").arg(second);
  ctx.out << QStringLiteral("已建立%1账套列表：%2\n")
                 .arg(hosted ? QStringLiteral("云端") : QString(), path);
}

void createSet(AdminContext& ctx, const QString& rawName, const QString& note,
               const QString& tenantKey) {
  const QString name = rawName.trimmed();
  // The program's own check; a server folder also refuses the bare names of
  // its catalogue and template as built in (the program's folder finds
  // their files taken).
  if (data::isBuiltInAccountSetStem(name)) throw AdminError{data::kBuiltInAccountSetName};
  const QString problem = data::newAccountSetNameProblem(ctx.dataDir, name);
  if (!problem.isEmpty()) throw AdminError{problem};
  const QString fileName = name + QStringLiteral(".FDB");

  std::unique_ptr<db::Connection> catalogue = openCatalogue(ctx);
  const QString path = ctx.dataDir + fileName;
  try {
    if (QFileInfo::exists(ctx.dataDir + kTemplate)) {
      // QFile::copy never overwrites.
      if (!QFile::copy(ctx.dataDir + kTemplate, path))
        throw AdminError{QStringLiteral("建立账套失败。不能复制账套模板。")};
    } else {
      data::createTemplate(path);
    }
  } catch (const std::exception& e) {
    throw AdminError{QStringLiteral("建立账套失败。") + db::errorText(e)};
  }
  try {
    db::inTransaction(*catalogue, [&](db::Transaction& tx) {
      const bool hosted = data::isHostedCatalogue(tx);
      if (!tenantKey.isEmpty() && !hosted)
        throw AdminError{
            QStringLiteral("这个账套列表没有租户表（用 init-catalogue --hosted 建立），"
                           "不能使用 --tenant。")};
      db::Value uid;
      if (!tenantKey.isEmpty()) {
        uid = tx.scalar(
            QStringLiteral("SELECT FIRST 1 iID FROM ZlCustom WHERE UKEY = ? ORDER BY iID"),
            {tenantKey});
        if (std::holds_alternative<std::monostate>(uid)) {
          uid = tx.scalar(QStringLiteral("SELECT COALESCE(MAX(iID), 0) + 1 FROM ZlCustom"));
          tx.exec(QStringLiteral("INSERT INTO ZlCustom (iID, UKEY) VALUES (?, ?)"),
                  {uid, tenantKey});
        }
      }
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
  handToServer(ctx, path);
  ctx.out << QStringLiteral("建立账套成功。%1\n").arg(path);
}

void listSets(AdminContext& ctx) {
  std::unique_ptr<db::Connection> catalogue = openCatalogue(ctx);
  const bool hosted = db::inTransaction(*catalogue, &data::isHostedCatalogue);
  data::CatalogueListing listing;
  listing.withTenants = hosted;
  ctx.out << (hosted ? QStringLiteral("账套名称\t建立时间\t账套说明\t租户密匙\n")
                     : QStringLiteral("账套名称\t建立时间\t账套说明\n"));
  for (data::CatalogueEntry& e : data::readCatalogue(*catalogue, listing)) {
    ctx.out << e.row.name << '\t' << e.row.created.toString(QStringLiteral("yyyy-MM-dd")) << '\t'
            << e.row.note.replace(u'\n', u' ').replace(u'\t', u' ');
    if (hosted) ctx.out << '\t' << e.tenantKey;
    ctx.out << '\n';
  }
}

}  // namespace qm::dbservice
