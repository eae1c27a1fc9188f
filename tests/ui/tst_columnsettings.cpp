// The "表格列设置" dialogs: hiding and showing columns, captions stored per
// table and flag in SYSFIELDINFO and shown the next time a page opens, the
// pages without renaming, and the bill line grid's columns re-shown at
// width 70.

#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include "ui/MessageRecorder.h"
#include "engine/data/FieldCaptionStore.h"
#include "engine/data/Tdm.h"
#include "forms/base/ColumnSettings.h"
#include "forms/base/DataGrid.h"
#include "forms/base/GridRoles.h"
#include "forms/base/GridSupport.h"
#include "forms/base/InputDialogs.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"

using namespace qm;
using namespace qm::ui;

namespace {

// A grid over the account columns, as the account page shows them.
struct AccountGrid {
  // One data row and three columns. Each header section holds the shown title under the display
  // role and the field name under kFieldNameRole, and the dialog lists both.
  QStandardItemModel model{1, 3};
  QTableView view;
  AccountGrid() {
    const QStringList fields = {"BANKCODE", "BANKNAME", "INITMONEY"};
    const QStringList titles = {"帐户编码", "帐户名称", "期初金额"};
    for (int i = 0; i < 3; ++i) {
      model.setHeaderData(i, Qt::Horizontal, titles[i], Qt::DisplayRole);
      model.setHeaderData(i, Qt::Horizontal, fields[i], kFieldNameRole);
    }
    view.setModel(&model);
  }
  // Reads the display-role titles in model order, not visual order, so moving header sections does
  // not change the result.
  QStringList titles() const {
    QStringList t;
    for (int i = 0; i < model.columnCount(); ++i)
      t << model.headerData(i, Qt::Horizontal).toString();
    return t;
  }
};

// In the dialog's list, column 1 holds the caption and column 2 holds the field name, as the tests
// below compare them.
QStringList itemTexts(QTreeWidget* list, int column) {
  QStringList t;
  for (int i = 0; i < list->topLevelItemCount(); ++i) t << list->topLevelItem(i)->text(column);
  return t;
}

// A row counts as on only when column 0 is fully Qt::Checked.
QList<bool> itemChecks(QTreeWidget* list) {
  QList<bool> c;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    c << (list->topLevelItem(i)->checkState(0) == Qt::Checked);
  return c;
}

// Sets the check state directly, without a click, so only the state that saving reads is changed.
void check(QTreeWidget* list, int row, bool on) {
  list->topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// Counts every row in the table, whatever its table name or flag, so the tests can see rows being
// added or replaced.
std::int64_t captionRows(data::Tdm& dm) {
  return test::countRows(dm.fdCon(), "SELECT COUNT(*) FROM SYSFIELDINFO");
}

// The lookup uses the table, field and flag together, so the same field can hold different
// captions under different flags.
QString storedCaption(data::Tdm& dm, const QString& table, const QString& field,
                      const QString& flag) {
  db::Transaction tx(dm.fdCon());
  return db::valueToText(
      tx.scalar("SELECT SHOWNAME FROM SYSFIELDINFO WHERE FTABLENAME=? AND FFIELDNAME=? AND FLAG=?",
                {table, field, flag}));
}

}  // namespace

class TestColumnSettings : public QObject {
  Q_OBJECT

 private slots:
  void flagsAndLockedPages();
  void hideShowAndRename();
  void namesAreStoredPerFlag();
  void noRenamingOnMoneyAndReportPages_data();
  void noRenamingOnMoneyAndReportPages();
  void renameNeedsASelection();
  void answeringNoChangesNothing();
  void billGridColumnsReshownAt70();
  void onlyTheDesignedColumnsAreOffered();
};

// The flag is the part after a leading "frm", matched in any case and upper-cased: "frmZlBank"
// gives "ZLBANK". "frmZlSp" gets no flag, and "xfrmsxch" gets none because it does not start with
// the prefix.
void TestColumnSettings::flagsAndLockedPages() {
  QCOMPARE(ColumnCaptionFlag("frmSXCH"), QString("SXCH"));
  QCOMPARE(ColumnCaptionFlag("FRMSPCK"), QString("SPCK"));
  QCOMPARE(ColumnCaptionFlag("frmZlBank"), QString("ZLBANK"));
  QCOMPARE(ColumnCaptionFlag("frmZlSp"), QString());
  QCOMPARE(ColumnCaptionFlag("xfrmsxch"), QString());
  QVERIFY(IsCaptionLockedPage("frmBankDetail"));
  QVERIFY(!IsCaptionLockedPage("frmZlBank"));
}

// Column 2 starts hidden and BANKNAME is moved to the first visual place. This shows that the
// dialog lists columns in visual order and sets each check from the column's visibility.
void TestColumnSettings::hideShowAndRename() {
  test::TestDataModule fx;
  AccountGrid g;
  g.view.setColumnHidden(2, true);
  g.view.horizontalHeader()->moveSection(1, 0);  // name shown first
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  // The prompt answer has spaces around it. The stored caption is trimmed ("户名"). The yes answer
  // confirms the save.
  rec.answerPrompt("  户名 ").answerQuestion(true);

  TfrmSetCol d(fx.dm());
  // The guard runs this lambda while the modal dialog opened by ShowMe is up. The checks and
  // button clicks happen inside that modal loop.
  ModalDriverGuard driver([&](QDialog&) {
    QCOMPARE(d.windowTitle(), QString("表格列设置"));
    QCOMPARE(d.FFlag(), QString("ZLBANK"));
    QVERIFY(d.btnRename->isVisible());
    QCOMPARE(itemTexts(d.lView, 1), QStringList({"帐户名称", "帐户编码", "期初金额"}));
    QCOMPARE(itemTexts(d.lView, 2), QStringList({"BANKNAME", "BANKCODE", "INITMONEY"}));
    QCOMPARE(itemChecks(d.lView), QList<bool>({true, true, false}));
    check(d.lView, 1, false);  // hide the code
    check(d.lView, 2, true);   // show the opening balance
    // Rename acts on the current item, here the first listed row, BANKNAME.
    d.lView->setCurrentItem(d.lView->topLevelItem(0));
    QTest::mouseClick(d.btnRename, Qt::LeftButton);
    QCOMPARE(d.lView->topLevelItem(0)->text(1), QString("户名"));
    QTest::mouseClick(d.btnSave, Qt::LeftButton);
  });
  // ShowMe returns only after the modal dialog is closed by the save click inside the driver.
  d.ShowMe(&g.view, "ZLBANK", true, "frmZlBank");

  QCOMPARE(rec.prompts().at(0).title, QString("更改名称"));
  QCOMPARE(rec.prompts().at(0).prompt, QString("请输入列名："));
  QCOMPARE(rec.prompts().at(0).initial, QString("帐户名称"));
  QCOMPARE(rec.messageTexts(),
           QStringList({"确定要设置当前的列参数吗？", "设置成功,下次进入该窗口后生效。"}));
  // Unchecking list row 1 hid model column 0. List rows map to columns by field name, not by
  // position.
  QVERIFY(g.view.isColumnHidden(0));
  QVERIFY(!g.view.isColumnHidden(1));  // its item was renamed: left as it was
  QVERIFY(!g.view.isColumnHidden(2));
  // A column shown again must get a nonzero width, not only lose its hidden flag.
  QVERIFY(g.view.columnWidth(2) > 0);
  QCOMPARE(g.titles(), QStringList({"帐户编码", "帐户名称", "期初金额"}));  // next opening

  // A row per column, under the page's table and flag.
  QCOMPARE(captionRows(fx.dm()), 3);
  // The renamed field stores the new caption, and the other fields store their current titles,
  // giving one row per listed column.
  QCOMPARE(storedCaption(fx.dm(), "ZLBANK", "BANKNAME", "ZLBANK"), QString("户名"));
  QCOMPARE(storedCaption(fx.dm(), "ZLBANK", "BANKCODE", "ZLBANK"), QString("帐户编码"));

  // The page opened again in this run shows the name, and so does the
  // next run.
  AccountGrid again;
  // Stored captions are applied to a fresh model. The returned count matches the three stored
  // rows.
  QCOMPARE(GetFieldInfo(fx.dm(), {"ZLBANK", {}, {}}, &again.model), 3);
  QCOMPARE(again.titles(), QStringList({"帐户编码", "户名", "期初金额"}));
  // Reopening the fixture checks that the captions are read back from the database, not held in
  // memory.
  fx.reopen();
  AccountGrid nextRun;
  GetFieldInfo(fx.dm(), {"ZLBANK", {}, {}}, &nextRun.model);
  QCOMPARE(nextRun.titles(), QStringList({"帐户编码", "户名", "期初金额"}));

  // Saving again replaces the rows instead of adding more.
  TfrmSetCol d2(fx.dm());
  // prepare fills the list without showing the dialog, and saveSettings saves without a button
  // click. This lets a second save run directly.
  d2.prepare(&nextRun.view, "ZLBANK", true, "frmZlBank");
  rec.answerQuestion(true);
  d2.saveSettings();
  QCOMPARE(captionRows(fx.dm()), 3);
  // Any message box or prompt that was not scripted by answerQuestion or answerPrompt would appear
  // here.
  QVERIFY(rec.unexpected().isEmpty());
}

void TestColumnSettings::namesAreStoredPerFlag() {
  test::TestDataModule fx;
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  // Both forms write the same table and field. Only the flag taken from the form name tells the
  // two rows apart.
  for (const auto& [form, name] : {std::pair{"frmSXCH", "销售单号"}, {"frmSXTH", "退货单号"}}) {
    // No data rows are needed: the dialog reads only the header.
    QStandardItemModel model(0, 1);
    model.setHeaderData(0, Qt::Horizontal, "单据编号");
    model.setHeaderData(0, Qt::Horizontal, "BILLCODE", kFieldNameRole);
    QTableView view;
    view.setModel(&model);
    TfrmSetCol d(fx.dm());
    d.prepare(&view, "BUSBILL", true, form);
    d.lView->setCurrentItem(d.lView->topLevelItem(0));
    rec.answerPrompt(name).answerQuestion(true);
    d.renameSelected();
    d.saveSettings();
  }
  QCOMPARE(storedCaption(fx.dm(), "BUSBILL", "BILLCODE", "SXCH"), QString("销售单号"));
  QCOMPARE(storedCaption(fx.dm(), "BUSBILL", "BILLCODE", "SXTH"), QString("退货单号"));
  // The data module's lookup takes table, flag and field, in a different order from
  // storedCaption's arguments.
  QCOMPARE(fx.dm().GetFieldInfo({"BUSBILL", "SXTH", "BILLCODE"}), QString("退货单号"));
  QCOMPARE(fx.dm().GetFieldInfo({"BUSBILL", "SXCH", "BILLCODE"}), QString("销售单号"));
}

void TestColumnSettings::noRenamingOnMoneyAndReportPages_data() {
  QTest::addColumn<QString>("formName");
  QTest::addColumn<bool>("isEdit");
  // The edit pages and one report page (isEdit false) all hide renaming. The upper-case form name
  // shows that matching ignores case.
  QTest::newRow("receivables") << "frmYsMoney" << true;
  QTest::newRow("account detail") << "FRMBANKDETAIL" << true;
  QTest::newRow("receipts") << "frmSXSK" << true;
  QTest::newRow("report") << "frmSXCHDetail" << false;
}

void TestColumnSettings::noRenamingOnMoneyAndReportPages() {
  QFETCH(QString, formName);
  QFETCH(bool, isEdit);
  test::TestDataModule fx;
  const auto before = captionRows(fx.dm());
  AccountGrid g;
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  TfrmSetCol d(fx.dm());
  d.prepare(&g.view, "ZLBANK", isEdit, formName);
  // The dialog is shown because isVisible on the button is false while its window is hidden.
  d.show();
  QVERIFY(!d.btnRename->isVisible());
  QVERIFY(!d.renameOffered());
  check(d.lView, 0, false);
  rec.answerQuestion(true);
  d.saveSettings();
  // Renaming is off, but unchecking still hides the column, and the row count in the table stays
  // unchanged.
  QVERIFY(g.view.isColumnHidden(0));  // visibility still set
  QCOMPARE(captionRows(fx.dm()), before);
}

void TestColumnSettings::renameNeedsASelection() {
  test::TestDataModule fx;
  AccountGrid g;
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  TfrmSetCol d(fx.dm());
  d.prepare(&g.view, "ZLBANK", true, "frmZlBank");
  // With no current item, a notice is shown and no prompt opens.
  d.renameSelected();
  QCOMPARE(rec.messageTexts(), QStringList{"请选择表格中需要修改的名称。"});
  QCOMPARE(rec.messages().front().title, QString("友情提示"));
  QVERIFY(rec.prompts().empty());

  d.lView->setCurrentItem(d.lView->topLevelItem(1));
  // A cancelled prompt and an all-blank answer, which trims to nothing, both leave the caption as
  // it was.
  rec.cancelPrompt();
  d.renameSelected();
  rec.answerPrompt("   ");
  d.renameSelected();
  QCOMPARE(d.lView->topLevelItem(1)->text(1), QString("帐户名称"));
}

void TestColumnSettings::answeringNoChangesNothing() {
  test::TestDataModule fx;
  AccountGrid g;
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  TfrmSetCol d(fx.dm());
  d.prepare(&g.view, "ZLBANK", true, "frmZlBank");
  d.show();
  // btnNone unchecks every row and btnAll checks them all. Answering no to the confirmation keeps
  // the dialog open and writes nothing.
  d.btnNone->click();
  QCOMPARE(itemChecks(d.lView), QList<bool>({false, false, false}));
  rec.answerQuestion(false);
  d.saveSettings();
  QVERIFY(d.isVisible());  // stays open
  QVERIFY(!g.view.isColumnHidden(0));
  QCOMPARE(captionRows(fx.dm()), 0);
  d.btnAll->click();
  QCOMPARE(itemChecks(d.lView), QList<bool>({true, true, true}));
}

void TestColumnSettings::billGridColumnsReshownAt70() {
  // This dialog takes no data module and works on a plain QTableWidget. Column 0 and the column
  // titled " ", which trims to nothing, are left out of the list.
  QTableWidget grid(3, 5);
  grid.setHorizontalHeaderLabels({"", "商品编码", " ", "数量", "金额"});
  // The width of 150 is set before hiding, so the width of 70 checked later proves that re-showing
  // does not restore the old width.
  grid.setColumnWidth(3, 150);
  grid.setColumnHidden(3, true);
  grid.setColumnWidth(4, 90);
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  rec.answerQuestion(true);
  TfrmstrGridColSet d;
  ModalDriverGuard driver([&](QDialog&) {
    // Column 0 (line numbers) and the untitled column are not listed.
    QCOMPARE(itemTexts(d.lView, 1), QStringList({"商品编码", "数量", "金额"}));
    QCOMPARE(itemChecks(d.lView), QList<bool>({true, false, true}));
    // List row 0 maps to grid column 1 and list row 1 maps to grid column 3, because columns 0 and
    // 2 are skipped.
    check(d.lView, 0, false);
    check(d.lView, 1, true);
    d.btnSave->click();
  });
  d.ShowME(&grid);
  QCOMPARE(rec.messageTexts(), QStringList({"确定要设置当前表格列参数吗？", "设置成功。"}));
  QVERIFY(grid.isColumnHidden(1));
  QVERIFY(!grid.isColumnHidden(3));
  QCOMPARE(grid.columnWidth(3), 70);  // whatever it was before
  QCOMPARE(grid.columnWidth(4), 90);  // shown already: unchanged
  QVERIFY(!grid.isColumnHidden(0));
}


// The goods list selects every column of ZLSPINFO; the dialog offers the
// columns the page designed, and stores captions for those only.
void TestColumnSettings::onlyTheDesignedColumnsAreOffered() {
  test::TestDataModule fx;
  test::addGoods(fx.dm().fdCon(), "A1", "可乐");
  DataGrid grid;
  grid.setColumns({{"SPCODE", "商品编码"}, {"SPNAME", "商品名称"}, {"SPDW", "单位"}});
  grid.open(fx.dm(), QStringLiteral("fdSpInfo"), data::QueryCondition());
  QVERIFY(grid.model()->columnCount() > 10);  // SELECT *
  // The column hidden on the grid is offered unchecked. Columns outside the design are not
  // offered, are not stored, and stay hidden after saving.
  grid.setColumnVisible("SPDW", false);
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  TfrmSetCol d(fx.dm());
  d.prepare(&grid, "ZLSPINFO", true, "frmZlSp");
  QCOMPARE(itemTexts(d.lView, 1), QStringList({"商品编码", "商品名称", "单位"}));
  QCOMPARE(itemTexts(d.lView, 2), QStringList({"SPCODE", "SPNAME", "SPDW"}));
  QCOMPARE(itemChecks(d.lView), QList<bool>({true, true, false}));
  rec.answerQuestion(true);
  d.saveSettings();
  QCOMPARE(captionRows(fx.dm()), 3);
  QCOMPARE(test::countRows(fx.dm().fdCon(),
                           "SELECT COUNT(*) FROM SYSFIELDINFO WHERE FFIELDNAME IN ('CLASSID', "
                           "'SPFIELD1')"),
           std::int64_t(0));
  QVERIFY(!grid.isColumnVisible("CLASSID"));
  QVERIFY(rec.unexpected().isEmpty());
}

QTEST_MAIN(TestColumnSettings)
#include "tst_columnsettings.moc"
