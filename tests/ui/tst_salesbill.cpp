// The sales delivery bill on a real account set, driven as an operator
// drives it: typing into the line grid, scanning, choosing goods, saving
// and auditing; every test checks what the screen shows and what reached
// the database (bill rows, stock).

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "SalesBillFixture.h"
#include "engine/bills/BillService.h"
#include "app/Application.h"
#include "app/MainContext.h"
#include "app/MainWindow.h"
#include "bills/SalesListPage.h"
#include "engine/bills/BillChecks.h"
#include "engine/data/MenuCatalogue.h"
#include "forms/base/DataGrid.h"
#include "forms/base/InputDialogs.h"
#include "masterdata/EmployeeChooser.h"
#include "masterdata/GoodsChooser.h"
#include "masterdata/UnitChooser.h"

using namespace qm;
using namespace qm::ui;
using test::money;
using test::SalesFixture;

namespace {

// Reads the given columns of one bill line in order, so a whole line can be compared in one
// QCOMPARE.
QStringList grid(const TfrmSXCHBill& f, int line, std::initializer_list<int> columns) {
  QStringList cells;
  for (int c : columns) cells << f.strGrid->cell(line, c);
  return cells;
}

// Saves, answering the audit question with `audit`.
void save(SalesFixture& fx, TfrmSXCHBill& f, bool audit = false) {
  // The answer is queued before the click because the question comes up inside the click, while
  // the handler runs.
  fx.messages.answerQuestion(audit);
  f.btnSave->click();
}

}  // namespace

// Column indexes used throughout: 0 line number, 1 goods code, 2 name, 4 unit, 5 barcode, 8 price,
// 9 quantity, 10 discount, 11 discounted price, 12 amount, as the checks on a chosen S001 line
// show.
class TestSalesBill : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, before the first test.
  void initTestCase() { setupApplication(*qApp); }

  // ---- a new bill as it opens ----
  void newBillShowsItsDefaults() {
    SalesFixture fx;
    // newBill(false) leaves the customer empty, which scanNeedsWarehouseAndCustomer relies on to
    // get the customer message.
    auto f = fx.newBill(false);
    QCOMPARE(f->windowTitle(), QString("新建销售送货单"));
    // The code depends on today's date, so only its prefix is compared.
    QVERIFY(f->edtCode->text().startsWith("XS." + QDate::currentDate().toString("yyyyMMdd") + "-"));
    QCOMPARE(f->edtEmp->text(), QString("张三"));
    QCOMPARE(f->cbbStock->currentText(), test::kShop);
    QCOMPARE(f->edtYsMoney->text(), QString("0.00"));
    // Line numbers start at 1 and sit in column 0, so the 200th line shows "200".
    QCOMPARE(f->strGrid->lineCount(), 200);
    QCOMPARE(f->strGrid->cell(200, 0), QString("200"));
    // A new bill shows the not-audited stamp, and Add stays off until the bill is saved.
    QVERIFY(f->imgNo->isVisible() && !f->imgYes->isVisible());
    QVERIFY(f->btnSave->isEnabled() && f->btnSH->isEnabled() && !f->btnAdd->isEnabled());
    QVERIFY(f->btnPrint->isEnabled());  // prints through the bill's report templates
    QVERIFY(f->strGrid->isColumnHidden(TfrmSXCHBill::colInPrice));
    // every column fits the window as designed, the amount included
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    // The header's full length fits in the viewport, so no column needs horizontal scrolling at
    // the default size.
    QVERIFY(f->strGrid->horizontalHeader()->length() <= f->strGrid->viewport()->width());
  }

  // ---- line arithmetic as typed ----
  void discountOnALine_data() {
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("jkPrice");
    QTest::addColumn<QString>("amount");
    // The discounted price is price × discount to two places, and the amount is that price ×
    // quantity: 10.00 × 0.8 = 8.00, then × 3 = 24.00. Likewise 10.00 × 0.333 = 3.33, then × 7 =
    // 23.31.
    QTest::newRow("0.8 of 10.00 × 3") << "3"
                                      << "0.8"
                                      << "8.00"
                                      << "24.00";
    QTest::newRow("no discount") << "2"
                                 << "1"
                                 << "10.00"
                                 << "20.00";
    QTest::newRow("a third off, rounded") << "7"
                                          << "0.333"
                                          << "3.33"
                                          << "23.31";
  }
  void discountOnALine() {
    QFETCH(QString, qty);
    QFETCH(QString, discount);
    QFETCH(QString, jkPrice);
    QFETCH(QString, amount);
    SalesFixture fx;
    auto f = fx.newBill();
    // Choosing S001 fills its price of 10.00, with quantity 1 and discount 1.
    SalesFixture::chooseInto(*f, 1, "S001");
    QCOMPARE(grid(*f, 1, {1, 2, 8, 9, 10, 11}),
             QStringList({"S001", "可乐", "10.00", "1", "1", "10.00"}));
    // quantity, Enter goes to the price, Enter to the discount
    SalesFixture::typeInCell(*f, 1, 9, qty);
    // Enter moves from the quantity to the price, then to the discount, then to the discounted
    // price: columns 9, 8, 10, 11.
    QCOMPARE(f->strGrid->currentColumnIndex(), 8);
    SalesFixture::typeInCell(*f, 1, 8, "10");
    QCOMPARE(f->strGrid->currentColumnIndex(), 10);
    SalesFixture::typeInCell(*f, 1, 10, discount);
    QCOMPARE(f->strGrid->currentColumnIndex(), 11);
    QCOMPARE(grid(*f, 1, {11, 12}), QStringList({jkPrice, amount}));
    QCOMPARE(f->edtSumMoney->text(), amount);
    QCOMPARE(f->edtYsMoney->text(), amount);

    save(fx, *f);
    const auto lines = fx.storedLines(f->edtCode->text());
    QCOMPARE(lines.size(), size_t(1));
    QCOMPARE(lines[0].jk, Money::fromText(discount));
    QCOMPARE(lines[0].jkPrice, Money::fromText(jkPrice));
    QCOMPARE(lines[0].money, Money::fromText(amount));
    // The cost amount is therefore 6 × quantity: 18 for 3, 12 for 2, 42 for 7.
    QCOMPARE(lines[0].inPrice, money("6"));  // the warehouse's average cost
    QCOMPARE(lines[0].inMoney, money("6") * Money::fromText(qty));
    // The header total is the amount in Money's plain text, e.g. "24" rather than "24.00".
    QCOMPARE(fx.header(f->edtCode->text(), "BILLMONEY"), Money::fromText(amount).toString());
  }

  void typedAmountGivesThePrices_data() {
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("shownQty");
    QTest::addColumn<QString>("jkPrice");
    // An amount typed into column 12 is divided by the quantity to give the price: 25 / 2 = 12.50.
    // A quantity of 0 shows as 1, so the price becomes 25 / 1 = 25.00.
    QTest::newRow("25 for 2") << "2"
                              << "2"
                              << "12.50";
    QTest::newRow("quantity 0 becomes 1") << "0"
                                          << "1"
                                          << "25.00";
  }
  void typedAmountGivesThePrices() {
    QFETCH(QString, qty);
    QFETCH(QString, shownQty);
    QFETCH(QString, jkPrice);
    SalesFixture fx;
    auto f = fx.newBill();
    SalesFixture::chooseInto(*f, 1, "S001");
    SalesFixture::typeInCell(*f, 1, 9, qty);
    // false leaves the cell without pressing Enter, so this shows the prices following the amount
    // while it is still being edited.
    SalesFixture::typeInCell(*f, 1, 12, "25", false);  // while typing
    QCOMPARE(grid(*f, 1, {8, 9, 10, 11}), QStringList({jkPrice, shownQty, "1", jkPrice}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // After Enter the amount cell keeps "25" as typed, and both prices are set from it.
    QCOMPARE(grid(*f, 1, {8, 11, 12}), QStringList({jkPrice, jkPrice, "25"}));
    QCOMPARE(f->edtSumMoney->text(), QString("25.00"));
    save(fx, *f);
    const auto lines = fx.storedLines(f->edtCode->text());
    QCOMPARE(lines.at(0).price, Money::fromText(jkPrice));
    QCOMPARE(lines.at(0).money, money("25"));
  }

  void wholeBillDiscountAmountAndFreight() {
    SalesFixture fx;
    auto f = fx.newBill();
    SalesFixture::chooseInto(*f, 1, "S001");
    SalesFixture::typeInCell(*f, 1, 9, "10");
    // 10 × 10.00 gives 100.00. A whole-bill discount of 5 then makes the receivable 95.00.
    QCOMPARE(f->edtSumMoney->text(), QString("100.00"));
    SalesFixture::typeInto(f->edtYhMoney, "5");
    QCOMPARE(f->edtYsMoney->text(), QString("95.00"));
    SalesFixture::typeInto(f->edtWLMoney, "20");
    QCOMPARE(f->edtYsMoney->text(), QString("95.00"));  // freight is in no total
    save(fx, *f);
    const QString code = f->edtCode->text();
    // Header amounts are stored in plain form: 100, 5 and 95, with the freight of 20 kept apart
    // from them.
    QCOMPARE(fx.header(code, "BILLMONEY"), QString("100"));
    QCOMPARE(fx.header(code, "YHMONEY"), QString("5"));
    QCOMPARE(fx.header(code, "YSMONEY"), QString("95"));
    QCOMPARE(fx.header(code, "WLMONEY"), QString("20"));
  }

  void oneKeyDiscountOnEveryLine() {
    SalesFixture fx;
    auto f = fx.newBill();
    SalesFixture::chooseInto(*f, 1, "S001");  // 10.00
    SalesFixture::chooseInto(*f, 2, "S003");  // 12.50
    // The whole-bill discount sets 0.8 on each filled line: 10.00 → 8.00 and 12.50 → 10.00. Each
    // line has quantity 1, so the total is 18.00.
    SalesFixture::typeInto(f->edtJK, "0.8");
    QCOMPARE(grid(*f, 1, {10, 11, 12}), QStringList({"0.8", "8.00", "8.00"}));
    QCOMPARE(grid(*f, 2, {10, 11, 12}), QStringList({"0.8", "10.00", "10.00"}));
    QCOMPARE(f->strGrid->cell(3, 10), QString());  // empty lines stay empty
    QCOMPARE(f->edtSumMoney->text(), QString("18.00"));
  }

  // ---- goods entry ----
  void filledLinesKeepTheirNumbers() {
    SalesFixture fx;
    auto f = fx.newBill();
    SalesFixture::chooseInto(*f, 1, "S001");
    SalesFixture::chooseInto(*f, 3, "S002");
    save(fx, *f);
    const auto lines = fx.storedLines(f->edtCode->text());
    QCOMPARE(lines.size(), size_t(2));
    QCOMPARE(lines[0].sh, 1);
    QCOMPARE(lines[0].spCode, QString("S001"));
    QCOMPARE(lines[1].sh, 3);
    QCOMPARE(lines[1].spCode, QString("S002"));
    QCOMPARE(fx.header(f->edtCode->text(), "BILLMONEY"), QString("18"));
  }

  void scanningOneCodeThreeTimes() {
    SalesFixture fx;
    auto f = fx.newBill();
    for (int i = 0; i < 3; ++i) {
      // Each scan of the same barcode adds 1 to the existing line instead of filling a new one.
      SalesFixture::typeInto(f->edtSN, test::kBarcode);
      QTest::keyClick(f->edtSN, Qt::Key_Return);
      QCOMPARE(QApplication::focusWidget(), f->edtSN);  // ready for the next scan
      // The whole barcode is selected, so the next scan overwrites it instead of appending to it.
      QCOMPARE(f->edtSN->selectedText(), test::kBarcode);
    }
    // Three scans of S001 at 10.00 give quantity 3 and amount 30.00, with the unit and barcode
    // filled in from the goods.
    QCOMPARE(grid(*f, 1, {1, 4, 5, 9, 12}),
             QStringList({"S001", "瓶", test::kBarcode, "3", "30.00"}));
    QVERIFY(!f->strGrid->isFilled(2));
    QCOMPARE(f->edtSumQty->text(), QString("3"));

    // An unknown barcode shows a message and fills no line.
    SalesFixture::typeInto(f->edtSN, "0000");
    QTest::keyClick(f->edtSN, Qt::Key_Return);
    QCOMPARE(fx.messages.messageTexts().last(), kMsgBarcodeUnknown);
    QVERIFY(!f->strGrid->isFilled(2));

    save(fx, *f);
    const auto lines = fx.storedLines(f->edtCode->text());
    QCOMPARE(lines.size(), size_t(1));
    QCOMPARE(lines[0].qty, money("3"));
    QCOMPARE(fx.stock("S001"), money("50"));  // saving never moves stock
  }

  void aSharedBarcodeAsksWhichGoods() {
    SalesFixture fx;
    // Giving S002 and S003 the same barcode makes a scan of it ambiguous.
    test::execSql(fx.conn(), "UPDATE ZLSPINFO SET SPSN=? WHERE SPCODE IN ('S002', 'S003')",
                  {QString("690000")});
    auto f = fx.newBill();
    QStringList offered;
    // The guard's function receives the chooser that opens during the scan. It records what is
    // offered and marks S003.
    ModalDriverGuard driver([&](QDialog& d) {
      auto& chooser = dynamic_cast<TfrmSelectSp&>(d);
      offered = chooser.shownCodes();
      chooser.setMarked(offered.indexOf("S003"), true);
      chooser.choose();
    });
    SalesFixture::typeInto(f->edtSN, "690000");
    QTest::keyClick(f->edtSN, Qt::Key_Return);
    // Sorting first keeps the check independent of the order the chooser lists goods in.
    offered.sort();
    QCOMPARE(offered, QStringList({"S002", "S003"}));
    QCOMPARE(grid(*f, 1, {1, 9, 12}), QStringList({"S003", "1", "12.50"}));
  }

  void scanNeedsWarehouseAndCustomer() {
    SalesFixture fx;
    auto f = fx.newBill(false);
    SalesFixture::typeInto(f->edtSN, test::kBarcode);
    QTest::keyClick(f->edtSN, Qt::Key_Return);
    // On the second Return both customer and warehouse are missing, and the warehouse is reported,
    // so the warehouse is checked before the customer.
    f->cbbStock->setWarehouse({});
    QTest::keyClick(f->edtSN, Qt::Key_Return);
    // The first scan had a warehouse but no customer, so it gave the customer message.
    QCOMPARE(fx.messages.messageTexts(), QStringList({kMsgChooseCustomer, kMsgChooseWarehouse}));
    QVERIFY(!f->strGrid->isFilled(1));
  }

  void fiveGoodsIntoThreeFreeLines() {
    SalesFixture fx;
    auto f = fx.newBill();
    for (int line = 1; line <= 197; ++line) f->strGrid->setCell(line, 1, "S004");
    ModalDriverGuard driver([](QDialog& d) {
      auto& chooser = dynamic_cast<TfrmSelectSp&>(d);
      // The chooser opens on the bill's warehouse.
      QCOMPARE(chooser.FCKName, test::kShop);
      chooser.selectAll();
      chooser.choose();
    });
    f->strGrid->goodsButton()->click();
    // Five goods are chosen for three free lines. The first three go in, in chooser order, and one
    // message says the grid is full.
    QCOMPARE(fx.messages.messageTexts(), QStringList{kMsgGridFull});
    QCOMPARE(grid(*f, 198, {1}) + grid(*f, 199, {1}) + grid(*f, 200, {1}),
             QStringList({"S001", "S002", "S003"}));
    QCOMPARE(grid(*f, 198, {8, 9, 12}), QStringList({"10.00", "1", "10.00"}));
    // Only the three new lines carry amounts: 10.00 + 8.00 + 12.50 = 30.50.
    QCOMPARE(f->edtSumMoney->text(), QString("30.50"));
    // Focus ends on the quantity column of the last filled line, ready for typing.
    QCOMPARE(f->strGrid->currentColumnIndex(), 9);
  }

  void oneChosenGoodsReplacesTheCurrentLine() {
    SalesFixture fx;
    auto f = fx.newBill();
    SalesFixture::chooseInto(*f, 1, "S001");
    SalesFixture::typeInCell(*f, 1, 9, "5");
    // Choosing onto a filled line replaces it entirely, so quantity 5 drops back to 1 and the
    // price becomes S005's 35.00.
    SalesFixture::chooseInto(*f, 1, "S005");
    QCOMPARE(grid(*f, 1, {1, 8, 9, 12}), QStringList({"S005", "35.00", "1", "35.00"}));
    QVERIFY(!f->strGrid->isFilled(2));
  }

  void typedCodeOpensTheChooserOnIt() {
    SalesFixture fx;
    auto f = fx.newBill();
    QString searched;
    ModalDriverGuard driver([&](QDialog& d) {
      auto& chooser = dynamic_cast<TfrmSelectSp&>(d);
      searched = chooser.shownCodes().join(",");
      chooser.setMarked(0, true);
      chooser.choose();
    });
    // Typing into the code cell opens the chooser already searched on that text, and only S005
    // matches it.
    SalesFixture::typeInCell(*f, 2, 1, "咖");
    QCOMPARE(searched, QString("S005"));
    QCOMPARE(grid(*f, 2, {1, 2, 8}), QStringList({"S005", "咖啡", "35.00"}));
    QCOMPARE(f->strGrid->currentLine(), 2);
    QCOMPARE(f->strGrid->currentColumnIndex(), 9);
  }

  // ---- save and audit ----
  void saveAndAudit_data() {
    QTest::addColumn<bool>("saveAndSh");
    QTest::addColumn<bool>("popPrint");
    QTest::addColumn<bool>("auditRight");
    QTest::addColumn<bool>("answer");  // to the audit question
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("audited");
    QTest::addColumn<bool>("printed");
    // Printing follows SavedPopPrint alone. With SaveAndSh on and the audit right, saving audits
    // without asking. Without the right, the bill is saved as a draft whatever the settings.
    QTest::newRow("SaveAndSh 1 with printing")
        << true << true << true << false << QStringList{kMsgSavedAndAudited} << true << true;
    QTest::newRow("asked, yes") << false << false << true << true
                                << QStringList{kMsgAskAudit, kMsgAudited} << true << false;
    QTest::newRow("asked, no, printing")
        << false << true << true << false << QStringList{kMsgAskAudit} << false << true;
    QTest::newRow("no audit right")
        << false << false << false << false << QStringList{kMsgSavedAsDraft} << false << false;
    QTest::newRow("no audit right, SaveAndSh 1")
        << true << false << false << false << QStringList{kMsgSavedAsDraft} << false << false;
  }
  void saveAndAudit() {
    QFETCH(bool, saveAndSh);
    QFETCH(bool, popPrint);
    QFETCH(bool, auditRight);
    QFETCH(bool, answer);
    QFETCH(QStringList, texts);
    QFETCH(bool, audited);
    QFETCH(bool, printed);
    SalesFixture fx;
    fx.dm().saveSetting("SaveAndSh", saveAndSh ? "1" : "0");
    fx.dm().saveSetting("SavedPopPrint", popPrint ? "1" : "0");
    // 李四 gets an mmSXCH/btnSh entry, which turns Audit off for him, the same way pageRights in
    // tst_querymodel turns off listed controls.
    if (!auditRight) {
      test::addOperator(fx.conn(), "0002", "李四", "pw");
      test::grantRights(fx.conn(), "0002", {"mmSXCH/btnSh"});
      fx.loginAs("李四", "pw");
    }
    auto f = fx.newBill();
    QCOMPARE(f->btnSH->isEnabled(), auditRight);
    // Printing shows the print dialog of the bill's templates.
    QStringList dialogs;
    // Every modal dialog opened during the save is recorded by object name, so the print dialog
    // can be counted.
    ModalDriverGuard driver([&](QDialog& d) { dialogs << d.objectName(); });
    int prints = 0;
    connect(f.get(), &TfrmBaseBillForm::printRequested, [&] { ++prints; });
    SalesFixture::chooseInto(*f, 1, "S001");
    SalesFixture::typeInCell(*f, 1, 9, "3");
    // An answer is queued only when the question will be asked, which needs the audit right with
    // SaveAndSh off.
    if (!saveAndSh && auditRight) fx.messages.answerQuestion(answer);
    f->btnSave->click();

    QCOMPARE(fx.messages.messageTexts(), texts);
    QVERIFY(fx.messages.unexpected().isEmpty());
    QCOMPARE(fx.messages.progressDepth(), 0);
    // The saving progress text appears, and every progress step is closed again.
    QVERIFY(fx.messages.progressTexts().contains(kMsgSaving));
    QCOMPARE(prints, printed ? 1 : 0);
    QCOMPARE(dialogs.count(QStringLiteral("TfrmBillReport")), printed ? 1 : 0);
    const QString code = f->edtCode->text();
    QCOMPARE(fx.header(code, "ISSH"), QString(audited ? "1" : "0"));
    QCOMPARE(fx.header(code, "OPERMAN"), fx.dm().CurUserName());
    // Auditing posts the three units, taking stock from 50 to 47. A save without audit leaves it
    // at 50.
    QCOMPARE(fx.stock("S001"), audited ? money("47") : money("50"));
    QCOMPARE(f->imgYes->isVisible(), audited);
    // After saving, the bill is read-only: Save and the grid are off, and Add is on.
    QVERIFY(!f->btnSave->isEnabled());
    QVERIFY(!f->strGrid->isEnabled());
    QVERIFY(f->btnAdd->isEnabled());
    // FisSh follows the operator's audit right, not whether this bill was audited.
    QCOMPARE(f->FisSh, auditRight);

    // New: an empty bill with a fresh code; Audit as at the save
    f->btnAdd->click();
    QVERIFY(f->btnSave->isEnabled() && f->strGrid->isEnabled() && !f->btnAdd->isEnabled());
    QCOMPARE(f->btnSH->isEnabled(), auditRight);
    QVERIFY(!f->strGrid->isFilled(1));
    QVERIFY(f->edtCode->text() != code);
    QVERIFY(f->imgNo->isVisible());
  }

  void auditFromTheFormAfterSaving() {
    SalesFixture fx;
    auto f = fx.newBill();
    // Audit on a bill that has not been saved is refused with a message, and nothing is posted.
    f->btnSH->click();
    QCOMPARE(fx.messages.messageTexts(), QStringList{kMsgNotSavedNoAudit});
    SalesFixture::chooseInto(*f, 1, "S001");
    save(fx, *f, false);
    fx.messages.clear();
    f->btnSH->click();
    QCOMPARE(fx.messages.messageTexts(), QStringList{kMsgAuditDone});
    QVERIFY(fx.messages.progressTexts().contains(kMsgAuditing));
    // The saved line has quantity 1, so auditing from the form takes stock from 50 to 49.
    QCOMPARE(fx.stock("S001"), money("49"));
    QVERIFY(!f->btnSH->isEnabled());
    QVERIFY(f->imgYes->isVisible());
    // the same bill audited again (another window): posted once
    auto again = fx.editBill(f->edtCode->text());
    // FIfsave is set by hand so that the second window passes the not-saved check and reaches the
    // audit itself.
    again->FIfsave = true;
    fx.messages.clear();
    again->AuditCommand();
    QCOMPARE(fx.messages.messageTexts(),
             QStringList({"提示：" + bills::kMsgAlreadyAudited, kMsgAuditFailed}));
    // The repeated audit fails with the already-audited text, and the stock is posted only once.
    QCOMPARE(fx.stock("S001"), money("49"));
  }

  void checksInTheirOrder_data() {
    QTest::addColumn<QStringList>("blank");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("chooser");
    // The handler and customer checks open their chooser dialogs; the warehouse and line checks
    // open none. With both handler and customer blank, only the handler is reported, so it is
    // checked first.
    QTest::newRow("handler") << QStringList{"handler"} << bills::kMsgHandlerBlank
                             << "qm::ui::TfrmSelectEmp";
    QTest::newRow("customer") << QStringList{"customer"} << bills::kMsgCustomerBlank
                              << "qm::ui::TfrmSelectCustom";
    QTest::newRow("handler before customer")
        << QStringList{"customer", "handler"} << bills::kMsgHandlerBlank << "qm::ui::TfrmSelectEmp";
    QTest::newRow("warehouse") << QStringList{"warehouse"} << bills::kMsgWarehouseBlank << "";
    QTest::newRow("quantity") << QStringList{"quantity"} << bills::kMsgLinesIncomplete << "";
    QTest::newRow("no line") << QStringList{"lines"} << bills::kMsgLinesIncomplete << "";
  }
  void checksInTheirOrder() {
    QFETCH(QStringList, blank);
    QFETCH(QString, warning);
    QFETCH(QString, chooser);
    SalesFixture fx;
    auto f = fx.newBill();
    SalesFixture::chooseInto(*f, 1, "S001");
    if (blank.contains("handler")) f->edtEmp->clear();
    if (blank.contains("customer")) f->edtCustom->clear();
    if (blank.contains("warehouse")) f->cbbStock->setWarehouse({});
    if (blank.contains("quantity")) f->strGrid->setCell(1, 9, "");
    if (blank.contains("lines")) f->strGrid->clearLines();
    QStringList choosers;
    // Records the class name of each modal dialog opened during the save.
    ModalDriverGuard driver([&](QDialog& d) { choosers << d.metaObject()->className(); });
    f->btnSave->click();
    QCOMPARE(fx.messages.messageTexts(), QStringList{warning});
    QCOMPARE(choosers, chooser.isEmpty() ? QStringList() : QStringList{chooser});
    // A failed check saves nothing and leaves Save enabled for another try.
    QCOMPARE(fx.bills(), 0);
    QVERIFY(f->btnSave->isEnabled());
  }

  void stockShortageIsAskedOnlyWithTheSetting_data() {
    QTest::addColumn<bool>("stockTip");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("saved");
    // Without iStockTip the shortage is never asked about and the bill is saved. With it, refusing
    // cancels the save.
    QTest::newRow("no setting: no question") << false << false << 1;
    QTest::newRow("asked, no") << true << false << 0;
    QTest::newRow("asked, yes") << true << true << 1;
  }
  void stockShortageIsAskedOnlyWithTheSetting() {
    QFETCH(bool, stockTip);
    QFETCH(bool, answer);
    QFETCH(int, saved);
    SalesFixture fx;
    fx.dm().saveSetting("iStockTip", stockTip ? "1" : "0");
    auto f = fx.newBill();
    SalesFixture::chooseInto(*f, 1, "S001");  // 50 in stock
    SalesFixture::typeInCell(*f, 1, 9, "60");
    SalesFixture::chooseInto(*f, 2, "S002");  // no stock row: never short
    SalesFixture::typeInCell(*f, 2, 9, "60");
    // Answers are used in order: the shortage question first, then the audit question, which comes
    // only if the bill is saved.
    if (stockTip) fx.messages.answerQuestion(answer);
    if (saved) fx.messages.answerQuestion(false);  // the audit question
    f->btnSave->click();
    const QString question = bills::stockShortageQuestion("S001");
    QCOMPARE(fx.messages.messageTexts().contains(question), stockTip);
    QCOMPARE(fx.bills(), std::int64_t(saved));
    QVERIFY(fx.messages.unexpected().isEmpty());
  }

  // ---- editing ----
  void deletingLineTwoOfFiveWhileEditing() {
    SalesFixture fx;
    QString code;
    {
      auto f = fx.newBill();
      for (int line = 1; line <= 5; ++line)
        SalesFixture::chooseInto(*f, line, QString("S00%1").arg(line));
      save(fx, *f);
      code = f->edtCode->text();
    }
    // Five goods at quantity 1: 10 + 8 + 12.5 + 2 + 35 = 67.5.
    QCOMPARE(fx.header(code, "BILLMONEY"), QString("67.5"));
    fx.messages.clear();

    auto f = fx.editBill(code);
    QCOMPARE(f->windowTitle(), QString("编辑销售送货单"));
    QCOMPARE(f->strGrid->cell(2, 1), QString("S002"));
    QCOMPARE(f->strGrid->cell(6, 0), QString("6"));  // numbered on after the last line
    f->strGrid->goTo(2, 3);
    fx.messages.answerQuestion(true);
    f->actDeleteLine->trigger();
    QCOMPARE(grid(*f, 1, {0}) + grid(*f, 2, {0}) + grid(*f, 3, {0}) + grid(*f, 4, {0}),
             QStringList({"1", "3", "4", "5"}));
    QCOMPARE(f->strGrid->cell(2, 1), QString("S003"));
    QCOMPARE(f->strGrid->lineCount(), 199);
    // 67.50 − 8.00 for the deleted S002 leaves 59.50.
    QCOMPARE(f->edtSumMoney->text(), QString("59.50"));
    // the stored line goes with the save, in its transaction: until then
    // the stored bill is whole, its totals and its lines agreeing
    const QString logged = QString("删除了单据编码为【%1】关联的明细表序号为【2】的数据").arg(code);
    QCOMPARE(fx.storedLines(code).size(), size_t(5));
    QCOMPARE(fx.header(code, "BILLMONEY"), QString("67.5"));

    // closing saves without asking
    fx.messages.answerQuestion(false);  // audit now? no
    f->close();
    // Closing asks nothing about saving. The only questions are the delete confirmation from
    // before and the audit question.
    QCOMPARE(fx.messages.messageTexts(), QStringList({kMsgAskDeleteLine, kMsgAskAudit}));
    QVERIFY(!f->isVisible());
    const auto lines = fx.storedLines(code);
    QCOMPARE(lines.size(), size_t(4));
    QCOMPARE(lines[1].sh, 3);
    QCOMPARE(fx.header(code, "BILLMONEY"), QString("59.5"));
    QCOMPARE(test::countRows(fx.conn(), "SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD04=?", {logged}),
             1);
  }

  // Blanking a stored line's goods code and saving removes that line: the
  // audit from the list then posts only the lines the operator kept.
  void blankedLineIsNotStoredAfterAnEdit() {
    SalesFixture fx;
    QString code;
    {
      auto f = fx.newBill();
      SalesFixture::chooseInto(*f, 1, "S001");
      SalesFixture::chooseInto(*f, 2, "S002");
      save(fx, *f);
      code = f->edtCode->text();
    }
    fx.messages.clear();
    auto f = fx.editBill(code);
    f->strGrid->goTo(2, 1);
    for (int c = 1; c <= 13; ++c) f->strGrid->setCell(2, c, QString());
    f->recalculate();
    save(fx, *f);
    QCOMPARE(fx.storedLines(code).size(), size_t(1));
    QCOMPARE(fx.header(code, "BILLMONEY"), QString("10"));
    // Auditing through the service posts only S001: its stock goes from 50 to 49, and S002 gets no
    // stock row.
    QVERIFY(bills::AuditBill(fx.conn(), bills::BillKind::XS, code, bills::BillContext{"admin", {}})
                .ok());
    QCOMPARE(fx.stock("S001"), money("49"));
    QCOMPARE(fx.stock("S002"), Money());
  }

  // An amount past the range is marked and refused, never kept stale: 1e12
  // × 100 fits, × 1000 does not.
  void amountPastTheRangeIsMarkedAndRefused() {
    SalesFixture fx;
    auto f = fx.newBill();
    SalesFixture::chooseInto(*f, 1, "S001");
    SalesFixture::typeInCell(*f, 1, 8, "1000000000000");
    SalesFixture::typeInCell(*f, 1, 9, "100");
    // 1e12 × 100 = 1e14 still fits and shows with two decimals.
    QCOMPARE(f->strGrid->cell(1, 12), QString("100000000000000.00"));
    QVERIFY(f->strGrid->cellFault(1, 12).isEmpty());
    // × 1000 gives 1e15, which is past the range, so the amount cell is marked.
    SalesFixture::typeInCell(*f, 1, 9, "1000");
    QCOMPARE(f->strGrid->cellFault(1, 12), QString("第1行：金额超出范围。"));
    fx.messages.clear();
    save(fx, *f);
    // Saving reports the marked cell, stores no bill and puts the cursor on that cell.
    QCOMPARE(fx.messages.messageTexts(), QStringList({"第1行：金额超出范围。"}));
    QCOMPARE(fx.bills(), std::int64_t(0));
    QCOMPARE(f->strGrid->currentLine(), 1);
    QCOMPARE(f->strGrid->currentColumnIndex(), 12);
    // a number typed beyond the range is no 0: it is marked too
    SalesFixture::typeInCell(*f, 1, 9, "99999999999999999");
    // A quantity past the range is marked as out of range, not taken as 0.
    QCOMPARE(f->strGrid->cellFault(1, 9), QString("第1行：数量超出范围。"));
    // "1-2" is not a number and gets its own mark.
    SalesFixture::typeInCell(*f, 1, 9, "1-2");
    QCOMPARE(f->strGrid->cellFault(1, 9), QString("第1行：数量不是有效的数字。"));
    // Quantity 3 gives 3e12, which fits, so both marks clear and the save goes through.
    SalesFixture::typeInCell(*f, 1, 9, "3");
    QVERIFY(f->strGrid->cellFault(1, 9).isEmpty());
    QVERIFY(f->strGrid->cellFault(1, 12).isEmpty());
    fx.messages.clear();
    save(fx, *f);
    QCOMPARE(fx.bills(), std::int64_t(1));
  }

  // The header's amounts take digits and a point only.
  void digitsOnlyFieldsRefuseASign() {
    SalesFixture fx;
    auto f = fx.newBill();
    for (QLineEdit* box : {f->edtWLMoney, f->edtYhMoney, f->edtJK}) {
      box->clear();
      // The minus sign is refused as it is typed, leaving "1.5".
      SalesFixture::typeInto(box, "-1.5");
      QCOMPARE(box->text(), QString("1.5"));
    }
  }

  // The line numbers stay in place when the grid scrolls sideways, and no
  // cell of theirs can be chosen.
  void lineNumbersStayInPlace() {
    SalesFixture fx;
    auto f = fx.newBill();
    // A 500×500 window is too narrow for every column, so going to column 13 must scroll sideways.
    f->resize(500, 500);
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    BillLineGrid* g = f->strGrid;
    QTableView* numbers = g->lineNumberView();
    QVERIFY(numbers && numbers->isVisible());
    g->goTo(1, 13);
    QVERIFY(g->horizontalScrollBar()->value() > 0);
    // The line-number view stays at the grid's left edge, as wide as column 0, while the cells
    // scroll.
    QCOMPARE(numbers->geometry().left(), g->frameWidth());
    QCOMPARE(numbers->width(), g->columnWidth(0));
    QCOMPARE(numbers->model()->index(0, 0).data().toString(), QString("1"));
    // the arrow keys stop at column 1, a click on the numbers changes nothing
    g->goTo(1, 1);
    g->setFocus();
    // Left from column 1 does not reach the number column.
    QTest::keyClick(g, Qt::Key_Left);
    QCOMPARE(g->currentColumnIndex(), 1);
    QVERIFY(!(g->item(0, 0)->flags() & Qt::ItemIsSelectable));
    // A click on the numbers leaves the current column as it was.
    QTest::mouseClick(numbers->viewport(), Qt::LeftButton, {}, QPoint(5, 40));
    QCOMPARE(g->currentColumnIndex(), 1);
    // a cell scrolled to shows beside the numbers, not under them
    g->goTo(1, 13);
    g->goTo(1, 1);
    // After scrolling back, column 1 starts at or to the right of column 0's width, so no cell
    // hides under the numbers.
    QVERIFY(g->visualRect(g->model()->index(0, 1)).left() >= g->columnWidth(0));
  }

  void closingAnEditedBillAsks_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes: saved") << true;
    QTest::newRow("no: left as it was") << false;
  }
  void closingAnEditedBillAsks() {
    QFETCH(bool, answer);
    SalesFixture fx;
    QString code;
    {
      auto f = fx.newBill();
      SalesFixture::chooseInto(*f, 1, "S001");
      save(fx, *f);
      code = f->edtCode->text();
    }
    fx.messages.clear();
    auto f = fx.editBill(code);
    SalesFixture::typeInCell(*f, 1, 9, "4");
    // The first answer goes to the save-on-close question. On yes, the audit question follows and
    // is answered no.
    fx.messages.answerQuestion(answer);
    if (answer) fx.messages.answerQuestion(false);
    f->close();
    QCOMPARE(fx.messages.messageTexts().first(), kMsgAskSaveOnClose);
    QVERIFY(!f->isVisible());
    // Saved, the quantity is the edited 4; otherwise it stays at the original 1.
    QCOMPARE(fx.storedLines(code).at(0).qty, answer ? money("4") : money("1"));
  }

  void viewingShowsTheStamp() {
    SalesFixture fx;
    QString code;
    {
      auto f = fx.newBill();
      SalesFixture::chooseInto(*f, 1, "S001");
      // The bill is saved and audited, so viewing it must show the audited stamp.
      save(fx, *f, true);
      code = f->edtCode->text();
    }
    auto f = std::make_unique<TfrmSXCHBill>(fx.dm());
    // setShowModal(false) lets ViewRecord return, so the test can inspect the form afterwards.
    f->setShowModal(false);
    f->ViewRecord(code);
    QCOMPARE(f->windowTitle(), QString("查看销售送货单"));
    QVERIFY(f->imgYes->isVisible() && !f->imgNo->isVisible());
    QVERIFY(!f->btnSave->isEnabled() && !f->btnSH->isEnabled() && !f->btnAdd->isEnabled());
    QVERIFY(!f->strGrid->goodsButton()->isVisible());
    QVERIFY(!f->actDeleteLine->isEnabled() && !f->actClearGrid->isEnabled());
    // The customer box shows code and name joined by ")".
    QCOMPARE(f->edtCustom->text(), QString("K001)长城商贸"));
    QCOMPARE(f->strGrid->cell(1, 1), QString("S001"));
  }

  // ---- the sales delivery list ----
  void salesListOpensTheBillForm() {
    SalesFixture fx;
    TfrmMain main(mainContextOf(fx.dm()), PageRegistry());
    auto page = std::make_unique<TfrmSXCH>(
        PageEnv{main, main.context(), data::findMenuItem(QStringLiteral("mmSXCH"))});
    page->resize(1200, 700);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    QVERIFY(page->DBGridMain->isEmpty());

    QString saved;
    {
      // The bill form opens modally from btnAdd. The guard fills and saves it from inside, and
      // makes it the active window first so that typed keys reach it.
      ModalDriverGuard driver([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmSXCHBill&>(d);
        QApplication::setActiveWindow(&f);
        QCOMPARE(f.windowTitle(), QString("新建销售送货单"));
        f.edtCustom->setValue("K001", "长城商贸");
        SalesFixture::chooseInto(f, 1, "S001");
        SalesFixture::typeInCell(f, 1, 9, "2");
        fx.messages.answerQuestion(false);
        f.btnSave->click();
        saved = f.edtCode->text();
      });
      page->btnAdd->click();
    }
    // After the form closes, the list holds the new bill as the current row, with its one detail
    // line.
    QCOMPARE(page->DBGridMain->loadedRows(), 1);
    QCOMPARE(page->DBGridMain->currentText("BILLCODE"), saved);
    QCOMPARE(page->DBGridDetail->loadedRows(), 1);
    QCOMPARE(page->DBGridDetail->text(0, "SPCODE"), QString("S001"));

    fx.messages.clear();
    page->btnSh->click();
    QCOMPARE(fx.messages.messageTexts(), QStringList{"审核成功"});
    // Auditing from the list posts quantity 2, taking stock from 50 to 48. Undoing the audit
    // brings it back to 50.
    QCOMPARE(fx.stock("S001"), money("48"));
    QCOMPARE(fx.header(saved, "ISOVER"), QString("0"));
    // An audited bill cannot be opened for editing from the list.
    page->btnMod->click();
    QCOMPARE(fx.messages.messageTexts().last(), bills::kMsgEditAudited);
    page->btnNoSh->click();
    QCOMPARE(fx.messages.messageTexts().last(), QString("去审成功。"));
    QCOMPARE(fx.stock("S001"), money("50"));

    QString viewed;
    {
      // Viewing opens the bill form in view mode, and only its title is recorded.
      ModalDriverGuard driver([&](QDialog& d) { viewed = d.windowTitle(); });
      page->btnView->click();
    }
    QCOMPARE(viewed, QString("查看销售送货单"));
    // Deletion is confirmed, and it leaves no bills and an empty list.
    fx.messages.answerQuestion(true);
    page->btnDel->click();
    QCOMPARE(fx.bills(), 0);
    QVERIFY(page->DBGridMain->isEmpty());
  }

  // A picture of a filled bill under <build>/screenshots, to look at.
  void screenshotOfAFilledBill() {
    SalesFixture fx;
    auto f = fx.newBill();
    f->edtAddr->setText("上海市浦东新区世纪大道100号");
    f->edtPhone->setText("021-58881234");
    f->edtMan->setText("王经理");
    f->edtNote->setText("周五前送到门店");
    const char* codes[] = {"S001", "S002", "S003", "S004", "S005"};
    const char* qtys[] = {"24", "12", "6", "48", "2"};
    for (int i = 0; i < 5; ++i) {
      SalesFixture::chooseInto(*f, i + 1, codes[i]);
      SalesFixture::typeInCell(*f, i + 1, 9, qtys[i]);
    }
    SalesFixture::typeInCell(*f, 3, 10, "0.9");
    SalesFixture::typeInto(f->edtYhMoney, "10");
    f->strGrid->goTo(6, 1);
    // Pictures go under QUILLMAR_BINARY_DIR when it is set, and under the current directory
    // otherwise.
    const QString dir =
        qEnvironmentVariable("QUILLMAR_BINARY_DIR", QDir::currentPath()) + "/screenshots";
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    QVERIFY(f->grab().save(dir + "/sales-bill.png"));
    save(fx, *f, true);
    QVERIFY(f->imgYes->isVisible());
    QVERIFY(f->grab().save(dir + "/sales-bill-audited.png"));
    // 24 × 10.00 + 12 × 8.00 + 6 × 11.25 (12.50 at 0.9) + 48 × 2.00 + 2 × 35.00 = 569.50, less the
    // 10 whole-bill discount, gives 559.50.
    QCOMPARE(f->edtYsMoney->text(), QString("559.50"));
    QCOMPARE(fx.stock("S004"), -money("48"));  // first posting makes the stock row
  }
};

QTEST_MAIN(TestSalesBill)
#include "tst_salesbill.moc"
