// Printing a 200-line sales bill: the datasets read from the account set,
// the layout into the page model (stage one) and the PDF (stage two),
// through the same engine calls as the print dialog and quillmar-cli.
// Medians over the runs are printed; the goal is under 150 ms to PDF.
//
//   bench_print [runs]   (default 15)

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

#include "engine/data/DatabaseFiles.h"
#include "engine/db/Database.h"
#include "engine/printing/PrintService.h"
#include "engine/printing/ReportLayout.h"
#include "engine/printing/ReportRender.h"
#include "engine/printing/ReportStore.h"

using namespace qm;
using namespace qm::printing;

namespace {

// kLines sets both the line count and the header totals: 2500 × 200 = 500,000 for money and 10 ×
// 200 = 2,000 for quantity, which match 200 lines of 10 at 250.
constexpr int kLines = 200;
const QString kCode = QStringLiteral("XS.20240315-00001");

// Takes the vector by value so the caller's order stays as it is; an empty vector gives 0, and an
// even count takes the upper middle.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void addBill(db::Connection& conn) {
  db::Transaction tx(conn);
  tx.exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, DDATE, CUSCODE, CUSNAME, BILLMAN, "
                         "CKNAME, BILLTYPE, BILLMONEY, BILLQTY, YSMONEY, ISSH, ISPRINT, OPERMAN) "
                         "VALUES (?, ?, 'C1', '东方五金商行', '张三', '主仓库', 'XS', ?, ?, ?, "
                         "FALSE, FALSE, '管理员')"),
          {kCode, QDate(2024, 3, 15), Money::fromInt(2500 * kLines), Money::fromInt(10 * kLines),
           Money::fromInt(2500 * kLines)});
  // Prepared once; only the code, line number, goods code and name change per row, and the other
  // columns are literals. Example: i=7 gives SP00007.
  db::Statement st = tx.prepare(
      QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPKG, SPDW, SPQTY, "
                     "SPPRICE, JK, JKPRICE, SPMONEY, SPNOTE) VALUES (?, ?, ?, ?, 'M6x20', '盒', "
                     "10, 250, 1, 250, 2500, '')"));
  for (int i = 1; i <= kLines; ++i)
    st.bind(0, kCode)
        .bind(1, std::int64_t(i))
        .bind(2, QStringLiteral("SP%1").arg(i, 5, 10, QLatin1Char('0')))
        .bind(3, QStringLiteral("不锈钢六角螺栓%1号").arg(i))
        .execute();
  tx.commit();
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QGuiApplication is built, since the platform is chosen then; offscreen lets the
  // benchmark run with no display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  // A non-numeric argument makes atoi return 0, which is raised to 1 run.
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
  db::initEnvironment();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bench.fdb"));
  data::createTemplate(path);
  auto conn = db::Connection::attach({path});
  addBill(*conn);
  const Settings settings = defaultSettings(dir.path() + QStringLiteral("/"));
  // The template is loaded once, outside the timed loop.
  const ReportTemplate t = loadTemplate(*conn, chooseReportName(*conn, TBillType::btSXCH));

  std::vector<double> read, layout, pdf, total;
  int pages = 0;
  qint64 bytes = 0;
  for (int r = 0; r < runs + 1; ++r) {  // the first run warms the font caches
    QElapsedTimer clock;
    clock.start();
    const ReportData d = makeReportData(*conn, settings, loadBillDatasets(*conn, kCode));
    // One clock runs through all three stages, so each stage is a difference of cumulative
    // readings: layout is the reading minus tRead, and PDF is tAll minus both.
    const double tRead = clock.nsecsElapsed() / 1e6;
    const ReportDocument doc = layoutReport(t, d);
    const double tLayout = clock.nsecsElapsed() / 1e6 - tRead;
    // Each run overwrites the same file in the temporary directory.
    const QString file = dir.filePath(QStringLiteral("bill.pdf"));
    writePdf(doc, file);
    const double tAll = clock.nsecsElapsed() / 1e6;
    if (r == 0) continue;
    read.push_back(tRead);
    layout.push_back(tLayout);
    pdf.push_back(tAll - tRead - tLayout);
    total.push_back(tAll);
    // Pages and bytes keep the values from the last run.
    pages = int(doc.pages.size());
    bytes = QFileInfo(file).size();
  }
  std::printf("bench_print: a %d-line sales bill, %d pages, PDF %lld bytes, %d runs (medians)\n",
              kLines, pages, static_cast<long long>(bytes), runs);
  std::printf("  datasets from the account set : %8.2f ms\n", median(read));
  std::printf("  layout to the page model      : %8.2f ms\n", median(layout));
  std::printf("  page model to PDF             : %8.2f ms\n", median(pdf));
  // This is the median of the totals, not the sum of the stage medians, so it need not equal their
  // sum.
  std::printf("  bill to PDF, all steps        : %8.2f ms   (goal < 150 ms)\n", median(total));
  return 0;
}
