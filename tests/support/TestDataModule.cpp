/*
 * Sets up a program folder with one account set copied from the template and a data module opened
 * on it.
 */
#include "support/TestDataModule.h"

#include <QFile>
#include <stdexcept>

#include "engine/data/Tdm.h"

namespace qm::test {

TestDataModule::TestDataModule(const QString& accountSetName) : name_(accountSetName) {
  if (!QFile::copy(templatePath(), accountSetPath()))
    throw std::runtime_error("cannot copy the template");
  reopen();
}

TestDataModule::~TestDataModule() { dm_.reset(); }

void TestDataModule::reopen() {
  // Dropping the old module first closes its connection before the new one attaches to the same
  // file.
  dm_.reset();
  dm_ = data::Tdm::adopt(appDir_.path(), ConnectionMode::Local, name_, attach(accountSetPath()));
}

}  // namespace qm::test
