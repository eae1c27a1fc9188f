/*
 * Loads, checks, stores and deletes employee rows in ZLEMPLOYEE, keeps the default bill handler
 * setting, and builds the list and chooser filters. Reads go through read-only transactions and
 * each write through one db::inTransaction. Rows are turned into Employee values by column name,
 * so the same reader serves SELECT * and the chooser query. Callers are expected to run
 * checkEmployee before insertEmployee or updateEmployee; the writes themselves repeat none of its
 * tests.
 */
#include "engine/masterdata/Employees.h"

#include "engine/data/Codes.h"
#include "engine/data/Lookups.h"
#include "engine/data/Tdm.h"
#include "engine/masterdata/RowWrites.h"

namespace qm::masterdata {

namespace {

// A class ID of 0 or below, meaning no class, is stored as an empty db::Value rather than the
// number.
db::Value classValue(std::int64_t id) {
  if (id <= 0) return {};
  return id;
}

// An invalid QDate, meaning no join date, is stored as an empty db::Value.
db::Value dateValue(const QDate& d) {
  if (!d.isValid()) return {};
  return d;
}

Employee employeeFromRow(const db::Statement& st) {
  Employee e;
  e.code = detail::trimmed(st, "EMPCODE");
  e.name = detail::trimmed(st, "EMPNAME");
  e.sex = detail::trimmed(st, "EMPSEX");
  e.phone = detail::trimmed(st, "EMPPHONE");
  e.address = detail::trimmed(st, "EMPADDR");
  e.joined = st.date(QStringLiteral("EMPINDATE"));
  e.note = detail::trimmed(st, "EMPNOTE");
  e.employed = st.boolean(QStringLiteral("EMPSTATE"));
  e.classId = st.integer(QStringLiteral("CLASSID"));
  e.imCode = detail::trimmed(st, "IMCODE");
  e.inputDate = detail::trimmed(st, "INPUTDATE");
  e.lastDate = detail::trimmed(st, "LASTDATE");
  e.operMan = detail::trimmed(st, "OPERMAN");
  return e;
}

// Every chooser condition starts with this filter, so only employed staff are offered. Further
// parts are appended with " AND ".
const QString kOffered = QStringLiteral(" WHERE EMPSTATE=TRUE ");

}  // namespace

std::optional<Employee> loadEmployee(data::AccountSetRef conn, const QString& code) {
  return detail::readOnly(conn, [&](db::Transaction& tx) -> std::optional<Employee> {
    db::Statement st = tx.prepare(QStringLiteral("SELECT * FROM ZLEMPLOYEE WHERE EMPCODE = ?"));
    st.bind(0, code).execute();
    if (!st.next()) return std::nullopt;
    return employeeFromRow(st);
  });
}

// Only previews the next "E" code through the data module. insertEmployee draws its own code
// inside the save transaction, so the stored code can differ from this preview. The message is
// written whenever the pointer is given, even when it is empty.
QString nextEmployeeCode(data::Tdm& dm, QString* failureMessage) {
  const data::AutoCodeResult r =
      dm.GetAutoCode(QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"), QStringLiteral("E"));
  if (failureMessage) *failureMessage = r.message;
  return r.code;
}

// Tests run in a fixed order and the first failure is returned. The order is code present, code
// characters (both skipped with autoCode), name, sex, class, then name length against EMPNAME and
// BILLMAN. Uniqueness is queried only for a new record with a manual code; edits and auto codes
// skip it.
std::optional<InputProblem> checkEmployee(data::AccountSetRef conn, const Employee& e,
                                          EditMode mode, bool autoCode) {
  if (!autoCode && e.code.trimmed().isEmpty())
    return InputProblem{kEmployeeCodeEmpty, QStringLiteral("EMPCODE")};
  if (!autoCode)
    if (auto p = codeCharacterProblem(e.code, QStringLiteral("职员编码"), QStringLiteral("EMPCODE")))
      return p;
  if (e.name.trimmed().isEmpty())
    return InputProblem{kEmployeeNameEmpty, QStringLiteral("EMPNAME")};
  if (e.sex.trimmed().isEmpty()) return InputProblem{kEmployeeSexEmpty, QStringLiteral("EMPSEX")};
  if (e.classId <= 0) return InputProblem{kEmployeeClassEmpty, QStringLiteral("CLASSID")};
  // The name is the handler (BILLMAN) of bills.
  if (auto p = tooLongForCopies(e.name, {QStringLiteral("EMPNAME"), QStringLiteral("BILLMAN")},
                                QStringLiteral("职员姓名"), QStringLiteral("EMPNAME")))
    return p;
  if (mode != EditMode::New || autoCode) return std::nullopt;
  const bool exists = detail::readOnly(conn, [&](db::Transaction& tx) {
    return data::HaveValue(tx, QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"), e.code);
  });
  if (exists) return InputProblem{kEmployeeCodeExists, QStringLiteral("EMPCODE"), true};
  return std::nullopt;
}

QString insertEmployee(data::AccountSetRef conn, const Employee& e, const SaveContext& ctx,
                       bool autoCode) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    QString code = e.code.trimmed();
    // The auto code is taken in the same transaction as the INSERT. An empty result aborts the
    // whole save with the generator's message, or with kAutoCodeFailed when it gave none.
    if (autoCode) {
      const data::AutoCodeResult r = data::GetAutoCode(
          tx, QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"), QStringLiteral("E"));
      if (r.code.isEmpty()) throw MasterDataError(r.failed() ? r.message : data::kAutoCodeFailed);
      code = r.code;
    }
    // One stamp fills both INPUTDATE and LASTDATE of a new row.
    const QString now = stampNow(ctx);
    tx.exec(QStringLiteral("INSERT INTO ZLEMPLOYEE (CLASSID, EMPCODE, EMPNAME, EMPSEX, EMPPHONE, "
                           "EMPADDR, EMPINDATE, EMPSTATE, EMPNOTE, OPERMAN, INPUTDATE, LASTDATE, "
                           "IMCODE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {classValue(e.classId), code, e.name.trimmed(), e.sex.trimmed(), e.phone.trimmed(),
             e.address.trimmed(), dateValue(e.joined), e.employed, e.note, ctx.operatorName, now,
             now, e.imCode.trimmed()});
    return code;
  });
}

// The row is found by oldCode, so EMPCODE can be changed in the same statement. INPUTDATE is left
// alone and LASTDATE is restamped. The result is false when no row had oldCode.
bool updateEmployee(data::AccountSetRef conn, const QString& oldCode, const Employee& e,
                    const SaveContext& ctx) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    return tx.exec(QStringLiteral("UPDATE ZLEMPLOYEE SET CLASSID = ?, EMPCODE = ?, EMPNAME = ?, "
                                  "EMPSEX = ?, EMPPHONE = ?, EMPADDR = ?, EMPINDATE = ?, "
                                  "EMPSTATE = ?, EMPNOTE = ?, OPERMAN = ?, LASTDATE = ?, "
                                  "IMCODE = ? WHERE EMPCODE = ?"),
                   {classValue(e.classId), e.code.trimmed(), e.name.trimmed(), e.sex.trimmed(),
                    e.phone.trimmed(), e.address.trimmed(), dateValue(e.joined), e.employed, e.note,
                    ctx.operatorName, stampNow(ctx), e.imCode.trimmed(), oldCode}) > 0;
  });
}

bool deleteEmployee(data::AccountSetRef conn, const QString& code) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    return tx.exec(QStringLiteral("DELETE FROM ZLEMPLOYEE WHERE EMPCODE = ?"), {code}) > 0;
  });
}

bool setDefaultHandler(data::Tdm& dm, const QString& name, QString* error) {
  return dm.saveSetting(QStringLiteral("DefaultEmp"), name.trimmed(), error);
}

bool isDefaultHandler(const data::Tdm& dm, const QString& name) {
  // A blank name is never the default. Both sides are trimmed before they are compared.
  return !name.trimmed().isEmpty() && dm.settings().DefaultEmp.trimmed() == name.trimmed();
}

QString defaultHandler(data::Tdm& dm) { return dm.GetDefaultEmp(); }

int generateEmployeeShortCodes(data::AccountSetRef conn, const QStringList& codes) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    return detail::writeShortCodes(tx, QStringLiteral("ZLEMPLOYEE"), QStringLiteral("EMPCODE"),
                                   QStringLiteral("EMPNAME"), codes, false);
  });
}

// Same writer as above, but with an empty code list and the last flag set to true.
int generateAllEmployeeShortCodes(data::AccountSetRef conn) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    return detail::writeShortCodes(tx, QStringLiteral("ZLEMPLOYEE"), QStringLiteral("EMPCODE"),
                                   QStringLiteral("EMPNAME"), {}, true);
  });
}

const std::vector<SearchField>& employeeSearchFields() {
  static const std::vector<SearchField> fields = {
      {QStringLiteral("工号"), QStringLiteral("EmpCode")},
      {QStringLiteral("姓名"), QStringLiteral("EmpName")},
      {QStringLiteral("性别"), QStringLiteral("EmpSex")},
      {QStringLiteral("联系电话"), QStringLiteral("EmpPhone")},
      {QStringLiteral("联系地址"), QStringLiteral("EmpAddr")},
      {QStringLiteral("职员状态"), QStringLiteral("EmpState"), QStringLiteral("在职"),
       QStringLiteral("离职")},
      {QStringLiteral("拼音简码"), QStringLiteral("IMCode")},
      {QStringLiteral("备注说明"), QStringLiteral("EmpNote")}};
  return fields;
}

data::QueryCondition employeeSearchCondition(const QString& column, const QString& text,
                                             bool exact) {
  return searchCondition(employeeSearchFields(), column, text, exact);
}

// The class part is built with " AND " as its lead, and its text and bound parameters are merged
// into the employed filter. Example: class 3 with sub-class 5 gives " WHERE EMPSTATE=TRUE  AND
// CLASSID IN (:c0, :c1)" with c0=3 and c1=5. The root adds nothing.
data::QueryCondition employeeChooserCondition(const ClassTree& tree, std::int64_t classId) {
  data::QueryCondition c(kOffered);
  const data::QueryCondition classes = classFilterCondition(tree, classId, QStringLiteral(" AND "));
  c.add(classes.text());
  for (const auto& [name, value] : classes.params()) c.bind(name, value);
  return c;
}

// Example: " li " binds key="%li%", which is matched anywhere in code, name, phone and address. It
// is matched case-insensitively only against IMCode. A blank text leaves only the employed filter.
data::QueryCondition employeeChooserSearch(const QString& text) {
  data::QueryCondition c(kOffered);
  const QString key = text.trimmed();
  if (key.isEmpty()) return c;
  c.add(
      QStringLiteral(" AND (EmpCode LIKE :key OR EmpName LIKE :key OR EmpPhone LIKE :key"
                     " OR EmpAddr LIKE :key OR UPPER(IMCode) LIKE UPPER(:key))"));
  c.bind(QStringLiteral("key"), QLatin1Char('%') + key + QLatin1Char('%'));
  return c;
}

// The SQL is the named chooser query with the search condition applied. Each result row is read
// with employeeFromRow.
std::vector<Employee> searchEmployeesForChooser(data::AccountSetRef conn, const QString& text) {
  const data::QueryText q = data::buildQuery(kEmployeeChooserQuery, employeeChooserSearch(text));
  return detail::readOnly(conn, [&](db::Transaction& tx) {
    db::Statement st = tx.prepare(q.sql);
    q.bindTo(st);
    st.execute();
    std::vector<Employee> out;
    while (st.next()) out.push_back(employeeFromRow(st));
    return out;
  });
}

}  // namespace qm::masterdata
