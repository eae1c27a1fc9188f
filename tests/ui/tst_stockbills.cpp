// The purchase receipt, the sales and purchase returns and the other
// stock-in and stock-out, each driven as an operator drives it from its
// list page in the main window: a new bill with goods by chooser, by typed
// code and by scan, saved and audited in the form; un-audited from the
// list; edited with a line removed; audited from the list; un-audit refused
// while money is booked against it; deleted. After each step the stock, its
// average cost and the audit flag are read back from the database.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include "SalesBillFixture.h"
#include "app/Application.h"
#include "app/MainContext.h"
#include "app/MainWindow.h"
#include "bills/BillListPage.h"
#include "engine/bills/BillKinds.h"
#include "engine/bills/BillLists.h"
#include "engine/bills/BillService.h"
#include "forms/base/DataGrid.h"
#include "forms/base/InputDialogs.h"
#include "masterdata/GoodsChooser.h"

using namespace qm;
using namespace qm::ui;
using bills::BillKind;
using test::money;
using test::SalesFixture;

// Registers BillKind with Qt's meta-type system so QTest::addColumn<BillKind> and QFETCH can carry
// it through the data table.
Q_DECLARE_METATYPE(qm::bills::BillKind)

namespace {

// Written into S003's SPSN at the start of billFromItsList, so a scan of this text into the form's
// edtSN has to resolve to S003.
const QString kScanned = QStringLiteral("6900000000033");  // S003's barcode

// Finds a child widget by object name; on a miss it logs the name with qWarning and returns null,
// so the failing lookup shows in the test output.
template <class T>
T* child(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(QString::fromLatin1(name));
  if (!c) qWarning("no child %s", name);
  return c;
}

// Opens its own transaction on the fixture connection, so each check reads what the page and form
// operations have already written.
bills::StockLevel stockOf(SalesFixture& fx, const QString& spCode) {
  db::Transaction tx(fx.conn());
  return bills::readStock(tx, test::kShop, spCode);
}

// Returns "1" or "0" as text from ISSH in the header table of the kind; after the bill is deleted
// the test expects an empty string, because no row is left.
QString auditFlag(SalesFixture& fx, BillKind kind, const QString& code) {
  const auto& info = bills::billKindInfo(kind);
  db::Transaction tx(fx.conn());
  const db::Value v =
      tx.scalar(QStringLiteral("SELECT CASE WHEN ISSH THEN 1 ELSE 0 END FROM ") +
                    QString::fromLatin1(info.headerTable) + QStringLiteral(" WHERE BILLCODE=?"),
                {code});
  return db::valueToText(v);
}

// Lists the goods codes of the bill's stored lines in SH order, trimmed so they compare equal to
// plain codes such as "S001".
QStringList storedCodes(SalesFixture& fx, BillKind kind, const QString& code) {
  const auto& info = bills::billKindInfo(kind);
  QStringList codes;
  db::Transaction tx(fx.conn());
  auto st = tx.prepare(QStringLiteral("SELECT SPCODE FROM ") +
                       QString::fromLatin1(info.lineTable) +
                       QStringLiteral(" WHERE BILLCODE=? ORDER BY SH"));
  st.bind(0, code).execute();
  while (st.next()) codes << st.text(0).trimmed();
  return codes;
}

// Answers the goods chooser: the goods `pick` (or the first shown).
struct ChooserAnswer {
  // An empty pick means row 0; the form driver sets it before each chooser opens, because the
  // chooser reads it only when it is shown.
  QString pick;
  void operator()(TfrmSelectSp& chooser) const {
    const QStringList shown = chooser.shownCodes();
    // indexOf gives -1 when the goods are not offered; QVERIFY2 then fails and returns before any
    // row is marked.
    const int row = pick.isEmpty() ? 0 : static_cast<int>(shown.indexOf(pick));
    QVERIFY2(row >= 0, qPrintable("not offered: " + pick));
    chooser.setMarked(row, true);
    chooser.choose();
  }
};

}  // namespace

class TestStockBills : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before every test function so the application setup is in place for the main window
  // and forms.
  void initTestCase() { setupApplication(*qApp); }

  void billFromItsList_data();
  void billFromItsList();
  void refreshGoesBackToThisMonth();
};

void TestStockBills::billFromItsList_data() {
  QTest::addColumn<BillKind>("kind");
  QTest::addColumn<QString>("module");
  QTest::addColumn<QString>("pageClass");
  QTest::addColumn<QString>("title");
  // S001 (50 at 6.00) after the form's audit of 4 at 5.00, then after the
  // list's audit of the edited bill (10 at 5.00).
  QTest::addColumn<Money>("qtyFirst");
  QTest::addColumn<Money>("costFirst");
  QTest::addColumn<Money>("qtyEdited");
  QTest::addColumn<Money>("costEdited");
  // S001 starts at 50 at 6.00, worth 300. In: (300 + 4 × 5) / 54 = 5.9259, then (300 + 10 × 5) /
  // 60 = 5.8333. Out, averaged: (300 − 20) / 46 = 6.0870, then (300 − 50) / 40 = 6.25. The sales
  // return and the stock-out keep the cost at 6.
  QTest::newRow("purchase receipt: in, averaged")
      << BillKind::JH << "mmCKJH" << "TfrmCKJH" << "采购进货单" << money("54")
      << money("5.9259") << money("60") << money("5.8333");
  QTest::newRow("sales return: in, cost kept")
      << BillKind::XT << "mmSXTH" << "TfrmSXTH" << "销售退货单" << money("54") << money("6")
      << money("60") << money("6");
  QTest::newRow("purchase return: out, averaged")
      << BillKind::TH << "mmCKTH" << "TfrmCKTH" << "采购退货单" << money("46")
      << money("6.0870") << money("40") << money("6.25");
  QTest::newRow("other stock-in: in, averaged")
      << BillKind::RK << "mmSPRK" << "TfrmSPRK" << "其它入库单" << money("54")
      << money("5.9259") << money("60") << money("5.8333");
  QTest::newRow("other stock-out: out, cost kept")
      << BillKind::CK << "mmSPCK" << "TfrmSPCK" << "其它出库单" << money("46") << money("6")
      << money("40") << money("6");
}

void TestStockBills::billFromItsList() {
  QFETCH(BillKind, kind);
  QFETCH(QString, module);
  QFETCH(QString, pageClass);
  QFETCH(QString, title);
  QFETCH(Money, qtyFirst);
  QFETCH(Money, costFirst);
  QFETCH(Money, qtyEdited);
  QFETCH(Money, costEdited);
  const bills::BillKindInfo& info = bills::billKindInfo(kind);
  // Trading bills put the amount in column 12 and the other layouts put it in column 10. Column 8
  // is the price and column 9 the quantity throughout.
  const bool trading = info.layout == bills::LineLayout::Trading;
  const int amountColumn = trading ? 12 : 10;
  // The fixture's S001 level. Every un-audit must bring back exactly this quantity and average
  // cost.
  const bills::StockLevel start{money("50"), money("6")};

  SalesFixture fx;
  test::execSql(fx.conn(), "UPDATE ZLSPINFO SET SPSN=? WHERE SPCODE='S003'", {kScanned});
  TfrmMain main(mainContextOf(fx.dm()), PageRegistry::standard());
  // The menu action for the module must exist and be enabled. ShowMPIForm then returns the list
  // page opened for that class name.
  QAction* item = main.menuAction(module);
  QVERIFY(item && item->isEnabled());
  item->trigger();
  auto* page = qobject_cast<TfrmBillList*>(main.ShowMPIForm(pageClass));
  QVERIFY(page);
  QCOMPARE(page->windowTitle(), bills::billListDef(kind).caption);
  QVERIFY(page->btnAdd->isEnabled() && page->btnMod->isEnabled() && page->btnView->isEnabled());
  // Sized and shown so the grids lay out and grab() renders real screenshots.
  main.resize(1300, 800);
  main.show();
  QVERIFY(QTest::qWaitForWindowExposed(&main));

  // ---- new: goods by chooser, by typed code and by scan; saved and
  // audited in the form ----
  ChooserAnswer answer;
  QString code;
  QString formTitle;
  // Screenshots go under QUILLMAR_BINARY_DIR when it is set, otherwise under the working
  // directory.
  const QString shots =
      qEnvironmentVariable("QUILLMAR_BINARY_DIR", QDir::currentPath()) + "/screenshots";
  QVERIFY(QDir().mkpath(shots));
  {
    // The lambda answers each modal dialog opened while the guard lives. It receives the bill form
    // first, and then the goods chooser opened from inside the form while the form's branch is
    // still running.
    ModalDriverGuard driver([&](QDialog& d) {
      if (auto* chooser = qobject_cast<TfrmSelectSp*>(&d)) return answer(*chooser);
      auto& f = dynamic_cast<TfrmBaseBillForm&>(d);
      QApplication::setActiveWindow(&f);
      formTitle = f.windowTitle();
      // Every kind takes a customer. Only some forms have edtInOutType, so it is looked up without
      // the warning.
      child<LookupField>(f, "edtCustom")->setValue("K001", "长城商贸");
      if (auto* type = f.findChild<LookupField*>("edtInOutType"))
        type->setValue(QString(), QStringLiteral("盘点调整"));
      answer.pick = "S001";
      f.strGrid->goTo(1, 1);
      f.strGrid->goodsButton()->click();
      SalesFixture::typeInCell(f, 1, 8, "5");
      SalesFixture::typeInCell(f, 1, 9, "4");
      // 5 × 4 = 20.00 in the amount column of the layout.
      QCOMPARE(f.strGrid->cell(1, amountColumn), QString("20.00"));
      // Cleared so any chooser opened from here takes its first row.
      answer.pick.clear();
      SalesFixture::typeInCell(f, 2, 1, "S002");
      QCOMPARE(f.strGrid->cell(2, 1), QString("S002"));
      SalesFixture::typeInto(f.edtSN, kScanned);
      QTest::keyClick(f.edtSN, Qt::Key_Return);
      QCOMPARE(f.strGrid->cell(3, 1), QString("S003"));
      QCOMPARE(f.strGrid->cell(3, 9), QString("1"));
      QVERIFY(f.grab().save(shots + "/bill-" + bills::billKindCode(kind) + ".png"));
      // Earlier messages are dropped, and the save's "audit now?" question is answered yes, so
      // saving also audits the bill.
      fx.messages.clear();
      fx.messages.answerQuestion(true);  // audit now? yes
      f.btnSave->click();
      QCOMPARE(fx.messages.messageTexts(), QStringList({kMsgAskAudit, kMsgAudited}));
      QVERIFY(f.imgYes->isVisible());
      QVERIFY(f.grab().save(shots + "/bill-" + bills::billKindCode(kind) + "-audited.png"));
      // The bill code is read inside the driver, while the form is still open.
      code = f.edtCode->text();
    });
    page->btnAdd->click();
  }
  QCOMPARE(formTitle, "新建" + title);
  QVERIFY(code.startsWith(QString::fromLatin1(info.prefix)));
  QVERIFY(fx.messages.unexpected().isEmpty());
  // After the form closes, the list selects the new bill and loads its three lines.
  QCOMPARE(page->DBGridMain->currentText("BILLCODE"), code);
  QCOMPARE(page->DBGridDetail->loadedRows(), 3);
  QCOMPARE(auditFlag(fx, kind, code), QString("1"));
  QCOMPARE(stockOf(fx, "S001"), (bills::StockLevel{qtyFirst, costFirst}));
  const Money one = money("1");
  const bool in = info.auditDirection == bills::StockDirection::In;
  // S002 has no stock before the bill, so the audit leaves +1 for inbound kinds and −1 for
  // outbound ones.
  QCOMPARE(stockOf(fx, "S002").qty, in ? one : -one);

  // ---- the list: edit refused while audited; un-audit ----
  fx.messages.clear();
  // Edit and delete are each refused while the bill is audited; only the un-audit succeeds, and
  // the messages come in click order.
  page->btnMod->click();
  page->btnDel->click();
  page->btnNoSh->click();
  QCOMPARE(fx.messages.messageTexts(),
           QStringList({bills::kMsgEditAudited, bills::kMsgDeleteAudited, "去审成功。"}));
  QCOMPARE(auditFlag(fx, kind, code), QString("0"));
  // Un-audit has to restore the average cost as well as the quantity.
  QCOMPARE(stockOf(fx, "S001"), start);
  QCOMPARE(stockOf(fx, "S002").qty, Money());

  // ---- edit: line 2 removed, line 1 now 10 ----
  {
    ModalDriverGuard driver([&](QDialog& d) {
      auto& f = dynamic_cast<TfrmBaseBillForm&>(d);
      QApplication::setActiveWindow(&f);
      formTitle = f.windowTitle();
      f.strGrid->goTo(2, 2);
      fx.messages.answerQuestion(true);  // delete the line? yes
      f.actDeleteLine->trigger();
      QCOMPARE(f.strGrid->cell(2, 1), QString("S003"));
      SalesFixture::typeInCell(f, 1, 9, "10");
      // Answering no saves the edit un-audited, so the audit from the list is what posts it.
      fx.messages.answerQuestion(false);  // audit now? no
      f.btnSave->click();
    });
    page->btnMod->click();
  }
  QCOMPARE(formTitle, "编辑" + title);
  QCOMPARE(storedCodes(fx, kind, code), QStringList({"S001", "S003"}));
  QCOMPARE(page->DBGridDetail->loadedRows(), 2);
  QCOMPARE(stockOf(fx, "S001"), start);  // saving never moves stock

  // ---- audit from the list posts the stored lines: S002 no more ----
  fx.messages.clear();
  page->btnSh->click();
  // The second audit must only report that the bill is already audited; the stock check below
  // shows it posted once.
  page->btnSh->click();
  QCOMPARE(fx.messages.messageTexts(), QStringList({"审核成功", bills::kMsgAlreadyAudited}));
  QCOMPARE(auditFlag(fx, kind, code), QString("1"));
  QCOMPARE(stockOf(fx, "S001"), (bills::StockLevel{qtyEdited, costEdited}));
  QCOMPARE(stockOf(fx, "S002").qty, Money());
  QCOMPARE(stockOf(fx, "S003").qty, in ? one : -one);

  // ---- un-audit refused while a receipt or payment refers to the bill ----
  if (info.unauditRefusedByMoneyBill) {
    test::execSql(fx.conn(),
                  "INSERT INTO SKFKBILL_2 (BILLCODE, SH, BUSBILLCODE) VALUES ('SK.1', 1, ?)",
                  {code});
    fx.messages.clear();
    page->btnNoSh->click();
    QCOMPARE(fx.messages.messageTexts(), QStringList{QString::fromUtf8(info.unauditRefusedText)});
    QCOMPARE(auditFlag(fx, kind, code), QString("1"));
    QCOMPARE(stockOf(fx, "S001").qty, qtyEdited);
    test::execSql(fx.conn(), "DELETE FROM SKFKBILL_2");
  }
  fx.messages.clear();
  page->btnNoSh->click();
  QCOMPARE(fx.messages.messageTexts(), QStringList{"去审成功。"});
  QCOMPARE(stockOf(fx, "S001"), start);
  QCOMPARE(stockOf(fx, "S003").qty, Money());

  // ---- view, then delete ----
  {
    ModalDriverGuard driver([&](QDialog& d) {
      auto& f = dynamic_cast<TfrmBaseBillForm&>(d);
      formTitle = f.windowTitle();
      // View opens read-only, with save and audit disabled; quantity 10 shows the edited line was
      // stored.
      QVERIFY(!f.btnSave->isEnabled() && !f.btnSH->isEnabled());
      QCOMPARE(f.strGrid->cell(1, 9), QString("10"));
    });
    page->btnView->click();
  }
  QCOMPARE(formTitle, "查看" + title);
  // Yes to the delete confirmation. The bill is un-audited by now, so the delete is allowed.
  fx.messages.answerQuestion(true);
  page->btnDel->click();
  QVERIFY(page->DBGridMain->isEmpty());
  // No header row is left, so the flag reads back empty.
  QCOMPARE(auditFlag(fx, kind, code), QString());
  QVERIFY(storedCodes(fx, kind, code).isEmpty());
  QVERIFY(fx.messages.unexpected().isEmpty());
  // Pages are closed while the main window still exists.
  main.closeAllPages();
}

// 刷新 forgets the search: the current month, no field, every bill.
void TestStockBills::refreshGoesBackToThisMonth() {
  SalesFixture fx;
  bills::Bill bill;
  bill.header.kind = BillKind::RK;
  bill.header.billMan = "张三";
  bill.header.ckName = test::kShop;
  bill.header.inOutType = "盘点调整";
  bills::BillLine line;
  line.sh = 1;
  line.spCode = line.spName = "S001";
  line.spPrice = money("2");
  line.spQty = money("3");
  line.spMoney = money("6");
  bill.lines = {line};
  // The last comparison relies on SaveNewBill writing the new code back into bill.header.billCode.
  bills::SaveNewBill(fx.dm().accountSet(), bill);

  TfrmMain main(mainContextOf(fx.dm()), PageRegistry::standard());
  auto* page = qobject_cast<TfrmBillList*>(main.ShowMPIForm("TfrmSPRK"));
  QVERIFY(page);
  main.show();
  QVERIFY(QTest::qWaitForWindowExposed(&main));
  // The page opens on the current month, which holds the bill just saved.
  QCOMPARE(page->DBGridMain->loadedRows(), 1);
  // The search is narrowed to a month in 2001, a BILLNOTE no bill has and the bsComfir state;
  // reload applies it, so the list comes up empty.
  page->FSearchObj.FBeginDate = "2001-01-01";
  page->FSearchObj.FEndDate = "2001-01-31";
  page->FSearchObj.FFieldName = "BILLNOTE";
  page->FSearchObj.FFieldValue = "无此摘要";
  page->FSearchObj.FBs = TBillState::bsComfir;
  page->reload();
  QVERIFY(page->DBGridMain->isEmpty());
  // Refresh has to reset every field of the search, not only the dates, before the bill shows
  // again.
  page->btnRefresh->click();
  const TSearchObj month = TSearchObj::currentMonth();
  QCOMPARE(page->FSearchObj.FBeginDate, month.FBeginDate);
  QCOMPARE(page->FSearchObj.FEndDate, month.FEndDate);
  QVERIFY(page->FSearchObj.FFieldName.isEmpty() && page->FSearchObj.FFieldValue.isEmpty());
  QCOMPARE(page->FSearchObj.FBs, TBillState::bsAll);
  QCOMPARE(page->DBGridMain->loadedRows(), 1);
  QCOMPARE(page->DBGridMain->currentText("BILLCODE"), bill.header.billCode);
  main.closeAllPages();
}

QTEST_MAIN(TestStockBills)
#include "tst_stockbills.moc"
