/*
 * Tests "系统初始化" (ClearTables) on a small account set filled by fill, and the SQL tool's query and
 * update entry points. Each test builds its own TestAccountSet, so no data carries from one test
 * to the next. ClearTables takes one tick per entry of clearableTables() and returns status and
 * error vectors in the same order; indexOf turns a table name into that shared index. The usual
 * order is fill, optional extra DDL, one ClearTables call, then row counts read straight from the
 * database.
 */
#include <QtTest>

#include "engine/admin/DataClearing.h"
#include "engine/admin/SqlScript.h"
#include "support/DataFixtures.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::admin;

// "系统初始化" on a small account set, and the SQL tool's two ways of running
// a statement.
class TestDataClearing : public QObject {
  Q_OBJECT

  // Goods, a customer with prepayment balances, an account with a balance,
  // a bill, a prepayment, a receipt, an income row and stock.
  static void fill(db::Connection& conn) {
    // The fixture helpers run first; the raw rows below go in one transaction, and commit is what
    // puts them in the account set the tests then count.
    test::addGoods(conn, "G1", "商品");
    test::addCustomer(conn, "K1", "客户");
    test::addWarehouse(conn, "总仓");
    test::addStock(conn, "总仓", "G1", "5");
    test::addBusBill(conn, "XS.1");
    db::Transaction tx(conn);
    // These balances (7, 8 and 99) are what the reset checks expect to become 0, or to stay when
    // nothing is ticked or the keep flag is false.
    tx.exec("UPDATE ZLCUSTOM SET YSMONEY = 7, YFMONEY = 8");
    tx.exec("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKMONEY) VALUES ('B1', '现金', 99)");
    tx.exec("INSERT INTO YSYFMONEY (BILLCODE) VALUES ('YS.1')");
    tx.exec("INSERT INTO SKFKBILL (BILLCODE) VALUES ('SK.1')");
    tx.exec("INSERT INTO SZBILL (BILLCODE) VALUES ('SZ.1')");
    tx.exec("INSERT INTO PDBILL (BILLCODE) VALUES ('PD.1')");
    tx.commit();
  }

  // The table name is pasted into the SQL text, so only fixed names from these tests are passed.
  static std::int64_t rows(db::Connection& conn, const QString& table) {
    return test::countRows(conn, "SELECT COUNT(*) FROM " + table);
  }

  // Case-insensitive linear search, so "ZlSpInfo" finds ZLSPINFO; callers cast the result to
  // size_t unchecked, so every name passed must be in the catalogue.
  static int indexOf(const QString& table) {
    const auto& t = clearableTables();
    for (size_t i = 0; i < t.size(); ++i)
      if (t[i].table.compare(table, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
  }

 private slots:
  void initTestCase() { test::prepareProcess(); }

  void businessClearingKeepsMasterDataAndGoesOnPastAFailure() {
    test::TestAccountSet set;
    fill(set.conn());
    // A table that refuses to be emptied.
    set.conn().executeImmediate("CREATE EXCEPTION E_KEEP 'keep'");
    set.conn().executeImmediate(
        "CREATE TRIGGER PD_KEEP FOR PDBILL BEFORE DELETE AS BEGIN EXCEPTION E_KEEP; END");

    std::vector<bool> ticked;
    // Ticks exactly the tables flagged businessData; true asks for the prepayment and account
    // balances to be reset.
    for (const ClearableTable& t : clearableTables()) ticked.push_back(t.businessData);
    const ClearResult r = ClearTables(set.conn(), ticked, true, "管理员");

    // PDBILL is reported Failed with text and error, yet the tables after it are still cleared, so
    // the run continues past a failure.
    QCOMPARE(r.status[size_t(indexOf("PDBILL"))], ClearStatus::Failed);
    QCOMPARE(clearStatusText(r.status[size_t(indexOf("PDBILL"))]), QString("已失败"));
    QVERIFY(!r.errors[size_t(indexOf("PDBILL"))].isEmpty());
    for (const char* t : {"BUSBILL", "YSYFMONEY", "SKFKBILL", "SZBILL", "STOCKINFO"}) {
      QCOMPARE(r.status[size_t(indexOf(t))], ClearStatus::Cleared);
      QCOMPARE(rows(set.conn(), t), 0);
    }
    // Goods are not business data and stay NotTicked; PDBILL keeps its row because its delete was
    // refused.
    QCOMPARE(r.status[size_t(indexOf("ZlSpInfo"))], ClearStatus::NotTicked);
    QCOMPARE(rows(set.conn(), "PDBILL"), 1);
    QCOMPARE(rows(set.conn(), "ZLSPINFO"), 1);
    QCOMPARE(rows(set.conn(), "ZLCUSTOM"), 1);
    QCOMPARE(rows(set.conn(), "ZLCKINFO"), 1);
    QCOMPARE(rows(set.conn(), "ZLBANK"), 1);
    // Master rows remain, but their balances are zeroed: 7 and 8 in ZLCUSTOM and 99 in ZLBANK all
    // become 0.
    QVERIFY(r.prepaymentsReset && r.accountsReset);
    QCOMPARE(test::countRows(set.conn(),
                             "SELECT COUNT(*) FROM ZLCUSTOM WHERE YSMONEY = 0 AND YFMONEY = 0"),
             1);
    QCOMPARE(test::countRows(set.conn(), "SELECT COUNT(*) FROM ZLBANK WHERE BANKMONEY = 0"), 1);
    // One row in TABLE_EX2 with FIELD04 equal to kClearLog records the run.
    QCOMPARE(test::countRows(set.conn(), "SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD04 = ?",
                             {kClearLog}),
             1);
  }

  void nothingTickedChangesNothing() {
    test::TestAccountSet set;
    fill(set.conn());
    const ClearResult r =
        ClearTables(set.conn(), std::vector<bool>(clearableTables().size(), false), true, "x");
    for (ClearStatus s : r.status) QCOMPARE(s, ClearStatus::NotTicked);
    QVERIFY(!r.prepaymentsReset && !r.accountsReset);
    QCOMPARE(rows(set.conn(), "BUSBILL"), 1);
    QCOMPARE(test::countRows(set.conn(), "SELECT COUNT(*) FROM ZLBANK WHERE BANKMONEY = 99"), 1);
  }

  void withoutTheKeepOptionBalancesStay() {
    test::TestAccountSet set;
    fill(set.conn());
    std::vector<bool> ticked(clearableTables().size(), false);
    // Only YSYFMONEY is ticked and the keep flag is false: its rows go, but YSMONEY stays 7.
    ticked[size_t(indexOf("YSYFMONEY"))] = true;
    ClearTables(set.conn(), ticked, false, "x");
    QCOMPARE(rows(set.conn(), "YSYFMONEY"), 0);
    QCOMPARE(test::countRows(set.conn(), "SELECT COUNT(*) FROM ZLCUSTOM WHERE YSMONEY = 7"), 1);
  }

  void sqlToolRunsQueriesAndUpdates() {
    test::TestAccountSet set;
    fill(set.conn());
    // Blanks around the statement are accepted; columns come back named as in the select list.
    const SqlQueryResult q = RunSqlQuery(set.conn(), "  SELECT SPCODE, SPNAME FROM ZLSPINFO  ");
    QCOMPARE(q.columns, (QStringList{"SPCODE", "SPNAME"}));
    QCOMPARE(q.rows.size(), size_t(1));
    QCOMPARE(db::valueToText(q.rows[0][1]), QString("商品"));
    // Lines joined as typed, empty ones left out.
    QCOMPARE(RunSqlUpdate(set.conn(), "UPDATE ZLSPINFO\n\n   SET SPNAME = 'x'\r\n"), 1);
    // A query in update mode runs without rows.
    QCOMPARE(RunSqlUpdate(set.conn(), "SELECT * FROM ZLSPINFO"), 0);
    // An unknown table surfaces as db::DbError from either mode.
    QVERIFY_THROWS_EXCEPTION(db::DbError, RunSqlUpdate(set.conn(), "UPDATE NOSUCH SET A = 1"));
    // Query mode changes nothing.
    QVERIFY_THROWS_EXCEPTION(db::DbError, RunSqlQuery(set.conn(), "DELETE FROM ZLSPINFO"));
    // The rejected DELETE in query mode left the goods row in place.
    QCOMPARE(rows(set.conn(), "ZLSPINFO"), 1);
  }
};

QTEST_GUILESS_MAIN(TestDataClearing)
#include "tst_dataclearing.moc"
