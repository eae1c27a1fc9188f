// Transfers, stocktakes with the scanner import, lines copied from source
// bills and the recent prices, on a real account set, driven as an operator
// drives them; stock is read back from the database.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <unicode/ucnv.h>

#include "SalesBillFixture.h"
#include "app/Application.h"
#include "bills/ExportInPD.h"
#include "bills/SourceBillWindows.h"
#include "bills/StockBills.h"
#include "bills/TradeBills.h"
#include "bills/TransferBills.h"
#include "engine/bills/BillService.h"
#include "engine/bills/ScannerImport.h"
#include "forms/base/InputDialogs.h"
#include "support/Limits.h"

using namespace qm;
using namespace qm::ui;
using bills::BillKind;
using test::money;
using test::SalesFixture;

namespace {

// A second warehouse next to test::kShop, so a transfer has two distinct sides.
const QString kStore = QStringLiteral("门店");

bills::StockLevel stockAt(SalesFixture& fx, const QString& ck, const QString& spCode) {
  db::Transaction tx(fx.conn());
  return bills::readStock(tx, ck, spCode);
}

// The row is deleted first, so the level is exactly qty at price whatever the fixture seeded.
void setStock(SalesFixture& fx, const QString& ck, const QString& spCode, const char* qty,
              const char* price) {
  test::execSql(fx.conn(), "DELETE FROM STOCKINFO WHERE CKNAME=? AND SPCODE=?", {ck, spCode});
  test::addStockAt(fx.conn(), ck, spCode, QString::fromLatin1(qty), QString::fromLatin1(price));
}

// The form is opened non-modal, so a test drives it directly without a modal driver. AddRecord
// puts it into new-bill mode, and making it the active window sends key clicks to it. The
// unique_ptr destroys it at the end of the test.
template <class F>
std::unique_ptr<F> newForm(SalesFixture& fx) {
  auto f = std::make_unique<F>(fx.dm());
  f->setShowModal(false);
  f->AddRecord();
  QApplication::setActiveWindow(f.get());
  return f;
}

// Puts goods into a line through FillSpToGrid, bypassing the chooser dialog, with the bill type
// code and warehouse the form uses; recalculate refreshes the derived cells.
void choose(TfrmBaseBillForm& f, int line, const QString& code, const QString& type,
            const QString& ck) {
  f.strGrid->goTo(line, 1);
  ChosenGoods g;
  g.code = code;
  f.FillSpToGrid({g}, type, ck);
  f.recalculate();
}

// Encodes with ICU. Each UTF-16 unit takes at most 4 bytes in GB18030, so text.size() × 4 plus 4
// spare bytes is enough; the returned length cuts the buffer.
QByteArray gb18030(const QString& text) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* conv = ucnv_open("GB18030", &status);
  std::vector<char> out(static_cast<size_t>(text.size()) * 4 + 4);
  const int32_t n =
      ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                      reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
  ucnv_close(conv);
  return QByteArray(out.data(), n);
}

}  // namespace

class TestTransferBills : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { setupApplication(*qApp); }

  // 4 at 5.00 into a warehouse holding 6 at 10.00 gives 10 at 8.00; the
  // issuing warehouse loses 4 at its cost; un-audit puts both back.
  void transferMovesStockAtTheTransferPrice() {
    SalesFixture fx;
    setStock(fx, kStore, "S002", "6", "10");
    setStock(fx, test::kShop, "S002", "20", "3");
    auto f = newForm<TfrmCKDBBill>(fx);
    QCOMPARE(f->windowTitle(), QString("新建调货单"));
    // A new transfer starts with neither warehouse chosen.
    QVERIFY(f->cbbOutStock->warehouse().isEmpty() && f->cbbInStock->warehouse().isEmpty());
    f->strGrid->goTo(1, 1);
    // Choosing goods asks first for the issuing warehouse, and after that is set, for the
    // receiving one.
    f->ChooseGoods();
    f->cbbOutStock->setWarehouse(test::kShop);
    f->ChooseGoods();
    QCOMPARE(fx.messages.messageTexts(),
             QStringList({kMsgChooseOutWarehouse, kMsgChooseInWarehouse}));
    f->cbbInStock->setWarehouse(test::kShop);
    choose(*f, 1, "S002", "DB", test::kShop);
    SalesFixture::typeInCell(*f, 1, 9, "4");
    QCOMPARE(f->strGrid->cell(1, 10), QString("20.00"));
    fx.messages.clear();
    f->btnSave->click();
    // The same warehouse on both sides is refused only at save.
    QCOMPARE(fx.messages.messageTexts(), QStringList{bills::kMsgSameWarehouse});
    f->cbbInStock->setWarehouse(kStore);
    fx.messages.clear();
    fx.messages.answerQuestion(true);
    f->btnSave->click();
    QCOMPARE(fx.messages.messageTexts(), QStringList({kMsgAskAudit, kMsgAudited}));
    // (6 × 10 + 4 × 5) / 10 = 8.00 at the receiving warehouse; the issuing warehouse drops 20 − 4
    // = 16 and keeps its cost of 3.
    QCOMPARE(stockAt(fx, kStore, "S002"), (bills::StockLevel{money("10"), money("8")}));
    QCOMPARE(stockAt(fx, test::kShop, "S002"), (bills::StockLevel{money("16"), money("3")}));
    QVERIFY(bills::UnauditBill(fx.dm().accountSet(), BillKind::DB, f->edtCode->text()).ok());
    QCOMPARE(stockAt(fx, kStore, "S002"), (bills::StockLevel{money("6"), money("10")}));
    QCOMPARE(stockAt(fx, test::kShop, "S002"), (bills::StockLevel{money("20"), money("3")}));
  }

  // Book 10, counted 7: −3; book 4.5, counted 9: +4.5 exactly although the
  // quantity format shows no decimals; the audit adds the differences.
  void stocktakeBooksExactDifferences() {
    SalesFixture fx;
    // With this quantity format no decimals are shown, yet the book quantity 4.5 has to appear and
    // be booked unrounded.
    fx.dm().saveSetting("CountSet", "0.");
    setStock(fx, test::kShop, "S001", "10", "6");
    setStock(fx, test::kShop, "S003", "4.5", "7");
    auto f = newForm<TfrmKCPDBill>(fx);
    QCOMPARE(f->windowTitle(), QString("新建盘点单"));
    // A new stocktake defaults to the shop warehouse.
    QCOMPARE(f->cbbStock->warehouse(), test::kShop);
    choose(*f, 1, "S001", "PD", test::kShop);
    SalesFixture::typeInCell(*f, 1, 9, "7");
    choose(*f, 2, "S003", "PD", test::kShop);
    SalesFixture::typeInCell(*f, 2, 9, "9");
    // Column 8 is the book quantity, 9 the counted one and 10 their difference: 7 − 10 = −3, and 9
    // − 4.5 = 4.5.
    QCOMPARE(f->strGrid->cell(1, 8) + "|" + f->strGrid->cell(1, 10), QString("10|-3"));
    QCOMPARE(f->strGrid->cell(2, 8) + "|" + f->strGrid->cell(2, 10), QString("4.5|4.5"));
    fx.messages.answerQuestion(true);
    f->btnSave->click();
    QCOMPARE(fx.messages.messageTexts(), QStringList({kMsgAskAudit, kMsgAudited}));
    QCOMPARE(stockAt(fx, test::kShop, "S001").qty, money("7"));
    QCOMPARE(stockAt(fx, test::kShop, "S003").qty, money("9"));
    // The stocktake changes quantities only; S001 keeps its cost of 6.
    QCOMPARE(stockAt(fx, test::kShop, "S001").price, money("6"));
    QVERIFY(bills::UnauditBill(fx.dm().accountSet(), BillKind::PD, f->edtCode->text()).ok());
    QCOMPARE(stockAt(fx, test::kShop, "S001").qty, money("10"));
    QCOMPARE(stockAt(fx, test::kShop, "S003").qty, money("4.5"));
  }

  // The first scan enters the line, each further scan counts one.
  void stocktakeScansCount() {
    SalesFixture fx;
    auto f = newForm<TfrmKCPDBill>(fx);
    // Three scans of one barcode: the first enters the line and the other two count, giving 2
    // against a book of 50, so −48.
    for (int i = 0; i < 3; ++i) {
      SalesFixture::typeInto(f->edtSN, test::kBarcode);
      QTest::keyClick(f->edtSN, Qt::Key_Return);
    }
    QCOMPARE(f->strGrid->cell(1, 1), QString("S001"));
    QCOMPARE(f->strGrid->cell(1, 8), QString("50"));
    QCOMPARE(f->strGrid->cell(1, 9), QString("2"));
    QCOMPARE(f->strGrid->cell(1, 10), QString("-48"));
    QVERIFY(!f->strGrid->isFilled(2));
  }

  void scannerFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("separator");
    QTest::addColumn<QStringList>("rows");  // barcode=qty@line
    // Fault messages are expected in file order, each naming its file line.
    QTest::addColumn<QStringList>("faults");
    const QString chinese = QStringLiteral("6901,3,可乐 货架A\n6902,2.5,雪碧\n");
    QTest::newRow("UTF-8 with a mark, comma")
        << QByteArray("\xEF\xBB\xBF") + chinese.toUtf8() << 0
        << QStringList({"6901=3@1", "6902=2.5@2"}) << QStringList();
    QTest::newRow("GB18030, comma") << gb18030(chinese) << 0
                                    << QStringList({"6901=3@1", "6902=2.5@2"}) << QStringList();
    QTest::newRow("tab, quotes, a bad quantity, a line without a quantity")
        << QByteArray("\"6901\"\t4\r\n\r\n6902\tx\r\n6903\r\n 6904 \t 1 \t 备注\r\n") << 1
        << QStringList({"6901=4@1", "6904=1@5"})
        << QStringList({"第3行的数量不是合法的数字", "第4行不能分成条码和数量两列"});
    // Exactly 1000000000 is accepted, while −1000000000.0001, just past the limit, is refused like
    // the largest value.
    QTest::newRow("the largest quantity, past a line's range")
        << QByteArray("6901,922337203685477.5807\n6902,-1000000000.0001\n6903,1000000000\n") << 0
        << QStringList({"6903=1000000000@3"})
        << QStringList({"第1行的数量超出范围（绝对值不能超过1000000000）",
                        "第2行的数量超出范围（绝对值不能超过1000000000）"});
    QTest::newRow("a line of 10 MB, then a good line")
        << QByteArray(10 << 20, '9') + "\n6902,1\n" << 0 << QStringList({"6902=1@2"})
        << QStringList({"第1行太长（超过4096个字节），不是条码和数量"});
  }

  // A file of 2,000,000 unreadable lines, read under a memory limit: the
  // first 20 faults are kept, all are counted, the message stays short.
  void scannerFileOfFaults() {
    QByteArray bytes;
    // Two million one-character lines with no separator, so every line is a fault.
    for (int i = 0; i < 2000000; ++i) bytes += "?\n";
    // The result is flattened to '|'-separated text, so it can come back as bytes from the run
    // under the memory limit.
    const test::LimitedRun run = test::runLimited(96 << 20, 30, [&] {
      const bills::ScannerFile f = bills::parseScannerFile(bytes, bills::ScannerSeparator::Comma);
      return (QString::number(f.faults.size()) + "|" + QString::number(f.faultCount) + "|" +
              bills::scannerFileMessage(f, 1000))
          .toUtf8();
    });
    QVERIFY2(run.finished, run.why().constData());
    const QStringList got = QString::fromUtf8(run.output).split('|');
    QCOMPARE(got.value(0), QString("20"));
    QCOMPARE(got.value(1), QString("2000000"));
    QVERIFY(got.value(2).startsWith("第1行不能分成条码和数量两列\n第2行"));
    QVERIFY(got.value(2).endsWith("……共有2000000行不能导入，以上是前20行。"));
    // scannerFileMessage was given 1000 as its limit, and the message of 20 kept faults plus the
    // total stays below it.
    QVERIFY(got.value(2).size() < 1000);
  }
  void scannerFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, separator);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, faults);
    const bills::ScannerFile f = bills::parseScannerFile(
        bytes, separator == 0 ? bills::ScannerSeparator::Comma : bills::ScannerSeparator::Tab);
    QStringList got, gotFaults;
    for (const auto& r : f.rows)
      got << QString("%1=%2@%3").arg(r.barcode, r.qty.toString()).arg(r.fileLine);
    for (const auto& x : f.faults) gotFaults << x.message;
    QCOMPARE(got, rows);
    QCOMPARE(gotFaults, faults);
  }

  // 250 lines, line 5 an unknown barcode, the others one goods item: one
  // line counting them all (the sum of 1…250 but 5), booked once against
  // the stock; "清空表格" and the checks of the window.
  void scannerImportIntoAStocktake() {
    SalesFixture fx;
    QTemporaryDir dir;
    QByteArray text;
    for (int i = 1; i <= 250; ++i)
      text += (i == 5 ? QByteArray("0000000") : test::kBarcode.toLatin1()) + "," +
              QByteArray::number(i) + "\n";
    QFile file(dir.filePath("scan.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    auto f = newForm<TfrmKCPDBill>(fx);
    int shownRows = -1;
    // The import window has to refuse generating before an import, and importing before a
    // separator is chosen. The expected messages are the overwrite warning from the trigger
    // followed by one message for each refused step.
    ModalDriverGuard driver([&](QDialog& d) {
      auto& w = dynamic_cast<TfrmExportInPD&>(d);
      w.btnGenerate->click();
      w.btnImport->click();  // no separator yet
      w.cbbSeparator->setCurrentIndex(0);
      fx.messages.answerFile(file.fileName());
      w.btnImport->click();
      // All 250 file lines are shown, the unknown barcode too, though only one grid line results.
      shownRows = w.rowCount();
      w.btnGenerate->click();
    });
    fx.messages.clear();
    f->actImport->trigger();
    QCOMPARE(fx.messages.messageTexts(),
             QStringList({kMsgImportOverwrites, kMsgImportScannerFile, kMsgChooseSeparator}));
    QCOMPARE(shownRows, 250);
    QCOMPARE(f->strGrid->cell(1, 1), QString("S001"));
    QCOMPARE(f->strGrid->cell(1, 8) + "|" + f->strGrid->cell(1, 9) + "|" + f->strGrid->cell(1, 10),
             QString("50|31370|31320"));
    QVERIFY(!f->strGrid->isFilled(2));
    // The grid keeps its 200 rows, and only the first is filled.
    QCOMPARE(f->strGrid->lineCount(), 200);
    fx.messages.answerQuestion(true);
    f->btnSave->click();
    // Saving stores one line and the audit sets S001 to the counted 31370.
    QCOMPARE(test::countRows(fx.conn(), "SELECT COUNT(*) FROM PDBILL_2"), 1);
    QCOMPARE(stockAt(fx, test::kShop, "S001").qty, money("31370"));
  }

  // A purchase receipt of three lines, two marked, copied into a purchase
  // return: the discounted price becomes the return's price; with more
  // marked lines than the grid has rows the rest is cut with the warning.
  void linesFromASourceBill() {
    SalesFixture fx;
    bills::Bill jh;
    jh.header.kind = BillKind::JH;
    jh.header.billMan = "张三";
    jh.header.ckName = test::kShop;
    jh.header.cusCode = "K001";
    jh.header.cusName = "长城商贸";
    for (int i = 1; i <= 3; ++i) {
      bills::BillLine l;
      l.sh = i;
      l.spCode = l.spName = QString("S00%1").arg(i);
      l.spPrice = money("10");
      l.spQty = money("2");
      l.jk = money("0.8");
      // The price of 10 with jk 0.8 gives a discounted price of 8 and 2 × 8 = 16, which the copy
      // has to carry as the return's price and amount.
      bills::recalcLine(l, BillKind::JH, fx.dm().accountSet().formats(), false);
      jh.lines.push_back(l);
    }
    bills::SaveNewBill(fx.dm().accountSet(), jh);

    auto f = newForm<TfrmCKTHBill>(fx);
    f->strGrid->setCell(1, 1, "S005");  // replaced by the copy
    {
      ModalDriverGuard driver([&](QDialog& d) {
        auto& c = dynamic_cast<TfrmSelectDBill&>(d);
        QCOMPARE(c.windowTitle(), QString("单据选择"));
        QCOMPARE(c.gdBills->rowCount(), 1);
        QCOMPARE(c.gdLines->rowCount(), 3);
        // OK with nothing marked warns and keeps the window open. Rows 2 and 0 are then marked,
        // and the grid shows them in marking order, S003 before S001.
        c.btnOK->click();
        c.setMarked(2, true);
        c.setMarked(0, true);
        c.btnOK->click();
      });
      fx.messages.clear();
      // CopyFromSource returns the number of lines copied.
      QCOMPARE(f->CopyFromSource(BillKind::JH), 2);
    }
    QCOMPARE(fx.messages.messageTexts(), QStringList{kMsgMarkSourceLines});
    QCOMPARE(f->strGrid->cell(1, 1) + "|" + f->strGrid->cell(1, 8) + "|" + f->strGrid->cell(1, 10),
             QString("S003|8.00|16.00"));
    QCOMPARE(f->strGrid->cell(2, 1), QString("S001"));
    QVERIFY(!f->strGrid->isFilled(3));
    // Two copied lines of 16.00 each.
    QCOMPARE(f->edtSumMoney->text(), QString("32.00"));

    // fewer rows than marked lines (an edited bill whose grid lost a row)
    f->strGrid->removeLine(1);
    const int rows = f->strGrid->lineCount();
    {
      ModalDriverGuard driver([&](QDialog& d) {
        auto& c = dynamic_cast<TfrmSelectDBill&>(d);
        c.btnAll->click();
        c.btnOK->click();
      });
      // The extra lines are stored after the driver is set but before the copy opens the window,
      // so btnAll marks all 201 source lines.
      for (int i = 0; i < 198; ++i) {
        // 198 + 3 source lines are more than the 199 rows left
        test::execSql(fx.conn(),
                      "INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPPRICE, SPQTY, JK, "
                      "JKPRICE, SPMONEY, SH) VALUES (?, 'S004', 'S004', 1, 1, 1, 1, 1, ?)",
                      {jh.header.billCode, std::int64_t(10 + i)});
      }
      fx.messages.clear();
      // Every remaining row is filled, and the rest is dropped with kMsgGridFull.
      QCOMPARE(f->CopyFromSource(BillKind::JH), rows);
    }
    QCOMPARE(fx.messages.messageTexts(), QStringList{kMsgGridFull});
    QVERIFY(f->strGrid->isFilled(rows));
  }

  // A price this customer paid before, chosen into the line.
  void recentPriceIntoTheLine() {
    SalesFixture fx;
    bills::Bill xs;
    xs.header.kind = BillKind::XS;
    xs.header.billMan = "张三";
    xs.header.ckName = test::kShop;
    xs.header.cusCode = "K001";
    xs.header.cusName = "长城商贸";
    bills::BillLine l;
    l.sh = 1;
    l.spCode = l.spName = "S002";
    l.spPrice = money("7.5");
    l.spQty = money("1");
    l.jk = money("0.9");
    // With jk 0.9, recalcLine derives the sale's line values; the price window is expected to
    // offer 7.50.
    bills::recalcLine(l, BillKind::XS, fx.dm().accountSet().formats(), false);
    xs.lines = {l};
    bills::SaveNewBill(fx.dm().accountSet(), xs);

    auto f = newForm<TfrmSXCHBill>(fx);
    f->edtCustom->setValue("K001", "长城商贸");
    SalesFixture::chooseInto(*f, 1, "S002");
    // Without a chosen price, the sales form fills S002's own price of 8.00.
    QCOMPARE(f->strGrid->cell(1, 8), QString("8.00"));
    SalesFixture::typeInCell(*f, 1, 9, "2");
    QStringList shown;
    {
      ModalDriverGuard driver([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmQueryPrice&>(d);
        QCOMPARE(w.windowTitle(), QString("近期价格比较"));
        // Column 3 of the price grid holds the price.
        for (int r = 0; r < w.gdPrice->rowCount(); ++r) shown << w.gdPrice->item(r, 3)->text();
        w.btnSelect->click();
      });
      f->strGrid->goTo(1, 8);
      f->strGrid->priceButton()->click();
    }
    QCOMPARE(shown, QStringList{"7.50"});
    QCOMPARE(f->strGrid->cell(1, 8), QString("7.50"));
    // 7.50 × 2 = 15.00 in the trading amount column.
    QCOMPARE(f->strGrid->cell(1, 12), QString("15.00"));
    // no sales to this customer this month: nothing to choose
    test::execSql(fx.conn(), "UPDATE BUSBILL SET DDATE = DATEADD(-2 MONTH TO CURRENT_DATE)");
    fx.messages.clear();
    {
      ModalDriverGuard driver([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmQueryPrice&>(d);
        QCOMPARE(w.gdPrice->rowCount(), 0);
        w.btnSelect->click();
      });
      f->strGrid->priceButton()->click();
    }
    QCOMPARE(fx.messages.messageTexts(), QStringList{kMsgNoPriceToChoose});
    QCOMPARE(f->strGrid->cell(1, 8), QString("7.50"));
  }
};

QTEST_MAIN(TestTransferBills)
#include "tst_transferbills.moc"
