// Row statements sent as one EXECUTE BLOCK: what reaches the table is what
// the statements one by one would leave, in their order, with every kind of
// value, past the size of one block, and a failing row fails the whole.

#include "engine/db/DbFixture.h"
#include "engine/db/RowBatch.h"
#include "engine/db/StatementCounters.h"

using namespace qm;
using namespace qm::db;
using namespace qm::db::test;

namespace {

const QString kSchema = QStringLiteral(
    "CREATE TABLE R (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(1000), "
    "AMOUNT NUMERIC(18,4), N BIGINT, FLAG BOOLEAN, DDAY DATE, STAMP TIMESTAMP, NOTE VARCHAR(10))");
const QString kInsert = QStringLiteral(
    "INSERT INTO R (ID, NAME, AMOUNT, N, FLAG, DDAY, STAMP) VALUES (?, ?, ?, ?, ?, ?, ?)");
const QString kUpsert =
    QStringLiteral("UPDATE OR INSERT INTO R (ID, NAME) VALUES (?, ?) MATCHING (ID)");

// Row i of the insert: every type, nulls in turn, texts of every width.
std::vector<Value> rowValues(int i) {
  const QString name = i % 7 == 0   ? QString()
                       : i % 5 == 0 ? QString(900, QChar(0x4E00 + i % 50))  // 900 characters
                       : i % 3 == 0 ? QStringLiteral("名称 %1 ").arg(i).repeated(12)
                                    : QStringLiteral("n%1").arg(i);
  return {std::int64_t{i},
          i % 11 == 0 ? Value() : Value(name),
          i % 4 == 0 ? Value() : Value(Money::fromRaw(123456789012LL * (i % 2 ? 1 : -1) + i)),
          i % 6 == 0 ? Value() : Value(std::int64_t{i} * 1000000007LL),
          i % 9 == 0 ? Value() : Value(i % 2 == 0),
          i % 8 == 0 ? Value() : Value(QDate(2024, 1, 1).addDays(i)),
          i % 10 == 0 ? Value() : Value(QDateTime(QDate(2024, 2, 2), QTime(8, 0)).addSecs(i))};
}

std::vector<std::vector<Value>> readAll(Connection& conn) {
  Transaction tx(conn);
  Statement st = tx.prepare(
      QStringLiteral("SELECT ID, NAME, AMOUNT, N, FLAG, DDAY, STAMP FROM R ORDER BY ID"));
  st.execute();
  std::vector<std::vector<Value>> rows;
  while (st.next()) {
    std::vector<Value> r;
    for (int c = 0; c < 7; ++c) r.push_back(st.value(c));
    rows.push_back(r);
  }
  return rows;
}

}  // namespace

class TestRowBatch : public QObject {
  Q_OBJECT

 private slots:
  // Rows of one statement, few and many (past one block), with every kind
  // of value and null: the same rows as one by one, one round trip for up
  // to a block's worth.
  void sameRowsAsOneByOne_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("executions");
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("three") << 3 << 1;
    QTest::newRow("a block") << 128 << 1;
    QTest::newRow("past a block") << 300 << 2;
  }
  void sameRowsAsOneByOne() {
    QFETCH(int, rows);
    QFETCH(int, executions);
    FreshDb batched({kSchema}), single({kSchema});
    const StatementCounters before = statementCounters(*batched.conn);
    inTransaction(*batched.conn, [&](Transaction& tx) {
      RowBatch batch;
      for (int i = 1; i <= rows; ++i) batch.add(kInsert, rowValues(i));
      batch.execute(tx);
      QVERIFY(batch.empty());
    });
    QCOMPARE(int(statementCounters(*batched.conn).executions - before.executions), executions);
    inTransaction(*single.conn, [&](Transaction& tx) {
      Statement st = tx.prepare(kInsert);
      for (int i = 1; i <= rows; ++i) {
        const std::vector<Value> v = rowValues(i);
        for (size_t c = 0; c < v.size(); ++c) st.bind(int(c), v[c]);
        st.execute();
      }
    });
    const auto got = readAll(*batched.conn), expected = readAll(*single.conn);
    QCOMPARE(got.size(), size_t(rows));
    for (size_t r = 0; r < got.size(); ++r)
      for (size_t c = 0; c < got[r].size(); ++c) QM_COMPARE_VALUE(got[r][c], expected[r][c]);
  }

  // Statements run in the order they were added, across statements and
  // blocks: the last write of a key wins.
  void order() {
    FreshDb db({kSchema});
    inTransaction(*db.conn, [&](Transaction& tx) {
      RowBatch batch;
      for (int round = 0; round < 3; ++round) {
        batch.add(kUpsert, {std::int64_t{1}, QStringLiteral("round %1").arg(round)});
        for (int i = 2; i < 200; ++i)
          batch.add(kUpsert, {std::int64_t{i}, QStringLiteral("%1.%2").arg(round).arg(i)});
      }
      batch.add(QStringLiteral("UPDATE R SET NOTE = ? WHERE ID = ?"),
                {QStringLiteral("last"), std::int64_t{1}});
      batch.execute(tx);
    });
    Transaction tx(*db.conn);
    QM_COMPARE_VALUE(tx.scalar(QStringLiteral("SELECT NAME || NOTE FROM R WHERE ID = 1")),
                     Value(QStringLiteral("round 2last")));
    QM_COMPARE_VALUE(tx.scalar(QStringLiteral("SELECT NAME FROM R WHERE ID = 150")),
                     Value(QStringLiteral("2.150")));
    QM_COMPARE_VALUE(tx.scalar(QStringLiteral("SELECT COUNT(*) FROM R")),
                     Value(std::int64_t{199}));
  }

  // A row the table refuses (a key twice, a text too long for its column)
  // fails the batch with the database's own error; the unit writes nothing.
  void failingRow_data() {
    QTest::addColumn<int>("bad");
    QTest::addColumn<qlonglong>("gds");
    QTest::newRow("key twice, first block") << 3 << qlonglong(gds::kUniqueKeyViolation);
    QTest::newRow("key twice, later block") << 250 << qlonglong(gds::kUniqueKeyViolation);
    QTest::newRow("text too long") << -1 << qlonglong(335544321);  // isc_arith_except
  }
  void failingRow() {
    QFETCH(int, bad);
    QFETCH(qlonglong, gds);
    FreshDb db({kSchema});
    const auto e = dbErrorOf([&] {
      inTransaction(*db.conn, [&](Transaction& tx) {
        RowBatch batch;
        for (int i = 1; i <= 300; ++i) {
          batch.add(kInsert, rowValues(i));
          if (i == bad) batch.add(kInsert, rowValues(bad));
        }
        batch.add(QStringLiteral("UPDATE R SET NOTE = ? WHERE ID = ?"),
                  {bad > 0 ? QStringLiteral("short") : QStringLiteral("far too long"),
                   std::int64_t{1}});
        batch.execute(tx);
      });
    });
    QVERIFY(e);
    QVERIFY2(e->hasGdsCode(std::intptr_t(gds)), qPrintable(e->text()));
    QVERIFY(readAll(*db.conn).empty());
  }
};

QTEST_GUILESS_MAIN(TestRowBatch)
#include "tst_rowbatch.moc"
