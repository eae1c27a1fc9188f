// The audit of a saved 200-line sales bill through the engine's service
// (AuditBill: guarded ISSH change, lines read, each stock row locked, read
// and written) against the floor: the same reads and writes hand-written
// over prepared statements of the database layer in one transaction, with
// nothing else around them. Runs alternate engine and floor on fresh bills
// over the same 200 goods (each with a stock row); medians and their ratio
// are printed, and the median time of saving such a bill.
//
//   bench_audit [runs]            embedded (default 15 runs)
//   bench_audit --server [runs]   through a private Firebird server on loopback

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/bills/BillService.h"
#include "engine/bills/StockPosting.h"
#include "engine/data/DatabaseFiles.h"
#include "engine/db/Database.h"
#include "support/FbTestServer.h"

using namespace qm;
using namespace qm::bills;

namespace {

// Sets up one database with a warehouse, a customer and kLines goods, each stocked at 1,000,000.
// In every round it saves two identical sales bills with SaveNewBill, audits one through AuditBill
// and the other through rawAudit, and times each step. Both audits subtract every line's quantity
// from the same shared stock rows, so that stock serves as the cross-check: main reads it at the
// end and returns 1 when it differs from what 2 × (runs + 1) audits should leave. The median
// helper needs a non-empty vector.
constexpr int kLines = 200;
const BillContext kCtx{QStringLiteral("管理员"), NumberFormats{}};

// Sorts a copy and takes the element at size / 2. Of 15 timings that is index 7, the true middle;
// of 4 it is index 2, the upper of the two middle values.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Goods code padded to four digits: goods(7) is SP0007 and goods(199) is SP0199. seed and
// salesBill both use it, so bill lines and stock rows share codes.
QString goods(int i) { return QStringLiteral("SP%1").arg(i, 4, 10, QLatin1Char('0')); }

// All setup rows go in one transaction. Each of the kLines goods gets a STOCKINFO row in the
// warehouse the bills name, so every audited line finds a stock row to lock.
void seed(db::Connection& conn) {
  db::inTransaction(conn, [&](db::Transaction& tx) {
    tx.exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('总仓', TRUE)"));
    tx.exec(
        QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES ('C1', "
                       "'客户', TRUE)"));
    auto sp = tx.prepare(QStringLiteral(
        "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPSTATE, SPINPRICE, SPOUTPRICE) "
        "VALUES (?, ?, 'M6', '个', TRUE, 8, 12)"));
    auto st = tx.prepare(
        QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPQTY, SPPRICE) "
                       "VALUES ('总仓', ?, ?, 'M6', '个', 1000000, 8)"));
    // The two prepared inserts are rebound and executed once per goods, never prepared again.
    for (int i = 0; i < kLines; ++i) {
      const QString name = QStringLiteral("商品名称%1").arg(i);
      sp.bind(0, goods(i)).bind(1, name).execute();
      st.bind(0, goods(i)).bind(1, name).execute();
    }
  });
}

Bill salesBill() {
  Bill b;
  b.header.kind = BillKind::XS;
  b.header.billMan = QStringLiteral("张三");
  b.header.cusCode = QStringLiteral("C1");
  b.header.cusName = QStringLiteral("客户");
  b.header.ckName = QStringLiteral("总仓");
  for (int i = 0; i < kLines; ++i) {
    BillLine l;
    l.sh = i + 1;
    l.spCode = goods(i);
    l.spName = QStringLiteral("商品名称%1").arg(i);
    l.spKg = QStringLiteral("M6");
    l.spDw = QStringLiteral("个");
    l.spPrice = Money::fromInt(12);
    l.spQty = Money::fromInt(1 + i % 5);
    l.jk = Money::fromInt(1);
    l.spInPrice = Money::fromInt(8);
    b.lines.push_back(l);
  }
  recalcBill(b, kCtx.formats);
  return b;
}

// The floor: what an audit must do, and nothing more.
void rawAudit(db::Connection& conn, const QString& code) {
  // Everything below runs in this one transaction, which is committed only after the last stock
  // row is written.
  db::Transaction tx(conn);
  // The ISSH guard lets the update touch a row only if it is a not-yet-audited XS bill, so
  // auditing the same code twice changes 0 rows and throws at the check below. ISOVER becomes true
  // only when receivable and received agree, with nulls counted as 0.
  const int changed =
      tx.exec(QStringLiteral("UPDATE BUSBILL SET ISSH = TRUE, SHMAN = ?, ISOVER = CASE WHEN "
                             "COALESCE(YSMONEY, 0) = COALESCE(GETEDMONEY, 0) THEN TRUE ELSE FALSE "
                             "END WHERE BILLCODE = ? AND BILLTYPE = 'XS' AND "
                             "COALESCE(ISSH, FALSE) = FALSE"),
              {kCtx.operatorName, code});
  if (changed != 1) throw std::runtime_error("floor: bill not audited");
  const QString ck = db::valueToText(
      tx.scalar(QStringLiteral("SELECT CKNAME FROM BUSBILL WHERE BILLCODE = ?"), {code}));
  struct L {
    QString code, name, kg, dw, sn, pp, color;
    Money qty;
  };
  // All lines are read into memory and the cursor is closed before any stock statement runs. Only
  // the texts and SPQTY (column 8) are kept per line.
  std::vector<L> lines;
  auto ls = tx.prepare(QStringLiteral(
      "SELECT SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SH, SPQTY, SPPRICE, SPMONEY, "
      "JKPRICE FROM BUSBILL_2 WHERE BILLCODE = ? ORDER BY SH ASC"));
  ls.bind(0, code).execute();
  while (ls.next())
    lines.push_back({ls.text(0), ls.text(1), ls.text(2), ls.text(3), ls.text(4), ls.text(5),
                     ls.text(6), ls.money(8)});
  ls.close();
  auto lock = tx.prepare(QStringLiteral(
      "SELECT SPQTY, SPPRICE FROM STOCKINFO WHERE CKNAME = ? AND SPCODE = ? WITH LOCK"));
  auto upd = tx.prepare(QStringLiteral(
      "UPDATE STOCKINFO SET SPQTY = ?, SPPRICE = ?, SPNAME = ?, SPKG = ?, SPDW = ?, SPSN = ?, "
      "SPPINPAI = ?, SPCOLOR = ? WHERE CKNAME = ? AND SPCODE = ?"));
  // For each line: lock the stock row, read its quantity and price, then write the quantity minus
  // the line quantity, keep the price and copy the line's texts over. A missing stock row throws
  // before commit.
  for (const L& l : lines) {
    lock.bind(0, ck).bind(1, l.code).execute();
    if (!lock.next()) throw std::runtime_error("floor: no stock row");
    const Money q0 = lock.money(0), p0 = lock.money(1);
    lock.close();
    upd.bind(0, q0 - l.qty)
        .bind(1, p0)
        .bind(2, l.name)
        .bind(3, l.kg)
        .bind(4, l.dw)
        .bind(5, l.sn)
        .bind(6, l.pp)
        .bind(7, l.color)
        .bind(8, ck)
        .bind(9, l.code)
        .execute();
  }
  tx.commit();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  QStringList args = app.arguments().mid(1);
  const bool server = args.removeAll(QStringLiteral("--server")) > 0;
  // --server may appear anywhere among the arguments. The first other argument is the run count,
  // floored at 3; text that is not a number reads as 0 and so gives 3.
  const int runs = args.isEmpty() ? 15 : std::max(3, args.first().toInt());

  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  db::initEnvironment(dir.filePath(QStringLiteral("lock")));
  std::unique_ptr<test::FbTestServer> fb;
  std::unique_ptr<db::Connection> conn;
  if (server) {
    fb = std::make_unique<test::FbTestServer>();
    QString why;
    if (!fb->start(&why)) {
      std::fprintf(stderr, "no Firebird server: %s\n", qPrintable(why));
      return 1;
    }
    const QString path = fb->dataDir() + QStringLiteral("/bench_audit.fdb");
    data::createTemplate(path);
    // The database file is handed to the firebird user only when running as root and that user
    // exists. A failed chown ends the program with 1.
    if (const passwd* pw = ::getpwnam("firebird"); pw && ::geteuid() == 0)
      if (::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) != 0) return 1;
    conn = db::Connection::attach(fb->params(QStringLiteral("bench_audit.fdb")));
  } else {
    const QString path = dir.filePath(QStringLiteral("bench.FDB"));
    data::createTemplate(path);
    db::ConnectParams p;
    p.database = path;
    conn = db::Connection::attach(p);
  }
  seed(*conn);

  std::vector<double> save, engine, floor;
  QElapsedTimer t;
  // Bill A is saved under the timer and audited by the engine; bill B is saved untimed and audited
  // by the floor. The engine always goes first in a round.
  for (int r = 0; r < runs + 1; ++r) {  // the first round warms up and is not counted
    Bill a = salesBill(), b = salesBill();
    t.start();
    const QString codeA = SaveNewBill(*conn, a, kCtx);
    const double saveMs = t.nsecsElapsed() / 1e6;
    const QString codeB = SaveNewBill(*conn, b, kCtx);

    t.start();
    if (!AuditBill(*conn, BillKind::XS, codeA, kCtx).ok()) return 1;
    const double engineMs = t.nsecsElapsed() / 1e6;
    t.start();
    rawAudit(*conn, codeB);
    const double floorMs = t.nsecsElapsed() / 1e6;
    if (r == 0) continue;
    save.push_back(saveMs);
    engine.push_back(engineMs);
    floor.push_back(floorMs);
  }
  // Both audits posted the same quantities: the stock went down twice by Σ q.
  const StockLevel s0 = db::inTransaction(
      *conn, [&](db::Transaction& tx) { return readStock(tx, "总仓", goods(0)); });
  // Goods 0 has quantity 1 on every bill, and each of the runs + 1 rounds, warm-up included,
  // audits two bills. With 15 runs that leaves 1,000,000 − 32 = 999,968.
  const Money expected = Money::fromInt(1000000 - 2 * (runs + 1));
  std::printf("mode: %s, %d runs, bill of %d lines\n", server ? "server (loopback)" : "embedded",
              runs, kLines);
  std::printf("save (engine, one transaction): median %.2f ms\n", median(save));
  std::printf("audit through the engine:       median %.2f ms\n", median(engine));
  std::printf("audit, hand-written floor:      median %.2f ms\n", median(floor));
  std::printf("ratio engine / floor:           %.2f (target <= 1.3)\n",
              median(engine) / median(floor));
  std::printf("check: stock of %s %s (expected %s)\n", qPrintable(goods(0)),
              qPrintable(s0.qty.toString()), qPrintable(expected.toString()));
  // The connection detaches here, while the server and the temporary directory still exist.
  conn.reset();
  // Exit 0 only when the stock check holds; the timings alone never fail the run.
  return s0.qty == expected ? 0 : 1;
}
