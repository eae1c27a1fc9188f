// The goods chooser's search over 50,000 goods. "scan" is the chooser's
// plain condition (goodsChooserSearch(text): every goods row read) run bare
// on a prepared statement; "chooser" is the search as the chooser runs it
// (goodsChooserSearch(conn, text): candidates from the goods search table,
// then their rows by code) read through a RowSource as the chooser's model
// does ("screen": only its first 100 rows, as the chooser's list fetches on
// demand); "records" the same through searchGoodsForChooser; "bare" the two
// statements of the chooser's search written out by hand. Runs alternate;
// the medians and the ratios are printed per search text. Then the entry
// of a scanned barcode as the bill form makes it: the goods with that
// barcode, then the line filled from it (goods and stock), each in its own
// transaction; the median of 1,000 scans.
//
//   bench_goods_search [goods] [runs]        (defaults 50000 and 7)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

#include "engine/bills/BillFormSupport.h"
#include "engine/bills/BillService.h"
#include "engine/common/Pinyin.h"
#include "engine/data/DatabaseFiles.h"
#include "engine/data/NamedQueries.h"
#include "engine/data/RowSource.h"
#include "engine/db/Database.h"
#include "engine/masterdata/GoodsChooserSearch.h"

using namespace qm;

namespace {

// fill writes goods whose names, brands, colours, barcodes, notes and active flags all follow the
// row number, so each search text in main meets a known mix of matches. For each text, main times
// five ways of running the chooser's search in a fixed order, and it requires the four full ones
// to return the same row count before printing medians. The last loop rebuilds barcodes with
// fill's formula and times looking one up and turning it into a bill line. A single connection
// serves every step, and each measured step opens and ends its own transactions.
const char* const kWords[] = {"可乐", "雪碧", "矿泉水", "面包",   "饼干", "牛奶",   "果汁",
                              "茶叶", "咖啡", "方便面", "火腿肠", "薯片", "巧克力", "酸奶"};
const char* const kBrands[] = {"百事", "可口可乐", "康师傅", "统一", "伊利", "蒙牛", "农夫山泉"};
const char* const kColours[] = {"红", "蓝", "绿", "黄", "白"};

void fill(db::Connection& conn, int rows) {
  db::inTransaction(conn, [&](db::Transaction& tx) {
    db::Statement ins = tx.prepare(QStringLiteral(
        "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPPINPAI, SPCOLOR, SPKG, SPSN, CLASSID, SPDW, "
        "SPINPRICE, SPOUTPRICE, SPNOTE, INPUTDATE, LASTDATE, OPERMAN, SPSTATE, SPLOW, SPHI, "
        "IMCODE) VALUES (?, ?, ?, ?, ?, ?, ?, '瓶', ?, ?, ?, '2024-01-01 08:00:00', "
        "'2024-01-01 08:00:00', 'admin', ?, 0, 100, ?)"));
    // Goods i gets brand i % 7 and word i % 14, so the name for i = 0 is 百事可乐型0. Codes are S plus
    // i + 1 padded to five digits (S00001), and barcodes are 69 followed by 10000000000 + i ×
    // 7919.
    for (int i = 0; i < rows; ++i) {
      const QString name =
          QStringLiteral("%1%2型%3")
              .arg(QString::fromUtf8(kBrands[i % 7]), QString::fromUtf8(kWords[i % 14]))
              .arg(i);
      // Every tenth goods carries the note 冰镇 and every twentieth is stored with SPSTATE false,
      // which the barcode check at the end allows for. IMCODE holds the name's pinyin initials,
      // which the hand-written search compares with UPPER on both sides.
      ins.bind(0, QStringLiteral("S%1").arg(i + 1, 5, 10, QLatin1Char('0')))
          .bind(1, name)
          .bind(2, QString::fromUtf8(kBrands[i % 7]))
          .bind(3, QString::fromUtf8(kColours[i % 5]))
          .bind(4, QStringLiteral("%1ml").arg(250 + (i % 8) * 50))
          .bind(5, QStringLiteral("69%1").arg(10000000000LL + i * 7919LL))
          .bind(6, std::int64_t(1 + i % 30))
          .bind(7, Money::fromRaw(15000 + (i % 500) * 100))
          .bind(8, Money::fromRaw(25000 + (i % 500) * 100))
          .bind(9, i % 10 == 0 ? QStringLiteral("冰镇") : QString())
          .bind(10, i % 20 != 0)
          .bind(11, PinyinInitials(name))
          .execute();
    }
  });
}

// Upper-middle element of a sorted copy; the vector must not be empty, and runs is at least 1.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Elapsed milliseconds as a fraction, taken from the timer's nanoseconds.
double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const int rows = argc > 1 ? std::max(1000, atoi(argv[1])) : 50000;
  const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 7;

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
  std::printf("filled %d goods in %.0f ms\n\n", rows, double(t.elapsed()));
  std::printf("%-10s %7s %9s %9s %9s %9s %9s %8s %8s\n", "text", "rows", "scan ms", "chooser",
              "screen", "records", "bare ms", "ratio", "gain");

  // Every column of a statement's rows, as a model reads them; the count.
  const auto readAll = [](db::Statement& st) {
    const int cols = st.columnCount();
    qint64 n = 0;
    while (st.next()) {
      // Each value is fetched and discarded, so the measured cost includes converting every column
      // and not just stepping the cursor.
      for (int c = 0; c < cols; ++c) (void)st.value(c);
      ++n;
    }
    return n;
  };

  double worst = 0;
  // The texts cover a name word, pinyin initials, a barcode prefix, a note, a code and one that
  // matches nothing, so both the candidate path and the empty path run.
  for (const char* text : {"可乐", "kl", "6910000", "冰镇", "S4999", "绝无此物"}) {
    const QString key = QString::fromUtf8(text);
    // Wrapping the text in % on both sides makes every search a contains match.
    const QString pattern = QLatin1Char('%') + key + QLatin1Char('%');
    const data::QueryText plain =
        data::buildQuery(masterdata::kGoodsChooserQuery, masterdata::goodsChooserSearch(key));
    std::vector<double> scan, chooser, screen, records, bare;
    // Each count keeps only the last run's value; the four counts are compared after the runs.
    qint64 nScan = 0, nChooser = 0, nRecords = 0, nBare = 0;
    for (int r = 0; r < runs; ++r) {
      t.restart();
      {
        // Scan: the plain condition over every goods row in its own transaction, with the key
        // bound by name.
        db::Transaction tx(*conn);
        db::Statement st = tx.prepare(plain.sql);
        st.bind(QStringLiteral("key"), pattern);
        st.execute();
        nScan = readAll(st);
      }
      scan.push_back(msSince(t));

      t.restart();
      {
        const data::QueryText q = data::buildQuery(
            masterdata::kGoodsChooserQuery, masterdata::goodsChooserSearch(*conn, key));
        data::RowSource src(*conn, q);
        nChooser = static_cast<qint64>(src.fetchAll().size());
      }
      chooser.push_back(msSince(t));

      t.restart();
      {
        const data::QueryText q = data::buildQuery(
            masterdata::kGoodsChooserQuery, masterdata::goodsChooserSearch(*conn, key));
        // Only the first batch of 100 rows is fetched, as the chooser's list does before
        // scrolling. Its row count is not checked against the others.
        data::RowSource src(*conn, q);
        (void)src.fetch(100);
      }
      screen.push_back(msSince(t));

      t.restart();
      nRecords = static_cast<qint64>(masterdata::searchGoodsForChooser(*conn, key).size());
      records.push_back(msSince(t));

      // By hand: the candidates, then their rows (the plain condition
      // when there are too many).
      t.restart();
      {
        QStringList codes;
        {
          db::Transaction tx(*conn);
          // FIRST 513 asks for one more than the 512 the next step accepts, so more than 512 codes
          // sends the search to the plain scan. Rows whose search entry is not COMPLETE are always
          // candidates.
          db::Statement st = tx.prepare(QStringLiteral(
              "SELECT FIRST 513 SPCODE FROM ZLSPSEARCH WHERE SPSTATE = TRUE AND "
              "(COMPLETE IS NOT TRUE OR WORDS LIKE CAST(? AS VARCHAR(1002) CHARACTER SET UTF8) "
              "OR IMWORDS LIKE UPPER(CAST(? AS VARCHAR(1002) CHARACTER SET UTF8)))"));
          st.bind(0, pattern).bind(1, pattern).execute();
          while (st.next()) codes << st.text(0);
        }
        // The candidate transaction has ended before this second transaction starts, so the two
        // statements run as separate steps.
        db::Transaction tx(*conn);
        if (codes.size() > 512) {
          db::Statement st = tx.prepare(plain.sql);
          st.bind(QStringLiteral("key"), pattern);
          st.execute();
          nBare = readAll(st);
        } else if (codes.isEmpty()) {
          // With no candidates, a statement with the same columns still runs, so the empty case
          // keeps the cost of one prepare and execute.
          db::Statement st = tx.prepare(QStringLiteral(
              "SELECT * FROM ZLSPINFO WHERE SpState=TRUE AND SpCode IS NULL"));
          st.execute();
          nBare = readAll(st);
        } else {
          QStringList marks;
          for (int i = 0; i < codes.size(); ++i) marks << QStringLiteral("?");
          db::Statement st = tx.prepare(
              QStringLiteral("SELECT * FROM ZLSPINFO WHERE SpState=TRUE AND SpCode IN (%1) AND "
                             "(SpCode LIKE ? OR SpName LIKE ? OR SpKg LIKE ? OR SpSn LIKE ? OR "
                             "UPPER(IMCode) LIKE UPPER(?) OR SpNote LIKE ? OR SpPinPai LIKE ? OR "
                             "SpColor LIKE ?)")
                  .arg(marks.join(QStringLiteral(", "))));
          // The codes are bound first, one per ?, and then the same pattern eight times, in the
          // order the placeholders appear in the SQL.
          int i = 0;
          for (const QString& c : codes) st.bind(i++, c);
          for (int k = 0; k < 8; ++k) st.bind(i++, pattern);
          st.execute();
          nBare = readAll(st);
        }
      }
      bare.push_back(msSince(t));
    }
    // Differing row counts mean the searches disagree, and the benchmark stops with 1 instead of
    // printing timings.
    if (nScan != nChooser || nScan != nRecords || nScan != nBare) {
      std::printf("row counts differ for %s: %lld %lld %lld %lld\n", text,
                  static_cast<long long>(nScan), static_cast<long long>(nChooser),
                  static_cast<long long>(nRecords), static_cast<long long>(nBare));
      return 1;
    }
    const double s = median(scan), c = median(chooser), sc = median(screen),
                 rec = median(records), b = median(bare);
    // A ratio above 1 means the chooser is slower than the hand-written statements; gain is how
    // many times faster the chooser is than the plain scan.
    worst = std::max(worst, c / b);
    std::printf("%-10s %7lld %9.2f %9.2f %9.2f %9.2f %9.2f %8.2f %8.1f\n", text,
                static_cast<long long>(nScan), s, c, sc, rec, b, c / b, s / c);
  }
  std::printf("\nmedians of %d runs (ms); ratio = chooser / bare; gain = scan / chooser\n", runs);
  std::printf("worst chooser ratio: %.2f\n", worst);

  std::vector<double> scans;
  for (int i = 0; i < 1000; ++i) {
    // i × 7877 modulo rows spreads the 1,000 lookups over the goods. With 50,000 goods, i = 7
    // gives 55139 % 50000 = 5139.
    const int g = static_cast<int>((std::int64_t(i) * 7877) % rows);
    const QString sn = QStringLiteral("69%1").arg(10000000000LL + g * 7919LL);
    t.restart();
    const QStringList codes = bills::goodsCodesWithBarcode(*conn, sn);
    std::optional<bills::BillLine> line;
    // A line is built only when exactly one goods has the barcode. The lookup and the line
    // building are timed together.
    if (codes.size() == 1)
      line = db::inTransaction(*conn, [&](db::Transaction& tx) {
        return bills::lineForGoods(tx, bills::BillKind::XS, QStringLiteral("总仓"), codes.front(),
                                   NumberFormats{});
      });
    scans.push_back(msSince(t));
    // Goods with g % 20 == 0 were stored inactive, so only those may come back without a line.
    if (g % 20 != 0 && !line) {
      std::printf("barcode %s found no goods\n", qPrintable(sn));
      return 1;
    }
  }
  std::printf("scanned barcode into a line: median %.3f ms (1000 scans)\n", median(scans));
  return 0;
}
