// Receipts audited from two attachments at once, through a real Firebird
// server on the loopback interface: every receipt is counted exactly once
// in the settled amounts, the account and the prepayment balance, and no
// update is lost.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "engine/db/Database.h"
#include "engine/finance/MoneyBillService.h"
#include "engine/finance/MoneyPosting.h"
#include "support/FbTestServer.h"
#include "support/MoneyFixtures.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::finance;

namespace {

// Context handed to every save and audit call in this file; only its operator name is set, with
// default number formats.
const bills::BillContext kCtx{QStringLiteral("管理员"), bills::NumberFormats{}};
// Receipt lines are spread over eight sales bills and three returns, so many receipts hit the same
// business bill and contend for the same rows when audited together.
constexpr int kSales = 8;
constexpr int kReturns = 3;
// Each attachment saves and then audits 80 receipts of its own, 160 in all.
constexpr int kReceiptsEach = 80;
constexpr int kRaces = 20;
// Starting balance of unit C1, large enough that receipts settled from the prepayment balance
// (every fourth) can be taken from it; verifyTotals expects the start minus every such receipt's
// total.
const QString kStartBalance = QStringLiteral("1000000");

// Sales codes are "XS.0" to "XS.7" and return codes "XT.0" to "XT.2"; the "XT" prefix is what
// Expected::add tests to choose the sign of a line.
QString salesCode(int i) { return QStringLiteral("XS.%1").arg(i); }
QString returnCode(int i) { return QStringLiteral("XT.%1").arg(i); }

// Reusable rendezvous for a fixed number of threads. Each arrival notes the current generation.
// The last one resets the count, moves the generation on and wakes the rest, so the same object
// serves every round of both races.
class Barrier {
 public:
  explicit Barrier(int parties) : parties_(parties) {}
  void arriveAndWait() {
    std::unique_lock<std::mutex> lock(m_);
    const int gen = generation_;
    // With two parties the first arrival raises waiting_ to 1 and waits; the second raises it to
    // 2, resets it to 0 and bumps the generation, releasing the first.
    if (++waiting_ == parties_) {
      waiting_ = 0;
      ++generation_;
      cv_.notify_all();
    } else {
      // Waiting on a changed generation, not on the count, keeps a spurious wakeup from releasing
      // a thread early; the count is already back to 0 once the round is over.
      cv_.wait(lock, [&] { return gen != generation_; });
    }
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  // generation_ only grows; a waiter compares it with the value it saw on arrival, never with a
  // fixed number.
  int parties_, waiting_ = 0, generation_ = 0;
};

// What a set of audited receipts must have moved.
struct Expected {
  // Keys are business bill codes; a code first touched through operator[] starts from a default
  // Money, which this file treats as zero.
  std::map<QString, Money> settled;  // GETEDMONEY per business bill
  Money account, prepaid;

  // sign is -1 when a set of receipts is reversed by unauditing. A return line with amount -25.05
  // in raw units of 2505 lowers settled[XT…] by that negative amount, so it rises by 2505 raw;
  // sales lines add their amount as it stands.
  void add(const MoneyBill& b, int sign = 1) {
    for (const MoneyBillLine& l : b.lines) {
      const Money a = *l.amount * sign;
      // Line amounts are dereferenced without a check, so every receipt built by saveReceipt must
      // carry an amount on each line.
      if (l.busBillCode.startsWith("XT"))
        settled[l.busBillCode] -= a;
      else
        settled[l.busBillCode] += a;
    }
    (b.header.ysyf ? prepaid : account) += b.header.billMoney * sign;
  }
};

}  // namespace

// Slots run in declaration order on one object, so expected_ and the database carry over from the
// first test into the second; the second test's verifyTotals checks the running totals of both.
class TestConcurrentMoney : public QObject {
  Q_OBJECT

  test::FbTestServer server_;
  QString file_;
  std::unique_ptr<db::Connection> a_, b_;
  // Running totals of every receipt audited so far, minus those unaudited; verifyTotals compares
  // the database against it.
  Expected expected_;

  // Each call opens a new attachment to the same database file on the test server.
  std::unique_ptr<db::Connection> attach() { return db::Connection::attach(server_.params(file_)); }

  // Receipt n: three lines over bills shared with many other receipts
  // (one a return), amounts that differ from receipt to receipt; every
  // fourth is settled from the prepayment balance.
  MoneyBill saveReceipt(db::Connection& conn, int n) {
    // Example for n = 5: lines on XS.5 with raw 10185, XS.0 with raw 5055 and XT.2 with raw -2505;
    // 5 % 4 is 1, so it is settled through bank B1, not from the prepayment balance.
    MoneyBill b =
        test::moneyBill(conn, MoneyBillKind::SK, "C1", "B1",
                        {{salesCode(n % kSales), Money::fromRaw(10000 + 37 * n).toString()},
                         {salesCode((n + 3) % kSales), Money::fromRaw(5000 + 11 * n).toString()},
                         {returnCode(n % kReturns), Money::fromRaw(-2500 - n).toString()}},
                        n % 4 == 0);
    // The receipt is only checked and saved here; money moves later, when it is audited.
    CheckAndSaveMoneyBill(conn, b, kCtx, false);
    return b;
  }

  // Everything is read in one transaction on a_, after both threads have joined, so the figures
  // come from a single consistent view.
  void verifyTotals() {
    db::inTransaction(*a_, [&](db::Transaction& tx) {
      for (int i = 0; i < kSales; ++i) {
        const SettledState s = readSettledState(tx, salesCode(i));
        QCOMPARE(s.getedMoney, expected_.settled[salesCode(i)]);
        // The "over" flag must hold exactly when the settled amount has reached the amount due, in
        // both directions.
        QCOMPARE(s.isOver, s.getedMoney == s.ysMoney);
      }
      for (int i = 0; i < kReturns; ++i)
        QCOMPARE(readSettledState(tx, returnCode(i)).getedMoney, expected_.settled[returnCode(i)]);
      QCOMPARE(readAccountMovements(tx, "B1"), expected_.account);
      // Receipts settled from the prepayment balance lower the unit's received figure from its
      // start; receipts through the bank show only in the account movements.
      QCOMPARE(readUnitReceived(tx, "C1"), Money::fromText(kStartBalance) - expected_.prepaid);
    });
  }

 private slots:
  // Skips the whole case when no server can be started. Otherwise it copies the template database
  // into the server's data directory and adds one customer, one bank and the business bills.
  void initTestCase() {
    test::prepareProcess();
    QString why;
    if (!server_.start(&why)) QSKIP(qPrintable("no Firebird server for the test: " + why));
    file_ = QStringLiteral("money.fdb");
    const QString path = server_.dataDir() + "/" + file_;
    QVERIFY(QFile::copy(test::templatePath(), path));
    QFile::setPermissions(
        path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    // Only when the test runs as root and a "firebird" user exists is the copy handed to that
    // user, so that the server process can open it; the chown must then succeed.
    if (const passwd* fb = ::getpwnam("firebird"); fb && ::geteuid() == 0)
      QCOMPARE(::chown(QFile::encodeName(path).constData(), fb->pw_uid, fb->pw_gid), 0);
    // Two separate attachments, each to be used by one thread only, so the audits really run side
    // by side in the server.
    a_ = attach();
    b_ = attach();
    db::inTransaction(*a_, [&](db::Transaction& tx) {
      tx.exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES ('C1', '客户', TRUE)");
    });
    // Gives C1 the starting balance and a second balance of "0"; verifyTotals reads back only the
    // first through readUnitReceived.
    test::setUnitBalances(*a_, "C1", kStartBalance, "0");
    test::addBank(*a_, "B1", "现金");
    // Every business bill is due "100000", far above what the receipts settle, so the over flag
    // stays in step with the settled amount.
    for (int i = 0; i < kSales; ++i) test::addBusinessBill(*a_, salesCode(i), "XS", "C1", "100000");
    for (int i = 0; i < kReturns; ++i)
      test::addBusinessBill(*a_, returnCode(i), "XT", "C1", "100000");
  }

  // Attachments are released before the server stops.
  void cleanupTestCase() {
    a_.reset();
    b_.reset();
    server_.stop();
  }

  // Each attachment audits receipts of its own over the same bills, the
  // same account and the same unit.
  void auditsOverTheSameBillsAddUp() {
    // Even n goes through a_ and odd n through b_, and the codes are split the same way, so each
    // thread audits exactly the receipts its own attachment saved.
    std::vector<QString> codesA, codesB;
    for (int n = 0; n < 2 * kReceiptsEach; ++n) {
      const MoneyBill b = saveReceipt(n % 2 ? *b_ : *a_, n);
      (n % 2 ? codesB : codesA).push_back(b.header.billCode);
      expected_.add(b);
    }
    // A refused audit and an exception both count as a failure; catching the exception keeps one
    // bad audit from ending the thread and skipping the rest of its list.
    auto run = [&](db::Connection* conn, const std::vector<QString>* codes, int* failures) {
      for (const QString& code : *codes) {
        try {
          if (!AuditMoneyBill(*conn, MoneyBillKind::SK, code, kCtx).ok()) ++*failures;
        } catch (const std::exception& e) {
          qWarning() << e.what();
          ++*failures;
        }
      }
    };
    int failA = 0, failB = 0;
    // The threads share no data but the database: each gets its own attachment, code list and
    // failure counter.
    std::thread ta(run, a_.get(), &codesA, &failA);
    std::thread tb(run, b_.get(), &codesB, &failB);
    ta.join();
    tb.join();
    QCOMPARE(failA, 0);
    QCOMPARE(failB, 0);
    // Runs only after both joins, so no audit is still in flight when the totals are read.
    verifyTotals();
  }

  // The same receipt audited from both attachments at the same moment
  // moves its money once, and so does its reversal.
  void sameReceiptFromTwoAttachmentsMovesOnce() {
    std::vector<MoneyBill> bills;
    // Receipts 1000 to 1019, all saved through a_, give amounts unlike those of the first test.
    for (int n = 0; n < kRaces; ++n) bills.push_back(saveReceipt(*a_, 1000 + n));
    // Both threads meet before each receipt, so the two attempts on one receipt start together
    // instead of one thread running far ahead.
    Barrier barrier(2);
    using bills::AuditStatus;
    // audit selects auditing or unauditing; the same receipts and the same barrier serve both
    // rounds.
    auto race = [&](bool audit) {
      std::vector<AuditStatus> resA(kRaces), resB(kRaces);
      auto run = [&](db::Connection* conn, std::vector<AuditStatus>* out) {
        for (int i = 0; i < kRaces; ++i) {
          // Both threads walk the same list in the same order, so each meeting pairs two attempts
          // on the same receipt.
          barrier.arriveAndWait();
          const QString& code = bills[static_cast<size_t>(i)].header.billCode;
          try {
            (*out)[static_cast<size_t>(i)] =
                (audit ? AuditMoneyBill(*conn, MoneyBillKind::SK, code, kCtx)
                       : UnauditMoneyBill(*conn, MoneyBillKind::SK, code, kCtx))
                    .status;
          } catch (const std::exception& e) {
            // An exception is stored as NotFound, which is neither Done nor the "already" status,
            // so the checks below fail for that receipt.
            qWarning() << e.what();
            (*out)[static_cast<size_t>(i)] = AuditStatus::NotFound;
          }
        }
      };
      std::thread ta(run, a_.get(), &resA);
      std::thread tb(run, b_.get(), &resB);
      ta.join();
      tb.join();
      const AuditStatus already =
          audit ? AuditStatus::AlreadyAudited : AuditStatus::AlreadyUnaudited;
      for (int i = 0; i < kRaces; ++i) {
        // Exactly one side reports Done: both Done would mean the money moved twice, neither that
        // it never moved.
        const bool oneDone = (resA[i] == AuditStatus::Done) != (resB[i] == AuditStatus::Done);
        QVERIFY2(oneDone, qPrintable(bills[static_cast<size_t>(i)].header.billCode));
        // The losing side must report the bill as already in the wanted state, not some other
        // error.
        QVERIFY(resA[i] == already || resB[i] == already);
      }
    };
    // After the audit race the receipts count once in the expected totals; after the unaudit race
    // they are taken out again with sign -1, so the final check expects the totals left by the
    // first test.
    race(true);
    for (const MoneyBill& b : bills) expected_.add(b);
    verifyTotals();
    race(false);
    for (const MoneyBill& b : bills) expected_.add(b, -1);
    verifyTotals();
  }
};

QTEST_GUILESS_MAIN(TestConcurrentMoney)
#include "tst_concurrent_money.moc"
