// The attachment keeps prepared statements between transactions: the same
// results, one prepare for many executions, and nothing that outlives the
// attachment or stops the tables from being changed.

#include "DbFixture.h"
#include "engine/db/StatementCounters.h"

#include <ibase.h>

using namespace qm;
using namespace qm::db;
using namespace qm::db::test;

class TestStatementCache : public QObject {
  Q_OBJECT

  static QStringList schema() {
    return {QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), "
                           "AMOUNT NUMERIC(18,4))")};
  }

  static void insertRows(Connection& conn, int from, int to) {
    inTransaction(conn, [&](Transaction& tx) {
      for (int i = from; i < to; ++i) {
        tx.prepare(QStringLiteral("INSERT INTO T (ID, NAME, AMOUNT) VALUES (?, ?, ?)"))
            .bind(0, std::int64_t(i))
            .bind(1, QStringLiteral("行%1").arg(i))
            .bind(2, Money::fromInt(i))
            .execute();
      }
    });
  }

  static Money sumFrom(Connection& conn, int minId) {
    return inTransaction(conn, [&](Transaction& tx) {
      auto st = tx.prepare(QStringLiteral("SELECT SUM(AMOUNT) FROM T WHERE ID >= ?"));
      st.bind(0, std::int64_t(minId)).execute();
      return st.next() ? st.money(0) : Money();
    });
  }

 private slots:
  void reusedAcrossTransactionsWithOnePrepare() {
    FreshDb db(schema());
    resetStatementCounters(*db.conn);
    insertRows(*db.conn, 1, 51);  // one transaction, 50 prepares of one text
    insertRows(*db.conn, 51, 101);
    QCOMPARE(sumFrom(*db.conn, 1), Money::fromInt(5050));
    QCOMPARE(sumFrom(*db.conn, 100), Money::fromInt(100));
    QCOMPARE(sumFrom(*db.conn, 101), Money());  // SUM of no rows is null

    const StatementCounters c = statementCounters(*db.conn);
    QCOMPARE(c.prepares, std::uint64_t(2));
    QCOMPARE(c.executions, std::uint64_t(103));
    QCOMPARE(c.reuses, std::uint64_t(101));
  }

  // A kept statement starts with no values bound, as a fresh one does.
  void keptStatementStartsUnbound() {
    FreshDb db(schema());
    insertRows(*db.conn, 1, 3);
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM T WHERE NAME = ? OR ? IS NULL");
    inTransaction(*db.conn, [&](Transaction& tx) {
      tx.prepare(sql).bind(0, QStringLiteral("行1")).bind(1, QStringLiteral("x")).execute();
    });
    inTransaction(*db.conn, [&](Transaction& tx) {
      auto st = tx.prepare(sql);
      st.execute();  // both null: every row
      QVERIFY(st.next());
      QCOMPARE(st.integer(0), std::int64_t(2));
    });
  }

  // Two statements of the same text open at once each get their own.
  void sameTextTwiceAtOnce() {
    FreshDb db(schema());
    insertRows(*db.conn, 1, 4);
    inTransaction(*db.conn, [&](Transaction& tx) {
      const QString sql = QStringLiteral("SELECT ID FROM T ORDER BY ID");
      auto a = tx.prepare(sql);
      auto b = tx.prepare(sql);
      a.execute();
      b.execute();
      QVERIFY(a.next());
      QVERIFY(b.next());
      QVERIFY(b.next());
      QCOMPARE(a.integer(0), std::int64_t(1));
      QCOMPARE(b.integer(0), std::int64_t(2));
    });
  }

  // Tables changed by another attachment: the kept statement is prepared
  // again (or still fits) and gives the new truth, never an error.
  void tableChangedByAnotherAttachment() {
    FreshDb db(schema());
    insertRows(*db.conn, 1, 4);
    QCOMPARE(sumFrom(*db.conn, 1), Money::fromInt(6));  // kept now

    auto other = db.attachAgain();
    other->executeImmediate(QStringLiteral("ALTER TABLE T ADD EXTRA INTEGER"));
    other->executeImmediate(QStringLiteral("ALTER TABLE T ALTER AMOUNT TYPE NUMERIC(18,2)"));
    inTransaction(*other, [](Transaction& tx) {
      tx.exec(QStringLiteral("UPDATE T SET AMOUNT = AMOUNT + 0.25, EXTRA = 1"));
    });
    QCOMPARE(sumFrom(*db.conn, 1), Money::parse(QStringLiteral("6.75")).value());
    insertRows(*db.conn, 4, 5);
    QCOMPARE(sumFrom(*db.conn, 1), Money::parse(QStringLiteral("10.75")).value());

    // Dropping the table elsewhere waits for this attachment, which holds
    // statements on it, as it would while it ran one; once it has gone, the
    // table can be dropped and made again.
    const auto refused = dbErrorOf([&] { other->executeImmediate(QStringLiteral("DROP TABLE T")); });
    QVERIFY(refused.has_value());
    QVERIFY(refused->hasGdsCode(isc_obj_in_use));
    db.conn->close();
    other->executeImmediate(QStringLiteral("DROP TABLE T"));
    other->executeImmediate(QStringLiteral(
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), AMOUNT NUMERIC(18,4))"));
    insertRows(*other, 7, 8);
    db.conn->reopen();
    QCOMPARE(sumFrom(*db.conn, 1), Money::fromInt(7));
  }

  // DDL on the attachment itself is not held up by what it keeps.
  void ddlOnTheSameAttachment() {
    FreshDb db(schema());
    insertRows(*db.conn, 1, 3);
    QCOMPARE(sumFrom(*db.conn, 1), Money::fromInt(3));
    QVERIFY(!dbErrorOf([&] { db.conn->executeImmediate(QStringLiteral("DROP TABLE T")); }));
    inTransaction(*db.conn, [](Transaction& tx) {
      tx.exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, "
                             "NAME VARCHAR(20), AMOUNT NUMERIC(18,4))"));
    });
    insertRows(*db.conn, 5, 6);
    QCOMPARE(sumFrom(*db.conn, 1), Money::fromInt(5));
  }

  // Closing and opening the account set again: nothing kept survives the
  // attachment that made it.
  void closeAndReopen() {
    FreshDb db(schema());
    insertRows(*db.conn, 1, 3);
    QCOMPARE(sumFrom(*db.conn, 1), Money::fromInt(3));
    db.conn->close();
    QVERIFY(dbErrorOf([&] { sumFrom(*db.conn, 1); }).has_value());
    db.conn->reopen();
    resetStatementCounters(*db.conn);
    QCOMPARE(sumFrom(*db.conn, 1), Money::fromInt(3));
    QCOMPARE(statementCounters(*db.conn).prepares, std::uint64_t(1));
  }

  // More texts than the cache keeps (256): the least recently used go,
  // every statement still answers right.
  void boundedCache() {
    FreshDb db(schema());
    insertRows(*db.conn, 1, 2);
    resetStatementCounters(*db.conn);
    auto run = [](Transaction& tx, int i) {
      auto st = tx.prepare(QStringLiteral("SELECT ID + %1 FROM T").arg(i));
      st.execute();
      QVERIFY(st.next());
      QCOMPARE(st.integer(0), std::int64_t(1 + i));
    };
    inTransaction(*db.conn, [&](Transaction& tx) {
      for (int i = 0; i < 300; ++i) run(tx, i);
      for (int i = 299; i >= 0; --i) run(tx, i);  // newest first: 299…44 are kept
    });
    const StatementCounters c = statementCounters(*db.conn);
    QCOMPARE(c.reuses, std::uint64_t(256));
    QCOMPARE(c.prepares, std::uint64_t(300 + 44));
  }
};

QTEST_GUILESS_MAIN(TestStatementCache)
#include "tst_statementcache.moc"
