// The report engine: templates written and read back, layout into pages
// (padding to SumRow, page breaks with repeated headers and footers, sums on
// the last page), expressions and their errors, the capital amount, the
// built-in templates of every print kind, and a bill printed to PDF read
// back as text.

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "engine/printing/DefaultTemplates.h"
#include "engine/printing/PrintService.h"
#include "engine/printing/ReportExpr.h"
#include "engine/printing/ReportLayout.h"
#include "engine/printing/ReportRender.h"
#include "engine/printing/ReportStore.h"
#include "support/DataFixtures.h"
#include "support/Limits.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::printing;

namespace {

// Builds a detail dataset of n rows. Row i has line number i, the name 商品i, quantity i and money
// 10.50. So three rows sum to 31.5 in money and 6 in quantity, and sixty rows sum to 630 in money.
ReportDataset lines(int n) {
  ReportDataset ds;
  ds.columns = {QStringLiteral("SH"), QStringLiteral("SPNAME"), QStringLiteral("SPQTY"),
                QStringLiteral("SPMONEY")};
  for (int i = 1; i <= n; ++i)
    ds.rows.push_back({std::int64_t(i), QStringLiteral("商品%1").arg(i), Money::fromInt(i),
                       Money::fromText(QStringLiteral("10.50"))});
  return ds;
}

// One master row whose third column (index 2) is YSMONEY at 4567.80, the n detail rows from
// lines(), and a company name. capitalAmount overwrites that index-2 cell.
ReportData billData(int n) {
  ReportData d;
  d.master.columns = {QStringLiteral("BILLCODE"), QStringLiteral("CUSNAME"),
                      QStringLiteral("YSMONEY")};
  d.master.rows.push_back({QStringLiteral("XS.20240315-00001"), QStringLiteral("东方客户"),
                           Money::fromText(QStringLiteral("4567.80"))});
  d.detail = lines(n);
  d.company.CompanyName = QStringLiteral("测试公司");
  return d;
}

// Every item made here is 6 high and keeps the default y. Only the type, name, text, x and width
// vary.
ReportItem item(ItemType type, const QString& name, const QString& text, double x, double w) {
  ReportItem it;
  it.type = type;
  it.name = name;
  it.text = text;
  it.x = x;
  it.w = w;
  it.h = 6;
  return it;
}

// A small bill template: header, numbered padded lines, sum, page footer.
ReportTemplate smallBill(double paperHeight = 297) {
  // The default paper height of 297 keeps three lines on one page. Tests pass 140 to force page
  // breaks.
  ReportTemplate t;
  t.page.height = paperHeight;
  t.ensureBand(BandType::ReportTitle, 10).items.push_back(
      item(ItemType::Text, "Title", "[CompanyName]送货单 [主表.BILLCODE]", 0, 150));
  t.ensureBand(BandType::PageHeader, 6).items.push_back(
      item(ItemType::Text, "Head", "页眉", 0, 50));
  t.ensureBand(BandType::DetailHeader, 6).items.push_back(
      item(ItemType::Text, "ColHead", "商品名称", 10, 50));
  ReportBand& d = t.ensureBand(BandType::DetailData, 6);
  // With padding on, the detail band is filled with blank rows up to SumRow. The three-line test
  // expects ten numbered rows, and the expression "sumrow" gives 10 with no template set.
  d.padToSumRow = true;
  // [Line] numbers every printed row, padded ones included, so numbers run 1–10 while only three
  // names print.
  d.items.push_back(item(ItemType::Text, "No", "[Line]", 0, 10));
  d.items.push_back(item(ItemType::Field, "Name", "从表.SPNAME", 10, 50));
  ReportItem money = item(ItemType::Field, "Money", "从表.SPMONEY", 60, 30);
  money.format = QStringLiteral("0.00");
  d.items.push_back(money);
  // The footer sum covers all detail rows. Three rows give 3 × 10.50 = 31.5; sixty give 630,
  // printed only on the last page.
  t.ensureBand(BandType::DetailFooter, 6).items.push_back(
      item(ItemType::Text, "Sum", "合计：[SUM(从表.SPMONEY)]", 0, 80));
  t.ensureBand(BandType::ReportSummary, 6).items.push_back(
      item(ItemType::Capital, "Big", "主表.YSMONEY", 0, 150));
  t.ensureBand(BandType::PageFooter, 6).items.push_back(
      item(ItemType::Text, "Foot", "第[Page]页共[TotalPages]页", 0, 50));
  return t;
}

// Collects the text of Text elements whose left edge lies within 0.01 of x. x is a page
// coordinate, so it includes the left margin.
QStringList textsAtX(const Page& p, double x) {
  QStringList out;
  for (const PageElement& e : p.elements)
    if (e.kind == PageElement::Kind::Text && qAbs(e.rect.x() - x) < 0.01) out << e.text;
  return out;
}

// Joins Text elements in element order, one per line. billHeaderOnEveryPage relies on that order
// through startsWith and indexOf.
QString pageText(const Page& p) {
  QString s;
  for (const PageElement& e : p.elements)
    if (e.kind == PageElement::Kind::Text) s += e.text + u'\n';
  return s;
}

}  // namespace

class TestReportEngine : public QObject {
  Q_OBJECT

 private slots:
  // Writing, reading back and writing again must give the same bytes. This holds only if the
  // writer is deterministic and the reader keeps every field, including barcode, border, image and
  // alignment settings.
  void templateRoundTrip() {
    ReportTemplate t = smallBill();
    t.title = QStringLiteral("送货单");
    t.page.landscape = true;
    t.page.marginLeft = 7.5;
    ReportItem bc = item(ItemType::Barcode, "Code", "主表.BILLCODE", 100, 50);
    bc.barcodeType = QStringLiteral("qr");
    bc.border.setAll(true);
    bc.border.width = 0.5;
    // Appended after Title, so the barcode is items[1] of the title band and the image is
    // items[2], as read back below.
    t.band(BandType::ReportTitle)->items.push_back(bc);
    ReportItem img = item(ItemType::Image, "Logo", {}, 0, 10);
    // The length is given, so exactly these nine bytes are the image payload compared after the
    // round trip.
    img.image = QByteArray("\x89PNG fake", 9);
    t.band(BandType::ReportTitle)->items.push_back(img);
    t.band(BandType::DetailData)->items[1].font.bold = true;
    t.band(BandType::DetailData)->items[1].align = HAlign::Right;
    t.band(BandType::DetailData)->items[1].wrap = true;
    const QByteArray text = writeTemplate(t);
    const ReportTemplate back = readTemplate(text);
    // A byte-for-byte match catches any field the reader drops or the writer orders differently.
    QCOMPARE(writeTemplate(back), text);
    QCOMPARE(back.bands.size(), t.bands.size());
    QCOMPARE(back.page.landscape, true);
    QCOMPARE(back.page.marginLeft, 7.5);
    const ReportItem& b2 = back.band(BandType::ReportTitle)->items[1];
    QCOMPARE(b2.barcodeType, QStringLiteral("qr"));
    QCOMPARE(b2.border.width, 0.5);
    QCOMPARE(back.band(BandType::ReportTitle)->items[2].image, img.image);
    QVERIFY(back.band(BandType::DetailData)->padToSumRow);
    QCOMPARE(back.band(BandType::DetailData)->items[1].align, HAlign::Right);
  }

  // Each row pairs bad input with a fragment of the expected message. The check is contains, not
  // equality.
  void badTemplateText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("not json") << QByteArray("<xml/>") << QStringLiteral("不是有效的报表格式文件");
    QTest::newRow("other json") << QByteArray("{\"a\":1}") << QStringLiteral("不是本程序的报表格式文件");
    // The format marker is right but the version is 99. The message must name that version.
    QTest::newRow("newer version")
        << QByteArray("{\"format\":\"quillmar-report\",\"version\":99}")
        << QStringLiteral("版本 99");
  }
  void badTemplateText() {
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    // readTemplate must throw TemplateError. Returning normally reaches QFAIL, and any other
    // exception type escapes the test.
    try {
      readTemplate(text);
      QFAIL("no error");
    } catch (const TemplateError& e) {
      QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
  }

  void threeLinesPaddedToSumRow() {
    // Three lines on full-height paper fit on a single page, summary and footer included.
    const ReportDocument doc = layoutReport(smallBill(), billData(3));
    QCOMPARE(doc.pages.size(), size_t(1));
    const double left = 10;  // the default left margin
    QStringList numbers = textsAtX(doc.pages[0], left + 0);
    // The page header also starts at the left margin, so it is removed. The digit filter then
    // keeps only the line numbers.
    numbers.removeAll(QStringLiteral("页眉"));
    numbers = numbers.filter(QRegularExpression(QStringLiteral("^\\d+$")));
    QCOMPARE(numbers, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // The column head sits at the same x as the names and is dropped. Padded rows add no name, so
    // exactly three remain.
    QStringList names = textsAtX(doc.pages[0], left + 10);
    names.removeAll(QStringLiteral("商品名称"));
    QCOMPARE(names, (QStringList{"商品1", "商品2", "商品3"}));
    const QString all = doc.allText();
    QVERIFY(all.contains(QStringLiteral("合计：31.5")));
    QVERIFY(all.contains(QStringLiteral("测试公司送货单 XS.20240315-00001")));
    // The capital form of YSMONEY 4567.80 from the ReportSummary band.
    QVERIFY(all.contains(QStringLiteral("肆仟伍佰陆拾柒元捌角零分")));
    QVERIFY(all.contains(QStringLiteral("第1页共1页")));
  }

  void sixtyLinesBreakOverPages() {
    ReportData d = billData(60);
    // At a paper height of 140, sixty 6-high rows plus repeated headers and footers need at least
    // four pages.
    const ReportDocument doc = layoutReport(smallBill(140), d);
    QVERIFY2(doc.pages.size() >= 4, qPrintable(QString::number(doc.pages.size())));
    const int n = int(doc.pages.size());
    int rows = 0;
    for (int i = 0; i < n; ++i) {
      const QString text = pageText(doc.pages[size_t(i)]);
      QVERIFY(text.contains(QStringLiteral("页眉")));
      QVERIFY(text.contains(QStringLiteral("商品名称")));  // the detail header repeats
      QVERIFY(text.contains(QStringLiteral("第%1页共%2页").arg(i + 1).arg(n)));
      // The sum line appears only on the last page and the report title only on the first.
      QCOMPARE(text.contains(QStringLiteral("合计：630")), i == n - 1);
      QCOMPARE(text.contains(QStringLiteral("送货单")), i == 0);
      // The regex needs a digit after 商品, so the column head 商品名称 is not counted. The loop below
      // checks that nothing but lines ends below 140 − 10, so nothing overlaps the page footer.
      rows += text.count(QRegularExpression(QStringLiteral("商品\\d+")));
      // Nothing runs into the page footer.
      for (const PageElement& e : doc.pages[size_t(i)].elements)
        QVERIFY(e.rect.bottom() <= 140 - 10 + 0.01 || e.kind == PageElement::Kind::Line);
    }
    // Sixty across all pages means no row was lost or printed twice at a page break.
    QCOMPARE(rows, 60);
  }

  // The bill's header (the master band: number, customer) is printed again
  // on every page the lines run onto, below the page header and above the
  // column titles; the report title only on the first.
  void billHeaderOnEveryPage() {
    ReportTemplate t = smallBill(140);
    // Adds a MasterData band to the small bill. The test expects it on every page, before the
    // column titles.
    t.ensureBand(BandType::MasterData, 6).items.push_back(
        item(ItemType::Text, "BillHead", "单号：[主表.BILLCODE] 客户：[主表.CUSNAME]", 0, 150));
    const ReportDocument doc = layoutReport(t, billData(60));
    QVERIFY(doc.pages.size() >= 4);
    for (const Page& p : doc.pages) {
      const QString text = pageText(p);
      // Every page begins with the page header, except where the title text is present (the first
      // page).
      QVERIFY2(text.startsWith(QStringLiteral("页眉\n")) || text.contains(QStringLiteral("送货单")),
               qPrintable(text.left(80)));
      // The filled-in bill header must be found and must come before 商品名称 in element order.
      const int head = int(text.indexOf(QStringLiteral("单号：XS.20240315-00001 客户：东方客户")));
      QVERIFY2(head >= 0, qPrintable(text.left(200)));
      QVERIFY(head < text.indexOf(QStringLiteral("商品名称")));
    }
    // The lines still all print, once each.
    int rows = 0;
    for (const Page& p : doc.pages) rows += pageText(p).count(QRegularExpression(QStringLiteral("商品\\d+")));
    QCOMPARE(rows, 60);
  }

  // Amounts are parsed with Money::fromText. Below one yuan the result starts with 零元, and a
  // negative amount is prefixed with 负.
  void capitalAmount_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("capital");
    QTest::newRow("4567.8") << "4567.8" << QStringLiteral("肆仟伍佰陆拾柒元捌角零分");
    QTest::newRow("0.5") << "0.5" << QStringLiteral("零元伍角零分");
    QTest::newRow("-12") << "-12" << QStringLiteral("负壹拾贰元零角零分");
  }
  void capitalAmount() {
    QFETCH(QString, amount);
    QFETCH(QString, capital);
    ReportData d = billData(1);
    // Column 2 of the master row is YSMONEY in billData.
    d.master.rows[0][2] = Money::fromText(amount);
    // The scope holds only the data. valueText is given empty formats, so the plain value text is
    // compared.
    EvalScope s;
    s.data = &d;
    // Function and item give the same; names match without case.
    QCOMPARE(valueText(Expression::parse(QStringLiteral("smalltobig(主表.ysmoney)")).eval(s), {}, {}),
             capital);
    // A template holding only the Capital item makes the trimmed page text exactly the capital
    // string. This shows the item and SMALLTOBIG agree.
    ReportTemplate t;
    t.ensureBand(BandType::ReportTitle, 6).items.push_back(
        item(ItemType::Capital, "Big", "主表.YSMONEY", 0, 150));
    QCOMPARE(layoutReport(t, d).allText().trimmed(), capital);
  }

  // Worked against billData(3): SPQTY 1+2+3 = 6; (4567.80 − 0.8) × 2 = 9134; RecordCount is 3; the
  // default SumRow is 10. Division by zero yields 0 rather than an error.
  void expressions_data() {
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("result");
    QTest::newRow("sum") << "SUM(从表.SPQTY)" << "6";
    QTest::newRow("arith") << "(主表.YSMONEY - 0.8) * 2" << "9134";
    QTest::newRow("concat") << "'共' + RecordCount + '行'" << "共3行";
    QTest::newRow("iif") << "IIF(RecordCount > 2, 'many', 'few')" << "many";
    QTest::newRow("format") << "FormatFloat('#,##0.00', 主表.YSMONEY)" << "4,567.80";
    QTest::newRow("sumrow") << "sumrow" << "10";
    QTest::newRow("company") << "CompanyName" << "测试公司";
    QTest::newRow("date") << "FormatDateTime('yyyy年M月', dBeginDate)" << "2024年3月";
    QTest::newRow("depot") << "GetDepotName(7)" << "销售部";
    QTest::newRow("quoted field") << "主表.\"CUSNAME\"" << "东方客户";
    QTest::newRow("div by zero") << "1 / 0" << "0";
  }
  void expressions() {
    QFETCH(QString, expr);
    QFETCH(QString, result);
    ReportData d = billData(3);
    // Supplies dBeginDate for the FormatDateTime row.
    d.beginDate = QDate(2024, 3, 1);
    // The depot lookup returns a name only for id 7 and an empty text for any other id.
    d.depotName = [](std::int64_t id) { return id == 7 ? QStringLiteral("销售部") : QString(); };
    EvalScope s;
    s.data = &d;
    QCOMPARE(valueText(Expression::parse(expr).eval(s), {}, {}), result);
  }

  // Variable and function names appear upper-cased in the messages (NOTHING, FOO). Field names
  // appear as written.
  void expressionErrorsAreClear_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing field") << "[从表.NOSUCH]" << QStringLiteral("数据集“从表”没有字段“NOSUCH”");
    QTest::newRow("missing master field") << "[主表.XYZ]" << QStringLiteral("数据集“主表”没有字段“XYZ”");
    QTest::newRow("unknown dataset") << "[别表.A]" << QStringLiteral("未知的数据集“别表”");
    QTest::newRow("unknown variable") << "[Nothing]" << QStringLiteral("未知的变量“NOTHING”");
    QTest::newRow("unknown function") << "[Foo(1)]" << QStringLiteral("未知的函数“FOO”");
    QTest::newRow("syntax") << "[1 +]" << QStringLiteral("缺少值");
    // The bracket is never closed, so the error must say the matching ] is missing.
    QTest::newRow("open bracket") << "合计 [SUM(从表.SPQTY)" << QStringLiteral("缺少对应的“]”");
    // Multiplying a text field by a number must report that a number is needed.
    QTest::newRow("text to number") << "[从表.SPNAME * 2]" << QStringLiteral("需要数字");
  }
  void expressionErrorsAreClear() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    ReportTemplate t;
    // The item is named Memo9 so each message can be checked to name the failing item.
    t.ensureBand(BandType::DetailData, 6).items.push_back(item(ItemType::Text, "Memo9", text, 0, 50));
    try {
      // Two detail rows make sure the DetailData band is evaluated at least once.
      layoutReport(t, billData(2));
      QFAIL("no error");
    } catch (const ReportError& e) {
      QVERIFY2(e.message().contains(message), qPrintable(e.message()));
      QVERIFY2(e.message().contains(QStringLiteral("Memo9")), qPrintable(e.message()));
    }
  }

  // Expressions that nest deeply or hold an aggregate inside an aggregate
  // are refused naming the item, laid out in a child process under memory
  // and processor-time limits (a stack overflow or days of work before).
  void hostileExpressions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Ten thousand nested parentheses far exceed the depth limit of 100 named in the message.
    QTest::newRow("10,000 parentheses")
        << "[" + QString(10000, '(') + "1" + QString(10000, ')') + "]" << "嵌套超过100层";
    // A chain of unary minus signs counts as nesting, just like parentheses.
    QTest::newRow("50,000 minus signs") << "[" + QString(50000, '-') + "1]" << "嵌套超过100层";
    // Even a flat chain of 100,000 additions must be refused with the same nesting message, not
    // evaluated.
    QTest::newRow("100,000 additions") << "[1" + QString("+1").repeated(100000) + "]"
                                       << "嵌套超过100层";
    // Twenty-five nested SUM calls are refused as an aggregate inside an aggregate, not as a depth
    // problem.
    QTest::newRow("SUM in SUM, 25 deep")
        << "[" + QString("SUM(").repeated(25) + "从表.SPQTY" + QString(")").repeated(25) + "]"
        << "SUM中不能再用SUM";
    // A SUM hidden in an IIF argument inside another SUM is refused too.
    QTest::newRow("SUM in an argument of SUM")
        << "[SUM(从表.SPQTY * IIF(1 > 0, SUM(从表.SPQTY), 0))]" << "SUM中不能再用SUM";
    // 99 parentheses around 2 stay within the limit. The expected output is the value 2 printed
    // once per detail row.
    QTest::newRow("100 levels are fine")
        << "[" + QString(99, '(') + "2" + QString(99, ')') + "]" << "";
  }
  void hostileExpressions() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    ReportTemplate t;
    t.ensureBand(BandType::DetailData, 6).items.push_back(item(ItemType::Text, "Memo9", text, 0, 50));
    // The layout runs in a child with a memory limit of 256 << 20 bytes (256 MiB). The bytes the
    // lambda returns become run.output: the first 20 characters of page text, or the error
    // message.
    const test::LimitedRun run = test::runLimited(256 << 20, 20, [&] {
      try {
        return layoutReport(t, billData(3)).allText().left(20).toUtf8();
      } catch (const ReportError& e) {
        return e.message().toUtf8();
      }
    });
    // finished is false when the child died under its limits or crashed. why() gives the reason.
    QVERIFY2(run.finished, run.why().constData());
    const QString out = QString::fromUtf8(run.output);
    if (message.isEmpty()) {
      // Three detail rows each print 2, and allText ends each text with a newline.
      QCOMPARE(out, QString("2\n2\n2\n"));
      return;
    }
    // The message must start with the item prefix and name the fault. The 300-character bound
    // keeps it from quoting a huge expression in full.
    QVERIFY2(out.startsWith(QStringLiteral("报表项目“Memo9”：表达式“")) && out.contains(message) &&
                 out.size() < 300,
             qPrintable(out.left(300)));
  }

  // A template file is measured before it is read: a file of 10 GB (sparse)
  // is refused at once, under a memory limit.
  void hugeTemplateFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.qmr");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 10 << 30 bytes is 10 GiB, which the message reports as 10240 MB. Resizing makes a sparse
    // file, so nothing is written.
    QVERIFY(f.resize(10ll << 30));
    f.close();
    // With only 128 MiB of memory, reading the file would fail, so the refusal has to come from
    // its size.
    const test::LimitedRun run = test::runLimited(128 << 20, 20, [&] {
      try {
        // On success the child would print the size of what readTemplateFile returned, not the
        // error message.
        return QByteArray::number(readTemplateFile(path).size());
      } catch (const TemplateError& e) {
        return e.message().toUtf8();
      }
    });
    QVERIFY2(run.finished, run.why().constData());
    QCOMPARE(QString::fromUtf8(run.output),
             QStringLiteral("文件“big.qmr”有10240 MB，不是报表格式文件（报表格式文件不超过16 MB）。"));
  }

  void barcodeItems() {
    ReportTemplate t;
    // The band is 20 high and the barcode 18 high, so each label fits in its row.
    ReportBand& b = t.ensureBand(BandType::DetailData, 20);
    ReportItem bc = item(ItemType::Barcode, "Bar", "从表.SPNAME", 0, 50);
    bc.h = 18;
    b.items.push_back(bc);
    ReportData d = billData(1);
    // Column 1 is SPNAME. It gets a digit string that the EAN-13 run can encode.
    d.detail.rows[0][1] = QStringLiteral("6901234567892");
    for (const QString& type : {QStringLiteral("code128"), QStringLiteral("ean13"), QStringLiteral("qr")}) {
      t.band(BandType::DetailData)->items[0].barcodeType = type;
      const ReportDocument doc = layoutReport(t, d);
      int bars = 0;
      // Bars are drawn as Fill elements. More than ten shows the symbol was actually drawn for
      // each type.
      for (const PageElement& e : doc.pages[0].elements)
        if (e.kind == PageElement::Kind::Fill) ++bars;
      QVERIFY2(bars > 10, qPrintable(type));
    }
    // A kind of barcode the engine does not know is a fault of the template.
    t.band(BandType::DetailData)->items[0].barcodeType = QStringLiteral("ean14");
    // An unknown barcode type aborts the layout with ReportError. A bad value only warns, as the
    // next test shows.
    QVERIFY_THROWS_EXCEPTION(ReportError, layoutReport(t, d));
  }

  // A value its kind of barcode cannot hold (letters in EAN-13, Chinese in
  // Code 128) stops no print: the other labels print, the item is marked
  // and the document names the goods.
  void unprintableBarcodeIsMarked_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::newRow("Chinese in Code 128") << "code128" << "条码12";
    QTest::newRow("letters in EAN-13") << "ean13" << "ABC";
  }
  void unprintableBarcodeIsMarked() {
    QFETCH(QString, type);
    QFETCH(QString, value);
    ReportTemplate t;
    ReportBand& b = t.ensureBand(BandType::DetailData, 20);
    ReportItem bc = item(ItemType::Barcode, "Bar", "从表.SPNAME", 0, 50);
    bc.h = 18;
    bc.barcodeType = type;
    b.items.push_back(bc);
    ReportData d = billData(3);
    // Renaming column 0 to SPCODE makes the row's line number 2 serve as the goods code. The
    // warning names the goods as "2 value".
    d.detail.columns[0] = QStringLiteral("SPCODE");
    // Rows 0 and 2 hold values their type can encode, so only row 1 fails.
    d.detail.rows[0][1] = type == "ean13" ? QStringLiteral("6901234567892") : QStringLiteral("A-1");
    d.detail.rows[1][1] = value;
    d.detail.rows[2][1] = type == "ean13" ? QStringLiteral("6901234567892") : QStringLiteral("C-3");
    const ReportDocument doc = layoutReport(t, d);
    // Exactly one warning means only the bad row was reported.
    QCOMPARE(int(doc.warnings.size()), 1);
    QVERIFY2(doc.warnings[0].startsWith(QStringLiteral("商品“2 %1”：条码“%1”不能打印为%2条码").arg(value, type)),
             qPrintable(doc.warnings[0]));
    // The bad value prints as text after the marker instead of bars.
    QVERIFY(doc.allText().contains(QStringLiteral("【条码无法打印】") + value));
    // Fills that start above y 20 and end below y 40 show that labels were drawn both before and
    // after the marked one.
    double lowest = 1e9, highest = 0;  // bars above and below the marked label
    for (const PageElement& e : doc.pages[0].elements)
      if (e.kind == PageElement::Kind::Fill) {
        lowest = std::min(lowest, e.rect.top());
        highest = std::max(highest, e.rect.bottom());
      }
    QVERIFY2(lowest < 20 && highest > 40, qPrintable(QString("%1 %2").arg(lowest).arg(highest)));
  }

  // The files built into the template account set are the built-in
  // templates as the engine makes them.
  void seedFilesMatchTheBuiltInTemplates() {
    // The source tree comes from QUILLMAR_SOURCE_DIR. If it is unset, the path starts at /src.
    const QString dir = qEnvironmentVariable("QUILLMAR_SOURCE_DIR") +
                        QStringLiteral("/src/engine/data/reports/");
    const auto all = defaultTemplates();
    for (const DefaultTemplate& t : all) {
      QFile f(dir + defaultTemplateFileName(t));
      QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
      // Each seed file must equal the writer's output byte for byte. The failure message names the
      // command that regenerates the files.
      QVERIFY2(f.readAll() == writeTemplate(t.report),
               qPrintable(f.fileName() + " differs: run quillmar-cli print-templates "
                                         "src/engine/data/reports"));
    }
    QFile m(dir + QStringLiteral("templates.json"));
    QVERIFY(m.open(QIODevice::ReadOnly));
    // The manifest must list the same templates as defaultTemplates().
    QCOMPARE(m.readAll(), defaultTemplateManifest(all));
  }

  // A new account set has a template for every kind some page prints, and
  // each one lays out against the columns its kind hands it.
  void everyPrintedKindHasATemplate() {
    // A freshly created account set holds only the seeded templates.
    test::TestAccountSet set;
    for (TBillType type : printedKinds()) {
      const auto list = listReports(set.conn(), type, false);
      QVERIFY2(!list.empty(), qPrintable(printKindName(type)));
      // Only the first listed template of each kind is checked.
      const ReportTemplate t = loadTemplate(set.conn(), list.front().name);
      const PrintKindInfo& k = printKindInfo(type);
      ReportData d;
      // Bill kinds are checked against column sets only. SELECT … WHERE 1=0 returns the table's
      // columns with no rows.
      if (k.source == PrintSource::Bill || k.source == PrintSource::MoneyBill) {
        // The header table comes from the line table's name prefix. Money bills use SKFKBILL, and
        // any other prefix falls back to DBBILL.
        const char* header = k.source == PrintSource::MoneyBill ? "SKFKBILL"
                             : QByteArray(k.lineTable).startsWith("BUSBILL") ? "BUSBILL"
                             : QByteArray(k.lineTable).startsWith("RKBILL")  ? "RKBILL"
                             : QByteArray(k.lineTable).startsWith("PDBILL")  ? "PDBILL"
                                                                             : "DBBILL";
        d.master = readDataset(set.conn(), QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(header));
        d.detail = readDataset(set.conn(),
                               QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(k.lineTable));
      } else if (canLoadReportDatasets(type)) {
        // Kinds with a dataset loader are loaded over the whole of 2024.
        PrintDatasets sets = loadReportDatasets(set.conn(), type, QDate(2024, 1, 1), QDate(2024, 12, 31));
        d.master = sets.master;
        d.detail = sets.detail;
      } else if (type == TBillType::btBarCodeBySn) {
        // Barcode-by-serial printing gets a hand-made one-row dataset, copied into both master and
        // detail.
        d.detail.columns = QStringList{"SPCODE", "SPNAME", "SPKG", "SPPINPAI", "SPCOLOR", "SPDW",
                                       "SPSN", "SPOUTPRICE", "SPNOTE", "SPPRINTQTY"};
        d.detail.rows.push_back({QStringLiteral("6901234567892"), QStringLiteral("铅笔"), {}, {}, {},
                                 {}, {}, Money::fromInt(2), {}, Money::fromInt(1)});
        d.master = d.detail;
      } else {
        continue;  // rows made by its report page only
      }
      // checkTemplate returns one text per problem. Any problem fails the kind, and the kind's
      // name and the joined list are printed.
      const QStringList errors = checkTemplate(t, d);
      QVERIFY2(errors.isEmpty(), qPrintable(printKindName(type) + ": " + errors.join("; ")));
    }
  }

  void billToPdf() {
    // The PDF is read back through pdftotext, so the test is skipped when that tool is absent.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      QSKIP("pdftotext (poppler-utils) is not installed");
    test::TestAccountSet set;
    // The bill and its lines are committed before printBill reads them.
    db::Transaction tx(set.conn());
    tx.exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, DDATE, CUSNAME, BILLMAN, BILLTYPE, "
                           "BILLMONEY, YSMONEY, ISSH, ISPRINT) VALUES (?, ?, ?, ?, 'XS', ?, ?, FALSE, FALSE)"),
            {QStringLiteral("XS.20240315-00001"), QDate(2024, 3, 15), QStringLiteral("东方五金商行"),
             QStringLiteral("张三"), Money::fromText(QStringLiteral("4567.80")),
             Money::fromText(QStringLiteral("4567.80"))});
    // Twenty-five lines are enough to run the built-in bill template onto more than one page, as
    // checked below.
    const int n = 25;
    for (int i = 1; i <= n; ++i)
      tx.exec(QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPQTY, SPPRICE, "
                             "SPMONEY) VALUES (?, ?, ?, ?, 1, 1, 1)"),
              {QStringLiteral("XS.20240315-00001"), std::int64_t(i), QStringLiteral("G%1").arg(i),
               QStringLiteral("不锈钢螺丝%1号").arg(i)});
    tx.commit();
    QString used;
    // The last argument receives the name of the template printBill chose.
    const ReportDocument doc =
        printBill(set.conn(), Settings(), QStringLiteral("XS.20240315-00001"), {}, &used);
    QCOMPARE(used, QStringLiteral("销售送货单"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
    QString error;
    QVERIFY2(writePdf(doc, pdf, &error), qPrintable(error));
    QProcess p;
    // -layout keeps the page layout, and "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("东方五金商行")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("不锈钢螺丝1号")));
    QVERIFY(text.contains(QStringLiteral("不锈钢螺丝25号")));
    QVERIFY(text.contains(QStringLiteral("肆仟伍佰陆拾柒元捌角零分")));
    QVERIFY(text.contains(QStringLiteral("销售送货单")));
    // The page count of the PDF is the layout's: form feeds separate pages.
    QVERIFY(doc.pages.size() > 1);
    // pdftotext ends each page with a form feed, so the count must equal the layout's page count.
    QCOMPARE(text.count(u'\f'), int(doc.pages.size()));
    // The printed mark.
    QVERIFY(markBillPrinted(set.conn(), TBillType::btSXCH, QStringLiteral("XS.20240315-00001")));
    QCOMPARE(test::countRows(set.conn(), QStringLiteral("SELECT COUNT(*) FROM BUSBILL WHERE ISPRINT=TRUE")), 1);
    // A missing bill.
    try {
      // An unknown bill code throws PrintError carrying kMsgBillMissing.
      printBill(set.conn(), Settings(), QStringLiteral("XS.20240315-00009"));
      QFAIL("no error");
    } catch (const PrintError& e) {
      QCOMPARE(e.message(), kMsgBillMissing);
    }
  }
};

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
