// Audits from two operators at once, through a real Firebird server on the
// loopback interface: no posting is lost or applied twice.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/bills/BillService.h"
#include "engine/bills/StockPosting.h"
#include "engine/db/Database.h"
#include "support/FbTestServer.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::bills;

namespace {

const BillContext kCtx{QStringLiteral("管理员"), NumberFormats{}};
constexpr int kGoods = 5;
constexpr int kBillsEach = 200;
const Money kOpeningQty = Money::fromInt(10000);

QString goodsCode(int i) { return QStringLiteral("G%1").arg(i); }

// Both threads meet here before each step of a race.
class Barrier {
 public:
  explicit Barrier(int parties) : parties_(parties) {}
  void arriveAndWait() {
    std::unique_lock<std::mutex> lock(m_);
    const int gen = generation_;
    if (++waiting_ == parties_) {
      waiting_ = 0;
      ++generation_;
      cv_.notify_all();
    } else {
      cv_.wait(lock, [&] { return gen != generation_; });
    }
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int parties_, waiting_ = 0, generation_ = 0;
};

}  // namespace

class TestConcurrentAudit : public QObject {
  Q_OBJECT

  test::FbTestServer server_;
  QString file_;
  std::unique_ptr<db::Connection> a_, b_;

  std::unique_ptr<db::Connection> attach() { return db::Connection::attach(server_.params(file_)); }

  // A bill of kind JH (purchase at 10.00) or XS (sale) over two goods.
  QString saveBill(db::Connection& conn, BillKind kind, int n) {
    Bill b;
    b.header.kind = kind;
    b.header.billMan = QStringLiteral("张三");
    b.header.ckName = QStringLiteral("总仓");
    for (int j = 0; j < 2; ++j) {
      BillLine l;
      l.sh = j + 1;
      l.spCode = goodsCode((n + j) % kGoods);
      l.spName = QStringLiteral("货品");
      l.spPrice = Money::fromInt(10);
      l.spQty = Money::fromInt(1 + (n + j) % 4);
      l.jk = Money::fromInt(1);
      b.lines.push_back(l);
    }
    recalcBill(b, kCtx.formats);
    return SaveNewBill(conn, b, kCtx);
  }

  std::vector<StockRow> stockRows() {
    return db::inTransaction(*a_, [&](db::Transaction& tx) { return readStockRows(tx); });
  }

 private slots:
  void initTestCase() {
    test::prepareProcess();
    QString why;
    if (!server_.start(&why)) QSKIP(qPrintable("no Firebird server for the test: " + why));
    file_ = QStringLiteral("concurrent.fdb");
    const QString path = server_.dataDir() + "/" + file_;
    QVERIFY(QFile::copy(test::templatePath(), path));
    QFile::setPermissions(
        path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    if (const passwd* fb = ::getpwnam("firebird"); fb && ::geteuid() == 0)
      QCOMPARE(::chown(QFile::encodeName(path).constData(), fb->pw_uid, fb->pw_gid), 0);
    a_ = attach();
    b_ = attach();
    db::inTransaction(*a_, [&](db::Transaction& tx) {
      tx.exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('总仓', TRUE)");
      for (int i = 0; i < kGoods; ++i) {
        tx.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES (?, '货品', TRUE)",
                {goodsCode(i)});
        // An opening stock larger than all the sales: the quantity never
        // reaches zero, so the average stays that of the purchases in any order.
        tx.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) "
                "VALUES ('总仓', ?, '货品', ?, ?)",
                {goodsCode(i), kOpeningQty, Money::fromInt(10)});
      }
    });
  }

  void cleanupTestCase() {
    a_.reset();
    b_.reset();
    server_.stop();
  }

  // Each attachment audits 200 bills of its own over the same five goods;
  // the stock ends as the sum of all postings.
  void auditsOverTheSameGoodsAddUp() {
    std::vector<QString> codesA, codesB;
    std::map<QString, Money> expected;
    for (int i = 0; i < kGoods; ++i) expected[goodsCode(i)] = kOpeningQty;
    for (int n = 0; n < 2 * kBillsEach; ++n) {
      const BillKind kind = n % 3 == 0 ? BillKind::XS : BillKind::JH;
      const QString code = saveBill(n % 2 ? *b_ : *a_, kind, n);
      (n % 2 ? codesB : codesA).push_back(code);
      for (int j = 0; j < 2; ++j) {
        const Money q = Money::fromInt(1 + (n + j) % 4);
        Money& e = expected[goodsCode((n + j) % kGoods)];
        e = kind == BillKind::XS ? e - q : e + q;
      }
    }
    const QString codePrefix = QStringLiteral("XS.");
    auto run = [&](db::Connection* conn, const std::vector<QString>* codes, int* failures) {
      for (const QString& code : *codes) {
        try {
          const BillKind kind = code.startsWith(codePrefix) ? BillKind::XS : BillKind::JH;
          if (!AuditBill(*conn, kind, code, kCtx).ok()) ++*failures;
        } catch (const std::exception& e) {
          qWarning() << e.what();
          ++*failures;
        }
      }
    };
    int failA = 0, failB = 0;
    std::thread ta(run, a_.get(), &codesA, &failA);
    std::thread tb(run, b_.get(), &codesB, &failB);
    ta.join();
    tb.join();
    QCOMPARE(failA, 0);
    QCOMPARE(failB, 0);
    const auto rows = stockRows();
    QCOMPARE(rows.size(), size_t(kGoods));
    for (const StockRow& r : rows) {
      QCOMPARE(r.qty, expected[r.spCode]);
      // The opening stock and every purchase were at 10.00, and the stock
      // never ran out, so the average is 10.00 whatever the order.
      QCOMPARE(r.price, Money::fromInt(10));
    }
  }

  // The same bill audited from both attachments at the same moment posts
  // once; the other attempt is told that it is already audited.
  void sameBillAuditedFromTwoAttachmentsPostsOnce() {
    const auto before = stockRows();
    constexpr int kRaces = 20;
    std::vector<QString> codes;
    for (int n = 0; n < kRaces; ++n) codes.push_back(saveBill(*a_, BillKind::JH, 1000 + n));
    Barrier barrier(2);
    std::vector<AuditStatus> resA(kRaces), resB(kRaces);
    auto run = [&](db::Connection* conn, std::vector<AuditStatus>* out) {
      for (int i = 0; i < kRaces; ++i) {
        barrier.arriveAndWait();
        try {
          (*out)[static_cast<size_t>(i)] = AuditBill(*conn, BillKind::JH, codes[i], kCtx).status;
        } catch (const std::exception& e) {
          qWarning() << e.what();
          (*out)[static_cast<size_t>(i)] = AuditStatus::NotFound;
        }
      }
    };
    std::thread ta(run, a_.get(), &resA);
    std::thread tb(run, b_.get(), &resB);
    ta.join();
    tb.join();
    std::map<QString, Money> added;
    for (int n = 0; n < kRaces; ++n) {
      const bool oneDone = (resA[n] == AuditStatus::Done) != (resB[n] == AuditStatus::Done);
      QVERIFY2(oneDone, qPrintable(codes[n]));
      QVERIFY(resA[n] == AuditStatus::AlreadyAudited || resB[n] == AuditStatus::AlreadyAudited);
      for (int j = 0; j < 2; ++j)
        added[goodsCode((1000 + n + j) % kGoods)] += Money::fromInt(1 + (1000 + n + j) % 4);
    }
    const auto after = stockRows();
    QCOMPARE(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
      QCOMPARE(after[i].qty, before[i].qty + added[after[i].spCode]);
  }
};

QTEST_GUILESS_MAIN(TestConcurrentAudit)
#include "tst_concurrent_audit.moc"
