/*
 * Process-wide setup and the temporary folders the engine tests work in. prepareProcess and
 * templatePath each do their work once per process through function-local statics. TestAppDir and
 * TestAccountSet both start by calling templatePath, so the environment is ready and the template
 * exists before they copy it into their own temporary folders.
 */
#include "support/TestAccountSet.h"

#include <QDir>
#include <QFile>
#include <clocale>
#include <stdexcept>

#include "engine/common/AppPaths.h"
#include "engine/data/DatabaseFiles.h"

namespace qm::test {

void prepareProcess() {
  // The lambda runs on the first call only; if it throws, the static stays uninitialised and the
  // next call tries again.
  static const bool done = [] {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    db::initEnvironment();
    return true;
  }();
  (void)done;
}

QString templatePath() {
  prepareProcess();
  // Lives until the process ends; its folder is removed then.
  static QTemporaryDir dir;
  // dir is constructed before path, so at exit path goes first and the folder holding the template
  // is removed last.
  static const QString path = [] {
    if (!dir.isValid()) throw std::runtime_error("no temporary folder for the template");
    const QString p = dir.filePath(QStringLiteral("qmSale.FDB"));
    data::createTemplate(p);
    return p;
  }();
  return path;
}

std::unique_ptr<db::Connection> attach(const QString& path) {
  // Every connection goes through prepareProcess, so attach works even when no fixture ran first.
  prepareProcess();
  db::ConnectParams p;
  p.database = path;
  return db::Connection::attach(p);
}

TestAppDir::TestAppDir() {
  // Called before the folder checks so the template exists and the environment is prepared first.
  const QString tmpl = templatePath();
  if (!dir_.isValid()) throw std::runtime_error("no temporary folder for the program");
  const AppPaths paths(dir_.path());
  QString error;
  if (!paths.createFolders(&error)) throw std::runtime_error(error.toStdString());
  // QFile::copy refuses an existing destination, so this relies on createFolders leaving no
  // template there.
  if (!QFile::copy(tmpl, paths.templatePath()))
    throw std::runtime_error("cannot copy the template");
  // The rest (the catalogue) is what the program makes at its first start.
  if (!data::ensureProgramFolder(paths.appDir(), &error))
    throw std::runtime_error(error.toStdString());
}

// Each accessor builds AppPaths afresh from the temporary folder; nothing is cached.
QString TestAppDir::path() const { return AppPaths(dir_.path()).appDir(); }
QString TestAppDir::dataDir() const { return AppPaths(dir_.path()).dataDir(); }
QString TestAppDir::catalogPath() const { return AppPaths(dir_.path()).catalogPath(); }
QString TestAppDir::accountSetPath(const QString& name) const {
  return AppPaths(dir_.path()).accountSetPath(name);
}
std::unique_ptr<db::Connection> TestAppDir::openCatalogue() const { return attach(catalogPath()); }

TestAccountSet::TestAccountSet() {
  const QString tmpl = templatePath();
  if (!dir_.isValid()) throw std::runtime_error("no temporary folder for the account set");
  path_ = dir_.filePath(QStringLiteral("test.FDB"));
  if (!QFile::copy(tmpl, path_)) throw std::runtime_error("cannot copy the template");
  // Attaches only after the copy succeeds, so a failed copy throws before any connection exists.
  conn_ = attach(path_);
}

TestAccountSet::~TestAccountSet() { conn_.reset(); }

}  // namespace qm::test
