#pragma once
// The account-set catalogue of the local program folder: listing, creating
// (a copy of the template), deleting and changing the password of an account
// set. The account-set password is a secret: the catalogue keeps only its
// salted hash (PasswordHash) and compares typed passwords with it.
//
// The operations carry out the rules of the chooser's commands and return
// the message the operator is to see; the windows only show it.

#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

namespace qm::db {
class Connection;
}

namespace qm::data {

struct AccountSetRow {
  std::int64_t id = 0;
  QString name;   // DBNAME
  QDate created;  // DBDATE
  QString note;   // DBNOTE
};

// The rows of MUTILDBTABLE in the order they were made; the password column
// is not read.
std::vector<AccountSetRow> listAccountSets(db::Connection& catalogue);

// How the window shows the message.
enum class Severity { Info, Warning, Error };

// The field of the dialog the operator is sent back to.
enum class FocusField { None, Name, Password, OldPassword, NewPassword };

struct AccountSetResult {
  bool ok = false;
  QString message;  // empty when there is nothing to show
  Severity severity = Severity::Info;
  FocusField focus = FocusField::None;
};

// "新建账套": copies the template data/qmSale.FDB to data/NAME.FDB and adds
// the catalogue row (today's date, the hashed default password, the trimmed
// note). Never overwrites a file; when the row cannot be added the copied
// file is removed again.
AccountSetResult createAccountSet(const QString& appDir, const QString& name, const QString& note,
                                  const QString& defaultPassword);

// "删除选中账套", after the operator confirmed and typed the password:
// removes the file, then the catalogue row.
AccountSetResult deleteAccountSet(const QString& appDir, const QString& name,
                                  const QString& typedPassword);

// "修改账套密码" with the three answers of the operator. An empty new password
// is accepted (and stored hashed like any other).
AccountSetResult changeAccountSetPassword(const QString& appDir, const QString& name,
                                          const QString& oldPassword, const QString& newPassword,
                                          const QString& newPasswordAgain);

}  // namespace qm::data
