// Opening a list of 100,000 sales bills (the bill list's named query, NOGET
// computed, ordered by bill code): the time until the first screen (one
// batch of 100 rows, fetched on demand) against reading every row (iPage 0).
// Runs alternate: first screen, all rows, first screen, …; the median of
// each is printed with the ratio. Then the footer of the on-demand list:
// the engine's totals of two money columns over the whole list (one
// statement) against adding them up from every row read.
//
//   bench_list_open [rows] [runs]        (defaults 100000 and 5)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

#include "engine/data/DatabaseFiles.h"
#include "engine/data/ListTotals.h"
#include "engine/data/NamedQueries.h"
#include "engine/data/RowSource.h"
#include "engine/db/Database.h"

using namespace qm;

namespace {

// Fills BUSBILL with rows sales bills in one transaction. Codes run in blocks of 50,000 with a
// five-digit sequence, dates cycle over a year, and twenty handlers and 3,000 customers repeat.
// Receivable equals the bill amount, received money cycles through three values and every other
// bill is audited. main then opens the named bill-list query filtered to XS twice per run, once
// for the first 100 rows and once for all of them. Afterwards it compares the engine's footer
// totals with YSMONEY and NOGET summed from every row, and it prints a NOGET mismatch rather than
// failing.
void fill(db::Connection& conn, int rows) {
  db::inTransaction(conn, [&](db::Transaction& tx) {
    db::Statement ins = tx.prepare(QStringLiteral(
        "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, BILLMAN, CUSCODE, CUSNAME, BILLMONEY, "
        "BILLQTY, YSMONEY, GETEDMONEY, ISSH, OPERMAN, INPUTDATE, CKNAME) "
        "VALUES (?, 'XS', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < rows; ++i) {
      // Amounts cycle through 997 values, so bill 0 gets raw 1234500 and bill 1 raw 1244500.
      // Received money is raw 0, 50000 or 100000 by i % 3.
      const Money amount = Money::fromRaw(1234500 + (i % 997) * 10000);
      ins.bind(0, QStringLiteral("XS.%1-%2")
                      .arg(20240101 + i / 50000)
                      .arg(i % 50000 + 1, 5, 10, QLatin1Char('0')))
          .bind(1, QDate(2024, 1, 1).addDays(i % 365))
          .bind(2, QStringLiteral("经手人%1").arg(i % 20))
          .bind(3, QStringLiteral("K%1").arg(i % 3000, 5, 10, QLatin1Char('0')))
          .bind(4, QStringLiteral("往来单位名称 %1 有限公司").arg(i % 3000))
          .bind(5, amount)
          .bind(6, Money::fromInt(1 + i % 40))
          .bind(7, amount)
          .bind(8, Money::fromRaw((i % 3) * 50000))
          .bind(9, i % 2 == 0)
          .bind(10, QStringLiteral("admin"))
          .bind(11, QStringLiteral("2024-01-01 08:00:00"))
          .bind(12, QStringLiteral("总仓"))
          .execute();
    }
  });
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const int rows = argc > 1 ? std::max(1000, atoi(argv[1])) : 100000;
  const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  db::initEnvironment(dir.filePath(QStringLiteral("lock")));
  const QString path = dir.filePath(QStringLiteral("bench.FDB"));
  data::createTemplate(path);
  db::ConnectParams p;
  p.database = path;
  auto conn = db::Connection::attach(p);

  QElapsedTimer t;
  t.start();
  fill(*conn, rows);
  std::printf("filled %d sales bills in %.0f ms\n", rows, double(t.elapsed()));

  // The kind is bound as a parameter instead of being written into the SQL text.
  data::QueryCondition c(QStringLiteral(" WHERE BILLTYPE=:kind"));
  c.bind(QStringLiteral("kind"), QStringLiteral("XS"));
  const data::QueryText q = data::buildQuery(QStringLiteral("fdSXCH1"), c);

  std::vector<double> first, all;
  // checksum adds the rows read in both modes over all runs; with the defaults, 5 × (100 +
  // 100,000) = 500,500.
  qint64 checksum = 0;
  for (int r = 0; r < runs; ++r) {
    t.restart();
    {
      data::RowSource src(*conn, q);
      checksum += static_cast<qint64>(src.fetch(100).size());
      first.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    t.restart();
    {
      data::RowSource src(*conn, q);
      checksum += static_cast<qint64>(src.fetchAll().size());
      all.push_back(double(t.nsecsElapsed()) / 1e6);
    }
  }
  const double f = median(first), a = median(all);
  std::printf("first screen (100 rows, on demand): %8.2f ms (median of %d)\n", f, runs);
  std::printf("all %d rows at once:            %8.2f ms (median of %d)\n", rows, a, runs);
  std::printf("all rows / first screen:          %8.1f x   (rows read: %lld)\n", a / f,
              static_cast<long long>(checksum));

  // Footer sums of YSMONEY and NOGET.
  std::vector<double> engine, rows_;
  Money check;
  const QStringList sumColumns = {QStringLiteral("YSMONEY"), QStringLiteral("NOGET")};
  for (int r = 0; r < runs; ++r) {
    t.restart();
    {
      // This follows the on-demand list: column names from the source, the first screen, then the
      // totals of the two columns over the whole query.
      data::RowSource src(*conn, q);
      QStringList names;
      for (const auto& c : src.columns()) names << c.name;
      src.fetch(100);
      const auto totals = data::ListTotals(*conn, q, sumColumns, names);
      check = totals.value(QStringLiteral("NOGET"));
      engine.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    t.restart();
    {
      data::RowSource src(*conn, q);
      const int ys = src.columnIndex(QStringLiteral("YSMONEY"));
      const int noGet = src.columnIndex(QStringLiteral("NOGET"));
      Money a, b;
      // get_if skips cells that do not hold Money, so they add nothing to either sum.
      for (const data::Row& row : src.fetchAll()) {
        if (const auto* m = std::get_if<Money>(&row[ys])) a += *m;
        if (const auto* m = std::get_if<Money>(&row[noGet])) b += *m;
      }
      // Only the NOGET total is compared, and a mismatch is printed without ending the benchmark.
      if (b != check)
        std::printf("totals differ: %s / %s\n", qPrintable(b.toString()),
                    qPrintable(check.toString()));
      rows_.push_back(double(t.nsecsElapsed()) / 1e6);
    }
  }
  const double e = median(engine), w = median(rows_);
  std::printf("first screen + engine footer totals: %8.2f ms (median of %d)\n", e, runs);
  std::printf("all rows read and added up:          %8.2f ms (median of %d)\n", w, runs);
  // A value above 1 means reading and adding every row took longer than the first screen plus the
  // engine's totals.
  std::printf("read-and-add / engine footer:        %8.1f x\n", w / e);
  return 0;
}
