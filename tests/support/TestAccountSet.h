#pragma once
// Fixtures for engine tests: a temporary program folder and fresh account
// sets. The template is built once per test process and copied for every
// fresh account set, which costs a file copy.

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "engine/db/Database.h"

namespace qm::test {

// Prepares the process once: Firebird's lock folder, a UTF-8 locale for file
// names with Chinese characters. Called by every fixture below.
void prepareProcess();

// Path of this process's template (created on first use).
QString templatePath();

// A temporary AppDir with data/ (the catalogue, a copy of the template),
// Backup/, GridDB/, Reports/ and Excel/. Removed with the object.
class TestAppDir {
 public:
  TestAppDir();
  bool isValid() const { return dir_.isValid(); }
  QString path() const;  // ends in "/"
  QString dataDir() const;
  QString catalogPath() const;
  QString accountSetPath(const QString& name) const;
  std::unique_ptr<db::Connection> openCatalogue() const;

 private:
  QTemporaryDir dir_;
};

// A fresh account set (a copy of the template) in a temporary folder, open.
class TestAccountSet {
 public:
  TestAccountSet();
  ~TestAccountSet();  // closes the connection before the folder goes
  TestAccountSet(const TestAccountSet&) = delete;
  TestAccountSet& operator=(const TestAccountSet&) = delete;

  db::Connection& conn() { return *conn_; }
  QString path() const { return path_; }

 private:
  QTemporaryDir dir_;
  QString path_;
  std::unique_ptr<db::Connection> conn_;
};

// Opens a database file of a test with the embedded engine.
std::unique_ptr<db::Connection> attach(const QString& path);

}  // namespace qm::test
