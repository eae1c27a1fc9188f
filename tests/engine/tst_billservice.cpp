// The bill services: saving new and edited bills in one transaction, the
// checks before saving, the line arithmetic of the form, the guarded audit
// and un-audit, deleting, loading and filling a line from the goods.

#include <QtTest>

#include "engine/bills/BillChecks.h"
#include "engine/bills/BillService.h"
#include "engine/bills/StockPosting.h"
#include "engine/db/Database.h"
#include "support/DataFixtures.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::bills;

// Registers BillKind with Qt, so the data columns can carry it through QFETCH.
Q_DECLARE_METATYPE(qm::bills::BillKind)

namespace {

Money m(const QString& text) { return Money::fromText(text); }
// Empty text gives no value, so a data cell can mean "not filled in" rather than zero.
std::optional<Money> om(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return Money::fromText(text);
}

// The operator name in the context is what later checks read back as OPERMAN after a save and
// SHMAN after an audit.
const BillContext kCtx{QStringLiteral("管理员"), NumberFormats{}};

// The discount defaults to "1", meaning no discount. Passing "" leaves it empty, as the kinds
// without discount columns need.
BillLine goodsLine(int sh, const QString& code, const QString& price, const QString& qty,
                   const QString& jk = "1") {
  BillLine l;
  l.sh = sh;
  l.spCode = code;
  l.spName = code == "G2" ? QStringLiteral("螺母") : QStringLiteral("螺丝");
  l.spPrice = om(price);
  l.spQty = om(qty);
  l.jk = om(jk);
  return l;
}

// The bill date is fixed, so a test can read it back from DDATE. The partner is set for every
// kind, and a transfer fills the two warehouses instead of CKNAME.
Bill header(BillKind kind) {
  Bill b;
  b.header.kind = kind;
  b.header.billCode = QStringLiteral("(new)");
  b.header.dDate = QDate(2024, 3, 15);
  b.header.billMan = QStringLiteral("张三");
  b.header.cusCode = QStringLiteral("C1");
  b.header.cusName = QStringLiteral("客户一");
  b.header.inOutType = QStringLiteral("赠送");
  if (kind == BillKind::DB) {
    b.header.inCk = QStringLiteral("甲仓");
    b.header.outCk = QStringLiteral("乙仓");
  } else {
    b.header.ckName = QStringLiteral("甲仓");
  }
  return b;
}

// Reads one stock row in a transaction of its own.
StockLevel stock(db::Connection& conn, const QString& ck, const QString& sp = "G1") {
  return db::inTransaction(conn, [&](db::Transaction& tx) { return readStock(tx, ck, sp); });
}

// Runs a single-value query with its bound parameters and returns the value as text.
QString text(db::Connection& conn, const QString& sql, const std::vector<db::Value>& p = {}) {
  return db::inTransaction(conn,
                           [&](db::Transaction& tx) { return db::valueToText(tx.scalar(sql, p)); });
}

QString faultsText(const std::vector<BillFault>& faults) {
  QStringList out;
  for (const BillFault& f : faults)
    out << QString::number(f.line) + "|" + f.column + "|" + f.message;
  return out.join("\n");
}

// Every test builds its own account set. G9 is added with the last argument false, and the checks
// expect it to be refused as stopped.
struct Fixture {
  test::TestAccountSet set;
  db::Connection& c() { return set.conn(); }
  Fixture() {
    test::addPricedGoods(c(), "G1", "螺丝", "8", "12");
    test::addPricedGoods(c(), "G2", "螺母", "1", "2");
    test::addPricedGoods(c(), "G9", "旧货", "1", "2", false);
    test::addWarehouse(c(), "甲仓");
    test::addWarehouse(c(), "乙仓");
    test::addCustomer(c(), "C1", "客户一");
  }
  // Recalculates before saving, so the stored amounts are the ones price and quantity give.
  QString save(Bill& b) {
    recalcBill(b, kCtx.formats);
    return SaveNewBill(c(), b, kCtx);
  }
};

}  // namespace

class TestBillService : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { test::prepareProcess(); }

  // ---- the form's arithmetic ----

  void lineArithmetic_data() {
    QTest::addColumn<BillKind>("kind");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("jk");
    QTest::addColumn<QString>("typedAmount");  // empty: not typed
    QTest::addColumn<QString>("price1");
    QTest::addColumn<QString>("qty1");
    QTest::addColumn<QString>("jkPrice1");
    QTest::addColumn<QString>("amount1");
    // Columns: the typed inputs first, then price, quantity, discounted price and amount after
    // recalcBill. With discount 0.8, the discounted price is 10 × 0.8 = 8 and the amount is 8 × 3
    // = 24.
    QTest::newRow("discount 0.8") << BillKind::XS << "10"
                                  << "3"
                                  << "0.8"
                                  << ""
                                  << "10"
                                  << "3"
                                  << "8"
                                  << "24";
    // A typed 25 for 2 gives a price of 12.5; with discount 1, the discounted price equals it.
    QTest::newRow("typed amount") << BillKind::XS << "10"
                                  << "2"
                                  << "1"
                                  << "25"
                                  << "12.5"
                                  << "2"
                                  << "12.5"
                                  << "25";
    // A typed amount over quantity 0 makes the quantity 1, so the price and discounted price both
    // become 25.
    QTest::newRow("typed amount, qty 0") << BillKind::JH << "10"
                                         << "0"
                                         << "0"
                                         << "25"
                                         << "25"
                                         << "1"
                                         << "25"
                                         << "25";
    // 10 / 3 gives a discounted price of 3.33, and 3.33 / 0.5 a price of 6.66. The typed amount of
    // 10 stays as it is.
    QTest::newRow("typed amount under a discount") << BillKind::XS << "1"
                                                   << "3"
                                                   << "0.5"
                                                   << "10"
                                                   << "6.66"
                                                   << "3"
                                                   << "3.33"
                                                   << "10";
    // Each cell is rounded to its format before the next step reads it.
    QTest::newRow("price format first") << BillKind::XS << "3.333"
                                        << "3"
                                        << "1"
                                        << ""
                                        << "3.333"
                                        << "3"
                                        << "3.33"
                                        << "9.99";
    // No discount columns here: the discounted price is not compared, and the amount is simply 15
    // × 2 = 30.
    QTest::newRow("12 columns") << BillKind::XT << "15"
                                << "2"
                                << ""
                                << ""
                                << "15"
                                << "2"
                                << ""
                                << "30";
    // A typed 60 for 4 gives a price of 15.
    QTest::newRow("12 columns typed") << BillKind::CK << "1"
                                      << "4"
                                      << ""
                                      << "60"
                                      << "15"
                                      << "4"
                                      << ""
                                      << "60";
  }
  void lineArithmetic() {
    QFETCH(BillKind, kind);
    QFETCH(QString, price);
    QFETCH(QString, qty);
    QFETCH(QString, jk);
    QFETCH(QString, typedAmount);
    QFETCH(QString, price1);
    QFETCH(QString, qty1);
    QFETCH(QString, jkPrice1);
    QFETCH(QString, amount1);
    Bill b = header(kind);
    BillLine l = goodsLine(1, "G1", price, qty, jk);
    l.spMoney = om(typedAmount);
    b.lines = {l};
    // The last argument is 0, the index of the single line, when an amount was typed, so that
    // amount is kept and the price derived from it; it is -1 when nothing was typed.
    recalcBill(b, NumberFormats{}, typedAmount.isEmpty() ? -1 : 0);
    const BillLine& r = b.lines[0];
    QCOMPARE(r.spPrice, om(price1));
    QCOMPARE(r.spQty, om(qty1));
    // The discounted price is compared only where the row expects one.
    if (!jkPrice1.isEmpty()) QCOMPARE(r.jkPrice, om(jkPrice1));
    QCOMPARE(r.spMoney, om(amount1));
  }

  void totalsDiscountAndAmountDue() {
    Bill b = header(BillKind::XS);
    b.lines = {goodsLine(1, "G1", "10", "3"), goodsLine(2, "G2", "5", "2.5")};
    NumberFormats f;
    recalcBill(b, f);
    // 10 × 3 + 5 × 2.5 = 30 + 12.5 = 42.5.
    QCOMPARE(b.header.billMoney, m("42.5"));
    // The count format "0." shows no decimals: 5.5 is written as 6.
    QCOMPARE(b.header.billQty, m("6"));
    // The amount due is the total less the discount amount: 42.5 − 5 = 37.5.
    setDiscountAmount(b, m("5"), f);
    QCOMPARE(b.header.ysMoney, m("37.5"));
    // A whole-bill discount sets each line's discount rate and recomputes the lines. G2 becomes 5
    // × 0.8 = 4, the total becomes 24 + 10 = 34, and the due is 34 − 5 = 29, since the discount
    // amount stays.
    applyWholeBillDiscount(b, m("0.8"), f);
    QCOMPARE(b.lines[0].jk, om("0.8"));
    QCOMPARE(b.lines[1].jkPrice, om("4"));
    QCOMPARE(b.header.billMoney, m("34"));
    QCOMPARE(b.header.ysMoney, m("29"));
    // A return has no discount amount.
    Bill r = header(BillKind::XT);
    r.header.yhMoney = m("3");
    r.lines = {goodsLine(1, "G1", "15", "2")};
    recalcBill(r, f);
    // Recalculation clears a return's discount amount, so the due equals the total of 30.
    QCOMPARE(r.header.yhMoney, Money());
    QCOMPARE(r.header.ysMoney, m("30"));
  }

  // ---- saving ----

  void saveNewStoresTheBill() {
    Fixture f;
    Bill b = header(BillKind::XS);
    BillLine l1 = goodsLine(1, "G1", "10", "3", "0.8");
    l1.spInPrice = m("6");
    l1.spNote = "备注一";
    // The empty grid row is skipped, but the SH numbers of the other lines are kept as typed.
    BillLine empty;  // an empty grid row between two lines
    empty.sh = 2;
    b.lines = {l1, empty, goodsLine(3, "G2", "5", "2")};
    b.header.wlMoney = m("20");
    b.header.yhMoney = m("5");
    const QString code = f.save(b);
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    // The number carries today's date and not the bill date, with a five-digit counter per kind.
    QCOMPARE(code, "XS." + day + "-00001");
    // The save writes the new code back into the caller's bill.
    QCOMPARE(b.header.billCode, code);

    // Reads the stored rows directly in an explicit transaction, which is committed at the end.
    db::Transaction tx(f.c());
    auto h = tx.prepare(
        "SELECT BILLTYPE, BILLMONEY, BILLQTY, YHMONEY, YSMONEY, WLMONEY, GETEDMONEY, ISSH, "
        "ISOVER, ISPRINT, OPERMAN, SHMAN, CUSCODE, CUSNAME, CKNAME, DDATE, INPUTDATE "
        "FROM BUSBILL WHERE BILLCODE = ?");
    h.bind(0, code).execute();
    QVERIFY(h.next());
    QCOMPARE(h.text(0), QString("XS"));
    QCOMPARE(h.money(1), m("34"));  // 24 + 10; freight excluded
    // The count is 3 + 2 = 5.
    QCOMPARE(h.money(2), m("5"));
    QCOMPARE(h.money(3), m("5"));
    // The due is 34 − 5 = 29; the freight of 20 is stored on its own and not added.
    QCOMPARE(h.money(4), m("29"));
    QCOMPARE(h.money(5), m("20"));
    QCOMPARE(h.money(6), Money());
    QVERIFY(!h.boolean(7) && !h.boolean(8) && !h.boolean(9));
    QCOMPARE(h.text(10), QString("管理员"));
    // The auditor stays empty until an audit.
    QCOMPARE(h.text(11), QString());
    QCOMPARE(h.text(12), QString("C1"));
    QCOMPARE(h.text(13), QString("客户一"));
    QCOMPARE(h.text(14), QString("甲仓"));
    QCOMPARE(h.date(15), QDate(2024, 3, 15));
    // INPUTDATE read as text has 19 characters, a date and a time to the second.
    QCOMPARE(h.text(16).size(), 19);
    h.close();
    auto ls = tx.prepare(
        "SELECT SH, SPCODE, SPPRICE, SPQTY, JK, JKPRICE, SPMONEY, SPINPRICE, SPINMONEY, SPNOTE "
        "FROM BUSBILL_2 WHERE BILLCODE = ? ORDER BY SH");
    ls.bind(0, code).execute();
    QVERIFY(ls.next());
    QCOMPARE(ls.integer(0), 1);
    QCOMPARE(ls.money(4), m("0.8"));
    QCOMPARE(ls.money(5), m("8"));
    QCOMPARE(ls.money(6), m("24"));
    QCOMPARE(ls.money(7), m("6"));
    // The cost amount is the cost price times the quantity: 6 × 3 = 18.
    QCOMPARE(ls.money(8), m("18"));
    QCOMPARE(ls.text(9), QString("备注一"));
    QVERIFY(ls.next());
    QCOMPARE(ls.integer(0), 3);  // line 2 was empty: numbers 1 and 3
    QCOMPARE(ls.text(1), QString("G2"));
    QVERIFY(!ls.next());
    ls.close();
    tx.commit();

    // The next bill of the kind gets the next number; saving never posts.
    Bill b2 = header(BillKind::XS);
    b2.lines = {goodsLine(1, "G1", "1", "1")};
    QCOMPARE(f.save(b2), "XS." + day + "-00002");
    // Two saves leave STOCKINFO empty.
    QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM STOCKINFO"), 0);
  }

  void saveTheOtherKinds_data() {
    QTest::addColumn<BillKind>("kind");
    QTest::addColumn<QString>("headerCheck");  // SQL giving one text
    QTest::addColumn<QString>("expected");
    // Each row's SQL joins the stored header and line fields into one text, with amounts written
    // to four decimals. A return stores a zero discount amount and a zero cost price.
    QTest::newRow("XT return")
        << BillKind::XT
        << "SELECT h.YHMONEY || '|' || h.YSMONEY || '|' || l.JK || '|' || "
           "l.JKPRICE || '|' || l.SPMONEY || '|' || l.SPINPRICE FROM BUSBILL "
           "h JOIN BUSBILL_2 l ON l.BILLCODE = h.BILLCODE"
        << "0.0000|30.0000|1.0000|15.0000|30.0000|0.0000";
    // A stock-in saved without a partner stores empty partner fields, shown here as the empty
    // brackets.
    QTest::newRow("RK without unit")
        << BillKind::RK
        << "SELECT '[' || h.CUSCODE || h.CUSNAME || ']' || h.INOUTTYPE || '|' || h.BILLTYPE || "
           "'|' || h.BILLMONEY || '|' || l.SPMONEY FROM RKBILL h JOIN RKBILL_2 l ON "
           "l.BILLCODE = h.BILLCODE"
        << "[]赠送|RK|30.0000|30.0000";
    QTest::newRow("DB") << BillKind::DB
                        << "SELECT h.INCK || '>' || h.OUTCK || '|' || h.BILLQTY || '|' || "
                           "l.SPPRICE FROM DBBILL h JOIN DBBILL_2 l ON l.BILLCODE = h.BILLCODE"
                        << "甲仓>乙仓|2.0000|15.0000";
    // The stored stocktake quantity is the counted quantity less the book: 7 − 10 = −3.
    QTest::newRow("PD") << BillKind::PD
                        << "SELECT h.CKNAME || '|' || l.SPSYSQTY || '|' || l.SPPDQTY || '|' || "
                           "l.SPQTY FROM PDBILL h JOIN PDBILL_2 l ON l.BILLCODE = h.BILLCODE"
                        << "甲仓|10.0000|7.0000|-3.0000";
  }
  void saveTheOtherKinds() {
    QFETCH(BillKind, kind);
    QFETCH(QString, headerCheck);
    QFETCH(QString, expected);
    Fixture f;
    Bill b = header(kind);
    if (kind == BillKind::RK) b.header.cusCode = b.header.cusName = QString();
    // An empty discount, as the kinds without discount columns keep it.
    BillLine l = goodsLine(1, "G1", "15", "2", "");
    if (kind == BillKind::PD) {
      // A stocktake line has no price or quantity, only the book and counted quantities.
      l.spPrice.reset();
      l.spQty.reset();
      l.spSysQty = m("10");
      l.spPdQty = m("7");
    }
    b.lines = {l};
    const QString code = f.save(b);
    QVERIFY(code.startsWith(billKindCode(kind) + "."));
    QCOMPARE(text(f.c(), headerCheck), expected);
  }

  // A failure half-way leaves nothing: here two lines with the same number
  // break the line table's key after the header went in.
  void saveIsOneTransaction() {
    Fixture f;
    Bill b = header(BillKind::XS);
    // Both lines are numbered 1, so the second insert into the line table fails on the key after
    // the header was written.
    b.lines = {goodsLine(1, "G1", "1", "1"), goodsLine(1, "G2", "1", "1")};
    recalcBill(b, kCtx.formats);
    QVERIFY_THROWS_EXCEPTION(db::DbError, SaveNewBill(f.c(), b, kCtx));
    QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM BUSBILL"), 0);
    QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM BUSBILL_2"), 0);
  }

  void saveEdited() {
    Fixture f;
    Bill b = header(BillKind::XS);
    b.lines = {goodsLine(1, "G1", "10", "3")};
    const QString code = f.save(b);
    // Simulates later activity on the bill: money received, the settled and printed flags, and
    // another operator.
    f.c().executeImmediate(
        "UPDATE BUSBILL SET GETEDMONEY = 7, ISOVER = TRUE, ISPRINT = TRUE, OPERMAN = '别人'");
    const QString input = text(f.c(), "SELECT INPUTDATE FROM BUSBILL");

    Bill e = *LoadBill(f.c(), BillKind::XS, code);
    QCOMPARE(e.lines.size(), size_t(1));
    e.header.billNote = "改过";
    e.lines[0].spQty = m("4");
    e.lines.push_back(goodsLine(2, "G2", "5", "1"));
    recalcBill(e, kCtx.formats);
    // The edit keeps GETEDMONEY and INPUTDATE but clears ISOVER, keeps ISPRINT, and records the
    // editing operator. The total is 10 × 4 + 5 × 1 = 45.
    SaveEditedBill(f.c(), e, BillContext{"李四", {}});
    QCOMPARE(text(f.c(),
                  "SELECT BILLNOTE || '|' || BILLMONEY || '|' || GETEDMONEY || '|' || "
                  "CASE WHEN ISOVER THEN 1 ELSE 0 END || CASE WHEN ISPRINT THEN 1 ELSE 0 END || "
                  "'|' || OPERMAN || '|' || INPUTDATE FROM BUSBILL"),
             "改过|45.0000|7.0000|01|李四|" + input);
    QCOMPARE(text(f.c(),
                  "SELECT LIST(SH || ':' || SPQTY, ' ') FROM (SELECT SH, SPQTY FROM "
                  "BUSBILL_2 ORDER BY SH)"),
             QString("1:4.0000 2:1.0000"));

    // An audited bill is not changed, nor one that is not there.
    QVERIFY(AuditBill(f.c(), BillKind::XS, code, kCtx).ok());
    e.header.billNote = "再改";
    try {
      SaveEditedBill(f.c(), e, kCtx);
      QFAIL("saved an audited bill");
    } catch (const BillRefused& r) {
      QCOMPARE(r.message(), kMsgEditAudited);
    }
    // The refused edit changed nothing.
    QCOMPARE(text(f.c(), "SELECT BILLNOTE FROM BUSBILL"), QString("改过"));
    // A code that does not exist is refused with its own message.
    e.header.billCode = "XS.19990101-00001";
    try {
      SaveEditedBill(f.c(), e, kCtx);
      QFAIL("saved a missing bill");
    } catch (const BillRefused& r) {
      QCOMPARE(r.message(), kMsgBillNotFound);
    }
  }

  void loadRoundTrip() {
    Fixture f;
    Bill b = header(BillKind::JH);
    b.header.cusAddr = "地址";
    b.header.fpCode = "FP1";
    BillLine l = goodsLine(1, "G1", "10", "3", "0.9");
    l.spInPrice = m("8");
    l.spKg = "M6";
    b.lines = {l};
    const QString code = f.save(b);
    const std::optional<Bill> got = LoadBill(f.c(), BillKind::JH, code);
    QVERIFY(got);
    QCOMPARE(got->header.cusAddr, QString("地址"));
    QCOMPARE(got->header.fpCode, QString("FP1"));
    // The discounted price is 10 × 0.9 = 9 and the total 9 × 3 = 27.
    QCOMPARE(got->header.billMoney, m("27"));
    QCOMPARE(got->lines[0].spKg, QString("M6"));
    QCOMPARE(got->lines[0].jkPrice, om("9"));
    QCOMPARE(got->lines[0].spInPrice, m("8"));
    QVERIFY(!LoadBill(f.c(), BillKind::XS, code));  // the kind is part of the key
  }

  // ---- checks ----

  void checks_data() {
    QTest::addColumn<BillKind>("kind");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("faults");
    // Each change token breaks one thing, and the expected faults come in the order CheckBillInput
    // reports them, separated by new lines.
    QTest::newRow("complete") << BillKind::XS << ""
                              << "";
    QTest::newRow("header in the form's order")
        << BillKind::XS << "nocode noman nounit nock"
        << "0|BILLCODE|单据编号不能为空。\n0|BILLMAN|请选择经手人。\n0|CUSCODE|请选择客户。\n"
           "0|CKNAME|请选择仓库";
    QTest::newRow("supplier") << BillKind::TH << "nounit"
                              << "0|CUSCODE|请选择供应商。";
    QTest::newRow("RK needs the type, not the unit") << BillKind::RK << "nounit notype"
                                                     << "0|INOUTTYPE|请选择入库类型。";
    QTest::newRow("CK type") << BillKind::CK << "notype"
                             << "0|INOUTTYPE|请选择出库类型。";
    // The issuing warehouse " 甲仓" has a leading space, yet it still counts as the same as 甲仓.
    QTest::newRow("DB same warehouse") << BillKind::DB << "same"
                                       << "0|OUTCK|调出与调入仓库不能相同";
    QTest::newRow("DB both blank") << BillKind::DB << "nock"
                                   << "0|INCK|请选择调入仓库\n0|OUTCK|请选择调出仓库";
    QTest::newRow("no line") << BillKind::XS << "nolines"
                             << "0|SPCODE|表格中的商品资料填写不完整。如：数量、单价等商品信息";
    QTest::newRow("incomplete line 2")
        << BillKind::XS << "noqty2"
        << "2|SPQTY|表格中的商品资料填写不完整。如：数量、单价等商品信息";
    QTest::newRow("stocktake incomplete")
        << BillKind::PD << "noqty2"
        << "2|SPPDQTY|表格中的商品资料填写不完整。如：本次盘点数量等商品信息";
    // " G1" with a leading space is still seen as G1. A stocktake refuses the repeat, while a sale
    // accepts it.
    QTest::newRow("stocktake counting one goods twice")
        << BillKind::PD << "same2"
        << "2|SPCODE|第2行：商品【G1】与第1行重复，同一商品在盘点单中只能有一行，请合并数量。";
    QTest::newRow("one goods on two lines of a sale") << BillKind::XS << "same2"
                                                       << "";
    QTest::newRow("unknown and stopped goods")
        << BillKind::XS << "unknown2 stopped1"
        << "1|SPCODE|商品【G9】已停用。\n2|SPCODE|商品【NOPE】不存在。";
    QTest::newRow("unknown unit and warehouse")
        << BillKind::XS << "badunit badck"
        << "0|CUSCODE|往来单位【C404】不存在。\n0|CKNAME|仓库【无仓】不存在。";
  }
  void checks() {
    QFETCH(BillKind, kind);
    QFETCH(QString, change);
    QFETCH(QString, faults);
    Fixture f;
    Bill b = header(kind);
    b.lines = {goodsLine(1, "G1", "10", "1"), goodsLine(2, "G2", "5", "1")};
    // A stocktake line takes the price as its book quantity and the quantity as its counted
    // quantity.
    if (kind == BillKind::PD)
      for (BillLine& l : b.lines) {
        l.spSysQty = l.spPrice;
        l.spPdQty = l.spQty;
      }
    recalcBill(b, kCtx.formats);
    const QStringList ch = change.split(' ', Qt::SkipEmptyParts);
    BillHeader& h = b.header;
    // A code of a single space counts as missing.
    if (ch.contains("nocode")) h.billCode = " ";
    if (ch.contains("noman")) h.billMan.clear();
    if (ch.contains("nounit")) h.cusCode = h.cusName = QString();
    if (ch.contains("notype")) h.inOutType.clear();
    if (ch.contains("nock")) h.ckName = h.inCk = h.outCk = QString();
    if (ch.contains("same")) h.outCk = " 甲仓";
    if (ch.contains("nolines")) b.lines.clear();
    if (ch.contains("noqty2")) {
      // Both quantities are cleared, so the same token yields SPQTY on a sale and SPPDQTY on a
      // stocktake.
      b.lines[1].spQty.reset();
      b.lines[1].spPdQty.reset();
    }
    if (ch.contains("unknown2")) b.lines[1].spCode = "NOPE";
    if (ch.contains("same2")) b.lines[1].spCode = " G1";
    if (ch.contains("stopped1")) b.lines[0].spCode = "G9";
    if (ch.contains("badunit")) h.cusCode = "C404";
    if (ch.contains("badck")) h.ckName = "无仓";
    // CheckBillInput returns its faults instead of throwing, inside the caller's transaction.
    const auto found =
        db::inTransaction(f.c(), [&](db::Transaction& tx) { return CheckBillInput(tx, b); });
    QCOMPARE(faultsText(found), faults);
  }

  // Goods stopped after a draft was saved: the draft keeps them and can be
  // edited and saved again; stopped goods added in the edit are refused, on
  // this draft as on any other bill.
  void stoppedGoodsAlreadyOnADraft_data() {
    QTest::addColumn<BillKind>("kind");
    QTest::newRow("sales") << BillKind::XS;
    QTest::newRow("other receipt") << BillKind::RK;
    QTest::newRow("transfer") << BillKind::DB;
  }
  void stoppedGoodsAlreadyOnADraft() {
    QFETCH(BillKind, kind);
    Fixture f;
    for (const char* ck : {"甲仓", "乙仓"})
      for (const char* sp : {"G1", "G2"}) test::addStockAt(f.c(), ck, sp, "50", "8");
    Bill b = header(kind);
    b.lines = {goodsLine(1, "G1", "10", "1"), goodsLine(2, "G2", "5", "1")};
    const QString code = f.save(b);
    // Stops G1, which is already on the saved draft, and G9, which was stopped already.
    f.c().executeImmediate("UPDATE ZLSPINFO SET SPSTATE = FALSE WHERE SPCODE IN ('G1', 'G9')");
    Bill e = *LoadBill(f.c(), kind, code);
    e.lines[1].spQty = m("2");
    e.lines.push_back(goodsLine(3, "G9", "1", "1"));
    recalcBill(e, kCtx.formats);
    const auto checks = [&](const Bill& bill) {
      return faultsText(
          db::inTransaction(f.c(), [&](db::Transaction& tx) { return CheckBillInput(tx, bill); }));
    };
    // Only the added G9 line is refused; the stopped G1 passes because the stored draft already
    // holds it.
    QCOMPARE(checks(e), QString("3|SPCODE|商品【G9】已停用。"));
    e.lines.pop_back();
    QCOMPARE(checks(e), QString());
    SaveEditedBill(f.c(), e, kCtx);
    // A new bill may not take the stopped goods, and neither may an audited
    // bill of that code count as a draft.
    Bill fresh = header(kind);
    fresh.lines = {goodsLine(1, "G1", "10", "1")};
    recalcBill(fresh, kCtx.formats);
    QCOMPARE(checks(fresh), QString("1|SPCODE|商品【G1】已停用。"));
    QVERIFY(AuditBill(f.c(), kind, code, kCtx).ok());
    // Once the bill is audited, its G1 line is no longer accepted as part of a draft.
    QCOMPARE(checks(e), QString("1|SPCODE|商品【G1】已停用。"));
  }

  void stockShortageQuestion() {
    Fixture f;
    test::addStockAt(f.c(), "甲仓", "G1", "5", "8");
    Bill b = header(BillKind::XS);
    b.lines = {goodsLine(1, "G1", "1", "6"), goodsLine(2, "G2", "1", "600"),
               goodsLine(3, "G1", "1", "5")};
    auto ask = [&](const Bill& bill) {
      return db::inTransaction(f.c(),
                               [&](db::Transaction& tx) { return stockShortages(tx, bill); });
    };
    // Only line 1: G2 has no stock row, and 5 of 5 is not short.
    const auto s = ask(b);
    QCOMPARE(s.size(), size_t(1));
    QCOMPARE(s[0].line, 1);
    QCOMPARE(bills::stockShortageQuestion(s[0].spCode),
             QString("商品【G1】的当前出库数量大于该商品的库存数量，是否继续保存该单据？"));
    b.header.kind = BillKind::XT;  // a return takes goods in: no question
    QVERIFY(ask(b).empty());
    // 乙仓 has no G1 row, so issuing from it raises no question; issuing from 甲仓 does.
    b.header.kind = BillKind::DB;  // a transfer asks about the issuing warehouse
    b.header.inCk = "甲仓";
    b.header.outCk = "乙仓";
    QVERIFY(ask(b).empty());
    b.header.inCk = "乙仓";
    b.header.outCk = "甲仓";
    QCOMPARE(ask(b).size(), size_t(1));
  }

  // ---- audit and un-audit ----

  void auditTwicePostsOnce() {
    Fixture f;
    Bill b = header(BillKind::XS);
    b.lines = {goodsLine(1, "G1", "12", "3")};
    const QString code = f.save(b);
    QVERIFY(AuditBill(f.c(), BillKind::XS, code, kCtx).ok());
    const AuditResult again = AuditBill(f.c(), BillKind::XS, code, kCtx);
    QCOMPARE(again.status, AuditStatus::AlreadyAudited);
    QCOMPARE(again.message, QString("单据已经处于审核状态，不需执行此操作。"));
    // A sale with no prior stock posts out into a negative stock of −3, and the second audit posts
    // nothing more.
    QCOMPARE(stock(f.c(), "甲仓").qty, m("-3"));
    QCOMPARE(text(f.c(), "SELECT SHMAN FROM BUSBILL"), QString("管理员"));

    QVERIFY(UnauditBill(f.c(), BillKind::XS, code, kCtx).ok());
    const AuditResult back = UnauditBill(f.c(), BillKind::XS, code, kCtx);
    QCOMPARE(back.status, AuditStatus::AlreadyUnaudited);
    QCOMPARE(back.message, QString("单据已经处于未审核状态，不需执行此操作。"));
    // Un-auditing reverses the posting, back to 0.
    QCOMPARE(stock(f.c(), "甲仓").qty, m("0"));

    QCOMPARE(AuditBill(f.c(), BillKind::XS, "XS.19990101-00001", kCtx).status,
             AuditStatus::NotFound);
    // The kind is part of the key: a sales bill is no purchase.
    QCOMPARE(AuditBill(f.c(), BillKind::JH, code, kCtx).status, AuditStatus::NotFound);
  }

  void unauditRefusedWhileMoneyIsBooked_data() {
    QTest::addColumn<BillKind>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("XS") << BillKind::XS
                        << "单据去审失败，已发生收款核销记录。如需去审请删除相关的销售收款单";
    QTest::newRow("TH") << BillKind::TH
                        << "单据去审失败，已发生付款核销记录。如需去审请删除相关的采购付款单";
  }
  void unauditRefusedWhileMoneyIsBooked() {
    QFETCH(BillKind, kind);
    QFETCH(QString, message);
    Fixture f;
    Bill b = header(kind);
    b.lines = {goodsLine(1, "G1", "12", "3")};
    const QString code = f.save(b);
    QVERIFY(AuditBill(f.c(), kind, code, kCtx).ok());
    const StockLevel audited = stock(f.c(), "甲仓");
    // A receipt or payment line whose BUSBILLCODE refers to the bill is what blocks the un-audit.
    db::inTransaction(f.c(), [&](db::Transaction& tx) {
      tx.exec("INSERT INTO SKFKBILL_2 (BILLCODE, SH, BUSBILLCODE) VALUES ('SK.1', 1, ?)", {code});
    });
    const AuditResult r = UnauditBill(f.c(), kind, code, kCtx);
    QCOMPARE(r.status, AuditStatus::RefusedByMoneyBill);
    QCOMPARE(r.message, message);
    // The refused un-audit leaves the stock and the audit flag as the audit left them.
    QCOMPARE(stock(f.c(), "甲仓"), audited);
    QCOMPARE(text(f.c(), "SELECT CASE WHEN ISSH THEN 1 ELSE 0 END FROM BUSBILL"), QString("1"));
    f.c().executeImmediate("DELETE FROM SKFKBILL_2");
    QVERIFY(UnauditBill(f.c(), kind, code, kCtx).ok());
  }

  void settledFlag_data() {
    QTest::addColumn<BillKind>("kind");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<bool>("fromList");
    QTest::addColumn<QString>("isOver");
    // 12 × 3 = 36, so a discount of 36 leaves nothing due. ISOVER is set only when the audit comes
    // from the list page, and never for a return.
    QTest::newRow("XS due 0 from the list") << BillKind::XS << "36" << true << "1";
    QTest::newRow("XS due 0 from the form") << BillKind::XS << "36" << false << "0";
    QTest::newRow("XS due left") << BillKind::XS << "0" << true << "0";
    QTest::newRow("JH due 0") << BillKind::JH << "36" << true << "1";
    QTest::newRow("XT never") << BillKind::XT << "0" << true << "0";
  }
  void settledFlag() {
    QFETCH(BillKind, kind);
    QFETCH(QString, discount);
    QFETCH(bool, fromList);
    QFETCH(QString, isOver);
    Fixture f;
    Bill b = header(kind);
    b.lines = {goodsLine(1, "G1", "12", "3")};
    recalcBill(b, kCtx.formats);
    setDiscountAmount(b, m(discount), kCtx.formats);
    const QString code = SaveNewBill(f.c(), b, kCtx);
    if (kind == BillKind::XT)  // a return with its whole amount received
      f.c().executeImmediate("UPDATE BUSBILL SET GETEDMONEY = YSMONEY");
    QVERIFY(
        AuditBill(f.c(), kind, code, kCtx, fromList ? AuditOrigin::ListPage : AuditOrigin::BillForm)
            .ok());
    const QString flag = "SELECT CASE WHEN ISOVER THEN 1 ELSE 0 END FROM BUSBILL";
    QCOMPARE(text(f.c(), flag), isOver);
    QVERIFY(UnauditBill(f.c(), kind, code, kCtx).ok());
    // For sales and purchases, the un-audit clears the settled flag again.
    if (kind != BillKind::XT) QCOMPARE(text(f.c(), flag), QString("0"));
  }

  // A posting that fails takes the whole audit back with it: ISSH stays
  // false and no line is posted. G2's row overflows the quantity column.
  void auditFailureWritesNothing() {
    Fixture f;
    // 9e14 already in stock plus a purchase of 1e14 gives 1e15 for G2, which overflows the
    // quantity column when the audit posts.
    test::addStockAt(f.c(), "甲仓", "G2", "900000000000000", "1");
    Bill b = header(BillKind::JH);
    b.lines = {goodsLine(1, "G1", "10", "10"), goodsLine(2, "G2", "1", "100000000000000")};
    NumberFormats big;
    b.lines[1].spMoney = m("1");
    recalcBill(b, big, 1);
    const QString code = SaveNewBill(f.c(), b, kCtx);
    QVERIFY_THROWS_EXCEPTION(MoneyError, AuditBill(f.c(), BillKind::JH, code, kCtx));
    QCOMPARE(text(f.c(), "SELECT CASE WHEN ISSH THEN 1 ELSE 0 END FROM BUSBILL"), QString("0"));
    QVERIFY(text(f.c(), "SELECT SHMAN FROM BUSBILL").isEmpty());
    // G1 is the first line, yet it has no stock row afterwards, so its posting was rolled back
    // with the rest.
    QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM STOCKINFO WHERE SPCODE = 'G1'"), 0);
  }

  void deleteBill() {
    Fixture f;
    Bill b = header(BillKind::RK);
    b.lines = {goodsLine(1, "G1", "1", "1"), goodsLine(2, "G2", "1", "1")};
    const QString code = f.save(b);
    // A line can be removed from a draft, but not from an audited bill, where the call returns
    // false.
    QVERIFY(DeleteBillLine(f.c(), BillKind::RK, code, 2));
    QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM RKBILL_2"), 1);
    QVERIFY(AuditBill(f.c(), BillKind::RK, code, kCtx).ok());
    QVERIFY(!DeleteBillLine(f.c(), BillKind::RK, code, 1));
    // Deleting an audited bill throws BillRefused and leaves its lines in place.
    try {
      DeleteBill(f.c(), BillKind::RK, code);
      QFAIL("deleted an audited bill");
    } catch (const BillRefused& r) {
      QCOMPARE(r.message(), kMsgDeleteAudited);
    }
    QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM RKBILL_2"), 1);
    QVERIFY(UnauditBill(f.c(), BillKind::RK, code, kCtx).ok());
    DeleteBill(f.c(), BillKind::RK, code);
    QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM RKBILL"), 0);
    QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM RKBILL_2"), 0);
  }

  // ---- a line from the goods ----

  void lineFromGoods_data() {
    QTest::addColumn<BillKind>("kind");
    QTest::addColumn<bool>("costPrices");
    // Columns: price|qty|jk|jkprice|amount|cost|sysqty. 甲仓 holds 4 of G1 at 7.5, and the goods
    // have the prices 8 and 12 from the fixture.
    QTest::addColumn<QString>("expected");  // price|qty|jk|jkprice|amount|cost|sysqty
    // A sale uses the sales price 12 and takes the stock's average price of 7.5 as its cost. A
    // purchase uses 8 for both price and cost, and a return starts with an amount of 1 and a cost
    // of 0.
    QTest::newRow("XS sales price, average cost") << BillKind::XS << false << "12|1|1|12||7.5|";
    QTest::newRow("JH purchase price as cost") << BillKind::JH << false << "8|1|1|8||8|";
    QTest::newRow("XT amount 1 until computed") << BillKind::XT << false << "12|1|||1|0|";
    QTest::newRow("CK sales price") << BillKind::CK << false << "12|1||||0|";
    // With the settings on, stock-in and stock-out take the average price of 7.5 instead of the
    // sales price.
    QTest::newRow("CK average cost") << BillKind::CK << true << "7.5|1||||0|";
    QTest::newRow("RK average cost") << BillKind::RK << true << "7.5|1||||0|";
    // A stocktake line gets only the book quantity of 4 from the stock row.
    QTest::newRow("PD book quantity") << BillKind::PD << false << "|||||0|4";
  }
  void lineFromGoods() {
    QFETCH(BillKind, kind);
    QFETCH(bool, costPrices);
    QFETCH(QString, expected);
    Fixture f;
    test::addStockAt(f.c(), "甲仓", "G1", "4", "7.5");
    LineFillSettings s{costPrices, costPrices};
    auto l = db::inTransaction(f.c(), [&](db::Transaction& tx) {
      return lineForGoods(tx, kind, "甲仓", "G1", NumberFormats{}, s);
    });
    QVERIFY(l);
    QCOMPARE(l->spName, QString("螺丝"));
    // An absent value prints as empty, so it shows as an empty field in the joined text.
    auto t = [](const std::optional<Money>& v) { return v ? v->toString() : QString(); };
    QCOMPARE(QStringList({t(l->spPrice), t(l->spQty), t(l->jk), t(l->jkPrice), t(l->spMoney),
                          l->spInPrice.toString(), t(l->spSysQty)})
                 .join('|'),
             expected);
    // An unknown code gives no line.
    QVERIFY(!db::inTransaction(f.c(), [&](db::Transaction& tx) {
      return lineForGoods(tx, kind, "甲仓", "NOPE", NumberFormats{}, s);
    }));
    // Several goods at once (the chooser's marked rows): the same lines, in
    // the order asked, one for each time a code is asked, none for a code
    // that does not exist.
    const auto lines = db::inTransaction(f.c(), [&](db::Transaction& tx) {
      // " G1 " is trimmed and found, and a repeated code gives a line each time it is asked.
      return linesForGoods(tx, kind, "甲仓", {"NOPE", "G1", " G1 "}, NumberFormats{}, s);
    });
    // One entry per code asked and in the same order, with an empty entry for the unknown code.
    QCOMPARE(lines.size(), size_t(3));
    QVERIFY(!lines[0]);
    for (size_t i : {1, 2}) {
      QVERIFY(lines[i]);
      QCOMPARE(lines[i]->spCode, QString("G1"));
      QCOMPARE(lines[i]->spName, l->spName);
      QCOMPARE(QStringList({t(lines[i]->spPrice), t(lines[i]->spQty), t(lines[i]->jk),
                            t(lines[i]->jkPrice), t(lines[i]->spMoney),
                            lines[i]->spInPrice.toString(), t(lines[i]->spSysQty)})
                   .join('|'),
               expected);
    }
  }
};

QTEST_GUILESS_MAIN(TestBillService)
#include "tst_billservice.moc"
