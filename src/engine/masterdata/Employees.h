#pragma once
// Employees (ZLEMPLOYEE), the handlers of bills. Bills keep the employee's
// name as text, so there is no code cascade and no use test; the code may
// change in an ordinary save and the database's unique key on EMPCODE
// refuses a duplicate. The default handler of new bills is the DefaultEmp
// setting (read back through Tdm::GetDefaultEmp).

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/data/AccountSetRef.h"
#include "engine/data/NamedQueries.h"
#include "engine/db/Database.h"
#include "engine/masterdata/ClassTrees.h"
#include "engine/masterdata/MasterData.h"

namespace qm::data {
class Tdm;
}

namespace qm::masterdata {

inline const QString kMale = QStringLiteral("男性");
inline const QString kFemale = QStringLiteral("女性");

struct Employee {
  QString code;                          // EMPCODE
  QString name;                          // EMPNAME
  QString sex;                           // EMPSEX: kMale or kFemale
  QString phone;                         // EMPPHONE
  QString address;                       // EMPADDR
  QDate joined;                          // EMPINDATE (no time)
  QString note;                          // EMPNOTE
  bool employed = true;                  // EMPSTATE: "在职" true, "离职" false
  std::int64_t classId = 0;              // CLASSID: the department in ZlEmployeeClass
  QString imCode;                        // IMCODE
  QString inputDate, lastDate, operMan;  // read only
};

std::optional<Employee> loadEmployee(data::AccountSetRef conn, const QString& code);

// The next automatic code ("E" and five digits) through GetAutoCode.
QString nextEmployeeCode(data::Tdm& dm, QString* failureMessage = nullptr);

// The dialog's checks in order: empty code "工号不能为空。" (EMPCODE), empty
// name "姓名不能为空。" (EMPNAME), empty sex "请选择性别。" (EMPSEX), no class
// "请选择所属分类。" (CLASSID), new only (and not autoCode): the code exists
// "系统已存在相同的工号。" (EMPCODE, selected). The state drop-down belongs to
// the dialog ("请选择职员状态。").
std::optional<InputProblem> checkEmployee(data::AccountSetRef conn, const Employee& e,
                                          EditMode mode, bool autoCode = false);

// Inserts the employee and returns the code used (a fresh "E" code in the
// same transaction when `autoCode`). Throws MasterDataError / db::DbError.
QString insertEmployee(data::AccountSetRef conn, const Employee& e, const SaveContext& ctx,
                       bool autoCode = false);
// Saves the employee found by `oldCode` with every column of `e` (the code
// included) except INPUTDATE. A code another employee has fails with a
// db::DbError whose isUniqueViolation() is true (kEmployeeCodeTaken). False
// when no employee has `oldCode`.
bool updateEmployee(data::AccountSetRef conn, const QString& oldCode, const Employee& e,
                    const SaveContext& ctx);
// Deletes the employee; no use test (bills keep the name). False when none.
bool deleteEmployee(data::AccountSetRef conn, const QString& code);

// "设为单据的默认经手人": stores the trimmed name as DefaultEmp in SysSet.ini
// and in the run's settings. False with `error` when the file cannot be
// written.
bool setDefaultHandler(data::Tdm& dm, const QString& name, QString* error = nullptr);
// True when the name (trimmed) is the configured DefaultEmp (trimmed).
bool isDefaultHandler(const data::Tdm& dm, const QString& name);
// The handler new bills propose (Tdm::GetDefaultEmp).
QString defaultHandler(data::Tdm& dm);

int generateEmployeeShortCodes(data::AccountSetRef conn, const QStringList& codes);
int generateAllEmployeeShortCodes(data::AccountSetRef conn);

// The list page (named query "fdZlEmployee").
const std::vector<SearchField>& employeeSearchFields();
data::QueryCondition employeeSearchCondition(const QString& column, const QString& text,
                                             bool exact);

// The chooser (named query "fdSelectEmp"): " WHERE EMPSTATE=TRUE " (those who
// left are never offered) with the class filter, or with the search
// " AND (EmpCode LIKE :key OR EmpName LIKE :key OR EmpPhone LIKE :key OR
// EmpAddr LIKE :key OR UPPER(IMCode) LIKE UPPER(:key))".
inline const QString kEmployeeChooserQuery = QStringLiteral("fdSelectEmp");
data::QueryCondition employeeChooserCondition(const ClassTree& tree, std::int64_t classId = 0);
data::QueryCondition employeeChooserSearch(const QString& text);
std::vector<Employee> searchEmployeesForChooser(data::AccountSetRef conn, const QString& text);

inline const QString kEmployeeCodeEmpty = QStringLiteral("工号不能为空。");
inline const QString kEmployeeNameEmpty = QStringLiteral("姓名不能为空。");
inline const QString kEmployeeSexEmpty = QStringLiteral("请选择性别。");
inline const QString kEmployeeClassEmpty = QStringLiteral("请选择所属分类。");
inline const QString kEmployeeStateEmpty = QStringLiteral("请选择职员状态。");
inline const QString kEmployeeCodeExists = QStringLiteral("系统已存在相同的工号。");
inline const QString kEmployeeCodeTaken = QStringLiteral("系统已存在相同工号，请重新输入。");
inline const QString kEmployeeChooserHint =
    QStringLiteral("输入编码、名称、联系人、电话等关键字并按回车键搜索");

}  // namespace qm::masterdata
