/*
 * Reads the first ZlCompany row in the caller's transaction and copies its nine columns, trimmed,
 * into a CompanyHeader.
 */
#include "engine/data/CompanyHeader.h"

#include "engine/db/Database.h"

namespace qm::data {

CompanyHeader loadCompanyHeader(db::Transaction& tx) {
  db::Statement st = tx.prepare(
      QStringLiteral("SELECT FIRST 1 CompanyName, CompanyAddr, CompanyPhone, CompanyFax, "
                     "CompanyMan, CompanyEmail, CompanyURL, CompanyNote, CompanyYB "
                     "FROM ZlCompany"));
  st.execute();
  CompanyHeader h;
  if (!st.next()) return h;
  // st.text(i) reads by position, so this pointer list must follow the SELECT column order; adding
  // a column means changing both lists and the count 9.
  QString* fields[] = {&h.CompanyName, &h.CompanyAddr, &h.CompanyPhone,
                       &h.CompanyFax,  &h.CompanyMan,  &h.CompanyEmail,
                       &h.CompanyURL,  &h.CompanyNote, &h.CompanyYB};
  for (int i = 0; i < 9; ++i) *fields[i] = st.text(i).trimmed();
  return h;
}

}  // namespace qm::data
