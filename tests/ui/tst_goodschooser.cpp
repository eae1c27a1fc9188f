// The goods chooser on a real account set: stopped goods are never offered,
// the search finds pinyin initials and barcodes (and is a parameter, so a
// quote is just a character), the class tree filters with descendants,
// several goods can be chosen at once, the price column follows the bill
// kind, and the stock label shows the warehouse's quantity.

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "forms/base/DataGrid.h"
#include "app/Application.h"
#include "ui/MessageRecorder.h"
#include "engine/data/Tdm.h"
#include "forms/base/InputDialogs.h"
#include "forms/base/LookupField.h"
#include "masterdata/ClassTreeView.h"
#include "engine/masterdata/ClassTrees.h"
#include "masterdata/EditSpDialog.h"
#include "engine/masterdata/Goods.h"
#include "masterdata/GoodsChooser.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"

using namespace qm;
using namespace qm::ui;

namespace {

// Runs one statement in its own committed transaction. The tests use it to set goods fields and
// barcodes.
void exec(db::Connection& conn, const QString& sql, const std::vector<db::Value>& params = {}) {
  db::inTransaction(conn, [&](db::Transaction& tx) { tx.exec(sql, params); });
}

// Goods with name, barcode, pinyin initials, prices and class.
void addGoods(db::Connection& conn, const QString& code, const QString& name, bool inUse,
              const QString& barcode, std::int64_t classId = 0) {
  // test::addGoods creates the row with its in-use flag. The UPDATE then sets barcode, initials
  // from goodsShortCode(name), in price 10.5, out price 15.25, size 500g, unit and class, the same
  // for all goods.
  test::addGoods(conn, code, name, inUse);
  exec(conn,
       "UPDATE ZLSPINFO SET SPSN=?, IMCODE=?, SPINPRICE=10.5, SPOUTPRICE=15.25, SPKG='500g', "
       "SPDW='箱', CLASSID=? WHERE SPCODE=?",
       {barcode, masterdata::goodsShortCode(name), classId, code});
}

// The codes shown, sorted (the chooser lists in the database's order).
QStringList shown(const TfrmSelectSp& chooser) {
  // Sorted so the expected lists do not depend on database order.
  QStringList codes = chooser.shownCodes();
  codes.sort();
  return codes;
}

// Five goods: two under 苹果类, one each under 水果 and 蔬菜, one without a class. S00002 is stopped and
// S00005 has a quote in its name.
struct Fixture {
  test::TestDataModule tdm;
  MessageRecorder messages;
  MessageRecorderGuard guard{messages};
  std::int64_t fruit = 0, apples = 0, veg = 0;

  db::Connection& conn() { return tdm.dm().fdCon(); }

  Fixture() {
    QVERIFY(tdm.dm().login("admin", QString()));
    using masterdata::ClassTable;
    fruit = *masterdata::addClass(conn(), ClassTable::Goods, 0, "水果");
    apples = *masterdata::addClass(conn(), ClassTable::Goods, fruit, "苹果类");
    veg = *masterdata::addClass(conn(), ClassTable::Goods, 0, "蔬菜");
    addGoods(conn(), "S00001", "红富士苹果", true, "6901234567890", apples);
    addGoods(conn(), "S00002", "国光苹果", false, "6901234567891", apples);  // stopped
    addGoods(conn(), "S00003", "鸭梨", true, "6901234567892", fruit);
    addGoods(conn(), "S00004", "大白菜", true, "6901234567893", veg);
    addGoods(conn(), "S00005", "苹果'醋", true, "6900000000001", 0);
  }
};

}  // namespace

class TestGoodsChooser : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { setupApplication(*qApp); }

  void stoppedGoodsAreNeverOffered();
  void search_data();
  void search();
  void searchBoxKeys();
  void classTreeIncludesDescendants();
  void multiSelection();
  void enterTakesTheCurrentRow();
  void emptyListRefusesTheChoice();
  void priceColumnByBillKind_data();
  void priceColumnByBillKind();
  void barcodeScanShowsOnlyItsGoods();
  void stockOfTheWarehouse();
  void addGoodsReloadsTheList();
  void screenshot();
};

void TestGoodsChooser::stoppedGoodsAreNeverOffered() {
  Fixture f;
  TfrmSelectSp chooser(f.tdm.dm());
  chooser.prepare("XS");
  QCOMPARE(shown(chooser), QStringList({"S00001", "S00003", "S00004", "S00005"}));
  // Whichever text is searched, the stopped S00002 never appears in the list.
  for (const char* text : {"国光", "GGPG", "6901234567891", "S00002", "苹果"}) {
    chooser.edtSearch()->setText(text);
    chooser.search();
    QVERIFY2(!chooser.shownCodes().contains("S00002"), text);
  }
  QVERIFY(chooser.classTree()->selectClass(f.apples));
  // 苹果类 holds S00001 and S00002, but only S00001 is shown because S00002 is stopped.
  QCOMPARE(shown(chooser), QStringList{"S00001"});
}

void TestGoodsChooser::search_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("codes");
  QTest::newRow("pinyin initials, any case") << "hfs" << QStringList{"S00001"};
  QTest::newRow("part of the initials") << "PG" << QStringList{"S00001", "S00005"};
  QTest::newRow("barcode") << "6901234567892" << QStringList{"S00003"};
  // The partial barcode misses S00005 (6900000000001) and the stopped S00002.
  QTest::newRow("part of a barcode") << "69012345678" << QStringList{"S00001", "S00003", "S00004"};
  QTest::newRow("name") << "白菜" << QStringList{"S00004"};
  QTest::newRow("code") << "S00003" << QStringList{"S00003"};
  // Every goods has size 500g, so all four in-use goods match.
  QTest::newRow("model size") << "500g" << QStringList{"S00001", "S00003", "S00004", "S00005"};
  // The text is bound as a parameter, so the quote is matched as a character.
  QTest::newRow("a quote is a character") << "果'醋" << QStringList{"S00005"};
  QTest::newRow("nothing") << "榴莲" << QStringList();
}

void TestGoodsChooser::search() {
  QFETCH(QString, text);
  QFETCH(QStringList, codes);
  Fixture f;
  TfrmSelectSp chooser(f.tdm.dm());
  // The text set before prepare is searched while prepare loads the list.
  chooser.setSearchText(text);  // searched when the chooser opens
  chooser.prepare("XS");
  QCOMPARE(shown(chooser), codes);
  QVERIFY(f.messages.messageTexts().isEmpty());
}

void TestGoodsChooser::searchBoxKeys() {
  Fixture f;
  TfrmSelectSp chooser(f.tdm.dm());
  chooser.prepare("XS");
  chooser.show();
  QVERIFY(QTest::qWaitForWindowExposed(&chooser));
  QVERIFY(chooser.isHintShown());
  QCOMPARE(chooser.edtSearch()->placeholderText(), kGoodsSearchHint);
  chooser.edtSearch()->setFocus();
  QTest::keyClicks(chooser.edtSearch(), "yl");
  QTest::keyClick(chooser.edtSearch(), Qt::Key_Return);
  QCOMPARE(shown(chooser), QStringList{"S00003"});
  QVERIFY(chooser.isVisible());  // Enter in the box searches, it does not choose
  // Down in the search box moves focus to the grid.
  QTest::keyClick(chooser.edtSearch(), Qt::Key_Down);
  QVERIFY(chooser.isHintShown());
  QVERIFY(chooser.gdGrid()->hasFocus());
  // An empty box keeps the list.
  chooser.search();
  QCOMPARE(shown(chooser), QStringList{"S00003"});
}

void TestGoodsChooser::classTreeIncludesDescendants() {
  Fixture f;
  TfrmSelectSp chooser(f.tdm.dm());
  // An empty kind, the report filter, still loads the class tree. Selecting the root brings back
  // all four in-use goods.
  chooser.prepare("");
  QVERIFY(chooser.classTree()->selectClass(f.fruit));
  QCOMPARE(shown(chooser), QStringList({"S00001", "S00003"}));
  chooser.classTree()->selectRoot();
  QCOMPARE(shown(chooser).size(), 4);
}

void TestGoodsChooser::multiSelection() {
  Fixture f;
  TfrmSelectSp chooser(f.tdm.dm());
  chooser.FCKName = QString();
  // The modal chooser is driven once it shows.
  QTimer::singleShot(0, &chooser, [&] {
    const QStringList codes = chooser.shownCodes();
    // Rows are marked by index in shownCodes. S00004 is marked first, yet selectedGoods lists
    // S00001 first, so the result does not follow marking order.
    chooser.setMarked(int(codes.indexOf("S00004")), true);
    chooser.setMarked(int(codes.indexOf("S00001")), true);
    chooser.btnSelect()->click();
  });
  QCOMPARE(chooser.ShowSpInfo("XS"), int(QDialog::Accepted));
  QVERIFY(chooser.FIsSelect);
  const std::vector<ChosenGoods> goods = chooser.selectedGoods();
  QCOMPARE(int(goods.size()), 2);
  QCOMPARE(goods[0].code, QString("S00001"));
  QCOMPARE(goods[0].name, QString("红富士苹果"));
  QCOMPARE(goods[0].modelSize, QString("500g"));
  QCOMPARE(goods[0].unit, QString("箱"));
  QCOMPARE(goods[0].barcode, QString("6901234567890"));
  // An XS bill takes the out price, 15.25.
  QCOMPARE(goods[0].price, Money::fromText("15.25"));  // the sales price for XS
  QCOMPARE(goods[1].code, QString("S00004"));

  // "全选" then "全清"; closing chooses nothing.
  TfrmSelectSp again(f.tdm.dm());
  again.prepare("JH");
  again.selectAll();
  // selectAll marks all four in-use goods.
  QCOMPARE(again.markedCount(), 4);
  again.clearAll();
  QCOMPARE(again.markedCount(), 0);
  again.btnClose()->click();
  // Closing leaves FIsSelect false.
  QVERIFY(!again.FIsSelect);
}

void TestGoodsChooser::enterTakesTheCurrentRow() {
  Fixture f;
  TfrmSelectSp chooser(f.tdm.dm());
  chooser.prepare("JH");
  chooser.show();
  QVERIFY(QTest::qWaitForWindowExposed(&chooser));
  chooser.setCurrentRow(int(chooser.shownCodes().indexOf("S00003")));
  chooser.gdGrid()->setFocus();
  // Return on the grid takes only the current row and reports it as chosen.
  QTest::keyClick(chooser.gdGrid(), Qt::Key_Return);
  QVERIFY(chooser.FIsSelect);
  const auto goods = chooser.selectedGoods();
  QCOMPARE(int(goods.size()), 1);
  QCOMPARE(goods[0].code, QString("S00003"));
  // A JH bill takes the in price, 10.5.
  QCOMPARE(goods[0].price, Money::fromText("10.5"));  // the purchase price for JH
}

void TestGoodsChooser::emptyListRefusesTheChoice() {
  Fixture f;
  TfrmSelectSp chooser(f.tdm.dm());
  chooser.setSearchText("榴莲");
  chooser.prepare("XS");
  // choose and selectAll each report the empty list once, which gives the two identical messages
  // below.
  chooser.choose();
  chooser.selectAll();
  QCOMPARE(f.messages.messageTexts(), QStringList({"没有商品信息。", "没有商品信息。"}));
  QVERIFY(!chooser.FIsSelect);
  // What the empty list says, on rows 20 pixels high.
  auto* grid = qobject_cast<DataGrid*>(chooser.gdGrid());
  QVERIFY(grid);
  QCOMPARE(grid->emptyText(), QStringLiteral("无商品数据"));
  QCOMPARE(chooser.gdGrid()->verticalHeader()->defaultSectionSize(), 20);
}

void TestGoodsChooser::priceColumnByBillKind_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("inShown");
  QTest::addColumn<bool>("outShown");
  // These kinds show the in-price column; XS, CK and XT show the out-price column; an empty kind
  // shows neither.
  for (const char* k : {"JH", "RK", "PD", "DB", "SC", "LT", "TH", "LR"})
    QTest::newRow(k) << k << true << false;
  for (const char* k : {"XS", "CK", "XT"}) QTest::newRow(k) << k << false << true;
  QTest::newRow("report filter") << "" << false << false;
}

void TestGoodsChooser::priceColumnByBillKind() {
  QFETCH(QString, kind);
  QFETCH(bool, inShown);
  QFETCH(bool, outShown);
  Fixture f;
  TfrmSelectSp chooser(f.tdm.dm());
  chooser.prepare(kind);
  QHeaderView* h = chooser.gdGrid()->horizontalHeader();
  QStringList visible;
  // Collects the titles of the visible columns only; hidden sections are skipped.
  for (int c = 0; c < h->count(); ++c)
    if (!h->isSectionHidden(c))
      visible << chooser.gdGrid()->model()->headerData(c, Qt::Horizontal).toString();
  QCOMPARE(visible.contains("预设入库价"), inShown);
  QCOMPARE(visible.contains("预设出库价"), outShown);
  QVERIFY(visible.contains("商品编码") && visible.contains("拼音简码"));
}

void TestGoodsChooser::barcodeScanShowsOnlyItsGoods() {
  Fixture f;
  // S00002 (stopped) and S00004 now share S00001's barcode. The scan shows S00001 and S00004, and
  // still leaves out the stopped goods.
  exec(f.conn(), "UPDATE ZLSPINFO SET SPSN='6901234567890' WHERE SPCODE IN ('S00002', 'S00004')");
  TfrmSelectSp chooser(f.tdm.dm());
  chooser.setBarcodeFilter("6901234567890");
  QVERIFY(chooser.bIsSnScan);
  chooser.prepare("XS");
  QCOMPARE(shown(chooser), QStringList({"S00001", "S00004"}));
}

void TestGoodsChooser::stockOfTheWarehouse() {
  Fixture f;
  // With CountSet "0.00", a stock of 12.5 reads 12.50, while goods without stock read 0.
  QVERIFY(f.tdm.dm().saveSetting("CountSet", "0.00"));
  test::addWarehouse(f.conn(), "一号库");
  test::addStock(f.conn(), "一号库", "S00003", "12.5");
  TfrmSelectSp chooser(f.tdm.dm());
  // FCKName names the warehouse. The stock label is visible only when it is set, as the second
  // chooser below shows.
  chooser.FCKName = "一号库";
  chooser.prepare("XS");
  chooser.show();
  QVERIFY(chooser.lblStock()->isVisible());
  const QStringList codes = chooser.shownCodes();
  chooser.setCurrentRow(int(codes.indexOf("S00003")));
  QCOMPARE(chooser.lblStock()->text(), QString("当前仓库该商品库存数量：12.50"));
  chooser.setCurrentRow(int(codes.indexOf("S00001")));
  QCOMPARE(chooser.lblStock()->text(), QString("当前仓库该商品库存数量：0"));

  TfrmSelectSp noWarehouse(f.tdm.dm());
  noWarehouse.prepare("XS");
  noWarehouse.show();
  QVERIFY(!noWarehouse.lblStock()->isVisible());
}

void TestGoodsChooser::addGoodsReloadsTheList() {
  Fixture f;
  // With AutoSpCode at 0 the test types its own code, N1.
  QVERIFY(f.tdm.dm().saveSetting("AutoSpCode", "0"));
  TfrmSelectSp chooser(f.tdm.dm());
  chooser.setSearchText("鸭梨");
  chooser.prepare("XS");
  QCOMPARE(shown(chooser), QStringList{"S00003"});
  ModalDriverGuard driver([&](QDialog& dlg) {
    auto* d = qobject_cast<TfrmEditSp*>(&dlg);
    QVERIFY(d);
    d->edtCode->setText("N1");
    d->edtName->setText("新品");
    d->edtClass->setValue(QString::number(f.veg), "蔬菜");
    QVERIFY(d->btnSaveClick());
  });
  chooser.btnAdd()->click();
  QVERIFY2(f.messages.messageTexts() == QStringList{"保存成功，可继续录入下笔记录。"},
           qPrintable(f.messages.log().join('\n')));
  // After the save, the list reloads without the 鸭梨 search, so every in-use goods shows together
  // with N1.
  QCOMPARE(shown(chooser), QStringList({"N1", "S00001", "S00003", "S00004", "S00005"}));
}

void TestGoodsChooser::screenshot() {
  Fixture f;
  test::addWarehouse(f.conn(), "一号库");
  test::addStock(f.conn(), "一号库", "S00001", "30");
  TfrmSelectSp chooser(f.tdm.dm());
  chooser.FCKName = "一号库";
  chooser.prepare("XS");
  chooser.show();
  QVERIFY(QTest::qWaitForWindowExposed(&chooser));
  chooser.setMarked(0, true);
  // Lets the marked row paint before the window is grabbed.
  QCoreApplication::processEvents();
  // The image goes to a screenshots folder under the directory in QUILLMAR_BINARY_DIR; mkpath
  // creates the folder if it is missing.
  const QString dir = QString::fromLocal8Bit(qgetenv("QUILLMAR_BINARY_DIR")) + "/screenshots";
  QDir().mkpath(dir);
  QVERIFY(chooser.grab().save(dir + "/goods_chooser.png"));
}

QTEST_MAIN(TestGoodsChooser)
#include "tst_goodschooser.moc"
