// The goods page and the goods dialog on a real account set: automatic
// codes (proposed at each "新增", made at saving), the checks and the
// duplicate rules, the stop question, the delete rules (single and marked
// rows), and the batch commands acting on exactly the rows the list shows.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "ui/MessageRecorder.h"
#include "engine/data/Codes.h"
#include "engine/data/Tdm.h"
#include "forms/base/DataGrid.h"
#include "forms/base/InputDialogs.h"
#include "forms/base/LookupField.h"
#include "masterdata/ClassDialogs.h"
#include "masterdata/ClassTreeView.h"
#include "engine/masterdata/ClassTrees.h"
#include "masterdata/EditSpDialog.h"
#include "engine/masterdata/Goods.h"
#include "masterdata/ZlSpPage.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"

using namespace qm;
using namespace qm::ui;

namespace {

// Exact text the recorder must hold after a new goods item is saved. The checks, stopQuestion and
// autoCodes tests compare against it for every new-item save.
const QString kSavedNew = QStringLiteral("保存成功，可继续录入下笔记录。");
// Exact text expected after a change to an existing goods item is saved. The checks test uses it
// when its change column names a code, and changeSavesAndUpdatesStockCopies uses it after editing
// G1.
const QString kSavedChange = QStringLiteral("保存成功，即将关闭该窗口。");

// Each statement runs and commits in its own transaction, so seeded rows are already in the
// database when the page loads its list.
void exec(db::Connection& conn, const QString& sql, const std::vector<db::Value>& params = {}) {
  db::inTransaction(conn, [&](db::Transaction& tx) { tx.exec(sql, params); });
}

// Dereferences the returned id without a check, so a failed add stops the test here. A parent of 0
// makes a top-level class, as every caller uses it.
std::int64_t addClass(db::Connection& conn, std::int64_t parent, const QString& name) {
  return *masterdata::addClass(conn, masterdata::ClassTable::Goods, parent, name);
}

// test::addGoods creates items with no class, so the tree and batch tests move them into classes
// afterwards by code.
void setClass(db::Connection& conn, const QString& code, std::int64_t classId) {
  exec(conn, "UPDATE ZLSPINFO SET CLASSID=? WHERE SPCODE=?", {classId, code});
}

// The condition is pasted into the SQL as it stands; callers pass fixed text such as "1=1" for
// every row. Codes are trimmed so padded text columns compare equal to plain literals, and ORDER
// BY SPCODE makes the list order fixed.
QStringList codesWhere(db::Connection& conn, const QString& condition) {
  QStringList codes;
  db::inTransaction(conn, [&](db::Transaction& tx) {
    db::Statement st =
        tx.prepare("SELECT SPCODE FROM ZLSPINFO WHERE " + condition + " ORDER BY SPCODE");
    st.execute();
    while (st.next()) codes << st.text(0).trimmed();
  });
  return codes;
}

// The goods page, shown on its own, on a fresh account set with the
// administrator logged in; every message goes to the recorder.
struct PageFixture {
  // Declared first so it is destroyed last: members are destroyed in reverse order, so the page
  // and main window go before the data module they use.
  test::TestDataModule tdm;
  MessageRecorder messages;
  // Declared after the recorder so the guard is destroyed before the recorder it refers to.
  MessageRecorderGuard guard{messages};
  std::unique_ptr<TfrmMain> main;
  // Declared after main because the page is built from *main and its context, so the page is
  // destroyed first.
  std::unique_ptr<TfrmZlSp> page;

  data::Tdm& dm() { return tdm.dm(); }
  db::Connection& conn() { return tdm.dm().fdCon(); }

  // Each fixture logs in as admin with an empty password. Tests that need automatic codes or other
  // settings overwrite them after construction.
  PageFixture() {
    QVERIFY(tdm.dm().login("admin", QString()));
    // Codes are typed unless a test asks for automatic ones.
    QVERIFY(tdm.dm().saveSetting("AutoSpCode", "0"));
  }

  // Tests call this only after seeding data, so the page's first load already sees the rows.
  // Waiting for exposure lets isVisible checks and grab() see a shown window.
  void open() {
    main = std::make_unique<TfrmMain>(mainContextOf(dm()), PageRegistry());
    page = std::make_unique<TfrmZlSp>(PageEnv{*main, main->context(), nullptr});
    page->resize(1200, 700);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
  }
  // Codes in display order. selectRow and the marking loops use an index into this list to find a
  // grid row.
  QStringList shown() { return page->shownCodes(); }
  void selectField(const QString& caption) {
    // findText returns -1 for an unknown caption, which would leave the combo with no selection,
    // so callers pass one of the captions pageLooksRight lists.
    page->cbbField->setCurrentIndex(page->cbbField->findText(caption));
  }
  // The view index of the code is mapped to a source row, because setCurrentSourceRow takes source
  // rows while the list is in display order. The code must be shown; the failure message names the
  // missing code.
  void selectRow(const QString& code) {
    const QStringList codes = shown();
    QVERIFY2(codes.contains(code), qPrintable(code));
    page->DBGrid->setCurrentSourceRow(page->DBGrid->sourceRowAt(int(codes.indexOf(code))));
  }
};

// Fills the dialog's required fields.
void fill(TfrmEditSp& d, const QString& name, std::int64_t classId, const QString& modelSize = {}) {
  // The class is set by id with a fixed caption. modelSize defaults to empty, so the model-size
  // duplicate rule is never triggered unless a test asks for it.
  d.edtName->setText(name);
  d.edtClass->setValue(QString::number(classId), QStringLiteral("水果"));
  d.edtKg->setText(modelSize);
}

}  // namespace

// Each slot builds its own PageFixture, so no test sees another test's goods, classes or settings.
class TestGoodsPage : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before any slot, so every fixture works on an application that has already been set
  // up.
  void initTestCase() { setupApplication(*qApp); }

  void pageLooksRight();
  void autoCodes_data();
  void autoCodes();
  void autoCodeBoxSwitchesTheSetting();
  void checks_data();
  void checks();
  void stopQuestion_data();
  void stopQuestion();
  void changeSavesAndUpdatesStockCopies();
  void codeChange_data();
  void codeChange();
  void deleteSingle();
  void deleteMarked();
  void batchCommandsActOnShownRows_data();
  void batchCommandsActOnShownRows();
  void batchCommandsOnMarkedRows();
  void screenshot();
};

void TestGoodsPage::pageLooksRight() {
  PageFixture f;
  const auto fruit = addClass(f.conn(), 0, "水果");
  test::addGoods(f.conn(), "G1", "苹果");
  test::addGoods(f.conn(), "G2", "旧梨", false);
  setClass(f.conn(), "G1", fruit);
  f.open();
  QCOMPARE(f.page->windowTitle(), QString("商品资料管理"));
  QCOMPARE(f.shown(), QStringList({"G1", "G2"}));
  QCOMPARE(f.page->classTree()->tree()->topLevelItem(0)->text(0), QString("所有类别"));
  QCOMPARE(f.page->btnPrint->text(), QString("导入"));
  QVERIFY(f.page->btnPrint->isVisible());
  QVERIFY(f.page->btnPrint->isEnabled());  // the import dialog
  QVERIFY(f.page->btnLabel->isEnabled());  // the label dialog
  // The stopped goods item is drawn grey.
  const int g2 = f.page->DBGrid->viewRowOf(1);
  const QColor grey = f.page->DBGrid->model()
                          ->data(f.page->DBGrid->model()->index(g2, 1), Qt::ForegroundRole)
                          .value<QColor>();
  QCOMPARE(grey, QColor(128, 128, 128));
  // The search fields in their order.
  QStringList fields;
  for (int i = 0; i < f.page->cbbField->count(); ++i) fields << f.page->cbbField->itemText(i);
  QCOMPARE(fields, QStringList({"商品编码", "商品名称", "规格型号", "计量单位", "品牌名称", "颜色",
                                "条形码", "备注说明", "拼音简码"}));
  // Opening the page must raise no message the recorder was not told to expect.
  QVERIFY(f.messages.unexpected().isEmpty());
}

// Worked case for the second row: existing S00007 and the non-numeric Sabc give S00008, so the
// letters after S are ignored. In the third row the hand-typed code is too large to follow, so no
// proposal can be made.
void TestGoodsPage::autoCodes_data() {
  QTest::addColumn<QStringList>("existing");
  QTest::addColumn<QString>("proposed");  // empty: no code can be made
  QTest::newRow("first code") << QStringList() << "S00001";
  QTest::newRow("after S00007 and a hand-typed Sabc")
      << QStringList({"S00007", "Sabc"}) << "S00008";
  QTest::newRow("a hand-typed number too large to follow")
      << QStringList({"S00002", "S999999999999999999"}) << "";
}

// For S00008 the test checks three steps. The dialog proposes S00008; a second connection then
// inserts S00008; saving makes the code at that moment, giving S00009. After the save the dialog
// proposes S00010.
void TestGoodsPage::autoCodes() {
  QFETCH(QStringList, existing);
  QFETCH(QString, proposed);
  PageFixture f;
  QVERIFY(f.dm().saveSetting("AutoSpCode", "1"));
  const auto fruit = addClass(f.conn(), 0, "水果");
  for (const QString& c : existing) test::addGoods(f.conn(), c, "已有" + c);
  f.open();

  QStringList proposals;
  QString savedCode;
  // The callback runs while the dialog opened by btnAdd->click() is modal, so its checks happen
  // before the click returns.
  ModalDriverGuard driver([&](QDialog& dlg) {
    auto* d = qobject_cast<TfrmEditSp*>(&dlg);
    QVERIFY(d);
    proposals << d->edtCode->text();
    // In the failure row the failure message is already recorded when the dialog appears. The
    // callback returns without saving, so only the empty proposal is collected.
    if (proposed.isEmpty()) {
      // The failure is shown, the box unticked and the code left to type.
      QCOMPARE(f.messages.messageTexts(), QStringList{data::kAutoCodeFailed});
      QVERIFY(!d->cbxAutoCode->isChecked());
      QVERIFY(d->edtCode->isEnabled());
      return;
    }
    QVERIFY(d->cbxAutoCode->isChecked());
    QVERIFY(!d->edtCode->isEnabled());
    // Another operator takes the proposed code meanwhile: the code is made
    // at saving, so this save still succeeds, with the next one.
    test::addGoods(*f.tdm.attachAgain(), proposed, "别人的商品");
    fill(*d, "红富士", fruit);
    QVERIFY(d->btnSaveClick());
    savedCode = d->lastSavedCode();
    // After a successful new-item save the dialog stays open for the next entry, so reading the
    // code field again shows the next proposal.
    proposals << d->edtCode->text();  // "新增" after the save: a fresh code
  });
  f.page->btnAdd->click();

  if (proposed.isEmpty()) {
    QCOMPARE(proposals, QStringList{QString()});
    return;
  }
  const QString next = "S" + QString::number(proposed.mid(1).toInt() + 1).rightJustified(5, '0');
  const QString after = "S" + QString::number(proposed.mid(1).toInt() + 2).rightJustified(5, '0');
  QCOMPARE(savedCode, next);
  QCOMPARE(proposals, QStringList({proposed, after}));
  QCOMPARE(f.messages.messageTexts(), QStringList{kSavedNew});
  // The saved code appears in the page list, so the page reloaded after the dialog's save.
  QVERIFY(f.shown().contains(next));  // the page reloaded its list
}

// The fixture starts with AutoSpCode at 0. Ticking the box writes the setting at once, with no
// save, and with no goods yet it proposes S00001; unticking clears the code and the setting.
void TestGoodsPage::autoCodeBoxSwitchesTheSetting() {
  PageFixture f;
  f.open();
  ModalDriverGuard driver([&](QDialog& dlg) {
    auto* d = qobject_cast<TfrmEditSp*>(&dlg);
    QVERIFY(!d->cbxAutoCode->isChecked());
    QVERIFY(d->edtCode->isEnabled());
    d->cbxAutoCode->click();
    QCOMPARE(d->edtCode->text(), QString("S00001"));
    QVERIFY(!d->edtCode->isEnabled());
    QVERIFY(f.dm().settings().AutoSpCode);
    d->cbxAutoCode->click();
    QCOMPARE(d->edtCode->text(), QString());
    QVERIFY(d->edtCode->isEnabled());
    QVERIFY(!f.dm().settings().AutoSpCode);
    // The short code follows the name as it is typed.
    // (an input method commits Chinese text character by character)
    QStringList seen;
    // Characters are inserted one at a time, so the short code is recomputed after each one and
    // grows by one letter per character.
    for (const QChar c : QString("中国商品")) {
      d->edtName->insert(c);
      seen << d->edtIMCode->text();
    }
    QCOMPARE(seen, QStringList({"Z", "ZG", "ZGS", "ZGSP"}));
  });
  f.page->btnAdd->click();
}

// The row order follows the order of the checks: code, then name, then class, then existing code,
// then the duplicate rules. SameSpName and SameSpKg set to 1 turn a duplicate name or model size
// into a refusal.
void TestGoodsPage::checks_data() {
  QTest::addColumn<bool>("sameName");
  QTest::addColumn<bool>("sameSpec");
  QTest::addColumn<QString>("change");  // code of the goods item changed; empty: new
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("modelSize");
  QTest::addColumn<bool>("withClass");
  QTest::addColumn<QString>("warning");  // empty: saved

  using M = QString;
  QTest::newRow("code first of all") << false << false << ""
                                     << ""
                                     << ""
                                     << "" << false << M(masterdata::kGoodsCodeEmpty);
  QTest::newRow("then the name") << false << false << ""
                                 << "N1"
                                 << ""
                                 << "" << false << M(masterdata::kGoodsNameEmpty);
  QTest::newRow("then the class") << false << false << ""
                                  << "N1"
                                  << "桃"
                                  << "" << false << M(masterdata::kGoodsClassEmpty);
  QTest::newRow("existing code") << false << false << ""
                                 << "E1"
                                 << "桃"
                                 << "" << true << M(masterdata::kGoodsCodeExists);
  QTest::newRow("same name allowed") << false << false << ""
                                     << "N1"
                                     << "苹果"
                                     << "" << true << "";
  QTest::newRow("same name refused") << true << false << ""
                                     << "N1"
                                     << "苹果"
                                     << "" << true << M(masterdata::kGoodsNameExists);
  QTest::newRow("same model size allowed") << false << false << ""
                                           << "N1"
                                           << "桃"
                                           << "500g" << true << "";
  QTest::newRow("same model size refused") << false << true << ""
                                           << "N1"
                                           << "桃"
                                           << "500g" << true << M(masterdata::kGoodsSpecExists);
  // E2 is seeded with an empty model size and the entry has one too. The row still saves with the
  // refusal on, because empty values are not compared.
  QTest::newRow("empty model size never compared") << false << true << ""
                                                   << "N1"
                                                   << "桃"
                                                   << "" << true << "";
  // Changing E2 to E1's name and model size succeeds even with both refusals on, because
  // duplicates are checked only for new items.
  QTest::newRow("a change is not tested for duplicates") << true << true << "E2"
                                                         << "E2"
                                                         << "苹果"
                                                         << "500g" << true << "";
}

void TestGoodsPage::checks() {
  QFETCH(bool, sameName);
  QFETCH(bool, sameSpec);
  QFETCH(QString, change);
  QFETCH(QString, code);
  QFETCH(QString, name);
  QFETCH(QString, modelSize);
  QFETCH(bool, withClass);
  QFETCH(QString, warning);
  PageFixture f;
  QVERIFY(f.dm().saveSetting("SameSpName", sameName ? "1" : "0"));
  QVERIFY(f.dm().saveSetting("SameSpKg", sameSpec ? "1" : "0"));
  const auto fruit = addClass(f.conn(), 0, "水果");
  test::addGoods(f.conn(), "E1", "苹果");
  test::addGoods(f.conn(), "E2", "香蕉");
  exec(f.conn(), "UPDATE ZLSPINFO SET SPKG='500g', CLASSID=?", {fruit});
  exec(f.conn(), "UPDATE ZLSPINFO SET SPKG='' WHERE SPCODE='E2'");
  f.open();

  ModalDriverGuard driver([&](QDialog& dlg) {
    auto* d = qobject_cast<TfrmEditSp*>(&dlg);
    // In change mode the code field is left alone, because the dialog loads the row's code and
    // keeps it disabled, as changeSavesAndUpdatesStockCopies checks.
    if (change.isEmpty()) d->edtCode->setText(code);
    d->edtName->setText(name);
    d->edtKg->setText(modelSize);
    if (!withClass) d->edtClass->clear();
    // For a change the class stays as loaded from E2, which is already in the fruit class; only an
    // empty class field is filled.
    if (withClass && d->edtClass->isEmpty()) d->edtClass->setValue(QString::number(fruit), "水果");
    d->btnSaveClick();
  });
  if (change.isEmpty()) {
    f.page->btnAdd->click();
  } else {
    f.selectRow(change);
    f.page->btnMod->click();
  }
  const QString saved = change.isEmpty() ? kSavedNew : kSavedChange;
  // Exactly one message is recorded: the first failing check's warning, or the saved text for the
  // mode.
  QCOMPARE(f.messages.messageTexts(), QStringList{warning.isEmpty() ? saved : warning});
  const auto names = test::countRows(f.conn(), "SELECT COUNT(*) FROM ZLSPINFO WHERE SPNAME=?",
                                     {name.isEmpty() ? QString("-") : name});
  // On success exactly one row pairs the code with the name. For the change row that is E2, which
  // is now named 苹果 like E1. On refusal the table still holds just the two seeded rows.
  if (warning.isEmpty())
    QVERIFY(names >= 1 && test::countRows(f.conn(),
                                          "SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE=? "
                                          "AND SPNAME=?",
                                          {code, name}) == 1);
  else
    QCOMPARE(test::countRows(f.conn(), "SELECT COUNT(*) FROM ZLSPINFO"), std::int64_t(2));
  // E1 keeps its row in every case, so neither a refused duplicate nor a change overwrites it.
  QCOMPARE(test::countRows(f.conn(),
                           "SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE='E1' AND "
                           "SPNAME='苹果'"),
           std::int64_t(1));
}

void TestGoodsPage::stopQuestion_data() {
  QTest::addColumn<bool>("answer");
  QTest::newRow("no keeps the dialog as it was") << false;
  QTest::newRow("yes saves the stopped goods item") << true;
}

// Choosing the stopped state makes the save ask a question first. The recorder answers it with the
// row's value; no leaves nothing saved, and yes saves T1 with SPSTATE false.
void TestGoodsPage::stopQuestion() {
  QFETCH(bool, answer);
  PageFixture f;
  const auto fruit = addClass(f.conn(), 0, "水果");
  f.open();
  f.messages.answerQuestion(answer);
  ModalDriverGuard driver([&](QDialog& dlg) {
    auto* d = qobject_cast<TfrmEditSp*>(&dlg);
    d->edtCode->setText("T1");
    fill(*d, "停产品", fruit);
    d->cbbState->setCurrentText("停用");
    d->btnSaveClick();
  });
  f.page->btnAdd->click();
  QStringList expected{masterdata::kGoodsAskStop};
  if (answer) expected << kSavedNew;
  QCOMPARE(f.messages.messageTexts(), expected);
  QCOMPARE(codesWhere(f.conn(), "SPSTATE=FALSE"), answer ? QStringList{"T1"} : QStringList());
  QCOMPARE(codesWhere(f.conn(), "1=1"), answer ? QStringList{"T1"} : QStringList());
}

void TestGoodsPage::changeSavesAndUpdatesStockCopies() {
  PageFixture f;
  const auto fruit = addClass(f.conn(), 0, "水果");
  test::addGoods(f.conn(), "G1", "苹果");
  setClass(f.conn(), "G1", fruit);
  test::addWarehouse(f.conn(), "一号库");
  test::addWarehouse(f.conn(), "二号库");
  test::addStock(f.conn(), "一号库", "G1", "3");
  test::addStock(f.conn(), "二号库", "G1", "0");
  f.open();
  f.selectRow("G1");
  ModalDriverGuard driver([&](QDialog& dlg) {
    auto* d = qobject_cast<TfrmEditSp*>(&dlg);
    // The class field shows the id and the name joined by ')'.
    QCOMPARE(d->edtClass->text(), QString::number(fruit) + ")水果");
    // In change mode the code cannot be typed and the automatic box is off; a new code goes only
    // through btnModCode, tested in codeChange.
    QVERIFY(!d->edtCode->isEnabled());
    QVERIFY(!d->cbxAutoCode->isEnabled());
    QVERIFY(d->btnModCode->isVisible());
    // The labels follow the page's column titles.
    QCOMPARE(d->labelOf("SPINPRICE")->text(), QString("预设入库价"));
    d->edtName->setText("青苹果");
    d->edtKg->setText("1kg");
    d->edtOutPrice->setText("12.345");
    d->btnSaveClick();
  });
  f.page->btnMod->click();
  QCOMPARE(f.messages.messageTexts(), QStringList{kSavedChange});
  QCOMPARE(test::countRows(f.conn(),
                           "SELECT COUNT(*) FROM STOCKINFO WHERE SPNAME='青苹果' AND "
                           "SPKG='1kg'"),
           std::int64_t(2));
  // 12.345 typed into the sale price is expected back as 12.35, which the query matches.
  QCOMPARE(test::countRows(f.conn(), "SELECT COUNT(*) FROM ZLSPINFO WHERE SPOUTPRICE=12.35"),
           std::int64_t(1));
  // The page's current row already shows the new name after the dialog closes.
  QCOMPARE(f.page->DBGrid->currentText("SPNAME"), QString("青苹果"));
}

void TestGoodsPage::codeChange_data() {
  QTest::addColumn<QString>("newCode");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QStringList>("codes");  // goods codes afterwards
  QTest::newRow("renamed everywhere")
      << "A-100" << QStringList{"编码修改成功，刷新商品资料窗口将会看到已修改的编码。"}
      << QStringList({"A-100", "G2"});
  QTest::newRow("refused onto an existing code")
      << "G2" << QStringList{"系统已存在该编码，请输入另一个。"} << QStringList({"G1", "G2"});
  QTest::newRow("an empty answer does nothing") << "" << QStringList() << QStringList({"G1", "G2"});
}

void TestGoodsPage::codeChange() {
  QFETCH(QString, newCode);
  QFETCH(QStringList, messages);
  QFETCH(QStringList, codes);
  PageFixture f;
  test::addGoods(f.conn(), "G1", "苹果");
  test::addGoods(f.conn(), "G2", "香蕉");
  test::addWarehouse(f.conn(), "一号库");
  test::addStock(f.conn(), "一号库", "G1", "2");
  exec(f.conn(), "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE) VALUES ('XS.1', 1, 'G1')");
  exec(f.conn(), "INSERT INTO PDBILL_2 (BILLCODE, SH, SPCODE) VALUES ('PD.1', 1, 'G1')");
  f.open();
  f.selectRow("G1");
  f.messages.answerPrompt(newCode);
  bool closed = false;
  ModalDriverGuard driver([&](QDialog& dlg) {
    auto* d = qobject_cast<TfrmEditSp*>(&dlg);
    d->edtName->setText("不会保存的名称");
    d->btnModCode->click();
    // Read inside the callback, right after the click: the dialog hides itself only when the
    // rename succeeds.
    closed = !d->isVisible();
  });
  f.page->btnMod->click();
  QCOMPARE(f.messages.messageTexts(), messages);
  QCOMPARE(f.messages.prompts().at(0).title, QString("编码修改"));
  QCOMPARE(codesWhere(f.conn(), "1=1"), codes);
  const bool renamed = codes.contains("A-100");
  QCOMPARE(closed, renamed);
  const QString code = renamed ? "A-100" : "G1";
  // Each of the three tables holds exactly one row for the final code, A-100 after a rename and G1
  // otherwise, so no reference is left behind or duplicated.
  for (const char* table : {"STOCKINFO", "BUSBILL_2", "PDBILL_2"})
    QCOMPARE(test::countRows(f.conn(), QString("SELECT COUNT(*) FROM %1 WHERE SPCODE=?").arg(table),
                             {code}),
             std::int64_t(1));
  // The other changes in the dialog are not saved.
  QCOMPARE(test::countRows(f.conn(), "SELECT COUNT(*) FROM ZLSPINFO WHERE SPNAME='苹果'"),
           std::int64_t(1));
  // The list is compared only after a rename, when the page must have reloaded.
  if (renamed) QCOMPARE(f.shown(), codes);  // the page reloaded
}

void TestGoodsPage::deleteSingle() {
  PageFixture f;
  test::addGoods(f.conn(), "U1", "未用");
  test::addGoods(f.conn(), "Z1", "零库存");
  test::addWarehouse(f.conn(), "一号库");
  test::addStock(f.conn(), "一号库", "Z1", "0");
  f.open();

  // A stock row of zero quantity is use enough: refused, nothing asked.
  f.selectRow("Z1");
  f.page->btnDel->click();
  QCOMPARE(f.messages.messageTexts(), QStringList{masterdata::kGoodsInUse});

  f.messages.clear();
  f.messages.answerQuestion(true);
  f.selectRow("U1");
  f.page->btnDel->click();
  QCOMPARE(f.messages.messageTexts(), QStringList{"是否真的要删除当前选中的商品资料。"});
  QCOMPARE(codesWhere(f.conn(), "1=1"), QStringList{"Z1"});
  QCOMPARE(f.shown(), QStringList{"Z1"});
}

void TestGoodsPage::deleteMarked() {
  PageFixture f;
  for (const char* c : {"B1", "R1", "U1", "U2", "Z1"}) test::addGoods(f.conn(), c, c);
  test::addWarehouse(f.conn(), "一号库");
  test::addStock(f.conn(), "一号库", "Z1", "0");
  exec(f.conn(), "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE) VALUES ('XS.1', 1, 'B1')");
  exec(f.conn(), "INSERT INTO RKBILL_2 (BILLCODE, SH, SPCODE) VALUES ('RK.1', 1, 'R1')");
  f.open();

  // Ticking batch mode records a hint and shows the radio buttons. Delete with nothing marked then
  // records a prompt to choose goods and asks nothing.
  f.page->cbxBatch->click();
  QCOMPARE(f.messages.messageTexts(),
           QStringList{"多项选择后可以点击工具条的【更多】按钮执行批量操作菜单或批量删除"});
  QVERIFY(f.page->rbAll->isVisible());
  f.messages.clear();
  f.page->btnDel->click();
  QCOMPARE(f.messages.messageTexts(), QStringList{"请选择需要删除的商品。"});

  f.messages.clear();
  f.messages.answerQuestion(true);
  const QStringList shown = f.shown();
  // Rows are marked by source row through the same index mapping as selectRow.
  for (const char* c : {"Z1", "B1", "U2", "R1"})
    f.page->DBGrid->setRowChecked(f.page->DBGrid->sourceRowAt(int(shown.indexOf(c))), true);
  f.page->btnDel->click();
  // One question covers every marked row. Only U2 goes; B1 (sales bill), R1 (receipt bill) and Z1
  // (stock row) are kept and named in a single message. They are listed as B1,R1,Z1 although they
  // were marked as Z1,B1,R1, and the unmarked U1 is untouched.
  QCOMPARE(f.messages.messageTexts(),
           QStringList({"是否真的要删除当前选中的商品资料。",
                        "商品编码：B1,R1,Z1, 已经在出入库单据中使用，不能删除。"}));
  QCOMPARE(codesWhere(f.conn(), "1=1"), QStringList({"B1", "R1", "U1", "Z1"}));
}

// The fruit class holds G1 and G4, its child class holds G2 and G5, and vegetables hold G3 and G6.
// G4 and G6 are stopped. Selecting fruit therefore shows G1, G2, G4 and G5; hiding stopped goods
// drops G4; a name search for 苹果 finds only G5.
void TestGoodsPage::batchCommandsActOnShownRows_data() {
  QTest::addColumn<QString>("filter");   // class, class-hide-stopped, search
  QTest::addColumn<QString>("command");  // high, start
  QTest::addColumn<QStringList>("changed");

  QTest::newRow("class and its descendants") << "class"
                                             << "high" << QStringList({"G1", "G2", "G4", "G5"});
  QTest::newRow("class without stopped goods") << "class-hide-stopped"
                                               << "high" << QStringList({"G1", "G2", "G5"});
  QTest::newRow("search by name") << "search"
                                  << "high" << QStringList({"G5"});
  // The start rows list G6 although it is never shown. The test removes it from both the expected
  // list and the expected changes, so the check proves G6 stays stopped.
  QTest::newRow("start what the class shows")
      << "class"
      << "start" << QStringList({"G1", "G2", "G4", "G5", "G6"});
  QTest::newRow("start leaves hidden stopped goods")
      << "class-hide-stopped"
      << "start" << QStringList({"G1", "G2", "G5", "G6"});
}

void TestGoodsPage::batchCommandsActOnShownRows() {
  QFETCH(QString, filter);
  QFETCH(QString, command);
  QFETCH(QStringList, changed);
  PageFixture f;
  const auto fruit = addClass(f.conn(), 0, "水果");
  const auto apples = addClass(f.conn(), fruit, "苹果类");
  const auto veg = addClass(f.conn(), 0, "蔬菜");
  test::addGoods(f.conn(), "G1", "鸭梨");
  test::addGoods(f.conn(), "G2", "国光");
  test::addGoods(f.conn(), "G3", "白菜");
  test::addGoods(f.conn(), "G4", "旧品种", false);
  test::addGoods(f.conn(), "G5", "红富士苹果");
  test::addGoods(f.conn(), "G6", "白菜苗", false);  // another class: never shown
  for (auto [code, cls] : std::vector<std::pair<const char*, std::int64_t>>{
           {"G1", fruit}, {"G2", apples}, {"G3", veg}, {"G4", fruit}, {"G5", apples}, {"G6", veg}})
    setClass(f.conn(), code, cls);
  f.open();

  if (filter.startsWith("class")) {
    // The hide box is ticked before the class is chosen, so the class view already leaves out G4.
    if (filter.endsWith("hide-stopped")) f.page->cbxHideStopped->click();
    QVERIFY(f.page->classTree()->selectClass(fruit));
  } else {
    f.selectField("商品名称");
    f.page->edtKey->setText("苹果");
    f.page->runSearch();
  }
  QStringList expectShown = changed;
  if (command == "start") expectShown.removeAll("G6");
  QCOMPARE(f.shown(), expectShown);

  // One confirmation is answered yes. The high command also reads its value from the prompt, and
  // SPHI=50 must then hold on exactly the shown rows.
  f.messages.answerQuestion(true);
  if (command == "high") {
    f.messages.answerPrompt("50");
    f.page->actHigh->trigger();
    QCOMPARE(codesWhere(f.conn(), "SPHI=50"), changed);
  } else {
    // G6 stays stopped in any case: it is not shown.
    f.page->actStart->trigger();
    changed.removeAll("G6");
    QStringList started = codesWhere(f.conn(), "SPSTATE=TRUE");
    // G3 was active from the start and lies outside the chosen class, so it is removed before
    // comparing with the rows the command could reach.
    for (const char* c : {"G3"}) started.removeAll(c);
    QCOMPARE(started, changed);
  }
  // The success text must be the last message, and no unplanned message may appear.
  QCOMPARE(f.messages.messageTexts().last(), QString("已设置成功, 请刷新数据"));
  QVERIFY(f.messages.unexpected().isEmpty());
}

void TestGoodsPage::batchCommandsOnMarkedRows() {
  PageFixture f;
  for (const char* c : {"G1", "G2", "G3"}) test::addGoods(f.conn(), c, c);
  f.open();
  f.page->cbxBatch->click();
  f.messages.clear();
  const QStringList shown = f.shown();
  for (const char* c : {"G1", "G3"})
    f.page->DBGrid->setRowChecked(f.page->DBGrid->sourceRowAt(int(shown.indexOf(c))), true);

  // A value that is no number changes nothing.
  f.messages.answerQuestion(true).answerPrompt("五");
  f.page->actLow->trigger();
  QCOMPARE(f.messages.messageTexts(),
           QStringList({"是否真的要操作当前选中的商品资料。", "请输入一个合法的数值。"}));
  QCOMPARE(codesWhere(f.conn(), "SPLOW IS NOT NULL"), QStringList());

  f.messages.clear();
  f.messages.answerQuestion(true).answerPrompt("5");
  f.page->actLow->trigger();
  QCOMPARE(f.messages.messageTexts(),
           QStringList({"是否真的要操作当前选中的商品资料。", "修改成功，请点击刷新按钮"}));
  // Only the marked G1 and G3 take the value 5; the unmarked G2 keeps a NULL SPLOW.
  QCOMPARE(codesWhere(f.conn(), "SPLOW=5"), QStringList({"G1", "G3"}));

  // The class command asks the class dialog.
  const auto fruit = addClass(f.conn(), 0, "水果");
  f.messages.clear();
  f.messages.answerQuestion(true);
  ModalDriverGuard driver([&](QDialog& dlg) {
    auto* d = qobject_cast<TfrmClassSelect*>(&dlg);
    QVERIFY(d);
    QVERIFY(d->classTree()->selectClass(fruit));
    d->btnSelect()->click();
  });
  f.page->actClass->trigger();
  QCOMPARE(codesWhere(f.conn(), "CLASSID=" + QString::number(fruit)), QStringList({"G1", "G3"}));
}

void TestGoodsPage::screenshot() {
  PageFixture f;
  const auto fruit = addClass(f.conn(), 0, "水果");
  const auto apples = addClass(f.conn(), fruit, "苹果类");
  addClass(f.conn(), 0, "蔬菜");
  const char* names[] = {"红富士苹果", "国光苹果", "鸭梨", "香蕉", "猕猴桃", "哈密瓜"};
  int i = 0;
  for (const char* n : names) {
    // ++i runs before formatting and pads to five digits, so the first code is S00001. i != 4
    // makes S00004 stopped, and i <= 2 puts the first two in the child class.
    const QString code = QString("S%1").arg(++i, 5, 10, QChar('0'));
    test::addGoods(f.conn(), code, n, i != 4);
    setClass(f.conn(), code, i <= 2 ? apples : fruit);
    exec(f.conn(),
         "UPDATE ZLSPINFO SET SPKG='500g', SPDW='箱', SPINPRICE=12.5, SPOUTPRICE=18, "
         "IMCODE=?, SPPINPAI='果园', SPCOLOR='红' WHERE SPCODE=?",
         {masterdata::goodsShortCode(n), code});
  }
  f.open();
  // Pending events are handled before the grab so the picture shows the page after its layout and
  // first paint.
  QCoreApplication::processEvents();
  const QString dir = QString::fromLocal8Bit(qgetenv("QUILLMAR_BINARY_DIR")) + "/screenshots";
  QDir().mkpath(dir);
  QVERIFY(f.page->grab().save(dir + "/goods_page.png"));
  // The driver only grabs the dialog and returns without saving, so the screenshot adds no goods.
  ModalDriverGuard driver([&](QDialog& dlg) {
    QCoreApplication::processEvents();
    QVERIFY(dlg.grab().save(dir + "/goods_dialog.png"));
  });
  f.page->btnAdd->click();
}

// QTEST_MAIN builds the application and runs each private slot in turn. The generated .moc is
// included because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestGoodsPage)
#include "tst_goodspage.moc"
