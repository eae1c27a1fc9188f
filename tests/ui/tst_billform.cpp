// What every bill form shares, tried on the sales bill: the size file of the
// window, Enter in the line grid, the floating buttons, the grid's pop-up
// commands, the column settings, the handler chooser and the warehouse list.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "SalesBillFixture.h"
#include "app/Application.h"
#include "engine/bills/BillChecks.h"
#include "bills/BillFormInfo.h"
#include "engine/common/IniFile.h"
#include "forms/base/ColumnSettings.h"
#include "forms/base/InputDialogs.h"
#include "masterdata/EditCkInfoDialog.h"
#include "masterdata/EmployeeChooser.h"

using namespace qm;
using namespace qm::ui;
using test::SalesFixture;

namespace {

// The size file is kept per form name; this one belongs to the sales bill frmSXCHBill under the
// account set's application directory.
QString iniPath(SalesFixture& fx) {
  return billFormInfoPath(fx.dm().AppDir(), QStringLiteral("frmSXCHBill"));
}

void writeIni(SalesFixture& fx, const QByteArray& text) {
  // A fresh fixture may lack the file's folder, so it is created first. A failed open stops this
  // helper only.
  QDir().mkpath(QFileInfo(iniPath(fx)).absolutePath());
  QFile f(iniPath(fx));
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text);
}

}  // namespace

class TestBillForm : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { setupApplication(*qApp); }

  // ---- GridDB/frmSXCHBill.ini ----
  void sizeFileIsRead_data() {
    QTest::addColumn<QByteArray>("file");  // empty: no file
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("codeWidth");  // column 1
    QTest::addColumn<int>("snWidth");    // column 5
    // Without a file the form keeps its designed size and column widths: 80 for column 1, 95 for
    // column 5.
    QTest::newRow("no file: as designed") << QByteArray() << QSize(916, 599) << 80 << 95;
    // A width of -1 stands for a hidden column, as closingWritesTheSizeFile shows.
    QTest::newRow("size and widths")
        << QByteArray("[FormXY]\nX=1000\nY=700\n[FormGrid]\n1=150\n5=-1\n") << QSize(1000, 700)
        << 150 << -1;
    // The lower-case section holds no keys, so the designed size stays. A key with an empty value
    // sets the column to 80, as column 5 shows against its designed 95.
    QTest::newRow("no size keys, a key without value")
        << QByteArray("[formxy]\n[FormGrid]\n1=\n5=\n") << QSize(916, 599) << 80 << 80;
  }
  void sizeFileIsRead() {
    QFETCH(QByteArray, file);
    QFETCH(QSize, size);
    QFETCH(int, codeWidth);
    QFETCH(int, snWidth);
    SalesFixture fx;
    if (!file.isEmpty()) writeIni(fx, file);
    auto f = fx.newBill();
    QCOMPARE(f->size(), size);
    QCOMPARE(f->strGrid->columnViewportPosition(0), 0);  // the line numbers show first
    QVERIFY(f->strGrid->width(0) > 0);
    QCOMPARE(f->strGrid->width(1), codeWidth);
    QCOMPARE(f->strGrid->width(5), snWidth);
  }

  void closingWritesTheSizeFile() {
    SalesFixture fx;
    auto f = fx.newBill();
    f->resize(1024, 640);
    f->strGrid->setWidth(2, 222);
    f->strGrid->setWidth(6, -1);
    f->close();
    const IniFile ini(iniPath(fx));
    QCOMPARE(ini.readInt("FormXY", "X", 0), 1024);
    QCOMPARE(ini.readInt("FormXY", "Y", 0), 640);
    // Every column 1 to 14 is written. Column 14 is written as -1 although the test never hid it.
    QCOMPARE(ini.keys("FormGrid").size(), 14);  // columns 1..14
    QCOMPARE(ini.readInt("FormGrid", "2", 0), 222);
    QCOMPARE(ini.readInt("FormGrid", "6", 0), -1);
    QCOMPARE(ini.readInt("FormGrid", "14", 0), -1);  // the cost column stays hidden

    // A second bill in the same fixture reads the file written by the close above.
    auto again = fx.newBill();  // the next opening
    QCOMPARE(again->size(), QSize(1024, 640));
    QCOMPARE(again->strGrid->width(2), 222);
    QVERIFY(again->strGrid->isColumnHidden(6));
  }

  // ---- keys in the grid ----
  void enterMovesThroughTheLine_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("toLine");
    QTest::addColumn<int>("toColumn");
    // Enter visits quantity (9), price (8), discount (10), discounted price (11) and note (13),
    // then column 1 of the next line. From the amount column (12) it stays put and opens no
    // editor.
    QTest::newRow("quantity → price") << 9 << 1 << 8;
    QTest::newRow("price → discount") << 8 << 1 << 10;
    QTest::newRow("discount → discounted price") << 10 << 1 << 11;
    QTest::newRow("discounted price → note") << 11 << 1 << 13;
    QTest::newRow("note → next line") << 13 << 2 << 1;
    QTest::newRow("amount stays") << 12 << 1 << 12;
  }
  void enterMovesThroughTheLine() {
    QFETCH(int, from);
    QFETCH(int, toLine);
    QFETCH(int, toColumn);
    SalesFixture fx;
    auto f = fx.newBill();
    f->strGrid->setFocus();
    f->strGrid->goTo(1, from);
    QTest::keyClick(f->strGrid, Qt::Key_Return);
    QCOMPARE(f->strGrid->currentLine(), toLine);
    QCOMPARE(f->strGrid->currentColumnIndex(), toColumn);
    // the cell editor is open where the cursor went
    QCOMPARE(f->strGrid->isEditing(), from != 12);
    QVERIFY(fx.messages.messageTexts().isEmpty());
  }

  void enterOnTheLastLineSaves() {
    SalesFixture fx;
    auto f = fx.newBill();
    f->strGrid->setFocus();
    f->strGrid->goTo(200, 13);
    QTest::keyClick(f->strGrid, Qt::Key_Return);
    // the Save command ran: its checks found no line
    QCOMPARE(fx.messages.messageTexts(), QStringList{bills::kMsgLinesIncomplete});
    QCOMPARE(f->strGrid->currentLine(), 200);
  }

  void onlyNumbersInTheNumberColumns() {
    SalesFixture fx;
    auto f = fx.newBill();
    SalesFixture::chooseInto(*f, 1, "S001");
    // Column 9 keeps digits, the minus sign and the point, and drops letters and the comma:
    // "2a,b-.5" becomes "2-.5". Escape then closes the editor before the note column is tried.
    SalesFixture::typeInCell(*f, 1, 9, "2a,b-.5", false);
    QCOMPARE(f->strGrid->cell(1, 9), QString("2-.5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    SalesFixture::typeInCell(*f, 1, 13, "送货上门a1");
    QCOMPARE(f->strGrid->cell(1, 13), QString("送货上门a1"));
  }

  void floatingButtonsFollowTheCell() {
    SalesFixture fx;
    auto f = fx.newBill();
    QToolButton* goods = f->strGrid->goodsButton();
    QToolButton* price = f->strGrid->priceButton();
    QVERIFY(goods->isVisible());  // at cell (1, 1) when the form shows
    f->strGrid->goTo(3, 2);
    QVERIFY(goods->isVisible() && !price->isVisible());
    const QRect cell = f->strGrid->visualRect(f->strGrid->model()->index(2, 2));
    QCOMPARE(goods->geometry().bottomRight(), cell.bottomRight());
    f->strGrid->goTo(3, 8);
    QVERIFY(!goods->isVisible() && price->isVisible());
    QVERIFY(price->isEnabled());  // the recent prices of the line
    f->strGrid->goTo(3, 5);
    QVERIFY(!goods->isVisible() && !price->isVisible());
  }

  void doubleClickOnTheNameOpensTheGoodsChooser() {
    SalesFixture fx;
    auto f = fx.newBill();
    QString opened;
    ModalDriverGuard driver([&](QDialog& d) {
      auto& chooser = dynamic_cast<TfrmSelectSp&>(d);
      opened = chooser.billKind();
      chooser.setMarked(1, true);
      chooser.choose();
    });
    f->strGrid->goTo(4, 2);
    const QRect cell = f->strGrid->visualRect(f->strGrid->model()->index(3, 2));
    QTest::mouseDClick(f->strGrid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(fx.messages.messageTexts(), QStringList());
    QCOMPARE(opened, QString("XS"));
    QCOMPARE(f->strGrid->cell(4, 1), QString("S002"));
  }

  void goodsNeedWarehouseAndCustomer() {
    SalesFixture fx;
    // This bill is opened without a customer, so the first click asks for one. Clearing the
    // warehouse makes the second click ask for a warehouse. No chooser opens in either case.
    auto f = fx.newBill(false);
    int opened = 0;
    ModalDriverGuard driver([&](QDialog&) { ++opened; });
    f->strGrid->goodsButton()->click();
    f->cbbStock->setWarehouse({});
    f->strGrid->goodsButton()->click();
    f->cbbStock->hidePopup();
    QCOMPARE(fx.messages.messageTexts(), QStringList({"请选择客户。", "请选择仓库。"}));
    QCOMPARE(opened, 0);
  }

  // ---- the grid's pop-up commands ----
  void copyPutsTheFilledRowsOnTheClipboard() {
    SalesFixture fx;
    auto f = fx.newBill();
    SalesFixture::chooseInto(*f, 1, "S001");
    SalesFixture::chooseInto(*f, 3, "S002");
    f->actCopyGrid->trigger();
    const QStringList rows = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 3);  // titles and the two filled lines
    QVERIFY(rows[0].startsWith("商品编码\t商品名称\t规格型号\t单位\t"));
    QVERIFY(rows[1].startsWith(
        "S001\t可乐\t500ml\t瓶\t6901234567890\t\t\t10.00\t1\t1\t10.00\t10.00\t"));
    QVERIFY(rows[2].startsWith("S002\t雪碧\t"));
    QCOMPARE(rows[1].count('\t'), 14);  // each of columns 1..14 followed by a tab
  }

  void clearingTheGridAsks_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
  }
  void clearingTheGridAsks() {
    QFETCH(bool, answer);
    SalesFixture fx;
    auto f = fx.newBill();
    SalesFixture::chooseInto(*f, 1, "S001");
    f->strGrid->goTo(2, 1);
    fx.messages.answerQuestion(true);
    f->actDeleteLine->trigger();  // numbers now 1, 3, 4, …
    fx.messages.answerQuestion(answer);
    f->actClearGrid->trigger();
    QCOMPARE(fx.messages.messageTexts().last(), kMsgAskClearGrid);
    QCOMPARE(f->strGrid->isFilled(1), !answer);
    QCOMPARE(f->strGrid->cell(2, 0), answer ? QString("2") : QString("3"));
    QCOMPARE(f->edtSumMoney->text(), answer ? QString("0.00") : QString("10.00"));
  }

  void addingALineNumbersIt() {
    SalesFixture fx;
    auto f = fx.newBill();
    QVERIFY(!f->actAddLine->isVisible());
    f->actAddLine->trigger();
    QCOMPARE(f->strGrid->lineCount(), 201);
    QCOMPARE(f->strGrid->cell(201, 0), QString("201"));
  }

  void columnSettingsHideAColumn() {
    SalesFixture fx;
    auto f = fx.newBill();
    QStringList listed;
    ModalDriverGuard driver([&](QDialog& d) {
      auto& dlg = dynamic_cast<TfrmstrGridColSet&>(d);
      for (int i = 0; i < dlg.lView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = dlg.lView->topLevelItem(i);
        listed << it->text(1);
        if (it->text(1) == "条形码") it->setCheckState(0, Qt::Unchecked);
      }
      // Saving the settings asks for confirmation, which is answered yes before saveSettings runs.
      fx.messages.answerQuestion(true);
      dlg.saveSettings();
    });
    f->actColumnSettings->trigger();
    // The barcode column is column 5: unchecking it hides that column, and the close writes -1 for
    // it.
    QCOMPARE(listed.size(), 13);  // columns 1..13; the untitled cost column is not listed
    QVERIFY(f->strGrid->isColumnHidden(5));
    f->close();
    QCOMPARE(IniFile(iniPath(fx)).readInt("FormGrid", "5", 0), -1);
  }

  void captionsOfTheListCarryOver() {
    SalesFixture fx;
    // A caption row applies only to the bill kind in its FLAG. The SXTH row for the warehouse is
    // therefore ignored here, and the empty-flag row renames the goods name column.
    test::execSql(fx.conn(),
                  "INSERT INTO SYSFIELDINFO (FTABLENAME, FFIELDNAME, SHOWNAME, FLAG) "
                  "VALUES ('BUSBILL', 'CUSNAME', '购货单位', 'SXCH')");
    test::execSql(fx.conn(),
                  "INSERT INTO SYSFIELDINFO (FTABLENAME, FFIELDNAME, SHOWNAME, FLAG) "
                  "VALUES ('BUSBILL', 'CKNAME', '出货仓', 'SXTH')");  // another bill kind's
    test::execSql(fx.conn(),
                  "INSERT INTO SYSFIELDINFO (FTABLENAME, FFIELDNAME, SHOWNAME, FLAG) "
                  "VALUES ('ZLSPINFO', 'SPNAME', '品名', '')");
    // Reopening the account set ends the login, so the test logs in again before opening the bill.
    fx.tdm.reopen();  // captions are read when the account set opens
    fx.loginAs("admin", QString());
    auto f = fx.newBill();
    QCOMPARE(f->captionOf(f->edtCustom)->text(), QString("购货单位"));
    QCOMPARE(f->captionOf(f->cbbStock)->text(), QString("发货仓库"));
    QCOMPARE(f->strGrid->title(2), QString("品名"));
    QCOMPARE(f->strGrid->title(1), QString("商品编码"));
  }

  // ---- header choosers ----
  void handlerChooserFillsTheHandler() {
    SalesFixture fx;
    test::addEmployee(fx.conn(), "E002", "李四");
    auto f = fx.newBill();
    ModalDriverGuard driver([](QDialog& d) {
      auto& chooser = dynamic_cast<TfrmSelectEmp&>(d);
      chooser.search("李四");
      chooser.selectRow(0);
      chooser.choose();
    });
    f->edtEmp->button()->click();
    QCOMPARE(f->edtEmp->text(), QString("李四"));
  }

  void warehouseListOffersANewWarehouse() {
    SalesFixture fx;
    // The stopped warehouse 门店 is left out of the list. The entry for a new warehouse always comes
    // first.
    test::execSql(fx.conn(), "UPDATE ZLCKINFO SET CKSTATE=FALSE WHERE CKNAME='门店'");
    auto f = fx.newBill();
    f->FillCkInfo(f->cbbStock);
    QStringList items;
    for (int i = 0; i < f->cbbStock->count(); ++i) items << f->cbbStock->itemText(i);
    QCOMPARE(items, QStringList({kNewWarehouseItem, test::kShop}));
    QCOMPARE(f->cbbStock->currentText(), test::kShop);  // the choice stays

    ModalDriverGuard driver([](QDialog& d) {
      auto& dlg = dynamic_cast<TfrmEditCkInfo&>(d);
      dlg.edtCode->setText("二号仓");
      dlg.edtMan->setValue({}, "张三");
      dlg.cbbState->setCurrentIndex(0);
      dlg.btnSave->click();
    });
    f->cbbStock->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt sends only on user choice, so it is
    // emitted by hand to open the warehouse dialog. The saved warehouse then becomes the current
    // choice.
    emit f->cbbStock->activated(0);
    QCOMPARE(test::countRows(fx.conn(), "SELECT COUNT(*) FROM ZLCKINFO WHERE CKNAME='二号仓'"), 1);
    QCOMPARE(f->cbbStock->currentText(), QString("二号仓"));
  }
};

QTEST_MAIN(TestBillForm)
#include "tst_billform.moc"
