// The employee page and dialog on a real account set: automatic "E" codes,
// sex and date of joining, the default handler of new bills, a code change
// onto a code another employee has, the delete without use test, and the
// search bar.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "app/Application.h"
#include "forms/base/DataGrid.h"
#include "forms/base/InputDialogs.h"
#include "forms/base/LookupField.h"
#include "engine/masterdata/ClassTrees.h"
#include "masterdata/EditEmployeeDialog.h"
#include "masterdata/ZlEmployeePage.h"
#include "ui/MasterDataPageFixture.h"

using namespace qm;
using namespace qm::ui;
using test::count;
using test::exec;

namespace {

const QString kSavedNew = QStringLiteral("保存成功，可继续录入下笔记录。");
const QString kSavedChange = QStringLiteral("保存成功，即将关闭该窗口。");

struct EmployeesFixture : test::MasterDataFixture {
  std::unique_ptr<TfrmZlEmployee> page;
  void open() { page = openPage<TfrmZlEmployee>(); }
  QStringList shown() { return page->shownCodes(); }
  void select(const QString& code) { QVERIFY2(page->selectCode(code), qPrintable(code)); }
};

}  // namespace

class TestEmployeesPage : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { setupApplication(*qApp); }

  // New employees with automatic codes, sex and date of joining; the ticked
  // default-handler box makes new bills propose the employee and is
  // unticked after the save.
  void newEmployeesAndDefaultHandler() {
    EmployeesFixture f;
    const auto dept =
        *masterdata::addClass(f.conn(), masterdata::ClassTable::Employee, 0, "销售部");
    QVERIFY(f.dm().saveSetting("AutoEmpCode", "1"));
    f.open();
    QCOMPARE(f.page->windowTitle(), QString("员工资料管理"));
    QStringList codes;
    ModalDriverGuard driver([&](QDialog& d) {
      auto& dlg = static_cast<TfrmEditEmployee&>(d);
      codes << dlg.edtCode->text();
      dlg.edtName->setText("李四");
      QCOMPARE(dlg.edtIMCode->text(), QString("LS"));
      dlg.cbbSex->setCurrentIndex(dlg.cbbSex->findText("女性"));
      dlg.dtInDate->setDate(QDate(2023, 5, 6));
      dlg.edtClass->setValue(QString::number(dept), "销售部");
      dlg.cbxDefault->setChecked(true);
      QVERIFY(dlg.btnSaveClick());
      QVERIFY(!dlg.cbxDefault->isChecked());
      codes << dlg.edtCode->text();
      // The second one keeps sex and department; the date is today again.
      QCOMPARE(dlg.cbbSex->currentText(), QString("女性"));
      QCOMPARE(dlg.dtInDate->date(), QDate::currentDate());
      dlg.edtName->setText("王五");
      QVERIFY(dlg.btnSaveClick());
    });
    f.page->AddRecord();
    QCOMPARE(codes, QStringList({"E00001", "E00002"}));
    QCOMPARE(f.messages.messageTexts(), QStringList({kSavedNew, kSavedNew}));
    QCOMPARE(count(f.conn(),
                   "SELECT COUNT(*) FROM ZLEMPLOYEE WHERE EMPCODE='E00001' AND EMPNAME='李四' AND "
                   "EMPSEX='女性' AND EMPINDATE='2023-05-06' AND EMPSTATE AND CLASSID=?",
                   {dept}),
             1);
    QCOMPARE(f.dm().settings().DefaultEmp, QString("李四"));
    QCOMPARE(f.dm().GetDefaultEmp(), QString("李四"));
    QCOMPARE(f.shown(), QStringList({"E00001", "E00002"}));

    // Opened for a change, the box shows who the default handler is.
    bool ticked = false;
    {
      ModalDriverGuard look(
          [&](QDialog& d) { ticked = static_cast<TfrmEditEmployee&>(d).cbxDefault->isChecked(); });
      f.select("E00001");
      f.page->EditRecord();
    }
    QVERIFY(ticked);
  }

  // The code changes in an ordinary save; a code another employee has is
  // refused by the database's key and the dialog stays open.
  void codeChangeOntoATakenCode() {
    EmployeesFixture f;
    const auto dept =
        *masterdata::addClass(f.conn(), masterdata::ClassTable::Employee, 0, "仓储部");
    test::addStaff(f.conn(), "E1", "张三", true, "ZS", dept);
    test::addStaff(f.conn(), "E2", "李四", true, "LS", dept);
    f.open();
    f.select("E1");
    bool stayedOpen = false;
    ModalDriverGuard driver([&](QDialog& d) {
      auto& dlg = static_cast<TfrmEditEmployee&>(d);
      QVERIFY(dlg.edtCode->isEnabled());
      dlg.edtCode->setText("E2");
      QVERIFY(!dlg.btnSaveClick());
      stayedOpen = dlg.isVisible();
      dlg.edtCode->setText("E3");
      QVERIFY(dlg.btnSaveClick());
    });
    f.page->EditRecord();
    QVERIFY(stayedOpen);
    QCOMPARE(f.messages.messageTexts(),
             QStringList({masterdata::kEmployeeCodeTaken, kSavedChange}));
    QCOMPARE(f.shown(), QStringList({"E2", "E3"}));
    QCOMPARE(
        count(f.conn(), "SELECT COUNT(*) FROM ZLEMPLOYEE WHERE EMPNAME='张三' AND EMPCODE='E3'"),
        1);
  }

  // Bills keep the handler's name: an employee named on a bill can go.
  void deleteDoesNotAskBills() {
    EmployeesFixture f;
    test::addStaff(f.conn(), "E1", "张三");
    exec(f.conn(),
         "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, BILLMAN) VALUES ('XS1', 'XS', '张三')");
    f.open();
    f.select("E1");
    f.messages.answerQuestion(true);
    f.page->btnDel->click();
    QCOMPARE(f.messages.messageTexts(), QStringList{"是否真的要删除该员工资料。"});
    QCOMPARE(f.shown(), QStringList());
    QCOMPARE(count(f.conn(), "SELECT COUNT(*) FROM BUSBILL WHERE BILLMAN='张三'"), 1);
    // An empty list has nothing to delete.
    f.page->btnDel->click();
    QCOMPARE(f.messages.messageTexts().last(), QString("当前没有员工记录。"));
  }

  void searchBar_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("name") << "姓名"
                          << "张" << QStringList({"E1", "E3"});
    QTest::newRow("pinyin initials") << "拼音简码"
                                     << "ZS" << QStringList({"E1"});
    QTest::newRow("sex") << "性别"
                         << "女" << QStringList({"E2"});
    // The state is a boolean column: the words shown for it are searched.
    QTest::newRow("state employed") << "职员状态"
                                    << "在职" << QStringList({"E1", "E2"});
    QTest::newRow("state left") << "职员状态"
                                << "离职" << QStringList({"E3"});
    QTest::newRow("state, part of both words") << "职员状态"
                                               << "职" << QStringList({"E1", "E2", "E3"});
    QTest::newRow("state, no such word") << "职员状态"
                                         << "退休" << QStringList();
  }
  void searchBar() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    EmployeesFixture f;
    test::addStaff(f.conn(), "E1", "张三", true, "ZS");
    test::addStaff(f.conn(), "E2", "李四", true, "LS");
    test::addStaff(f.conn(), "E3", "张小明", false, "ZXM");
    exec(f.conn(), "UPDATE ZLEMPLOYEE SET EMPSEX='女性' WHERE EMPCODE='E2'");
    f.open();
    f.page->cbbField->setCurrentIndex(f.page->cbbField->findText(field));
    f.page->edtKey->setText(text);
    f.page->btnSearch->click();
    QCOMPARE(f.shown(), expected);
    QVERIFY2(f.messages.messageTexts().isEmpty(), qPrintable(f.messages.messageTexts().join("; ")));
  }
};

QTEST_MAIN(TestEmployeesPage)
#include "tst_employeespage.moc"
