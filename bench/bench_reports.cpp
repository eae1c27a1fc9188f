// The reports over a large generated account set: the stock report, the
// in/out summary for one month and for one year, the sales delivery
// detail for one month, and the statistics, profit and sales pages, each to its first screen (the query open and the
// first 100 rows, as a grid on demand shows them) and to the full result
// with its footer (every row through the report definition, as the
// command line and the export read it), against the same SQL run bare
// through the database layer (prepare, execute, read every column of every
// row). Then the plans of the queries (isql-fb, SET PLANONLY).
//
// The account set is generated once through the bill services (save and
// audit of a chunk of bills in one transaction, page writes not forced
// while it is made): 5 warehouses, G goods, two years (2023, 2024), every
// kind (XS 40 %, JH 25 %, DB 10 %, XT, TH, RK, CK, PD 5 % each), 20 lines
// a bill. With --demo it is the demo business instead, made as
// "quillmar-cli demo NAME --months 24 --today 2024-12-31 --lines N --seed 1"
// makes it (300 goods, 2 warehouses, receipts and payments too).
//
//   bench_reports [--lines N] [--goods G] [--demo] [--keep FILE] [--reuse FILE]
//                 [--only TEXT] [--plans] [--from-lines]
//     N   bill lines to generate (default 1,000,000)
//     G   goods (default 20,000; not with --demo)
//     --keep FILE   keeps the generated account set in FILE
//     --reuse FILE  times an account set kept earlier (no generation), such
//                   as DIR/data/规模账套.FDB made by quillmar-cli demo
//     --only TEXT   times only the cases whose name contains TEXT
//     --plans       prints the plans only (no timing)
//     --from-lines  the grouped reports read the bill lines, not the report sums
//
// Figures are medians of three runs.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "engine/bills/BillService.h"
#include "engine/data/DatabaseFiles.h"
#include "engine/data/IndexStatistics.h"
#include "engine/data/ReportSums.h"
#include "engine/data/RowSource.h"
#include "engine/db/Database.h"
#include "engine/demo/DemoAccountSet.h"
#include "engine/reports/ReportRun.h"

using namespace qm;
using namespace qm::bills;

namespace {

constexpr int kWarehouses = 5, kLinesPerBill = 20, kBillsPerUnit = 100;
const BillContext kCtx{QStringLiteral("管理员"), NumberFormats{}};

QString warehouse(int i) { return QStringLiteral("仓库%1").arg(i + 1); }
QString goods(int i) { return QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0')); }

void seed(db::Connection& conn, int goodsCount) {
  db::inTransaction(conn, [&](db::Transaction& tx) {
    for (int w = 0; w < kWarehouses; ++w)
      tx.exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (?, TRUE)"), {warehouse(w)});
    tx.exec(QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES ('K1', '客户', TRUE)"));
    tx.exec(QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES ('S1', '供应商', TRUE)"));
    auto sp = tx.prepare(QStringLiteral(
        "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPSTATE, SPINPRICE, SPOUTPRICE, "
        "CLASSID, SPLOW, SPHI) VALUES (?, ?, '规格', '个', TRUE, 5, 9, ?, 10, 500)"));
    for (int i = 0; i < goodsCount; ++i)
      sp.bind(0, goods(i)).bind(1, QStringLiteral("商品%1").arg(i)).bind(2, std::int64_t(i % 20 + 1)).execute();
  });
}

BillKind kindOf(int b) {
  const int k = b % 20;
  if (k < 8) return BillKind::XS;
  if (k < 13) return BillKind::JH;
  if (k < 15) return BillKind::DB;
  static const BillKind rest[] = {BillKind::XT, BillKind::TH, BillKind::RK, BillKind::CK, BillKind::PD};
  return rest[k - 15];
}

Bill makeBill(int b, int billCount, int goodsCount) {
  Bill bill;
  BillHeader& h = bill.header;
  h.kind = kindOf(b);
  // Spread evenly over 2023 and 2024.
  h.dDate = QDate(2023, 1, 1).addDays(static_cast<qint64>(b) * 731 / billCount);
  h.billMan = QStringLiteral("经手人%1").arg(b % 7);
  h.cusCode = h.kind == BillKind::JH || h.kind == BillKind::TH ? QStringLiteral("S1") : QStringLiteral("K1");
  h.cusName = h.cusCode == QLatin1String("S1") ? QStringLiteral("供应商") : QStringLiteral("客户");
  h.inOutType = QStringLiteral("其它");
  h.ckName = warehouse(b % kWarehouses);
  h.inCk = warehouse(b % kWarehouses);
  h.outCk = warehouse((b + 1) % kWarehouses);
  for (int j = 0; j < kLinesPerBill; ++j) {
    BillLine l;
    l.sh = j + 1;
    const int g = static_cast<int>((static_cast<qint64>(b) * 7919 + j * 104729) % goodsCount);
    l.spCode = goods(g);
    l.spName = QStringLiteral("商品%1").arg(g);
    l.spKg = QStringLiteral("规格");
    l.spDw = QStringLiteral("个");
    if (h.kind == BillKind::PD) {
      l.spSysQty = Money::fromInt(10);
      l.spPdQty = Money::fromInt(9 + (b + j) % 3);
    } else {
      l.spQty = Money::fromInt(1 + (b + j) % 9);
      l.spPrice = Money::fromInt(h.kind == BillKind::XS || h.kind == BillKind::XT ? 9 : 5);
      l.jk = Money::fromInt(1);
      if (h.kind == BillKind::XS) l.spInPrice = Money::fromInt(5);  // the cost of the profit pages
    }
    bill.lines.push_back(l);
  }
  recalcBill(bill, kCtx.formats);
  if (h.kind == BillKind::XS && b % 3 == 0) setDiscountAmount(bill, Money::fromInt(5), kCtx.formats);
  return bill;
}

void generate(db::Connection& conn, qint64 lines, int goodsCount) {
  const int billCount = static_cast<int>(std::max<qint64>(1, lines / kLinesPerBill));
  QElapsedTimer clock;
  clock.start();
  for (int first = 0; first < billCount; first += kBillsPerUnit) {
    db::inTransaction(conn, [&](db::Transaction& tx) {
      for (int b = first; b < std::min(billCount, first + kBillsPerUnit); ++b) {
        Bill bill = makeBill(b, billCount, goodsCount);
        const QString code = SaveNewBill(tx, bill, kCtx);
        AuditBill(tx, bill.header.kind, code, kCtx);
      }
    }, 20);
    if ((first / kBillsPerUnit) % 50 == 0)
      std::fprintf(stderr, "  %d / %d bills, %.0f s\n", first, billCount, clock.elapsed() / 1000.0);
  }
  std::printf("generated %d bills, %lld lines, %d goods, %d warehouses in %.1f s\n", billCount,
              static_cast<long long>(billCount) * kLinesPerBill, goodsCount, kWarehouses,
              clock.elapsed() / 1000.0);
}

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// The median of `runs` (the machine is shared: one slow run is noise).
double best(int runs, const std::function<void()>& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer clock;
    clock.start();
    f();
    t.push_back(ms(clock));
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

struct Case {
  const char* name;
  const char* page;
  reports::ReportParams params;
};

void timeCase(db::Connection& conn, const Case& c) {
  const reports::ReportDefinition& def = reports::reportDefinition(QString::fromLatin1(c.page));
  const data::QueryText q = def.build(c.params);
  qint64 rows = 0;
  const double first = best(3, [&] {
    data::RowSource src(conn, q);
    src.fetch(100);
  });
  const double full = best(3, [&] { rows = static_cast<qint64>(reports::runReport(conn, def, c.params).rows.size()); });
  const double bare = best(3, [&] {
    db::TxOptions o = conn.defaultTxOptions();
    o.readOnly = true;
    db::Transaction tx(conn, o);
    db::Statement st = tx.prepare(q.sql);
    q.bindTo(st);
    st.execute();
    const int n = st.columnCount();
    while (st.next())
      for (int i = 0; i < n; ++i) (void)st.value(i);
  });
  std::printf("%-34s rows %8lld  first screen %8.1f ms  full+footer %8.1f ms  bare SQL %8.1f ms  "
              "ratio %.2f\n",
              c.name, static_cast<long long>(rows), first, full, bare, full / bare);
}

// The query text with its parameters written in, for isql's plan.
QString literalSql(const data::QueryText& q) {
  QString sql = q.sql;
  std::vector<std::pair<QString, db::Value>> params = q.params;
  std::sort(params.begin(), params.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  for (const auto& [name, value] : params) {
    QString lit = QStringLiteral("'") + db::valueToText(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("'");
    if (const auto* d = std::get_if<QDate>(&value)) lit = QStringLiteral("'") + d->toString(Qt::ISODate) + QStringLiteral("'");
    sql.replace(QStringLiteral(":") + name, lit, Qt::CaseInsensitive);
  }
  return sql;
}

void printPlans(const QString& path, const std::vector<Case>& cases, const QString& dir) {
  QString script = QStringLiteral("SET PLANONLY ON;\n");
  for (const Case& c : cases)
    script += literalSql(reports::reportDefinition(QString::fromLatin1(c.page)).build(c.params)) + QStringLiteral(";\n");
  const QString file = dir + QStringLiteral("/plans.sql");
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly)) return;
  f.write(script.toUtf8());
  f.close();
  QProcess isql;
  isql.setProgram(QStringLiteral("isql-fb"));
  isql.setArguments({QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-ch"),
                     QStringLiteral("UTF8"), QStringLiteral("-i"), file, path});
  isql.start();
  isql.waitForFinished(120000);
  std::printf("\nplans:\n%s%s\n", isql.readAllStandardOutput().constData(), isql.readAllStandardError().constData());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const QStringList args = app.arguments();
  const auto option = [&](const char* name, const QString& fallback) {
    const int i = args.indexOf(QString::fromLatin1(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
  };
  const qint64 lines = option("--lines", QStringLiteral("1000000")).toLongLong();
  const int goodsCount = option("--goods", QStringLiteral("20000")).toInt();
  const QString keep = option("--keep", QString());
  const QString reuse = option("--reuse", QString());
  const bool demoSet = args.contains(QStringLiteral("--demo"));
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  db::initEnvironment(dir.filePath(QStringLiteral("lock")));
  const QString path = !reuse.isEmpty() ? reuse : !keep.isEmpty() ? keep : dir.filePath(QStringLiteral("reports.FDB"));
  std::vector<Case> cases;
  try {
    db::ConnectParams p;
    p.database = path;
    if (reuse.isEmpty()) {
      QFile::remove(path);
      data::createTemplate(path);
      if (demoSet) {
        demo::DemoOptions o;
        o.months = 24;
        o.today = QDate(2024, 12, 31);
        o.lines = lines;
        o.seed = 1;
        QElapsedTimer clock;
        clock.start();
        const demo::DemoSummary s = demo::fillDemoAccountSetFile(path, o);
        std::printf("generated the demo business: %d bills, %lld stock bill lines, %d goods, %d "
                    "warehouses in %.1f s\n",
                    s.bills, static_cast<long long>(s.lines), s.goods, s.warehouses,
                    clock.elapsed() / 1000.0);
      } else {
        db::ConnectParams fast = p;
        fast.forcedWrites = false;
        {
          auto conn = db::Connection::attach(fast);
          seed(*conn, goodsCount);
          generate(*conn, lines, goodsCount);
        }
        p.forcedWrites = true;
      }
    }
    auto conn = db::Connection::attach(p);
    // As the program does when it opens an account set.
    data::refreshUnsetIndexStatistics(*conn);
    {
      QElapsedTimer clock;
      clock.start();
      if (data::ensureReportSums(*conn))
        std::printf("made the report sums in %.1f s\n", clock.elapsed() / 1000.0);
    }
    const auto countOf = [&](const char* sql) {
      return db::inTransaction(*conn, [&](db::Transaction& tx) { return db::valueToText(tx.scalar(QString::fromLatin1(sql))); });
    };
    std::printf("account set: %s bill lines (all kinds), %s stock rows\n",
                qPrintable(countOf("SELECT (SELECT COUNT(*) FROM BUSBILL_2) + (SELECT COUNT(*) FROM "
                                   "RKBILL_2) + (SELECT COUNT(*) FROM DBBILL_2) + (SELECT COUNT(*) "
                                   "FROM PDBILL_2) FROM RDB$DATABASE")),
                qPrintable(countOf("SELECT COUNT(*) FROM STOCKINFO")));
    reports::ReportParams month, year;
    month.from = QDate(2024, 6, 1);
    month.to = QDate(2024, 6, 30);
    year.from = QDate(2024, 1, 1);
    year.to = QDate(2024, 12, 31);
    cases = {{"stock report", "TfrmViewStock", {}},
             {"in/out summary, one month", "TfrmInOutSum", month},
             {"in/out summary, one year", "TfrmInOutSum", year},
             {"sales detail, one month", "TfrmSXCHDetail", month}};
    // The statistics, profit and sales pages.
    reports::ReportParams byHandler = year, byGoods = year, twoYears = year;
    byHandler.grouping = 1;
    byGoods.grouping = 2;
    twoYears.from = QDate(2023, 1, 1);
    const std::vector<Case> sales = {
        {"sales statistics by unit, year", "TfrmXSCount", year},
        {"purchase statistics by goods, yr", "TfrmCKCount", byGoods},
        {"other statistics by handler, yr", "TfrmOtherCount", byHandler},
        {"bill profit, one year", "TfrmBillLRSum", year},
        {"line profit, one month", "TfrmSpLR", month},
        {"line profit, one year", "TfrmSpLR", year},
        {"daily goods sales, one year", "TfrmDaySale", year},
        {"monthly goods sales, one year", "TfrmMonthSale", year},
        {"yearly goods sales, two years", "TfrmYearSale", twoYears},
        {"daily bill totals, one year", "TfrmDaySaleBill", year},
        {"monthly bill totals, one year", "TfrmMonthSaleBill", year},
        {"yearly bill totals, two years", "TfrmYearSaleBill", twoYears},
        {"by customer, one year", "TfrmKhSum", year},
        {"by handler, one year", "TfrmEmpSum", year}};
    cases.insert(cases.end(), sales.begin(), sales.end());
    // The grouped pages over one month too (the first screens' month target).
    reports::ReportParams monthByHandler = month;
    monthByHandler.grouping = 1;
    const std::vector<Case> months = {
        {"sales statistics by unit, month", "TfrmXSCount", month},
        {"other statistics by handler, mon", "TfrmOtherCount", monthByHandler},
        {"daily goods sales, one month", "TfrmDaySale", month},
        {"monthly goods sales, one month", "TfrmMonthSale", month},
        {"daily bill totals, one month", "TfrmDaySaleBill", month},
        {"by customer, one month", "TfrmKhSum", month},
        {"by handler, one month", "TfrmEmpSum", month}};
    cases.insert(cases.end(), months.begin(), months.end());
    if (args.contains(QStringLiteral("--from-lines")))
      for (Case& c : cases) c.params.fromLines = true;
    const QString only = option("--only", QString());
    if (!only.isEmpty())
      cases.erase(std::remove_if(cases.begin(), cases.end(),
                                 [&](const Case& c) { return !QString::fromLatin1(c.name).contains(only); }),
                  cases.end());
    if (args.contains(QStringLiteral("--plans"))) {
      // isql opens the file itself: not while this program has it open.
      conn.reset();
      printPlans(path, cases, dir.path());
      return 0;
    }
    for (const Case& c : cases) {
      timeCase(*conn, c);
      std::fflush(stdout);
    }
  } catch (const db::DbError& e) {
    std::fprintf(stderr, "database error: %s\n", qPrintable(e.text()));
    return 1;
  } catch (const demo::DemoRefused& e) {
    std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    return 1;
  }
  printPlans(path, cases, dir.path());
  return 0;
}
