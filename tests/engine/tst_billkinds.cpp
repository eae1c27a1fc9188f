// Every bill kind through its life as the lists and forms drive it: saved,
// edited (a line removed), audited from the list, un-audited, deleted, with
// the stock, its average cost and the audit flag read back from the account
// set after each step. And what a save must refuse: a line whose amount is
// not what its price and quantity give, and amounts beyond the range of the
// money columns.

#include <QtTest>
#include <functional>

#include "engine/bills/BillService.h"
#include "engine/bills/StockPosting.h"
#include "engine/db/Database.h"
#include "support/DataFixtures.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::bills;

Q_DECLARE_METATYPE(qm::bills::BillKind)

namespace {

Money m(const QString& text) { return Money::fromText(text); }

const BillContext kCtx{QStringLiteral("管理员"), NumberFormats{}};

// A line of `code` as the grid holds it: price and quantity typed, the
// rest computed by recalcBill. For a stocktake `price` is the book and `qty`
// the counted quantity.
BillLine goods(BillKind kind, int sh, const QString& code, const QString& price,
               const QString& qty) {
  BillLine l;
  l.sh = sh;
  l.spCode = code;
  l.spName = code == "G2" ? QStringLiteral("螺母") : QStringLiteral("螺丝");
  if (kind == BillKind::PD) {
    l.spSysQty = m(price);
    l.spPdQty = m(qty);
  } else {
    l.spPrice = m(price);
    l.spQty = m(qty);
    if (billKindInfo(kind).layout == LineLayout::Trading) l.jk = Money::fromInt(1);
  }
  return l;
}

Bill newBill(BillKind kind) {
  Bill b;
  b.header.kind = kind;
  b.header.billCode = QStringLiteral("(new)");
  b.header.dDate = QDate::currentDate();
  b.header.billMan = QStringLiteral("张三");
  if (billKindInfo(kind).partner != PartnerRule::None) {
    b.header.cusCode = QStringLiteral("C1");
    b.header.cusName = QStringLiteral("客户一");
  }
  b.header.inOutType = QStringLiteral("其它");
  if (kind == BillKind::DB) {
    b.header.inCk = QStringLiteral("甲仓");
    b.header.outCk = QStringLiteral("乙仓");
  } else {
    b.header.ckName = QStringLiteral("甲仓");
  }
  return b;
}

StockLevel stock(db::Connection& conn, const QString& ck, const QString& sp = "G1") {
  return db::inTransaction(conn, [&](db::Transaction& tx) { return readStock(tx, ck, sp); });
}

QString text(db::Connection& conn, const QString& sql, const std::vector<db::Value>& p = {}) {
  return db::inTransaction(conn,
                           [&](db::Transaction& tx) { return db::valueToText(tx.scalar(sql, p)); });
}

QString level(const StockLevel& s) { return s.qty.toString() + "@" + s.price.toString(); }

struct Fixture {
  test::TestAccountSet set;
  db::Connection& c() { return set.conn(); }
  Fixture() {
    test::addPricedGoods(c(), "G1", "螺丝", "8", "12");
    test::addPricedGoods(c(), "G2", "螺母", "1", "2");
    test::addWarehouse(c(), "甲仓");
    test::addWarehouse(c(), "乙仓");
    test::addCustomer(c(), "C1", "客户一");
  }
};

QString refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const BillRefused& r) {
    return r.message();
  }
  return QStringLiteral("(not refused)");
}

}  // namespace

class TestBillKinds : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { test::prepareProcess(); }

  // Both warehouses hold 10 of G1 at 9.00. The bill has G1 5 × 8 and G2
  // 1 × 2; the edit takes G2 away (its code blanked, as the operator does
  // in the grid) and makes G1 4 × 8 = 32. The audit from the list then
  // posts G1 only.
  void lifeOfEachKind_data() {
    QTest::addColumn<BillKind>("kind");
    QTest::addColumn<QString>("afterAudit");       // 甲仓 G1 as qty@price
    QTest::addColumn<QString>("otherAfterAudit");  // 乙仓 G1
    QTest::addColumn<bool>("moneyGuard");          // un-audit refused while money is booked
    QTest::newRow("XS sales: out, no cost") << BillKind::XS << "6@9"
                                            << "10@9" << true;
    QTest::newRow("XT sales return: in, no cost") << BillKind::XT << "14@9"
                                                  << "10@9" << true;
    // (90 + 32) / 14 = 8.714285… with JKPRICE 8 for an empty stock
    QTest::newRow("JH purchase: in, averaged") << BillKind::JH << "14@8.7143"
                                               << "10@9" << true;
    // (90 − 32) / 6
    QTest::newRow("TH purchase return: out, averaged") << BillKind::TH << "6@9.6667"
                                                       << "10@9" << true;
    QTest::newRow("RK stock-in: in, averaged") << BillKind::RK << "14@8.7143"
                                               << "10@9" << false;
    QTest::newRow("CK stock-out: out, no cost") << BillKind::CK << "6@9"
                                                << "10@9" << false;
    QTest::newRow("DB transfer: in at 甲仓 averaged, out of 乙仓") << BillKind::DB << "14@8.7143"
                                                                   << "6@9" << false;
    // counted 6 against a book of 10: −4
    QTest::newRow("PD stocktake: the difference") << BillKind::PD << "6@9"
                                                  << "10@9" << false;
  }
  void lifeOfEachKind() {
    QFETCH(BillKind, kind);
    QFETCH(QString, afterAudit);
    QFETCH(QString, otherAfterAudit);
    QFETCH(bool, moneyGuard);
    Fixture f;
    test::addStockAt(f.c(), "甲仓", "G1", "10", "9");
    test::addStockAt(f.c(), "乙仓", "G1", "10", "9");
    const BillKindInfo& info = billKindInfo(kind);
    const QString header = QString::fromLatin1(info.headerTable);
    const QString lines = QString::fromLatin1(info.lineTable);
    const QString before = "10@9";

    // ---- save: a draft, nothing posted ----
    Bill b = newBill(kind);
    const bool pd = kind == BillKind::PD;
    b.lines = {goods(kind, 1, "G1", pd ? "10" : "8", pd ? "7" : "5"),
               goods(kind, 2, "G2", pd ? "0" : "2", "1")};
    recalcBill(b, kCtx.formats);
    const QString code = SaveNewBill(f.c(), b, kCtx);
    QVERIFY(code.startsWith(billKindCode(kind) + "."));
    const QString flag = "SELECT CASE WHEN ISSH THEN 1 ELSE 0 END FROM " + header +
                         " WHERE BILLCODE = '" + code + "'";
    const QString lineList = "SELECT LIST(SPCODE || ':' || SH, ' ') FROM (SELECT SPCODE, SH FROM " +
                             lines + " WHERE BILLCODE = '" + code + "' ORDER BY SH)";
    QCOMPARE(text(f.c(), flag), QString("0"));
    QCOMPARE(text(f.c(), lineList), QString("G1:1 G2:2"));
    QCOMPARE(level(stock(f.c(), "甲仓")), before);

    // ---- edit: line 2 removed, line 1 changed ----
    Bill e = *LoadBill(f.c(), kind, code);
    QCOMPARE(e.lines.size(), size_t(2));
    e.lines[1].spCode.clear();  // the operator blanked its goods code
    if (pd)
      e.lines[0].spPdQty = m("6");
    else
      e.lines[0].spQty = m("4");
    recalcBill(e, kCtx.formats);
    SaveEditedBill(f.c(), e, kCtx);
    QCOMPARE(text(f.c(), lineList), QString("G1:1"));
    if (!pd)
      QCOMPARE(text(f.c(), "SELECT BILLMONEY FROM " + header + " WHERE BILLCODE = ?", {code}),
               QString("32"));
    QCOMPARE(level(stock(f.c(), "甲仓")), before);

    // ---- audit from the list: only the line on screen is posted ----
    QVERIFY(AuditBill(f.c(), kind, code, kCtx, AuditOrigin::ListPage).ok());
    QCOMPARE(text(f.c(), flag), QString("1"));
    QCOMPARE(level(stock(f.c(), "甲仓")), afterAudit);
    QCOMPARE(level(stock(f.c(), "乙仓")), otherAfterAudit);
    QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM STOCKINFO WHERE SPCODE = 'G2'"), 0);
    QCOMPARE(AuditBill(f.c(), kind, code, kCtx).status, AuditStatus::AlreadyAudited);
    QCOMPARE(level(stock(f.c(), "甲仓")), afterAudit);

    // ---- un-audit: refused while a receipt or payment line refers to it ----
    f.c().executeImmediate(
        "INSERT INTO SKFKBILL_2 (BILLCODE, SH, BUSBILLCODE) VALUES ('SK.1', 1, '" + code + "')");
    const AuditResult guarded = UnauditBill(f.c(), kind, code, kCtx);
    if (moneyGuard) {
      QCOMPARE(guarded.status, AuditStatus::RefusedByMoneyBill);
      QCOMPARE(guarded.message, QString::fromUtf8(info.unauditRefusedText));
      QCOMPARE(text(f.c(), flag), QString("1"));
      QCOMPARE(level(stock(f.c(), "甲仓")), afterAudit);
      f.c().executeImmediate("DELETE FROM SKFKBILL_2");
      QVERIFY(UnauditBill(f.c(), kind, code, kCtx).ok());
    } else {
      QVERIFY(guarded.ok());
      f.c().executeImmediate("DELETE FROM SKFKBILL_2");
    }
    QCOMPARE(text(f.c(), flag), QString("0"));
    QCOMPARE(level(stock(f.c(), "甲仓")), before);
    QCOMPARE(level(stock(f.c(), "乙仓")), before);
    QCOMPARE(UnauditBill(f.c(), kind, code, kCtx).status, AuditStatus::AlreadyUnaudited);

    // ---- delete: the draft and its lines go, stock untouched ----
    DeleteBill(f.c(), kind, code);
    QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM " + header), 0);
    QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM " + lines), 0);
    QCOMPARE(level(stock(f.c(), "甲仓")), before);
  }

  // A stored line removed from the screen goes with the save, in the save's
  // transaction: when the save fails, the line is still there.
  void removedLineGoesOnlyWithTheSave() {
    Fixture f;
    Bill b = newBill(BillKind::XS);
    b.lines = {goods(BillKind::XS, 1, "G1", "10", "1"), goods(BillKind::XS, 2, "G2", "5", "1"),
               goods(BillKind::XS, 3, "G2", "5", "2")};
    recalcBill(b, kCtx.formats);
    const QString code = SaveNewBill(f.c(), b, kCtx);
    Bill e = *LoadBill(f.c(), BillKind::XS, code);
    e.lines.erase(e.lines.begin() + 1);  // "删除选中行" on line 2
    recalcBill(e, kCtx.formats);
    {
      db::Transaction tx(f.c());
      const std::vector<int> removed = SaveEditedBill(tx, e, kCtx);
      QCOMPARE(removed, std::vector<int>{2});
      tx.rollback();
    }
    QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM BUSBILL_2"), 3);
    QCOMPARE(text(f.c(), "SELECT BILLMONEY FROM BUSBILL"), QString("25"));
    SaveEditedBill(f.c(), e, kCtx);
    QCOMPARE(text(f.c(), "SELECT LIST(SH, ' ') FROM (SELECT SH FROM BUSBILL_2 ORDER BY SH)"),
             QString("1 3"));
    QCOMPARE(text(f.c(), "SELECT BILLMONEY FROM BUSBILL"), QString("20"));
  }

  // What a save refuses, whoever calls it: nothing is written.
  void saveRefusesWhatTheArithmeticDoesNotGive_data() {
    QTest::addColumn<BillKind>("kind");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("jkPrice");  // empty: as computed
    QTest::addColumn<QString>("amount");   // empty: as computed
    QTest::addColumn<QString>("message");  // empty: saved
    // The stale amount of the sales form: price 1e12, quantity 100 gave
    // 1e14; quantity 1000 made it 1e15, beyond the column, and the amount
    // stayed.
    QTest::newRow("stale amount past the range") << BillKind::XS << "1000000000000"
                                                 << "1000"
                                                 << "1000000000000"
                                                 << "100000000000000"
                                                 << "第1行：金额超出范围。";
    QTest::newRow("amount that is not price × qty") << BillKind::XS << "10"
                                                    << "3"
                                                    << ""
                                                    << "999"
                                                    << "第1行：金额与单价、数量不符。";
    QTest::newRow("discounted price that is not price × discount")
        << BillKind::JH << "10"
        << "3"
        << "7"
        << "21"
        << "第1行：折后价与单价、折扣不符。";
    QTest::newRow("12 columns: amount that is not price × qty") << BillKind::RK << "10"
                                                                << "3"
                                                                << ""
                                                                << "31"
                                                                << "第1行：金额与单价、数量不符。";
    QTest::newRow("12 columns: past the range") << BillKind::TH << "1000000000000"
                                                << "1000"
                                                << ""
                                                << "1"
                                                << "第1行：金额超出范围。";
    // A typed amount gives the price: 25 for 2 is 12.50 each.
    QTest::newRow("typed amount") << BillKind::XS << "12.5"
                                  << "2"
                                  << "12.5"
                                  << "25"
                                  << "";
    QTest::newRow("typed amount, price rounded") << BillKind::CK << "3.33"
                                                 << "3"
                                                 << ""
                                                 << "10"
                                                 << "";
    QTest::newRow("as computed") << BillKind::XT << "15"
                                 << "2"
                                 << ""
                                 << ""
                                 << "";
  }
  void saveRefusesWhatTheArithmeticDoesNotGive() {
    QFETCH(BillKind, kind);
    QFETCH(QString, price);
    QFETCH(QString, qty);
    QFETCH(QString, jkPrice);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    Fixture f;
    Bill b = newBill(kind);
    BillLine l = goods(kind, 1, "G1", "1", "1");
    l.spPrice = m(price);
    l.spQty = m(qty);
    if (billKindInfo(kind).layout == LineLayout::Trading)
      l.jkPrice = m(jkPrice.isEmpty() ? price : jkPrice);
    if (amount.isEmpty())
      l.spMoney = (*l.spPrice * *l.spQty).rounded(2);
    else
      l.spMoney = m(amount);
    b.lines = {l};
    const QString got = refusal([&] { SaveNewBill(f.c(), b, kCtx); });
    const QString table = QString::fromLatin1(billKindInfo(kind).headerTable);
    if (message.isEmpty()) {
      QCOMPARE(got, QString("(not refused)"));
      QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM " + table), 1);
      return;
    }
    QCOMPARE(got, message);
    QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM " + table), 0);
  }

  // Totals beyond the range: two lines each within it whose sum is not.
  void saveRefusesTotalsPastTheRange() {
    Fixture f;
    Bill b = newBill(BillKind::RK);
    b.lines = {goods(BillKind::RK, 1, "G1", "500000000000000", "1"),
               goods(BillKind::RK, 2, "G2", "500000000000000", "1")};
    for (BillLine& l : b.lines) l.spMoney = l.spPrice;
    QCOMPARE(refusal([&] { SaveNewBill(f.c(), b, kCtx); }), QString("单据金额超出范围。"));
    QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM RKBILL"), 0);
  }

  // The form's recalculation after every key: a line past the range is
  // reported and left alone, the others are computed (it used to give up on
  // every line and leave the stale amount unmarked).
  void recalculationReportsTheLinePastTheRange() {
    Bill b = newBill(BillKind::XS);
    b.lines = {goods(BillKind::XS, 1, "G1", "1000000000000", "100"),
               goods(BillKind::XS, 2, "G2", "2", "3")};
    QVERIFY(recalcBillReporting(b, kCtx.formats).empty());
    QCOMPARE(*b.lines[0].spMoney, m("100000000000000"));
    b.lines[0].spQty = m("1000");
    b.lines[1].spQty = m("4");
    const std::vector<LineCalcFault> faults = recalcBillReporting(b, kCtx.formats);
    QCOMPARE(faults.size(), size_t(1));
    QCOMPARE(faults[0].index, 0);
    QCOMPARE(faults[0].column, QString("SPMONEY"));
    QCOMPARE(faults[0].message, QString("第1行：金额超出范围。"));
    QCOMPARE(*b.lines[1].spMoney, m("8"));  // the other line is computed
    // …and the stale amount is never stored.
    Fixture f;
    QCOMPARE(refusal([&] { SaveNewBill(f.c(), b, kCtx); }), QString("第1行：金额超出范围。"));
  }

  // The same checks on an edit: the stored bill stays as it was.
  void editRefusesAStaleAmount() {
    Fixture f;
    Bill b = newBill(BillKind::XS);
    b.lines = {goods(BillKind::XS, 1, "G1", "10", "1")};
    recalcBill(b, kCtx.formats);
    const QString code = SaveNewBill(f.c(), b, kCtx);
    Bill e = *LoadBill(f.c(), BillKind::XS, code);
    e.lines[0].spQty = m("5");  // the amount left at 10
    QCOMPARE(refusal([&] { SaveEditedBill(f.c(), e, kCtx); }),
             QString("第1行：金额与单价、数量不符。"));
    QCOMPARE(text(f.c(), "SELECT SPQTY FROM BUSBILL_2"), QString("1"));
  }
};

QTEST_GUILESS_MAIN(TestBillKinds)
#include "tst_billkinds.moc"
