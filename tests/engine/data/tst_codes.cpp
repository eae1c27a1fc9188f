// Bill codes and automatic master-data codes.

#include <QtTest>

#include "engine/data/Codes.h"
#include "engine/db/Database.h"
#include "support/DataFixtures.h"
#include "support/TestAccountSet.h"

using namespace qm;

namespace {
// A fixed day, so every expected code contains 20240315.
const QDate kDay(2024, 3, 15);

// Computes the next bill code for a kind such as "XS" in its own transaction. The result of
// findBillCodeKind is used without a check, so the kind must be in the kind list.
QString billCode(db::Connection& conn, const char* kind, const QDate& day = kDay) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    return data::GetBillCode(tx, *data::findBillCodeKind(QLatin1String(kind)), day);
  });
}

// Works like billCode, but for automatic master-data codes; the result holds either a code or a
// failure message.
data::AutoCodeResult nextAutoCode(db::Connection& conn, const QString& table, const QString& column,
                                  const QString& prefix) {
  return db::inTransaction(
      conn, [&](db::Transaction& tx) { return data::GetAutoCode(tx, table, column, prefix); });
}
}  // namespace

class TestCodes : public QObject {
  Q_OBJECT

 private slots:
  void billCodesCountPerPrefixAndDay();
  void billCodeReusedAfterTheLargestIsDeleted();
  void billCodeOfEveryKindFollowsItsTable();
  void billCodeArguments();
  void twoConnectionsComputeTheSameCode();
  void autoCode_data();
  void autoCode();
  void autoCodeFailureGivesTheMessage();
};

// A bill code is the kind's prefix (such as "XS."), the day as yyyyMMdd, a dash and a running
// number of at least five digits. The number is one more than the largest numeric suffix among
// codes in the kind's table with the same prefix and day.
void TestCodes::billCodesCountPerPrefixAndDay() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  QCOMPARE(billCode(conn, "XS"), QStringLiteral("XS.20240315-00001"));
  test::addBusBill(conn, QStringLiteral("XS.20240315-00001"));
  QCOMPARE(billCode(conn, "XS"), QStringLiteral("XS.20240315-00002"));
  test::addBusBill(conn, QStringLiteral("XS.20240315-00002"));
  // Other days, other prefixes in the same table and hand-made codes under
  // the same head do not count.
  test::addBusBill(conn, QStringLiteral("XS.20240316-00007"));
  test::addBusBill(conn, QStringLiteral("XS.20240314-00009"));
  test::addBusBill(conn, QStringLiteral("XT.20240315-00005"), QStringLiteral("XT"));
  test::addBusBill(conn, QStringLiteral("XS.20240315-ZZZ"));
  // Traced: XS has 00001 and 00002 on this day. The 0316 and 0314 codes are other days, and "-ZZZ"
  // is not a number, so XS gets 00003. XT's own 00005 gives 00006, and JH, with no codes, starts
  // at 00001.
  QCOMPARE(billCode(conn, "XS"), QStringLiteral("XS.20240315-00003"));
  QCOMPARE(billCode(conn, "XT"), QStringLiteral("XT.20240315-00006"));
  QCOMPARE(billCode(conn, "JH"), QStringLiteral("JH.20240315-00001"));
  QCOMPARE(billCode(conn, "XS", QDate(2024, 3, 17)), QStringLiteral("XS.20240317-00001"));
  // Past 99999 the number keeps counting instead of wrapping.
  test::addBusBill(conn, QStringLiteral("XS.20240318-99999"));
  QCOMPARE(billCode(conn, "XS", QDate(2024, 3, 18)), QStringLiteral("XS.20240318-100000"));
}

void TestCodes::billCodeReusedAfterTheLargestIsDeleted() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  // Three codes taken and saved one after another are 00001 to 00003, so the next is 00004.
  // Deleting 00003 makes 00002 the largest again, so 00003 is given out a second time: codes come
  // from the table's rows, not from a stored counter.
  for (int i = 1; i <= 3; ++i) test::addBusBill(conn, billCode(conn, "XS"));
  QCOMPARE(billCode(conn, "XS"), QStringLiteral("XS.20240315-00004"));
  db::inTransaction(conn, [](db::Transaction& tx) {
    tx.exec(QStringLiteral("DELETE FROM BUSBILL WHERE BILLCODE = ?"),
            {QStringLiteral("XS.20240315-00003")});
  });
  QCOMPARE(billCode(conn, "XS"), QStringLiteral("XS.20240315-00003"));
}

void TestCodes::billCodeOfEveryKindFollowsItsTable() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  // Each kind's header table accepts its code and the next code follows it.
  for (const data::BillCodeKind& k : data::billCodeKinds()) {
    // Each kind's first code on an empty table ends in 00001.
    const QString first = billCode(conn, k.kind);
    QCOMPARE(first, QLatin1String(k.prefix) + QStringLiteral("20240315-00001"));
    db::inTransaction(conn, [&](db::Transaction& tx) {
      // INITMONEY.BILLTYPE is required; the others take it or leave it empty.
      const QString table = QLatin1String(k.table);
      if (table == QLatin1String("INITMONEY"))
        tx.exec(QStringLiteral("INSERT INTO INITMONEY (BILLCODE, BILLTYPE) VALUES (?, 1)"),
                {first});
      else
        tx.exec(QStringLiteral("INSERT INTO %1 (BILLCODE) VALUES (?)").arg(table), {first});
    });
    QCOMPARE(billCode(conn, k.kind), QLatin1String(k.prefix) + QStringLiteral("20240315-00002"));
  }
}

void TestCodes::billCodeArguments() {
  test::TestAccountSet set;
  db::Transaction tx(set.conn());
  // A blank prefix or an empty table name gives an empty string instead of an error.
  QCOMPARE(data::GetBillCode(tx, QStringLiteral("BUSBILL"), QStringLiteral("BillCode"),
                             QStringLiteral("  "), kDay),
           QString());
  QCOMPARE(
      data::GetBillCode(tx, QString(), QStringLiteral("BILLCODE"), QStringLiteral("XS."), kDay),
      QString());
  // Names are compared without regard to case and blanks around them.
  QCOMPARE(data::GetBillCode(tx, QStringLiteral(" busbill "), QStringLiteral("BillCode"),
                             QStringLiteral(" XS. "), kDay),
           QStringLiteral("XS.20240315-00001"));
  // A table or column outside the fixed list never reaches the database.
  QVERIFY_THROWS_EXCEPTION(
      std::invalid_argument,
      data::GetBillCode(tx, QStringLiteral("ZLUSERINFO"), QStringLiteral("USERCODE"),
                        QStringLiteral("X"), kDay));
  // The second case appends SQL text to a permitted column name. The whole string is not a listed
  // name, so it is refused with the same exception as an unknown table.
  QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                           data::GetBillCode(tx, QStringLiteral("BUSBILL"),
                                             QStringLiteral("BILLCODE) FROM RDB$DATABASE --"),
                                             QStringLiteral("XS."), kDay));
}

// Each connection has its own open transaction and sees no XS code for today, so both compute the
// same code. Nothing reserves a code, so only the key on BUSBILL keeps codes unique.
void TestCodes::twoConnectionsComputeTheSameCode() {
  test::TestAccountSet set;
  auto& a = set.conn();
  auto b = test::attach(set.path());
  const QDate today = QDate::currentDate();
  const auto& xs = *data::findBillCodeKind(QStringLiteral("XS"));

  db::Transaction txA(a);
  db::Transaction txB(*b);
  const QString codeA = data::GetBillCode(txA, xs, today);
  const QString codeB = data::GetBillCode(txB, xs, today);
  QCOMPARE(codeA, codeB);

  // A saves header and line first.
  txA.exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES (?, 'XS')"), {codeA});
  txA.exec(QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE) VALUES (?, 1, 'S1')"),
           {codeA});
  txA.commit();

  // B writes its line, then its header fails on the key.
  txB.exec(QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE) VALUES (?, 2, 'S2')"),
           {codeB});
  bool unique = false;
  try {
    // B's line insert succeeded; only its header insert hits the unique key, and it must be
    // reported as a unique violation.
    txB.exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES (?, 'XS')"), {codeB});
  } catch (const db::DbError& e) {
    unique = e.isUniqueViolation();
  }
  QVERIFY(unique);
  // Rolling back B's transaction also removes the line it had already written, as the zero count
  // for S2 confirms.
  txB.rollback();

  // Nothing of B's save remains: one header, A's line only.
  QCOMPARE(test::countRows(a, QStringLiteral("SELECT COUNT(*) FROM BUSBILL WHERE BILLCODE = ?"),
                           {codeA}),
           std::int64_t(1));
  QCOMPARE(test::countRows(a, QStringLiteral("SELECT COUNT(*) FROM BUSBILL_2 WHERE BILLCODE = ?"),
                           {codeA}),
           std::int64_t(1));
  QCOMPARE(test::countRows(a, QStringLiteral("SELECT COUNT(*) FROM BUSBILL_2 WHERE SPCODE = 'S2'")),
           std::int64_t(0));

  // B saves again as one unit: it gets the next code.
  const QString again = db::inTransaction(*b, [&](db::Transaction& tx) {
    const QString code = data::GetBillCode(tx, xs, today);
    tx.exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES (?, 'XS')"), {code});
    return code;
  });
  // codeA is the first code of the day, ending in 00001. Replacing its last five digits gives the
  // expected 00002.
  QCOMPARE(again, codeA.left(codeA.size() - 5) + QStringLiteral("00002"));
}

// An automatic code is the prefix plus one more than the largest number among codes made of the
// prefix followed only by digits, padded to at least five digits.
void TestCodes::autoCode_data() {
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("column");
  QTest::addColumn<QString>("prefix");
  QTest::addColumn<QStringList>("existing");
  QTest::addColumn<QString>("expected");

  const QString sp = QStringLiteral("ZlSpInfo"), spc = QStringLiteral("SpCode");
  QTest::newRow("first goods") << sp << spc << "S" << QStringList{} << "S00001";
  QTest::newRow("next goods") << sp << spc << "S" << QStringList{"S00001", "S00002"} << "S00003";
  // "Sabc", "SZ-1" and "S0001x" are not the prefix followed only by digits, so they are skipped.
  // The largest is 2, giving S00003.
  QTest::newRow("hand-typed Sabc above the automatic codes")
      << sp << spc << "S" << QStringList{"S00001", "S00002", "Sabc", "SZ-1", "S0001x"} << "S00003";
  QTest::newRow("only hand-typed codes") << sp << spc << "S" << QStringList{"Sabc"} << "S00001";
  // "T00009" and lowercase "s00010" do not match the prefix "S", so the prefix is matched with
  // case. The largest is 4, giving S00005.
  QTest::newRow("other letters do not count")
      << sp << spc << "S" << QStringList{"S00004", "T00009", "s00010"} << "S00005";
  QTest::newRow("past five digits") << sp << spc << "S" << QStringList{"S99999"} << "S100000";
  // "S7" counts as 7 despite its short width, giving S00008.
  QTest::newRow("short hand-typed number counts")
      << sp << spc << "S" << QStringList{"S7"} << "S00008";
  QTest::newRow("trading units") << "ZlCustom"
                                 << "CusCode"
                                 << "K" << QStringList{"K00041"} << "K00042";
  QTest::newRow("employees") << "ZlEmployee"
                             << "EmpCode"
                             << "E" << QStringList{"E00001", "Eabc"} << "E00002";
}

void TestCodes::autoCode() {
  QFETCH(QString, table);
  QFETCH(QString, column);
  QFETCH(QString, prefix);
  QFETCH(QStringList, existing);
  QFETCH(QString, expected);
  test::TestAccountSet set;
  db::inTransaction(set.conn(), [&](db::Transaction& tx) {
    for (const QString& code : existing)
      tx.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column), {code});
  });
  const data::AutoCodeResult r = nextAutoCode(set.conn(), table, column, prefix);
  QVERIFY2(!r.failed(), qPrintable(r.message));
  QCOMPARE(r.code, expected);
}

void TestCodes::autoCodeFailureGivesTheMessage() {
  test::TestAccountSet set;
  db::Transaction tx(set.conn());
  // A rolled-back transaction makes GetAutoCode's query fail. The failure comes back in the result
  // as a message instead of an exception.
  tx.rollback();  // a transaction that can no longer run anything
  const data::AutoCodeResult r = data::GetAutoCode(tx, QStringLiteral("ZlSpInfo"),
                                                   QStringLiteral("SpCode"), QStringLiteral("S"));
  QVERIFY(r.failed());
  QVERIFY(r.code.isEmpty());
  QCOMPARE(r.message,
           QStringLiteral("获取自动编码规则失效，请去掉自动编码选项并手工输入编码即可。"));
  // Blank arguments give nothing and no message.
  db::Transaction tx2(set.conn());
  // A blank prefix is not a failure: it gives an empty code with no message. A table outside the
  // list still throws, even through GetAutoCode.
  const data::AutoCodeResult blank =
      data::GetAutoCode(tx2, QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), QString());
  QVERIFY(!blank.failed());
  QVERIFY(blank.code.isEmpty());
  QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                           data::GetAutoCode(tx2, QStringLiteral("ZLUSERINFO"),
                                             QStringLiteral("USERCODE"), QStringLiteral("S")));
}

QTEST_GUILESS_MAIN(TestCodes)
#include "tst_codes.moc"
