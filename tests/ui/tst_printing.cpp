// The print dialog TfrmBillReport, its import dialog and the designer,
// driven as an operator would: the template list of a kind, the run
// commands, the management commands and their messages, printed marks,
// and a template changed in the designer and printed.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QRegularExpression>
#include <QtTest>

#include "app/Application.h"
#include "forms/base/InputDialogs.h"
#include "engine/data/Tdm.h"
#include "engine/printing/PrintService.h"
#include "engine/printing/ReportLayout.h"
#include "engine/printing/ReportStore.h"
#include "printing/BillReport.h"
#include "printing/ImportReport.h"
#include "printing/ReportDesigner.h"
#include "printing/ReportPreview.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"
#include "ui/MessageRecorder.h"

using namespace qm;
using namespace qm::printing;
using namespace qm::ui;

namespace {

// This is the bill code that addBill writes and that the preview, print and designer tests load.
const QString kCode = QStringLiteral("XS.20240315-00001");

// Each detail line has quantity 1, price 10 and money 10. With the default of 3 lines the details
// add up to 30, matching BILLMONEY and YSMONEY. The bill starts unaudited and unprinted, and every
// row is in one transaction committed at the end.
void addBill(db::Connection& conn, int lines = 3) {
  db::Transaction tx(conn);
  tx.exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, DDATE, CUSNAME, BILLMAN, BILLTYPE, "
                         "BILLMONEY, YSMONEY, ISSH, ISPRINT) VALUES (?, ?, ?, ?, 'XS', 30, 30, "
                         "FALSE, FALSE)"),
          {kCode, QDate(2024, 3, 15), QStringLiteral("东方五金商行"), QStringLiteral("张三")});
  for (int i = 1; i <= lines; ++i)
    tx.exec(QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPQTY, SPPRICE, "
                           "SPMONEY) VALUES (?, ?, ?, ?, 1, 10, 10)"),
            {kCode, std::int64_t(i), QStringLiteral("G%1").arg(i), QStringLiteral("螺丝%1").arg(i)});
  tx.commit();
}

// The button is found through the dialog's own lookup and pressed with a real mouse click, so a
// disabled button does not react.
void click(TfrmBillReport& dlg, const char* name) {
  QPushButton* b = dlg.button(QString::fromLatin1(name));
  QVERIFY2(b, name);
  QTest::mouseClick(b, Qt::LeftButton);
}

// This is true only when exactly one bill is marked printed; after addBill, that is the one bill
// that exists.
bool isPrinted(db::Connection& conn) {
  return test::countRows(conn, QStringLiteral("SELECT COUNT(*) FROM BUSBILL WHERE ISPRINT=TRUE")) == 1;
}

}  // namespace

class TestPrinting : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { setupApplication(*qApp); }

  // No template of the kind: the empty list says so and every run and
  // management command answers "没有报表记录".
  void noTemplates() {
    test::TestDataModule fx;
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    TfrmBillReport dlg(fx.dm());
    QStringList seen;
    QTimer::singleShot(0, &dlg, [&] {
      QVERIFY(dlg.lvReport()->rowCount() == 0);
      QVERIFY(dlg.lbEmpty()->isVisible());
      QCOMPARE(dlg.lbEmpty()->text(), QStringLiteral("无格式数据"));
      for (const char* b : {"btnPreview", "btnPrint", "btnDesign", "btnRename", "btnExport",
                            "btnOrder", "btnDelete", "btnShow", "btnHide"})
        click(dlg, b);
      seen = rec.messageTexts();
      dlg.reject();
    });
    dlg.ShowReport(TBillType::btLRCH, QString());
    // Nine clicks give nine identical messages. The loading text appears once, for the single load
    // of the list.
    QCOMPARE(seen, QStringList(9, QStringLiteral("没有报表记录")));
    QCOMPARE(rec.progressTexts(), QStringList{QStringLiteral("正在载入模版文件...")});
  }

  // Hiding takes effect at the next load; "显示隐藏报表" lists it always
  // and is remembered.
  void hiddenTemplate() {
    test::TestDataModule fx;
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    TfrmBillReport dlg(fx.dm());
    dlg.MyBillType = TBillType::btSXCH;
    dlg.LoadReportList();
    QCOMPARE(dlg.lvReport()->rowCount(), 1);
    QCOMPARE(dlg.currentName(), QStringLiteral("销售送货单"));
    click(dlg, "btnHide");
    QCOMPARE(dlg.lvReport()->rowCount(), 1);  // still listed until reloaded
    dlg.LoadReportList();
    QCOMPARE(dlg.lvReport()->rowCount(), 0);
    // Ticking the box reloads the list at once, hidden templates included, and stores reportsstate
    // in the settings.
    dlg.chkShowHidden()->setChecked(true);
    QCOMPARE(dlg.lvReport()->rowCount(), 1);
    QVERIFY(fx.dm().settings().reportsstate);
    // After the template is shown again, it stays listed even when hidden templates are excluded.
    // None of these steps records a message.
    click(dlg, "btnShow");
    dlg.chkShowHidden()->setChecked(false);
    QCOMPARE(dlg.lvReport()->rowCount(), 1);
    QVERIFY(rec.messageTexts().isEmpty());
  }

  // The fixture template of this kind is renamed, renumbered and deleted, each through a prompt or
  // question answered in advance.
  void renameOrderDelete() {
    test::TestDataModule fx;
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    TfrmBillReport dlg(fx.dm());
    dlg.MyBillType = TBillType::btSXCH;
    dlg.LoadReportList();
    // A name of another template breaks the key.
    rec.answerPrompt(QStringLiteral("销售退货单"));
    click(dlg, "btnRename");
    QCOMPARE(rec.messages().size(), size_t(1));
    QVERIFY(rec.messageTexts().first().startsWith(QStringLiteral("更改失败：")));
    // The surrounding spaces are trimmed before the name is stored.
    rec.answerPrompt(QStringLiteral("  送货单（新）  "));
    click(dlg, "btnRename");
    QCOMPARE(dlg.currentName(), QStringLiteral("送货单（新）"));
    QVERIFY(reportNameExists(fx.dm().fdCon(), QStringLiteral("送货单（新）")));
    // Non-numeric input is refused. "7" is then stored as the order number, read back from the
    // list that includes hidden templates.
    rec.answerPrompt(QStringLiteral("abc"));
    click(dlg, "btnOrder");
    QCOMPARE(rec.messageTexts().last(), QStringLiteral("不是合法的数字，请输入数字。"));
    rec.answerPrompt(QStringLiteral("7"));
    click(dlg, "btnOrder");
    QCOMPARE(listReports(fx.dm().fdCon(), TBillType::btSXCH, true).front().orderNo, 7);
    // A "no" answer keeps the template; a "yes" removes it from the list and from the database.
    rec.answerQuestion(false);
    click(dlg, "btnDelete");
    QCOMPARE(dlg.lvReport()->rowCount(), 1);
    rec.answerQuestion(true);
    click(dlg, "btnDelete");
    QCOMPARE(dlg.lvReport()->rowCount(), 0);
    QVERIFY(!reportNameExists(fx.dm().fdCon(), QStringLiteral("送货单（新）")));
    QVERIFY(rec.unexpected().isEmpty());
  }

  void exportAddsTheExtensionAndImportReadsItBack() {
    test::TestDataModule fx;
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    QTemporaryDir dir;
    TfrmBillReport dlg(fx.dm());
    dlg.MyBillType = TBillType::btSXCH;
    dlg.LoadReportList();
    // The chosen path has no extension, so ".qmr" is appended; the file's bytes must equal the
    // stored template object.
    rec.answerFile(dir.filePath(QStringLiteral("送货单")));
    click(dlg, "btnExport");
    const QString file = dir.filePath(QStringLiteral("送货单.qmr"));
    QCOMPARE(rec.messageTexts(), QStringList{QStringLiteral("已成功导出到：") + file});
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), *loadReportObject(fx.dm().fdCon(), QStringLiteral("销售送货单")));
    // ".QMR" in any case is kept.
    rec.answerFile(dir.filePath(QStringLiteral("b.QMR")));
    click(dlg, "btnExport");
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("b.QMR"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("b.QMR.qmr"))));
  }

  // Each row makes one check fail before anything is imported.
  void importChecks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << "  " << "x" << QStringLiteral("请输入报表格式名称。");
    QTest::newRow("no file") << "新格式" << "" << QStringLiteral("请选择格式文件。");
    // The file "x" does not exist, yet the name message is the one shown. This shows that the name
    // is checked before the file's existence, and that only the first failure is reported.
    QTest::newRow("name of another kind")
        << "销售退货单" << "x" << QStringLiteral("已存在该格式名称，请重新输入另外一个名称。");
    QTest::newRow("file gone") << "新格式" << "/nonexistent/x.qmr"
                               << QStringLiteral("选择的格式文件已不存在，请重新选择。");
  }
  void importChecks() {
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QString, message);
    test::TestDataModule fx;
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    TfrmImPortReport dlg(fx.dm().fdCon());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("导入报表格式"));
    dlg.edtName()->setText(name);
    dlg.edtFile()->setText(file);
    QTest::mouseClick(dlg.btnImport(), Qt::LeftButton);
    QCOMPARE(rec.messageTexts(), QStringList{message});
    // After a refusal, FisSelect stays false.
    QVERIFY(!dlg.FisSelect);
  }

  // The fixture's own template bytes are written to t.qmr, to serve as the file to import.
  void importAppendsATemplate() {
    test::TestDataModule fx;
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.qmr"));
    {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(*loadReportObject(fx.dm().fdCon(), QStringLiteral("销售送货单")));
    }
    TfrmBillReport dlg(fx.dm());
    dlg.MyBillType = TBillType::btSXCH;
    dlg.LoadReportList();
    rec.answerFile(file);
    // The import dialog is modal. This timer finds it as the active modal widget, picks the
    // answered file through btnFile and imports it under a name that has spaces around it.
    QTimer::singleShot(0, [&] {
      auto* imp = qApp->activeModalWidget() ? qobject_cast<TfrmImPortReport*>(qApp->activeModalWidget())
                                            : nullptr;
      QVERIFY(imp);
      imp->edtName()->setText(QStringLiteral("  二联送货单 "));
      QTest::mouseClick(imp->btnFile(), Qt::LeftButton);
      QTest::mouseClick(imp->btnImport(), Qt::LeftButton);
    });
    click(dlg, "btnImport");
    QCOMPARE(rec.messageTexts(),
             QStringList{QStringLiteral("导入成功，如需更改显示顺序，可点击更改序号进行排序")});
    const auto list = listReports(fx.dm().fdCon(), TBillType::btSXCH, false);
    QCOMPARE(list.size(), size_t(2));
    QCOMPARE(dlg.lvReport()->rowCount(), 2);
    bool found = false;
    for (const ReportEntry& e : list)
      if (e.name == QStringLiteral("二联送货单")) found = e.orderNo == 1 && e.visible;
    QVERIFY(found);
  }

  // Preview of a bill from its list, printing from the preview (which marks
  // the bill as printed), and direct printing.
  void directPrint() {
    test::TestDataModule fx;
    addBill(fx.dm().fdCon());
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    QTemporaryDir dir;
    TfrmBillReport dlg(fx.dm());
    int dialogs = 0;
    dlg.runPrintDialog = [&](QPrinter& p) {
      ++dialogs;
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
      return true;
    };
    QString previewText;
    dlg.runPreview = [&](TfrmReportPreview& p) {
      previewText = p.document().allText();
      p.actPrint()->trigger();
    };
    QTimer::singleShot(0, &dlg, [&] {
      if (qEnvironmentVariableIsSet("QM_PRINT_SHOTS"))
        dlg.grab().save(qEnvironmentVariable("QM_PRINT_SHOTS") + QStringLiteral("/billreport.png"));
      // No printer chosen.
      dlg.cbbPrinter()->setCurrentIndex(-1);
      click(dlg, "btnPrint");
      QCOMPARE(rec.messageTexts(), QStringList{QStringLiteral("请选择打印机。")});
      dlg.cbbPrinter()->hidePopup();
      // The preview, and printing from it.
      dlg.chkKeepOpen()->setChecked(true);
      click(dlg, "btnPreview");
      QVERIFY(dlg.isVisible());  // kept open
      // A printer that is no longer installed: the print dialog, never a
      // silent print.
      dlg.cbbPrinter()->addItem(QStringLiteral("已卸载的打印机"));
      dlg.cbbPrinter()->setCurrentText(QStringLiteral("已卸载的打印机"));
      dlg.chkKeepOpen()->setChecked(false);
      click(dlg, "btnPrint");
    });
    dlg.ShowReport(TBillType::btSXCH, kCode);
    QVERIFY(previewText.contains(QStringLiteral("东方五金商行")));
    QVERIFY(previewText.contains(QStringLiteral("螺丝3")));
    QCOMPARE(dialogs, 2);
    QVERIFY(QFile(dir.filePath(QStringLiteral("out.pdf"))).size() > 1000);
    QVERIFY(isPrinted(fx.dm().fdCon()));
    // The chosen printer name is saved even though no such printer is installed.
    QCOMPARE(fx.dm().settings().Printer, QStringLiteral("已卸载的打印机"));
    QCOMPARE(rec.messageTexts().size(), 1);
  }

  // The entry forms hand their own datasets; a missing bill gives the
  // error box of the run.
  void givenDatasetsAndErrors() {
    test::TestDataModule fx;
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    TfrmBillReport dlg(fx.dm());
    dlg.runPreview = [](TfrmReportPreview&) {};
    QTimer::singleShot(0, &dlg, [&] { click(dlg, "btnPreview"); });
    dlg.ShowReport(TBillType::btSXCH, QStringLiteral("XS.20990101-00001"));
    QCOMPARE(rec.messageTexts(),
             QStringList{QStringLiteral("错误信息：单据不存在，原因：没保存或已被删除。")});

    // The master dataset has only two columns and the detail dataset is empty, so the template's
    // other fields cannot be filled and exactly one error is reported.
    ReportDataset master;
    master.columns = {QStringLiteral("BILLCODE"), QStringLiteral("CUSNAME")};
    master.rows.push_back({QStringLiteral("XS.X"), QStringLiteral("西山客户")});
    QString text;
    TfrmBillReport dlg2(fx.dm());
    dlg2.runPreview = [&](TfrmReportPreview& p) { text = p.document().allText(); };
    QTimer::singleShot(0, &dlg2, [&] { click(dlg2, "btnPreview"); });
    rec.clear();
    dlg2.ShowReport(TBillType::btSXCH, master, ReportDataset());
    // The template asks for columns the given master lacks: a clear error.
    QCOMPARE(rec.messages().size(), size_t(1));
    QVERIFY2(rec.messageTexts().first().contains(QStringLiteral("没有字段")),
             qPrintable(rec.messageTexts().first()));
  }

  // The entry forms' and lists' print commands.
  void formAndListCommands() {
    test::TestDataModule fx;
    addBill(fx.dm().fdCon());
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    QStringList shown;
    int lines = -1;
    // For each modal dialog shown, the driver records its object name, and for the template list
    // it records the row count.
    ModalDriverGuard driver([&](QDialog& d) {
      shown << d.objectName();
      if (auto* r = qobject_cast<TfrmBillReport*>(&d)) lines = r->lvReport()->rowCount();
    });
    // A list with nothing selected, and a form with a missing bill, each give a message and open
    // no dialog. The form's message lacks the run's "错误信息：" prefix.
    PrintBillOfList(fx.dm(), TBillType::btSXCH, false, QString());
    PrintBillOfForm(fx.dm(), TBillType::btSXCH, QStringLiteral("XS.20990101-00001"));
    QCOMPARE(rec.messageTexts(), (QStringList{QStringLiteral("没有数据可打印。"),
                                              QStringLiteral("单据不存在，原因：没保存或已被删除。")}));
    QVERIFY(shown.isEmpty());
    // Both commands, given a bill that exists, open the print dialog. The kind has one template,
    // so its list shows one row.
    PrintBillOfForm(fx.dm(), TBillType::btSXCH, kCode);
    PrintBillOfList(fx.dm(), TBillType::btSXCH, true, kCode);
    QCOMPARE(shown, (QStringList{QStringLiteral("TfrmBillReport"), QStringLiteral("TfrmBillReport")}));
    QCOMPARE(lines, 1);
  }

  // The designer: add a text item, move it, undo the move, save; the saved
  // template prints the new text where it was put.
  void designerAddMoveUndoSave() {
    test::TestDataModule fx;
    addBill(fx.dm().fdCon());
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    TfrmBillReport dlg(fx.dm());
    // runDesigner stands in for opening the designer. It writes the edited template back, and
    // returns true, only when the designer was accepted by its save.
    dlg.runDesigner = [&](ReportTemplate& t, const ReportData& d) {
      TfrmReportDesigner des(t, d, &dlg);
      des.show();
      QTest::mouseClick(des.findChild<QWidget*>(QStringLiteral("designView")), Qt::LeftButton);
      des.action(QStringLiteral("actAddText"))->trigger();
      const auto [b, i] = des.selection();
      // The checks are wrapped in immediately called lambdas because QVERIFY and QCOMPARE expand
      // to a plain return, which does not compile inside this lambda that returns bool.
      [&] { QVERIFY(b >= 0 && i >= 0); }();
      // The bracketed field is filled at print time, so the check at the end expects "加急 东方五金商行".
      // editingFinished is invoked because setText alone does not emit it.
      des.edtText()->setText(QStringLiteral("加急 [主表.CUSNAME]"));
      QMetaObject::invokeMethod(des.edtText(), "editingFinished");
      const double x0 = des.reportTemplate().bands[size_t(b)].items[size_t(i)].x;
      // Each Right key moves the item by 1 in x and is its own undo step. Two presses give x0 + 2;
      // one undo gives x0 + 1; a second undo gives x0; redo gives x0 + 1 again.
      QTest::keyClick(&des, Qt::Key_Right);
      QTest::keyClick(&des, Qt::Key_Right);
      [&] { QCOMPARE(des.reportTemplate().bands[size_t(b)].items[size_t(i)].x, x0 + 2); }();
      des.action(QStringLiteral("actUndo"))->trigger();
      [&] { QCOMPARE(des.reportTemplate().bands[size_t(b)].items[size_t(i)].x, x0 + 1); }();
      des.action(QStringLiteral("actUndo"))->trigger();
      des.action(QStringLiteral("actRedo"))->trigger();
      [&] { QCOMPARE(des.reportTemplate().bands[size_t(b)].items[size_t(i)].x, x0 + 1); }();
      // The wait gives the live preview time to render before its error text and picture are
      // checked.
      QTest::qWait(300);  // the live preview
      if (qEnvironmentVariableIsSet("QM_PRINT_SHOTS"))  // pictures to look at
        des.grab().save(qEnvironmentVariable("QM_PRINT_SHOTS") + QStringLiteral("/designer.png"));
      [&] { QVERIFY2(des.previewError().isEmpty(), qPrintable(des.previewError())); }();
      [&] { QVERIFY(!des.preview()->pixmap().isNull()); }();
      des.action(QStringLiteral("actSave"))->trigger();
      if (des.result() != QDialog::Accepted) return false;
      t = des.reportTemplate();
      return true;
    };
    QTimer::singleShot(0, &dlg, [&] { click(dlg, "btnDesign"); });
    dlg.ShowReport(TBillType::btSXCH, kCode);
    QVERIFY(rec.messageTexts().isEmpty());
    // printBill works only from the connection and the settings, so the new text appearing here
    // proves the edited template was stored.
    const ReportDocument doc = printBill(fx.dm().fdCon(), fx.dm().settings(), kCode);
    QVERIFY(doc.allText().contains(QStringLiteral("加急 东方五金商行")));
  }

  void designerBandsAndDelete() {
    ReportTemplate t;
    t.ensureBand(BandType::DetailData, 8);
    ReportData d;
    // The template starts with only a detail band.
    TfrmReportDesigner des(t, d);
    des.addBand(BandType::PageFooter);
    des.addBand(BandType::ReportTitle);
    // Bands are kept in band order, not insertion order: the title added last goes first and the
    // footer goes last.
    QCOMPARE(des.reportTemplate().bands.front().type, BandType::ReportTitle);
    QCOMPARE(des.reportTemplate().bands.back().type, BandType::PageFooter);
    des.addItem(ItemType::Barcode, BandType::ReportTitle);
    QCOMPARE(des.reportTemplate().band(BandType::ReportTitle)->items.size(), size_t(1));
    // Delete removes the barcode that addItem just added and left selected; one undo brings it
    // back.
    QTest::keyClick(&des, Qt::Key_Delete);
    QCOMPARE(des.reportTemplate().band(BandType::ReportTitle)->items.size(), size_t(0));
    des.undoStack()->undo();
    QCOMPARE(des.reportTemplate().band(BandType::ReportTitle)->items.size(), size_t(1));
  }

  // The panel speaks Chinese: an item's kind and number, the barcode kinds
  // by their Chinese names; the template keeps its identifiers.
  void designerPanelHasNoTechnicalNames() {
    ReportTemplate t;
    t.ensureBand(BandType::DetailData, 8);
    ReportData d;
    TfrmReportDesigner des(t, d);
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    // Looking up the label and the combo by object name fails the test if the panel renames them.
    auto* name = des.findChild<QLabel*>("lbName");
    auto* barcode = des.findChild<QComboBox*>("cbbBarcode");
    QVERIFY(name && barcode);
    des.addItem(ItemType::Text);
    QVERIFY2(!name->text().contains(latin), qPrintable(name->text()));
    QVERIFY(name->text().startsWith(QStringLiteral("文本")));
    des.addItem(ItemType::Barcode);
    QVERIFY2(!name->text().contains(latin), qPrintable(name->text()));
    QVERIFY(barcode->count() >= 4);
    for (int i = 0; i < barcode->count(); ++i)
      QVERIFY2(!barcode->itemText(i).contains(latin), qPrintable(barcode->itemText(i)));
    const int qr = barcode->findText(QStringLiteral("二维码"));
    QVERIFY(qr >= 0);
    barcode->setCurrentIndex(qr);
    // setCurrentIndex does not emit activated, which only user interaction emits; the signal is
    // emitted here so that the panel applies the choice. The template then stores the identifier
    // "qr", not the Chinese name.
    emit barcode->activated(qr);
    const auto [b, i] = des.selection();
    QCOMPARE(des.reportTemplate().bands[size_t(b)].items[size_t(i)].barcodeType,
             QStringLiteral("qr"));
  }
};

// The moc output is included here because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
