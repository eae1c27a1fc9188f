// Trading units: automatic codes, checks, the advance balances, the code
// change over the bills and money documents, the delete rule, the pinyin
// codes and the chooser.

#include <QtTest>

#include "engine/data/NamedQueries.h"
#include "engine/data/RowSource.h"
#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "engine/masterdata/ClassTrees.h"
#include "engine/masterdata/TradingUnits.h"
#include "support/TestAccountSet.h"
#include "support/TestDataModule.h"

using namespace qm;
using namespace qm::masterdata;

namespace {

// Runs a single statement through its own db::inTransaction call, so every setup step in these
// tests is applied on its own before the code under test reads the tables.
void exec(db::Connection& conn, const QString& sql, const std::vector<db::Value>& params = {}) {
  db::inTransaction(conn, [&](db::Transaction& tx) { tx.exec(sql, params); });
}

// Reads one value through a fresh Transaction and takes it out with std::get<std::int64_t>, so
// only queries that give an integer, such as COUNT(*), fit here; any other kind of value makes
// std::get throw.
std::int64_t count(db::Connection& conn, const QString& sql) {
  db::Transaction tx(conn);
  return std::get<std::int64_t>(tx.scalar(sql));
}

// Sets only code, name and class. The default class 1 passes the class check, as the "fine" row in
// checks_data shows, while class 0 is reported as missing.
TradingUnit unit(const QString& code, const QString& name, std::int64_t classId = 1) {
  TradingUnit u;
  u.code = code;
  u.name = name;
  u.classId = classId;
  return u;
}

// Every save in these tests names this operator; balancesStartAtZeroAndAreNeverTouched reads it
// back as operMan.
SaveContext ctx() {
  SaveContext c;
  c.operatorName = QStringLiteral("张三");
  return c;
}

// Drops the code that insertTradingUnit returns. automaticCodes shows that this return value is
// the code actually stored.
void add(db::Connection& conn, const TradingUnit& u) { insertTradingUnit(conn, u, ctx()); }

// The documents that name a unit by code; InitMoney needs its kind.
const QStringList kDocuments = {"BUSBILL", "RKBILL", "INITMONEY", "YSYFMONEY", "SKFKBILL"};

// Adds one row with bill code D1 whose CUSCODE names the unit. INITMONEY also receives BILLTYPE 1,
// and every other table gets only the two columns. Each test calls this at most once per table, so
// each table holds one referencing row.
void addDocument(db::Connection& conn, const QString& table, const QString& code) {
  if (table == QLatin1String("INITMONEY"))
    exec(conn, "INSERT INTO INITMONEY (BILLCODE, BILLTYPE, CUSCODE) VALUES ('D1', 1, ?)", {code});
  else
    exec(conn, QStringLiteral("INSERT INTO %1 (BILLCODE, CUSCODE) VALUES ('D1', ?)").arg(table),
         {code});
}

// Sorts the codes so that comparisons do not depend on the order in which
// searchTradingUnitsForChooser returns its rows.
QStringList codesOf(const std::vector<TradingUnit>& list) {
  QStringList out;
  for (const TradingUnit& u : list) out << u.code;
  out.sort();
  return out;
}

}  // namespace

// Each slot builds its own TestAccountSet or TestDataModule, so no rows carry over from one test
// to the next.
class TestTradingUnits : public QObject {
  Q_OBJECT

 private slots:
  void automaticCodes();
  void checks_data();
  void checks();
  void balancesStartAtZeroAndAreNeverTouched();
  void codeChangeRenamesEveryDocument();
  void codeChangeRolledBackAsAWhole();
  void deleteRefusedWhenInUse_data();
  void deleteRefusedWhenInUse();
  void batchDelete();
  void shortCodes();
  void chooser();
};

// Uses the data module because nextTradingUnitCode takes it rather than a connection. An empty set
// proposes K00001. Once K00041 is stored, an insert with an empty code and true as the fourth
// argument is given K00042, one past the highest code. The next proposal is then K00043.
void TestTradingUnits::automaticCodes() {
  test::TestDataModule tdm;
  auto& conn = tdm.dm().fdCon();
  QCOMPARE(nextTradingUnitCode(tdm.dm()), QStringLiteral("K00001"));
  add(conn, unit("K00041", "甲"));
  QCOMPARE(insertTradingUnit(conn, unit("", "乙"), ctx(), true), QStringLiteral("K00042"));
  QCOMPARE(nextTradingUnitCode(tdm.dm()), QStringLiteral("K00043"));
}

// Each row gives the edit mode, the candidate code, name and class, and the expected problem
// message and field; both are empty when the unit passes. checks() stores K1/甲 first. So code K1
// clashes only in New mode, while the name 甲 under a new code is accepted.
void TestTradingUnits::checks_data() {
  QTest::addColumn<bool>("change");
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("name");
  QTest::addColumn<qint64>("classId");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("field");
  QTest::newRow("fine") << false << "K2"
                        << "乙" << 1ll << ""
                        << "";
  QTest::newRow("empty code") << false << ""
                              << "乙" << 1ll << kTradingUnitCodeEmpty << "CUSCODE";
  QTest::newRow("empty name") << false << "K2"
                              << "" << 1ll << kTradingUnitNameEmpty << "CUSNAME";
  QTest::newRow("no class") << false << "K2"
                            << "乙" << 0ll << kTradingUnitClassEmpty << "CLASSID";
  QTest::newRow("code exists") << false << "K1"
                               << "乙" << 1ll << kTradingUnitCodeExists << "CUSCODE";
  QTest::newRow("code exists, change") << true << "K1"
                                       << "乙" << 1ll << ""
                                       << "";
  QTest::newRow("same name is fine") << false << "K2"
                                     << "甲" << 1ll << ""
                                     << "";
  // Code and name are copied into bills, the narrowest of which hold 200.
  QTest::newRow("code as wide as the bills") << false << QString(200, QChar(u'k')) << "乙" << 1ll
                                             << "" << "";
  // Width is counted in QChar units: 200 'k' characters pass and 201 fail on CUSCODE.
  QTest::newRow("code wider than the bills")
      << false << QString(201, QChar(u'k')) << "乙" << 1ll << "单位编码太长，最多只能有200个字符。"
      << "CUSCODE";
  // The name limit also applies in Change mode, and 201 CJK characters fail just as 201 ASCII
  // characters would.
  QTest::newRow("name wider than the bills, change")
      << true << "K1" << QString(201, QChar(u'甲')) << 1ll
      << "单位名称太长，最多只能有200个字符。" << "CUSNAME";
}

void TestTradingUnits::checks() {
  QFETCH(bool, change);
  QFETCH(QString, code);
  QFETCH(QString, name);
  QFETCH(qint64, classId);
  QFETCH(QString, message);
  QFETCH(QString, field);
  test::TestAccountSet set;
  add(set.conn(), unit("K1", "甲"));
  // The bool column selects the mode. In Change mode the unit's own existing code does not count
  // as a clash.
  const auto p = checkTradingUnit(set.conn(), unit(code, name, classId),
                                  change ? EditMode::Change : EditMode::New);
  // An empty result means no problem, so it is compared with the empty expected message. The field
  // is checked only when a problem is reported.
  QCOMPARE(p ? p->message : QString(), message);
  if (p) QCOMPARE(p->field, field);
}

// On insert, the advance of 5 is ignored and stored as zero, and " 北京 " is trimmed to "北京". After
// YSMONEY and YFMONEY are set directly to 12.5 and 3, an update that carries advanceReceived as
// zero still reads back 12.5 and 3. So the update does not write these two columns, which load as
// advanceReceived and advancePaid.
void TestTradingUnits::balancesStartAtZeroAndAreNeverTouched() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  TradingUnit u = unit("K1", "甲");
  u.advanceReceived = Money::fromInt(5);  // ignored on insert
  u.address = QStringLiteral(" 北京 ");
  add(conn, u);
  TradingUnit back = *loadTradingUnit(conn, "K1");
  QCOMPARE(back.advanceReceived, Money());
  QCOMPARE(back.advancePaid, Money());
  QCOMPARE(back.address, QStringLiteral("北京"));
  QCOMPARE(back.operMan, QStringLiteral("张三"));
  // The money documents move the balances; a change of the unit keeps them.
  exec(conn, "UPDATE ZLCUSTOM SET YSMONEY = 12.5, YFMONEY = 3 WHERE CUSCODE = 'K1'");
  back.name = QStringLiteral("甲公司");
  back.advanceReceived = Money();
  QVERIFY(updateTradingUnit(conn, back, ctx()));
  back = *loadTradingUnit(conn, "K1");
  QCOMPARE(back.name, QStringLiteral("甲公司"));
  QCOMPARE(back.advanceReceived, Money::fromText("12.5"));
  QCOMPARE(back.advancePaid, Money::fromInt(3));
}

// A change onto the existing code K2 returns NewCodeExists and leaves the documents on K1. A
// change to the free code N1 moves the ZLCUSTOM row and the single row in each document table.
void TestTradingUnits::codeChangeRenamesEveryDocument() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, unit("K1", "甲"));
  add(conn, unit("K2", "乙"));
  for (const QString& t : kDocuments) addDocument(conn, t, "K1");
  QCOMPARE(changeTradingUnitCode(conn, "K1", "K2"), CodeChangeOutcome::NewCodeExists);
  QCOMPARE(count(conn, "SELECT COUNT(*) FROM BUSBILL WHERE CUSCODE = 'K1'"), 1);
  QCOMPARE(changeTradingUnitCode(conn, "K1", "N1"), CodeChangeOutcome::Changed);
  for (const QString& t : kDocuments + QStringList{"ZLCUSTOM"}) {
    QCOMPARE(count(conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CUSCODE='N1'").arg(t)), 1);
    QCOMPARE(count(conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CUSCODE='K1'").arg(t)), 0);
  }
}

// The CHECK constraint makes the SKFKBILL update fail with db::DbError. Every table, ZLCUSTOM
// included, still names K1 afterwards, so the updates made before the failure are undone together
// with it.
void TestTradingUnits::codeChangeRolledBackAsAWhole() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, unit("K1", "甲"));
  for (const QString& t : kDocuments) addDocument(conn, t, "K1");
  // The last document table refuses the new code.
  conn.executeImmediate("ALTER TABLE SKFKBILL ADD CONSTRAINT CK_TEST_CUS CHECK (CUSCODE <> 'BAD')");
  QVERIFY_THROWS_EXCEPTION(db::DbError, changeTradingUnitCode(conn, "K1", "BAD"));
  for (const QString& t : kDocuments + QStringList{"ZLCUSTOM"})
    QCOMPARE(count(conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CUSCODE='K1'").arg(t)), 1);
}

// One row with no referencing document, plus one row per document table, each named after its
// table.
void TestTradingUnits::deleteRefusedWhenInUse_data() {
  QTest::addColumn<QString>("table");
  QTest::newRow("nowhere") << "";
  for (const QString& t : kDocuments) QTest::newRow(qPrintable(t)) << t;
}

// A single row in any one document table is enough to make the unit count as in use. In that case
// deletion returns InUse and the ZLCUSTOM row remains.
void TestTradingUnits::deleteRefusedWhenInUse() {
  QFETCH(QString, table);
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, unit("K1", "甲"));
  if (!table.isEmpty()) addDocument(conn, table, "K1");
  QCOMPARE(isTradingUnitInUse(conn, "K1"), !table.isEmpty());
  QCOMPARE(deleteTradingUnit(conn, "K1"),
           table.isEmpty() ? DeleteOutcome::Deleted : DeleteOutcome::InUse);
  QCOMPARE(count(conn, "SELECT COUNT(*) FROM ZLCUSTOM"), table.isEmpty() ? 0 : 1);
}

// Outcomes are decided per code. Only K2 has a YSYFMONEY row, so K2 alone is refused while K1 and
// K3 are deleted.
void TestTradingUnits::batchDelete() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  for (const char* c : {"K1", "K2", "K3"}) add(conn, unit(c, c));
  addDocument(conn, "YSYFMONEY", "K2");
  const BatchDeleteResult r = deleteTradingUnitBatch(conn, {"K1", "K2", "K3"});
  QCOMPARE(r.deleted, QStringList({"K1", "K3"}));
  QCOMPARE(r.refused, QStringList({"K2"}));
}

// Short codes are the initial letters of the name's pinyin: 上海公司 becomes SHGS and 北京商贸 becomes
// BJSM. The listed-code variant touches only K2 and returns 1, leaving K1 empty. The all-units
// variant returns 2, counting K2 again even though it already had a code.
void TestTradingUnits::shortCodes() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, unit("K1", "北京商贸"));
  add(conn, unit("K2", "上海公司"));
  QCOMPARE(generateTradingUnitShortCodes(conn, {"K2"}), 1);
  QCOMPARE(loadTradingUnit(conn, "K1")->imCode, QString());
  QCOMPARE(loadTradingUnit(conn, "K2")->imCode, QStringLiteral("SHGS"));
  QCOMPARE(generateAllTradingUnitShortCodes(conn), 2);
  QCOMPARE(loadTradingUnit(conn, "K1")->imCode, QStringLiteral("BJSM"));
}

// The class tree has two roots: 客户, with the child 华北, and 供应商. K1 sits in the child class and has
// a short code and a phone number. K2 is stopped and sits directly under 客户. K3 is under 供应商.
void TestTradingUnits::chooser() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  const auto buyers = *addClass(conn, ClassTable::TradingUnit, 0, "客户");
  const auto north = *addClass(conn, ClassTable::TradingUnit, buyers, "华北");
  const auto sellers = *addClass(conn, ClassTable::TradingUnit, 0, "供应商");
  TradingUnit a = unit("K1", "北京商贸", north);
  a.imCode = "BJSM";
  a.phone = "010-1234";
  add(conn, a);
  TradingUnit b = unit("K2", "北京旧厂", buyers);
  b.imCode = "BJJC";
  b.inUse = false;
  add(conn, b);
  add(conn, unit("K3", "上海公司", sellers));

  // An empty search returns every unit in use, which leaves out the stopped K2.
  QCOMPARE(codesOf(searchTradingUnitsForChooser(conn, "")), QStringList({"K1", "K3"}));
  // "bj" matches K1's short code BJSM without regard to case. K2's BJJC would also match, but K2
  // is stopped. The next two searches match K1 by part of its name and by part of its phone
  // number.
  QCOMPARE(codesOf(searchTradingUnitsForChooser(conn, "bj")), QStringList({"K1"}));
  QCOMPARE(codesOf(searchTradingUnitsForChooser(conn, "北京")), QStringList({"K1"}));
  QCOMPARE(codesOf(searchTradingUnitsForChooser(conn, "1234")), QStringList({"K1"}));
  // Searching by the stopped unit's own code finds nothing, so stopped units are left out whatever
  // field matches.
  QCOMPARE(codesOf(searchTradingUnitsForChooser(conn, "K2")), QStringList());

  const ClassTree tree = loadClassTree(conn, ClassTable::TradingUnit);
  // The chooser condition for 客户 covers its child classes too, which is how K1 in 华北 is reached.
  // K3 is under the other root.
  data::RowSource rows(
      conn, data::buildQuery(kTradingUnitChooserQuery, tradingUnitChooserCondition(tree, buyers)));
  const auto all = rows.fetchAll();
  QCOMPARE(int(all.size()), 1);  // K1 through its sub-class; K2 is stopped
  QCOMPARE(db::valueToText(all[0][rows.columnIndex("CUSCODE")]), QStringLiteral("K1"));

  // The list page shows stopped units too.
  data::RowSource page(conn, data::buildQuery("fdZlCustom", classFilterCondition(tree, buyers)));
  // The two rows are K1, reached through the child class, and the stopped K2.
  QCOMPARE(int(page.fetchAll().size()), 2);
}

// Runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestTradingUnits)
#include "tst_tradingunits.moc"
