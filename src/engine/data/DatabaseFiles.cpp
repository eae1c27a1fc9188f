/*
 * Creates database files from the schema: each is built under a unique temporary name, filled in
 * committed stages, and then renamed into place. createDatabase runs the table DDL, then optional
 * after-table DDL, then an optional seed, each in its own transaction. createTemplate and
 * createCatalogue choose what goes in, and ensureProgramFolder creates only what is missing and
 * turns any failure into an error text.
 */
#include "engine/data/DatabaseFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <functional>
#include <stdexcept>

#include "engine/common/AppPaths.h"
#include "engine/data/GoodsSearchTable.h"
#include "engine/data/Schema.h"
#include "engine/data/TemplateSeed.h"
#include "engine/db/Database.h"

namespace qm::data {

namespace {

std::runtime_error fileError(const QString& text) { return std::runtime_error(text.toStdString()); }

void createDatabase(const QString& path, const std::vector<Table>& tables,
                    const QStringList& afterTables,
                    const std::function<void(db::Transaction&)>& seed) {
  if (QFileInfo::exists(path)) throw fileError(QStringLiteral("文件已存在：") + path);
  // The UUID suffix keeps the partial file apart from the target and from other runs, as in
  // "qmSale.FDB.<32 hex digits>.tmp".
  const QString partial =
      path + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
  try {
    {
      db::ConnectParams params;
      params.database = partial;
      params.pageSize = kPageSize;
      std::unique_ptr<db::Connection> conn = db::Connection::create(params);
      {
        // All tables in one unit; the seed rows need the tables committed.
        db::Transaction tx(*conn);
        for (const QString& sql : schemaDdl(tables)) tx.exec(sql);
        tx.commit();
      }
      if (!afterTables.isEmpty()) {
        // Triggers over the tables, which must be committed first.
        db::Transaction tx(*conn);
        for (const QString& sql : afterTables) tx.exec(sql);
        tx.commit();
      }
      if (seed) {
        db::Transaction tx(*conn);
        seed(tx);
        tx.commit();
      }
      // The connection is closed, and its scope ends, before the rename moves the file.
      conn->close();
    }
    // QFile::rename never replaces an existing file.
    if (!QFile::rename(partial, path)) throw fileError(QStringLiteral("不能建立文件：") + path);
  } catch (...) {
    QFile::remove(partial);
    throw;
  }
}

}  // namespace

void createTemplate(const QString& path) {
  createDatabase(path, accountSetTables(), goodsSearchTriggersDdl(),
                 [](db::Transaction& tx) { seedAccountSet(tx); });
}

void createCatalogue(const QString& path, bool hosted) {
  createDatabase(path, catalogueTables(hosted), {}, {});
}

bool ensureProgramFolder(const QString& appDir, QString* error) {
  const AppPaths paths(appDir);
  if (!paths.createFolders(error)) return false;
  try {
    // Each file is created only when it is absent, so a later run completes whatever an earlier
    // failure left out.
    if (!QFileInfo::exists(paths.catalogPath())) createCatalogue(paths.catalogPath());
    if (!QFileInfo::exists(paths.templatePath())) createTemplate(paths.templatePath());
  } catch (const db::DbError& e) {
    if (error) *error = e.text();
    return false;
  } catch (const std::exception& e) {
    if (error) *error = QString::fromUtf8(e.what());
    return false;
  }
  return true;
}

}  // namespace qm::data
