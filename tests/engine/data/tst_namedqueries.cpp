// The named datasets: every base query runs on a fresh account set;
// conditions bind their values; rows come in batches with NOGET computed.

#include <QtTest>

#include "engine/common/Routines.h"
#include "engine/common/SysSet.h"
#include "engine/data/NamedQueries.h"
#include "engine/data/RowSource.h"
#include "engine/db/Database.h"
#include "support/DataFixtures.h"
#include "support/TestAccountSet.h"

using namespace qm;

// Each slot that touches data opens its own test::TestAccountSet, so no case sees rows another
// case inserted.
class TestNamedQueries : public QObject {
  Q_OBJECT

 private slots:
  void everyListQueryRuns();
  void theDatasetsOfTheDataModule();
  void conditionValuesAreBound();
  void rowsInBatches();
  void fetchPolicy_data();
  void fetchPolicy();
  void columnFormats();
};

// Runs every List dataset with a condition that is never true, so each query is prepared and
// executed against the real schema but returns no rows. Datasets of other kinds must have no base
// SQL.
void TestNamedQueries::everyListQueryRuns() {
  test::TestAccountSet set;
  db::Transaction tx(set.conn());
  int lists = 0;
  for (const data::NamedQuery& n : data::namedQueries()) {
    if (n.kind != data::DatasetKind::List) {
      QVERIFY2(n.baseSql.isEmpty(), qPrintable(n.name));
      continue;
    }
    // WHERE 1=0 replaces the dataset's own condition, so only the SQL text and the schema are
    // tested.
    const data::QueryText q = data::buildQuery(n.name, data::QueryCondition(" WHERE 1=0"));
    try {
      db::Statement st = tx.prepare(q.sql);
      st.execute();
      QVERIFY2(!st.next(), qPrintable(n.name));
    } catch (const db::DbError& e) {
      // The failure names the dataset and shows the database's text and the full SQL.
      QFAIL(qPrintable(n.name + QStringLiteral(": ") + e.text() + QStringLiteral("\n") + q.sql));
    }
    ++lists;
  }
  // The floor keeps the loop from passing when namedQueries returns almost no lists.
  QVERIFY(lists > 40);
}

void TestNamedQueries::theDatasetsOfTheDataModule() {
  // Every dataset the pages name is here, once.
  const QStringList names = {"fdSpInfo",       "fdSelectSP",
                             "fdZlCustom",     "fdSelectCustom",
                             "fdZlEmployee",   "fdSelectEmp",
                             "fdZlCkInfo",     "fdZlBank",
                             "fdZlType",       "fdSXCH1",
                             "fdSXTH",         "fdCKJH",
                             "fdCKTH",         "fdSPRK",
                             "fdSPCK",         "fdCKDB",
                             "fdKCPD",         "fdQueryPrice",
                             "fdSXSK",         "fdJHFK",
                             "fdSelectBill",   "fdYsMoney",
                             "fdYfMoney",      "fdSZMoney",
                             "fdInitGetMoney", "fdInitPayMoney",
                             "fdCountNoGet",   "fdCountNotPay",
                             "fdBankDetail",   "fdViewStock",
                             "fdShowWarning",  "fdInOutSum",
                             "fdInOutDetail",  "fdInOutDetailByUnit",
                             "fdSXCHDetail",   "fdSXTHDetail",
                             "fdCKJHDetail",   "fdCKTHDetail",
                             "fdSPRKDetail",   "fdSPCKDetail",
                             "fdKCPDDetail",   "fdCKDBDetail",
                             "fdCKCount",      "fdXSCount",
                             "fdOtherCount",   "fdSPLR",
                             "fdBillLR",       "fdDaySale",
                             "fdMonthSale",    "fdYearSale",
                             "fdDaySaleBill",  "fdMonthSaleBill",
                             "fdYearSaleBill", "fdKHSum",
                             "fdEmpSum",       "fdReports",
                             "fmBarCode",      "fmPrintBarCode",
                             "fdUser",         "fdUserRight",
                             "FDMemRight",     "fdMemRight_2",
                             "fdMemField",     "fdLog"};
  // The list must be exactly this set: the sizes match and each name is found.
  QCOMPARE(data::namedQueries().size(), size_t(names.size()));
  for (const QString& n : names) QVERIFY2(data::findNamedQuery(n), qPrintable(n));
  // Lookup ignores letter case: FDSXCH1 finds fdSXCH1.
  QVERIFY(data::findNamedQuery(QStringLiteral("FDSXCH1")));
  // The four BUSBILL lists carry NOGET; the others do not.
  for (const data::NamedQuery& n : data::namedQueries())
    QCOMPARE(n.noGetColumn,
             QStringList({"fdSXCH1", "fdSXTH", "fdCKJH", "fdCKTH"}).contains(n.name));
  QVERIFY_THROWS_EXCEPTION(std::invalid_argument, data::buildQuery(QStringLiteral("fdNoSuch")));
  // A listed name can still be refused: fdSelectBill throws the same std::invalid_argument as an
  // unknown name.
  QVERIFY_THROWS_EXCEPTION(std::invalid_argument, data::buildQuery(QStringLiteral("fdSelectBill")));
}

void TestNamedQueries::conditionValuesAreBound() {
  test::TestAccountSet set;
  // The apostrophe in O'Neil would break a query built by pasting the value into the text.
  test::addGoods(set.conn(), "S1", "O'Neil");
  test::addGoods(set.conn(), "S2", "螺丝");
  const auto count = [&](const QString& name) {
    data::QueryCondition c(QStringLiteral(" WHERE SPNAME = :name"));
    c.bind(QStringLiteral("name"), name);
    const data::QueryText q = data::buildQuery(QStringLiteral("fdSpInfo"), c);
    data::RowSource src(set.conn(), q);
    return src.fetchAll().size();
  };
  QCOMPARE(count(QStringLiteral("O'Neil")), size_t(1));
  // The injection text is bound as a plain value, so it matches no goods name and yields zero
  // rows, not all of them.
  QCOMPARE(count(QStringLiteral("' OR 1=1 --")), size_t(0));
  // The text: base up to WHERE, the condition as written, the dataset's order.
  data::QueryCondition c(QStringLiteral(" WHERE BILLTYPE=:kind"));
  // add appends text and returns the condition, so bind can be chained onto it.
  c.add(QStringLiteral(" AND ISSH=TRUE")).bind(QStringLiteral("kind"), QStringLiteral("XS"));
  const data::QueryText q = data::buildQuery(QStringLiteral("fdSXCH1"), c);
  QCOMPARE(q.sql,
           QStringLiteral(
               "SELECT * FROM BUSBILL WHERE BILLTYPE=:kind AND ISSH=TRUE ORDER BY BILLCODE ASC"));
  // Only :kind becomes a parameter; the ISSH literal stays in the text.
  QCOMPARE(q.params.size(), size_t(1));
  QVERIFY(!q.sql.contains(QStringLiteral("'XS'")));
  // Datasets whose design-time text has a WHERE lose it.
  QCOMPARE(
      data::buildQuery(QStringLiteral("fdYsMoney"), data::QueryCondition(" WHERE BillType=1 ")).sql,
      QStringLiteral("SELECT * FROM YSYFMONEY  WHERE BillType=1 "));
}

void TestNamedQueries::rowsInBatches() {
  test::TestAccountSet set;
  // 1050 XS bills plus one JH bill, written in one transaction; the bound BILLTYPE must filter out
  // the JH bill.
  db::inTransaction(set.conn(), [](db::Transaction& tx) {
    db::Statement ins = tx.prepare(QStringLiteral(
        "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, YSMONEY, GETEDMONEY) VALUES (?, ?, ?, ?)"));
    for (int i = 1; i <= 1050; ++i) {
      // Codes are zero-padded to five digits, so text order matches number order from 00001 to
      // 01050.
      ins.bind(0, QStringLiteral("XS.20240315-%1").arg(i, 5, 10, QLatin1Char('0')))
          .bind(1, QStringLiteral("XS"))
          .bind(2, i % 10 == 0 ? db::Value() : db::Value(Money::fromText(QStringLiteral("10.5"))))
          .bind(3, i % 3 == 0 ? db::Value() : db::Value(Money::fromText(QStringLiteral("0.0001"))))
          .execute();
    }
    tx.exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES ('JH.1', 'JH')"));
  });
  data::QueryCondition c(QStringLiteral(" WHERE BILLTYPE=:kind"));
  c.bind(QStringLiteral("kind"), QStringLiteral("XS"));
  data::RowSource src(set.conn(), data::buildQuery(QStringLiteral("fdSXCH1"), c));
  // Column lookup ignores case (billcode finds BILLCODE), and NOGET is appended as the last
  // column.
  const int noGet = src.columnIndex(QStringLiteral("NOGET"));
  const int code = src.columnIndex(QStringLiteral("billcode"));
  QCOMPARE(noGet, static_cast<int>(src.columns().size()) - 1);
  QCOMPARE(src.columns()[noGet].format, data::ColumnFormat::Money);
  QVERIFY(code >= 0);

  // The first batch of 100 leaves 950 of the 1050 XS rows, so atEnd stays false.
  auto first = src.fetch(100);
  QCOMPARE(first.size(), size_t(100));
  QCOMPARE(src.rowsRead(), qint64(100));
  QVERIFY(!src.atEnd());
  QCOMPARE(std::get<QString>(first[0][code]), QStringLiteral("XS.20240315-00001"));
  // Row 1: 10.5 - 0.0001; row 3: nothing settled; row 10: no receivable.
  QCOMPARE(std::get<Money>(first[0][noGet]), Money::fromText(QStringLiteral("10.4999")));
  QCOMPARE(std::get<Money>(first[2][noGet]), Money::fromText(QStringLiteral("10.5")));
  // A missing receivable leaves NOGET empty, while a missing settled amount counts as zero.
  QVERIFY(std::holds_alternative<std::monostate>(first[9][noGet]));

  // fetchAll returns only the rows not yet read: 1050 - 100 = 950.
  auto rest = src.fetchAll();
  QCOMPARE(rest.size(), size_t(950));
  QVERIFY(src.atEnd());
  QCOMPARE(std::get<QString>(rest.back()[code]), QStringLiteral("XS.20240315-01050"));
  // Fetching past the end gives an empty batch.
  QVERIFY(src.fetch(100).empty());
}

// batch is the expected batch size: PageCount, but never below 100. With iPage off, 100 is
// expected.
void TestNamedQueries::fetchPolicy_data() {
  QTest::addColumn<bool>("iPage");
  QTest::addColumn<int>("pageCount");
  QTest::addColumn<int>("batch");
  QTest::newRow("all at once") << false << 100 << 100;
  QTest::newRow("on demand, default") << true << 100 << 100;
  QTest::newRow("never below 100") << true << 20 << 100;
  QTest::newRow("larger pages") << true << 500 << 500;
}

void TestNamedQueries::fetchPolicy() {
  QFETCH(bool, iPage);
  QFETCH(int, pageCount);
  QFETCH(int, batch);
  Settings s = defaultSettings(QStringLiteral("/nowhere/"));
  // Only iPage and PageCount differ from the defaults.
  s.iPage = iPage;
  s.PageCount = pageCount;
  const data::FetchPolicy p = data::fetchPolicy(s);
  QCOMPARE(p.onDemand, iPage);
  QCOMPARE(p.batchSize, batch);
}

// The rows cover money, price, count and no format; JK alone is a count while JKPrice is a price,
// so the whole name decides the format.
void TestNamedQueries::columnFormats() {
  QCOMPARE(data::columnFormat(QStringLiteral("BillMoney")), data::ColumnFormat::Money);
  QCOMPARE(data::columnFormat(QStringLiteral("NOGET")), data::ColumnFormat::Money);
  QCOMPARE(data::columnFormat(QStringLiteral("JKPrice")), data::ColumnFormat::Price);
  QCOMPARE(data::columnFormat(QStringLiteral("JK")), data::ColumnFormat::Count);
  QCOMPARE(data::columnFormat(QStringLiteral("SpQty")), data::ColumnFormat::Count);
  QCOMPARE(data::columnFormat(QStringLiteral("BILLCODE")), data::ColumnFormat::None);
}

QTEST_GUILESS_MAIN(TestNamedQueries)
#include "tst_namedqueries.moc"
