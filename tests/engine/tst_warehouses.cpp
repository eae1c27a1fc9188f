// Warehouses and settlement accounts: checks, saving, the warehouse rename
// across bills, transfers and stock, the account code change, the delete
// rules, the default warehouse and the warehouses a bill may choose.

#include <QtTest>

#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "engine/masterdata/Banks.h"
#include "engine/masterdata/Warehouses.h"
#include "support/TestAccountSet.h"
#include "support/TestDataModule.h"

using namespace qm;
using namespace qm::masterdata;

namespace {

// Runs a single statement through its own db::inTransaction call, so each setup step is applied
// before the code under test reads the tables.
void exec(db::Connection& conn, const QString& sql, const std::vector<db::Value>& params = {}) {
  db::inTransaction(conn, [&](db::Transaction& tx) { tx.exec(sql, params); });
}

// Reads one integer value through a fresh Transaction. std::get throws if the query gives any
// other kind of value, so only COUNT(*)-style queries fit here.
std::int64_t count(db::Connection& conn, const QString& sql) {
  db::Transaction tx(conn);
  return std::get<std::int64_t>(tx.scalar(sql));
}

SaveContext ctx() {
  SaveContext c;
  c.operatorName = QStringLiteral("张三");
  return c;
}

// Every warehouse gets the keeper 王五 so that it passes the keeper check. Passing inUse as false
// makes a stopped warehouse, which warehouseNamesForChoice leaves out.
Warehouse warehouse(const QString& name, bool inUse = true) {
  Warehouse w;
  w.name = name;
  w.keeper = QStringLiteral("王五");
  w.inUse = inUse;
  return w;
}

// Saves through insertWarehouse with the shared operator name, with no check beforehand;
// warehouseSaveAndLoad relies on this to reach the database's unique constraint.
void add(db::Connection& conn, const Warehouse& w) { insertWarehouse(conn, w, ctx()); }

// Where a warehouse name is used: table and column.
struct Use {
  // Table and column names are placed into the SQL text with arg, so they must be plain
  // identifiers.
  const char* table;
  const char* column;
};
// There are six places in all. DBBILL appears twice, once for each of its two warehouse columns.
// Index 5 is STOCKINFO, which the tests also use directly for a second warehouse.
const Use kUses[] = {{"BUSBILL", "CKNAME"}, {"RKBILL", "CKNAME"}, {"PDBILL", "CKNAME"},
                     {"DBBILL", "INCK"},    {"DBBILL", "OUTCK"},  {"STOCKINFO", "CKNAME"}};

// A STOCKINFO row takes key as SPCODE, with a quantity of 0. Every other table takes key as
// BILLCODE and the name in the listed column. Callers pass keys B1 to B6, so the two DBBILL rows
// get different bill codes.
void addUse(db::Connection& conn, const Use& u, const QString& name, const QString& key) {
  if (QLatin1String(u.table) == QLatin1String("STOCKINFO"))
    exec(conn, "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES (?, ?, 0)", {name, key});
  else
    exec(conn,
         QStringLiteral("INSERT INTO %1 (BILLCODE, %2) VALUES (?, ?)")
             .arg(QLatin1String(u.table), QLatin1String(u.column)),
         {key, name});
}

// Counts the rows whose listed column equals name. The name is placed into the SQL text between
// quotes instead of being bound as a parameter.
std::int64_t usesOf(db::Connection& conn, const Use& u, const QString& name) {
  return count(conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'")
                         .arg(QLatin1String(u.table), QLatin1String(u.column), name));
}

// The opening balance comes from text through Money::fromText and defaults to "0".
BankAccount account(const QString& code, const QString& name, const char* opening = "0") {
  BankAccount a;
  a.code = code;
  a.name = name;
  a.openingBalance = Money::fromText(QLatin1String(opening));
  return a;
}

}  // namespace

// Each slot builds its own TestAccountSet or TestDataModule, so no rows carry over between tests.
class TestWarehouses : public QObject {
  Q_OBJECT

 private slots:
  void warehouseChecks_data();
  void warehouseChecks();
  void warehouseSaveAndLoad();
  void renameAcrossBillsTransfersAndStock();
  void renameRefusedOntoAnExistingName();
  void renameRolledBackAsAWhole();
  void warehouseDeleteRefusedWhenInUse_data();
  void warehouseDeleteRefusedWhenInUse();
  void defaultWarehouseReachesGetDefaultCK();
  void stoppedWarehousesNotOffered();
  void accountChecks();
  void accountBalances();
  void accountCodeChange();
  void accountDeleteNamesTheFirstDocumentKind_data();
  void accountDeleteNamesTheFirstDocumentKind();
};

// checkWarehouse trims names before testing them: " " counts as empty, and " 一号库 " clashes with
// the stored 一号库. In Change mode, the stored name is accepted.
void TestWarehouses::warehouseChecks_data() {
  QTest::addColumn<bool>("change");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("keeper");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("field");
  QTest::newRow("fine") << false << "二号库"
                        << "王五"
                        << ""
                        << "";
  QTest::newRow("empty name") << false << " "
                              << "王五" << kWarehouseNameEmpty << "CKNAME";
  QTest::newRow("empty keeper") << false << "二号库"
                                << "" << kWarehouseKeeperEmpty << "CKMAN";
  QTest::newRow("name exists") << false << " 一号库 "
                               << "王五" << kWarehouseNameExists << "CKNAME";
  QTest::newRow("name exists, change") << true << "一号库"
                                       << "王五"
                                       << ""
                                       << "";
  // The name is copied into bills and stock rows, which hold 200 characters.
  QTest::newRow("name as wide as the bills") << false << QString(200, QChar(u'库')) << "王五"
                                             << ""
                                             << "";
  // 200 characters pass and 201 fail. The Change row below shows the limit also holds when an
  // existing warehouse is edited, here with 250 ASCII letters.
  QTest::newRow("name wider than the bills")
      << false << QString(201, QChar(u'库')) << "王五" << "仓库名称太长，最多只能有200个字符。"
      << "CKNAME";
  QTest::newRow("name wider than the bills, change")
      << true << QString(250, QChar(u'a')) << "王五" << "仓库名称太长，最多只能有200个字符。"
      << "CKNAME";
}

// The keeper is overwritten from the row so that an empty keeper can be tested. An empty result
// means no problem, and the field is compared only when a problem is reported.
void TestWarehouses::warehouseChecks() {
  QFETCH(bool, change);
  QFETCH(QString, name);
  QFETCH(QString, keeper);
  QFETCH(QString, message);
  QFETCH(QString, field);
  test::TestAccountSet set;
  add(set.conn(), warehouse("一号库"));
  Warehouse w = warehouse(name);
  w.keeper = keeper;
  const auto p = checkWarehouse(set.conn(), w, change ? EditMode::Change : EditMode::New);
  QCOMPARE(p ? p->message : QString(), message);
  if (p) QCOMPARE(p->field, field);
}

// The name " 一号库 " is stored trimmed, so it loads as 一号库. The update changes the in-use flag and
// the phone. The duplicate insert bypasses checkWarehouse, so it is the database that refuses it,
// raising a DbError that reports a unique violation.
void TestWarehouses::warehouseSaveAndLoad() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  Warehouse w = warehouse(" 一号库 ");
  w.address = QStringLiteral("东门");
  add(conn, w);
  Warehouse back = *loadWarehouse(conn, "一号库");
  QCOMPARE(back.address, QStringLiteral("东门"));
  QCOMPARE(back.keeper, QStringLiteral("王五"));
  back.inUse = false;
  back.phone = QStringLiteral("123");
  QVERIFY(updateWarehouse(conn, back, ctx()));
  back = *loadWarehouse(conn, "一号库");
  QVERIFY(!back.inUse);
  QCOMPARE(back.phone, QStringLiteral("123"));
  try {
    add(conn, warehouse("一号库"));
    QFAIL("a duplicate name was saved");
  } catch (const db::DbError& e) {
    QVERIFY(e.isUniqueViolation());
  }
}

// The name 一号库 is used once in each of the six places, and 二号库 has its own stock row, S2. After
// the rename, every place names 总库 and none names 一号库. The S2 row still names 二号库, so only rows
// with the old name were touched. Adding 一号库 again then gives three warehouse rows: 总库, 二号库 and
// 一号库.
void TestWarehouses::renameAcrossBillsTransfersAndStock() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, warehouse("一号库"));
  add(conn, warehouse("二号库"));
  int n = 0;
  for (const Use& u : kUses) addUse(conn, u, "一号库", QStringLiteral("B%1").arg(++n));
  addUse(conn, kUses[5], "二号库", "S2");
  QCOMPARE(renameWarehouse(conn, "一号库", "总库"), CodeChangeOutcome::Changed);
  for (const Use& u : kUses) {
    QCOMPARE(usesOf(conn, u, "总库"), 1);
    QCOMPARE(usesOf(conn, u, "一号库"), 0);
  }
  QCOMPARE(usesOf(conn, kUses[5], "二号库"), 1);
  QVERIFY(loadWarehouse(conn, "总库"));
  // The old name is free afterwards.
  add(conn, warehouse("一号库"));
  QCOMPARE(count(conn, "SELECT COUNT(*) FROM ZLCKINFO"), 3);
}

// Renaming onto a warehouse that already exists returns NewCodeExists and leaves the bill on the
// old name.
void TestWarehouses::renameRefusedOntoAnExistingName() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, warehouse("一号库"));
  add(conn, warehouse("二号库"));
  addUse(conn, kUses[0], "一号库", "B1");
  QCOMPARE(renameWarehouse(conn, "一号库", "二号库"), CodeChangeOutcome::NewCodeExists);
  QCOMPARE(usesOf(conn, kUses[0], "一号库"), 1);
}

// The CHECK constraint makes the STOCKINFO update fail with db::DbError. All six places and the
// warehouse row still carry 一号库, so every change made before the failure is undone with it.
void TestWarehouses::renameRolledBackAsAWhole() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, warehouse("一号库"));
  int n = 0;
  for (const Use& u : kUses) addUse(conn, u, "一号库", QStringLiteral("B%1").arg(++n));
  conn.executeImmediate("ALTER TABLE STOCKINFO ADD CONSTRAINT CK_TEST_CK CHECK (CKNAME <> 'BAD')");
  QVERIFY_THROWS_EXCEPTION(db::DbError, renameWarehouse(conn, "一号库", "BAD"));
  for (const Use& u : kUses) QCOMPARE(usesOf(conn, u, "一号库"), 1);
  QVERIFY(loadWarehouse(conn, "一号库"));
}

// Rows are named table.column, for example DBBILL.INCK, so each of the six places is tested on its
// own.
void TestWarehouses::warehouseDeleteRefusedWhenInUse_data() {
  QTest::addColumn<int>("use");  // index into kUses, -1 = nowhere
  QTest::newRow("nowhere") << -1;
  for (int i = 0; i < int(std::size(kUses)); ++i)
    QTest::newRow(qPrintable(QStringLiteral("%1.%2").arg(kUses[i].table, kUses[i].column))) << i;
}

// A single row in any one place makes the warehouse count as in use. Deletion is then refused and
// the ZLCKINFO row remains.
void TestWarehouses::warehouseDeleteRefusedWhenInUse() {
  QFETCH(int, use);
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, warehouse("一号库"));
  if (use >= 0) addUse(conn, kUses[use], "一号库", "B1");
  QCOMPARE(isWarehouseInUse(conn, "一号库"), use >= 0);
  QCOMPARE(deleteWarehouse(conn, "一号库"),
           use < 0 ? DeleteOutcome::Deleted : DeleteOutcome::InUse);
  QCOMPARE(count(conn, "SELECT COUNT(*) FROM ZLCKINFO"), use < 0 ? 0 : 1);
}

// setDefaultWarehouse trims " 二号库 " before storing it. The stored setting is also what the data
// module's GetDefaultCK returns. It survives tdm.reopen, so it does not live only in memory.
void TestWarehouses::defaultWarehouseReachesGetDefaultCK() {
  test::TestDataModule tdm;
  auto& dm = tdm.dm();
  add(dm.fdCon(), warehouse("一号库"));
  add(dm.fdCon(), warehouse("二号库"));
  QVERIFY(setDefaultWarehouse(dm, " 二号库 "));
  QVERIFY(isDefaultWarehouse(dm, "二号库"));
  QVERIFY(!isDefaultWarehouse(dm, "一号库"));
  QCOMPARE(dm.GetDefaultCK(), QStringLiteral("二号库"));
  QCOMPARE(defaultWarehouse(dm), QStringLiteral("二号库"));
  tdm.reopen();
  QCOMPARE(defaultWarehouse(tdm.dm()), QStringLiteral("二号库"));
  // The setting keeps the old name after a rename: no warehouse is proposed.
  QCOMPARE(renameWarehouse(tdm.dm().fdCon(), "二号库", "总库"), CodeChangeOutcome::Changed);
  QCOMPARE(defaultWarehouse(tdm.dm()), QString());
}

// Both lists are sorted because the order of the offered names is not fixed. "ms" matches 门市部 by
// its pinyin initials, and "号" matches 一号库 by part of its name. "jck" fits the initials of 旧仓库,
// but that warehouse is stopped, so the result is empty. allWarehouseNames counts stopped
// warehouses as well, which gives 3.
void TestWarehouses::stoppedWarehousesNotOffered() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, warehouse("一号库"));
  add(conn, warehouse("旧仓库", false));
  add(conn, warehouse("门市部"));
  QStringList offered = warehouseNamesForChoice(conn);
  offered.sort();
  QStringList expected = {"一号库", "门市部"};
  expected.sort();
  QCOMPARE(offered, expected);
  QCOMPARE(warehouseNamesForChoice(conn, "ms"), QStringList({"门市部"}));
  QCOMPARE(warehouseNamesForChoice(conn, "号"), QStringList({"一号库"}));
  QCOMPARE(warehouseNamesForChoice(conn, "jck"), QStringList());
  QCOMPARE(allWarehouseNames(conn).size(), 3);
}

// An empty code is reported on BANKCODE, and a blank name " " counts as empty. A duplicate code in
// New mode also sets selectText. Code 01 is accepted in Change mode, and the new code 02 is
// accepted in New mode.
void TestWarehouses::accountChecks() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  insertBankAccount(conn, account("01", "现金"), ctx());
  QCOMPARE(checkBankAccount(conn, account("", "x"), EditMode::New)->field,
           QStringLiteral("BANKCODE"));
  QCOMPARE(checkBankAccount(conn, account("02", " "), EditMode::New)->message, kBankNameEmpty);
  const auto dup = checkBankAccount(conn, account("01", "x"), EditMode::New);
  QCOMPARE(dup->message, kBankCodeExists);
  QVERIFY(dup->selectText);
  QVERIFY(!checkBankAccount(conn, account("01", "x"), EditMode::Change));
  QVERIFY(!checkBankAccount(conn, account("02", "x"), EditMode::New));
}

// The opening balance of 100.456 is kept as 100.46. With no movements, the current balance equals
// the opening balance. After BANKMONEY is set to 50 and the opening balance is saved as 200, the
// movements stay at 50 and the current balance reads 200 + 50 = 250.
void TestWarehouses::accountBalances() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  SaveContext c = ctx();
  insertBankAccount(conn, account("01", "工行", "100.456"), c);
  BankAccount a = *loadBankAccount(conn, "01");
  QCOMPARE(a.openingBalance, Money::fromText("100.46"));
  QCOMPARE(a.movements, Money());
  QCOMPARE(a.currentBalance(), Money::fromText("100.46"));
  // Money documents move BANKMONEY; a change of the opening balance shifts
  // the current balance by the same amount and leaves the movements alone.
  exec(conn, "UPDATE ZLBANK SET BANKMONEY = 50 WHERE BANKCODE = '01'");
  a.openingBalance = Money::fromInt(200);
  a.name = QStringLiteral("工商银行");
  QVERIFY(updateBankAccount(conn, a, c));
  a = *loadBankAccount(conn, "01");
  QCOMPARE(a.movements, Money::fromInt(50));
  QCOMPARE(a.currentBalance(), Money::fromInt(250));
  QCOMPARE(a.name, QStringLiteral("工商银行"));
}

// Code 01 is used once in each of three documents. A change onto the existing 02 is refused. A
// change to 09 moves the ZLBANK row and all three documents.
void TestWarehouses::accountCodeChange() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  insertBankAccount(conn, account("01", "现金"), ctx());
  insertBankAccount(conn, account("02", "工行"), ctx());
  for (const char* t : {"YSYFMONEY", "SZBILL", "SKFKBILL"})
    exec(conn, QStringLiteral("INSERT INTO %1 (BILLCODE, BANKCODE) VALUES ('D1', '01')").arg(t));
  QCOMPARE(changeBankCode(conn, "01", "02"), CodeChangeOutcome::NewCodeExists);
  QCOMPARE(changeBankCode(conn, "01", "09"), CodeChangeOutcome::Changed);
  for (const char* t : {"YSYFMONEY", "SZBILL", "SKFKBILL", "ZLBANK"}) {
    QCOMPARE(count(conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BANKCODE='09'").arg(t)), 1);
    QCOMPARE(count(conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BANKCODE='01'").arg(t)), 0);
  }
}

// Outcomes are stored as int for the data column. When an account is used in more than one kind of
// document, the prepayment kind and the income-and-expense kind are each reported ahead of the
// receipt kind.
void TestWarehouses::accountDeleteNamesTheFirstDocumentKind_data() {
  QTest::addColumn<QStringList>("tables");
  QTest::addColumn<int>("outcome");
  QTest::newRow("nowhere") << QStringList() << int(BankDeleteOutcome::Deleted);
  QTest::newRow("prepayment") << QStringList{"YSYFMONEY"}
                              << int(BankDeleteOutcome::UsedByPrepayment);
  QTest::newRow("income and expense")
      << QStringList{"SZBILL"} << int(BankDeleteOutcome::UsedByIncomeExpense);
  QTest::newRow("receipt") << QStringList{"SKFKBILL"} << int(BankDeleteOutcome::UsedByReceipt);
  QTest::newRow("receipt and prepayment")
      << QStringList{"SKFKBILL", "YSYFMONEY"} << int(BankDeleteOutcome::UsedByPrepayment);
  QTest::newRow("receipt and income")
      << QStringList{"SKFKBILL", "SZBILL"} << int(BankDeleteOutcome::UsedByIncomeExpense);
}

// A refused delete keeps the ZLBANK row. For these outcomes, bankDeleteMessage is empty only after
// a successful delete. An unknown code gives Missing rather than Deleted.
void TestWarehouses::accountDeleteNamesTheFirstDocumentKind() {
  QFETCH(QStringList, tables);
  QFETCH(int, outcome);
  test::TestAccountSet set;
  auto& conn = set.conn();
  insertBankAccount(conn, account("01", "现金"), ctx());
  for (const QString& t : tables)
    exec(conn, QStringLiteral("INSERT INTO %1 (BILLCODE, BANKCODE) VALUES ('D1', '01')").arg(t));
  const BankDeleteOutcome r = deleteBankAccount(conn, "01");
  QCOMPARE(int(r), outcome);
  QCOMPARE(count(conn, "SELECT COUNT(*) FROM ZLBANK"), tables.isEmpty() ? 0 : 1);
  QCOMPARE(bankDeleteMessage(r).isEmpty(), tables.isEmpty());
  QCOMPARE(deleteBankAccount(conn, "none"), BankDeleteOutcome::Missing);
}

// Runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestWarehouses)
#include "tst_warehouses.moc"
