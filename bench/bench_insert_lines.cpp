// Bill lines into BUSBILL_2: the database layer against hand-written code on
// the raw Firebird OO API. Both insert the same rows into a fresh embedded
// database in one transaction with one prepared statement; the raw side
// even gets its text already in UTF-8, while the layer converts from
// QString inside the loop. Runs alternate: layer, raw, layer, raw, …
//
//   bench_insert_lines [rows] [runs]        (defaults 100000 and 3)

#include "engine/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace qm;

namespace {

// Builds the rows once in makeLines. Each run then creates two new databases in a temporary
// directory, one through the layer in runLayer and one through the Firebird OO API in runRaw, and
// times the same inserts on each. Both sides create the same table before starting the timer and
// stop it after their commit, so only the transaction, the prepare, the inserts and the commit are
// compared. Errors on either side leave as exceptions, which main reports before returning 1.
const char* const kCreateTable =
    "CREATE TABLE BUSBILL_2 (BILLCODE VARCHAR(1000), SPCODE VARCHAR(1000), SPNAME VARCHAR(1000), "
    "SPPRICE NUMERIC(18,4), SPQTY NUMERIC(18,4), SPMONEY NUMERIC(18,4), SH INTEGER, "
    "SPNOTE VARCHAR(1000))";

struct Line {
  QString billCode, spCode, spName, note;
  Money price, qty, money;
  int sh;
  QByteArray billCode8, spCode8, spName8, note8;  // for the raw side
};

std::vector<Line> makeLines(int n) {
  std::vector<Line> lines(n);
  for (int i = 0; i < n; ++i) {
    Line& l = lines[i];
    l.billCode = QStringLiteral("XS20240611-%1").arg(i / 20 + 1, 6, 10, QLatin1Char('0'));
    l.spCode = QStringLiteral("SP%1").arg(i % 5000, 5, 10, QLatin1Char('0'));
    l.spName = QStringLiteral("商品名称 %1 号 规格 500g").arg(i % 5000);
    // Only every third line has a note; the others stay empty, and both sides insert NULL for
    // them.
    l.note = (i % 3 == 0) ? QStringLiteral("备注 %1").arg(i) : QString();
    // Prices cycle through 997 raw values and quantities through 50; money is price times quantity
    // as Money computes it.
    l.price = Money::fromRaw(12345 + (i % 997) * 10000);
    l.qty = Money::fromRaw((1 + i % 50) * 5000);
    l.money = l.price * l.qty;
    l.sh = i % 20 + 1;
    l.billCode8 = l.billCode.toUtf8();
    l.spCode8 = l.spCode.toUtf8();
    l.spName8 = l.spName.toUtf8();
    l.note8 = l.note.toUtf8();
  }
  return lines;
}

db::TxOptions benchTx() { return db::TxOptions(); }  // read committed, wait 5 s

double runLayer(const QString& path, const std::vector<Line>& lines) {
  db::ConnectParams p;
  p.database = path;
  auto conn = db::Connection::create(p);
  conn->executeImmediate(QString::fromLatin1(kCreateTable));

  QElapsedTimer timer;
  timer.start();
  db::Transaction tx(*conn, benchTx());
  db::Statement st = tx.prepare(QStringLiteral(
      "INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPPRICE, SPQTY, SPMONEY, SH, SPNOTE) "
      "VALUES (:billcode, :spcode, :spname, :spprice, :spqty, :spmoney, :sh, :spnote)"));
  // The parameter names are built once outside the loop, so the loop measures binding rather than
  // building names.
  const QString billcode = QStringLiteral("billcode"), spcode = QStringLiteral("spcode"),
                spname = QStringLiteral("spname"), spprice = QStringLiteral("spprice"),
                spqty = QStringLiteral("spqty"), spmoney = QStringLiteral("spmoney"),
                sh = QStringLiteral("sh"), spnote = QStringLiteral("spnote");
  for (const Line& l : lines) {
    st.bind(billcode, l.billCode)
        .bind(spcode, l.spCode)
        .bind(spname, l.spName)
        .bind(spprice, l.price)
        .bind(spqty, l.qty)
        .bind(spmoney, l.money)
        .bind(sh, std::int64_t{l.sh})
        .bind(spnote, l.note.isEmpty() ? db::Value() : db::Value(l.note))
        .execute();
  }
  tx.commit();
  return timer.nsecsElapsed() / 1e9;
}

// What a careful programmer writes by hand on the OO API.
double runRaw(const QString& path, const std::vector<Line>& lines) {
  using namespace Firebird;
  IMaster* master = fb_get_master_interface();
  IUtil* util = master->getUtilInterface();
  ThrowStatusWrapper status(master->getStatus());
  // Database parameters: the SYSDBA user, UTF8 for both the connection and the database charset,
  // the embedded Engine12 provider, dialect 3 and 8 KB pages.
  IXpbBuilder* dpb = util->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
  dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
  dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
  dpb->insertString(&status, isc_dpb_config, "Providers=Engine12");
  dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
  dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
  dpb->insertInt(&status, isc_dpb_page_size, 8192);
  IProvider* provider = master->getDispatcher();
  const QByteArray file = path.toUtf8();
  IAttachment* att = provider->createDatabase(&status, file.constData(), dpb->getBufferLength(&status),
                                              dpb->getBuffer(&status));
  // The builder's buffer is needed only by createDatabase, so it is disposed right after.
  dpb->dispose();
  provider->release();
  const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                               isc_tpb_rec_version, isc_tpb_wait, isc_tpb_lock_timeout, 4, 5, 0, 0, 0};
  // The table is created and committed in its own transaction before the timer starts, matching
  // the layer side.
  ITransaction* ddl = att->startTransaction(&status, sizeof tpb, tpb);
  att->execute(&status, ddl, 0, kCreateTable, 3, nullptr, nullptr, nullptr, nullptr);
  ddl->commit(&status);

  QElapsedTimer timer;
  timer.start();
  ITransaction* tra = att->startTransaction(&status, sizeof tpb, tpb);
  // Prepared in dialect 3 with metadata fetched at prepare, so the input layout can be read at
  // once.
  IStatement* stmt = att->prepare(
      &status, tra, 0,
      "INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPPRICE, SPQTY, SPMONEY, SH, SPNOTE) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      3, IStatement::PREPARE_PREFETCH_METADATA);
  IMessageMetadata* meta = stmt->getInputMetadata(&status);
  // Field and null-indicator offsets are read once from the input metadata. The single message
  // buffer of getMessageLength bytes is reused for every row.
  unsigned off[8], nul[8];
  for (unsigned i = 0; i < 8; ++i) {
    off[i] = meta->getOffset(&status, i);
    nul[i] = meta->getNullOffset(&status, i);
  }
  std::vector<unsigned char> buf(meta->getMessageLength(&status));
  unsigned char* b = buf.data();
  // VARCHAR slot: a two-byte length followed by the bytes, then the null indicator set to 0 for
  // not null.
  auto setText = [&](int i, const QByteArray& s) {
    const auto len = static_cast<std::uint16_t>(s.size());
    std::memcpy(b + off[i], &len, 2);
    std::memcpy(b + off[i] + 2, s.constData(), len);
    *reinterpret_cast<std::int16_t*>(b + nul[i]) = 0;
  };
  // The NUMERIC columns get Money's raw 64-bit value written unchanged into their 8-byte slots.
  auto setInt64 = [&](int i, std::int64_t v) {
    std::memcpy(b + off[i], &v, 8);
    *reinterpret_cast<std::int16_t*>(b + nul[i]) = 0;
  };
  for (const Line& l : lines) {
    setText(0, l.billCode8);
    setText(1, l.spCode8);
    setText(2, l.spName8);
    setInt64(3, l.price.raw());
    setInt64(4, l.qty.raw());
    setInt64(5, l.money.raw());
    const std::int32_t sh = l.sh;
    std::memcpy(b + off[6], &sh, 4);
    *reinterpret_cast<std::int16_t*>(b + nul[6]) = 0;
    // A missing note sets the null indicator to -1. The bytes left in that slot from an earlier
    // row stay in the buffer and are ignored.
    if (l.note8.isEmpty())
      *reinterpret_cast<std::int16_t*>(b + nul[7]) = -1;
    else
      setText(7, l.note8);
    stmt->execute(&status, tra, meta, b, nullptr, nullptr);
  }
  tra->commit(&status);
  // Timing stops after commit; releasing the metadata, the statement and the attachment is not
  // measured.
  const double seconds = timer.nsecsElapsed() / 1e9;
  meta->release();
  stmt->free(&status);
  att->detach(&status);
  status.dispose();
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  db::initEnvironment();
  const std::vector<Line> lines = makeLines(rows);

  std::printf("bench_insert_lines: %d rows into BUSBILL_2, one transaction, one prepared INSERT,\n"
              "fresh embedded database per run; layer binds by name from QString/Money.\n\n",
              rows);
  std::printf("%-5s %10s %10s %10s\n", "run", "layer s", "raw s", "layer/raw");
  double layerTotal = 0, rawTotal = 0;
  std::vector<double> ratios;
  try {
    for (int run = 1; run <= runs; ++run) {
      // Each run gets its own temporary directory, removed when it goes out of scope at the end of
      // the iteration. The layer always runs before the raw side.
      QTemporaryDir dir;
      const double layer = runLayer(dir.filePath(QStringLiteral("layer.fdb")), lines);
      const double raw = runRaw(dir.filePath(QStringLiteral("raw.fdb")), lines);
      layerTotal += layer;
      rawTotal += raw;
      ratios.push_back(layer / raw);
      std::printf("%-5d %10.3f %10.3f %10.3f\n", run, layer, raw, layer / raw);
      std::fflush(stdout);
    }
  } catch (const db::DbError& e) {
    std::fprintf(stderr, "database error: %s\n", qPrintable(e.text()));
    return 1;
  } catch (const Firebird::FbException& e) {
    char text[1024];
    Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
    std::fprintf(stderr, "raw API error: %s\n", text);
    return 1;
  }
  // Ratios are sorted for an upper-middle median (index 1 with 3 runs). The total ratio compares
  // the summed times instead.
  std::sort(ratios.begin(), ratios.end());
  std::printf("\ntotal %10.3f %10.3f %10.3f   median ratio %.3f (target <= 1.2)\n", layerTotal,
              rawTotal, layerTotal / rawTotal, ratios[ratios.size() / 2]);
  return 0;
}
