// Values through the database: every column type there and back, money
// exactly, text in UTF-8, blobs, NULLs, type names, and the conversions a
// parameter accepts or refuses.

#include "engine/db/DbFixture.h"

#include <QRandomGenerator>

using namespace qm;
using namespace qm::db;
using namespace qm::db::test;

// Needed so that Value can serve as a QTest data column (in, out, stored) and be read back with
// QFETCH.
Q_DECLARE_METATYPE(qm::db::Value)

namespace {

// Builds a Money from a narrow literal by decoding it as UTF-8 and passing it to Money::fromText.
Money money(const char* text) { return Money::fromText(QString::fromUtf8(text)); }

}  // namespace

// All test functions share one table V and never delete from it. Each written row takes a new id
// from nextId, so rows written by different data rows do not collide.
class TestValues : public QObject {
  Q_OBJECT

  std::unique_ptr<FreshDb> db;
  // Ids are pre-incremented, so the first row gets 1. otherScales and doubleColumnsReadAsText also
  // take ids from here directly.
  int nextId = 0;

  // Inserts v into column `col` of a new row; returns the row's id.
  int insert(const QString& col, const Value& v) {
    // The insert runs in its own transaction and commits, so the reading transaction opened
    // afterwards sees the row. The column name is spliced into the SQL text, while the id and the
    // value are bound.
    Transaction tx(*db->conn);
    // The id is taken before the statement runs, so a refused bind in bindConversion still uses up
    // an id and later ids stay unique.
    const int id = ++nextId;
    tx.prepare(QStringLiteral("INSERT INTO V (ID, %1) VALUES (?, ?)").arg(col))
        .bind(0, std::int64_t{id})
        .bind(1, v)
        .execute();
    tx.commit();
    return id;
  }
  // Returns the statement already positioned on the row, so callers read columns straight away. A
  // missing row throws DbError, which fails the test function.
  Statement select(Transaction& tx, const QString& what, int id) {
    Statement st = tx.prepare(QStringLiteral("SELECT %1 FROM V WHERE ID = ?").arg(what));
    st.bind(0, std::int64_t{id}).execute();
    if (!st.next()) throw DbError(QStringLiteral("row %1 is missing").arg(id));
    return st;
  }

 private slots:
  // One column for each type under test. O is four raw bytes with no character set, and TB and BB
  // are the two blob kinds.
  void initTestCase() {
    db = std::make_unique<FreshDb>(QStringList{QStringLiteral(
        "CREATE TABLE V (ID INTEGER NOT NULL PRIMARY KEY, M NUMERIC(18,4), N2 NUMERIC(9,2), "
        "I INTEGER, SI SMALLINT, BI BIGINT, S VARCHAR(20), C CHAR(6), TB BLOB SUB_TYPE TEXT, "
        "BB BLOB SUB_TYPE BINARY, D DATE, TS TIMESTAMP, F BOOLEAN, X DOUBLE PRECISION, "
        "O CHAR(4) CHARACTER SET OCTETS)")});
  }
  void cleanupTestCase() { db.reset(); }

  // These values cover both ends of NUMERIC(18,4), which allows 14 integer digits and 4 decimals,
  // plus its smallest step of 0.0001 and zero. The text of each row is also the text toString must
  // give back, so "1234.5" comes back without trailing zeros.
  void moneyRoundTrip_data() {
    QTest::addColumn<QString>("text");
    for (const char* t : {"99999999999999.9999", "-99999999999999.9999", "-0.0001", "0",
                          "0.0001", "1234.5"})
      QTest::newRow(t) << QString::fromLatin1(t);
  }
  void moneyRoundTrip() {
    QFETCH(QString, text);
    const Money m = Money::fromText(text);
    const int id = insert(QStringLiteral("M"), m);
    Transaction tx(*db->conn);
    // Column 1 is the server's own CAST of the stored number, which checks what was written
    // independently of how the client reads NUMERIC.
    Statement st = select(tx, QStringLiteral("M, CAST(M AS VARCHAR(30))"), id);
    QCOMPARE(st.money(0).toString(), text);
    // Beyond matching text, the value read must be a Money equal to the one bound.
    QM_COMPARE_VALUE(st.value(0), m);
    // What the server stored, in its own words.
    QCOMPARE(Money::fromText(st.text(1)), m);
  }

  // in and out differ only where storage changes the value. The rows checked this way are a CHAR
  // padded and then trimmed, and a null QString stored as empty text rather than SQL NULL; the
  // isNull check in valueRoundTrip tells these apart.
  void valueRoundTrip_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<Value>("in");
    QTest::addColumn<Value>("out");
    // 𠮷 and 😀 lie outside the Basic Multilingual Plane, so each takes four bytes in UTF-8 and two
    // QChars.
    const QString chinese = QString::fromUtf8("𠮷野家 😀");
    QString twentyWide;
    // Twenty emoji fill VARCHAR(20) exactly, because the limit counts characters, not the 80 UTF-8
    // bytes or the 40 QChars.
    for (int i = 0; i < 20; ++i) twentyWide += QString::fromUtf8("😀");
    // The smallest INTEGER, -2^31. The next rows use the smallest SMALLINT and the largest BIGINT.
    QTest::newRow("integer") << "I" << Value(std::int64_t{-2147483648}) << Value(std::int64_t{-2147483648});
    QTest::newRow("smallint") << "SI" << Value(std::int64_t{-32768}) << Value(std::int64_t{-32768});
    QTest::newRow("bigint") << "BI" << Value(std::int64_t{9223372036854775807})
                            << Value(std::int64_t{9223372036854775807});
    QTest::newRow("numeric(9,2)") << "N2" << Value(money("-1234567.89")) << Value(money("-1234567.89"));
    QTest::newRow("4-byte chars") << "S" << Value(chinese) << Value(chinese);
    QTest::newRow("full varchar of 4-byte chars") << "S" << Value(twentyWide) << Value(twentyWide);
    QTest::newRow("empty text") << "S" << Value(QString()) << Value(QString(""));
    QTest::newRow("char trimmed") << "C" << Value(QString::fromUtf8("汉字")) << Value(QString::fromUtf8("汉字"));
    // CHAR(6) comes back with trailing blanks removed but leading blanks kept, so "  x " reads as
    // "  x".
    QTest::newRow("char keeps leading blanks") << "C" << Value(QString("  x ")) << Value(QString("  x"));
    QTest::newRow("text blob") << "TB" << Value(chinese) << Value(chinese);
    // The leap day and the first and last dates a QDate row here can reach all have to survive
    // unchanged.
    QTest::newRow("date") << "D" << Value(QDate(2024, 2, 29)) << Value(QDate(2024, 2, 29));
    QTest::newRow("first date") << "D" << Value(QDate(1, 1, 1)) << Value(QDate(1, 1, 1));
    QTest::newRow("last date") << "D" << Value(QDate(9999, 12, 31)) << Value(QDate(9999, 12, 31));
    // The 999 milliseconds must survive the TIMESTAMP round trip.
    const QDateTime stamp(QDate(2023, 12, 31), QTime(23, 59, 59, 999));
    QTest::newRow("timestamp") << "TS" << Value(stamp) << Value(stamp);
    QTest::newRow("true") << "F" << Value(true) << Value(true);
    QTest::newRow("false") << "F" << Value(false) << Value(false);
    // The length is given explicitly because the literal begins with a NUL byte. Unlike the CHAR
    // column C, the trailing space in this octet column is expected back.
    QTest::newRow("octets") << "O" << Value(QByteArray("\x00\xff\x10 ", 4)) << Value(QByteArray("\x00\xff\x10 ", 4));
    // A NULL row for each listed column. N2, SI and BI are left out.
    for (const char* col : {"M", "I", "S", "C", "TB", "BB", "D", "TS", "F", "X", "O"})
      QTest::newRow(qPrintable(QStringLiteral("null %1").arg(col))) << col << Value() << Value();
  }
  void valueRoundTrip() {
    QFETCH(QString, column);
    QFETCH(Value, in);
    QFETCH(Value, out);
    const int id = insert(column, in);
    Transaction tx(*db->conn);
    Statement st = select(tx, column, id);
    QM_COMPARE_VALUE(st.value(0), out);
    // A null read must correspond exactly to an expected value holding the empty alternative,
    // index 0.
    QCOMPARE(st.isNull(0), out.index() == 0);
    QCOMPARE(st.text(0), valueToText(out));
  }

  // Only ID and M are written, so every column after ID is NULL. Each typed reader must return its
  // empty default for NULL instead of throwing.
  void nullReadsAsEmpty() {
    const int id = insert(QStringLiteral("M"), Value());
    Transaction tx(*db->conn);
    Statement st = select(tx, QStringLiteral("*"), id);
    for (int i = 1; i < st.columnCount(); ++i) {
      QVERIFY(st.isNull(i));
      QCOMPARE(st.text(i), QString());
      QCOMPARE(st.money(i), Money());
      QCOMPARE(st.integer(i), std::int64_t{0});
      QCOMPARE(st.boolean(i), false);
      QVERIFY(!st.date(i).isValid());
      QVERIFY(st.blob(i).isEmpty());
    }
  }

  void blobRoundTrip_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QByteArray>("content");
    // The fixed seed 42 gives the same bytes on every run. 3 MB + 7 is not a whole number of
    // kilobytes.
    QByteArray random(3 * 1024 * 1024 + 7, Qt::Uninitialized);
    QRandomGenerator gen(42);
    for (char& c : random) c = static_cast<char>(gen.bounded(256));
    // A non-null empty array must store an empty blob, not NULL, because blobRoundTrip checks that
    // the column is not NULL.
    QTest::newRow("empty") << "BB" << QByteArray("");
    QTest::newRow("one byte") << "BB" << QByteArray(1, '\0');
    QTest::newRow("just over a segment") << "BB" << random.left(65536);
    QTest::newRow("3 MB binary") << "BB" << random;
    // Each repeat is 3 + 3 + 4 + 1 + 1 = 12 UTF-8 bytes, so 300000 repeats make 3,600,000 bytes of
    // text.
    QTest::newRow("3 MB text") << "TB" << QString::fromUtf8("汉字😀ab").repeated(300000).toUtf8();
  }
  void blobRoundTrip() {
    QFETCH(QString, column);
    QFETCH(QByteArray, content);
    const int id = insert(column, content);
    Transaction tx(*db->conn);
    Statement st = select(tx, column, id);
    QVERIFY(!st.isNull(0));
    const QByteArray back = st.blob(0);
    // The sizes are compared first, so a mismatch reports two lengths rather than a comparison of
    // megabytes.
    QCOMPARE(back.size(), content.size());
    QVERIFY(back == content);
    // A text blob must also decode through text() to the same characters as the UTF-8 content.
    if (column == QLatin1String("TB")) QVERIFY(st.text(0) == QString::fromUtf8(content));
  }

  void columnTypeNames() {
    Transaction tx(*db->conn);
    // Columns are described once the statement is prepared, without executing it.
    Statement st = tx.prepare(QStringLiteral("SELECT * FROM V"));
    QStringList names, types;
    for (int i = 0; i < st.columnCount(); ++i) {
      names << st.columnName(i);
      types << st.columnTypeName(i);
    }
    QCOMPARE(names.join(u' '), QStringLiteral("ID M N2 I SI BI S C TB BB D TS F X O"));
    // Types read back in declared form, except that BLOB SUB_TYPE BINARY appears as BLOB and
    // CHAR(4) CHARACTER SET OCTETS as CHAR(4).
    QCOMPARE(types, (QStringList{"INTEGER", "NUMERIC(18,4)", "NUMERIC(9,2)", "INTEGER", "SMALLINT",
                                 "BIGINT", "VARCHAR(20)", "CHAR(6)", "BLOB SUB_TYPE TEXT", "BLOB",
                                 "DATE", "TIMESTAMP", "BOOLEAN", "DOUBLE PRECISION", "CHAR(4)"}));

    // The quoted alias keeps its case, "Code". Multiplying scale 4 by scale 2 gives NUMERIC(18,6),
    // and COUNT used as a window function is BIGINT.
    Statement agg = tx.prepare(QStringLiteral(
        "SELECT ID AS \"Code\", M * N2 AS PRODUCT, COUNT(*) OVER () AS N FROM V"));
    QCOMPARE(agg.columnName(0), QStringLiteral("Code"));
    QCOMPARE(agg.columnTypeName(1), QStringLiteral("NUMERIC(18,6)"));
    QCOMPARE(agg.columnTypeName(2), QStringLiteral("BIGINT"));
    // columnIndex ignores case: "code" finds "Code" and "product" finds PRODUCT, while an unknown
    // name returns -1.
    QCOMPARE(agg.columnIndex(QStringLiteral("code")), 0);
    QCOMPARE(agg.columnIndex(QStringLiteral("product")), 1);
    QCOMPARE(agg.columnIndex(QStringLiteral("nothing")), -1);
  }

  // Results of other scales round half away from zero to four places.
  void otherScales_data() {
    QTest::addColumn<QString>("m");
    QTest::addColumn<QString>("n2");
    QTest::addColumn<QString>("product");
    // M * N2 has scale 6, and the reader rounds it to 4 places. 0.0001 * 0.50 = 0.000050 is
    // exactly half, so it rounds to 0.0001. 0.000049 rounds to 0, and 1.2345 * 2.00 = 2.469000
    // prints as 2.469.
    QTest::newRow("half rounds up") << "0.0001" << "0.50" << "0.0001";
    QTest::newRow("negative half rounds down") << "-0.0001" << "0.50" << "-0.0001";
    QTest::newRow("below half") << "0.0001" << "0.49" << "0";
    QTest::newRow("exact") << "1.2345" << "2.00" << "2.469";
    // 12345678.1234 * 99.99 = 1234444355.558766, which rounds to 1234444355.5588.
    QTest::newRow("large") << "12345678.1234" << "99.99" << "1234444355.5588";
  }
  void otherScales() {
    QFETCH(QString, m);
    QFETCH(QString, n2);
    QFETCH(QString, product);
    Transaction tx(*db->conn);
    // This function inserts without insert(), so it takes its id itself. It reads the row in the
    // same uncommitted transaction.
    const int id = ++nextId;
    tx.exec(QStringLiteral("INSERT INTO V (ID, M, N2, I) VALUES (?, ?, ?, 7)"),
            {std::int64_t{id}, Money::fromText(m), Money::fromText(n2)});
    Statement st = select(tx, QStringLiteral("M * N2, N2 + 0, I"), id);
    QCOMPARE(st.money(0).toString(), product);
    QCOMPARE(st.money(1), Money::fromText(n2));
    QCOMPARE(st.money(2), Money::fromInt(7));
    QCOMPARE(st.integer(2), std::int64_t{7});
  }

  void doubleColumnsReadAsText_data() {
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("money");
    // Text shows the double in its short form, while money() rounds it to four places. 1.23456
    // becomes 1.2346, and 1e-5 reads as the text "1e-05" and the money "0".
    QTest::newRow("fraction") << "1.23456" << "1.23456" << "1.2346";
    QTest::newRow("negative half") << "-2.00005" << "-2.00005" << "-2.0001";
    QTest::newRow("integer") << "3" << "3" << "3";
    QTest::newRow("tiny") << "1e-5" << "1e-05" << "0";
  }
  void doubleColumnsReadAsText() {
    QFETCH(QString, literal);
    QFETCH(QString, text);
    QFETCH(QString, money);
    Transaction tx(*db->conn);
    const int id = ++nextId;
    // The literal goes into the SQL text, so the server parses it as a constant for the DOUBLE
    // column instead of receiving a bound value.
    tx.exec(QStringLiteral("INSERT INTO V (ID, X) VALUES (?, %1)").arg(literal), {std::int64_t{id}});
    Statement st = select(tx, QStringLiteral("X"), id);
    QCOMPARE(st.text(0), text);
    QCOMPARE(st.money(0).toString(), money);
  }

  void bindConversion_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<Value>("in");
    // In the error column, a non-empty entry is a piece of text the refusal message must contain,
    // and stored is then unused.
    QTest::addColumn<QString>("error");  // part of the message; empty: accepted
    QTest::addColumn<Value>("stored");
    QTest::newRow("text to integer") << "I" << Value(QString("12")) << "INTEGER" << Value();
    // Money refuses to go into INTEGER unless it is whole: 12 is stored, 12.5 is refused. Text
    // such as "12" is refused as well.
    QTest::newRow("fraction to integer") << "I" << Value(money("12.5")) << "INTEGER" << Value();
    QTest::newRow("whole money to integer") << "I" << Value(money("12")) << "" << Value(std::int64_t{12});
    QTest::newRow("bool to integer") << "I" << Value(true) << "" << Value(std::int64_t{1});
    QTest::newRow("int to numeric") << "M" << Value(std::int64_t{7}) << "" << Value(money("7"));
    // 922337203685477 at scale 4 is 9223372036854770000, just below the BIGINT maximum
    // 9223372036854775807. Adding 1 gives 9223372036854780000, which overflows, hence "out of
    // range" in the next row.
    QTest::newRow("largest int to numeric") << "M" << Value(std::int64_t{922337203685477}) << ""
                                            << Value(money("922337203685477"));
    QTest::newRow("int too large for numeric") << "M" << Value(std::int64_t{922337203685478})
                                               << "out of range" << Value();
    QTest::newRow("int too large for smallint") << "SI" << Value(std::int64_t{40000})
                                                << "out of range" << Value();
    // 1.005 at scale 2 is exactly half a step and rounds away from zero to 1.01.
    QTest::newRow("money to numeric(9,2)") << "N2" << Value(money("1.005")) << "" << Value(money("1.01"));
    QTest::newRow("21 characters") << "S" << Value(QString(21, u'x')) << "string right truncation" << Value();
    QTest::newRow("21 wide characters") << "S" << Value(QString::fromUtf8("😀").repeated(21))
                                        << "string right truncation" << Value();
    QTest::newRow("money to text") << "S" << Value(money("12.5")) << "" << Value(QString("12.5"));
    QTest::newRow("stamp to text") << "S" << Value(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)))
                                   << "" << Value(QString("2024-01-02 03:04:05"));
    QTest::newRow("text to boolean") << "F" << Value(QString("true")) << "BOOLEAN" << Value();
    // A date is accepted from ISO text, while other text is refused with a message naming DATE. An
    // invalid QDate binds NULL.
    QTest::newRow("iso text to date") << "D" << Value(QString("2024-03-01")) << "" << Value(QDate(2024, 3, 1));
    QTest::newRow("other text to date") << "D" << Value(QString("someday")) << "DATE" << Value();
    QTest::newRow("date to timestamp") << "TS" << Value(QDate(2024, 5, 6)) << ""
                                       << Value(QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    QTest::newRow("invalid date is null") << "D" << Value(QDate()) << "" << Value();
    QTest::newRow("money to blob") << "BB" << Value(money("1")) << "BLOB" << Value();
  }
  void bindConversion() {
    QFETCH(QString, column);
    QFETCH(Value, in);
    QFETCH(QString, error);
    QFETCH(Value, stored);
    int id = 0;
    // A refused insert leaves id at 0. The error, if any, is kept for the checks below.
    const auto e = dbErrorOf([&] { id = insert(column, in); });
    if (!error.isEmpty()) {
      QVERIFY2(e, "the value was accepted");
      QVERIFY2(e->text().contains(error), qPrintable(e->text()));
      // Range and truncation refusals must carry GDS code 335544321. The other refusals are
      // checked by message text only.
      if (error == QLatin1String("out of range") || error.contains(QLatin1String("truncation")))
        QCOMPARE(e->gdsCode(), std::intptr_t{335544321});
      return;
    }
    // An unexpected error fails the row with its message.
    QVERIFY2(!e, e ? qPrintable(e->text()) : "");
    Transaction tx(*db->conn);
    QM_COMPARE_VALUE(select(tx, column, id).value(0), stored);
  }
};

QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
