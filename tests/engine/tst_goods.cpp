// Goods: automatic codes, the dialog's checks, saving with the stock copies,
// the code change over every referring table, the delete rules, the batch
// commands, the pinyin codes, the list conditions and the chooser.

#include <QtTest>

#include "engine/data/GoodsSearchTable.h"
#include "engine/data/NamedQueries.h"
#include "engine/data/RowSource.h"
#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "engine/masterdata/ClassTrees.h"
#include "engine/masterdata/Goods.h"
#include "engine/masterdata/GoodsChooserSearch.h"
#include "support/DataFixtures.h"
#include "support/TestAccountSet.h"
#include "support/TestDataModule.h"

using namespace qm;
using namespace qm::masterdata;

namespace {

// Runs one statement in its own transaction through inTransaction, so later reads in separate
// transactions see the change.
void exec(db::Connection& conn, const QString& sql, const std::vector<db::Value>& params = {}) {
  db::inTransaction(conn, [&](db::Transaction& tx) { tx.exec(sql, params); });
}

// The transaction ends with the function; only the returned value is kept.
db::Value scalar(db::Connection& conn, const QString& sql,
                 const std::vector<db::Value>& params = {}) {
  db::Transaction tx(conn);
  return tx.scalar(sql, params);
}

// std::get throws if the value is not a 64-bit integer, so only COUNT queries belong here.
std::int64_t count(db::Connection& conn, const QString& sql,
                   const std::vector<db::Value>& params = {}) {
  return std::get<std::int64_t>(scalar(conn, sql, params));
}

// Class 1 by default, so checkGoods finds a class unless a row sets 0.
Goods goods(const QString& code, const QString& name, std::int64_t classId = 1) {
  Goods g;
  g.code = code;
  g.name = name;
  g.classId = classId;
  return g;
}

// A fixed time makes the stamped input and change times comparable in insertRoundsAndStamps and
// updateRewritesEveryStockCopyButNotBillLines.
SaveContext ctx() {
  SaveContext c;
  c.operatorName = QStringLiteral("张三");
  c.now = QDateTime(QDate(2024, 3, 15), QTime(9, 30, 0));
  return c;
}

void add(db::Connection& conn, const Goods& g) { insertGoods(conn, g, ctx()); }

// A bill line of that goods code in a line table (BUSBILL_2, RKBILL_2, …).
void addLine(db::Connection& conn, const QString& table, const QString& code) {
  exec(conn,
       QStringLiteral("INSERT INTO %1 (BILLCODE, SH, SPCODE, SPNAME) VALUES ('B1', 1, ?, 'x')")
           .arg(table),
       {code});
}

// The stock row takes its name from the goods row by subquery, so the goods item must be stored
// first. qty may be a null Value, which deleteRefusedWhenInUse uses for a row without quantity.
void addStock(db::Connection& conn, const QString& warehouse, const QString& code,
              const db::Value& qty) {
  exec(conn,
       QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) "
                      "VALUES (?, ?, (SELECT SPNAME FROM ZLSPINFO WHERE SPCODE = ?), ?)"),
       {warehouse, code, code, qty});
}

// The four bill line tables that a code change must rename and whose rows block a delete.
const QStringList kLineTables = {"BUSBILL_2", "RKBILL_2", "DBBILL_2", "PDBILL_2"};

// The SPCODE column of every row of a query, in order.
QStringList codesOf(db::Connection& conn, const data::QueryText& q) {
  data::RowSource rows(conn, q);
  const int col = rows.columnIndex(QStringLiteral("SPCODE"));
  QStringList out;
  for (const data::Row& r : rows.fetchAll()) out << db::valueToText(r[col]).trimmed();
  return out;
}

// Keeps the order given; callers sort where the order does not matter.
QStringList codesOf(const std::vector<Goods>& list) {
  QStringList out;
  for (const Goods& g : list) out << g.code;
  return out;
}

}  // namespace

class TestGoods : public QObject {
  Q_OBJECT

 private slots:
  void automaticCodes();
  void checks_data();
  void checks();
  void insertRoundsAndStamps();
  void updateRewritesEveryStockCopyButNotBillLines();
  void codeChangeRenamesEveryReferringTable();
  void codeChangeOntoAnExistingCodeIsRefused();
  void codeChangeRolledBackAsAWholeWhenOneUpdateFails();
  void deleteRefusedWhenInUse_data();
  void deleteRefusedWhenInUse();
  void batchDeleteSkipsAndListsCodesInUse();
  void batchCommandsActOnExactlyTheRowsGiven_data();
  void batchCommandsActOnExactlyTheRowsGiven();
  void markedRowsBeyondOneStatement();
  void shortCodes();
  void listConditions();
  void chooserNeverOffersStoppedGoods();
  void chooserSearch_data();
  void chooserSearch();
  void searchTableFollowsEveryWrite_data();
  void searchTableFollowsEveryWrite();
  void searchTableMadeForAnOlderAccountSet();
  void chooserClassFilterIncludesDescendants();
  void chooserPriceColumns_data();
  void chooserPriceColumns();
  void stockInWarehouse();
};

// The next automatic code is the highest S-number plus one: S00007 gives S00008. "Sabc" has no
// number and X99999 another letter, so neither counts.
void TestGoods::automaticCodes() {
  test::TestDataModule tdm;
  auto& conn = tdm.dm().fdCon();
  QCOMPARE(nextGoodsCode(tdm.dm()), QStringLiteral("S00001"));
  QCOMPARE(insertGoods(conn, goods(QString(), QStringLiteral("甲")), ctx(), true),
           QStringLiteral("S00001"));
  add(conn, goods(QStringLiteral("S00007"), QStringLiteral("乙")));
  add(conn, goods(QStringLiteral("Sabc"), QStringLiteral("丙")));  // hand-typed, ignored
  add(conn, goods(QStringLiteral("X99999"), QStringLiteral("丁")));
  QCOMPARE(nextGoodsCode(tdm.dm()), QStringLiteral("S00008"));
  // The code is made at saving: the typed code box does not count.
  QCOMPARE(insertGoods(conn, goods(QStringLiteral("S00001"), QStringLiteral("戊")), ctx(), true),
           QStringLiteral("S00008"));
  // Each automatic save takes the next number, so after S00008 comes S00009.
  QCOMPARE(insertGoods(conn, goods(QString(), QStringLiteral("己")), ctx(), true),
           QStringLiteral("S00009"));
}

// SameSpName and SameSpKg are the settings under test; as the rows show, true makes a duplicate
// name or model/size refused and false lets it through. With autoCode set the code is not checked
// at all.
void TestGoods::checks_data() {
  QTest::addColumn<bool>("sameName");
  QTest::addColumn<bool>("sameSpec");
  QTest::addColumn<bool>("change");
  QTest::addColumn<bool>("autoCode");
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("modelSize");
  QTest::addColumn<qint64>("classId");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("field");

  // The stored goods item: A1 "可乐" model/size "500ml".
  QTest::newRow("fine") << true << true << false << false << "B1"
                        << "雪碧"
                        << "330ml" << 1ll << ""
                        << "";
  QTest::newRow("empty code") << false << false << false << false << " "
                              << "雪碧"
                              << "" << 1ll << kGoodsCodeEmpty << "SPCODE";
  QTest::newRow("empty code, automatic") << false << false << false << true << ""
                                         << "雪碧"
                                         << "" << 1ll << ""
                                         << "";
  QTest::newRow("empty name") << false << false << false << false << "B1"
                              << " "
                              << "" << 1ll << kGoodsNameEmpty << "SPNAME";
  QTest::newRow("no class") << false << false << false << false << "B1"
                            << "雪碧"
                            << "" << 0ll << kGoodsClassEmpty << "CLASSID";
  // The code is trimmed before the duplicate lookup, so " A1 " clashes with A1.
  QTest::newRow("code exists") << false << false << false << false << " A1 "
                               << "雪碧"
                               << "" << 1ll << kGoodsCodeExists << "SPCODE";
  QTest::newRow("code exists, change mode") << false << false << true << false << "A1"
                                            << "雪碧"
                                            << "" << 1ll << ""
                                            << "";
  QTest::newRow("name exists, allowed") << false << true << false << false << "B1"
                                        << "可乐"
                                        << "" << 1ll << ""
                                        << "";
  QTest::newRow("name exists, refused") << true << false << false << false << "B1"
                                        << "可乐"
                                        << "" << 1ll << kGoodsNameExists << "SPNAME";
  // In Change mode A1 with its own name and model/size passes even with both settings refusing
  // duplicates, so the item is not compared with itself.
  QTest::newRow("name exists, change mode") << true << true << true << false << "A1"
                                            << "可乐"
                                            << "500ml" << 1ll << ""
                                            << "";
  QTest::newRow("model size exists, allowed") << true << false << false << false << "B1"
                                              << "雪碧"
                                              << "500ml" << 1ll << ""
                                              << "";
  QTest::newRow("model size exists, refused") << false << true << false << false << "B1"
                                              << "雪碧"
                                              << "500ml" << 1ll << kGoodsSpecExists << "SPKG";
  // A2 was stored with an empty model/size, yet an empty one never clashes, even with SameSpKg
  // true.
  QTest::newRow("empty model size never refused") << false << true << false << false << "B1"
                                                  << "雪碧"
                                                  << "" << 1ll << ""
                                                  << "";
  // Code, name and model/size go onto stock rows, which hold 500 characters.
  const QString wide(500, QChar(u'x')), wider(501, QChar(u'x'));
  // 500 characters pass and 501 are refused, with the field pointing at the code.
  QTest::newRow("code as wide as the stock rows")
      << false << false << false << false << wide << "雪碧" << "" << 1ll << "" << "";
  QTest::newRow("code wider than the stock rows")
      << false << false << false << false << wider << "雪碧" << "" << 1ll
      << "商品编码太长，最多只能有500个字符。" << "SPCODE";
  // A code is what scanners and bills find goods by: nothing in it may be
  // invisible or a control character (outer blanks are trimmed away).
  QTest::newRow("code with a zero-width space")
      << false << false << false << false << QString("W\u200B001") << "雪碧" << "" << 1ll
      << "商品编码中有不可见字符或控制字符（第2个字符，U+200B），请删除后再保存。" << "SPCODE";
  // In "W0\r\n01" the carriage return, the third character, is the first one found.
  QTest::newRow("code with a line break inside")
      << false << false << false << false << QString("W0\r\n01") << "雪碧" << "" << 1ll
      << "商品编码中有不可见字符或控制字符（第3个字符，U+000D），请删除后再保存。" << "SPCODE";
  QTest::newRow("code with a byte order mark")
      << false << false << false << false << QString("W\uFEFF001") << "雪碧" << "" << 1ll
      << "商品编码中有不可见字符或控制字符（第2个字符，U+FEFF），请删除后再保存。" << "SPCODE";
  // The blank and the tab around the code are trimmed away, and full-width letters and digits are
  // visible characters, so the code passes.
  QTest::newRow("full-width code, a blank around it")
      << false << false << false << false << QString(" Ｗ００１\t") << "雪碧" << "" << 1ll << ""
      << "";
  // An automatic code is made at saving, so even a 501-character typed code is not checked.
  QTest::newRow("automatic code, not checked")
      << false << false << false << true << wider << "雪碧" << "" << 1ll << "" << "";
  // The name's width is checked in Change mode too.
  QTest::newRow("name wider than the stock rows, change")
      << false << false << true << false << "B1" << wider << "" << 1ll
      << "商品名称太长，最多只能有500个字符。" << "SPNAME";
  QTest::newRow("model size wider than the stock rows")
      << false << false << false << false << "B1" << "雪碧" << wider << 1ll
      << "规格型号太长，最多只能有500个字符。" << "SPKG";
}

// Each row starts from a fresh account set holding A1 and A2 and checks the row's goods item
// without saving it.
void TestGoods::checks() {
  QFETCH(bool, sameName);
  QFETCH(bool, sameSpec);
  QFETCH(bool, change);
  QFETCH(bool, autoCode);
  QFETCH(QString, code);
  QFETCH(QString, name);
  QFETCH(QString, modelSize);
  QFETCH(qint64, classId);
  QFETCH(QString, message);
  QFETCH(QString, field);
  test::TestAccountSet set;
  Goods stored = goods(QStringLiteral("A1"), QStringLiteral("可乐"));
  stored.modelSize = QStringLiteral("500ml");
  add(set.conn(), stored);
  // A goods item with an empty model/size must not make "" a duplicate.
  add(set.conn(), goods(QStringLiteral("A2"), QStringLiteral("芬达")));

  Settings s;
  s.SameSpName = sameName;
  s.SameSpKg = sameSpec;
  Goods g = goods(code, name, classId);
  g.modelSize = modelSize;
  const auto problem =
      checkGoods(set.conn(), g, change ? EditMode::Change : EditMode::New, s, autoCode);
  QCOMPARE(problem ? problem->message : QString(), message);
  if (problem) QCOMPARE(problem->field, field);
  // A duplicate code also asks the dialog to select the code's text; the problem is known to exist
  // here because the message matched.
  if (message == kGoodsCodeExists) QVERIFY(problem->selectText);
}

// Checks what insertGoods does to the values it is given: trimming, rounding, flags and stamps.
void TestGoods::insertRoundsAndStamps() {
  test::TestAccountSet set;
  Goods g = goods(QStringLiteral(" A1 "), QStringLiteral(" 可乐 "), 3);
  g.inPrice = Money::fromText(QStringLiteral("1.235"));
  g.outPrice = Money::fromText(QStringLiteral("2.5"));
  g.high = Money::fromText(QStringLiteral("10.6"));
  g.low = Money::fromText(QStringLiteral("0.4"));
  g.inUse = false;
  g.imCode = QStringLiteral("KL");
  SaveContext c = ctx();
  // countFormat "0." rounds the stock limits to whole numbers: 10.6 becomes 11 and 0.4 becomes 0.
  c.countFormat = QStringLiteral("0.");
  // insertGoods returns the stored code, already trimmed.
  QCOMPARE(insertGoods(set.conn(), g, c), QStringLiteral("A1"));
  const auto back = loadGoods(set.conn(), QStringLiteral("A1"));
  QVERIFY(back);
  QCOMPARE(back->name, QStringLiteral("可乐"));
  QCOMPARE(back->classId, 3);
  // The in price is rounded to two places: 1.235 becomes 1.24, while 2.5 keeps its value.
  QCOMPARE(back->inPrice, Money::fromText(QStringLiteral("1.24")));
  QCOMPARE(back->outPrice, Money::fromText(QStringLiteral("2.5")));
  QCOMPARE(back->high, Money::fromInt(11));
  QCOMPARE(back->low, Money::fromInt(0));
  QVERIFY(!back->inUse);
  // On insert both the input and the last-change time are taken from the context's clock.
  QCOMPARE(back->inputDate, QStringLiteral("2024-03-15 09:30:00"));
  QCOMPARE(back->lastDate, back->inputDate);
  QCOMPARE(back->operMan, QStringLiteral("张三"));
  QVERIFY(!loadGoods(set.conn(), QStringLiteral("nothing")));
  // A duplicate code is the database's unique-key failure.
  try {
    // insertGoods does not check for a duplicate itself; the second A1 is refused by the database
    // and reaches the caller as DbError.
    add(set.conn(), goods(QStringLiteral("A1"), QStringLiteral("x")));
    QFAIL("a duplicate code was saved");
  } catch (const db::DbError& e) {
    QVERIFY(e.isUniqueViolation());
  }
}

// A1 has stock rows in two warehouses, one at zero quantity, A2 one row, and a bill line of A1 is
// named "x".
void TestGoods::updateRewritesEveryStockCopyButNotBillLines() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, goods(QStringLiteral("A1"), QStringLiteral("可乐")));
  add(conn, goods(QStringLiteral("A2"), QStringLiteral("芬达")));
  addStock(conn, QStringLiteral("一号库"), QStringLiteral("A1"), Money::fromInt(3));
  addStock(conn, QStringLiteral("二号库"), QStringLiteral("A1"), Money());
  addStock(conn, QStringLiteral("一号库"), QStringLiteral("A2"), Money::fromInt(1));
  addLine(conn, QStringLiteral("BUSBILL_2"), QStringLiteral("A1"));

  Goods g = *loadGoods(conn, QStringLiteral("A1"));
  g.name = QStringLiteral("百事可乐 ");
  g.modelSize = QStringLiteral("1L");
  g.unit = QStringLiteral("瓶");
  g.barcode = QStringLiteral("6901234567890");
  g.brand = QStringLiteral("百事");
  g.colour = QStringLiteral("蓝");
  SaveContext later = ctx();
  later.now = later.now.addDays(1);
  later.operatorName = QStringLiteral("李四");
  // Saved a day later by another operator, so the test can tell which stamps change.
  QVERIFY(updateGoods(conn, g, later));

  // Both stock rows of A1 take every copied text, the name without its trailing blank.
  QCOMPARE(count(conn,
                 "SELECT COUNT(*) FROM STOCKINFO WHERE SPCODE='A1' AND SPNAME='百事可乐' AND "
                 "SPKG='1L' AND SPDW='瓶' AND SPSN='6901234567890' AND SPPINPAI='百事' AND "
                 "SPCOLOR='蓝'"),
           2);
  // A2's stock row and A1's bill line keep their texts: only A1's stock copies are rewritten.
  QCOMPARE(db::valueToText(scalar(conn, "SELECT SPNAME FROM STOCKINFO WHERE SPCODE='A2'")),
           QStringLiteral("芬达"));
  QCOMPARE(db::valueToText(scalar(conn, "SELECT SPNAME FROM BUSBILL_2 WHERE SPCODE='A1'")),
           QStringLiteral("x"));
  const Goods back = *loadGoods(conn, QStringLiteral("A1"));
  // The input time stays from the insert, while the change time and operator come from the later
  // save.
  QCOMPARE(back.inputDate, QStringLiteral("2024-03-15 09:30:00"));
  QCOMPARE(back.lastDate, QStringLiteral("2024-03-16 09:30:00"));
  QCOMPARE(back.operMan, QStringLiteral("李四"));
  g.code = QStringLiteral("gone");
  // An update of a code that is not stored returns false.
  QVERIFY(!updateGoods(conn, g, later));
}

void TestGoods::codeChangeRenamesEveryReferringTable() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, goods(QStringLiteral("A1"), QStringLiteral("可乐")));
  add(conn, goods(QStringLiteral("A2"), QStringLiteral("芬达")));
  for (const QString& t : kLineTables) addLine(conn, t, QStringLiteral("A1"));
  addStock(conn, QStringLiteral("一号库"), QStringLiteral("A1"), Money());
  addStock(conn, QStringLiteral("一号库"), QStringLiteral("A2"), Money());

  // The new code " N1 " is trimmed; afterwards every line table, the stock table and the goods
  // table hold exactly one N1 row and no A1 row.
  QCOMPARE(changeGoodsCode(conn, QStringLiteral("A1"), QStringLiteral(" N1 ")),
           CodeChangeOutcome::Changed);
  for (const QString& t : kLineTables + QStringList{"STOCKINFO", "ZLSPINFO"}) {
    QCOMPARE(count(conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SPCODE='N1'").arg(t)), 1);
    QCOMPARE(count(conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SPCODE='A1'").arg(t)), 0);
  }
  // A2's stock row is untouched by A1's change.
  QCOMPARE(count(conn, "SELECT COUNT(*) FROM STOCKINFO WHERE SPCODE='A2'"), 1);
  // A blank new code is reported as Empty, not applied.
  QCOMPARE(changeGoodsCode(conn, QStringLiteral("N1"), QStringLiteral("  ")),
           CodeChangeOutcome::Empty);
}

void TestGoods::codeChangeOntoAnExistingCodeIsRefused() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, goods(QStringLiteral("A1"), QStringLiteral("可乐")));
  add(conn, goods(QStringLiteral("A2"), QStringLiteral("芬达")));
  addLine(conn, QStringLiteral("BUSBILL_2"), QStringLiteral("A1"));
  // The existing target is detected before anything is written: the bill line still names A1 and
  // both goods rows remain.
  QCOMPARE(changeGoodsCode(conn, QStringLiteral("A1"), QStringLiteral("A2")),
           CodeChangeOutcome::NewCodeExists);
  QCOMPARE(count(conn, "SELECT COUNT(*) FROM BUSBILL_2 WHERE SPCODE='A1'"), 1);
  QCOMPARE(count(conn, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE IN ('A1', 'A2')"), 2);
}

// Shows that changeGoodsCode runs every update in one transaction.
void TestGoods::codeChangeRolledBackAsAWholeWhenOneUpdateFails() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, goods(QStringLiteral("A1"), QStringLiteral("可乐")));
  for (const QString& t : kLineTables) addLine(conn, t, QStringLiteral("A1"));
  addStock(conn, QStringLiteral("一号库"), QStringLiteral("A1"), Money());
  // The stock table, updated after every bill line table, refuses the code.
  conn.executeImmediate(
      QStringLiteral("ALTER TABLE STOCKINFO ADD CONSTRAINT CK_TEST_CODE CHECK (SPCODE <> 'BAD')"));
  // The exception reaches the caller, and the checks after it find A1 everywhere and BAD nowhere,
  // so the bill line updates done before the stock table failed were rolled back too.
  QVERIFY_THROWS_EXCEPTION(db::DbError,
                           changeGoodsCode(conn, QStringLiteral("A1"), QStringLiteral("BAD")));
  for (const QString& t : kLineTables + QStringList{"STOCKINFO", "ZLSPINFO"}) {
    QCOMPARE(count(conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SPCODE='A1'").arg(t)), 1);
    QCOMPARE(count(conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SPCODE='BAD'").arg(t)), 0);
  }
}

void TestGoods::deleteRefusedWhenInUse_data() {
  // An empty table name means the goods item is used nowhere; zeroStock chooses between a stock
  // row at zero quantity and one with a null quantity.
  QTest::addColumn<QString>("table");  // "" = used nowhere
  QTest::addColumn<bool>("zeroStock");
  QTest::newRow("nowhere") << "" << false;
  for (const QString& t : kLineTables) QTest::newRow(qPrintable(t)) << t << false;
  // Both kinds of stock row count as use, even with nothing in stock.
  QTest::newRow("stock row with zero quantity") << "STOCKINFO" << true;
  QTest::newRow("stock row without quantity") << "STOCKINFO" << false;
}

void TestGoods::deleteRefusedWhenInUse() {
  QFETCH(QString, table);
  QFETCH(bool, zeroStock);
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, goods(QStringLiteral("A1"), QStringLiteral("可乐")));
  if (table == QLatin1String("STOCKINFO"))
    addStock(conn, QStringLiteral("一号库"), QStringLiteral("A1"),
             zeroStock ? db::Value(Money()) : db::Value());
  else if (!table.isEmpty())
    addLine(conn, table, QStringLiteral("A1"));
  // isGoodsInUse must agree with the delete: in use exactly when some row refers to A1.
  QCOMPARE(isGoodsInUse(conn, QStringLiteral("A1")), !table.isEmpty());
  QCOMPARE(deleteGoods(conn, QStringLiteral("A1")),
           table.isEmpty() ? DeleteOutcome::Deleted : DeleteOutcome::InUse);
  QCOMPARE(count(conn, "SELECT COUNT(*) FROM ZLSPINFO"), table.isEmpty() ? 0 : 1);
  // An unknown code is reported as Missing.
  QCOMPARE(deleteGoods(conn, QStringLiteral("never")), DeleteOutcome::Missing);
}

// B has a stock row and D a stock-take line; A and C are used nowhere, and E is not in the batch.
void TestGoods::batchDeleteSkipsAndListsCodesInUse() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  for (const char* c : {"A", "B", "C", "D", "E"}) add(conn, goods(c, c));
  addStock(conn, QStringLiteral("一号库"), QStringLiteral("B"), Money());
  addLine(conn, QStringLiteral("PDBILL_2"), QStringLiteral("D"));
  // The batch deletes what it can instead of failing as a whole: deleted and refused keep the
  // order the codes were given in.
  const BatchDeleteResult r = deleteGoodsBatch(conn, {"A", "B", "C", "D"});
  QCOMPARE(r.deleted, QStringList({"A", "C"}));
  QCOMPARE(r.refused, QStringList({"B", "D"}));
  QCOMPARE(count(conn, "SELECT COUNT(*) FROM ZLSPINFO"), 3);  // B, D, E
  // The refused codes are joined with commas, and a comma follows the last one too.
  QCOMPARE(goodsRefusedMessage(r.refused),
           QStringLiteral("商品编码：B,D, 已经在出入库单据中使用，不能删除。"));
}

// Five commands, each in both scopes, ten rows in all.
void TestGoods::batchCommandsActOnExactlyTheRowsGiven_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<bool>("marked");
  for (const char* c : {"stop", "start", "high", "low", "class"}) {
    QTest::newRow(QByteArray(c).append(" marked")) << c << true;
    QTest::newRow(QByteArray(c).append(" all rows")) << c << false;
  }
}

// Each command is given rows D and B; the others must stay untouched whatever the scope.
void TestGoods::batchCommandsActOnExactlyTheRowsGiven() {
  QFETCH(QString, command);
  QFETCH(bool, marked);
  test::TestAccountSet set;
  auto& conn = set.conn();
  // Goods start in the state opposite to what the command sets: in use before "stop", out of use
  // otherwise, so only the rows the command changes match the check.
  const bool startState = command != QLatin1String("stop") ? false : true;
  for (const char* c : {"A", "B", "C", "D", "E"}) {
    Goods g = goods(c, c);
    g.inUse = startState;
    add(conn, g);
  }
  const QStringList rows = {"D", "B"};
  const BatchScope scope = marked ? BatchScope::MarkedRows : BatchScope::AllRows;
  const Money value = Money::fromText(QStringLiteral("12.5"));
  QString check;
  int changed = 0;
  if (command == QLatin1String("stop") || command == QLatin1String("start")) {
    changed = setGoodsInUse(conn, rows, !startState, scope);
    check = startState ? QStringLiteral("SPSTATE = FALSE") : QStringLiteral("SPSTATE = TRUE");
  } else if (command == QLatin1String("high")) {
    changed = setGoodsHigh(conn, rows, value, scope);
    check = QStringLiteral("SPHI = 12.5");
  } else if (command == QLatin1String("low")) {
    changed = setGoodsLow(conn, rows, value, scope);
    check = QStringLiteral("SPLOW = 12.5");
  } else {
    changed = setGoodsClass(conn, rows, 7, scope);
    check = QStringLiteral("CLASSID = 7");
  }
  // Both scopes change exactly the two rows passed, never the other three goods.
  QCOMPARE(changed, 2);
  db::Transaction tx(conn);
  db::Statement st =
      tx.prepare(QStringLiteral("SELECT SPCODE FROM ZLSPINFO WHERE %1 ORDER BY SPCODE").arg(check));
  st.execute();
  QStringList hit;
  while (st.next()) hit << st.text(0);
  // Sorted by the query, so D and B come back as B and D.
  QCOMPARE(hit, QStringList({"B", "D"}));
  // An empty list changes nothing and returns 0.
  QCOMPARE(setGoodsInUse(conn, {}, true, scope), 0);
}

// 40 goods, G000 to G039, so the marked rows can exceed one statement's list.
void TestGoods::markedRowsBeyondOneStatement() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  QStringList all;
  for (int i = 0; i < 40; ++i) {
    const QString code = QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0'));
    add(conn, goods(code, code));
    all << code;
  }
  // G003 to G033 are marked.
  const QStringList marked = all.mid(3, 31);  // more codes than one IN list takes
  // The returned count covers every statement the marked codes were split into, 31 in all, and the
  // query confirms the rows.
  QCOMPARE(setGoodsLow(conn, marked, Money::fromInt(2), BatchScope::MarkedRows), 31);
  QCOMPARE(count(conn, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPLOW = 2"), 31);
  // A code holding a quote is a value like any other.
  add(conn, goods(QStringLiteral("O'1"), QStringLiteral("q")));
  // The quote is bound as a value, so the row is found and changed and no error is raised.
  QCOMPARE(setGoodsLow(conn, {"O'1"}, Money::fromInt(5), BatchScope::MarkedRows), 1);
}

// Only listed codes get short codes; "missing" matches no row, so the count is 2, and C keeps an
// empty code until every goods item is done.
void TestGoods::shortCodes() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, goods(QStringLiteral("A"), QStringLiteral("中国商品")));
  add(conn, goods(QStringLiteral("B"), QStringLiteral("可乐 500ml")));
  add(conn, goods(QStringLiteral("C"), QStringLiteral("雪碧")));
  QCOMPARE(generateGoodsShortCodes(conn, {"A", "B", "missing"}), 2);
  QCOMPARE(loadGoods(conn, "A")->imCode, QStringLiteral("ZGSP"));
  // Letters and digits of the name are kept and upper-cased, and the blank is dropped: "可乐 500ml"
  // gives "KL500ML".
  QCOMPARE(loadGoods(conn, "B")->imCode, QStringLiteral("KL500ML"));
  QCOMPARE(loadGoods(conn, "C")->imCode, QString());
  // Returns 3: every goods row is rewritten, including A and B that already had codes.
  QCOMPARE(generateAllGoodsShortCodes(conn), 3);
  QCOMPARE(loadGoods(conn, "C")->imCode, QStringLiteral("XB"));
  // goodsShortCode gives the same result without touching the database.
  QCOMPARE(goodsShortCode(QStringLiteral("雪碧")), QStringLiteral("XB"));
}

// The classes form a chain of three levels plus a separate one; C is stopped and sits in the top
// drinks class.
void TestGoods::listConditions() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  const auto drinks = *addClass(conn, ClassTable::Goods, 0, QStringLiteral("饮料"));
  const auto soda = *addClass(conn, ClassTable::Goods, drinks, QStringLiteral("汽水"));
  const auto cola = *addClass(conn, ClassTable::Goods, soda, QStringLiteral("可乐类"));
  const auto food = *addClass(conn, ClassTable::Goods, 0, QStringLiteral("食品"));
  add(conn, goods("A", "可乐", cola));
  add(conn, goods("B", "汽水", soda));
  Goods stopped = goods("C", "果汁", drinks);
  stopped.inUse = false;
  add(conn, stopped);
  add(conn, goods("D", "面包", food));
  const ClassTree tree = loadClassTree(conn, ClassTable::Goods);

  // hide is the second argument of goodsListCondition; as the rows below show, true drops stopped
  // goods.
  auto list = [&](const data::QueryCondition& c, bool hide) {
    return codesOf(conn, data::buildQuery(QStringLiteral("fdSpInfo"), goodsListCondition(c, hide)));
  };
  // Class 0 is no class filter; a class includes every descendant, so the top drinks class finds
  // A, B and C.
  QCOMPARE(list(classFilterCondition(tree, 0), false), QStringList({"A", "B", "C", "D"}));
  QCOMPARE(list(classFilterCondition(tree, drinks), false), QStringList({"A", "B", "C"}));
  QCOMPARE(list(classFilterCondition(tree, drinks), true), QStringList({"A", "B"}));
  QCOMPARE(list(classFilterCondition(tree, soda), false), QStringList({"A", "B"}));
  // An empty condition with hide still drops C.
  QCOMPARE(list({}, true), QStringList({"A", "B", "D"}));
  // Column names match in any case. A contains search finds A, an exact search on a part finds
  // nothing, and an exact search trims the blanks around the text.
  QCOMPARE(list(goodsSearchCondition("SpName", "可", false), false), QStringList({"A"}));
  QCOMPARE(list(goodsSearchCondition("SPNAME", "可", true), false), QStringList());
  QCOMPARE(list(goodsSearchCondition("SpName", " 面包 ", true), false), QStringList({"D"}));
  QCOMPARE(list(goodsSearchCondition("SpName", "", false), true), QStringList({"A", "B", "D"}));
  // Search text is a value, so a quote in it finds nothing and raises no error.
  QCOMPARE(list(goodsSearchCondition("SpName", "' OR 1=1 --", false), false), QStringList());
  // A column name is not a value: one outside the known columns is refused with invalid_argument
  // before any SQL runs.
  QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                           goodsSearchCondition("SPNAME) OR (1=1", "x", false));
}

// A2 is stopped but has a barcode and short code, so every search route is tried against it.
void TestGoods::chooserNeverOffersStoppedGoods() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, goods("A1", "可乐"));
  Goods stopped = goods("A2", "可乐旧款");
  stopped.barcode = QStringLiteral("690000");
  stopped.imCode = QStringLiteral("KLJK");
  stopped.inUse = false;
  add(conn, stopped);
  // Neither empty text, its code, name, barcode, short code in lower case nor a lone "%" brings A2
  // back.
  for (const char* text : {"", "A2", "可乐旧款", "690000", "kljk", "%"})
    QVERIFY2(!codesOf(searchGoodsForChooser(conn, text)).contains("A2"), text);
  QCOMPARE(codesOf(searchGoodsForChooser(conn, "")), QStringList({"A1"}));
  const ClassTree tree = loadClassTree(conn, ClassTable::Goods);
  // The chooser's named query with no class filter also leaves A2 out.
  QCOMPARE(codesOf(conn, data::buildQuery(kGoodsChooserQuery, goodsChooserCondition(tree, 0))),
           QStringList({"A1"}));
}

// Each row names the field it reaches. Short codes match in either case, barcodes match on a part,
// and a quote gives no rows and no error.
void TestGoods::chooserSearch_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("found");
  QTest::newRow("code") << "X-0" << QStringList{"X-01"};
  QTest::newRow("name") << "百事" << QStringList{"X-01"};
  QTest::newRow("name and brand") << "可乐" << QStringList{"X-01", "Y-02"};
  QTest::newRow("pinyin initials, lower case") << "bsk" << QStringList{"X-01"};
  QTest::newRow("pinyin initials, upper case") << "BSKL" << QStringList{"X-01"};
  QTest::newRow("barcode") << "6901234" << QStringList{"X-01"};
  QTest::newRow("barcode of the other") << "6909" << QStringList{"Y-02"};
  QTest::newRow("model size") << "330" << QStringList{"Y-02"};
  QTest::newRow("brand") << "可口" << QStringList{"Y-02"};
  QTest::newRow("colour") << "绿" << QStringList{"Y-02"};
  QTest::newRow("note") << "冰镇" << QStringList{"X-01"};
  QTest::newRow("both") << "ml" << QStringList{"X-01", "Y-02"};
  QTest::newRow("quote") << "O'Neil" << QStringList{};
  QTest::newRow("nothing") << "不存在" << QStringList{};
}

namespace {

// Two drinks with every searched text filled.
void addTwoDrinks(db::Connection& conn) {
  Goods a = goods("X-01", "百事可乐");
  a.barcode = "6901234567890";
  a.imCode = "BSKL";
  a.modelSize = "500ml";
  a.note = "冰镇";
  add(conn, a);
  Goods b = goods("Y-02", "雪碧");
  b.barcode = "6909999";
  b.imCode = "XB";
  b.modelSize = "330ml";
  b.brand = "可口可乐公司";
  b.colour = "绿";
  add(conn, b);
}

}  // namespace

// The same text goes through searchGoodsForChooser and through the named query built from
// goodsChooserSearch(text); both must give the row's codes, sorted because order is not compared.
void TestGoods::chooserSearch() {
  QFETCH(QString, text);
  QFETCH(QStringList, found);
  test::TestAccountSet set;
  auto& conn = set.conn();
  addTwoDrinks(conn);
  QStringList got = codesOf(searchGoodsForChooser(conn, text));
  got.sort();
  QCOMPARE(got, found);
  // The same rows through the chooser's named query.
  QStringList viaQuery =
      codesOf(conn, data::buildQuery(kGoodsChooserQuery, goodsChooserSearch(text)));
  viaQuery.sort();
  QCOMPARE(viaQuery, found);
}

namespace {

// Goods written every way the table must follow: inserted, renamed,
// re-coded, deleted, stopped and taken back into use, texts too long for
// the search table, LIKE's wildcards in the texts.
void addSearchedGoods(db::Connection& conn) {
  addTwoDrinks(conn);
  // The searched part sits at the end, after 450 characters.
  add(conn, goods("LONG", QString(450, QChar(u'长')) + "尾巴"));
  Goods im = goods("IM", "拼音码很长");
  im.imCode = QString(120, QChar(u'q')) + "END";
  add(conn, im);
  // "%" and "_" in the texts must match only themselves.
  add(conn, goods("Z_03", "百分之%"));
  Goods stopped = goods("S-9", "可乐旧款");
  stopped.inUse = false;
  add(conn, stopped);
  add(conn, goods("OLD", "改码"));
  add(conn, goods("DEL", "删除的"));
  add(conn, goods("CHG", "旧名"));
  Goods back = goods("TOG", "又用了");
  back.inUse = false;
  add(conn, back);
  exec(conn, QStringLiteral("UPDATE ZLSPINFO SET SPCODE = 'NEW-1' WHERE SPCODE = 'OLD'"));
  exec(conn, QStringLiteral("DELETE FROM ZLSPINFO WHERE SPCODE = 'DEL'"));
  exec(conn, QStringLiteral("UPDATE ZLSPINFO SET SPNAME = '新名' WHERE SPCODE = 'CHG'"));
  exec(conn, QStringLiteral("UPDATE ZLSPINFO SET SPSTATE = TRUE WHERE SPCODE = 'TOG'"));
}

// Takes the list by value so the caller's list is left as it was.
QStringList sorted(QStringList l) {
  l.sort();
  return l;
}

// The rows of the chooser's search as it runs, and of its plain condition.
QStringList searched(db::Connection& conn, const QString& text) {
  return sorted(codesOf(conn, data::buildQuery(kGoodsChooserQuery, goodsChooserSearch(conn, text))));
}
QStringList scanned(db::Connection& conn, const QString& text) {
  return sorted(codesOf(conn, data::buildQuery(kGoodsChooserQuery, goodsChooserSearch(text))));
}

// Tells whether the built condition went through the search table: either marker in the SQL
// counts, since the "nothing" row must go through the table as well.
bool throughTheTable(db::Connection& conn, const QString& text) {
  const QString sql = goodsChooserSearch(conn, text).text();
  return sql.contains(QLatin1String("SpCode IN")) || sql.contains(QLatin1String("SpCode IS NULL"));
}

}  // namespace

void TestGoods::searchTableFollowsEveryWrite_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("found");
  QTest::newRow("name and brand") << "可乐" << QStringList{"X-01", "Y-02"};
  QTest::newRow("pinyin, lower case") << "bsk" << QStringList{"X-01"};
  QTest::newRow("long name, its end") << "长尾巴" << QStringList{"LONG"};
  QTest::newRow("long pinyin, its end") << "qend" << QStringList{"IM"};
  QTest::newRow("new code") << "NEW-1" << QStringList{"NEW-1"};
  QTest::newRow("old code") << "OLD" << QStringList{};
  QTest::newRow("deleted") << "删除" << QStringList{};
  QTest::newRow("new name") << "新名" << QStringList{"CHG"};
  QTest::newRow("old name") << "旧名" << QStringList{};
  QTest::newRow("back in use") << "又用" << QStringList{"TOG"};
  QTest::newRow("stopped") << "旧款" << QStringList{};
  QTest::newRow("percent in a name") << "之%" << QStringList{"Z_03"};
  // '_' matches the separator of the joined texts; the goods' own texts
  // decide.
  QTest::newRow("across two texts") << "01_百" << QStringList{};
  QTest::newRow("underscore") << "Z_0" << QStringList{"Z_03"};
  QTest::newRow("nothing") << "不存在" << QStringList{};
}

// Three routes must give the row's codes: the search with the connection, the plain scan and
// searchGoodsForChooser.
void TestGoods::searchTableFollowsEveryWrite() {
  QFETCH(QString, text);
  QFETCH(QStringList, found);
  test::TestAccountSet set;
  auto& conn = set.conn();
  addSearchedGoods(conn);
  // Every text in the data rows is expected to go through the search table.
  QVERIFY(throughTheTable(conn, text));
  QCOMPARE(searched(conn, text), found);
  QCOMPARE(scanned(conn, text), found);
  QCOMPARE(sorted(codesOf(searchGoodsForChooser(conn, text))), found);
}

// An account set made before the table: searched over the goods rows,
// then given the table, its rows and its triggers once.
void TestGoods::searchTableMadeForAnOlderAccountSet() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  addSearchedGoods(conn);
  exec(conn, QStringLiteral("DROP TRIGGER ZLSPINFO_SEARCH_AIU"));
  exec(conn, QStringLiteral("DROP TRIGGER ZLSPINFO_SEARCH_AD"));
  exec(conn, QStringLiteral("DROP TABLE ZLSPSEARCH"));
  // Without the table the search scans the goods rows and still finds the same codes.
  QVERIFY(!throughTheTable(conn, "可乐"));
  QCOMPARE(searched(conn, "可乐"), QStringList({"X-01", "Y-02"}));

  // The first call creates the table and returns true; the second finds it and returns false.
  QVERIFY(data::ensureGoodsSearchTable(conn));
  QVERIFY(!data::ensureGoodsSearchTable(conn));
  for (const char* text : {"可乐", "长尾巴", "qend", "新名", "又用", "不存在"}) {
    QVERIFY2(throughTheTable(conn, text), text);
    QCOMPARE(searched(conn, text), scanned(conn, text));
  }
  // Filling the table writes one search row per goods row.
  QCOMPARE(test::countRows(conn, "SELECT COUNT(*) FROM ZLSPSEARCH"),
           test::countRows(conn, "SELECT COUNT(*) FROM ZLSPINFO"));
  // Its triggers keep it from now on.
  add(conn, goods("N-1", "新来的可乐"));
  QCOMPARE(searched(conn, "可乐"), QStringList({"N-1", "X-01", "Y-02"}));

  // Many candidates: every goods row is read, with the same rows.
  db::inTransaction(conn, [](db::Transaction& tx) {
    db::Statement ins = tx.prepare(
        QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES (?, ?, TRUE)"));
    for (int i = 0; i < 600; ++i)
      ins.bind(0, QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')))
          .bind(1, QStringLiteral("批量%1").arg(i))
          .execute();
  });
  // A text matching all 600 goes to the scan, not through the table, and still returns every row.
  QVERIFY(!throughTheTable(conn, "批量"));
  QCOMPARE(searched(conn, "批量").size(), 600);
  QVERIFY(throughTheTable(conn, "批量12"));
  QCOMPARE(searched(conn, "批量12"), scanned(conn, "批量12"));
  // "批量12" matches 批量12 and 批量120 to 批量129: 11 rows.
  QCOMPARE(searched(conn, "批量12").size(), 11);
  // More candidates than one list holds: two lists.
  exec(conn, QStringLiteral("UPDATE ZLSPINFO SET SPNOTE = '双列' WHERE SPCODE BETWEEN 'P000' AND 'P299'"));
  QVERIFY(throughTheTable(conn, "双列"));
  QCOMPARE(searched(conn, "双列").size(), 300);
  QCOMPARE(searched(conn, "双列"), scanned(conn, "双列"));
}

// Classes and stopped goods together: A is in a sub-class of drinks, B in drinks itself, C in food
// and D is stopped in the sub-class.
void TestGoods::chooserClassFilterIncludesDescendants() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  const auto drinks = *addClass(conn, ClassTable::Goods, 0, QStringLiteral("饮料"));
  const auto soda = *addClass(conn, ClassTable::Goods, drinks, QStringLiteral("汽水"));
  const auto food = *addClass(conn, ClassTable::Goods, 0, QStringLiteral("食品"));
  add(conn, goods("A", "可乐", soda));
  add(conn, goods("B", "茶", drinks));
  add(conn, goods("C", "面包", food));
  Goods stopped = goods("D", "旧汽水", soda);
  stopped.inUse = false;
  add(conn, stopped);
  const ClassTree tree = loadClassTree(conn, ClassTable::Goods);
  QStringList got =
      codesOf(conn, data::buildQuery(kGoodsChooserQuery, goodsChooserCondition(tree, drinks)));
  got.sort();
  // The drinks filter takes the sub-class's A and drinks' own B, and leaves out C of the other
  // class and the stopped D.
  QCOMPARE(got, QStringList({"A", "B"}));
}

// The eight kinds in the first loop show only the in price and the three in the second only the
// out price; an empty kind and SK show neither.
void TestGoods::chooserPriceColumns_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("inPrice");
  QTest::addColumn<bool>("outPrice");
  for (const char* k : {"JH", "RK", "PD", "DB", "SC", "LT", "TH", "LR"})
    QTest::newRow(k) << k << true << false;
  for (const char* k : {"XS", "CK", "XT"}) QTest::newRow(k) << k << false << true;
  QTest::newRow("report filter") << "" << false << false;
  QTest::newRow("other") << "SK" << false << false;
}

// goodsChooserPriceColumns is a pure function of the kind and needs no database.
void TestGoods::chooserPriceColumns() {
  QFETCH(QString, kind);
  QFETCH(bool, inPrice);
  QFETCH(bool, outPrice);
  const ChooserPriceColumns c = goodsChooserPriceColumns(kind);
  QCOMPARE(c.inPrice, inPrice);
  QCOMPARE(c.outPrice, outPrice);
}

// A row in the warehouse returns its quantity; a warehouse without a row for the goods returns an
// empty optional, not zero.
void TestGoods::stockInWarehouse() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  add(conn, goods("A", "可乐"));
  addStock(conn, QStringLiteral("一号库"), QStringLiteral("A"), Money::fromText("3.5"));
  QCOMPARE(goodsStockIn(conn, QStringLiteral("一号库"), QStringLiteral("A")),
           std::optional<Money>(Money::fromText("3.5")));
  QVERIFY(!goodsStockIn(conn, QStringLiteral("二号库"), QStringLiteral("A")));
}

QTEST_GUILESS_MAIN(TestGoods)
#include "tst_goods.moc"
