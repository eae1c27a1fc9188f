// The advance, income/expense and opening-balance pages and dialogs, and
// the receivables and account movement pages, driven as an operator on a
// real account set: what the dialogs show and say, the save and audit
// from the dialog and the list, the balances read back, the refusals, the
// income filter, and the account page's footer against the account's
// balance. Each window is also grabbed to a picture (QM_SCREENSHOT_DIR).

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include "app/Application.h"
#include "bills/WarehouseBox.h"
#include "engine/finance/MoneyBillService.h"
#include "engine/finance/MoneyDocService.h"
#include "finance/MoneyDocDialog.h"
#include "finance/MoneyDocListPage.h"
#include "forms/base/DataGrid.h"
#include "forms/base/LookupField.h"
#include "reports/BankDetailPage.h"
#include "reports/ReportPage.h"
#include "support/MoneyFixtures.h"
#include "ui/MasterDataPageFixture.h"

using namespace qm;
using namespace qm::ui;
using test::count;
using test::exec;

namespace {

// The draft notice that the advance and income/expense dialogs show on save.
const QString kDraftSaved = QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。");

// Does nothing unless QM_SCREENSHOT_DIR is set; the result of save is not checked.
void grab(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("QM_SCREENSHOT_DIR");
  if (!dir.isEmpty()) w->grab().save(dir + "/" + name + ".png");
}

// Two units and account B1 with an opening 1000 and movements 0; audits change BANKMONEY while
// INITMONEY stays.
struct Fixture : test::MasterDataFixture {
  Fixture() {
    test::addUnit(conn(), "C1", "客户一");
    test::addUnit(conn(), "S1", "供应商一");
    exec(conn(),
         "INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) "
         "VALUES ('B1', '现金', TRUE, 1000, 0)");
  }
  // Any non-Money result, such as a null, yields an empty Money, so an untouched balance compares
  // equal to Money().
  Money value(const QString& sql) {
    const db::Value v = db::inTransaction(conn(), [&](db::Transaction& tx) { return tx.scalar(sql); });
    if (const Money* m = std::get_if<Money>(&v)) return *m;
    return Money();
  }
  Money received() { return value("SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE='C1'"); }
  Money account() { return value("SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE='B1'"); }
  // Fills the dialog as an operator who chose every field.
  void fill(TfrmMoneyDocDialog& d, const QString& amount) {
    // Dialog kinds leave some fields out as null pointers, so fill sets only those present.
    if (d.cbbBank) d.cbbBank->setWarehouse("B1)现金");
    if (d.edtCustom) d.edtCustom->setValue("C1", "客户一");
    d.edtEmp->setValue(QString(), "张三");
    // Cleared first so the typed amount replaces the preset 0.
    d.edtMoney->clear();
    QTest::keyClicks(d.edtMoney, amount);
  }
  // Context for service calls made outside the dialogs.
  const bills::BillContext ctx{QStringLiteral("admin"), bills::NumberFormats{}};
};

// qFatal aborts the whole run if the dialog is of another type.
TfrmMoneyDocDialog& docDialog(QDialog& d) {
  auto* doc = qobject_cast<TfrmMoneyDocDialog*>(&d);
  if (!doc) qFatal("not a money document dialog");
  return *doc;
}

}  // namespace

class TestMoneyDocPages : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { setupApplication(*qApp); }

  // An advance received entered, saved and audited in its dialog, then
  // reversed, refused and deleted from its list.
  void advanceReceived() {
    Fixture f;
    auto page = f.openPage<TfrmYsMoney>();
    QCOMPARE(page->windowTitle(), QString("客户预收款管理"));
    QVERIFY(page->btnClass->isHidden());
    QVERIFY(page->btnSh && page->btnNoSh);
    QCOMPARE(page->DBGrid->columnTitle("BILLMONEY"), QString("预收金额"));
    QString code;
    {
      // The driver handles the dialog that AddRecord opens below and runs the whole session inside
      // it.
      ModalDriverGuard driver([&](QDialog& dlg) {
        TfrmMoneyDocDialog& d = docDialog(dlg);
        QCOMPARE(d.windowTitle(), QString("新增记录"));
        code = d.edtCode->text();
        QVERIFY(code.startsWith("RS."));
        QVERIFY(d.edtCode->isReadOnly());
        QCOMPARE(d.edtMoney->text(), QString("0"));
        QVERIFY(d.btnSave->isEnabled() && d.btnAudit->isEnabled() && !d.btnAdd->isEnabled());
        QVERIFY(!d.cbbSZType && !d.edtFeeType);
        // Audit before saving is refused, then saving without an account; both messages arrive in
        // that order.
        d.btnAudit->click();
        d.btnSave->click();  // no account yet
        QCOMPARE(f.messages.messageTexts(),
                 QStringList({"单据未保存，不能执行审核过程。", "结算帐户不能为空。"}));
        f.messages.clear();
        d.edtMoney->clear();
        // The amount field drops letters, keeping digits, "-" and ".".
        QTest::keyClicks(d.edtMoney, "1a2-.");  // only digits, "-" and "."
        QCOMPARE(d.edtMoney->text(), QString("12-."));
        f.fill(d, "300.5");
        grab(&d, "TfrmYsYfMoneyBill");
        d.btnSave->click();
        QCOMPARE(f.messages.messageTexts(), QStringList{kDraftSaved});
        // After saving, the draft cannot be saved again and a new record can be started.
        QVERIFY(!d.btnSave->isEnabled() && d.btnAdd->isEnabled());
        QCOMPARE(f.received(), Money());  // a draft moves nothing
        d.btnAudit->click();
        QCOMPARE(f.messages.messageTexts().last(), QString("单据审核成功,本单已生效！"));
        QVERIFY(!d.btnAudit->isEnabled());
        d.btnClose->click();
      });
      page->AddRecord();
    }
    // The audit adds 300.5 to both C1's advance balance and B1's movements.
    QCOMPARE(f.received(), Money::fromText("300.5"));
    QCOMPARE(f.account(), Money::fromText("300.5"));
    QVERIFY(page->selectCode(code));
    QCOMPARE(page->DBGrid->currentText("ISSH"), QString("是"));
    QCOMPARE(page->DBGrid->footerText("BILLMONEY"), QString("300.50"));
    grab(page.get(), "TfrmYsMoney");

    f.messages.clear();
    // All three are refused while audited, in call order, and the balance stays 300.5.
    page->EditRecord();
    page->DelRecord();
    page->ConfirRecord();
    QCOMPARE(f.messages.messageTexts(),
             QStringList({"本单据已审核，修改失败，请作去审处理后再修改。",
                          "本单据已审核不能删除，请去审处理后再删除。",
                          "此单据已经处于审核状态，不需执行此操作。"}));
    QCOMPARE(f.received(), Money::fromText("300.5"));
    f.messages.clear();
    // The first reverse takes the 300.5 back out; the second is refused.
    page->CancelRecord();
    page->CancelRecord();
    QCOMPARE(f.messages.messageTexts(),
             QStringList({"单据去审核成功。", "此单据已经处于去审核状态，不需执行此操作。"}));
    QCOMPARE(f.received(), Money());
    QCOMPARE(f.account(), Money());

    f.messages.clear();
    // The delete question is pre-answered yes; it is the only message, and afterwards the table is
    // empty and edit finds nothing.
    f.messages.answerQuestion(true);
    QVERIFY(page->selectCode(code));
    page->DelRecord();
    QCOMPARE(f.messages.messageTexts(), QStringList{"是否要删除当前选中的预收款信息。"});
    QCOMPARE(count(f.conn(), "SELECT COUNT(*) FROM YSYFMONEY"), 0);
    page->EditRecord();
    QCOMPARE(f.messages.messageTexts().last(), QString("当前没有预收款信息。"));
  }

  // Income and expense: the dialog's own fields and checks, the filter and
  // the audit from the list.
  void incomeAndExpense() {
    Fixture f;
    auto page = f.openPage<TfrmSZMoney>();
    QCOMPARE(page->windowTitle(), QString("日常收支管理"));
    {
      ModalDriverGuard driver([&](QDialog& dlg) {
        TfrmMoneyDocDialog& d = docDialog(dlg);
        QVERIFY(d.edtCode->text().startsWith("SZ."));
        QVERIFY(!d.edtCustom);
        // Two fixed types, not editable, so only those can be chosen.
        QCOMPARE(d.cbbSZType->count(), 2);
        QVERIFY(!d.cbbSZType->isEditable());
        f.fill(d, "200");
        d.btnSave->click();
        // The type is checked before the fee type.
        QCOMPARE(f.messages.messageTexts(), QStringList{"请选择收支类型。"});
        d.cbbSZType->setCurrentText("日常支出");
        d.btnSave->click();
        QCOMPARE(f.messages.messageTexts().last(), QString("请选择或输入费用类型。"));
        // A fee type typed by hand is accepted and stored as typed.
        d.edtFeeType->setText("手写房租");  // typed by hand, stored as typed
        grab(&d, "TfrmSZBill");
        d.btnSave->click();
        QCOMPARE(f.messages.messageTexts().last(), kDraftSaved);
        d.btnClose->click();
      });
      page->AddRecord();
    }
    // The saved expense is still a draft, ISSH false.
    QCOMPARE(count(f.conn(), "SELECT COUNT(*) FROM SZBILL WHERE FEETYPE='手写房租' AND "
                             "SZTYPE='日常支出' AND BILLMONEY=200 AND ISSH=FALSE"),
             1);
    // An income of 50 saved as a draft through the service.
    finance::MoneyDoc income;
    income.kind = finance::MoneyDocKind::SZ;
    income.billMan = "张三";
    income.bankCode = "B1";
    income.bankName = "现金";
    income.szType = finance::kIncomeType;
    income.feeType = "利息";
    finance::CheckAndSaveMoneyDoc(f.conn(), income, "50", f.ctx, false);

    // The radio buttons filter the rows by type; each filter here leaves one row.
    page->rbIncome->click();
    QCOMPARE(page->DBGrid->loadedRows(), 1);
    QCOMPARE(page->DBGrid->text(0, "SZTYPE"), QString("日常收入"));
    page->rbExpense->click();
    QCOMPARE(page->DBGrid->loadedRows(), 1);
    page->DBGrid->setCurrentSourceRow(0);
    f.messages.clear();
    // Auditing the expense moves B1's BANKMONEY from 0 to -200.
    page->ConfirRecord();
    QCOMPARE(f.messages.messageTexts(), QStringList{"单据审核成功。"});
    QCOMPARE(f.account(), Money::fromText("-200"));
    page->rbAll->click();
    QCOMPARE(page->DBGrid->loadedRows(), 2);
    // 250 = 200 + 50: the footer sums both rows, audited or not.
    QCOMPARE(page->DBGrid->footerText("BILLMONEY"), QString("250.00"));
    grab(page.get(), "TfrmSZMoney");
  }

  // Opening receivables: effective at save, one per unit, locked once a
  // receipt names them.
  void openingReceivables() {
    Fixture f;
    auto page = f.openPage<TfrmInitGetMoney>();
    QCOMPARE(page->windowTitle(), QString("期初应收款管理"));
    // No audit button: opening rows take effect when saved.
    QVERIFY(!page->btnSh);
    QCOMPARE(page->DBGrid->columnTitle("BILLMONEY"), QString("期初应收金额"));
    QString first;
    {
      ModalDriverGuard driver([&](QDialog& dlg) {
        TfrmMoneyDocDialog& d = docDialog(dlg);
        QVERIFY(!d.btnAudit && !d.cbbBank);
        first = d.edtCode->text();
        QVERIFY(first.startsWith("YS."));
        d.btnSave->click();
        // An empty unit is the first refusal.
        QCOMPARE(f.messages.messageTexts(), QStringList{"往来单位不能为空。"});
        f.fill(d, "-120");  // negative amounts are taken
        grab(&d, "TfrmInitMoneyBill");
        d.btnSave->click();
        QCOMPARE(f.messages.messageTexts().last(), QString("保存成功，可继续录入下笔记录。"));
        // At once the next new row, with the next code.
        QVERIFY(d.edtCode->text() != first && d.edtCode->text().startsWith("YS."));
        // After a save the dialog starts the next record at once, with a new code and the unit
        // cleared.
        QVERIFY(d.edtCustom->isEmpty());
        f.fill(d, "5");
        d.btnSave->click();
        // A second opening row for C1 is refused.
        QCOMPARE(f.messages.messageTexts().last(), QString("本往来单位已经录入期初，不需要再录。"));
        d.btnClose->click();
      });
      page->AddRecord();
    }
    // The -120 is stored with nothing settled.
    QCOMPARE(count(f.conn(), "SELECT COUNT(*) FROM INITMONEY WHERE BILLTYPE=1 AND "
                             "BILLMONEY=-120 AND GETEDMONEY=0"),
             1);
    QVERIFY(page->selectCode(first));

    // A draft receipt names the row: no change, no delete.
    finance::MoneyBill sk =
        test::moneyBill(f.conn(), finance::MoneyBillKind::SK, "C1", "B1", {{first, "-20"}});
    // A draft receipt naming the opening row for -20 is enough to lock it.
    finance::CheckAndSaveMoneyBill(f.conn(), sk, f.ctx, false);
    f.messages.clear();
    page->EditRecord();
    page->DelRecord();
    // Both edit and delete are refused, each with the reason.
    QCOMPARE(f.messages.messageTexts(),
             QStringList({"不能修改，原因：在销售收款单中已有本单据的收款记录",
                          "不能删除，原因：在销售收款单中已有本单据的收款记录"}));
    grab(page.get(), "TfrmInitGetMoney");
  }

  // The receivables page and the account movements, against the stored
  // balances.
  void balancePages() {
    Fixture f;
    // 500 with 20 in the next column, and a return of 50.
    test::addBusinessBill(f.conn(), "XS.1", "XS", "C1", "500", "20");
    test::addBusinessBill(f.conn(), "XT.1", "XT", "C1", "50");
    finance::MoneyDoc rs;
    rs.kind = finance::MoneyDocKind::RS;
    rs.billMan = "张三";
    rs.cusCode = "C1";
    rs.cusName = "客户一";
    rs.bankCode = "B1";
    rs.bankName = "现金";
    const QString code = finance::CheckAndSaveMoneyDoc(f.conn(), rs, "100", f.ctx, false);
    // The advance of 100 is audited, so it moves B1.
    QVERIFY(finance::AuditMoneyDoc(f.conn(), finance::MoneyDocKind::RS, code, f.ctx).ok());

    auto ys = f.openPage<TfrmYsGetCount>();
    QCOMPARE(ys->windowTitle(), QString("客户应收款统计"));
    QStringList notes;
    // Notes are collected in findChildren order by object-name prefix.
    for (QLabel* l : ys->findChildren<QLabel*>())
      if (l->objectName().startsWith("lblNote")) notes << l->text();
    QCOMPARE(notes, QStringList({"提醒：未审核单据不在统计范围内", "应收款=销售单减去销退单"}));
    QCOMPARE(ys->DBGrid->loadedRows(), 1);
    // 430 = 500 - 20 - 50; the audited advance does not reduce this column.
    QCOMPARE(ys->DBGrid->footerText("NOGETMONEY"), QString("430.00"));
    QVERIFY(ys->btnView->isHidden());
    grab(ys.get(), "TfrmYsGetCount");

    auto bank = f.openPage<TfrmBankDetail>();
    QCOMPARE(bank->windowTitle(), QString("帐户余额明细表"));
    QVERIFY(bank->btnPrint->isHidden());
    // The opening 1000 and the advance 100 total 1100, matching INITMONEY + BANKMONEY.
    QCOMPARE(bank->DBGrid->loadedRows(), 2);  // the opening balance and the advance
    QCOMPARE(bank->DBGrid->footerText("收支金额"), QString("1100.00"));
    QCOMPARE(f.value("SELECT INITMONEY + BANKMONEY FROM ZLBANK WHERE BANKCODE='B1'"),
             Money::fromText("1100"));
    // Another account chosen: its own opening balance only.
    exec(f.conn(), "INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) "
                   "VALUES ('B2', '工行', TRUE, 7, 0)");
    // The popup lists both accounts once B2 exists.
    bank->cbbBank->showPopup();
    QCOMPARE(bank->cbbBank->count(), 2);
    bank->cbbBank->hidePopup();
    bank->cbbBank->setWarehouse("B2)工行");
    // Searching B2 shows only its opening 7.
    bank->btnSearch->click();
    QCOMPARE(bank->DBGrid->loadedRows(), 1);
    QCOMPARE(bank->DBGrid->footerText("收支金额"), QString("7.00"));
    // Refresh gives 1107 = 1100 + 7, both accounts together.
    bank->btnRefresh->click();
    QCOMPARE(bank->DBGrid->footerText("收支金额"), QString("1107.00"));
    grab(bank.get(), "TfrmBankDetail");
    // No step in this test raised a message.
    QVERIFY(f.messages.messageTexts().isEmpty());
  }
};

QTEST_MAIN(TestMoneyDocPages)
#include "tst_moneydocpages.moc"
