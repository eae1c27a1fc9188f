// The three import dialogs driven from their list pages ("导入"): a good
// workbook imported and the list reloaded, a bad one refused with its row
// named and nothing stored, the required choices; and goods labels printed
// through the printing dialog, their barcodes read back from the PDF with
// zbarimg.

#include <QComboBox>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include "app/Application.h"
#include "engine/masterdata/ClassTrees.h"
#include "engine/masterdata/MasterImport.h"
#include "engine/printing/ReportRender.h"
#include "forms/base/InputDialogs.h"
#include "masterdata/ClassDialogs.h"
#include "masterdata/ClassTreeView.h"
#include "masterdata/ExcelImportDialogs.h"
#include "masterdata/GoodsChooser.h"
#include "masterdata/PrintBarCodeDialog.h"
#include "masterdata/ZlCustomPage.h"
#include "masterdata/ZlEmployeePage.h"
#include "masterdata/ZlSpPage.h"
#include "printing/BillReport.h"
#include "printing/ReportPreview.h"
#include "support/WorkbookFixtures.h"
#include "ui/MasterDataPageFixture.h"

using namespace qm;
using namespace qm::ui;
using masterdata::ImportTarget;

Q_DECLARE_METATYPE(std::vector<QVariantList>)

namespace {

masterdata::ClassTable classTableOf(ImportTarget t) {
  switch (t) {
    case ImportTarget::Goods:
      return masterdata::ClassTable::Goods;
    case ImportTarget::TradingUnits:
      return masterdata::ClassTable::TradingUnit;
    case ImportTarget::Employees:
      break;
  }
  return masterdata::ClassTable::Employee;
}

// A list page of the target, opened in a main window, and what it shows.
struct ImportFixture : test::MasterDataFixture {
  std::unique_ptr<QWidget> page;
  std::function<QStringList()> shown;
  QToolButton* importButton = nullptr;
  std::int64_t classId = 0;

  explicit ImportFixture(ImportTarget t) {
    classId = *masterdata::addClass(conn(), classTableOf(t), 0, "导入的");
    if (t == ImportTarget::Goods) {
      auto p = openPage<TfrmZlSp>();
      importButton = p->btnPrint;
      shown = [q = p.get()] { return q->shownCodes(); };
      page = std::move(p);
    } else if (t == ImportTarget::TradingUnits) {
      auto p = openPage<TfrmZlCustom>();
      importButton = p->btnPrint;
      shown = [q = p.get()] { return q->shownCodes(); };
      page = std::move(p);
    } else {
      auto p = openPage<TfrmZlEmployee>();
      importButton = p->btnPrint;
      shown = [q = p.get()] { return q->shownCodes(); };
      page = std::move(p);
    }
  }

  // Clicks "导入" and runs `drive` on the import dialog; the class box is
  // answered by the class dialog choosing the fixture's class.
  void runImport(const std::function<void(TfrmExcelImport&)>& drive) {
    int dialogs = 0;
    ModalDriverGuard driver([&](QDialog& d) {
      if (auto* cls = qobject_cast<TfrmClassSelect*>(&d)) {
        QVERIFY(cls->classTree()->selectClass(classId));
        cls->selectClass();
        return;
      }
      auto* dlg = qobject_cast<TfrmExcelImport*>(&d);
      QVERIFY(dlg);
      ++dialogs;
      drive(*dlg);
    });
    QVERIFY(importButton->isEnabled());
    importButton->click();
    QCOMPARE(dialogs, 1);
  }
};

// Maps "SPCODE=编码" pairs in the dialog's boxes.
void mapColumns(TfrmExcelImport& dlg, const QStringList& mapping) {
  for (const QString& pair : mapping) {
    const QString column = pair.section('=', 0, 0), name = pair.section('=', 1);
    ChoiceBox* box = dlg.mappingBox(column);
    QVERIFY2(box, qPrintable(column));
    const int at = box->findText(name);
    QVERIFY2(at >= 0, qPrintable(name));
    box->setCurrentIndex(at);
  }
}

QString writeBook(const QTemporaryDir& dir, const QString& sheet,
                  const std::vector<QVariantList>& rows) {
  const QString path = dir.filePath("导入.xlsx");
  if (!test::writeXlsx(path, {{"说明", {{"这张表不导入"}}}, {sheet, rows}})) return {};
  return path;
}

}  // namespace

class TestImportDialogs : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { setupApplication(*qApp); }

  void importsFromPage_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("file");  // "xls": the kept fixture
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<std::vector<QVariantList>>("rows");
    QTest::addColumn<QStringList>("mapping");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("goods from .xls")
        << int(ImportTarget::Goods) << "xls"
        << "商品资料" << std::vector<QVariantList>{}
        << QStringList{"SPCODE=编码", "SPNAME=名称", "SPSN=条码", "SPOUTPRICE=售价"}
        << QStringList{"X001", "1002", "X003"};
    QTest::newRow("goods from .xlsx")
        << int(ImportTarget::Goods) << "xlsx"
        << "商品"
        << std::vector<QVariantList>{{"编码", "名称", "进价"}, {"S1", "茶叶", "12.5"}, {}, {"S2", "茶杯", 3}}
        << QStringList{"SPCODE=编码", "SPNAME=名称", "SPINPRICE=进价"} << QStringList{"S1", "S2"};
    QTest::newRow("trading units")
        << int(ImportTarget::TradingUnits) << "xlsx"
        << "客户"
        << std::vector<QVariantList>{{"代码", "单位名称", "地址"}, {"K1", "华北商贸", "北京"}, {"K2", "东方", QVariant()}}
        << QStringList{"CUSCODE=代码", "CUSNAME=单位名称", "CUSADDR=地址"}
        << QStringList{"K1", "K2"};
    QTest::newRow("employees")
        << int(ImportTarget::Employees) << "xlsx"
        << "职员" << std::vector<QVariantList>{{"工号", "姓名"}, {"E1", "王小明"}, {"E2", "李四"}}
        << QStringList{"EMPCODE=工号", "EMPNAME=姓名"} << QStringList{"E1", "E2"};
  }
  void importsFromPage() {
    QFETCH(int, target);
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(std::vector<QVariantList>, rows);
    QFETCH(QStringList, mapping);
    QFETCH(QStringList, codes);
    QTemporaryDir dir;
    const QString path = file == "xls" ? test::fixturePath("import.xls") : writeBook(dir, sheet, rows);
    ImportFixture f{ImportTarget(target)};
    QVERIFY(f.shown().isEmpty());
    f.messages.answerFile(path);
    f.runImport([&](TfrmExcelImport& dlg) {
      dlg.btnOpen->click();
      QVERIFY(dlg.cbbSheet->count() >= 2);
      dlg.cbbSheet->setCurrentText(sheet);
      QCOMPARE(dlg.shownRows(), int(codes.size()));
      mapColumns(dlg, mapping);
      dlg.cbbClass->showPopup();  // the class dialog
      QVERIFY(dlg.cbbClass->currentText().endsWith(")导入的"));
      if (qEnvironmentVariableIsSet("QM_IMPORT_SHOTS"))
        dlg.grab().save(qEnvironmentVariable("QM_IMPORT_SHOTS") + "/" + dlg.objectName() + ".png");
      dlg.btnImport->click();
      QVERIFY(!dlg.isVisible());
    });
    QCOMPARE(f.messages.messageTexts(), QStringList{masterdata::kImportDone});
    QCOMPARE(f.messages.messages()[0].kind, MessageKind::YesNo);
    // Reading and importing showed the progress window.
    QVERIFY(!f.messages.progressTexts().filter("正在读取").isEmpty());
    QVERIFY(!f.messages.progressTexts().filter("正在导入数据").isEmpty());
    QStringList shown = f.shown();
    QStringList expected = codes;
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);  // the list was reloaded
  }

  // A name cell empty in the third sheet row: the dialog's own warning with
  // the row and column, the dialog closed, nothing stored.
  void refusesBadSheet_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("warning");
    QTest::newRow("goods") << int(ImportTarget::Goods)
                           << "EXCEL文件中的商品名称字段为空，不能导入。请填好EXCEL列。";
    QTest::newRow("trading units")
        << int(ImportTarget::TradingUnits)
        << "EXCEL文件中的客户名称列为空，不能导入。请填好EXCEL的客户名称列。";
    QTest::newRow("employees") << int(ImportTarget::Employees)
                               << "EXCEL文件中的姓名字段为空，不能导入。请填好EXCEL列。";
  }
  void refusesBadSheet() {
    QFETCH(int, target);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    const QString path =
        writeBook(dir, "表", {{"编码", "名称"}, {"C1", "甲"}, {"C2", QVariant()}, {"C3", "丙"}});
    ImportFixture f{ImportTarget(target)};
    const auto& info = masterdata::importTargetInfo(ImportTarget(target));
    f.runImport([&](TfrmExcelImport& dlg) {
      QVERIFY(dlg.openWorkbook(path));
      dlg.cbbSheet->setCurrentText("表");
      mapColumns(dlg, {info.codeColumn + "=编码", info.nameColumn + "=名称"});
      dlg.setClassReference(QString::number(f.classId) + ")导入的");
      dlg.btnImport->click();
      QVERIFY(!dlg.isVisible());
    });
    QCOMPARE(f.messages.messageTexts(),
             QStringList{warning + "\n（第3行，B列“名称”）"});
    QCOMPARE(f.messages.messages()[0].kind, MessageKind::Warning);
    QVERIFY(f.shown().isEmpty());
  }

  // The required choices in their order; each warning leaves the dialog
  // open. A file that is no workbook: "错误，" and the reason.
  void requiredChoicesAndBadFile() {
    QTemporaryDir dir;
    const QString path = writeBook(dir, "表", {{"编码", "名称"}, {"C1", "甲"}});
    ImportFixture f(ImportTarget::Employees);
    QFile junk(dir.filePath("假的.xls"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a workbook");
    junk.close();
    f.runImport([&](TfrmExcelImport& dlg) {
      QVERIFY(!dlg.openWorkbook(junk.fileName()));
      QVERIFY(f.messages.messageTexts().value(0).startsWith("错误，文件“假的.xls”不是EXCEL工作簿"));
      f.messages.clear();
      QVERIFY(dlg.openWorkbook(path));
      dlg.cbbSheet->setCurrentText("表");
      dlg.btnImport->click();
      mapColumns(dlg, {"EMPCODE=编码"});
      dlg.btnImport->click();
      mapColumns(dlg, {"EMPNAME=名称"});
      dlg.cbbSex->setCurrentIndex(-1);
      dlg.btnImport->click();
      dlg.cbbSex->setCurrentText("未知");
      dlg.cbbState->setCurrentIndex(-1);
      dlg.btnImport->click();
      dlg.cbbState->setCurrentIndex(1);  // "离职"
      QVERIFY(dlg.isVisible());
      QCOMPARE(f.messages.messageTexts(),
               QStringList({"请选择工号对应的EXCEL列。", "请选择姓名对应的EXCEL列。",
                            "请选择性别对应的EXCEL列。", "请选择职员的在职状态。"}));
      f.messages.clear();
      dlg.btnImport->click();  // no class: its warning, then the class dialog chooses
      QCOMPARE(f.messages.messageTexts(), QStringList{masterdata::kImportNeedClass});
      QVERIFY(dlg.isVisible());
      dlg.btnImport->click();
      QVERIFY(!dlg.isVisible());
    });
    QCOMPARE(f.shown(), QStringList{"C1"});
    QCOMPARE(test::count(f.conn(), "SELECT COUNT(*) FROM ZLEMPLOYEE WHERE EMPSEX = '未知' AND "
                                   "NOT EMPSTATE"),
             std::int64_t(1));
  }

  // The label list prints the goods' exact price whatever the screen's price
  // format shows (9.9 shown as "10" with "0."), a typed price as typed, and
  // refuses a number of labels it cannot read instead of printing none.
  void labelPricesAndCopies() {
    test::MasterDataFixture f;
    f.dm().saveSetting("PriceSet", "0.");
    TfrmPrintBarCode labels(f.dm());
    ChosenGoods g;
    g.code = "G1";
    g.name = "商品G1";
    g.barcode = "6901234567892";
    g.outPrice = Money::fromText("9.9");
    labels.addGoods({g, g});
    QCOMPARE(labels.gdBarCode->item(0, 7)->text(), QString("10"));
    labels.gdBarCode->item(1, 7)->setText("12.5");
    labels.gdBarCode->item(1, 8)->setText("两张");
    labels.btnPrint->click();
    QCOMPARE(f.messages.messageTexts(),
             QStringList{"第2行的打印份数“两张”不是0到10000之间的整数。"});
    QCOMPARE(labels.lastStream().rowCount(), 0);
    labels.gdBarCode->item(1, 8)->setText(" 3 ");
    const std::vector<printing::LabelRow> rows = labels.labelRows();
    QCOMPARE(rows[0].spOutPrice, Money::fromText("9.9"));
    QCOMPARE(rows[1].spOutPrice, Money::fromText("12.5"));
    QCOMPARE(rows[0].spPrintQty, 1);
    QCOMPARE(rows[1].spPrintQty, 3);
  }

  // Three goods with barcodes (and one without, left out) at two labels
  // each: six labels, each barcode read back from the PDF as printed.
  void labelsArePrintedAndScannable() {
    if (QStandardPaths::findExecutable("zbarimg").isEmpty() ||
        QStandardPaths::findExecutable("pdftoppm").isEmpty())
      QSKIP("zbarimg or pdftoppm missing (scripts/setup installs them)");
    test::MasterDataFixture f;
    const std::pair<QString, QString> goods[] = {
        {"G1", "6901234567892"}, {"G2", "QM-0002"}, {"G3", "12345"}, {"G4", ""}};
    for (const auto& [code, sn] : goods) {
      test::addGoods(f.conn(), code, "商品" + code);
      test::exec(f.conn(), "UPDATE ZLSPINFO SET SPSN = ?, SPOUTPRICE = 9.9 WHERE SPCODE = ?",
                 {sn.isEmpty() ? db::Value() : db::Value(sn), code});
    }
    auto page = f.openPage<TfrmZlSp>();
    printing::ReportDocument doc;
    int rows = -1;
    ModalDriverGuard driver([&](QDialog& d) {
      if (auto* chooser = qobject_cast<TfrmSelectSp*>(&d)) {
        chooser->selectAll();
        chooser->choose();
      } else if (auto* labels = qobject_cast<TfrmPrintBarCode*>(&d)) {
        labels->btnPrint->click();  // empty list: the warning
        labels->btnAdd->click();
        rows = labels->gdBarCode->rowCount();
        if (qEnvironmentVariableIsSet("QM_IMPORT_SHOTS"))
          labels->grab().save(qEnvironmentVariable("QM_IMPORT_SHOTS") + "/labels.png");
        for (int r = 0; r < rows; ++r) labels->gdBarCode->item(r, 8)->setText("2");
        labels->btnPrint->click();
      } else if (auto* report = qobject_cast<printing::TfrmBillReport*>(&d)) {
        QCOMPARE(report->MyBillType, printing::TBillType::btBarCodeBySn);
        report->runPreview = [&](printing::TfrmReportPreview& p) { doc = p.document(); };
        report->button("btnPreview")->click();
      }
    });
    page->btnLabel->click();
    QCOMPARE(rows, 3);
    QCOMPARE(f.messages.messageTexts(),
             QStringList{"没有数据可打印，请点击上面的【添加商品】按钮加入需要打印的商品。"});
    QCOMPARE(int(doc.pages.size()), 6);  // one label a page

    QTemporaryDir dir;
    const QString pdf = dir.filePath("labels.pdf");
    QVERIFY(printing::writePdf(doc, pdf));
    QProcess render;
    render.start("pdftoppm", {"-r", "300", "-png", pdf, dir.filePath("label")});
    QVERIFY(render.waitForFinished(60000));
    QStringList images = QDir(dir.path()).entryList({"label*.png"}, QDir::Files, QDir::Name);
    QCOMPARE(images.size(), 6);
    QStringList decoded;
    for (const QString& image : images) {
      QProcess scan;
      scan.start("zbarimg", {"--quiet", dir.filePath(image)});
      QVERIFY(scan.waitForFinished(60000));
      decoded << QString::fromUtf8(scan.readAllStandardOutput()).trimmed().split('\n');
    }
    // Every label read back, each goods' barcode twice. (The order of the
    // chosen goods is the chooser's; it is not what this test is about and
    // was once seen to differ on a busy machine.)
    decoded.sort();
    QCOMPARE(decoded, QStringList({"CODE-128:12345", "CODE-128:12345", "CODE-128:QM-0002",
                                   "CODE-128:QM-0002", "EAN-13:6901234567892",
                                   "EAN-13:6901234567892"}));
  }
};

QTEST_MAIN(TestImportDialogs)
#include "tst_importdialogs.moc"
