// Employees: automatic codes, checks, the code changed in an ordinary save
// (refused by the unique key), delete without use test, the default handler
// and the chooser.

#include <QtTest>

#include "engine/data/NamedQueries.h"
#include "engine/data/RowSource.h"
#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "engine/masterdata/ClassTrees.h"
#include "engine/masterdata/Employees.h"
#include "support/TestAccountSet.h"
#include "support/TestDataModule.h"

using namespace qm;
using namespace qm::masterdata;

namespace {

// Runs one statement in its own transaction through inTransaction, so later transactions opened by
// the test see its effect.
void exec(db::Connection& conn, const QString& sql, const std::vector<db::Value>& params = {}) {
  db::inTransaction(conn, [&](db::Transaction& tx) { tx.exec(sql, params); });
}

// Reads in a transaction that ends when the function returns; std::get throws if the scalar is not
// a 64-bit integer, so only COUNT queries belong here.
std::int64_t count(db::Connection& conn, const QString& sql) {
  db::Transaction tx(conn);
  return std::get<std::int64_t>(tx.scalar(sql));
}

// Sex and class default to values checkEmployee accepts, so a test changes only the field it is
// about.
Employee employee(const QString& code, const QString& name, std::int64_t classId = 1) {
  Employee e;
  e.code = code;
  e.name = name;
  e.sex = kMale;
  e.classId = classId;
  return e;
}

// Only the operator is set; saveAndLoad expects it back as operMan.
SaveContext ctx() {
  SaveContext c;
  c.operatorName = QStringLiteral("张三");
  return c;
}

void add(db::Connection& conn, const Employee& e) { insertEmployee(conn, e, ctx()); }

// Sorted, so the chooser's own order does not matter to the comparisons.
QStringList codesOf(const std::vector<Employee>& list) {
  QStringList out;
  for (const Employee& e : list) out << e.code;
  out.sort();
  return out;
}

}  // namespace

class TestEmployees : public QObject {
  Q_OBJECT

 private slots:
  void automaticCodes();
  void checks_data();
  void checks();
  void saveAndLoad();
  void codeChangedInAnOrdinarySave();
  void deleteHasNoUseTest();
  void defaultHandlerReachesGetDefaultEmp();
  void chooserNeverOffersThoseWhoLeft();
  void searchBar_data();
  void searchBar();
};

// Automatic codes need the data module, hence TestDataModule. An empty store gives E00001. Once
// E00010 exists the next is E00011, and with the last argument true the typed code "typed" is
// ignored in favour of it.
void TestEmployees::automaticCodes() {
  test::TestDataModule tdm;
  auto& conn = tdm.dm().fdCon();
  QCOMPARE(nextEmployeeCode(tdm.dm()), QStringLiteral("E00001"));
  QCOMPARE(insertEmployee(conn, employee("", "甲"), ctx(), true), QStringLiteral("E00001"));
  add(conn, employee("E00010", "乙"));
  QCOMPARE(insertEmployee(conn, employee("typed", "丙"), ctx(), true), QStringLiteral("E00011"));
}

void TestEmployees::checks_data() {
  QTest::addColumn<bool>("change");
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("sex");
  QTest::addColumn<qint64>("classId");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("field");
  // In every row an empty message means checkEmployee must report no problem; field is compared
  // only when a problem is expected.
  QTest::newRow("fine") << false << "E2"
                        << "乙" << kFemale << 1ll << ""
                        << "";
  QTest::newRow("empty code") << false << ""
                              << "乙" << kMale << 1ll << kEmployeeCodeEmpty << "EMPCODE";
  QTest::newRow("empty name") << false << "E2"
                              << " " << kMale << 1ll << kEmployeeNameEmpty << "EMPNAME";
  QTest::newRow("empty sex") << false << "E2"
                             << "乙"
                             << "" << 1ll << kEmployeeSexEmpty << "EMPSEX";
  QTest::newRow("no class") << false << "E2"
                            << "乙" << kMale << 0ll << kEmployeeClassEmpty << "CLASSID";
  // E1 is stored by checks() before each row. In New mode the same code is refused; in Change mode
  // the item is its own, so it passes.
  QTest::newRow("code exists") << false << "E1"
                               << "乙" << kMale << 1ll << kEmployeeCodeExists << "EMPCODE";
  QTest::newRow("code exists, change") << true << "E1"
                                       << "乙" << kMale << 1ll << ""
                                       << "";
  // The name is the handler of bills, which holds 200 characters.
  QTest::newRow("name as wide as the bills") << false << "E2" << QString(200, QChar(u'乙'))
                                             << kMale << 1ll << "" << "";
  // 201 characters are refused even in Change mode: the width check applies to both modes.
  QTest::newRow("name wider than the bills")
      << true << "E1" << QString(201, QChar(u'乙')) << kMale << 1ll
      << "职员姓名太长，最多只能有200个字符。" << "EMPNAME";
}

// Builds a fresh account set per row, stores E1, then checks the row's employee without saving it.
void TestEmployees::checks() {
  QFETCH(bool, change);
  QFETCH(QString, code);
  QFETCH(QString, name);
  QFETCH(QString, sex);
  QFETCH(qint64, classId);
  QFETCH(QString, message);
  QFETCH(QString, field);
  test::TestAccountSet set;
  add(set.conn(), employee("E1", "甲"));
  Employee e = employee(code, name, classId);
  e.sex = sex;
  // The mode decides whether an existing code counts as a duplicate.
  const auto p = checkEmployee(set.conn(), e, change ? EditMode::Change : EditMode::New);
  QCOMPARE(p ? p->message : QString(), message);
  if (p) QCOMPARE(p->field, field);
}

// Code and name are saved with blanks around them; loading by "E1" and reading back the name
// without blanks shows both are trimmed on insert.
void TestEmployees::saveAndLoad() {
  test::TestAccountSet set;
  Employee e = employee(" E1 ", " 王五 ", 4);
  // A leap-day date, the employed flag, a non-default class and a two-line note must all come back
  // unchanged.
  e.joined = QDate(2020, 2, 29);
  e.employed = false;
  e.note = QStringLiteral("第一行\n第二行");
  add(set.conn(), e);
  const Employee back = *loadEmployee(set.conn(), "E1");
  QCOMPARE(back.name, QStringLiteral("王五"));
  QCOMPARE(back.joined, QDate(2020, 2, 29));
  QVERIFY(!back.employed);
  QCOMPARE(back.classId, 4);
  QCOMPARE(back.note, e.note);
  QCOMPARE(back.operMan, QStringLiteral("张三"));
}

// updateEmployee finds the row by the old code passed separately and writes the code held in e, so
// a plain save can rename it: afterwards E1 is gone and E9 holds the same name.
void TestEmployees::codeChangedInAnOrdinarySave() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, employee("E1", "甲"));
  add(conn, employee("E2", "乙"));
  Employee e = *loadEmployee(conn, "E1");
  e.code = QStringLiteral("E9");
  QVERIFY(updateEmployee(conn, "E1", e, ctx()));
  QVERIFY(!loadEmployee(conn, "E1"));
  QCOMPARE(loadEmployee(conn, "E9")->name, QStringLiteral("甲"));
  // Onto a code another employee has: the unique key refuses, nothing changes.
  e.code = QStringLiteral("E2");
  e.name = QStringLiteral("改名");
  // The clash surfaces as a DbError marked as a unique violation, not as a false return; the
  // checks after it show that neither row changed.
  try {
    updateEmployee(conn, "E9", e, ctx());
    QFAIL("a duplicate code was saved");
  } catch (const db::DbError& err) {
    QVERIFY(err.isUniqueViolation());
  }
  QCOMPARE(loadEmployee(conn, "E9")->name, QStringLiteral("甲"));
  QCOMPARE(loadEmployee(conn, "E2")->name, QStringLiteral("乙"));
  // An unknown old code gives false rather than an exception.
  QVERIFY(!updateEmployee(conn, "nobody", e, ctx()));
}

// Deleting does not look for the employee's name in the bills: the bill row naming the employee
// stays and the delete still succeeds; a second delete of the same code returns false.
void TestEmployees::deleteHasNoUseTest() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, employee("E1", "甲"));
  exec(conn, "INSERT INTO BUSBILL (BILLCODE, BILLMAN) VALUES ('XS1', '甲')");
  QVERIFY(deleteEmployee(conn, "E1"));
  QCOMPARE(count(conn, "SELECT COUNT(*) FROM ZLEMPLOYEE"), 0);
  QCOMPARE(count(conn, "SELECT COUNT(*) FROM BUSBILL WHERE BILLMAN = '甲'"), 1);
  QVERIFY(!deleteEmployee(conn, "E1"));
}

// No handler is set at first. Setting trims the blanks around the name, and isDefaultHandler trims
// its argument too, so the second call matches.
void TestEmployees::defaultHandlerReachesGetDefaultEmp() {
  test::TestDataModule tdm;
  auto& dm = tdm.dm();
  add(dm.fdCon(), employee("E1", "甲"));
  add(dm.fdCon(), employee("E2", "乙"));
  QCOMPARE(defaultHandler(dm), QString());
  QVERIFY(setDefaultHandler(dm, QStringLiteral(" 乙 ")));
  QVERIFY(isDefaultHandler(dm, QStringLiteral("乙 ")));
  QVERIFY(!isDefaultHandler(dm, QStringLiteral("甲")));
  QCOMPARE(dm.GetDefaultEmp(), QStringLiteral("乙"));
  QCOMPARE(defaultHandler(dm), QStringLiteral("乙"));
  // Kept in SysSet.ini: the next start proposes the same handler.
  tdm.reopen();
  // After reopening, the data module reports the same handler, read back from its stored settings.
  QCOMPARE(tdm.dm().GetDefaultEmp(), QStringLiteral("乙"));
  // An employee who no longer exists is not proposed.
  QVERIFY(deleteEmployee(tdm.dm().fdCon(), "E2"));
  // Once the employee is deleted, defaultHandler reports none.
  QCOMPARE(defaultHandler(tdm.dm()), QString());
}

// E1 and E2 sit in a sub-class of a department, E2 has left, and E3 is in class 9.
void TestEmployees::chooserNeverOffersThoseWhoLeft() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  const auto sales = *addClass(conn, ClassTable::Employee, 0, "销售部");
  const auto team = *addClass(conn, ClassTable::Employee, sales, "一组");
  Employee a = employee("E1", "王小明", team);
  a.imCode = "WXM";
  add(conn, a);
  Employee b = employee("E2", "王大明", team);
  b.imCode = "WDM";
  b.employed = false;
  add(conn, b);
  add(conn, employee("E3", "李四", 9));

  // An empty text lists everyone still employed. The initials match in either case, and a name
  // part shared by E1 and E2 finds only E1, while E2's own initials find nobody.
  QCOMPARE(codesOf(searchEmployeesForChooser(conn, "")), QStringList({"E1", "E3"}));
  QCOMPARE(codesOf(searchEmployeesForChooser(conn, "wxm")), QStringList({"E1"}));
  QCOMPARE(codesOf(searchEmployeesForChooser(conn, "王")), QStringList({"E1"}));
  QCOMPARE(codesOf(searchEmployeesForChooser(conn, "WDM")), QStringList());

  // The chooser's class condition for the department includes its sub-class but still drops E2, so
  // one row; the list page filtered the same way keeps E2 and shows two.
  const ClassTree tree = loadClassTree(conn, ClassTable::Employee);
  data::RowSource rows(
      conn, data::buildQuery(kEmployeeChooserQuery, employeeChooserCondition(tree, sales)));
  QCOMPARE(int(rows.fetchAll().size()), 1);
  data::RowSource page(conn, data::buildQuery("fdZlEmployee", classFilterCondition(tree, sales)));
  QCOMPARE(int(page.fetchAll().size()), 2);  // the list shows those who left
}

void TestEmployees::searchBar_data() {
  QTest::addColumn<QString>("column");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("exact");
  QTest::addColumn<QStringList>("found");
  // The state column is searched by its displayed words. A part common to both words matches all
  // three in a contains search and nothing when exact; a quote in the text gives no rows and no
  // error; empty text applies no filter even when exact.
  QTest::newRow("name contains") << "EmpName"
                                 << "明" << false << QStringList{"E1", "E2"};
  QTest::newRow("name exact") << "EmpName"
                              << "王小明" << true << QStringList{"E1"};
  QTest::newRow("state employed") << "EmpState"
                                  << "在职" << false << QStringList{"E1", "E3"};
  QTest::newRow("state left") << "EmpState"
                              << "离" << false << QStringList{"E2"};
  QTest::newRow("state, both words") << "EmpState"
                                     << "职" << false << QStringList{"E1", "E2", "E3"};
  QTest::newRow("state, both words, exact") << "EmpState"
                                            << "职" << true << QStringList{};
  QTest::newRow("state, other text") << "EmpState"
                                     << "x'" << false << QStringList{};
  QTest::newRow("empty text") << "EmpState"
                              << "" << true << QStringList{"E1", "E2", "E3"};
}

// Rows are compared in the order the named query returns them, not sorted.
void TestEmployees::searchBar() {
  QFETCH(QString, column);
  QFETCH(QString, text);
  QFETCH(bool, exact);
  QFETCH(QStringList, found);
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, employee("E1", "王小明"));
  Employee left = employee("E2", "王大明");
  left.employed = false;
  add(conn, left);
  add(conn, employee("E3", "李四"));
  data::RowSource rows(
      conn, data::buildQuery("fdZlEmployee", employeeSearchCondition(column, text, exact)));
  QStringList got;
  // The column is looked up by name, so the test does not depend on the query's column order.
  const int col = rows.columnIndex("EMPCODE");
  for (const data::Row& r : rows.fetchAll()) got << db::valueToText(r[col]);
  QCOMPARE(got, found);
}

QTEST_GUILESS_MAIN(TestEmployees)
#include "tst_employees.moc"
