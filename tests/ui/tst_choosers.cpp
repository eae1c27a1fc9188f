// The trading-unit and employee choosers on a real account set: only units
// in use and employees in post are offered, the search finds pinyin
// initials (in either case), the class tree filters, the choice carries the
// record's fields, "新增" adds through the record dialog, and an empty list
// cannot be chosen from. Also pictures of a page and a chooser.

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "app/Application.h"
#include "forms/base/InputDialogs.h"
#include "forms/base/LookupField.h"
#include "masterdata/ClassTreeView.h"
#include "engine/masterdata/ClassTrees.h"
#include "masterdata/EditCkInfoDialog.h"
#include "masterdata/EditCustomDialog.h"
#include "masterdata/EditEmployeeDialog.h"
#include "masterdata/EmployeeChooser.h"
#include "masterdata/UnitChooser.h"
#include "masterdata/ZlCustomPage.h"
#include "ui/MasterDataPageFixture.h"

using namespace qm;
using namespace qm::ui;
using test::exec;

namespace {

// K2 is stopped, K3 goes into the given class (0 keeps it at the top), and the last text argument
// holds the pinyin initials that the search matches. K1 gets the contact and the 8.5 advance
// checked by unitChoice.
void someUnits(db::Connection& conn, std::int64_t classId) {
  test::addUnit(conn, "K1", "长城商贸", true, "CCSM");
  test::addUnit(conn, "K2", "长城旧店", false, "CCJD");
  test::addUnit(conn, "K3", "东方物流", true, "DFWL", classId);
  exec(conn, "UPDATE ZLCUSTOM SET CUSMAN='王经理', YSMONEY=8.5 WHERE CUSCODE='K1'");
}

}  // namespace

class TestChoosers : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { face = setupApplication(*qApp).fontFamily; }

  void unitsInUseOnly() {
    test::MasterDataFixture f;
    const auto cls =
        *masterdata::addClass(f.conn(), masterdata::ClassTable::TradingUnit, 0, "物流");
    someUnits(f.conn(), cls);
    TfrmSelectCustom chooser(f.dm());
    QCOMPARE(chooser.windowTitle(), QString("往来单位选择"));
    QCOMPARE(chooser.codes(), QStringList({"K1", "K3"}));
    QCOMPARE(chooser.edtSearch()->placeholderText(), kChooserSearchHint);
    // selectClass reports whether the class was found; choosing it narrows the list to K3, and
    // selecting the root widens it again.
    QVERIFY(chooser.classTree()->selectClass(cls));
    QCOMPARE(chooser.codes(), QStringList{"K3"});
    chooser.classTree()->selectRoot();
    QCOMPARE(chooser.codes(), QStringList({"K1", "K3"}));
  }

  void unitSearch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // K2 also starts with CC, but stopped units are never offered.
    QTest::newRow("pinyin upper") << "CC" << QStringList{"K1"};  // K2 is stopped
    QTest::newRow("pinyin lower") << "dfwl" << QStringList{"K3"};
    QTest::newRow("name") << "物流" << QStringList{"K3"};
    QTest::newRow("contact") << "王经理" << QStringList{"K1"};
    QTest::newRow("phone") << "021-K3" << QStringList{"K3"};
    // A single quote is searched as plain text: nothing matches and no message is raised.
    QTest::newRow("quote") << "O'" << QStringList();
    QTest::newRow("empty: all in use") << "" << QStringList({"K1", "K3"});
  }
  void unitSearch() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    test::MasterDataFixture f;
    someUnits(f.conn(), 0);
    TfrmSelectCustom chooser(f.dm());
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    chooser.edtSearch()->setFocus();
    chooser.edtSearch()->setText(text);  // typed (keyClicks takes Latin-1 only)
    QTest::keyClick(chooser.edtSearch(), Qt::Key_Return);
    QCOMPARE(chooser.codes(), expected);
    QVERIFY(f.messages.messageTexts().isEmpty());
    QVERIFY(chooser.isVisible());  // Enter searched, it did not choose
  }

  // The choice carries the unit's fields; the initial text searches at once.
  void unitChoice() {
    test::MasterDataFixture f;
    someUnits(f.conn(), 0);
    std::optional<CustomChoice> c;
    {
      // The initial text ccsm filters before the dialog shows, so only K1 is listed, and Enter on
      // the grid chooses it.
      ModalDriverGuard driver([](QDialog& d) {
        auto& chooser = static_cast<TfrmSelectCustom&>(d);
        QCOMPARE(chooser.codes(), QStringList{"K1"});
        QTest::keyClick(chooser.grid(), Qt::Key_Return);
      });
      c = TfrmSelectCustom::pick(f.dm(), nullptr, "ccsm");
    }
    QVERIFY(c.has_value());
    QCOMPARE(c->code, QString("K1"));
    QCOMPARE(c->name, QString("长城商贸"));
    QCOMPARE(c->contact, QString("王经理"));
    QCOMPARE(c->phone, QString("021-K1"));
    QCOMPARE(c->address, QString("长城商贸路1号"));
    QCOMPARE(c->taxNo, QString("TAX-K1"));
    // The advance received comes from the YSMONEY value set in someUnits.
    QCOMPARE(c->advanceReceived, Money::fromText(QStringLiteral("8.5")));

    // Closed without a choice.
    ModalDriverGuard close(
        [](QDialog& d) { static_cast<TfrmSelectCustom&>(d).btnClose()->click(); });
    // Closing without a choice makes pick return an empty optional. The close driver lives to the
    // end of the test.
    QVERIFY(!TfrmSelectCustom::pick(f.dm()).has_value());
  }

  void emptyListCannotBeChosen() {
    test::MasterDataFixture f;
    TfrmSelectCustom units(f.dm());
    // Choosing from an empty list selects nothing and shows one message per chooser.
    units.choose();
    QVERIFY(!units.FIsSelect());
    TfrmSelectEmp staff(f.dm());
    staff.choose();
    QVERIFY(!staff.FIsSelect());
    QCOMPARE(f.messages.messageTexts(), QStringList({"没有客户信息。", "没有职员信息。"}));
  }

  // "新增" adds a unit through the unit dialog and lists it at once.
  void addFromTheChooser() {
    test::MasterDataFixture f;
    const auto cls =
        *masterdata::addClass(f.conn(), masterdata::ClassTable::TradingUnit, 0, "客户");
    someUnits(f.conn(), 0);
    TfrmSelectCustom chooser(f.dm(), nullptr, "CC");
    ModalDriverGuard driver([&](QDialog& d) {
      auto& dlg = static_cast<TfrmEditCustom&>(d);
      // Automatic coding is turned off so the typed code K7 is kept.
      if (dlg.cbxAutoCode->isChecked()) dlg.cbxAutoCode->click();
      dlg.edtCode->setText("K7");
      dlg.edtName->setText("新客户");
      dlg.edtClass->setValue(QString::number(cls), "客户");
      QVERIFY(dlg.btnSaveClick());
    });
    chooser.btnAdd()->click();
    // The chooser opened with the search "CC", yet after the add its search text is cleared and
    // every unit in use is listed, K7 included.
    QCOMPARE(chooser.codes(), QStringList({"K1", "K3", "K7"}));
    QCOMPARE(chooser.searchText(), QString());
  }

  void employeesInPostOnly() {
    test::MasterDataFixture f;
    test::addStaff(f.conn(), "E1", "张三", true, "ZS");
    test::addStaff(f.conn(), "E2", "张四", false, "ZS");
    test::addStaff(f.conn(), "E3", "李四", true, "LS");
    TfrmSelectEmp chooser(f.dm());
    QCOMPARE(chooser.windowTitle(), QString("员工选择"));
    QCOMPARE(chooser.codes(), QStringList({"E1", "E3"}));
    // "zs" matches both E1 and E2, but E2 is not in post. For the same reason "张" finds 张三 only.
    chooser.search("zs");
    QCOMPARE(chooser.codes(), QStringList{"E1"});
    chooser.search("张");
    QCOMPARE(chooser.codes(), QStringList{"E1"});
    chooser.selectRow(0);
    chooser.choose();
    QVERIFY(chooser.FIsSelect());
    QCOMPARE(chooser.choice().name, QString("张三"));
    QCOMPARE(chooser.choice().code, QString("E1"));
  }

  void screenshots() {
    // Pictures go to a screenshots folder under QUILLMAR_BINARY_DIR, or under the current
    // directory when that variable is not set.
    const QString dir =
        qEnvironmentVariable("QUILLMAR_BINARY_DIR", QDir::currentPath()) + "/screenshots";
    QVERIFY(QDir().mkpath(dir));
    test::MasterDataFixture f;
    const auto cls =
        *masterdata::addClass(f.conn(), masterdata::ClassTable::TradingUnit, 0, "华东客户");
    // A sub-class under the first class gives the class tree a second level in the pictures.
    masterdata::addClass(f.conn(), masterdata::ClassTable::TradingUnit, cls, "上海");
    masterdata::addClass(f.conn(), masterdata::ClassTable::TradingUnit, 0, "供应商");
    someUnits(f.conn(), cls);
    test::addUnit(f.conn(), "K4", "华联超市", true, "HLCS", cls);
    exec(f.conn(), "UPDATE ZLCUSTOM SET YFMONEY=1200 WHERE CUSCODE='K4'");
    auto page = f.openPage<TfrmZlCustom>();
    page->resize(1280, 600);
    QVERIFY(page->grab().save(dir + "/units-page.png"));
    TfrmSelectCustom chooser(f.dm());
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QVERIFY(chooser.grab().save(dir + "/unit-chooser.png"));
    // The unit dialog is given the page's grid. prepareAdd sets it up as a new record before the
    // name is typed.
    TfrmEditCustom dialog(f.dm(), nullptr, page->DBGrid);
    dialog.prepareAdd();
    dialog.edtName->setText("华联超市");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.grab().save(dir + "/unit-dialog.png"));
    TfrmEditEmployee employee(f.dm());
    employee.prepareAdd();
    employee.show();
    QVERIFY(QTest::qWaitForWindowExposed(&employee));
    QVERIFY(employee.grab().save(dir + "/employee-dialog.png"));
    TfrmEditCkInfo warehouse(f.dm());
    warehouse.prepareAdd();
    warehouse.show();
    QVERIFY(QTest::qWaitForWindowExposed(&warehouse));
    QVERIFY(warehouse.grab().save(dir + "/warehouse-dialog.png"));
    qInfo("%s", qPrintable(dir));
  }

 private:
  QString face;
};

QTEST_MAIN(TestChoosers)
#include "tst_choosers.moc"
