// The warehouse page and dialog on a real account set: a new warehouse with
// its keeper from the employee chooser and the default warehouse of new
// bills, the rename over every bill, transfer and stock row (refused onto a
// name that exists, undone as a whole when it fails), and the in-use rule.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "app/Application.h"
#include "forms/base/DataGrid.h"
#include "forms/base/InputDialogs.h"
#include "forms/base/LookupField.h"
#include "masterdata/EditCkInfoDialog.h"
#include "masterdata/EmployeeChooser.h"
#include "masterdata/ZlCkInfoPage.h"
#include "ui/MasterDataPageFixture.h"

using namespace qm;
using namespace qm::ui;
using test::count;
using test::exec;

namespace {

// The message each successful save shows while the dialog stays open for the next record.
const QString kSavedNew = QStringLiteral("保存成功，可继续录入下笔记录。");

// Every place that names a warehouse, with one row naming `name`
// (the transfer's two sides on two transfers).
void referEverywhere(db::Connection& conn, const QString& name) {
  // Each of the six places in kPlaces gets exactly one row naming `name`. A transfer's other side
  // is set to a name no warehouse has.
  exec(conn, "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CKNAME) VALUES ('XS1', 'XS', ?)", {name});
  exec(conn, "INSERT INTO RKBILL (BILLCODE, BILLTYPE, CKNAME) VALUES ('RK1', 'RK', ?)", {name});
  exec(conn, "INSERT INTO PDBILL (BILLCODE, CKNAME) VALUES ('PD1', ?)", {name});
  exec(conn, "INSERT INTO DBBILL (BILLCODE, INCK, OUTCK) VALUES ('DB1', ?, '别处')", {name});
  exec(conn, "INSERT INTO DBBILL (BILLCODE, INCK, OUTCK) VALUES ('DB2', '别处', ?)", {name});
  test::addStock(conn, name, "S1", "5");
}

// One table and column that can name a warehouse. DBBILL appears twice, once for each side of a
// transfer.
struct Place {
  const char* table;
  const char* column;
};
const Place kPlaces[] = {{"BUSBILL", "CKNAME"}, {"RKBILL", "CKNAME"}, {"PDBILL", "CKNAME"},
                         {"DBBILL", "INCK"},    {"DBBILL", "OUTCK"},  {"STOCKINFO", "CKNAME"}};

QList<std::int64_t> uses(db::Connection& conn, const QString& name) {
  QList<std::int64_t> n;
  for (const Place& p : kPlaces)
    n << count(conn, QString("SELECT COUNT(*) FROM %1 WHERE %2=?").arg(p.table, p.column), {name});
  return n;
}

struct WarehousesFixture : test::MasterDataFixture {
  std::unique_ptr<TfrmZlCkInfo> page;
  void open() { page = openPage<TfrmZlCkInfo>(); }
  QStringList shown() { return page->shownNames(); }
  // Takes the name's position in shownNames as its view row, maps that through sourceRowAt, and
  // makes it current.
  void select(const QString& name) {
    const QStringList names = shown();
    QVERIFY2(names.contains(name), qPrintable(name));
    page->DBGrid->setCurrentSourceRow(page->DBGrid->sourceRowAt(int(names.indexOf(name))));
  }
};

}  // namespace

class TestWarehousesPage : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { setupApplication(*qApp); }

  // The keeper comes from the employee chooser (only employees in post are
  // offered); "设为默认仓库" makes new bills propose the warehouse.
  void newWarehouseWithKeeperAndDefault() {
    WarehousesFixture f;
    test::addStaff(f.conn(), "E1", "张三");
    // A keeper added with `false` must not be offered; only E1 shows up in the chooser.
    test::addStaff(f.conn(), "E2", "离职的人", false);
    f.open();
    QCOMPARE(f.page->windowTitle(), QString("仓库设置"));
    QVERIFY(!f.page->btnClass->isVisible());
    QStringList offered;
    ModalDriverGuard driver([&](QDialog& d) {
      auto& dlg = static_cast<TfrmEditCkInfo&>(d);
      dlg.edtCode->setText("北仓");
      // Without a keeper the save is refused.
      QVERIFY(!dlg.btnSaveClick());
      {
        // This guard lives only in the block. It drives the chooser opened by chooseRequested,
        // takes row 0, and records the offered codes.
        ModalDriverGuard chooser([&](QDialog& c) {
          auto& emp = static_cast<TfrmSelectEmp&>(c);
          offered = emp.codes();
          emp.selectRow(0);
          emp.choose();
        });
        emit dlg.edtMan->chooseRequested();
      }
      QCOMPARE(dlg.edtMan->name(), QString("张三"));
      dlg.cbxDefault->setChecked(true);
      QVERIFY(dlg.btnSaveClick());
      // After the save the default box is unticked again for the next record.
      QVERIFY(!dlg.cbxDefault->isChecked());
    });
    f.page->AddRecord();
    QCOMPARE(offered, QStringList{"E1"});
    // The refused save's message comes first, then the save message.
    QCOMPARE(f.messages.messageTexts(), QStringList({"仓管员不能为空。", kSavedNew}));
    QCOMPARE(f.shown(), QStringList{"北仓"});
    QCOMPARE(count(f.conn(),
                   "SELECT COUNT(*) FROM ZLCKINFO WHERE CKNAME='北仓' AND CKMAN='张三' "
                   "AND CKSTATE AND OPERMAN=?",
                   {f.dm().CurUserName()}),
             1);
    // The new warehouse becomes the one that new bills propose.
    QCOMPARE(f.dm().GetDefaultCK(), QString("北仓"));

    // Opening the default warehouse again must show the box ticked.
    bool ticked = false;
    ModalDriverGuard look(
        [&](QDialog& d) { ticked = static_cast<TfrmEditCkInfo&>(d).cbxDefault->isChecked(); });
    f.page->EditRecord();
    QVERIFY(ticked);
  }

  void renameRunsOverEveryBillAndStock() {
    WarehousesFixture f;
    test::addWarehouse(f.conn(), "主仓");
    referEverywhere(f.conn(), "主仓");
    f.open();
    f.select("主仓");
    f.messages.answerPrompt("新仓");
    ModalDriverGuard driver([&](QDialog& d) {
      auto& dlg = static_cast<TfrmEditCkInfo&>(d);
      // The name is locked in edit mode; only the rename button changes it.
      QVERIFY(!dlg.edtCode->isEnabled());
      dlg.btnModName->click();
    });
    f.page->EditRecord();
    QCOMPARE(f.messages.messageTexts(), QStringList{masterdata::kWarehouseRenamed});
    QCOMPARE(f.messages.prompts().at(0).title, QString("名称修改"));
    // Each of the six places moved, so both sides of a transfer and the stock row are renamed.
    QCOMPARE(uses(f.conn(), "新仓"), QList<std::int64_t>({1, 1, 1, 1, 1, 1}));
    QCOMPARE(uses(f.conn(), "主仓"), QList<std::int64_t>({0, 0, 0, 0, 0, 0}));
    QCOMPARE(f.shown(), QStringList{"新仓"});
  }

  void renameRefusedOntoAnExistingName() {
    WarehousesFixture f;
    test::addWarehouse(f.conn(), "主仓");
    test::addWarehouse(f.conn(), "次仓");
    referEverywhere(f.conn(), "主仓");
    f.open();
    f.select("主仓");
    f.messages.answerPrompt("次仓");
    ModalDriverGuard driver([&](QDialog& d) {
      auto& dlg = static_cast<TfrmEditCkInfo&>(d);
      dlg.btnModName->click();
      // A refused rename leaves the dialog open for another try.
      QVERIFY(dlg.isVisible());
    });
    f.page->EditRecord();
    QCOMPARE(f.messages.messageTexts(), QStringList{masterdata::kNameExists});
    QCOMPARE(uses(f.conn(), "主仓"), QList<std::int64_t>({1, 1, 1, 1, 1, 1}));
  }

  // Another operator holds the stock row: the rename fails and no bill is
  // renamed either.
  void renameFailingChangesNothing() {
    WarehousesFixture f;
    test::addWarehouse(f.conn(), "主仓");
    referEverywhere(f.conn(), "主仓");
    db::TxOptions quick = f.conn().defaultTxOptions();
    quick.lockTimeoutSeconds = 1;
    f.conn().setDefaultTxOptions(quick);
    auto other = f.tdm.attachAgain();
    auto lock = std::make_unique<db::Transaction>(*other);
    // The other connection updates the stock row and holds it until rollback.
    lock->exec("UPDATE STOCKINFO SET SPQTY=6 WHERE CKNAME='主仓'");
    f.open();
    f.select("主仓");
    f.messages.answerPrompt("新仓");
    ModalDriverGuard driver([&](QDialog& d) { static_cast<TfrmEditCkInfo&>(d).changeName(); });
    f.page->EditRecord();
    lock->rollback();
    QCOMPARE(f.messages.messageTexts().size(), 1);
    QVERIFY2(f.messages.messageTexts().at(0).startsWith("错误："),
             qPrintable(f.messages.messageTexts().at(0)));
    // The bill tables still read 1 as well, not only the held stock row.
    QCOMPARE(uses(f.conn(), "主仓"), QList<std::int64_t>({1, 1, 1, 1, 1, 1}));
    QCOMPARE(count(f.conn(), "SELECT COUNT(*) FROM ZLCKINFO WHERE CKNAME='新仓'"), 0);
  }

  void deleteRule_data() {
    // Row names read "TABLE.COLUMN", such as "DBBILL.INCK".
    QTest::addColumn<int>("place");  // index into kPlaces, -1: nowhere
    for (int i = 0; i < int(std::size(kPlaces)); ++i)
      QTest::newRow(qPrintable(QString("%1.%2").arg(kPlaces[i].table, kPlaces[i].column))) << i;
    QTest::newRow("nowhere") << -1;
  }
  void deleteRule() {
    QFETCH(int, place);
    WarehousesFixture f;
    test::addWarehouse(f.conn(), "主仓");
    test::addWarehouse(f.conn(), "次仓");
    referEverywhere(f.conn(), "次仓");  // another warehouse's use does not count
    // The WHERE moves only the side naming 次仓, so a transfer's other side, named 别处, stays as it
    // was.
    if (place >= 0)
      exec(f.conn(), QString("UPDATE %1 SET %2='主仓' WHERE %2='次仓'")
                         .arg(kPlaces[place].table, kPlaces[place].column));
    f.open();
    f.select("主仓");
    if (place < 0) f.messages.answerQuestion(true);
    f.page->btnDel->click();
    if (place < 0) {
      // Referenced nowhere: the confirmation is answered yes and the warehouse leaves the list.
      QCOMPARE(f.messages.messageTexts(), QStringList{"是否真的要删除该仓库资料。"});
      QCOMPARE(f.shown(), QStringList{"次仓"});
    } else {
      QCOMPARE(f.messages.messageTexts(), QStringList{masterdata::kWarehouseInUse});
      QCOMPARE(f.shown(), QStringList({"主仓", "次仓"}));
    }
  }
};

QTEST_MAIN(TestWarehousesPage)
#include "tst_warehousespage.moc"
