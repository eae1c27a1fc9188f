/*
 * Checks readOnlyQueryRefusal on SQL text: an empty result allows the statement, otherwise the
 * text must name what writes, GEN_ID with a step other than a written zero, NEXT VALUE FOR,
 * RDB$SET_CONTEXT, or SELECT for a statement that is no SELECT. The same words inside string
 * literals, comments and quoted names are ignored.
 */
#include <QtTest>

#include "engine/data/ReadOnlyQuery.h"

using qm::data::readOnlyQueryRefusal;

// Statements a read-only query must refuse because their effect outlives the
// read-only transaction, and look-alikes that only read.
class TestReadOnlyQuery : public QObject {
  Q_OBJECT
 private slots:
  void refusal_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("reason");  // empty: allowed
    QTest::newRow("plain select") << "SELECT USERCODE FROM ZLUSERINFO" << "";
    // A step written as 0, also in parentheses or negated, only reads the generator.
    QTest::newRow("gen_id step 0") << "SELECT GEN_ID(RDB$1, 0) FROM RDB$DATABASE" << "";
    QTest::newRow("gen_id step (0)") << "select gen_id( g , (0) ) from rdb$database" << "";
    QTest::newRow("gen_id step -0") << "SELECT GEN_ID(G, -0) FROM RDB$DATABASE" << "";
    QTest::newRow("gen_id in a literal") << "SELECT 'GEN_ID(G, 5)' FROM RDB$DATABASE" << "";
    QTest::newRow("next value in a comment")
        << "SELECT 1 /* NEXT VALUE FOR G */ FROM RDB$DATABASE -- RDB$SET_CONTEXT\n" << "";
    QTest::newRow("quoted name") << "SELECT \"NEXT VALUE FOR\" FROM T" << "";
    QTest::newRow("get_context") << "SELECT RDB$GET_CONTEXT('SYSTEM', 'DB_NAME') FROM "
                                    "RDB$DATABASE" << "";
    QTest::newRow("gen_id step n") << "SELECT GEN_ID(RDB$1, 1000) FROM RDB$DATABASE" << "GEN_ID";
    QTest::newRow("gen_id lower case") << "select gen_id(rdb$1,-1) from rdb$database" << "GEN_ID";
    // A step is refused unless written as zero; 0 + 1 and a column both count as steps.
    QTest::newRow("gen_id step expression")
        << "SELECT GEN_ID(G, 0 + 1) FROM RDB$DATABASE" << "GEN_ID";
    QTest::newRow("gen_id step from a column")
        << "SELECT GEN_ID(G, ID) FROM ZLUSERINFO" << "GEN_ID";
    // One refused call is enough, even when another call in the same statement has step 0.
    QTest::newRow("gen_id nested")
        << "SELECT GEN_ID(G, 0), GEN_ID(H, COALESCE(NULL, 7)) FROM RDB$DATABASE" << "GEN_ID";
    QTest::newRow("gen_id spaced") << "SELECT GEN_ID\n (G, 2) FROM RDB$DATABASE" << "GEN_ID";
    QTest::newRow("next value") << "SELECT NEXT VALUE FOR G FROM RDB$DATABASE" << "NEXT VALUE FOR";
    QTest::newRow("next value spaced") << "select next\tvalue\nfor g from rdb$database"
                                       << "NEXT VALUE FOR";
    QTest::newRow("set_context")
        << "SELECT RDB$SET_CONTEXT('USER_SESSION', 'A', 'B') FROM RDB$DATABASE"
        << "RDB$SET_CONTEXT";
    // EXECUTE BLOCK is refused with a reason naming SELECT.
    QTest::newRow("execute block")
        << "EXECUTE BLOCK RETURNS (X BIGINT) AS BEGIN X = 1; SUSPEND; END" << "SELECT";
  }

  void refusal() {
    QFETCH(QString, sql);
    QFETCH(QString, reason);
    // An empty reason means the statement is allowed.
    const QString why = readOnlyQueryRefusal(sql);
    if (reason.isEmpty())
      QVERIFY2(why.isEmpty(), qPrintable(why));
    else
      QVERIFY2(why.contains(reason), qPrintable(why));
  }
};

QTEST_GUILESS_MAIN(TestReadOnlyQuery)
#include "tst_readonlyquery.moc"
