#pragma once
// A program folder holding one account set, data/<name>.FDB (a copy of the
// template), and the data module open on it.

#include <QString>
#include <memory>

#include "engine/db/Database.h"
#include "support/TestAccountSet.h"

namespace qm::data {
class Tdm;
}

namespace qm::test {

class TestDataModule {
 public:
  explicit TestDataModule(const QString& accountSetName = QStringLiteral("测试账套"));
  ~TestDataModule();  // the data module goes before the folder
  TestDataModule(const TestDataModule&) = delete;
  TestDataModule& operator=(const TestDataModule&) = delete;

  data::Tdm& dm() { return *dm_; }
  QString appDir() const { return appDir_.path(); }
  QString accountSetPath() const { return appDir_.accountSetPath(name_); }
  // Another connection to the same account set.
  std::unique_ptr<db::Connection> attachAgain() const { return attach(accountSetPath()); }
  // Closes the data module and opens a fresh one on the same folder, as the
  // next start of the program would.
  void reopen();

 private:
  TestAppDir appDir_;
  QString name_;
  std::unique_ptr<data::Tdm> dm_;
};

}  // namespace qm::test
