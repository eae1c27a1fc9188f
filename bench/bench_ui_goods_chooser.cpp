// The goods chooser over a catalogue of 50,000 goods: the time from Enter
// in the search box to the rows shown in the grid (the chooser's query, its
// model and the first paint of the grid), against the same SELECT run bare
// (the same text and parameter, every row read). Runs alternate per search
// text; the medians and their ratio are printed (the goal is at most 1.5).
//
//   bench_ui_goods_chooser [goods] [runs]     (defaults 50000 and 7)
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

#include "ui/Messages.h"
#include "engine/common/Pinyin.h"
#include "engine/data/DatabaseFiles.h"
#include "engine/data/NamedQueries.h"
#include "engine/data/RowSource.h"
#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "engine/masterdata/ClassTrees.h"
#include "masterdata/GoodsChooser.h"
#include "engine/masterdata/GoodsChooserSearch.h"

using namespace qm;

namespace {

// Goods names built from a few words, so that searches find tens to
// thousands of rows, as in a real shop.
const char* const kKinds[] = {"苹果",   "香蕉",   "鸭梨", "白菜", "牛奶", "面包", "酱油", "大米",
                              "食用油", "洗发水", "牙膏", "毛巾", "电池", "插座", "铅笔", "本子"};
const char* const kBrands[] = {"金龙鱼", "海天", "蒙牛", "伊利", "南孚", "得力", "晨光", "公牛"};
const char* const kColours[] = {"红", "蓝", "白", "黑", "绿"};

void fill(db::Connection& conn, int goods) {
  std::vector<std::int64_t> classes;
  for (int c = 0; c < 12; ++c)
    classes.push_back(*masterdata::addClass(conn, masterdata::ClassTable::Goods,
                                            c < 4 ? 0 : classes[std::size_t(c % 4)],
                                            QStringLiteral("类别%1").arg(c)));
  db::inTransaction(conn, [&](db::Transaction& tx) {
    db::Statement ins = tx.prepare(QStringLiteral(
        "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPPINPAI, SPCOLOR, SPKG, SPSN, CLASSID, SPDW, "
        "SPINPRICE, SPOUTPRICE, SPNOTE, INPUTDATE, LASTDATE, OPERMAN, SPSTATE, IMCODE) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < goods; ++i) {
      const QString name =
          QStringLiteral("%1%2 %3号")
              .arg(QString::fromUtf8(kBrands[i % 8]), QString::fromUtf8(kKinds[(i / 8) % 16]))
              .arg(i % 997);
      ins.bind(0, QStringLiteral("S%1").arg(i + 1, 5, 10, QLatin1Char('0')))
          .bind(1, name)
          .bind(2, QString::fromUtf8(kBrands[i % 8]))
          .bind(3, QString::fromUtf8(kColours[i % 5]))
          .bind(4, QStringLiteral("%1g").arg(100 * (1 + i % 20)))
          .bind(5, QStringLiteral("69%1").arg(10000000000LL + i * 7919LL % 9000000000LL))
          .bind(6, classes[std::size_t(i % 12)])
          .bind(7, QStringLiteral("箱"))
          .bind(8, Money::fromRaw(100000 + (i % 500) * 100))
          .bind(9, Money::fromRaw(150000 + (i % 500) * 100))
          .bind(10, i % 50 == 0 ? QStringLiteral("促销") : QString())
          .bind(11, QStringLiteral("2024-01-01 08:00:00"))
          .bind(12, QStringLiteral("2024-01-01 08:00:00"))
          .bind(13, QStringLiteral("admin"))
          .bind(14, i % 10 != 0)  // one in ten stopped
          .bind(15, PinyinInitials(name))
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
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const int goods = argc > 1 ? std::max(1000, atoi(argv[1])) : 50000;
  const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 7;

  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  db::initEnvironment(dir.filePath(QStringLiteral("lock")));
  const QString appDir = dir.path() + QLatin1Char('/');
  QDir(appDir).mkpath(QStringLiteral("data"));
  QDir(appDir).mkpath(QStringLiteral("GridDB"));
  const QString path = appDir + QStringLiteral("data/bench.FDB");
  data::createTemplate(path);
  db::ConnectParams p;
  p.database = path;
  {
    auto conn = db::Connection::attach(p);
    QElapsedTimer t;
    t.start();
    fill(*conn, goods);
    std::printf("filled %d goods in %.0f ms\n", goods, double(t.elapsed()));
  }
  auto dm = data::Tdm::adopt(appDir, ConnectionMode::Local, QStringLiteral("bench"),
                             db::Connection::attach(p));

  ui::TfrmSelectSp chooser(*dm);
  chooser.prepare(QStringLiteral("XS"));
  chooser.resize(1000, 600);
  chooser.show();
  QCoreApplication::processEvents();

  // Search texts: pinyin initials, a barcode, a name, a brand, a rare code.
  const QStringList texts = {QStringLiteral("pg"),      QStringLiteral("jlypg"),
                             QStringLiteral("6910000"), QStringLiteral("牛奶"),
                             QStringLiteral("南孚"),    QStringLiteral("S04322")};
  std::vector<double> allUi, allBare;
  std::printf("%-10s %8s %12s %12s %7s\n", "search", "rows", "chooser ms", "bare ms", "ratio");
  for (const QString& text : texts) {
    const data::QueryText q =
        data::buildQuery(masterdata::kGoodsChooserQuery, masterdata::goodsChooserSearch(text));
    std::vector<double> ui, bare;
    qint64 rows = 0;
    for (int r = 0; r < runs; ++r) {
      QElapsedTimer t;
      // The chooser: Enter in the search box until the grid has painted.
      chooser.edtSearch()->setText(text);
      t.start();
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QCoreApplication::sendEvent(chooser.edtSearch(), &enter);
      chooser.gdGrid()->viewport()->repaint();
      QCoreApplication::processEvents();
      ui.push_back(double(t.nsecsElapsed()) / 1e6);
      rows = chooser.rowCount();

      // The same statement, bare.
      t.restart();
      {
        data::RowSource src(dm->fdCon(), q);
        rows = std::max<qint64>(rows, static_cast<qint64>(src.fetchAll().size()));
      }
      bare.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double u = median(ui), b = median(bare);
    allUi.push_back(u);
    allBare.push_back(b);
    std::printf("%-10s %8lld %12.2f %12.2f %7.2f\n", qPrintable(text), static_cast<long long>(rows),
                u, b, u / b);
  }
  double su = 0, sb = 0;
  for (double v : allUi) su += v;
  for (double v : allBare) sb += v;
  std::printf("all searches: chooser %.2f ms, bare %.2f ms, ratio %.2f (goal <= 1.5)\n", su, sb,
              su / sb);
  return 0;
}
