// The receipt and payment forms, the open-bill chooser and the two list
// pages on a real account set, driven as an operator drives them: choose
// the unit, the account and the open bills, type this time's amount, save,
// audit; every test checks what the screen shows and what reached the
// database.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include "app/Application.h"
#include "app/MainContext.h"
#include "app/MainWindow.h"
#include "app/PageArea.h"
#include "app/PageRegistry.h"
#include "bills/BillLineGrid.h"
#include "bills/WarehouseBox.h"
#include "engine/data/MenuCatalogue.h"
#include "engine/data/Tdm.h"
#include "engine/finance/MoneyBillService.h"
#include "engine/finance/MoneyPosting.h"
#include "finance/MoneyBillForm.h"
#include "finance/MoneyBillListPage.h"
#include "finance/SelectBill.h"
#include "forms/base/DataGrid.h"
#include "forms/base/InputDialogs.h"
#include "forms/base/LookupField.h"
#include "masterdata/UnitChooser.h"
#include "support/DataFixtures.h"
#include "support/MoneyFixtures.h"
#include "support/TestDataModule.h"
#include "ui/MessageRecorder.h"

using namespace qm;
using namespace qm::ui;
using Col = TfrmMoneyBillForm::Column;

namespace {

// Shorthand that builds a Money from its text form, so expected amounts read as written, e.g.
// m("100").
Money m(const QString& t) { return Money::fromText(t); }

// One account set per test. The constructor seeds an employee, two units, two accounts, K001's
// opening balances and four business bills: three for K001 and one for G001. It then logs in and
// stores the default employee that new forms show.
struct MoneyFixture {
  test::TestDataModule tdm;
  MessageRecorder messages;
  // Declared after messages, so it is built after the recorder it takes and destroyed before it.
  MessageRecorderGuard guard{messages};

  db::Connection& conn() { return tdm.dm().fdCon(); }
  data::Tdm& dm() { return tdm.dm(); }

  // The amounts traced in the tests come from here. XS…00001 is 300 with 20 in the next column,
  // leaving 280 open as the grid later shows. XT…00001 is a return of 50, XS…00002 is 120, and
  // JH…00001 is G001's 800.
  MoneyFixture() {
    test::addEmployee(conn(), "E001", "张三");
    test::addCustomer(conn(), "K001", "长城商贸");
    test::addCustomer(conn(), "G001", "华东供货");
    test::addBank(conn(), "01", "现金");
    test::addBank(conn(), "02", "工商银行");
    test::setUnitBalances(conn(), "K001", "500", "0");
    test::addBusinessBill(conn(), "XS.20990101-00001", "XS", "K001", "300", "20");
    test::addBusinessBill(conn(), "XT.20990101-00001", "XT", "K001", "50");
    test::addBusinessBill(conn(), "XS.20990101-00002", "XS", "K001", "120");
    test::addBusinessBill(conn(), "JH.20990101-00001", "JH", "G001", "800");
    // A failed login records a test failure and leaves the constructor early.
    QVERIFY(dm().login("admin", QString()));
    dm().saveSetting("DefaultEmp", "张三");
  }

  template <class Form>
  std::unique_ptr<Form> newForm() {
    auto f = std::make_unique<Form>(dm());
    f->setShowModal(false);
    f->AddRecord();
    QApplication::setActiveWindow(f.get());
    return f;
  }

  // The unit chosen through its chooser, as the operator picks it.
  void chooseUnit(TfrmMoneyBillForm& f, const QString& code) {
    // The driver must be in place before the click below opens the chooser modally. It searches
    // for the code, takes the first row and confirms, so the code must match at least one row.
    ModalDriverGuard driver([&](QDialog& d) {
      auto* c = dynamic_cast<TfrmSelectCustom*>(&d);
      QVERIFY(c);
      c->search(code);
      c->selectRow(0);
      c->choose();
    });
    f.edtCustom->button()->click();
  }

  void chooseAccount(TfrmMoneyBillForm& f, const QString& text) {
    // The popup is opened and closed as an operator would before findText looks up the entry;
    // findText gives -1 for text not listed, and setCurrentIndex(-1) leaves nothing chosen.
    f.cbbBank->showPopup();
    f.cbbBank->hidePopup();
    f.cbbBank->setCurrentIndex(f.cbbBank->findText(text));
  }

  // Open bills chosen in the chooser: the rows whose codes are given are
  // checked and "选择" pressed.
  QStringList chooseBills(TfrmMoneyBillForm& f, const QStringList& codes) {
    // Collects every code the chooser listed, checked or not, so callers can assert which bills
    // were withheld.
    QStringList offered;
    ModalDriverGuard driver([&](QDialog& d) {
      auto* c = dynamic_cast<TfrmSelectBill*>(&d);
      QVERIFY(c);
      QCOMPARE(c->windowTitle(), QString("单据选择（双击选择）"));
      // Only rows up to loadedRows() are visited.
      for (int row = 0; row < c->DBGrid1->loadedRows(); ++row) {
        const QString code = c->DBGrid1->text(row, "BILLCODE");
        offered << code;
        if (codes.contains(code)) c->DBGrid1->setRowChecked(row, true);
      }
      c->btnSelect->click();
    });
    // The chooser is opened from the grid's button, so callers first move to the line where the
    // chosen bills should start.
    f.strGrid->goodsButton()->click();
    return offered;
  }

  // Both readers go to the database in a transaction of their own, so they report what was stored,
  // not what the screen shows.
  finance::SettledState settled(const QString& code) {
    return db::inTransaction(
        conn(), [&](db::Transaction& tx) { return finance::readSettledState(tx, code); });
  }
  Money bank(const QString& code) {
    return db::inTransaction(
        conn(), [&](db::Transaction& tx) { return finance::readAccountMovements(tx, code); });
  }
};

// The nine visible columns of a grid line, from column 1 in order; lines are numbered from 1 as
// well.
QStringList cells(const TfrmMoneyBillForm& f, int line) {
  QStringList out;
  for (int c = 1; c <= 9; ++c) out << f.strGrid->cell(line, c);
  return out;
}

// The first key opens the cell editor, which then holds focus; the rest goes to that editor and
// Return commits. Each character passes through toLatin1, so only Latin-1 text can be typed this
// way.
void typeInCell(TfrmMoneyBillForm& f, int line, int column, const QString& text) {
  BillLineGrid* g = f.strGrid;
  g->setFocus();
  g->goTo(line, column);
  QTest::keyClick(g, text.at(0).toLatin1());
  QWidget* editor = QApplication::focusWidget();
  QVERIFY2(editor && editor != g, "the cell editor did not open");
  for (QChar c : text.mid(1)) QTest::keyClick(editor, c.toLatin1());
  QTest::keyClick(editor, Qt::Key_Return);
}

// Under QUILLMAR_BINARY_DIR when set, else the working directory; mkpath creates the folder if
// absent.
QString shotDir() {
  const QString dir =
      qEnvironmentVariable("QUILLMAR_BINARY_DIR", QDir::currentPath()) + "/screenshots";
  QDir().mkpath(dir);
  return dir;
}

}  // namespace

class TestMoneyBillForm : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { setupApplication(*qApp); }

  // Choose the customer, the account and two open bills (a sale and a
  // return), settle part of the sale, save, audit.
  void receiptEndToEnd() {
    MoneyFixture fx;
    auto f = fx.newForm<TfrmSXSKBill>();
    QCOMPARE(f->windowTitle(), QString("新建销售收款单"));
    QVERIFY(f->edtCode->text().startsWith("SK." + QDate::currentDate().toString("yyyyMMdd")));
    QCOMPARE(f->edtEmp->text(), QString("张三"));
    QCOMPARE(f->edtSumMoney->text(), QString("0"));
    QCOMPARE(f->strGrid->title(8), QString("本次收款"));

    // Bills before a customer: refused.
    f->strGrid->goodsButton()->click();
    // Before a customer is chosen, the bill button only warns and opens no chooser.
    QCOMPARE(fx.messages.messageTexts().last(), QString("请选择本次收款的客户。"));

    fx.chooseUnit(*f, "K001");
    QCOMPARE(f->edtCustom->text(), QString("K001)长城商贸"));
    // 500.00 is the opening balance the fixture set for K001.
    QCOMPARE(f->edtYsMoney->text(), QString("500.00"));
    fx.chooseAccount(*f, "02)工商银行");
    QCOMPARE(f->cbbBank->currentText(), QString("02)工商银行"));

    f->strGrid->goTo(1, Col::colCode);
    const QStringList offered = fx.chooseBills(*f, {"XS.20990101-00001", "XT.20990101-00001"});
    // Only the chosen customer's bills are offered; JH…00001 belongs to G001.
    QVERIFY(!offered.contains("JH.20990101-00001"));  // another unit's purchase
    QCOMPARE(cells(*f, 1), (QStringList{"XS.20990101-00001", "销售送货单", "300.00", "20.00",
                                        "280.00", "0.00", "280.00", "280.00", ""}));
    QCOMPARE(cells(*f, 2), (QStringList{"XT.20990101-00001", "销售退货单", "-50.00", "0.00",
                                        "-50.00", "0.00", "-50.00", "-50.00", ""}));
    // 230.00 = 280.00 + (-50.00): the sum is this time's amounts over all lines, the return
    // counted negative.
    QCOMPARE(f->edtSumMoney->text(), QString("230.00"));

    typeInCell(*f, 1, Col::colAmount, "100");
    QCOMPARE(f->strGrid->cell(1, Col::colAmount), QString("100.00"));
    QCOMPARE(f->edtSumMoney->text(), QString("50.00"));

    // Pre-answers yes to the question the save asks, so the bill is audited as well.
    fx.messages.answerQuestion(true);  // audit at once
    f->btnSave->click();
    QVERIFY2(fx.messages.messageTexts().contains("单据信息已审核入账成功。"),
             qPrintable(fx.messages.log().join("\n")));
    const QString code = f->edtCode->text();
    // The sale is settled 100 of 280 and stays open; the return is settled in full, stored as 50;
    // the account gains 100 - 50 = 50.
    QCOMPARE(fx.settled("XS.20990101-00001").getedMoney, m("100"));
    QVERIFY(!fx.settled("XS.20990101-00001").isOver);
    QCOMPARE(fx.settled("XT.20990101-00001").getedMoney, m("50"));
    QCOMPARE(fx.bank("02"), m("50"));
    // One detail row per filled line.
    QCOMPARE(
        test::countRows(fx.conn(), "SELECT COUNT(*) FROM SKFKBILL_2 WHERE BILLCODE = ?", {code}),
        2);
    // After the audit neither save nor audit can be pressed again.
    QVERIFY(!f->btnSave->isEnabled());
    QVERIFY(!f->btnSH->isEnabled());
    f->resize(1100, 640);
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    QVERIFY(f->grab().save(shotDir() + "/receipt-form.png"));

    // The rest of the sale is offered again, preset with the rest.
    auto second = fx.newForm<TfrmSXSKBill>();
    fx.chooseUnit(*second, "K001");
    second->strGrid->goTo(1, Col::colCode);
    fx.chooseBills(*second, {"XS.20990101-00001"});
    // A second receipt presets 280 - 100 = 180 as this time's amount and shows the 100 already
    // settled.
    QCOMPARE(second->strGrid->cell(1, Col::colAmount), QString("180.00"));
    QCOMPARE(second->strGrid->cell(1, Col::colGeted), QString("100.00"));
  }

  // Placing chosen bills: one onto its own line again is accepted; one
  // that another line holds is refused with its code; more bills than free
  // lines fill what is free and report the truncation.
  void placingChosenBills() {
    MoneyFixture fx;
    auto f = fx.newForm<TfrmSXSKBill>();
    f->edtCustom->setValue("K001", "长城商贸");
    finance::OpenBill a{
        "XS.1", QDate::currentDate(), "张三", "K001", "长城商贸", m("10"), m("0"), m("10"), m("0"),
        m("10")};
    finance::OpenBill b = a;
    b.billCode = "XS.2";
    f->strGrid->goTo(1, Col::colCode);
    // placeBills returns how many bills it placed.
    QCOMPARE(f->placeBills({a}), 1);
    f->strGrid->goTo(1, Col::colCode);
    // The same bill placed onto the line already holding it counts as placed.
    QCOMPARE(f->placeBills({a}), 1);  // its own line
    f->strGrid->goTo(2, Col::colCode);
    // On any other line the same bill is refused with its code, and that line stays empty.
    QCOMPARE(f->placeBills({a}), 0);
    QCOMPARE(fx.messages.messageTexts().last(),
             QString("表格中已存在相同业务单据信息，请重新选择。单号：XS.1"));
    QVERIFY(f->strGrid->cell(2, Col::colCode).isEmpty());

    // Fill all but one line, then choose two bills.
    for (int line = 2; line < f->strGrid->lineCount(); ++line)
      f->strGrid->setCell(line, Col::colCode, "YS.filled" + QString::number(line));
    finance::OpenBill c = a;
    c.billCode = "XS.3";
    // Of b and c only b fits; it lands on the last line, c is dropped and the truncation message
    // follows.
    QCOMPARE(f->placeBills({b, c}), 1);
    QCOMPARE(f->strGrid->cell(f->strGrid->lineCount(), Col::colCode), QString("XS.2"));
    QCOMPARE(fx.messages.messageTexts().last(), kMsgTooManyBills);
  }

  // The checks in their order, as warnings; nothing saved.
  void checksBeforeSaving() {
    // The checks run in this order: account, customer, complete lines, advance balance; each stops
    // the save at its warning.
    MoneyFixture fx;
    auto f = fx.newForm<TfrmSXSKBill>();
    f->btnSave->click();
    QCOMPARE(fx.messages.messageTexts().last(), QString("请选择结算帐户。"));
    fx.chooseAccount(*f, "01)现金");
    f->btnSave->click();
    QCOMPARE(fx.messages.messageTexts().last(), QString("请选择待收款的客户。"));
    fx.chooseUnit(*f, "K001");
    f->btnSave->click();
    QCOMPARE(fx.messages.messageTexts().last(), QString("表格中的业务单据信息填写不完整。"));
    f->strGrid->goTo(1, Col::colCode);
    fx.chooseBills(*f, {"XS.20990101-00002"});
    f->chkYsYf->setChecked(true);
    // With advance settlement ticked, 501 exceeds K001's advance balance of 500.
    typeInCell(*f, 1, Col::colAmount, "501");
    f->btnSave->click();
    QCOMPARE(fx.messages.messageTexts().last(),
             QString("客户预收款余额不足结算本次单据，请取消使用预收款结算。"));
    // No bill row is stored after any of the refusals.
    QCOMPARE(test::countRows(fx.conn(), "SELECT COUNT(*) FROM SKFKBILL"), 0);
  }

  // The payment form mirrors the receipt form: supplier, purchase bills,
  // money out of the account.
  void paymentEndToEnd() {
    MoneyFixture fx;
    // The payment form uses the same widgets and columns, with supplier captions.
    auto f = fx.newForm<TfrmJHFKBill>();
    QCOMPARE(f->windowTitle(), QString("新建采购付款单"));
    QCOMPARE(f->strGrid->title(8), QString("本次付款"));
    QCOMPARE(f->chkYsYf->text(), QString("预付款余额结算"));
    fx.chooseUnit(*f, "G001");
    fx.chooseAccount(*f, "01)现金");
    f->strGrid->goTo(1, Col::colCode);
    fx.chooseBills(*f, {"JH.20990101-00001"});
    // 800.00 is the single purchase bill's open amount.
    QCOMPARE(f->edtSumMoney->text(), QString("800.00"));
    fx.messages.answerQuestion(true);
    f->btnSave->click();
    QVERIFY2(fx.messages.messageTexts().contains("单据信息已审核入账成功。"),
             qPrintable(fx.messages.log().join("\n")));
    QVERIFY(fx.settled("JH.20990101-00001").isOver);
    // A payment takes money out: account 01 moves by -800 and the bill is fully settled.
    QCOMPARE(fx.bank("01"), m("-800"));
  }

  // The menu items open the two list pages.
  void menuOpensTheLists() {
    MoneyFixture fx;
    // The standard registry gives the menu actions their pages.
    TfrmMain main(mainContextOf(fx.dm()), PageRegistry::standard());
    for (const char* name : {"mmSXSK", "mmJHFK"}) {
      QVERIFY2(main.menuAction(name)->isEnabled(), name);
      main.menuAction(name)->trigger();
    }
    // The home tab stays first; each trigger adds one tab in the order fired.
    QCOMPARE(main.pageArea()->tabCaptions(),
             QStringList({"软件首页", "销售收款单管理", "采购付款单管理"}));
  }

  // The list page: the saved receipt with its lines; audit and reverse
  // audit from the list move the money and back.
  void receiptListAuditsAndReverses() {
    MoneyFixture fx;
    // A receipt for K001 on account 01 naming XS…00002, with no amount given.
    finance::MoneyBill b = test::moneyBill(fx.conn(), finance::MoneyBillKind::SK, "K001", "01",
                                           {{"XS.20990101-00002", ""}});
    // Saved without audit, as the first ConfirRecord below bears out.
    finance::CheckAndSaveMoneyBill(fx.conn(), b, {"管理员", {}}, false);
    // An empty registry; the list page is built directly below.
    TfrmMain main(mainContextOf(fx.dm()), PageRegistry());
    TfrmSXSK page(PageEnv{main, main.context(), data::findMenuItem(QStringLiteral("mmSXSK"))});
    page.resize(1200, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.windowTitle(), QString("销售收款单管理"));
    QCOMPARE(page.DBGridMain->loadedRows(), 1);
    QCOMPARE(page.DBGridMain->columnTitle("BILLMONEY"), QString("收款金额"));
    QCOMPARE(page.DBGridDetail->loadedRows(), 1);
    QCOMPARE(page.DBGridDetail->text(0, "BUSBILLCODE"), QString("XS.20990101-00002"));

    page.ConfirRecord();
    QCOMPARE(fx.messages.messageTexts().last(), QString("审核成功"));
    // 120 enters account 01, XS…00002's whole amount, and the bill is closed.
    QCOMPARE(fx.bank("01"), m("120"));
    QVERIFY(fx.settled("XS.20990101-00002").isOver);
    // A second audit is refused, and so is deleting while audited.
    page.ConfirRecord();
    QCOMPARE(fx.messages.messageTexts().last(), QString("单据已经处于审核状态，不需执行此操作。"));
    page.DelRecord();
    QCOMPARE(fx.messages.messageTexts().last(),
             QString("单据已审核不能删除，请点击去审后再删除。"));
    page.CancelRecord();
    QCOMPARE(fx.messages.messageTexts().last(), QString("去审成功。"));
    // Reversing takes the 120 back out and reopens the bill.
    QCOMPARE(fx.bank("01"), Money());
    QVERIFY(!fx.settled("XS.20990101-00002").isOver);
    QVERIFY(page.grab().save(shotDir() + "/receipt-list.png"));
    // Delete asks first; answered yes, the bill is gone.
    fx.messages.answerQuestion(true);
    page.DelRecord();
    QCOMPARE(test::countRows(fx.conn(), "SELECT COUNT(*) FROM SKFKBILL"), 0);
  }
};

QTEST_MAIN(TestMoneyBillForm)
#include "tst_moneybillform.moc"
