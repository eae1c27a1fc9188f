// Stock posting of the eight bill kinds: what an audit does to STOCKINFO,
// and that the un-audit gives back exactly the stock before it.

#include <QtTest>

#include "engine/bills/BillChecks.h"
#include "engine/bills/BillService.h"
#include "engine/bills/StockPosting.h"
#include "engine/db/Database.h"
#include "support/DataFixtures.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::bills;

// Tests how auditing each of the eight bill kinds changes the STOCKINFO row of a goods item in a
// warehouse, and that un-auditing restores the stock exactly. The helpers in the anonymous
// namespace build one-goods bill lines and whole bills, read stock levels inside a transaction,
// and set up a fresh account set with goods, two warehouses and a customer. Each test makes its
// own Fixture, seeds stock rows, saves and audits a bill, then compares quantity and price. Most
// tests also un-audit and check the starting stock again. The last test calls the posting rule
// applyPosting directly, with no database.
Q_DECLARE_METATYPE(qm::bills::BillKind)

namespace {

// Parses a Latin-1 literal into Money so the table values and expectations stay short.
Money m(const char* text) { return Money::fromText(QString::fromLatin1(text)); }

// Shared context for saving and auditing: an operator name and default-constructed number formats.
// averagingCases swaps in four-place formats only for saving.
const BillContext kCtx{QStringLiteral("管理员"), NumberFormats{}};

// One filled line of goods G1 ("螺丝") with price, quantity and discount; the
// amount as the form computes it unless `amount` is given (typed).
BillLine line(const char* price, const char* qty, const char* jk = "1",
              const char* amount = nullptr) {
  // Price, quantity and discount are always set. spMoney stays unset unless an amount is passed,
  // so recalcBill derives it.
  BillLine l;
  l.spCode = QStringLiteral("G1");
  l.spName = QStringLiteral("螺丝");
  l.spDw = QStringLiteral("个");
  l.spPrice = m(price);
  l.spQty = m(qty);
  l.jk = m(jk);
  if (amount) l.spMoney = m(amount);
  return l;
}

// For a transfer (DB), ck is the receiving warehouse (INCK) and other is the issuing one (OUTCK).
// Every other kind posts to ck alone.
Bill bill(BillKind kind, std::vector<BillLine> lines, const QString& ck = "甲仓",
          const QString& other = "乙仓") {
  Bill b;
  b.header.kind = kind;
  b.header.billMan = QStringLiteral("张三");
  b.header.cusCode = QStringLiteral("C1");
  b.header.cusName = QStringLiteral("客户一");
  b.header.inOutType = QStringLiteral("其它");
  if (kind == BillKind::DB) {
    b.header.inCk = ck;
    b.header.outCk = other;
  } else {
    b.header.ckName = ck;
  }
  int sh = 0;
  for (BillLine& l : lines) {
    l.sh = ++sh;
    // The caller writes a stocktake line as line(book, counted). The values are moved into
    // spSysQty and spPdQty, and price, quantity and discount are cleared.
    if (kind == BillKind::PD) {
      // A stocktake line: book quantity in the price, counted in the quantity.
      l.spSysQty = l.spPrice;
      l.spPdQty = l.spQty;
      l.spPrice.reset();
      l.spQty.reset();
      l.jk.reset();
    }
  }
  b.lines = std::move(lines);
  // The third argument is 0 only when the bill has a single line whose amount was typed. Otherwise
  // it is -1.
  recalcBill(b, kCtx.formats, b.lines.size() == 1 && b.lines[0].spMoney ? 0 : -1);
  return b;
}

// Reads the level inside its own transaction, so each call sees what the audit or un-audit
// committed.
StockLevel stock(db::Connection& conn, const QString& ck, const QString& sp = "G1") {
  return db::inTransaction(conn, [&](db::Transaction& tx) { return readStock(tx, ck, sp); });
}

// True only when exactly one row exists for the warehouse and goods, so a duplicate row would also
// fail.
bool hasStockRow(db::Connection& conn, const QString& ck, const QString& sp = "G1") {
  return test::countRows(conn, "SELECT COUNT(*) FROM STOCKINFO WHERE CKNAME = ? AND SPCODE = ?",
                         {ck, sp}) == 1;
}

// Every test builds its own Fixture, so no stock carries over between tests. G1 and G2 get no
// stock rows here; tests add those with addStockAt.
struct Fixture {
  test::TestAccountSet set;
  Fixture() {
    test::addPricedGoods(set.conn(), "G1", "螺丝", "8", "12");
    test::addPricedGoods(set.conn(), "G2", "螺母", "1", "2");
    test::addWarehouse(set.conn(), "甲仓");
    test::addWarehouse(set.conn(), "乙仓");
    test::addCustomer(set.conn(), "C1", "客户一");
  }
  // Returns the new bill's code only when the audit succeeds. Otherwise it logs the audit message
  // and returns an empty string, which callers check with isEmpty.
  QString saveAndAudit(Bill b) {
    const QString code = SaveNewBill(set.conn(), b, kCtx);
    const AuditResult r = AuditBill(set.conn(), b.header.kind, code, kCtx);
    if (!r.ok()) qWarning() << r.message;
    return r.ok() ? code : QString();
  }
};

}  // namespace

// Qt test object. Each private slot is a test, and each slot ending in _data supplies rows for the
// slot of the same name without the suffix.
class TestStockPosting : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { test::prepareProcess(); }

  // Every kind over the same start: 甲仓 holds 20 at 8.00, 乙仓 6 at 10.00;
  // one line of 10 priced 14.00 (amount 140.00); the stocktake counts 17
  // against a book quantity of 20.
  void postingTable_data() {
    // qtyA/priceA are the expected level of 甲仓 after the audit, and qtyB/priceB that of 乙仓.
    QTest::addColumn<BillKind>("kind");
    QTest::addColumn<QString>("qtyA");
    QTest::addColumn<QString>("priceA");
    QTest::addColumn<QString>("qtyB");
    QTest::addColumn<QString>("priceB");
    // Sales carry no cost: 20 − 10 = 10, and the price stays 8.
    QTest::newRow("XS out, no cost") << BillKind::XS << "10"
                                     << "8"
                                     << "6"
                                     << "10";
    QTest::newRow("XT in, no cost") << BillKind::XT << "30"
                                    << "8"
                                    << "6"
                                    << "10";
    // (20 × 8 + 140) ÷ 30 = 300 ÷ 30 = 10.
    QTest::newRow("JH in, averaged") << BillKind::JH << "30"
                                     << "10"
                                     << "6"
                                     << "10";
    // (20 × 8 − 140) ÷ 10 = 20 ÷ 10 = 2.
    QTest::newRow("TH out, averaged") << BillKind::TH << "10"
                                      << "2"
                                      << "6"
                                      << "10";
    QTest::newRow("RK in, averaged") << BillKind::RK << "30"
                                     << "10"
                                     << "6"
                                     << "10";
    QTest::newRow("CK out, no cost") << BillKind::CK << "10"
                                     << "8"
                                     << "6"
                                     << "10";
    // Into 甲仓 (averaged), out of 乙仓 below zero at unchanged cost.
    QTest::newRow("DB in to INCK, out of OUTCK") << BillKind::DB << "30"
                                                 << "10"
                                                 << "-4"
                                                 << "10";
    // The counted 17 replaces the book 20, and the price stays 8. 乙仓 is untouched.
    QTest::newRow("PD difference -3") << BillKind::PD << "17"
                                      << "8"
                                      << "6"
                                      << "10";
  }
  void postingTable() {
    QFETCH(BillKind, kind);
    QFETCH(QString, qtyA);
    QFETCH(QString, priceA);
    QFETCH(QString, qtyB);
    QFETCH(QString, priceB);
    Fixture f;
    db::Connection& c = f.set.conn();
    // Both warehouses are stocked for every row, so rows that post to one warehouse also prove the
    // other is unchanged.
    test::addStockAt(c, "甲仓", "G1", "20", "8");
    test::addStockAt(c, "乙仓", "G1", "6", "10");
    const StockLevel startA = stock(c, "甲仓"), startB = stock(c, "乙仓");

    // The stocktake line is book 20 and counted 17. All other kinds use 10 at 14.00, so the amount
    // is 140.00.
    Bill b = kind == BillKind::PD ? bill(kind, {line("20", "17")})
                                  : bill(kind, {line("14", "10")}, "甲仓", "乙仓");
    const QString code = f.saveAndAudit(b);
    QVERIFY(!code.isEmpty());
    QCOMPARE(stock(c, "甲仓"), (StockLevel{Money::fromText(qtyA), Money::fromText(priceA)}));
    QCOMPARE(stock(c, "乙仓"), (StockLevel{Money::fromText(qtyB), Money::fromText(priceB)}));

    // The un-audit must give back the exact starting levels in both warehouses, including 乙仓 after
    // the transfer took it below zero.
    const AuditResult r = UnauditBill(c, kind, code, kCtx);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(stock(c, "甲仓"), startA);
    QCOMPARE(stock(c, "乙仓"), startB);
  }

  // The moving average of a purchase: 10 at 8.00 and 10 more for 100.00
  // give 20 at 9.00; the un-audit gives back 10 at 8.00.
  void movingAverageAndBack() {
    Fixture f;
    db::Connection& c = f.set.conn();
    test::addStockAt(c, "甲仓", "G1", "10", "8");
    const QString code = f.saveAndAudit(bill(BillKind::JH, {line("10", "10")}));
    // (10 × 8 + 100) ÷ 20 = 9.
    QCOMPARE(stock(c, "甲仓"), (StockLevel{m("20"), m("9")}));
    QVERIFY(UnauditBill(c, BillKind::JH, code, kCtx).ok());
    QCOMPARE(stock(c, "甲仓"), (StockLevel{m("10"), m("8")}));
  }

  // Further cases of the rule, each from a given stock (empty: no row).
  void averagingCases_data() {
    QTest::addColumn<BillKind>("kind");
    // An empty startQty means no STOCKINFO row is seeded. A "0" means a row with zero quantity and
    // the given price. qty1 and price1 are the expected result.
    QTest::addColumn<QString>("startQty");
    QTest::addColumn<QString>("startPrice");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("jk");
    QTest::addColumn<QString>("qty1");
    QTest::addColumn<QString>("price1");
    // Into an empty stock the average is the discounted price, not the price.
    QTest::newRow("JH into no row takes JKPRICE") << BillKind::JH << ""
                                                  << ""
                                                  << "10"
                                                  << "5"
                                                  << "0.8"
                                                  << "5"
                                                  << "8";
    // The zero-quantity row's price 3 is discarded. The zero start works like no row.
    QTest::newRow("JH into zero stock takes JKPRICE") << BillKind::JH << "0"
                                                      << "3"
                                                      << "10"
                                                      << "5"
                                                      << "0.8"
                                                      << "5"
                                                      << "8";
    QTest::newRow("RK into zero stock takes SPPRICE") << BillKind::RK << "0"
                                                      << "3"
                                                      << "7.5"
                                                      << "4"
                                                      << "1"
                                                      << "4"
                                                      << "7.5";
    // 10 at 9.00, return 5 for 40.00: (90 − 40) ÷ 5.
    QTest::newRow("TH part") << BillKind::TH << "10"
                             << "9"
                             << "8"
                             << "5"
                             << "1"
                             << "5"
                             << "10";
    // Returning everything leaves the average as it was.
    QTest::newRow("TH all") << BillKind::TH << "10"
                            << "9"
                            << "9"
                            << "10"
                            << "1"
                            << "0"
                            << "9";
    // The first sale of goods never stocked creates the row with −q.
    QTest::newRow("XS first posting") << BillKind::XS << ""
                                      << ""
                                      << "12"
                                      << "3"
                                      << "1"
                                      << "-3"
                                      << "0";
    // 2 − 3 = −1. The sale carries no cost, so the price 8 is kept.
    QTest::newRow("XS below zero") << BillKind::XS << "2"
                                   << "8"
                                   << "12"
                                   << "3"
                                   << "1"
                                   << "-1"
                                   << "8";
    // Rounded to four places: (10 × 8 + 10) ÷ 13 = 6.923076…
    QTest::newRow("JH rounds to 4 places") << BillKind::JH << "10"
                                           << "8"
                                           << "3.3333"
                                           << "3"
                                           << "1"
                                           << "13"
                                           << "6.9231";
  }
  void averagingCases() {
    QFETCH(BillKind, kind);
    QFETCH(QString, startQty);
    QFETCH(QString, startPrice);
    QFETCH(QString, price);
    QFETCH(QString, qty);
    QFETCH(QString, jk);
    QFETCH(QString, qty1);
    QFETCH(QString, price1);
    Fixture f;
    db::Connection& c = f.set.conn();
    // Only nonempty quantities seed a row, which is how the "no row" cases start empty.
    if (!startQty.isEmpty()) test::addStockAt(c, "甲仓", "G1", startQty, startPrice);
    NumberFormats four;
    // Four-place price and amount formats, so 3.3333 and the rounded average 6.9231 are not cut to
    // the default places.
    four.price = four.money = QStringLiteral("0.0000");
    Bill b = bill(kind, {line(price.toLatin1().constData(), qty.toLatin1().constData(),
                              jk.toLatin1().constData())});
    // bill() already recalculated with kCtx's default formats. This recalculation redoes the
    // amounts at four places before saving.
    recalcBill(b, four);
    const QString code = SaveNewBill(c, b, BillContext{kCtx.operatorName, four});
    QVERIFY(AuditBill(c, kind, code, kCtx).ok());
    // The row must exist after the audit even when none was seeded, so the first posting creates
    // it.
    QVERIFY(hasStockRow(c, "甲仓"));
    QCOMPARE(stock(c, "甲仓"), (StockLevel{Money::fromText(qty1), Money::fromText(price1)}));
  }

  // The stock row made by the first posting carries the goods columns.
  void firstPostingCopiesTheGoods() {
    Fixture f;
    db::Connection& c = f.set.conn();
    BillLine l = line("12", "3");
    // These goods columns are set only on the bill line, so finding them on the stock row shows
    // they were copied from the line.
    l.spKg = "M6";
    l.spSn = "690123";
    l.spPinPai = "牌子";
    l.spColor = "黑";
    f.saveAndAudit(bill(BillKind::XS, {l}));
    // A plain transaction used only to read the new row back.
    db::Transaction tx(c);
    auto st = tx.prepare(
        "SELECT SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPQTY FROM STOCKINFO WHERE "
        "CKNAME = '甲仓' AND SPCODE = 'G1'");
    st.execute();
    QVERIFY(st.next());
    QCOMPARE(st.text(0), QString("螺丝"));
    QCOMPARE(st.text(1), QString("M6"));
    QCOMPARE(st.text(2), QString("个"));
    QCOMPARE(st.text(3), QString("690123"));
    QCOMPARE(st.text(4), QString("牌子"));
    QCOMPARE(st.text(5), QString("黑"));
    // The first posting of a sale of 3 leaves the row at −3.
    QCOMPARE(st.money(6), m("-3"));
  }

  // Transfer of 4 units priced 5.00 into a warehouse holding 6 at 10.00: 10
  // at 8.00 there; the issuing warehouse loses 4 at unchanged cost.
  void transferAveragesAtTheReceivingWarehouse() {
    Fixture f;
    db::Connection& c = f.set.conn();
    test::addStockAt(c, "甲仓", "G1", "6", "10");
    test::addStockAt(c, "乙仓", "G1", "9", "3");
    f.saveAndAudit(bill(BillKind::DB, {line("5", "4")}, "甲仓", "乙仓"));
    // (6 × 10 + 4 × 5) ÷ 10 = 8 in the receiving warehouse.
    QCOMPARE(stock(c, "甲仓"), (StockLevel{m("10"), m("8")}));
    // The issuing warehouse drops 9 − 4 = 5 and keeps its cost 3.
    QCOMPARE(stock(c, "乙仓"), (StockLevel{m("5"), m("3")}));
  }

  // Two lines of the same goods post one after the other on one row; lines
  // of other goods do not disturb them.
  void linesOfOneBillPostInTurn() {
    Fixture f;
    db::Connection& c = f.set.conn();
    test::addStockAt(c, "甲仓", "G1", "10", "8");
    // A G2 line of 7 at 1 placed between the two G1 lines.
    BillLine other = line("1", "7");
    other.spCode = "G2";
    other.spName = "螺母";
    // 10 at 8 + 10 for 100 → 20 at 9; + 20 for 300 → 40 at 12.
    const QString code =
        f.saveAndAudit(bill(BillKind::JH, {line("10", "10"), other, line("15", "20")}));
    QCOMPARE(stock(c, "甲仓"), (StockLevel{m("40"), m("12")}));
    // G2 had no row, so its first purchase creates one at the line price.
    QCOMPARE(stock(c, "甲仓", "G2"), (StockLevel{m("7"), m("1")}));
    QVERIFY(UnauditBill(c, BillKind::JH, code, kCtx).ok());
    QCOMPARE(stock(c, "甲仓"), (StockLevel{m("10"), m("8")}));
    // The un-audit empties the G2 row but leaves it in place with its price.
    QCOMPARE(stock(c, "甲仓", "G2"), (StockLevel{m("0"), m("1")}));
  }

  // A bill of more goods than one read of many rows takes: the checks, the
  // stock question and the postings still see every line. 300 goods, the
  // even ones stocked (2 at 5.00) and the others new to the warehouse; the
  // goods of line 1 again on the last line; line 5's goods stopped, line
  // 290's goods unknown.
  void aBillOfManyGoods() {
    Fixture f;
    db::Connection& c = f.set.conn();
    // Codes are zero-padded to three digits: M001 … M300.
    auto code = [](int i) { return QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')); };
    std::vector<BillLine> lines;
    for (int i = 1; i <= 300; ++i) {
      // M290 is never added, so it is unknown. The last argument is false only for M005, which
      // becomes the stopped goods.
      if (i != 290) test::addPricedGoods(c, code(i), QStringLiteral("件%1").arg(i), "1", "2", i != 5);
      // The even goods except M290 get 2 at 5.00, which is 149 rows.
      if (i % 2 == 0 && i != 290) test::addStockAt(c, "甲仓", code(i), "2", "5");
      BillLine l = line("10", "3");
      l.spCode = code(i);
      l.spName = QStringLiteral("件%1").arg(i);
      lines.push_back(l);
    }
    BillLine again = lines.front();
    again.spPrice = m("20");
    lines.push_back(again);
    Bill b = bill(BillKind::XS, lines);

    const std::vector<BillFault> faults = db::inTransaction(
        c, [&](db::Transaction& tx) { return CheckBillInput(tx, b); });
    QStringList goodsFaults;
    for (const BillFault& fault : faults)
      if (fault.field == BillField::Goods) goodsFaults << QStringLiteral("%1 %2").arg(fault.line).arg(fault.message);
    QCOMPARE(goodsFaults, (QStringList{QStringLiteral("5 商品【M005】已停用。"),
                                       QStringLiteral("290 商品【M290】不存在。")}));

    // Short: every stocked line (2 < 3); goods the warehouse has no row of are not.
    const std::vector<StockShortage> short_ =
        db::inTransaction(c, [&](db::Transaction& tx) { return stockShortages(tx, b); });
    QCOMPARE(int(short_.size()), 149);
    QCOMPARE(short_.back().line, 300);

    // A purchase of the same lines, without the unknown and stopped goods.
    std::vector<BillLine> buy;
    for (const BillLine& l : lines)
      if (l.spCode != code(290) && l.spCode != code(5)) buy.push_back(l);
    // 299 lines: the 301 lines minus M290 and M005.
    const QString jh = f.saveAndAudit(bill(BillKind::JH, buy));
    QVERIFY(!jh.isEmpty());
    QCOMPARE(stock(c, "甲仓", code(2)), (StockLevel{m("5"), m("8")}));     // 2×5 + 3×10 = 40 / 5
    QCOMPARE(stock(c, "甲仓", code(299)), (StockLevel{m("3"), m("10")}));  // new row
    // Line 1's goods twice: 3 at 10, then 3 for 60 → 6 at 15.
    QCOMPARE(stock(c, "甲仓", code(1)), (StockLevel{m("6"), m("15")}));
    // 149 seeded rows plus 149 new rows for the odd goods other than M005. G1 and G2 have none.
    QCOMPARE(test::countRows(c, "SELECT COUNT(*) FROM STOCKINFO", {}), 298);
    QVERIFY(UnauditBill(c, BillKind::JH, jh, kCtx).ok());
    QCOMPARE(stock(c, "甲仓", code(2)), (StockLevel{m("2"), m("5")}));
    // The reversal takes 60 and then 30 out of 6 at 15, reaching 3 at 10 and then 0. The emptied
    // row keeps price 10 and stays in the table.
    QCOMPARE(stock(c, "甲仓", code(1)), (StockLevel{m("0"), m("10")}));
    // After the un-audit, only the 149 seeded rows still hold their 2 each. The new rows remain at
    // 0.
    QCOMPARE(test::countRows(c, "SELECT CAST(SUM(SPQTY) AS INTEGER) FROM STOCKINFO", {}), 149 * 2);
  }

  // The pure rule, without a database.
  void applyPostingRule_data() {
    QTest::addColumn<QString>("q0");
    QTest::addColumn<QString>("p0");
    // in picks the direction. cost says whether the line's amount enters the average. q1 and p1
    // are the expected level.
    QTest::addColumn<bool>("in");
    QTest::addColumn<bool>("cost");
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("q1");
    QTest::addColumn<QString>("p1");
    QTest::newRow("in averaged") << "10"
                                 << "8" << true << true << "10"
                                 << "10"
                                 << "100"
                                 << "20"
                                 << "9";
    // (20 × 9 − 100) ÷ 10 = 8.
    QTest::newRow("out averaged") << "20"
                                  << "9" << false << true << "10"
                                  << "10"
                                  << "100"
                                  << "10"
                                  << "8";
    // From zero quantity the price is the line price 7, not 99 ÷ 3 = 33.
    QTest::newRow("in to zero takes price") << "0"
                                            << "5" << true << true << "3"
                                            << "7"
                                            << "99"
                                            << "3"
                                            << "7";
    // 4 − 4 = 0. There is nothing to divide by, so the price 5 is kept.
    QTest::newRow("out to zero keeps") << "4"
                                       << "5" << false << true << "4"
                                       << "1"
                                       << "1"
                                       << "0"
                                       << "5";
    // The average is still applied below zero: (−2 × 5 − 6) ÷ (−4) = 4.
    QTest::newRow("out from negative") << "-2"
                                       << "5" << false << true << "2"
                                       << "1"
                                       << "6"
                                       << "-4"
                                       << "4";
    // Without cost only the quantity moves: 4 + 4 = 8, and the price stays 5 whatever price and
    // amount say.
    QTest::newRow("no cost keeps") << "4"
                                   << "5" << true << false << "4"
                                   << "100"
                                   << "1000"
                                   << "8"
                                   << "5";
  }
  void applyPostingRule() {
    QFETCH(QString, q0);
    QFETCH(QString, p0);
    QFETCH(bool, in);
    QFETCH(bool, cost);
    QFETCH(QString, q);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    QFETCH(QString, q1);
    QFETCH(QString, p1);
    StockPostingLine p;
    p.direction = in ? StockDirection::In : StockDirection::Out;
    p.carriesCost = cost;
    p.qty = Money::fromText(q);
    p.price = Money::fromText(price);
    p.amount = Money::fromText(amount);
    // The starting level is {q0, p0}, and only the returned level is checked.
    const StockLevel after = applyPosting({Money::fromText(q0), Money::fromText(p0)}, p);
    QCOMPARE(after.qty, Money::fromText(q1));
    QCOMPARE(after.price, Money::fromText(p1));
  }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestStockPosting)
#include "tst_stockposting.moc"
