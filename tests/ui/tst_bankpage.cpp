// The settlement-account page and dialog on a real account set: the list
// with the current balance and footer sums, the dialog's checks, the opening
// balance moving the current balance, the code change over every money
// document (refused onto an existing code), and the delete rule.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "app/Application.h"
#include "forms/base/DataGrid.h"
#include "forms/base/InputDialogs.h"
#include "engine/masterdata/Banks.h"
#include "masterdata/EditBankDialog.h"
#include "masterdata/ZlBankPage.h"
#include "ui/MasterDataPageFixture.h"

using namespace qm;
using namespace qm::ui;
using test::count;
using test::exec;

namespace {

// Message shown after a new account is saved and the dialog stays open for the next entry;
// newAccountChecks treats a row whose expected message equals this text as a row that must have
// saved.
const QString kSavedNew = QStringLiteral("保存成功，可继续录入下笔记录。");
// Message shown after a change to an existing account is saved, just before the dialog closes
// itself.
const QString kSavedChange = QStringLiteral("保存成功，即将关闭该窗口。");
// The three money-document tables whose BANKCODE column names an account; uses() counts them in
// this order, so {0, 1, 0} means only SZBILL refers to the code.
const QStringList kDocuments = {"YSYFMONEY", "SZBILL", "SKFKBILL"};

// Writes straight to ZLBANK, bypassing the dialog. The opening balance goes to INITMONEY and moved
// goes to BANKMONEY; the list then shows their sum as the current balance. For example, 1000 and
// 250.5 show as 1250.50. A false inUse stores BANKSTATE off, which the list shows as 否.
void addAccount(db::Connection& conn, const QString& code, const QString& name,
                const QString& opening, const QString& moved, bool inUse = true) {
  exec(conn,
       "INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY, BANKNOTE) "
       "VALUES (?, ?, ?, ?, ?, '')",
       {code, name, inUse, Money::fromText(opening), Money::fromText(moved)});
}

// A money document of the table naming the account.
void referFrom(db::Connection& conn, const QString& table, const QString& code,
               const QString& billCode) {
  // The table name is pasted into the statement; callers pass only names from kDocuments.
  exec(conn, "INSERT INTO " + table + " (BILLCODE, BANKCODE) VALUES (?, ?)", {billCode, code});
}

// One row count per document table, in kDocuments order, of the rows naming the code.
QList<std::int64_t> uses(db::Connection& conn, const QString& code) {
  QList<std::int64_t> n;
  for (const QString& t : kDocuments)
    n << count(conn, "SELECT COUNT(*) FROM " + t + " WHERE BANKCODE=?", {code});
  return n;
}

// The page is opened only by open(), so accounts and documents inserted before it are in its first
// load.
struct BankFixture : test::MasterDataFixture {
  std::unique_ptr<TfrmZlBank> page;
  void open() { page = openPage<TfrmZlBank>(); }
  QStringList shown() { return page->shownCodes(); }
  // Makes the first loaded row with this code current. If no row has it, QFAIL records the failure
  // and returns from this helper only.
  void select(const QString& code) {
    DataGrid* g = page->DBGrid;
    for (int r = 0; r < g->loadedRows(); ++r)
      if (g->text(r, "BANKCODE") == code) return g->setCurrentSourceRow(r);
    QFAIL(qPrintable("no row " + code));
  }
  // Returns "(none)" when no row has the code, so a failing comparison shows a visible value
  // instead of an empty one.
  QString cell(const QString& code, const QString& field) {
    DataGrid* g = page->DBGrid;
    for (int r = 0; r < g->loadedRows(); ++r)
      if (g->text(r, "BANKCODE") == code) return g->text(r, field);
    return "(none)";
  }
};

// The modal driver hands over a plain QDialog. A different dialog ends the whole run through
// qFatal, because QtTest's failure macros cannot return a reference.
TfrmEditBank& bankDialog(QDialog& d) {
  auto* bank = qobject_cast<TfrmEditBank*>(&d);
  if (!bank) qFatal("not the account dialog");
  return *bank;
}

}  // namespace

class TestBankPage : public QObject {
  Q_OBJECT
 private slots:
  // Sets up the application once, so that the money formats and texts compared below use the
  // program's own setup.
  void initTestCase() { setupApplication(*qApp); }

  // Traced sums: account 02 shows 0.1 + (-20.25) = -20.15. The INITMONEY footer is 1000 + 0.1 =
  // 1000.10. The BANKMONEY footer is 1250.50 + (-20.15) = 1230.35.
  void listShowsCurrentBalanceAndSums() {
    BankFixture f;
    addAccount(f.conn(), "01", "现金", "1000", "250.5");
    addAccount(f.conn(), "02", "工商银行", "0.1", "-20.25", false);
    f.open();
    QCOMPARE(f.page->windowTitle(), QString("结算帐户管理"));
    QCOMPARE(f.page->objectName(), QString("frmZlBank"));
    QVERIFY(f.page->btnClass->isHidden());
    QCOMPARE(f.shown(), QStringList({"01", "02"}));
    DataGrid* g = f.page->DBGrid;
    QCOMPARE(g->columnTitle("INITMONEY"), QString("期初金额"));
    QCOMPARE(g->columnTitle("BANKMONEY"), QString("当前余额"));
    QCOMPARE(f.cell("01", "INITMONEY"), QString("1000.00"));
    QCOMPARE(f.cell("01", "BANKMONEY"), QString("1250.50"));
    QCOMPARE(f.cell("02", "BANKMONEY"), QString("-20.15"));
    QCOMPARE(g->footerText("INITMONEY"), QString("1000.10"));
    QCOMPARE(g->footerText("BANKMONEY"), QString("1230.35"));
    QVERIFY(f.messages.messageTexts().isEmpty());
  }

  // Each row fills the new-account dialog and expects exactly one message after Save. The focus
  // column names the widget that must hold focus afterwards; an empty value skips that check. Code
  // " " counts as empty, and "01" collides with the account added before the page opens.
  void newAccountChecks_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("empty code") << " "
                                << "新户"
                                << "5"
                                << "帐户编码不能为空。"
                                << "edtCode";
    QTest::newRow("empty name") << "05"
                                << ""
                                << "5"
                                << "帐户名称不能为空。"
                                << "edtName";
    QTest::newRow("taken code") << "01"
                                << "又一个"
                                << "5"
                                << "已存在该结算帐户编码，请重新输入一个。"
                                << "edtCode";
    QTest::newRow("empty balance is 0") << "05"
                                        << "新户"
                                        << "" << kSavedNew << "";
  }
  void newAccountChecks() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, opening);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    BankFixture f;
    addAccount(f.conn(), "01", "现金", "0", "0");
    f.open();
    // The driver runs when AddRecord opens the modal dialog. The dialog is made the active window
    // because QApplication::focusWidget() reports focus only for the active window.
    ModalDriverGuard driver([&](QDialog& d) {
      TfrmEditBank& b = bankDialog(d);
      QApplication::setActiveWindow(&b);
      QCOMPARE(b.cbbState->currentText(), QString("启用"));
      QVERIFY(b.btnModCode->isHidden());
      b.edtCode->setText(code);
      b.edtName->setText(name);
      b.edtInitMoney->setText(opening);
      b.btnSave->click();
      QCOMPARE(f.messages.messageTexts(), QStringList{message});
      if (!focus.isEmpty()) QCOMPARE(QApplication::focusWidget()->objectName(), focus);
      // Save of a new record leaves the dialog open for further entry, so every row closes it
      // explicitly.
      b.btnClose->click();
    });
    f.page->AddRecord();
    const bool saved = message == kSavedNew;
    QCOMPARE(count(f.conn(), "SELECT COUNT(*) FROM ZLBANK"), saved ? 2 : 1);
    if (saved) {
      QCOMPARE(f.shown(), QStringList({"01", "05"}));  // the list was reloaded
      QCOMPARE(f.cell("05", "INITMONEY"), QString("0.00"));
      // The operator, the input date and the in-use state are filled by the save itself, not by
      // the test.
      QCOMPARE(count(f.conn(),
                     "SELECT COUNT(*) FROM ZLBANK WHERE BANKCODE='05' AND "
                     "BANKSTATE AND OPERMAN='admin' AND INPUTDATE IS NOT NULL"),
               1);
    }
  }

  void balanceRules() {
    BankFixture f;
    addAccount(f.conn(), "01", "现金", "100", "40");
    f.open();
    // A new account shows its opening balance (rounded to the money format)
    // as its current balance.
    {
      ModalDriverGuard driver([&](QDialog& d) {
        TfrmEditBank& b = bankDialog(d);
        b.edtCode->setText("02");
        b.edtName->setText("农业银行");
        // Letters, the minus sign and the second point are dropped as typed: 1 2 [a] 3 [-] . 4 5 5
        // [.] 6 leaves 123.4556.
        QTest::keyClicks(b.edtInitMoney, "12a3-.455.6");  // only digits and one point
        QCOMPARE(b.edtInitMoney->text(), QString("123.4556"));
        b.cbbState->setCurrentIndex(1);
        b.btnSave->click();
        b.btnClose->click();
      });
      f.page->AddRecord();
    }
    // 123.4556 is rounded to two places for both columns. Index 1 of the state box stored the
    // account as not in use.
    QCOMPARE(f.cell("02", "INITMONEY"), QString("123.46"));
    QCOMPARE(f.cell("02", "BANKMONEY"), QString("123.46"));
    QCOMPARE(f.cell("02", "BANKSTATE"), QString("否"));

    // Changing the opening balance moves the current balance with it.
    f.select("01");
    {
      ModalDriverGuard driver([&](QDialog& d) {
        TfrmEditBank& b = bankDialog(d);
        QCOMPARE(b.windowTitle(), QString("修改记录"));
        QVERIFY(!b.edtCode->isEnabled());
        QVERIFY(b.btnModCode->isVisible());
        QCOMPARE(b.edtInitMoney->text(), QString("100.00"));
        b.edtInitMoney->setText("150");
        b.edtName->setText("现金柜");
        // Saving a change closes the dialog at once, unlike saving a new record.
        b.btnSave->click();
        QVERIFY(!b.isVisible());
      });
      f.page->EditRecord();
    }
    // The stored BANKMONEY stays 40 (checked next), so the current balance shown is the new
    // opening 150 plus 40.
    QCOMPARE(f.cell("01", "BANKMONEY"), QString("190.00"));
    QCOMPARE(f.cell("01", "BANKNAME"), QString("现金柜"));
    QCOMPARE(count(f.conn(), "SELECT COUNT(*) FROM ZLBANK WHERE BANKCODE='01' AND BANKMONEY=40"),
             1);
    // Messages collect over the whole test: first the add's, then the change's.
    QCOMPARE(f.messages.messageTexts(), QStringList({kSavedNew, kSavedChange}));
  }

  void codeChangeAcrossTheDocuments() {
    BankFixture f;
    addAccount(f.conn(), "01", "现金", "0", "0");
    addAccount(f.conn(), "02", "银行", "0", "0");
    // Code 01 is named once in each document table; 02 is named only in SZBILL.
    for (const QString& t : kDocuments) referFrom(f.conn(), t, "01", t + "-1");
    referFrom(f.conn(), "SZBILL", "02", "SZ-2");
    f.open();
    f.select("01");

    // Onto an existing code: refused, nothing changed.
    f.messages.answerPrompt("02");
    ModalDriverGuard refused([&](QDialog& d) {
      bankDialog(d).btnModCode->click();
      QVERIFY(d.isVisible());
    });
    f.page->EditRecord();
    QCOMPARE(f.messages.messageTexts(), QStringList{"系统已存在该编码，请输入另一个。"});
    QCOMPARE(uses(f.conn(), "01"), QList<std::int64_t>({1, 1, 1}));

    f.messages.clear();
    // The padded answer is trimmed: afterwards the documents are found under "09".
    f.messages.answerPrompt(" 09 ");
    {
      ModalDriverGuard driver([&](QDialog& d) {
        bankDialog(d).btnModCode->click();
        QVERIFY(!d.isVisible());  // closed after the change
      });
      f.page->EditRecord();
    }
    QCOMPARE(f.messages.prompts().at(0).title, QString("编码修改"));
    QCOMPARE(f.messages.prompts().at(0).prompt, QString("请输入一个新的编码"));
    QCOMPARE(f.messages.messageTexts(),
             QStringList{"编码修改成功，刷新资料窗口将会看到已修改的编码。"});
    QCOMPARE(uses(f.conn(), "09"), QList<std::int64_t>({1, 1, 1}));
    QCOMPARE(uses(f.conn(), "01"), QList<std::int64_t>({0, 0, 0}));
    // Only the references to the changed code moved; the other account's document is untouched.
    QCOMPARE(uses(f.conn(), "02"), QList<std::int64_t>({0, 1, 0}));
    QStringList shown = f.shown();
    shown.sort();  // the list has no order of its own
    QCOMPARE(shown, QStringList({"02", "09"}));
  }

  // Where an account is used in several tables, the rows show the order of the checks: YSYFMONEY
  // is reported before SKFKBILL, and SZBILL before SKFKBILL. Only the first match's message
  // appears.
  void deleteRefusedWhenInUse_data() {
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<QString>("message");
    QTest::newRow("prepayment") << QStringList({"YSYFMONEY", "SKFKBILL"})
                                << "本帐户已经在预收预付款单据中使用，不能删除。";
    QTest::newRow("income and expense")
        << QStringList({"SKFKBILL", "SZBILL"}) << "本帐户已经在日常收支单据中使用，不能删除。";
    QTest::newRow("receipt") << QStringList({"SKFKBILL"})
                             << "本帐户已经在收款付款单据中使用，不能删除。";
  }
  void deleteRefusedWhenInUse() {
    QFETCH(QStringList, documents);
    QFETCH(QString, message);
    BankFixture f;
    addAccount(f.conn(), "01", "现金", "0", "0");
    for (const QString& t : documents) referFrom(f.conn(), t, "01", t + "-1");
    f.open();
    f.select("01");
    f.page->DelRecord();
    QCOMPARE(f.messages.messageTexts(), QStringList{message});
    QCOMPARE(f.shown(), QStringList{"01"});
  }

  void deleteAnUnusedAccount() {
    BankFixture f;
    addAccount(f.conn(), "01", "现金", "0", "0");
    addAccount(f.conn(), "02", "银行", "0", "0");
    f.open();
    f.select("02");
    // Declining the question keeps the record. The question text itself is recorded in
    // messageTexts, which is why it appears twice below.
    f.messages.answerQuestion(false);
    f.page->DelRecord();
    QCOMPARE(f.shown(), QStringList({"01", "02"}));
    f.messages.answerQuestion(true);
    f.page->DelRecord();
    QCOMPARE(f.messages.messageTexts(),
             QStringList({"是否真的要删除该结算帐户资料。", "是否真的要删除该结算帐户资料。"}));
    QCOMPARE(f.shown(), QStringList{"01"});
  }

  // With no accounts, both edit and delete only warn, and no dialog opens, so no driver is needed.
  void emptyListWarns() {
    BankFixture f;
    f.open();
    f.page->EditRecord();
    f.page->DelRecord();
    QCOMPARE(f.messages.messageTexts(),
             QStringList({"当前没有结算帐户信息。", "当前没有结算帐户信息。"}));
  }
};

QTEST_MAIN(TestBankPage)
#include "tst_bankpage.moc"
