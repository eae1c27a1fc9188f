// The dictionary dialog TfrmGroup with its entry dialog TfrmEditType, and
// the class dialog TfrmClassSelect with the class tree, on a real account
// set.

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "ui/MessageRecorder.h"
#include "engine/data/Tdm.h"
#include "forms/base/InputDialogs.h"
#include "masterdata/ClassDialogs.h"
#include "masterdata/ClassTreeView.h"
#include "engine/masterdata/ClassTrees.h"
#include "engine/masterdata/Dictionaries.h"
#include "masterdata/EditSpDialog.h"
#include "masterdata/EditTypeDialog.h"
#include "masterdata/GroupPage.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"

using namespace qm;
using namespace qm::ui;

namespace {

// Runs one statement in its own transaction through db::inTransaction, so the write is committed
// before any dialog reads the table. The tests use it for rows the masterdata helpers do not make,
// such as a class whose parent is gone or goods moved into a class.
void exec(db::Connection& conn, const QString& sql, const std::vector<db::Value>& params = {}) {
  db::inTransaction(conn, [&](db::Transaction& tx) { tx.exec(sql, params); });
}

// Reads the largest PARENTID among ZLSPCLASS rows with this name, using test::countRows as a
// one-value query. With one row of that name this is simply its parent, for example 0 for a new
// top-level class.
std::int64_t classParent(db::Connection& conn, const QString& name) {
  return test::countRows(conn, "SELECT MAX(PARENTID) FROM ZLSPCLASS WHERE CLASSNAME=?", {name});
}

// Each test builds its own Fixture, so each starts from a fresh data module logged in as admin
// with an empty password. While the guard lives, messages are recorded in MessageRecorder, and
// questions and prompts take the answers queued on it. The guard is declared after the recorder,
// so it is built after it and destroyed before it.
struct Fixture {
  test::TestDataModule tdm;
  MessageRecorder messages;
  MessageRecorderGuard guard{messages};
  data::Tdm& dm() { return tdm.dm(); }
  db::Connection& conn() { return tdm.dm().fdCon(); }
  // If the login fails, QVERIFY records the failure and returns from the constructor early.
  Fixture() { QVERIFY(tdm.dm().login("admin", QString())); }
};

// The item texts of a tree, depth first, children indented by two spaces.
QStringList treeText(QTreeWidget* tree) {
  QStringList lines;
  // A lambda cannot name itself, so the recursion goes through a std::function that captures lines
  // by reference.
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
    // Two spaces per level: the root at depth 0 gives "所有类别", a child "  水果" and a grandchild "
    // 苹果类". These are the strings the expected tree lists use.
    lines << QString(depth * 2, ' ') + item->text(0);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
  return lines;
}

}  // namespace

// QTest runs the private slots in declaration order, and each pair named *_data supplies the rows
// for the slot that follows it. initTestCase runs once, before any test.
class TestDictionaries : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { setupApplication(*qApp); }

  void menuOpensTheListOfItsNumber_data();
  void menuOpensTheListOfItsNumber();
  void entriesAddedChangedDeleted();
  void chooserCopiesTheText();
  void classTreeLoadsDamagedTables();
  void classChoice();
  void classRoutines_data();
  void classRoutines();
  void classDelete_data();
  void classDelete();
  void pageTreeFilterIncludesDescendants();
};

// Each row gives a menu action name, the window title it must open and the entries expected at the
// end of the list.
void TestDictionaries::menuOpensTheListOfItsNumber_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QStringList>("entries");
  QTest::newRow("colours") << "mmColor"
                           << "商品颜色管理" << QStringList({"测红", "测蓝"});
  QTest::newRow("units") << "mmDW"
                         << "计量单位管理" << QStringList({"测箱"});
  QTest::newRow("in types (10, not 5)") << "mmInType"
                                        << "入库类型管理" << QStringList({"测调入"});
  QTest::newRow("out types (11, not 4)") << "mmOutType"
                                         << "出库类型管理" << QStringList({"测报损"});
}

// Seeds entries under seven type numbers and opens each menu through the main window. The modal
// dialog is checked inside the driver callback. Types 4 and 5 are decoys: the in-type and out-type
// rows expect only the type 10 and type 11 entries, so the decoys must not appear.
void TestDictionaries::menuOpensTheListOfItsNumber() {
  QFETCH(QString, item);
  QFETCH(QString, caption);
  QFETCH(QStringList, entries);
  Fixture f;
  // Each pair is (dictionary type, text). Type 1 gets two entries, so the colour row expects both,
  // in the order they were added.
  for (auto [type, text] : std::vector<std::pair<int, const char*>>{{1, "测红"},
                                                                    {6, "测箱"},
                                                                    {1, "测蓝"},
                                                                    {4, "旧出库"},
                                                                    {5, "旧入库"},
                                                                    {10, "测调入"},
                                                                    {11, "测报损"}})
    masterdata::addDictionaryEntry(f.conn(), type, text);
  TfrmMain main(mainContextOf(f.dm()));
  bool shown = false;
  // The guard is set up before the action, because the modal dialog blocks inside actThroughMenu
  // and can only be inspected from this callback.
  ModalDriverGuard driver([&](QDialog& dlg) {
    auto* group = qobject_cast<TfrmGroup*>(&dlg);
    QVERIFY(group);
    shown = true;
    QCOMPARE(group->windowTitle(), caption);
    // The template brings entries of its own; ours are at the end.
    const QStringList shownEntries = group->entries();
    // Only the tail as long as the expected list is compared. For example, with two template
    // entries and the two seeded colours, mid(2) must equal {"测红","测蓝"}.
    QCOMPARE(shownEntries.mid(shownEntries.size() - entries.size()), entries);
    // Every seeded text that this menu should not show must be absent, which catches a list that
    // reads the wrong type number.
    for (const char* other : {"旧出库", "旧入库", "测红", "测蓝", "测箱", "测调入", "测报损"})
      if (!entries.contains(other)) QVERIFY2(!shownEntries.contains(other), other);
  });
  QCOMPARE(main.actThroughMenu(item), TfrmMain::MenuOutcome::Done);
  // If no dialog opened, the callback never ran and its checks never fired. This flag catches that
  // case.
  QVERIFY(shown);
}

// Takes the brand dictionary, which starts empty, through adding, changing and deleting one entry,
// checking the recorded messages after each step.
void TestDictionaries::entriesAddedChangedDeleted() {
  Fixture f;
  TfrmGroup group(f.dm());
  group.prepare(masterdata::dictionary::kBrand);
  QCOMPARE(group.entries(), QStringList());
  // With an empty list there is nothing to edit, so editEntry only reports the empty-list message.
  group.editEntry();
  QCOMPARE(f.messages.messageTexts(), QStringList{"当前没有数据。"});

  f.messages.clear();
  ModalDriverGuard adding([&](QDialog& dlg) {
    auto* d = qobject_cast<TfrmEditType*>(&dlg);
    QVERIFY(d);
    // Dictionary entries have no code; only the name is entered.
    QVERIFY(!d->edtCode->isVisible());
    d->edtName->setText("  ");
    // A name of spaces fails the save and records the first message checked below.
    QVERIFY(!d->btnSaveClick());
    // Enter in the name saves; the entry shows in the list at once.
    d->edtName->setText(" 果园牌 ");
    QTest::keyClick(d->edtName, Qt::Key_Return);
    // The group list refreshes while the entry dialog is still open, and the name field is cleared
    // for the next entry.
    QCOMPARE(group.entries(), QStringList{"果园牌"});
    QCOMPARE(d->edtName->text(), QString());
  });
  group.addEntry();
  // Order matters: first the refusal of the blank name, then the save note.
  QCOMPARE(f.messages.messageTexts(),
           QStringList({"名称不能为空。", "保存成功，可继续录入下笔记录。"}));

  f.messages.clear();
  ModalDriverGuard changing([&](QDialog& dlg) {
    auto* d = qobject_cast<TfrmEditType*>(&dlg);
    QCOMPARE(d->edtName->text(), QString("果园牌"));
    d->edtName->setText("山野牌");
    QVERIFY(d->btnSaveClick());
  });
  group.editEntry();
  QCOMPARE(group.entries(), QStringList{"山野牌"});
  // Read back from the database as well, so the change is stored and not only shown.
  QCOMPARE(masterdata::dictionaryTexts(f.conn(), masterdata::dictionary::kBrand),
           QStringList{"山野牌"});

  f.messages.clear();
  // Answers are used in order. The first delete question is refused and the entry stays; the
  // second is accepted and the list empties.
  f.messages.answerQuestion(false).answerQuestion(true);
  group.deleteEntry();
  QCOMPARE(group.entries(), QStringList{"山野牌"});
  group.deleteEntry();
  QCOMPARE(group.entries(), QStringList());
  QCOMPARE(f.messages.messageTexts(),
           QStringList({"确定要删除选中的项目吗？", "确定要删除选中的项目吗？"}));
}

// The colour button of the goods dialog opens the colour dictionary as a chooser. The entry was
// added with surrounding spaces, and selecting it puts "天青" into the field.
void TestDictionaries::chooserCopiesTheText() {
  Fixture f;
  masterdata::addDictionaryEntry(f.conn(), masterdata::dictionary::kColour, "  天青 ");
  TfrmEditSp goods(f.dm());
  goods.prepareAdd();
  ModalDriverGuard driver([&](QDialog& dlg) {
    auto* group = qobject_cast<TfrmGroup*>(&dlg);
    QVERIFY(group);
    QCOMPARE(group->windowTitle(), QString("商品颜色管理"));
    // indexOf needs an exact match, so the chooser must list the entry without its spaces.
    group->setCurrentEntry(int(group->entries().indexOf("天青")));
    group->btnSelect()->click();
  });
  goods.btnColor->click();
  QCOMPARE(goods.edtColor->text(), QString("天青"));

  // Closing without a choice leaves the field as it was.
  ModalDriverGuard closing(
      [&](QDialog& dlg) { qobject_cast<TfrmGroup*>(&dlg)->btnClose()->click(); });
  goods.btnColor->click();
  QCOMPARE(goods.edtColor->text(), QString("天青"));
}

// The class tree still loads when a row has a parent that does not exist. The orphan with PARENTID
// 9999 is placed under the root, after the real top-level class, no message is shown, and the root
// is selected.
void TestDictionaries::classTreeLoadsDamagedTables() {
  Fixture f;
  using masterdata::ClassTable;
  // addClass is dereferenced to the new id. Parent 0 makes a top-level class.
  const auto fruit = *masterdata::addClass(f.conn(), ClassTable::Goods, 0, "水果");
  masterdata::addClass(f.conn(), ClassTable::Goods, fruit, "苹果类");
  // A class whose parent row is gone.
  exec(f.conn(), "INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (9999, '孤儿')");
  TfrmClassSelect dialog(f.dm());
  // The table name is given here as "zlspclass" and elsewhere as "ZlSpClass", and both load the
  // same tree.
  dialog.prepare("zlspclass");
  QCOMPARE(treeText(dialog.classTree()->tree()),
           QStringList({"所有类别", "  水果", "    苹果类", "  孤儿"}));
  QVERIFY(dialog.classTree()->rootSelected());
  QVERIFY(f.messages.messageTexts().isEmpty());
}

void TestDictionaries::classChoice() {
  Fixture f;
  const auto fruit = *masterdata::addClass(f.conn(), masterdata::ClassTable::Goods, 0, "水果");
  TfrmClassSelect dialog(f.dm());
  dialog.prepare("ZlSpClass");
  dialog.btnSelect()->click();
  // With only the root selected, choosing is refused with a titled message and GetClass stays
  // empty.
  QCOMPARE(f.messages.messageTexts(), QStringList{"最顶级类别为系统默认，不能选择。"});
  QCOMPARE(f.messages.messages()[0].title, QString("友情提示"));
  QCOMPARE(dialog.GetClass(), QString());

  QVERIFY(dialog.classTree()->selectClass(fruit));
  // Enter on the tree chooses, as the button does.
  dialog.show();
  dialog.classTree()->tree()->setFocus();
  QTest::keyClick(dialog.classTree()->tree(), Qt::Key_Return);
  // The result joins id and name with ")". For example, if the fruit class got id 1, GetClass
  // returns "1)水果".
  QCOMPARE(dialog.GetClass(), QString::number(fruit) + ")水果");
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestDictionaries::classRoutines_data() {
  // Each row gives the button to press, the class selected before pressing, the text typed into
  // the name prompt, the messages expected and the resulting tree.
  QTest::addColumn<QString>("routine");   // sibling, child, rename
  QTest::addColumn<QString>("selected");  // class name, or "" for the root
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QStringList>("tree");

  QTest::newRow("sibling of a top-level class is top level")
      << "sibling"
      << "水果"
      << "蔬菜" << QStringList() << QStringList({"所有类别", "  水果", "    苹果类", "  蔬菜"});
  QTest::newRow("sibling of a sub-class")
      << "sibling"
      << "苹果类"
      << "梨类" << QStringList() << QStringList({"所有类别", "  水果", "    苹果类", "    梨类"});
  // The root takes no sibling: a message is shown, no prompt appears and the tree is unchanged.
  QTest::newRow("no sibling of the root")
      << "sibling"
      << ""
      << "x" << QStringList{"当前选中的是根类别。。。请新增该类别的下级分类"}
      << QStringList({"所有类别", "  水果", "    苹果类"});
  QTest::newRow("child of the root")
      << "child"
      << ""
      << "干货" << QStringList() << QStringList({"所有类别", "  水果", "    苹果类", "  干货"});
  QTest::newRow("child of a class")
      << "child"
      << "苹果类"
      << "红富士" << QStringList()
      << QStringList({"所有类别", "  水果", "    苹果类", "      红富士"});
  QTest::newRow("rename") << "rename"
                          << "水果"
                          << "鲜果" << QStringList{"修改成功"}
                          << QStringList({"所有类别", "  鲜果", "    苹果类"});
  // The answer, once trimmed, equals the current name, so no success message is shown and the tree
  // keeps the name.
  QTest::newRow("rename to its own name writes nothing")
      << "rename"
      << "水果"
      << "  水果 " << QStringList() << QStringList({"所有类别", "  水果", "    苹果类"});
  QTest::newRow("the root keeps its name") << "rename"
                                           << ""
                                           << "x" << QStringList{"顶级分类，不能再修改。。。"}
                                           << QStringList({"所有类别", "  水果", "    苹果类"});
}

// Builds 水果 > 苹果类, selects the row's class (an empty name leaves the root selected), queues the
// prompt answer and presses the button for the row's routine.
void TestDictionaries::classRoutines() {
  QFETCH(QString, routine);
  QFETCH(QString, selected);
  QFETCH(QString, answer);
  QFETCH(QStringList, messages);
  QFETCH(QStringList, tree);
  Fixture f;
  using masterdata::ClassTable;
  const auto fruit = *masterdata::addClass(f.conn(), ClassTable::Goods, 0, "水果");
  const auto apples = *masterdata::addClass(f.conn(), ClassTable::Goods, fruit, "苹果类");
  TfrmClassSelect dialog(f.dm());
  dialog.prepare("ZlSpClass");
  if (!selected.isEmpty())
    QVERIFY(dialog.classTree()->selectClass(selected == "水果" ? fruit : apples));
  // A prompt appears only in rows whose expected messages are empty or just "修改成功". In the root
  // rows the refusal comes first, so no answer is queued. For example, "no sibling of the root"
  // has one other message, so asks is false.
  const bool asks = messages.isEmpty() || messages == QStringList{"修改成功"};
  if (asks) f.messages.answerPrompt(answer);
  if (routine == "sibling") dialog.btnAddSibling()->click();
  if (routine == "child") dialog.btnAddChild()->click();
  if (routine == "rename") dialog.btnRename()->click();
  QCOMPARE(f.messages.messageTexts(), messages);
  QCOMPARE(treeText(dialog.classTree()->tree()), tree);
  // For the top-level sibling, the database parent must be 0, which confirms the indentation seen
  // in the tree.
  if (routine == "sibling" && selected == "水果") QCOMPARE(classParent(f.conn(), "蔬菜"), 0);
  QVERIFY(f.messages.unexpected().isEmpty());
}

void TestDictionaries::classDelete_data() {
  QTest::addColumn<QString>("selected");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<bool>("deleted");
  QTest::newRow("with sub-classes") << "水果"
                                    << QStringList({"是否删除当前选中的类别？",
                                                    "删除失败：该分类下已含有子类，请删除该分类下的"
                                                    "子类后再删除该类。"})
                                    << false;
  QTest::newRow("goods of the class")
      << "苹果类" << QStringList({"是否删除当前选中的类别？", "该分类下已有基础资料不能删除。"})
      << false;
  QTest::newRow("an unused leaf goes silently")
      << "蔬菜" << QStringList({"是否删除当前选中的类别？"}) << true;
}

// 水果 has a sub-class, 苹果类 holds goods and 蔬菜 is unused. Each row confirms the delete question with
// yes and then counts the rows left under that name.
void TestDictionaries::classDelete() {
  QFETCH(QString, selected);
  QFETCH(QStringList, messages);
  QFETCH(bool, deleted);
  Fixture f;
  using masterdata::ClassTable;
  const auto fruit = *masterdata::addClass(f.conn(), ClassTable::Goods, 0, "水果");
  const auto apples = *masterdata::addClass(f.conn(), ClassTable::Goods, fruit, "苹果类");
  const auto veg = *masterdata::addClass(f.conn(), ClassTable::Goods, 0, "蔬菜");
  test::addGoods(f.conn(), "G1", "红富士");
  // The UPDATE has no WHERE, so every ZLSPINFO row, G1 included, is moved into 苹果类.
  exec(f.conn(), "UPDATE ZLSPINFO SET CLASSID=?", {apples});
  TfrmClassSelect dialog(f.dm());
  dialog.prepare("ZlSpClass");
  QVERIFY(dialog.classTree()->selectClass(selected == "水果"     ? fruit
                                          : selected == "苹果类" ? apples
                                                                 : veg));
  f.messages.answerQuestion(true);
  dialog.btnDelete()->click();
  QCOMPARE(f.messages.messageTexts(), messages);
  QCOMPARE(
      test::countRows(f.conn(), "SELECT COUNT(*) FROM ZLSPCLASS WHERE CLASSNAME=?", {selected}),
      std::int64_t(deleted ? 0 : 1));
}

// Builds the trading-unit tree 客户 > 华东 > 上海 and 客户 > 华北, plus a separate top-level class 供应商.
// Selecting 客户 must filter by itself and all descendants and leave 供应商 out.
void TestDictionaries::pageTreeFilterIncludesDescendants() {
  Fixture f;
  using masterdata::ClassTable;
  const auto a = *masterdata::addClass(f.conn(), ClassTable::TradingUnit, 0, "客户");
  const auto b = *masterdata::addClass(f.conn(), ClassTable::TradingUnit, a, "华东");
  const auto c = *masterdata::addClass(f.conn(), ClassTable::TradingUnit, b, "上海");
  const auto d = *masterdata::addClass(f.conn(), ClassTable::TradingUnit, a, "华北");
  masterdata::addClass(f.conn(), ClassTable::TradingUnit, 0, "供应商");
  ClassTreeView view(f.dm(), "ZlCustomClass");
  QSignalSpy changes(&view, &ClassTreeView::classFilterChanged);
  QVERIFY(view.loadClassTree());
  // Loading emits classFilterChanged once. With the root selected the clause is empty, meaning no
  // filter.
  QCOMPARE(changes.count(), 1);
  QCOMPARE(view.classFilterClause(), QString());
  QVERIFY(view.selectClass(a));
  QCOMPARE(changes.count(), 2);
  // Depth first: 上海 (c), under 华东 (b), comes before 华北 (d).
  QCOMPARE(view.selectedClassWithDescendants(), QList<qint64>({a, b, c, d}));
  QCOMPARE(view.classFilterClause(),
           QString(" WHERE CLASSID IN(%1,%2,%3,%4)").arg(a).arg(b).arg(c).arg(d));
  QCOMPARE(view.classFilter().params().size(), size_t(4));
  QCOMPARE(view.dataTable(), QString("ZlCustom"));
}

QTEST_MAIN(TestDictionaries)
#include "tst_dictionaries.moc"
