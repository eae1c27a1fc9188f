#pragma once
// The rows a new account set starts with: the administrator, the company
// header, the rights catalogue ZlFunModule and the dictionary lists that make
// the bills usable at once.

#include <QString>
#include <QStringList>
#include <vector>

namespace qm::db {
class Transaction;
}

namespace qm::data {

// Code and name of the built-in administrator.
inline const QString kAdminCode = QStringLiteral("admin");
inline const QString kAdminName = QStringLiteral("admin");
// Company name of a new account set, until the operator sets his own.
inline const QString kDefaultCompanyName = QStringLiteral("我的公司");

struct FunModuleRow {
  int mainKey = 0;
  int upKey = 0;  // 0 for a menu function, else the MainKey of its menu function
  QString moduleEnName;
  QString moduleChName;
  int ifForm = 0;  // 1 menu item, 0 page control
  int canPop = 1;
};

// The rights catalogue, derived from the main menu. Menu functions are
// numbered by top menu and position: the n-th function (from 0) of the k-th
// top menu (from 1) is k*100 + n, so 系统管理 is 1xx, 基础资料 2xx, …; page
// controls are their menu function's MainKey*100 + position (from 1), so
// ordering by UpKey lists every menu function before its controls.
std::vector<FunModuleRow> funModuleRows();

struct DictionarySeed {
  int list = 0;  // ZLTYPE.TYPE
  QStringList names;
};
const std::vector<DictionarySeed>& dictionarySeeds();

// The report templates of every print kind (the files of
// src/engine/data/reports, built into the program; their content is the
// report engine's, opaque here). Returns how many were written.
int seedReportTemplates(db::Transaction& tx);

// Inserts every seed row into a freshly created account set.
void seedAccountSet(db::Transaction& tx);

}  // namespace qm::data
