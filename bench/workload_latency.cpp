// bench_workload --server --delay MS: the bill path and the first screens
// through a far server. A private Firebird server on loopback is reached
// through our LatencyProxy, which hands every byte on MS milliseconds late
// in each direction (so a round trip costs 2 × MS) and counts the round
// trips and bytes. Every phase is run the way the windows run it, through
// the same engine calls:
//   making a bill   linesForGoods (the chooser's goods into the grid, one
//                   call for all of them), the file's quantity and price,
//                   recalcBill, checkBeforeSave (checks and stock question)
//   save            SaveNewBill
//   audit           AuditBill (from the bill form)
//   bill list       the sales list's rows (first batch of 100), the footer's
//                   totals while rows remain, the first bill's lines
//   goods chooser   goodsChooserSearch, then the chooser's first batch
//   report          the sales detail report of the month, first batch and
//                   footer totals
//   login           attach, the data module (InitVar), the login window's
//                   operator names, login, the stock warning question and
//                   the home page's chart of recent sales
// For each: the time, statement executions, transaction calls (starts,
// commits, rollbacks), round trips and bytes (to the server + to the
// client) counted at the proxy; medians over the runs of each phase.
// --compress asks for wire compression on every connection.

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "engine/bills/BillLists.h"
#include "engine/bills/BillFormSupport.h"
#include "engine/bills/BillSearch.h"
#include "engine/bills/BillService.h"
#include "engine/common/PasswordHash.h"
#include "engine/data/AccountSetHandle.h"
#include "engine/data/DatabaseFiles.h"
#include "engine/data/ListTotals.h"
#include "engine/data/RowSource.h"
#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "engine/db/StatementCounters.h"
#include "engine/masterdata/GoodsChooserSearch.h"
#include "engine/reports/ReportCharts.h"
#include "engine/reports/ReportDefinition.h"
#include "support/FbTestServer.h"
#include "support/LatencyProxy.h"

using namespace qm;
using namespace qm::bills;

namespace {

constexpr int kGoods = 100;
const QString kWarehouse = QStringLiteral("总仓");

QString goods(int i) { return QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')); }

void seed(db::Connection& conn) {
  db::inTransaction(conn, [&](db::Transaction& tx) {
    tx.exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (?, TRUE)"),
            {kWarehouse});
    tx.exec(QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES "
                           "('K00001', '客户', TRUE)"));
    tx.exec(QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES "
                           "('K00002', '供应商', TRUE)"));
    tx.exec(QStringLiteral("INSERT INTO ZlUserInfo (USERCODE, USERNAME, USERPASSWORD, USESTATE) "
                           "VALUES ('w5', '王五', ?, 1)"),
            {hashPassword(QStringLiteral("pw"))});
    auto sp = tx.prepare(QStringLiteral(
        "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPSTATE, SPINPRICE, SPOUTPRICE) "
        "VALUES (?, ?, '规格', '个', TRUE, 5, 30)"));
    for (int i = 0; i < kGoods; ++i)
      sp.bind(0, goods(i)).bind(1, QStringLiteral("商品%1").arg(i)).execute();
  });
}

// What one phase used.
struct Sample {
  double ms = 0;
  std::uint64_t executions = 0, txCalls = 0, roundTrips = 0, bytes = 0;
};

// Measures `work` on `conn` (may be null: a phase that attaches itself).
class Meter {
 public:
  Meter(const test::LatencyProxy& proxy) : proxy_(proxy) {}
  Sample measure(db::Connection* conn, const std::function<void()>& work,
                 const std::function<db::Connection*()>& connAfter = {}) {
    const db::StatementCounters c0 = conn ? db::statementCounters(*conn) : db::StatementCounters{};
    const test::LatencyProxy::Counts p0 = proxy_.counts();
    QElapsedTimer clock;
    clock.start();
    work();
    Sample s;
    s.ms = clock.nsecsElapsed() / 1e6;
    const test::LatencyProxy::Counts p = proxy_.counts() - p0;
    s.roundTrips = p.roundTrips;
    s.bytes = p.bytesToServer + p.bytesToClient;
    db::Connection* after = connAfter ? connAfter() : conn;
    if (after) {
      const db::StatementCounters c1 = db::statementCounters(*after);
      const db::StatementCounters base = conn == after ? c0 : db::StatementCounters{};
      s.executions = c1.executions - base.executions;
      s.txCalls = c1.transactionCalls() - base.transactionCalls();
    }
    return s;
  }

 private:
  const test::LatencyProxy& proxy_;
};

Sample median(std::vector<Sample> v) {
  auto mid = [&](auto field) {
    std::vector<double> x;
    for (const Sample& s : v) x.push_back(double(s.*field));
    std::sort(x.begin(), x.end());
    return x[x.size() / 2];
  };
  Sample m;
  m.ms = mid(&Sample::ms);
  m.executions = static_cast<std::uint64_t>(mid(&Sample::executions));
  m.txCalls = static_cast<std::uint64_t>(mid(&Sample::txCalls));
  m.roundTrips = static_cast<std::uint64_t>(mid(&Sample::roundTrips));
  m.bytes = static_cast<std::uint64_t>(mid(&Sample::bytes));
  return m;
}

void printRow(const char* what, const Sample& s) {
  std::printf("%-34s %9.1f %6llu %6llu %7llu %10llu\n", what, s.ms,
              static_cast<unsigned long long>(s.executions),
              static_cast<unsigned long long>(s.txCalls),
              static_cast<unsigned long long>(s.roundTrips),
              static_cast<unsigned long long>(s.bytes));
}

// Making, saving and auditing bills of `lines` lines of `kind`, `count`
// times; the medians of each phase printed.
void billPhases(db::Connection& conn, Meter& meter, BillKind kind, int lines, int count,
                int& serial) {
  data::AccountSetHandle set(conn, Settings{}, QStringLiteral("管理员"), QStringLiteral("0"));
  std::vector<Sample> make, save, audit, whole;
  for (int n = 0; n < count; ++n) {
    const int b = serial++;
    const bool buy = kind == BillKind::JH;
    Bill bill;
    QString code;
    Sample m = meter.measure(&conn, [&] {
      BillHeader& h = bill.header;
      h.kind = kind;
      h.billCode = QStringLiteral("-");
      h.dDate = QDate::currentDate();
      h.billMan = QStringLiteral("张三");
      h.ckName = kWarehouse;
      h.cusCode = buy ? QStringLiteral("K00002") : QStringLiteral("K00001");
      h.cusName = buy ? QStringLiteral("供应商") : QStringLiteral("客户");
      QStringList codes;
      for (int j = 0; j < lines; ++j)
        codes << goods(buy ? (10 * b + j) % kGoods : (10 * b + j + 3) % kGoods);
      const auto filled = linesForGoods(set, kind, kWarehouse, codes);
      for (int j = 0; j < lines; ++j) {
        if (!filled[j]) throw std::runtime_error("no goods");
        BillLine l = *filled[j];
        l.sh = j + 1;
        l.spQty = Money::fromInt(buy ? 20 + (b + j) % 5 : 1 + (b + j) % 5);
        l.spPrice = buy ? Money::fromInt(5) + Money::fromInt(b % 7) / Money::fromInt(4)
                        : Money::fromInt(30);
        bill.lines.push_back(l);
      }
      recalcBill(bill, set.formats());
      if (!checkBeforeSave(set, bill).faults.empty())
        throw std::runtime_error("bill refused by the checks");
    });
    Sample s = meter.measure(&conn, [&] { code = SaveNewBill(set, bill); });
    Sample a = meter.measure(&conn, [&] {
      if (!AuditBill(set, kind, code, AuditOrigin::BillForm).ok())
        throw std::runtime_error("audit refused");
    });
    make.push_back(m);
    save.push_back(s);
    audit.push_back(a);
    whole.push_back({m.ms + s.ms + a.ms, m.executions + s.executions + a.executions,
                     m.txCalls + s.txCalls + a.txCalls, m.roundTrips + s.roundTrips + a.roundTrips,
                     m.bytes + s.bytes + a.bytes});
  }
  const QByteArray title =
      QStringLiteral("%1, %2 lines")
          .arg(kind == BillKind::JH ? QStringLiteral("purchase") : QStringLiteral("sale"))
          .arg(lines)
          .toUtf8();
  std::printf("%s\n", title.constData());
  printRow("  making a bill", median(make));
  printRow("  save", median(save));
  printRow("  audit", median(audit));
  printRow("  whole path", median(whole));
}

}  // namespace

// Defined here, called by bench_workload's main for --delay.
int runLatencyBench(int delayMs, bool compress, int runs);

int runLatencyBench(int delayMs, bool compress, int runs) {
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  test::FbTestServer fb;
  QString why;
  if (!fb.start(&why)) {
    std::fprintf(stderr, "no Firebird server: %s\n", qPrintable(why));
    return 1;
  }
  test::LatencyProxy proxy(fb.port(), delayMs);
  if (!proxy.start(&why)) {
    std::fprintf(stderr, "no proxy: %s\n", qPrintable(why));
    return 1;
  }
  const QString name = QStringLiteral("latency.fdb");
  const QString path = fb.dataDir() + u'/' + name;
  data::createTemplate(path);
  if (const passwd* pw = ::getpwnam("firebird"); pw && ::geteuid() == 0)
    if (::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) != 0) return 1;
  db::ConnectParams p = fb.params(name);
  p.database = proxy.redirect(p.database);
  p.wireCompression = compress;
  try {
    seed(*db::Connection::attach(p));
    std::unique_ptr<db::Connection> conn = db::Connection::attach(p);
    Meter meter(proxy);
    std::printf("mode: server through a proxy, %d ms each way (%d ms round trip), wire "
                "compression %s; medians of %d runs\n",
                delayMs, 2 * delayMs, compress ? "asked for" : "off", runs);
    std::printf("%-34s %9s %6s %6s %7s %10s\n", "", "ms", "execs", "tx", "trips", "bytes");
    int serial = 0;
    billPhases(*conn, meter, BillKind::JH, 10, runs, serial);
    billPhases(*conn, meter, BillKind::XS, 10, runs, serial);
    billPhases(*conn, meter, BillKind::JH, 100, std::max(1, runs / 3), serial);
    billPhases(*conn, meter, BillKind::XS, 100, std::max(1, runs / 3), serial);

    data::AccountSetHandle set(*conn, Settings{}, QStringLiteral("管理员"), QStringLiteral("0"));
    std::vector<Sample> list, chooser, report, login;
    for (int r = 0; r < runs; ++r) {
      list.push_back(meter.measure(conn.get(), [&] {
        const BillListDef& def = billListDef(BillKind::XS);
        BillSearch s;
        s.begin = QDate::currentDate().addMonths(-1);
        s.end = QDate::currentDate();
        const data::QueryText q = data::buildQuery(def.query, billListCondition(BillKind::XS, s));
        data::RowSource rows(*conn, q);
        const std::vector<data::Row> first = rows.fetch(100);
        if (!rows.atEnd()) {
          QStringList names;
          for (const auto& c : rows.columns()) names << c.name;
          data::ListTotals(*conn, q, {QStringLiteral("YSMONEY")}, names);
        }
        const int codeCol = rows.columnIndex(QStringLiteral("BILLCODE"));
        if (!first.empty() && codeCol >= 0) {
          data::RowSource lines(
              *conn, billLinesQuery(BillKind::XS, db::valueToText(first.front()[codeCol])));
          lines.fetchAll();
        }
      }));
      chooser.push_back(meter.measure(conn.get(), [&] {
        const data::QueryCondition c = masterdata::goodsChooserSearch(*conn, QStringLiteral("商品1"));
        data::RowSource rows(*conn, data::buildQuery(masterdata::kGoodsChooserQuery, c));
        rows.fetch(100);
      }));
      report.push_back(meter.measure(conn.get(), [&] {
        const reports::ReportDefinition& def = reports::reportDefinition(QStringLiteral("TfrmSXCHDetail"));
        reports::ReportParams params;
        params.from = QDate::currentDate().addDays(1 - QDate::currentDate().day());
        params.to = QDate::currentDate();
        const data::QueryText q = def.build(params);
        data::RowSource rows(*conn, q);
        rows.fetch(100);
        if (!rows.atEnd()) {
          QStringList names, sums;
          for (const auto& c : rows.columns()) names << c.name;
          for (const reports::ReportColumn& c : def.columns)
            if (c.sum && names.contains(c.field)) sums << c.field;
          data::ListTotals(*conn, q, sums, names);
        }
      }));
      std::unique_ptr<data::Tdm> dm;
      login.push_back(meter.measure(
          nullptr,
          [&] {
            dm = data::Tdm::adopt(dir.path() + u'/', ConnectionMode::Network, name,
                                  db::Connection::attach(p));
            dm->activeOperatorNames();
            if (!dm->login(QStringLiteral("王五"), QStringLiteral("pw")))
              throw std::runtime_error("login refused");
            dm->IfShowStockWarning();
            reports::recentDailySales(*dm, QDate::currentDate(), 30);
          },
          [&] { return &dm->fdCon(); }));
      dm.reset();
    }
    std::printf("first screens\n");
    printRow("  bill list (sales)", median(list));
    printRow("  goods chooser search", median(chooser));
    printRow("  report (sales detail)", median(report));
    printRow("  login to home page", median(login));
  } catch (const db::DbError& e) {
    std::fprintf(stderr, "database error: %s\n", qPrintable(e.text()));
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
  return 0;
}
