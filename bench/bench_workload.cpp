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
// The floor: a second account set, made and seeded the same way, gets the
// very calls the engine made for each bill (transactions with the same
// parameters, the same statement texts with the same input messages, the
// same fetches) sent through the bare Firebird client API, each text
// prepared once; bill by bill, right after the engine's, so that both see
// the machine in the same state. The ratio engine / floor is what this
// program's layers cost above what the database itself needs.
//
//   bench_workload            embedded
//   bench_workload --server   through a private Firebird server on loopback
//   bench_workload --async-writes
//                             embedded, the account set's forced writes turned
//                             off (gfix -write async): shows what the disk's
//                             synchronous writes at each commit cost
//   bench_workload --server --delay MS [--compress] [--runs N]
//                             the bill path and the first screens through a
//                             far server: round trips, bytes and time per
//                             phase (workload_latency.cpp)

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

#include <firebird/Interface.h>

#include <map>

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

// The same calls through the bare client API (see the comment at the top).
class RawReplay {
 public:
  explicit RawReplay(const db::ConnectParams& p)
      : master_(Firebird::fb_get_master_interface()),
        status_(master_->getStatus()),
        st_(status_) {
    Firebird::IXpbBuilder* dpb = master_->getUtilInterface()->getXpbBuilder(
        &st_, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st_, isc_dpb_user_name, p.user.toUtf8().constData());
    if (!p.password.isEmpty())
      dpb->insertString(&st_, isc_dpb_password, p.password.toUtf8().constData());
    dpb->insertString(&st_, isc_dpb_lc_ctype, p.charset.toUtf8().constData());
    dpb->insertString(&st_, isc_dpb_config,
                      p.isRemote() ? "Providers=Remote" : "Providers=Engine12");
    check();
    Firebird::IProvider* provider = master_->getDispatcher();
    att_ = provider->attachDatabase(&st_, p.database.toUtf8().constData(),
                                    dpb->getBufferLength(&st_), dpb->getBuffer(&st_));
    provider->release();
    dpb->dispose();
    check();
  }
  ~RawReplay() {
    for (auto& [sql, s] : prepared_) {
      s.stmt->free(&st_);
      if (s.out) s.out->release();
    }
    if (tra_) tra_->rollback(&st_);
    if (kept_) kept_->rollback(&st_);
    if (att_) att_->detach(&st_);
    status_->dispose();
  }

  void run(const std::vector<db::TracedCall>& calls, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      const db::TracedCall& c = calls[i];
      switch (c.kind) {
        case db::TracedCall::Start:
          if (c.kept) {
            // The engine keeps its read transaction open: so does the floor.
            if (!kept_) {
              kept_ = att_->startTransaction(&st_, static_cast<unsigned>(c.bytes.size()),
                                             c.bytes.data());
              check();
            }
            break;
          }
          tra_ = att_->startTransaction(&st_, static_cast<unsigned>(c.bytes.size()),
                                        c.bytes.data());
          check();
          break;
        case db::TracedCall::Commit:
          tra_->commit(&st_);
          check();
          tra_ = nullptr;
          break;
        case db::TracedCall::Rollback:
          tra_->rollback(&st_);
          check();
          tra_ = nullptr;
          break;
        case db::TracedCall::Execute: execute(c); break;
        case db::TracedCall::Mark: break;
      }
    }
  }

 private:
  struct Prepared {
    Firebird::IStatement* stmt = nullptr;
    Firebird::IMessageMetadata* out = nullptr;
    std::vector<unsigned char> outBuf;
  };

  void execute(const db::TracedCall& c) {
    if (c.blobs) throw std::runtime_error("the floor cannot send BLOB parameters");
    auto it = prepared_.find(c.sql);
    if (it == prepared_.end()) {
      Prepared s;
      s.stmt = att_->prepare(&st_, c.kept ? kept_ : tra_, static_cast<unsigned>(c.sql.size()),
                             c.sql.constData(),
                             SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
      check();
      s.out = s.stmt->getOutputMetadata(&st_);
      check();
      if (s.out->getCount(&st_) == 0) {
        s.out->release();
        s.out = nullptr;
      } else {
        s.outBuf.resize(s.out->getMessageLength(&st_));
      }
      it = prepared_.emplace(c.sql, std::move(s)).first;
    }
    Prepared& s = it->second;
    Firebird::ITransaction* tra = c.kept ? kept_ : tra_;
    void* in = c.input ? const_cast<unsigned char*>(c.bytes.data()) : nullptr;
    if (c.cursor) {
      Firebird::IResultSet* rs =
          s.stmt->openCursor(&st_, tra, c.input.get(), in, s.out, 0);
      check();
      for (int f = 0; f < c.fetches; ++f)
        if (rs->fetchNext(&st_, s.outBuf.data()) != Firebird::IStatus::RESULT_OK) break;
      check();
      rs->close(&st_);
      check();
    } else {
      s.stmt->execute(&st_, tra, c.input.get(), in, s.out, s.out ? s.outBuf.data() : nullptr);
      check();
    }
  }

  void check() {
    if (!(st_.getState() & Firebird::IStatus::STATE_ERRORS)) return;
    char text[512];
    master_->getUtilInterface()->formatStatus(text, sizeof text, &st_);
    throw std::runtime_error(std::string("floor: ") + text);
  }

  Firebird::IMaster* master_;
  Firebird::IStatus* status_;
  Firebird::CheckStatusWrapper st_;
  Firebird::IAttachment* att_ = nullptr;
  Firebird::ITransaction* tra_ = nullptr;
  Firebird::ITransaction* kept_ = nullptr;  // the engine's kept read transaction
  std::map<QByteArray, Prepared> prepared_;
};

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
// checks) is timed apart, as it happens while the operator types. Right
// after each bill the floor sends its calls again (the same two phases;
// the making, which only reads, is timed on a second run on both sides).
struct Run {
  Times saveAudit, make, whole;            // through the engine
  Times floorSaveAudit, floorMake, floorWhole;  // the same calls, bare
  db::StatementCounters recording{};            // of the makings run to record the calls
};

void run(db::Connection& conn, RawReplay& floor, std::vector<db::TracedCall>& trace,
         BillKind kind, Run& r) {
  QElapsedTimer clock;
  for (int b = 0; b < kBills; ++b) {
    // Making a bill only reads, so it is made twice: once with its calls
    // recorded for the floor, then timed without the recording (copying
    // every input message is the benchmark's cost, not the program's).
    trace.clear();
    const db::StatementCounters before = db::statementCounters(conn);
    makeBill(conn, kind, b);
    const db::StatementCounters after = db::statementCounters(conn);
    r.recording.prepares += after.prepares - before.prepares;
    r.recording.reuses += after.reuses - before.reuses;
    r.recording.executions += after.executions - before.executions;
    const size_t made = trace.size();
    db::traceStatements(conn, nullptr);
    clock.start();
    Bill bill = makeBill(conn, kind, b);
    const double makeMs = clock.nsecsElapsed() / 1e6;
    db::traceStatements(conn, &trace);
    clock.start();
    const QString code = SaveNewBill(conn, bill, kCtx);
    if (!AuditBill(conn, kind, code, kCtx).ok()) throw std::runtime_error("audit refused");
    const double saveMs = clock.nsecsElapsed() / 1e6;
    r.make.perBill.push_back(makeMs);
    r.saveAudit.perBill.push_back(saveMs);
    r.whole.perBill.push_back(makeMs + saveMs);

    // The floor's making twice as well, the second timed: both sides are
    // timed on a repeat of what they just did.
    floor.run(trace, 0, made);
    clock.start();
    floor.run(trace, 0, made);
    const double floorMakeMs = clock.nsecsElapsed() / 1e6;
    clock.start();
    floor.run(trace, made, trace.size());
    const double floorSaveMs = clock.nsecsElapsed() / 1e6;
    r.floorMake.perBill.push_back(floorMakeMs);
    r.floorSaveAudit.perBill.push_back(floorSaveMs);
    r.floorWhole.perBill.push_back(floorMakeMs + floorSaveMs);
  }
}

Money checksumValue(const std::vector<StockRow>& rows, Money* qty) {
  Money sumValue;
  for (const StockRow& r : rows) {
    *qty += r.qty;
    sumValue += r.qty * r.price;
  }
  return sumValue;
}

}  // namespace

int runLatencyBench(int delayMs, bool compress, int runs);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const QStringList args = app.arguments();
  auto option = [&](const char* name, int fallback) {
    const qsizetype i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
  };
  if (args.contains(QStringLiteral("--delay"))) {
    QTemporaryDir lock;
    db::initEnvironment(lock.filePath(QStringLiteral("lock")));
    return runLatencyBench(std::max(0, option("--delay", 15)),
                           args.contains(QStringLiteral("--compress")),
                           std::max(1, option("--runs", 5)));
  }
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
    }
    // The account set `name`, made from the template and seeded; its
    // connection parameters.
    auto makeSet = [&](const QString& name) {
      db::ConnectParams p;
      if (server) {
        const QString path = fb->dataDir() + u'/' + name;
        data::createTemplate(path);
        if (const passwd* pw = ::getpwnam("firebird"); pw && ::geteuid() == 0)
          if (::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) != 0)
            throw std::runtime_error("chown failed");
        p = fb->params(name);
      } else {
        const QString path = dir.filePath(name);
        data::createTemplate(path);
        if (asyncWrites) {
          QProcess gfix;
          gfix.setProgram(QStringLiteral("gfix"));
          gfix.setArguments({QStringLiteral("-write"), QStringLiteral("async"), path,
                             QStringLiteral("-user"), QStringLiteral("SYSDBA")});
          gfix.start();
          if (!gfix.waitForFinished(60000) || gfix.exitCode() != 0)
            throw std::runtime_error("gfix failed: " + gfix.readAllStandardError().toStdString());
        }
        p.database = path;
      }
      seed(*db::Connection::attach(p));
      return p;
    };
    const db::ConnectParams engineSet = makeSet(QStringLiteral("workload.fdb"));
    const db::ConnectParams floorSet = makeSet(QStringLiteral("floor.fdb"));
    conn = db::Connection::attach(engineSet);
    Run r;
    std::vector<db::TracedCall> trace;
    {
      RawReplay floor(floorSet);
      db::resetStatementCounters(*conn);
      db::traceStatements(*conn, &trace);
      run(*conn, floor, trace, BillKind::JH, r);
      const Times buy = r.saveAudit;
      run(*conn, floor, trace, BillKind::XS, r);
      db::traceStatements(*conn, nullptr);
      Times sell;
      sell.perBill.assign(r.saveAudit.perBill.begin() + kBills, r.saveAudit.perBill.end());
      const db::StatementCounters counters = db::statementCounters(*conn);

      std::printf("mode: %s%s\n", server ? "server (loopback)" : "embedded",
                  asyncWrites ? ", forced writes off" : ", forced writes on");
      std::printf("purchases (JH, save + audit): median %.2f ms/bill, p95 %.2f ms/bill\n",
                  buy.median(), buy.p95());
      std::printf("sales (XS, save + audit):     median %.2f ms/bill, p95 %.2f ms/bill\n",
                  sell.median(), sell.p95());
      std::printf("per line: %.3f ms (%d bills of %d lines)\n",
                  r.saveAudit.total() / (2.0 * kBills * kLines), 2 * kBills, kLines);
      std::printf("statements per bill: %.1f prepares (%.1f taken from the cache), %.1f "
                  "executions\n",
                  double(counters.prepares - r.recording.prepares) / (2.0 * kBills),
                  double(counters.reuses - r.recording.reuses) / (2.0 * kBills),
                  double(counters.executions - r.recording.executions) / (2.0 * kBills));
      std::printf("                         engine   floor (bare API)  ratio   (medians, ms/bill)\n");
      auto row = [](const char* what, const Times& e, const Times& f) {
        std::printf("%-24s %7.2f  %7.2f           %5.2f\n", what, e.median(), f.median(),
                    e.median() / f.median());
      };
      row("making a bill", r.make, r.floorMake);
      row("save + audit", r.saveAudit, r.floorSaveAudit);
      row("whole path", r.whole, r.floorWhole);
      std::printf("whole path p95: engine %.2f ms, floor %.2f ms\n", r.whole.p95(),
                  r.floorWhole.p95());
    }
    QElapsedTimer clock;
    clock.start();
    const auto rows =
        db::inTransaction(*conn, [](db::Transaction& tx) { return readStockRows(tx); });
    const double readMs = clock.nsecsElapsed() / 1e6;
    conn.reset();
    std::printf("stock read: %.2f ms (%zu rows)\n", readMs, rows.size());
    Money sumQty, floorQty;
    const Money sumValue = checksumValue(rows, &sumQty);
    std::unique_ptr<db::Connection> floorConn = db::Connection::attach(floorSet);
    const Money floorValue = checksumValue(
        db::inTransaction(*floorConn, [](db::Transaction& tx) { return readStockRows(tx); }),
        &floorQty);
    floorConn.reset();
    std::printf("checksum: qty %s, value %s (floor: %s)\n",
                qPrintable(sumQty.format(QStringLiteral("0.0000"))),
                qPrintable(sumValue.format(QStringLiteral("0.0000"))),
                sumQty == floorQty && sumValue == floorValue ? "the same" : "DIFFERENT");
    if (sumQty != floorQty || sumValue != floorValue) return 1;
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
