// The fixed posting workload, through the engine's bill services as the
// bill windows use them: 1 warehouse, 100 goods, 1 customer, 1 supplier;
// 100 purchase receipts (JH), then 100 sales deliveries (XS), 10 lines each.
// Bill b (0..99), line j (0..9):
//   purchase: goods (10b + j) mod 100, quantity 20 + (b + j) mod 5,
//             price 5 + (b mod 7) / 4
//   sale:     goods (10b + j + 3) mod 100, quantity 1 + (b + j) mod 5, price 30
// Each bill is made as the window makes it (lines filled from the goods,
// computed, checked, the stock question asked; timed apart), then saved (one
// transaction) and audited (one transaction), one at a time; then the stock
// of all goods is read once.
// Prints ms per bill (median, p95) for purchases and sales, ms per line, the
// stock read time and a checksum (Σ quantity and Σ quantity × average cost
// over all stock rows, 4 decimals) that is the same in every mode.
//
//   bench_workload            embedded
//   bench_workload --server   through a private Firebird server on loopback
//   bench_workload --async-writes
//                             embedded, the account set's forced writes turned
//                             off (gfix -write async): shows what the disk's
//                             synchronous writes at each commit cost

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/bills/BillChecks.h"
#include "engine/bills/BillService.h"
#include "engine/bills/StockPosting.h"
#include "engine/data/DatabaseFiles.h"
#include "engine/db/Database.h"
#include "engine/db/StatementCounters.h"
#include "support/FbTestServer.h"

using namespace qm;
using namespace qm::bills;

namespace {

constexpr int kBills = 100, kLines = 10, kGoods = 100;
const BillContext kCtx{QStringLiteral("管理员"), NumberFormats{}};
const QString kWarehouse = QStringLiteral("总仓");

QString goods(int i) { return QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')); }

void seed(db::Connection& conn) {
  db::inTransaction(conn, [&](db::Transaction& tx) {
    tx.exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (?, TRUE)"),
            {kWarehouse});
    tx.exec(
        QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES "
                       "('K00001', '客户', TRUE)"));
    tx.exec(
        QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES "
                       "('K00002', '供应商', TRUE)"));
    auto sp = tx.prepare(QStringLiteral(
        "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPSTATE, SPINPRICE, SPOUTPRICE) "
        "VALUES (?, ?, '规格', '个', TRUE, 5, 30)"));
    for (int i = 0; i < kGoods; ++i)
      sp.bind(0, goods(i)).bind(1, QStringLiteral("商品%1").arg(i)).execute();
  });
}

// The bill as the window builds it: goods into the grid, the file's
// quantity and price typed over the defaults, the lines computed, checked.
Bill makeBill(db::Connection& conn, BillKind kind, int b) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    Bill bill;
    BillHeader& h = bill.header;
    h.kind = kind;
    h.billCode = QStringLiteral("-");
    h.dDate = QDate::currentDate();
    h.billMan = QStringLiteral("张三");
    h.ckName = kWarehouse;
    h.cusCode = kind == BillKind::JH ? QStringLiteral("K00002") : QStringLiteral("K00001");
    h.cusName = kind == BillKind::JH ? QStringLiteral("供应商") : QStringLiteral("客户");
    for (int j = 0; j < kLines; ++j) {
      const bool buy = kind == BillKind::JH;
      const int g = buy ? (10 * b + j) % kGoods : (10 * b + j + 3) % kGoods;
      std::optional<BillLine> l = lineForGoods(tx, kind, kWarehouse, goods(g), kCtx.formats);
      if (!l) throw std::runtime_error("no goods");
      l->sh = j + 1;
      l->spQty = Money::fromInt(buy ? 20 + (b + j) % 5 : 1 + (b + j) % 5);
      l->spPrice =
          buy ? Money::fromInt(5) + Money::fromInt(b % 7) / Money::fromInt(4) : Money::fromInt(30);
      bill.lines.push_back(*l);
    }
    recalcBill(bill, kCtx.formats);
    if (!CheckBillInput(tx, bill).empty()) throw std::runtime_error("bill refused by the checks");
    stockShortages(tx, bill);  // the stock question before a sale is saved
    return bill;
  });
}

struct Times {
  std::vector<double> perBill;
  double median() const { return at(0.5); }
  double p95() const { return at(0.95); }
  double total() const {
    double s = 0;
    for (double v : perBill) s += v;
    return s;
  }

 private:
  double at(double q) const {
    std::vector<double> v = perBill;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
  }
};

// Save + audit of each bill is timed; making it (goods into the lines, the
// checks) is timed apart, as it happens while the operator types.
Times run(db::Connection& conn, BillKind kind, Times& make, Times& whole) {
  Times t;
  QElapsedTimer clock;
  for (int b = 0; b < kBills; ++b) {
    clock.start();
    Bill bill = makeBill(conn, kind, b);
    const double makeMs = clock.nsecsElapsed() / 1e6;
    make.perBill.push_back(makeMs);
    clock.start();
    const QString code = SaveNewBill(conn, bill, kCtx);
    if (!AuditBill(conn, kind, code, kCtx).ok()) throw std::runtime_error("audit refused");
    t.perBill.push_back(clock.nsecsElapsed() / 1e6);
    whole.perBill.push_back(makeMs + t.perBill.back());
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const bool server = app.arguments().contains(QStringLiteral("--server"));
  const bool asyncWrites = app.arguments().contains(QStringLiteral("--async-writes"));
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  db::initEnvironment(dir.filePath(QStringLiteral("lock")));
  std::unique_ptr<test::FbTestServer> fb;
  std::unique_ptr<db::Connection> conn;
  try {
    if (server) {
      fb = std::make_unique<test::FbTestServer>();
      QString why;
      if (!fb->start(&why)) {
        std::fprintf(stderr, "no Firebird server: %s\n", qPrintable(why));
        return 1;
      }
      const QString path = fb->dataDir() + QStringLiteral("/workload.fdb");
      data::createTemplate(path);
      if (const passwd* pw = ::getpwnam("firebird"); pw && ::geteuid() == 0)
        if (::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) != 0) return 1;
      conn = db::Connection::attach(fb->params(QStringLiteral("workload.fdb")));
    } else {
      const QString path = dir.filePath(QStringLiteral("workload.FDB"));
      data::createTemplate(path);
      if (asyncWrites) {
        QProcess gfix;
        gfix.setProgram(QStringLiteral("gfix"));
        gfix.setArguments({QStringLiteral("-write"), QStringLiteral("async"), path,
                           QStringLiteral("-user"), QStringLiteral("SYSDBA")});
        gfix.start();
        if (!gfix.waitForFinished(60000) || gfix.exitCode() != 0) {
          std::fprintf(stderr, "gfix failed: %s\n", gfix.readAllStandardError().constData());
          return 1;
        }
      }
      db::ConnectParams p;
      p.database = path;
      conn = db::Connection::attach(p);
    }
    seed(*conn);

    Times make, whole;
    db::resetStatementCounters(*conn);
    const Times buy = run(*conn, BillKind::JH, make, whole);
    const Times sell = run(*conn, BillKind::XS, make, whole);
    const db::StatementCounters counters = db::statementCounters(*conn);
    QElapsedTimer clock;
    clock.start();
    const auto rows =
        db::inTransaction(*conn, [](db::Transaction& tx) { return readStockRows(tx); });
    const double readMs = clock.nsecsElapsed() / 1e6;
    Money sumQty, sumValue;
    for (const StockRow& r : rows) {
      sumQty += r.qty;
      sumValue += r.qty * r.price;
    }
    std::printf("mode: %s%s\n", server ? "server (loopback)" : "embedded",
                asyncWrites ? ", forced writes off" : ", forced writes on");
    std::printf("purchases (JH, save + audit): median %.2f ms/bill, p95 %.2f ms/bill\n",
                buy.median(), buy.p95());
    std::printf("sales (XS, save + audit):     median %.2f ms/bill, p95 %.2f ms/bill\n",
                sell.median(), sell.p95());
    std::printf("per line: %.3f ms (%d bills of %d lines)\n",
                (buy.total() + sell.total()) / (2.0 * kBills * kLines), 2 * kBills, kLines);
    std::printf("making a bill (goods into 10 lines, checks): median %.2f ms\n", make.median());
    std::printf("whole path (make + save + audit): median %.2f ms/bill, p95 %.2f ms/bill\n",
                whole.median(), whole.p95());
    std::printf("statements per bill: %.1f prepares (%.1f taken from the cache), %.1f executions\n",
                double(counters.prepares) / (2.0 * kBills),
                double(counters.reuses) / (2.0 * kBills),
                double(counters.executions) / (2.0 * kBills));
    std::printf("stock read: %.2f ms (%zu rows)\n", readMs, rows.size());
    std::printf("checksum: qty %s, value %s\n", qPrintable(sumQty.format(QStringLiteral("0.0000"))),
                qPrintable(sumValue.format(QStringLiteral("0.0000"))));
  } catch (const db::DbError& e) {
    std::fprintf(stderr, "database error: %s\n", qPrintable(e.text()));
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
  conn.reset();
  return 0;
}
