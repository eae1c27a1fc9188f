#pragma once
// The company header of the account set (ZlCompany), printed on bills and
// reports.

#include <QString>

namespace qm::db {
class Transaction;
}

namespace qm::data {

struct CompanyHeader {
  QString CompanyName, CompanyAddr, CompanyPhone, CompanyFax, CompanyMan, CompanyEmail, CompanyURL,
      CompanyNote, CompanyYB;
};

// The trimmed values of the first ZlCompany row; all empty when there is
// none. Throws db::DbError.
CompanyHeader loadCompanyHeader(db::Transaction& tx);

}  // namespace qm::data
