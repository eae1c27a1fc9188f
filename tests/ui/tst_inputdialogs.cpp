// The input dialogs: the new-record loop (edits emptied, combo and check
// boxes kept, dates today), the silent end of a failed check, the change
// mode closing after its save, the view mode leaving only "关闭", the save
// failures, and the automatic codes proposed on each "新增".

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "ui/MessageRecorder.h"
#include "engine/data/Tdm.h"
#include "forms/base/InputDialogs.h"
#include "forms/base/LookupField.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"

using namespace qm;
using namespace qm::ui;

namespace {

// A goods dialog reduced to a few fields of every kind; it writes goods rows.
class GoodsDialog : public TfrmBaseBaseInfoInput {
 public:
  // formName becomes the object name, and autoCodeOnEachNew shows that this name, compared without
  // regard to case, decides whether and which automatic code the base proposes. "frmEditSp" gets S
  // codes, "frmEditCustom" gets K codes, and "frmEditBank" gets none.
  GoodsDialog(data::Tdm& dm, const QString& formName) : TfrmBaseBaseInfoInput(dm) {
    setObjectName(formName);
    edtName->setObjectName("edtName");
    addField("名称", edtName);
    cbbUnit->addItems({"个", "箱", "件"});
    addField("单位", cbbUnit);
    addField("备注", memo);
    addField("日期", date);
    addField("分类", cls);
    // The check box gets a row of its own instead of a labelled field.
    addRow(chkKeep);
    // Called last, once every field and row has been added.
    finishLayout();
  }

  // The member initialisers run before the constructor body, so every widget already exists when
  // addField receives it.
  QLineEdit* edtName = new QLineEdit;
  QComboBox* cbbUnit = new QComboBox;
  QPlainTextEdit* memo = new QPlainTextEdit;
  QDateEdit* date = new QDateEdit;
  LookupField* cls = new LookupField;
  QCheckBox* chkKeep = new QCheckBox("保留");
  // Every code LoadRecord was asked for, in order; changeModeClosesAfterSave expects exactly
  // {"G7"}.
  QStringList loaded;
  // Counts PrepareNew calls. Two saves in newRecordLoopKeepsChoices give 3: one from AddRecord and
  // one from the "新增" after each save.
  int newDefaults = 0;
  // When set, SaveNewRecord throws a duplicate-key DbError, so the base's save-failure message can
  // be checked.
  bool failInsert = false;

 protected:
  void PrepareNew() override { ++newDefaults; }
  // "missing" warns and returns false. editOfAMissingRecordIsNotShown expects the dialog never to
  // be shown and EditRecord to return Rejected.
  bool LoadRecord(const QString& code) override {
    loaded << code;
    if (code == "missing") {
      ShowWarning("当前没有商品信息。");
      return false;
    }
    edtCode->setText(code);
    edtName->setText("载入的名称");
    return true;
  }
  // RefuseInput takes the message and the widget to focus. With code "G1" and no name,
  // failedCheckEndsSilently sees only the name warning, focus on edtName, and btnSaveClick
  // returning false.
  void CheckInput() override {
    if (edtCode->text().trimmed().isEmpty()) RefuseInput("编码不能为空。", edtCode);
    if (edtName->text().trimmed().isEmpty()) RefuseInput("名称不能为空。", edtName);
  }
  bool SaveNewRecord() override {
    // saveFailuresAreTold expects "保存失败，错误信息：" followed by this text as an Error, with the dialog
    // left in add mode and the fields kept.
    if (failInsert) throw db::DbError("violation of PRIMARY or UNIQUE KEY", db::gds::kNoDup);
    // Written to the table whose codes the form's automatic code counts.
    if (objectName().compare("frmEditCustom", Qt::CaseInsensitive) == 0)
      test::addCustomer(dm().fdCon(), edtCode->text().trimmed(), edtName->text().trimmed());
    else
      test::addGoods(dm().fdCon(), edtCode->text().trimmed(), edtName->text().trimmed());
    // Returning true tells the base the record was stored. That counts toward savedRecords and
    // empties the edits for the next record.
    return true;
  }
  // Always fails, so the edit path reports "修改失败，错误信息：磁盘已满". ChangeDialog overrides this to
  // succeed.
  bool SaveChangedRecord() override { throw std::runtime_error("磁盘已满"); }
};

// Counts every row of ZLSPINFO, which starts empty in each TestDataModule, so it equals the goods
// saved by the test.
int goodsCount(data::Tdm& dm) {
  return int(test::countRows(dm.fdCon(), "SELECT COUNT(*) FROM ZLSPINFO"));
}

}  // namespace

class TestInputDialogs : public QObject {
  Q_OBJECT

 private slots:
  void bareDialog();
  void newRecordLoopKeepsChoices();
  void failedCheckEndsSilently();
  void saveFailuresAreTold();
  void changeModeClosesAfterSave();
  void viewModeLeavesOnlyClose();
  void editOfAMissingRecordIsNotShown();
  void autoCodeOnEachNew_data();
  void autoCodeOnEachNew();
};

// A plain TfrmBaseInput, checked for its captions, its background colour and a fixed size once
// shown.
void TestInputDialogs::bareDialog() {
  TfrmBaseInput d;
  QCOMPARE(d.edtCode->objectName(), QString("edtCode"));
  QCOMPARE(d.lblCode->text(), QString("编码"));
  QCOMPARE(d.btnAdd->text(), QString("新增(&A)"));
  QCOMPARE(d.btnSave->text(), QString("保存(&S)"));
  QCOMPARE(d.btnClose->text(), QString("关闭(&C)"));
  // Delphi's $00E6DEDD is blue E6, green DE, red DD.
  QCOMPARE(d.palette().color(QPalette::Window), QColor(0xDD, 0xDE, 0xE6));
  d.show();
  QVERIFY(QTest::qWaitForWindowExposed(&d));
  // Checked only after show, when the layout has settled.
  QCOMPARE(d.minimumSize(), d.maximumSize());  // fixed size
}

void TestInputDialogs::newRecordLoopKeepsChoices() {
  test::TestDataModule fx;
  // With automatic codes off, edtCode starts empty and the typed codes G1 and G2 are the ones
  // saved.
  QVERIFY(fx.dm().saveSetting("AutoSpCode", "0"));
  GoodsDialog d(fx.dm(), "frmEditSp");
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  int rounds = 0;
  // The driver runs while AddRecord's modal loop is open, so everything inside acts on the live
  // dialog.
  ModalDriverGuard driver([&](QDialog& shown) {
    QCOMPARE(&shown, static_cast<QDialog*>(&d));
    QCOMPARE(d.windowTitle(), QString("新增记录"));
    QVERIFY(d.btnSave->isEnabled());
    QVERIFY(!d.btnAdd->isEnabled());
    for (const char* code : {"G1", "G2"}) {
      QTest::keyClicks(d.edtCode, code);
      d.edtName->setText(QString("商品") + code);
      d.cbbUnit->setCurrentIndex(2);
      d.memo->setPlainText("备注");
      d.date->setDate(QDate(2020, 1, 2));
      d.cls->setValue("3", "华东");
      d.chkKeep->setChecked(true);
      // A real mouse click, so the button's own click path runs rather than btnSaveClick directly.
      QTest::mouseClick(d.btnSave, Qt::LeftButton);
      ++rounds;
      // Emptied for the next record, the choices kept.
      QVERIFY(d.isVisible());
      QCOMPARE(d.FOpt, otAdd);
      QCOMPARE(d.edtCode->text(), QString());
      QCOMPARE(d.edtName->text(), QString());
      QCOMPARE(d.memo->toPlainText(), QString());
      QCOMPARE(d.date->date(), QDate::currentDate());
      QCOMPARE(d.cbbUnit->currentText(), QString("件"));
      QVERIFY(d.chkKeep->isChecked());
      QCOMPARE(d.cls->text(), QString("3)华东"));
      QVERIFY(!d.btnAdd->isEnabled());
    }
    QTest::mouseClick(d.btnClose, Qt::LeftButton);
  });
  QCOMPARE(d.AddRecord(), int(QDialog::Accepted));  // records were saved
  QCOMPARE(rounds, 2);
  QCOMPARE(d.savedRecords(), 2);
  QCOMPARE(d.newDefaults, 3);  // AddRecord and the "新增" after each save
  QCOMPARE(rec.messageTexts(),
           QStringList({"保存成功，可继续录入下笔记录。", "保存成功，可继续录入下笔记录。"}));
  QCOMPARE(goodsCount(fx.dm()), 2);
  QVERIFY(!d.isVisible());
}

void TestInputDialogs::failedCheckEndsSilently() {
  test::TestDataModule fx;
  GoodsDialog d(fx.dm(), "frmTest");
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  d.prepareAdd();
  d.show();
  // QApplication::focusWidget reports focus only in the active window, so the non-modal dialog is
  // made active first.
  QApplication::setActiveWindow(&d);
  d.edtCode->setText("G1");
  QVERIFY(!d.btnSaveClick());
  QCOMPARE(rec.messageTexts(), QStringList{"名称不能为空。"});
  QCOMPARE(rec.messages().front().kind, MessageKind::Warning);
  QCOMPARE(QApplication::focusWidget(), d.edtName);
  QCOMPARE(goodsCount(fx.dm()), 0);
  QCOMPARE(d.edtCode->text(), QString("G1"));  // nothing emptied
  QCOMPARE(d.savedRecords(), 0);
}

void TestInputDialogs::saveFailuresAreTold() {
  test::TestDataModule fx;
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  GoodsDialog d(fx.dm(), "frmTest");
  d.prepareAdd();
  d.failInsert = true;
  d.edtCode->setText("G1");
  d.edtName->setText("甲");
  QVERIFY(!d.btnSaveClick());
  QCOMPARE(rec.messageTexts(),
           QStringList{"保存失败，错误信息：violation of PRIMARY or UNIQUE KEY"});
  QCOMPARE(rec.messages().front().kind, MessageKind::Error);
  QCOMPARE(d.FOpt, otAdd);
  QCOMPARE(d.edtName->text(), QString("甲"));  // left to be corrected

  rec.clear();
  // A second dialog, this one in edit mode. prepareEdit loads G9 through LoadRecord, and the base
  // SaveChangedRecord throws.
  GoodsDialog e(fx.dm(), "frmTest");
  QVERIFY(e.prepareEdit("G9"));
  QVERIFY(!e.btnSaveClick());
  QCOMPARE(rec.messageTexts(), QStringList{"修改失败，错误信息：磁盘已满"});
}

void TestInputDialogs::changeModeClosesAfterSave() {
  test::TestDataModule fx;
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  // Overrides the throwing save so the change mode can succeed, and counts the calls.
  struct ChangeDialog : GoodsDialog {
    using GoodsDialog::GoodsDialog;
    int updates = 0;
    bool SaveChangedRecord() override {
      ++updates;
      return true;
    }
  } d(fx.dm(), "frmTest");
  ModalDriverGuard driver([&](QDialog&) {
    QCOMPARE(d.windowTitle(), QString("修改记录"));
    QCOMPARE(d.FOpt, otEdit);
    QVERIFY(!d.btnAdd->isEnabled());
    QCOMPARE(d.edtName->text(), QString("载入的名称"));
    QTest::mouseClick(d.btnSave, Qt::LeftButton);
    QVERIFY(!d.isVisible());  // closed by the save
  });
  // Accepted because the save closed the dialog, not the 关闭 button.
  QCOMPARE(d.EditRecord("G7"), int(QDialog::Accepted));
  QCOMPARE(d.loaded, QStringList{"G7"});
  QCOMPARE(d.updates, 1);
  QCOMPARE(rec.messageTexts(), QStringList{"保存成功，即将关闭该窗口。"});
}

void TestInputDialogs::viewModeLeavesOnlyClose() {
  test::TestDataModule fx;
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  GoodsDialog d(fx.dm(), "frmTest");
  // An extra button added through addButton, to show that such buttons stay usable in view mode.
  auto* print = new QPushButton("打印");
  print->setObjectName("btnPrint");
  d.addButton(print);
  ModalDriverGuard driver([&](QDialog&) {
    QCOMPARE(d.windowTitle(), QString("查看记录"));
    QStringList enabled;
    // Collects every enabled input widget, button and label by object name. An enabled unnamed one
    // would appear as an empty string and fail the comparison.
    for (QWidget* w : d.findChildren<QWidget*>())
      if (w->isEnabled() && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                             qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QLabel*>(w)))
        enabled << w->objectName();
    enabled.sort();
    QCOMPARE(enabled, QStringList({"btnClose", "btnPrint"}));
    QCOMPARE(d.edtCode->text(), QString("G5"));
    // A direct call of the save is refused.
    QVERIFY(!d.btnSaveClick());
    QTest::mouseClick(d.btnClose, Qt::LeftButton);
  });
  // Rejected because nothing was saved. The refused direct save's message is checked on the next
  // line.
  QCOMPARE(d.ViewRecord("G5"), int(QDialog::Rejected));
  QCOMPARE(rec.messageTexts(), QStringList{"保存失败，不是新增或修改状态。"});
}

void TestInputDialogs::editOfAMissingRecordIsNotShown() {
  test::TestDataModule fx;
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  GoodsDialog d(fx.dm(), "frmTest");
  bool shown = false;
  ModalDriverGuard driver([&](QDialog&) { shown = true; });
  QCOMPARE(d.EditRecord("missing"), int(QDialog::Rejected));
  QVERIFY(!shown);
  QCOMPARE(rec.messageTexts(), QStringList{"当前没有商品信息。"});
}

void TestInputDialogs::autoCodeOnEachNew_data() {
  QTest::addColumn<QString>("formName");
  QTest::addColumn<QString>("setting");
  QTest::addColumn<QString>("value");
  // Three codes for each row: the proposed code when the dialog opens, then the one proposed after
  // each of the two saves.
  QTest::addColumn<QStringList>("codes");  // after AddRecord, after each save
  QTest::newRow("goods, on") << "frmEditSp"
                             << "AutoSpCode"
                             << "1" << QStringList({"S00001", "S00002", "S00003"});
  // The form name is matched without regard to case.
  QTest::newRow("goods, any case") << "FRMEDITSP"
                                   << "AutoSpCode"
                                   << "1" << QStringList({"S00001", "S00002", "S00003"});
  QTest::newRow("goods, off") << "frmEditSp"
                              << "AutoSpCode"
                              << "0" << QStringList({"", "", ""});
  // Another dialog's name gets no code even with the goods setting on.
  QTest::newRow("another dialog") << "frmEditBank"
                                  << "AutoSpCode"
                                  << "1" << QStringList({"", "", ""});
  QTest::newRow("trading units") << "frmEditCustom"
                                 << "AutoCusCode"
                                 << "1" << QStringList({"K00001", "K00002", "K00003"});
  QTest::newRow("trading units, off") << "frmEditCustom"
                                      << "AutoCusCode"
                                      << "0" << QStringList({"", "", ""});
}

void TestInputDialogs::autoCodeOnEachNew() {
  QFETCH(QString, formName);
  QFETCH(QString, setting);
  QFETCH(QString, value);
  QFETCH(QStringList, codes);
  test::TestDataModule fx;
  QVERIFY(fx.dm().saveSetting(setting, value));
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  GoodsDialog d(fx.dm(), formName);
  QStringList seen;
  ModalDriverGuard driver([&](QDialog&) {
    for (int i = 0; i < 2; ++i) {
      seen << d.edtCode->text();
      // When nothing is proposed, X0 or X1 is typed so the check passes and the save goes ahead.
      if (d.edtCode->text().isEmpty()) d.edtCode->setText(QString("X%1").arg(i));
      d.edtName->setText("货");
      QVERIFY(d.btnSaveClick());
    }
    // The code proposed after the second save, making the third entry.
    seen << d.edtCode->text();
  });
  d.AddRecord();
  QCOMPARE(seen, codes);
  QVERIFY(rec.unexpected().isEmpty());
}

QTEST_MAIN(TestInputDialogs)
#include "tst_inputdialogs.moc"
