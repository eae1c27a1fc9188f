// Class trees (loading, descendants, reference texts, the add, rename and
// delete rules) and dictionaries (the ZLTYPE lists).

#include <QtTest>

#include "engine/data/NamedQueries.h"
#include "engine/data/RowSource.h"
#include "engine/db/Database.h"
#include "engine/masterdata/ClassTrees.h"
#include "engine/masterdata/Dictionaries.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::masterdata;

namespace {

void exec(db::Connection& conn, const QString& sql, const std::vector<db::Value>& params = {}) {
  db::inTransaction(conn, [&](db::Transaction& tx) { tx.exec(sql, params); });
}

std::int64_t count(db::Connection& conn, const QString& sql) {
  db::Transaction tx(conn);
  return std::get<std::int64_t>(tx.scalar(sql));
}

// The tree as text: each node's name, children in brackets.
QString shape(const ClassTree& t, int i = ClassTree::kRoot) {
  // Recurses in preorder, so a leaf yields just its name and an empty tree yields only the root's
  // name; siblings keep the order the tree stores them in.
  QString s = t.node(i).name;
  if (t.node(i).children.empty()) return s;
  QStringList kids;
  for (int c : t.node(i).children) kids << shape(t, c);
  return s + QLatin1Char('[') + kids.join(QLatin1Char(',')) + QLatin1Char(']');
}

}  // namespace

// Each private slot is one Qt Test case, and a slot ending in _data supplies the rows that the
// slot of the same name without the suffix is run against, once per row.
class TestClassTrees : public QObject {
  Q_OBJECT

 private slots:
  void buildPlacesOrphansUnderTheRoot();
  void descendantsDepthFirst();
  void referenceTexts_data();
  void referenceTexts();
  void tableNames();
  void loadFromTheDatabase();
  void addSiblingAndChild();
  void renameRules();
  void deleteRules_data();
  void deleteRules();
  void classFilterOverTheListQuery();
  void dictionaryEntries();
  void dictionaryCaptions();
};

void TestClassTrees::buildPlacesOrphansUnderTheRoot() {
  // Rows arrive in no useful order. The expected shape shows that a row is hung under its parent
  // only when the parent's ID is smaller. 后父 (3, parent 6) ends up under the root beside the
  // orphan 7, and the root's children come out in ID order 1, 3, 6, 7.
  const ClassTree t = ClassTree::build({{5, 2, "可乐"},
                                        {2, 1, "汽水"},
                                        {1, 0, "饮料"},
                                        {7, 99, "无父"},     // parent missing
                                        {3, 6, "后父"},      // parent has a larger ID
                                        {6, 0, " 食品 "}});  // names are trimmed
  QCOMPARE(shape(t), QStringLiteral("所有类别[饮料[汽水[可乐]],后父,食品,无父]"));
  QCOMPARE(t.node(t.indexOf(7)).parentId, 99);  // what is stored is kept
  QCOMPARE(t.indexOf(42), -1);
  // A tree built from no rows still has its root, named 所有类别.
  QCOMPARE(shape(ClassTree()), QStringLiteral("所有类别"));
}

void TestClassTrees::descendantsDepthFirst() {
  const ClassTree t = ClassTree::build(
      {{1, 0, "a"}, {2, 1, "b"}, {3, 2, "c"}, {4, 1, "d"}, {5, 0, "e"}, {6, 4, "f"}});
  // The order is depth-first preorder: 1, then 2 and its child 3, then 4 and its child 6.
  QCOMPARE(t.withDescendants(1), (std::vector<std::int64_t>{1, 2, 3, 4, 6}));
  QCOMPARE(t.withDescendants(4), (std::vector<std::int64_t>{4, 6}));
  QCOMPARE(t.withDescendants(5), (std::vector<std::int64_t>{5}));
  // ID 0 is the root. Its list holds every real class but not 0 itself, with 5 last because it is
  // the root's second child.
  QCOMPARE(t.withDescendants(0), (std::vector<std::int64_t>{1, 2, 3, 4, 6, 5}));
  QVERIFY(t.withDescendants(77).empty());
  // siblingParent gives the parent a new sibling would be added under, so a top-level class yields
  // the root, 0. The root itself and an unknown ID yield nothing.
  QCOMPARE(siblingParent(t, 1), std::optional<std::int64_t>(0));
  QCOMPARE(siblingParent(t, 3), std::optional<std::int64_t>(2));
  QVERIFY(!siblingParent(t, 0));
  QVERIFY(!siblingParent(t, 77));
}

void TestClassTrees::referenceTexts_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<qint64>("id");  // -1: none
  QTest::newRow("plain") << "12)饮料" << 12ll;
  // Only the text before the first ')' is read as the ID, so a later bracket inside the name does
  // no harm.
  QTest::newRow("name with a bracket") << "3)饮料(冷)" << 3ll;
  // Spaces around the number are ignored.
  QTest::newRow("spaces") << " 7 )x" << 7ll;
  QTest::newRow("no bracket") << "12" << -1ll;
  QTest::newRow("no number") << ")饮料" << -1ll;
  QTest::newRow("empty") << "" << -1ll;
}

void TestClassTrees::referenceTexts() {
  QFETCH(QString, text);
  QFETCH(qint64, id);
  const auto got = classIdFromReference(text);
  // Maps "no ID" to -1 so it can be compared with the id column.
  QCOMPARE(got ? qint64(*got) : -1ll, id);
  // The name is trimmed before it is joined as "id)name".
  QCOMPARE(classReferenceText(12, QStringLiteral(" 饮料 ")), QStringLiteral("12)饮料"));
  const ClassTree t = ClassTree::build({{12, 0, "饮料"}});
  QCOMPARE(t.referenceText(12), QStringLiteral("12)饮料"));
  // The root has no reference text, so an empty QString comes back.
  QCOMPARE(t.referenceText(0), QString());
}

void TestClassTrees::tableNames() {
  // Matching ignores case, as the three spellings show.
  QCOMPARE(classTableFromName("zlspclass"), std::optional<ClassTable>(ClassTable::Goods));
  QCOMPARE(classTableFromName("ZLCUSTOMCLASS"), std::optional<ClassTable>(ClassTable::TradingUnit));
  QCOMPARE(classTableFromName("ZlEmployeeClass"), std::optional<ClassTable>(ClassTable::Employee));
  QVERIFY(!classTableFromName("ZlSpInfo"));
  QCOMPARE(classDataTable(ClassTable::TradingUnit), QStringLiteral("ZlCustom"));
}

void TestClassTrees::loadFromTheDatabase() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  // addClass returns an optional ID. It is dereferenced here because the name is not blank.
  const auto drinks = *addClass(conn, ClassTable::Goods, 0, "饮料");
  const auto soda = *addClass(conn, ClassTable::Goods, drinks, "汽水");
  // A damaged row: its parent does not exist. The tree still loads.
  exec(conn, "INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (999, '孤儿')");
  addClass(conn, ClassTable::Goods, soda, "可乐");
  // Employee classes live in another table, so this row must not appear in the goods tree.
  addClass(conn, ClassTable::Employee, 0, "销售部");  // another tree
  const ClassTree t = loadClassTree(conn, ClassTable::Goods);
  // The orphan was inserted after 汽水, so it has a larger ID and sorts after 饮料 among the root's
  // children.
  QCOMPARE(shape(t), QStringLiteral("所有类别[饮料[汽水[可乐]],孤儿]"));
  QCOMPARE(classReference(conn, ClassTable::Goods, soda), QStringLiteral("%1)汽水").arg(soda));
  // An ID with no row gives an empty string rather than an error.
  QCOMPARE(classReference(conn, ClassTable::Goods, 12345), QString());
}

void TestClassTrees::addSiblingAndChild() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  // The padded name is stored trimmed, which is why the final shape shows 客户.
  const auto top = *addClass(conn, ClassTable::TradingUnit, 0, " 客户 ");
  ClassTree t = loadClassTree(conn, ClassTable::TradingUnit);
  // A sibling of a top-level class is another top-level class.
  addClass(conn, ClassTable::TradingUnit, *siblingParent(t, top), "供应商");
  const auto child = *addClass(conn, ClassTable::TradingUnit, top, "华北");
  // The tree is reloaded because the copy from before did not contain child. siblingParent on the
  // stale tree would return nothing, and dereferencing that is undefined.
  t = loadClassTree(conn, ClassTable::TradingUnit);
  addClass(conn, ClassTable::TradingUnit, *siblingParent(t, child), "华南");
  // A blank name is rejected with an empty optional, and no row is added.
  QVERIFY(!addClass(conn, ClassTable::TradingUnit, 0, "  "));
  QCOMPARE(shape(loadClassTree(conn, ClassTable::TradingUnit)),
           QStringLiteral("所有类别[客户[华北,华南],供应商]"));
}

void TestClassTrees::renameRules() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  const auto id = *addClass(conn, ClassTable::Goods, 0, "饮料");
  // Renaming to the same name (also with spaces) writes nothing: a trigger
  // would make any write fail.
  conn.executeImmediate("CREATE EXCEPTION EX_TEST_WRITE 'written'");
  conn.executeImmediate(
      "CREATE TRIGGER TR_TEST_NOWRITE FOR ZLSPCLASS BEFORE UPDATE AS "
      "BEGIN EXCEPTION EX_TEST_WRITE; END");
  QCOMPARE(renameClass(conn, ClassTable::Goods, id, "饮料", " 饮料 "),
           ClassRenameOutcome::Unchanged);
  // An empty new name counts as no change, not as a rename to nothing.
  QCOMPARE(renameClass(conn, ClassTable::Goods, id, "饮料", ""), ClassRenameOutcome::Unchanged);
  // Renaming the root is refused before any write is tried.
  QCOMPARE(renameClass(conn, ClassTable::Goods, 0, "所有类别", "x"), ClassRenameOutcome::Refused);
  QVERIFY_THROWS_EXCEPTION(db::DbError, renameClass(conn, ClassTable::Goods, id, "饮料", "酒水"));
  conn.executeImmediate("DROP TRIGGER TR_TEST_NOWRITE");
  // With the trigger gone, the trimmed new name is written.
  QCOMPARE(renameClass(conn, ClassTable::Goods, id, "饮料", " 酒水 "), ClassRenameOutcome::Renamed);
  QCOMPARE(loadClassTree(conn, ClassTable::Goods).referenceText(id),
           QStringLiteral("%1)酒水").arg(id));
}

void TestClassTrees::deleteRules_data() {
  // The table is carried as an int and cast back to ClassTable when the row is fetched.
  QTest::addColumn<int>("table");
  QTest::addColumn<QString>("insertRecord");  // %1 = the class
  QTest::newRow("goods") << int(ClassTable::Goods)
                         << "INSERT INTO ZLSPINFO (SPCODE, CLASSID) VALUES ('A', %1)";
  QTest::newRow("trading units") << int(ClassTable::TradingUnit)
                                 << "INSERT INTO ZLCUSTOM (CUSCODE, CLASSID) VALUES ('K', %1)";
  QTest::newRow("employees") << int(ClassTable::Employee)
                             << "INSERT INTO ZLEMPLOYEE (EMPCODE, CLASSID) VALUES ('E', %1)";
}

void TestClassTrees::deleteRules() {
  QFETCH(int, table);
  QFETCH(QString, insertRecord);
  const auto t = ClassTable(table);
  test::TestAccountSet set;
  auto& conn = set.conn();
  const auto parent = *addClass(conn, t, 0, "上级");
  const auto child = *addClass(conn, t, parent, "下级");
  const auto unused = *addClass(conn, t, 0, "空类");
  exec(conn, insertRecord.arg(parent));
  // The record codes are changed so the two records do not share a code. Only the replacement that
  // matches this row's code takes effect.
  exec(
      conn,
      insertRecord.arg(child).replace("'A'", "'A2'").replace("'K'", "'K2'").replace("'E'", "'E2'"));
  // Sub-classes are asked before records.
  QCOMPARE(deleteClass(conn, t, parent), ClassDeleteOutcome::HasChildren);
  // child has no sub-classes but holds a record, so it is reported as in use.
  QCOMPARE(deleteClass(conn, t, child), ClassDeleteOutcome::InUse);
  QCOMPARE(deleteClass(conn, t, unused), ClassDeleteOutcome::Deleted);
  QCOMPARE(deleteClass(conn, t, 0), ClassDeleteOutcome::Refused);
  // Of the three classes only unused was removed, so 2 remain.
  QCOMPARE(count(conn, QStringLiteral("SELECT COUNT(*) FROM %1").arg(classTableName(t))), 2);
}

void TestClassTrees::classFilterOverTheListQuery() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  const auto a = *addClass(conn, ClassTable::Employee, 0, "总部");
  const auto b = *addClass(conn, ClassTable::Employee, a, "销售部");
  const auto c = *addClass(conn, ClassTable::Employee, b, "一组");
  const auto d = *addClass(conn, ClassTable::Employee, 0, "分部");
  int n = 0;
  // c gets two employees, so the subtree counts are a: 1+1+2=4, b: 1+2=3, c: 2, d: 1 and the root:
  // 5.
  for (auto id : {a, b, c, d, c})
    exec(conn, "INSERT INTO ZLEMPLOYEE (EMPCODE, CLASSID) VALUES (?, ?)",
         {QStringLiteral("E%1").arg(++n), id});
  const ClassTree tree = loadClassTree(conn, ClassTable::Employee);
  auto rows = [&](std::int64_t id) {
    // The condition is built from the tree's descendant IDs and applied to the named list query
    // fdZlEmployee.
    data::RowSource s(conn, data::buildQuery("fdZlEmployee", classFilterCondition(tree, id)));
    return int(s.fetchAll().size());
  };
  QCOMPARE(rows(0), 5);
  QCOMPARE(rows(a), 4);
  QCOMPARE(rows(b), 3);
  QCOMPARE(rows(c), 2);
  QCOMPARE(rows(d), 1);
  // A class deleted since the tree was loaded still filters by itself.
  QCOMPARE(rows(12345), 0);
  // An empty ID list gives an empty condition text rather than one that matches nothing.
  QCOMPARE(classIdsCondition({}).text(), QString());
}

void TestClassTrees::dictionaryEntries() {
  test::TestAccountSet set;
  auto& conn = set.conn();
  // The seeded counts are taken first so the checks below look only at entries this test adds.
  const int seeded4 = int(loadDictionary(conn, dictionary::kOutTypeOld).size());
  const int seeded11 = int(loadDictionary(conn, dictionary::kOutType).size());
  const auto red = addDictionaryEntry(conn, dictionary::kOutType, " 报损 ");
  const auto blue = addDictionaryEntry(conn, dictionary::kOutType, "赠送");
  // Lists 4 and 11 share a caption but not their entries.
  QCOMPARE(int(loadDictionary(conn, dictionary::kOutTypeOld).size()), seeded4);
  // New entries follow the seeded ones in the order they were added, with the padding trimmed.
  QCOMPARE(dictionaryTexts(conn, dictionary::kOutType).mid(seeded11),
           QStringList({"报损", "赠送"}));
  // Adding a blank name throws MasterDataError instead of returning a value.
  QVERIFY_THROWS_EXCEPTION(MasterDataError, addDictionaryEntry(conn, 1, "  "));
  // checkDictionaryEntry returns a problem carrying a message for a blank name and nothing for a
  // valid one.
  QCOMPARE(checkDictionaryEntry(" ")->message, kDictionaryEmptyName);
  QVERIFY(!checkDictionaryEntry("x"));

  // Records keep their copy of the text when an entry is renamed or deleted.
  exec(conn, "INSERT INTO RKBILL (BILLCODE, INOUTTYPE) VALUES ('QC1', '报损')");
  QVERIFY(renameDictionaryEntry(conn, red, " 损耗 "));
  QVERIFY(deleteDictionaryEntry(conn, blue));
  // A second delete of the same entry reports false because no row is left.
  QVERIFY(!deleteDictionaryEntry(conn, blue));
  QCOMPARE(dictionaryTexts(conn, dictionary::kOutType).mid(seeded11), QStringList({"损耗"}));
  QCOMPARE(count(conn, "SELECT COUNT(*) FROM RKBILL WHERE INOUTTYPE = '报损'"), 1);

  // The dialog's list through its named query.
  data::RowSource rows(conn,
                       data::buildQuery("fdZlType", dictionaryCondition(dictionary::kOutType)));
  // The seeded entries plus the one remaining added entry, 损耗.
  QCOMPARE(int(rows.fetchAll().size()), seeded11 + 1);
}

void TestClassTrees::dictionaryCaptions() {
  QCOMPARE(dictionaryCaption(1), QStringLiteral("商品颜色管理"));
  QCOMPARE(dictionaryCaption(4), dictionaryCaption(11));
  QCOMPARE(dictionaryCaption(5), dictionaryCaption(10));
  QCOMPARE(dictionaryCaption(12), QStringLiteral("费用类型管理"));
  // A list number without a caption gives an empty string.
  QCOMPARE(dictionaryCaption(13), QString());
}

// Runs the test cases without creating a GUI application.
QTEST_GUILESS_MAIN(TestClassTrees)
#include "tst_classtrees.moc"
