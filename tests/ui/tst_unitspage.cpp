// The trading-unit page and dialog on a real account set: the list with its
// advance balances, the search bar and the class filter, automatic "K"
// codes, the code change over every bill and money document (refused onto
// an existing code, undone as a whole when it fails), and the delete rule.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/Application.h"
#include "forms/base/DataGrid.h"
#include "forms/base/InputDialogs.h"
#include "forms/base/LookupField.h"
#include "masterdata/ClassTreeView.h"
#include "engine/masterdata/ClassTrees.h"
#include "masterdata/EditCustomDialog.h"
#include "masterdata/ZlCustomPage.h"
#include "ui/MasterDataPageFixture.h"

using namespace qm;
using namespace qm::ui;
using test::count;
using test::exec;

namespace {

// The message each successful save shows while the dialog stays open for the next record;
// automaticCodes expects it once per saved unit.
const QString kSavedNew = QStringLiteral("保存成功，可继续录入下笔记录。");

// The tables that name a unit, with a row naming `code`.
void referEverywhere(db::Connection& conn, const QString& code) {
  // Each of the five tables gets exactly one row naming `code`, so uses() reads 1 everywhere. The
  // bill codes are fixed, so each fixture calls this once, for one unit.
  exec(conn, "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CUSCODE) VALUES ('XS1', 'XS', ?)", {code});
  exec(conn, "INSERT INTO RKBILL (BILLCODE, BILLTYPE, CUSCODE) VALUES ('RK1', 'RK', ?)", {code});
  exec(conn, "INSERT INTO INITMONEY (BILLCODE, BILLTYPE, CUSCODE) VALUES ('QC1', 1, ?)", {code});
  exec(conn, "INSERT INTO YSYFMONEY (BILLCODE, CUSCODE) VALUES ('YS1', ?)", {code});
  exec(conn, "INSERT INTO SKFKBILL (BILLCODE, CUSCODE) VALUES ('SK1', ?)", {code});
}

// Same tables and order as referEverywhere. uses() returns its counts in this order, and
// deleteRule_data makes one test row per entry.
const QStringList kReferring = {"BUSBILL", "RKBILL", "INITMONEY", "YSYFMONEY", "SKFKBILL"};

// How many rows of each referring table name `code`.
QList<std::int64_t> uses(db::Connection& conn, const QString& code) {
  // The table name is joined into the SQL from this fixed list; only the code is bound as a
  // parameter.
  QList<std::int64_t> n;
  for (const QString& t : kReferring)
    n << count(conn, "SELECT COUNT(*) FROM " + t + " WHERE CUSCODE=?", {code});
  return n;
}

// Tests insert their rows and then call open(). shown() and select() dereference `page`, so they
// need open() first.
struct UnitsFixture : test::MasterDataFixture {
  std::unique_ptr<TfrmZlCustom> page;
  void open() { page = openPage<TfrmZlCustom>(); }
  QStringList shown() { return page->shownCodes(); }
  // QVERIFY2 returns only from this helper. The calling test is still marked failed, with the
  // missing code as the message.
  void select(const QString& code) { QVERIFY2(page->selectCode(code), qPrintable(code)); }
};

}  // namespace

class TestUnitsPage : public QObject {
  Q_OBJECT
 private slots:
  // Runs once, before any test slot.
  void initTestCase() { setupApplication(*qApp); }

  // The footer sums every listed unit, stopped ones too. YSMONEY is 12.5 + 1 = "13.50" and YFMONEY
  // is 3.25 + 0 = "3.25", shown with two decimals.
  void listShowsUnitsAndBalances() {
    UnitsFixture f;
    test::addUnit(f.conn(), "K1", "长城商贸");
    test::addUnit(f.conn(), "K2", "东方旧店", false);
    exec(f.conn(), "UPDATE ZLCUSTOM SET YSMONEY=12.5, YFMONEY=3.25 WHERE CUSCODE='K1'");
    exec(f.conn(), "UPDATE ZLCUSTOM SET YSMONEY=1 WHERE CUSCODE='K2'");
    f.open();
    QCOMPARE(f.page->windowTitle(), QString("客户供应商资料管理"));
    QCOMPARE(f.shown(), QStringList({"K1", "K2"}));
    DataGrid* g = f.page->DBGrid;
    QCOMPARE(g->columnTitle("YSMONEY"), QString("预收款余额"));
    QCOMPARE(g->columnTitle("YFMONEY"), QString("预付款余额"));
    QCOMPARE(g->footerText("YSMONEY"), QString("13.50"));
    QCOMPARE(g->footerText("YFMONEY"), QString("3.25"));
    QCOMPARE(g->text(0, "YSMONEY"), QString("12.50"));
    // The stopped unit stays in the list, grey.
    const QModelIndex stopped = g->model()->index(g->viewRowOf(1), 0);
    QCOMPARE(stopped.data(Qt::ForegroundRole).value<QColor>(), colorFromTColor(8421504));
    // The active unit may have no foreground colour at all, so either no value or a different
    // colour passes.
    QVERIFY(!g->model()->index(g->viewRowOf(0), 0).data(Qt::ForegroundRole).isValid() ||
            g->model()->index(g->viewRowOf(0), 0).data(Qt::ForegroundRole).value<QColor>() !=
                colorFromTColor(8421504));
  }

  // `exact` ticks cbxLike. With it off, "K1" also matches "K10"; with it on, only the whole code
  // matches.
  void searchBar_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("pinyin initials") << "拼音简码"
                                     << "CC" << false << QStringList{"K1"};
    QTest::newRow("code contains") << "编码"
                                   << "K1" << false << QStringList{"K1", "K10"};
    QTest::newRow("code exact") << "编码"
                                << "K1" << true << QStringList{"K1"};
    // The apostrophe is searched as plain text. The page must find K10 by its name and show no
    // error message.
    QTest::newRow("quote is a value") << "名称"
                                      << "O'Brien" << false << QStringList{"K10"};
    QTest::newRow("tax number") << "税号"
                                << "TAX-K2" << true << QStringList{"K2"};
    // An empty key lists every unit, stopped K2 included, in code order "K1", "K10", "K2".
    QTest::newRow("empty lists all") << "名称"
                                     << "" << false << QStringList{"K1", "K10", "K2"};
  }
  void searchBar() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, exact);
    QFETCH(QStringList, expected);
    UnitsFixture f;
    test::addUnit(f.conn(), "K1", "长城商贸", true, "CCSM");
    test::addUnit(f.conn(), "K10", "O'Brien贸易", true, "OBRIENMY");
    test::addUnit(f.conn(), "K2", "东方旧店", false, "DFJD");
    f.open();
    // findText gives -1 for an unknown label, which the next check catches before the search runs.
    f.page->cbbField->setCurrentIndex(f.page->cbbField->findText(field));
    QVERIFY(f.page->cbbField->currentIndex() >= 0);
    f.page->edtKey->setText(text);
    f.page->cbxLike->setChecked(exact);
    f.page->btnSearch->click();
    QCOMPARE(f.shown(), expected);
    // A search that failed would show a message, so an empty message list is part of each
    // expectation.
    QVERIFY(f.messages.messageTexts().isEmpty());
  }

  // K1 sits under 北京, a child of 华北. Selecting the parent must also list units of its subclasses.
  // K2 has class 0 and appears only under the root.
  void classTreeFilters() {
    UnitsFixture f;
    const auto north =
        *masterdata::addClass(f.conn(), masterdata::ClassTable::TradingUnit, 0, "华北");
    const auto beijing =
        *masterdata::addClass(f.conn(), masterdata::ClassTable::TradingUnit, north, "北京");
    test::addUnit(f.conn(), "K1", "甲", true, {}, beijing);
    test::addUnit(f.conn(), "K2", "乙", true, {}, 0);
    f.open();
    QVERIFY(f.page->classTree()->selectClass(north));
    QCOMPARE(f.shown(), QStringList{"K1"});
    f.page->classTree()->selectRoot();
    QCOMPARE(f.shown(), QStringList({"K1", "K2"}));
  }

  // With "自动编码" each new unit gets the next "K" code; the unit starts
  // with both advance balances at zero and its pinyin initials.
  void automaticCodes() {
    UnitsFixture f;
    const auto cls =
        *masterdata::addClass(f.conn(), masterdata::ClassTable::TradingUnit, 0, "客户");
    // The setting is saved before open(), so the dialog starts with the box ticked and the code
    // field disabled.
    QVERIFY(f.dm().saveSetting("AutoCusCode", "1"));
    f.open();
    QStringList proposed;
    // The lambda drives the dialog that AddRecord opens. It records the proposed code before each
    // save and once more after the last save.
    ModalDriverGuard driver([&](QDialog& d) {
      auto& dlg = static_cast<TfrmEditCustom&>(d);
      QVERIFY(dlg.cbxAutoCode->isChecked());
      QVERIFY(!dlg.edtCode->isEnabled());
      for (const QString& name : {QString("华北物流"), QString("东方商店")}) {
        proposed << dlg.edtCode->text();
        dlg.edtName->setText(name);
        // The pinyin initials fill in from the name alone; the test never types them.
        QCOMPARE(dlg.edtIMCode->text(), name == "华北物流" ? QString("HBWL") : QString("DFSD"));
        dlg.edtClass->setValue(QString::number(cls), "客户");
        QVERIFY(dlg.btnSaveClick());
      }
      proposed << dlg.edtCode->text();
      // After a save the name is cleared for the next record.
      QVERIFY(dlg.edtName->text().isEmpty());
      // Unticking switches the setting off and leaves the code to the
      // operator.
      dlg.cbxAutoCode->click();
      QVERIFY(dlg.edtCode->isEnabled());
      QVERIFY(dlg.edtCode->text().isEmpty());
    });
    f.page->AddRecord();
    // K00003 is proposed but never saved, because unticking clears it. So only two units are
    // listed.
    QCOMPARE(proposed, QStringList({"K00001", "K00002", "K00003"}));
    QCOMPARE(f.messages.messageTexts(), QStringList({kSavedNew, kSavedNew}));
    QVERIFY(!f.dm().settings().AutoCusCode);
    QCOMPARE(f.shown(), QStringList({"K00001", "K00002"}));
    // One query checks the saved unit: zero balances, active state, the chosen class and the
    // current operator.
    QCOMPARE(count(f.conn(),
                   "SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSCODE='K00001' AND IMCODE='HBWL' AND "
                   "YSMONEY=0 AND YFMONEY=0 AND CUSSTATE AND CLASSID=? AND OPERMAN=?",
                   {cls, f.dm().CurUserName()}),
             1);
  }

  // "修改编码" renames the unit in every bill and money document with the
  // unit itself.
  void codeChangeRenamesEverywhere() {
    UnitsFixture f;
    test::addUnit(f.conn(), "K1", "长城商贸");
    referEverywhere(f.conn(), "K1");
    f.open();
    f.select("K1");
    // Queues "K9" as the answer to the new-code prompt the button opens.
    f.messages.answerPrompt("K9");
    bool shownModCode = false;
    ModalDriverGuard driver([&](QDialog& d) {
      auto& dlg = static_cast<TfrmEditCustom&>(d);
      // In edit mode the code field is locked; the separate button is the only way to change the
      // code.
      shownModCode = dlg.btnModCode->isVisible() && !dlg.edtCode->isEnabled();
      dlg.btnModCode->click();
      // A successful change closes the dialog.
      QVERIFY(!dlg.isVisible());
    });
    f.page->EditRecord();
    QVERIFY(shownModCode);
    QCOMPARE(f.messages.messageTexts(), QStringList{masterdata::kTradingUnitCodeChanged});
    QCOMPARE(f.messages.prompts().at(0).title, QString("编码修改"));
    QCOMPARE(uses(f.conn(), "K9"), QList<std::int64_t>({1, 1, 1, 1, 1}));
    QCOMPARE(uses(f.conn(), "K1"), QList<std::int64_t>({0, 0, 0, 0, 0}));
    QCOMPARE(f.shown(), QStringList{"K9"});
  }

  void codeChangeRefusedOntoExistingCode() {
    UnitsFixture f;
    test::addUnit(f.conn(), "K1", "长城商贸");
    test::addUnit(f.conn(), "K2", "东方");
    referEverywhere(f.conn(), "K1");
    f.open();
    f.select("K1");
    f.messages.answerPrompt("K2");
    ModalDriverGuard driver([&](QDialog& d) {
      auto& dlg = static_cast<TfrmEditCustom&>(d);
      dlg.btnModCode->click();
      // After the refusal the code field still holds the old code.
      QVERIFY(dlg.isVisible());  // the dialog stays for another try
      QCOMPARE(dlg.edtCode->text(), QString("K1"));
    });
    f.page->EditRecord();
    QCOMPARE(f.messages.messageTexts(), QStringList{masterdata::kCodeExists});
    // All five references stay on K1.
    QCOMPARE(uses(f.conn(), "K1"), QList<std::int64_t>({1, 1, 1, 1, 1}));
    QCOMPARE(f.shown(), QStringList({"K1", "K2"}));
  }

  // Another operator holds the receipt that names the unit: the change
  // fails and nothing at all is renamed.
  void codeChangeFailingChangesNothing() {
    UnitsFixture f;
    test::addUnit(f.conn(), "K1", "长城商贸");
    referEverywhere(f.conn(), "K1");
    // A one-second lock timeout makes the blocked update fail quickly instead of waiting.
    db::TxOptions quick = f.conn().defaultTxOptions();
    quick.lockTimeoutSeconds = 1;
    f.conn().setDefaultTxOptions(quick);
    // A second connection's open transaction updates SK1 and holds its row until rollback.
    auto other = f.tdm.attachAgain();
    auto lock = std::make_unique<db::Transaction>(*other);
    lock->exec("UPDATE SKFKBILL SET BILLNOTE='held' WHERE BILLCODE='SK1'");
    f.open();
    f.select("K1");
    f.messages.answerPrompt("K9");
    // Calls changeCode directly instead of clicking the button.
    ModalDriverGuard driver([&](QDialog& d) { static_cast<TfrmEditCustom&>(d).changeCode(); });
    f.page->EditRecord();
    // The lock is released only after EditRecord has returned, so the change met the held row.
    lock->rollback();
    QCOMPARE(f.messages.messages().size(), size_t(1));
    QVERIFY2(f.messages.messageTexts().at(0).startsWith("错误："),
             qPrintable(f.messages.messageTexts().at(0)));
    // The unlocked tables still read 1 for K1 too, which shows the change was undone as a whole,
    // not just halted at the held row.
    QCOMPARE(uses(f.conn(), "K1"), QList<std::int64_t>({1, 1, 1, 1, 1}));
    QCOMPARE(count(f.conn(), "SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSCODE='K9'"), 0);
  }

  void deleteRule_data() {
    QTest::addColumn<QString>("table");
    for (const QString& t : kReferring) QTest::newRow(qPrintable(t)) << t;
    // An empty table name means the unit is referenced nowhere.
    QTest::newRow("nowhere") << QString();
  }
  void deleteRule() {
    QFETCH(QString, table);
    UnitsFixture f;
    test::addUnit(f.conn(), "K1", "长城商贸");
    test::addUnit(f.conn(), "K2", "东方");
    referEverywhere(f.conn(), "K2");  // another unit's documents do not count
    // Every table holds exactly one row, naming K2, so this UPDATE without a WHERE moves just that
    // row to K1.
    if (!table.isEmpty()) exec(f.conn(), "UPDATE " + table + " SET CUSCODE='K1'");
    f.open();
    f.select("K1");
    // Only the deletable case asks for confirmation, so only that case queues a yes.
    if (table.isEmpty()) f.messages.answerQuestion(true);
    f.page->btnDel->click();
    if (table.isEmpty()) {
      QCOMPARE(f.messages.messageTexts(), QStringList{"是否真的要删除当前选中的信息。"});
      QCOMPARE(f.shown(), QStringList{"K2"});
    } else {
      // A unit in use is refused with one message and no question.
      QCOMPARE(f.messages.messageTexts(), QStringList{masterdata::kTradingUnitInUse});
      QCOMPARE(f.shown(), QStringList({"K1", "K2"}));
    }
    // Fails on any message or question the test did not plan for.
    QVERIFY(f.messages.unexpected().isEmpty());
  }
};

QTEST_MAIN(TestUnitsPage)
#include "tst_unitspage.moc"
