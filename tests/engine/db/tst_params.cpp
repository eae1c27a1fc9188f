// Parameters by position and by name: what counts as a marker, repeated
// names, values kept between executions, and the mistakes that are refused.

#include "engine/db/DbFixture.h"

using namespace qm;
using namespace qm::db;
using namespace qm::db::test;

// Registers Value with Qt's meta-type system so that QTest can hold it in a data column and QFETCH
// can read it back. namedValues_data relies on this.
Q_DECLARE_METATYPE(qm::db::Value)

class TestParams : public QObject {
  Q_OBJECT

  std::unique_ptr<FreshDb> db;

 private slots:
  // One database serves every test function in this class. Its column "X:Y" has a colon inside a
  // quoted identifier, so the markers test can check that the quoted name is not taken as a
  // parameter.
  void initTestCase() {
    db = std::make_unique<FreshDb>(QStringList{
        QStringLiteral("CREATE TABLE P (A INTEGER, B VARCHAR(20), \"X:Y\" INTEGER)")});
  }
  void cleanupTestCase() { db.reset(); }
  // Runs after each test function and empties P. The ordered listings in byPositionAndByName and
  // valuesStayBoundBetweenExecutes compare the whole table, so rows left by another function must
  // not reach them.
  void cleanup() { db->conn->executeImmediate(QStringLiteral("DELETE FROM P")); }

  // For each statement, names lists the distinct parameter names in the order they first appear,
  // and count is the number of parameters. A positional statement has no names, and an EXECUTE
  // BLOCK body with no input list has no parameters.
  void markers_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("count");
    // Three markers give two parameters, because :A folds into the earlier :a regardless of case.
    QTest::newRow("repeated name, any case")
        << "SELECT A FROM P WHERE A = :a OR B = :b OR A = :A" << QStringList{"a", "b"} << 2;
    QTest::newRow("colon in a literal") << "SELECT 'x:y' || CAST(:s AS VARCHAR(9)) FROM RDB$DATABASE" << QStringList{"s"} << 1;
    QTest::newRow("doubled quote in a literal")
        << "SELECT 'it''s :x' || CAST(:s AS VARCHAR(9)) FROM RDB$DATABASE" << QStringList{"s"} << 1;
    // Inside q'{...}' a single quote does not end the literal, so neither :z nor that quote is
    // seen.
    QTest::newRow("q-string") << "SELECT q'{:z'}' || CAST(:s AS VARCHAR(9)) FROM RDB$DATABASE" << QStringList{"s"} << 1;
    QTest::newRow("quoted identifier") << "SELECT \"X:Y\" FROM P WHERE A = :a" << QStringList{"a"} << 1;
    // The line comment ends at the newline, so :a after it counts. The block comment hides both :d
    // and the ?.
    QTest::newRow("comments") << "SELECT A FROM P -- :c\nWHERE A = :a /* :d ? */" << QStringList{"a"} << 1;
    QTest::newRow("positional") << "SELECT A FROM P WHERE A = ? AND B = ?" << QStringList{} << 2;
    // Inside the block body :X refers to the declared PSQL variable and is not an input, so the
    // count is 0.
    QTest::newRow("PSQL variables")
        << "EXECUTE BLOCK RETURNS (R INTEGER) AS DECLARE X INTEGER = 3; BEGIN R = :X; SUSPEND; END"
        << QStringList{} << 0;
  }
  // The statement is only prepared, never executed, because the test checks what preparing found.
  void markers() {
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QFETCH(int, count);
    Transaction tx(*db->conn);
    Statement st = tx.prepare(sql);
    QCOMPARE(st.paramNames(), names);
    QCOMPARE(st.paramCount(), count);
  }

  // The text around the markers reaches the server unchanged.
  void namedValues_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Value>("s");
    QTest::addColumn<QString>("result");
    QTest::newRow("literal kept") << "SELECT 'x:y' || CAST(:s AS VARCHAR(9)) FROM RDB$DATABASE" << Value(QString("z")) << "x:yz";
    QTest::newRow("escaped quote kept")
        << "SELECT 'it''s :s' || CAST(:S AS VARCHAR(9)) FROM RDB$DATABASE" << Value(QString("!")) << "it's :s!";
    QTest::newRow("repeated name") << "SELECT CAST(:s AS VARCHAR(9)) || '-' || CAST(:s AS VARCHAR(9)) FROM RDB$DATABASE" << Value(QString("ab")) << "ab-ab";
    // One bound integer 41 feeds both uses. The VARCHAR cast gives "41", the INTEGER cast plus 1
    // gives 42, and the concatenation gives "4142".
    QTest::newRow("each use converts to its own type")
        << "SELECT CAST(:s AS VARCHAR(5)) || (CAST(:s AS INTEGER) + 1) FROM RDB$DATABASE" << Value(std::int64_t{41}) << "4142";
  }
  void namedValues() {
    QFETCH(QString, sql);
    QFETCH(Value, s);
    QFETCH(QString, result);
    Transaction tx(*db->conn);
    Statement st = tx.prepare(sql);
    // Binding by the lower-case name "s" also reaches the :S marker in the escaped-quote row.
    st.bind(QStringLiteral("s"), s).execute();
    QVERIFY(st.next());
    QCOMPARE(st.text(0), result);
  }

  void byPositionAndByName() {
    Transaction tx(*db->conn);
    tx.prepare(QStringLiteral("INSERT INTO P (A, B) VALUES (?, ?)"))
        .bind(0, std::int64_t{1})
        .bind(1, QStringLiteral("one"))
        .execute();
    // With names, position i is the i-th name.
    tx.prepare(QStringLiteral("INSERT INTO P (B, A) VALUES (:b, :a)"))
        .bind(0, QStringLiteral("two"))
        .bind(1, std::int64_t{2})
        .execute();
    // exec with a value list binds by position, so 3 goes to :a and "three" to :b.
    tx.exec(QStringLiteral("INSERT INTO P (A, B) VALUES (:a, :b)"), {std::int64_t{3}, QStringLiteral("three")});
    Statement st = tx.prepare(QStringLiteral("SELECT A, B FROM P ORDER BY A"));
    st.execute();
    QStringList rows;
    while (st.next()) rows << QStringLiteral("%1=%2").arg(st.integer(0)).arg(st.text(QStringLiteral("b")));
    QCOMPARE(rows, (QStringList{"1=one", "2=two", "3=three"}));
  }

  // The second execute rebinds only a, so b still holds "kept". The third binds through upper-case
  // names, and the empty Value() binds NULL.
  void valuesStayBoundBetweenExecutes() {
    Transaction tx(*db->conn);
    Statement ins = tx.prepare(QStringLiteral("INSERT INTO P (A, B) VALUES (:a, :b)"));
    ins.bind(QStringLiteral("a"), std::int64_t{1}).bind(QStringLiteral("b"), QStringLiteral("kept")).execute();
    ins.bind(QStringLiteral("a"), std::int64_t{2}).execute();
    ins.bind(QStringLiteral("A"), std::int64_t{3}).bind(QStringLiteral("B"), Value()).execute();
    Statement st = tx.prepare(QStringLiteral("SELECT A, B FROM P ORDER BY A"));
    st.execute();
    QStringList rows;
    while (st.next()) rows << QStringLiteral("%1=%2").arg(st.integer(0)).arg(st.isNull(1) ? "null" : st.text(1));
    QCOMPARE(rows, (QStringList{"1=kept", "2=kept", "3=null"}));
  }

  // The ? in the block's input list is the only parameter. :P in the body reads that input, so 21
  // comes back as 21 * 2 = 42.
  void executeBlockInput() {
    Transaction tx(*db->conn);
    Statement st = tx.prepare(QStringLiteral(
        "EXECUTE BLOCK (P INTEGER = ?) RETURNS (R INTEGER) AS BEGIN R = :P * 2; SUSPEND; END"));
    QCOMPARE(st.paramCount(), 1);
    st.bind(0, std::int64_t{21}).execute();
    QVERIFY(st.next());
    QCOMPARE(st.integer(0), std::int64_t{42});
  }

  // Mixing ? with :b is refused at prepare. Binding an unknown name, index 1 on a one-parameter
  // statement, a name on a positional statement, or index -1 is refused at bind.
  void mistakesAreRefused() {
    Transaction tx(*db->conn);
    QVERIFY_THROWS_EXCEPTION(DbError, tx.prepare(QStringLiteral("SELECT A FROM P WHERE A = ? AND B = :b")));
    Statement named = tx.prepare(QStringLiteral("SELECT A FROM P WHERE A = :a"));
    QVERIFY_THROWS_EXCEPTION(DbError, named.bind(QStringLiteral("nope"), std::int64_t{1}));
    QVERIFY_THROWS_EXCEPTION(DbError, named.bind(1, std::int64_t{1}));
    Statement positional = tx.prepare(QStringLiteral("SELECT A FROM P WHERE A = ?"));
    QVERIFY_THROWS_EXCEPTION(DbError, positional.bind(QStringLiteral("a"), std::int64_t{1}));
    QVERIFY_THROWS_EXCEPTION(DbError, positional.bind(-1, std::int64_t{1}));
    // dbErrorOf keeps the thrown error so its message can be checked. The message must name both
    // the column type and the rejected text.
    const auto e = dbErrorOf([&] { positional.bind(0, QStringLiteral("abc")); });
    QVERIFY(e);
    QVERIFY2(e->text().contains(QLatin1String("INTEGER")) && e->text().contains(QLatin1String("abc")),
             qPrintable(e->text()));
  }
};

QTEST_GUILESS_MAIN(TestParams)
#include "tst_params.moc"
