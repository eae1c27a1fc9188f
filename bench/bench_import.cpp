// Import of a goods list from an .xlsx workbook (default 20,000 rows, eight
// mapped columns, Chinese names, prices partly stored as text): the time to
// read the workbook and the time to check and insert every row in one
// transaction. Prints figures only.
//
//   bench_import [rows] [runs]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

#include <xlsxwriter.h>

#include "engine/data/DatabaseFiles.h"
#include "engine/db/Database.h"
#include "engine/masterdata/MasterImport.h"
#include "engine/masterdata/Workbook.h"

using namespace qm;

namespace {

// Writes the benchmark workbook with libxlsxwriter: a header row of eight column titles, then rows
// numbered 1..rows whose purchase price and lower limit are numbers and whose sale price is text.
// It returns true only if the workbook closes without error. main writes it once, then for each
// run attaches a fresh database, adds class 1, and times readWorkbook and importSheet separately.
// It stops with 1 unless the import is Done with exactly rows rows, and it ends by printing the
// medians of both times.
bool writeGoods(const QString& path, int rows) {
  lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
  if (!book) return false;
  lxw_worksheet* sheet = workbook_add_worksheet(book, "商品资料");
  const char* heads[] = {"商品编码", "商品名称", "规格型号", "条码", "单位", "进价", "售价", "下限"};
  for (int c = 0; c < 8; ++c) worksheet_write_string(sheet, 0, lxw_col_t(c), heads[c], nullptr);
  const char* names[] = {"可口可乐", "康师傅红烧牛肉面", "农夫山泉矿泉水", "伊利纯牛奶", "旺旺雪饼"};
  const char* units[] = {"瓶", "包", "箱", "袋"};
  for (int r = 1; r <= rows; ++r) {
    // The code is S plus the row padded to six digits, so row 1 gives S000001. Barcodes pad the
    // row to eleven digits after 69, so row 1 gives 6900000000001.
    const QByteArray code = QStringLiteral("S%1").arg(r, 6, 10, QLatin1Char('0')).toUtf8();
    const QByteArray name = (QString::fromUtf8(names[r % 5]) + QString::number(r)).toUtf8();
    const QByteArray sn = QStringLiteral("69%1").arg(r, 11, 10, QLatin1Char('0')).toUtf8();
    // Sale price as text with two decimals: row 1 gives 1 + 1 × 0.25 = 1.25, written as the string
    // 1.25.
    const QByteArray price = QString::number(1 + (r % 97) * 0.25, 'f', 2).toUtf8();
    worksheet_write_string(sheet, lxw_row_t(r), 0, code.constData(), nullptr);
    worksheet_write_string(sheet, lxw_row_t(r), 1, name.constData(), nullptr);
    worksheet_write_string(sheet, lxw_row_t(r), 2, "500ml×24", nullptr);
    worksheet_write_string(sheet, lxw_row_t(r), 3, sn.constData(), nullptr);
    worksheet_write_string(sheet, lxw_row_t(r), 4, units[r % 4], nullptr);
    // Purchase price as a number: row 1 gives 0.5 + 1 × 0.125 = 0.625. The lower limit cycles
    // 0–19.
    worksheet_write_number(sheet, lxw_row_t(r), 5, 0.5 + (r % 50) * 0.125, nullptr);
    worksheet_write_string(sheet, lxw_row_t(r), 6, price.constData(), nullptr);  // text
    worksheet_write_number(sheet, lxw_row_t(r), 7, r % 20, nullptr);
  }
  return workbook_close(book) == LXW_NO_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  // At least 100 rows and at least one run, whatever the arguments say.
  const int rows = argc > 1 ? std::max(100, atoi(argv[1])) : 20000;
  const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  db::initEnvironment(dir.filePath(QStringLiteral("lock")));
  const QString book = dir.filePath(QStringLiteral("goods.xlsx"));
  if (!writeGoods(book, rows)) return 1;
  std::printf("workbook: %d goods rows, %lld bytes\n", rows,
              static_cast<long long>(QFile(book).size()));
  std::printf("%4s %10s %10s %10s\n", "run", "read ms", "insert ms", "total ms");

  // Each pair joins a goods column to a header title written by writeGoods.
  const masterdata::ImportMapping mapping{
      {"SPCODE", "商品编码"}, {"SPNAME", "商品名称"}, {"SPKG", "规格型号"}, {"SPSN", "条码"},
      {"SPDW", "单位"},       {"SPINPRICE", "进价"},  {"SPOUTPRICE", "售价"}, {"SPLOW", "下限"}};
  masterdata::SaveContext ctx;
  ctx.operatorName = QStringLiteral("管理员");
  std::vector<double> reads, inserts;
  for (int run = 1; run <= runs; ++run) {
    const QString path = dir.filePath(QStringLiteral("bench%1.FDB").arg(run));
    // Each run starts from a new database file, so codes inserted by an earlier run never meet the
    // next import.
    data::createTemplate(path);
    db::ConnectParams p;
    p.database = path;
    auto conn = db::Connection::attach(p);

    {
      db::Transaction tx(*conn);
      tx.prepare(QStringLiteral("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, ?)"))
          .bind(0, QStringLiteral("导入"))
          .execute();
      tx.commit();
    }
    QElapsedTimer t;
    // The read time covers only parsing the workbook; the insert timer restarts after it.
    t.start();
    const masterdata::Workbook wb = masterdata::readWorkbook(book);
    const double read = t.nsecsElapsed() / 1e6;
    t.restart();
    const masterdata::ImportOutcome r = masterdata::importSheet(
        *conn, masterdata::ImportTarget::Goods, wb.sheets[0], mapping, {1, true, {}}, ctx);
    const double insert = t.nsecsElapsed() / 1e6;
    if (r.status != masterdata::ImportStatus::Done || r.rows != rows) {
      std::printf("import failed: %s\n", qPrintable(r.message));
      return 1;
    }
    reads.push_back(read);
    inserts.push_back(insert);
    std::printf("%4d %10.0f %10.0f %10.0f\n", run, read, insert, read + insert);
  }
  std::sort(reads.begin(), reads.end());
  std::sort(inserts.begin(), inserts.end());
  // Upper-middle medians of the sorted times; with the default 3 runs, index 1.
  const double mr = reads[reads.size() / 2], mi = inserts[inserts.size() / 2];
  std::printf("median: read %.0f ms, insert %.0f ms, total %.2f s (target under 5 s)\n", mr, mi,
              (mr + mi) / 1000);
  return 0;
}
