// Receipts and payments: the checks before saving, save and edit in one
// transaction, audit and reverse audit with every effect of the money
// model, the open bills a receipt can settle, and the refusals that depend
// on these bills.

#include <QtTest>
#include <thread>

#include "engine/bills/BillService.h"
#include "engine/db/Database.h"
#include "engine/finance/MoneyBillChecks.h"
#include "engine/finance/MoneyBillService.h"
#include "engine/finance/MoneyPosting.h"
#include "engine/finance/OpenBills.h"
#include "engine/masterdata/Banks.h"
#include "engine/masterdata/TradingUnits.h"
#include "support/DataFixtures.h"
#include "support/MoneyFixtures.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::finance;

// Registers MoneyBillField as a Qt metatype so that QTest::addColumn and QFETCH in checksInOrder
// can carry it as a data column.
Q_DECLARE_METATYPE(qm::finance::MoneyBillField)

namespace {

// Shorthand that parses a decimal text into Money. Assertions compare against a
// default-constructed Money() wherever nothing was moved or settled.
Money m(const QString& text) { return Money::fromText(text); }

// One context is shared by every save, audit and reverse audit in these tests. The input checks
// only receive its formats member.
const bills::BillContext kCtx{QStringLiteral("管理员"), bills::NumberFormats{}};

// Each test builds its own Fixture, so no bill, balance or account movement carries over between
// tests. It holds a fresh account set with units C1, C2 and S1 (S1 is used on the payment side)
// and bank accounts B1 and B2.
struct Fixture {
  test::TestAccountSet set;
  db::Connection& c() { return set.conn(); }
  Fixture() {
    test::addCustomer(c(), "C1", "客户一");
    test::addCustomer(c(), "C2", "客户二");
    test::addCustomer(c(), "S1", "供应商一");
    test::addBank(c(), "B1", "现金");
    test::addBank(c(), "B2", "工行");
  }
  // Runs f inside its own db::inTransaction and returns f's result. Each read helper therefore
  // sees only what was committed before the call.
  template <class F>
  auto read(F&& f) {
    return db::inTransaction(c(), [&](db::Transaction& tx) { return f(tx); });
  }
  SettledState settled(const QString& code) {
    return read([&](db::Transaction& tx) { return readSettledState(tx, code); });
  }
  Money bank(const QString& code = "B1") {
    return read([&](db::Transaction& tx) { return readAccountMovements(tx, code); });
  }
  // Reads the unit's receipt-side balance, and paid below reads its payment-side balance. Both
  // start from what setUnitBalances stored: for example, 500 minus a prepaid payment of 120 reads
  // 380.
  Money received(const QString& cus = "C1") {
    return read([&](db::Transaction& tx) { return readUnitReceived(tx, cus); });
  }
  Money paid(const QString& cus = "S1") {
    return read([&](db::Transaction& tx) { return readUnitPaid(tx, cus); });
  }
  Money opening(const QString& code) {
    return read([&](db::Transaction& tx) { return readOpeningSettled(tx, code); });
  }
  // The window runs from one year before today to one year after, so bills dated today always fall
  // inside. Kind SK lists bills a receipt can settle, and FK lists bills a payment can settle.
  std::vector<OpenBill> open(MoneyBillKind kind = MoneyBillKind::SK, const QString& cus = "C1") {
    const QDate today = QDate::currentDate();
    return openBills(c(), {kind, cus, today.addYears(-1), today.addYears(1)});
  }
  // Returns a pointer into a static vector that is refilled on every call, so the pointer stays
  // valid only until the next call to offered. It returns nullptr when the code is not among the
  // open bills, which tests use to assert that a bill is no longer offered.
  const OpenBill* offered(const QString& code, MoneyBillKind kind = MoneyBillKind::SK,
                          const QString& cus = "C1") {
    static std::vector<OpenBill> last;
    last = open(kind, cus);
    for (const OpenBill& b : last)
      if (b.billCode == code) return &b;
    return nullptr;
  }
  // Checks, saves and audits; returns the code.
  QString saveAndAudit(MoneyBill b) {
    // Passing false saves the bill as new; the edit test passes true when it saves a loaded bill
    // back under its existing code.
    const QString code = CheckAndSaveMoneyBill(c(), b, kCtx, false);
    const bills::AuditResult r = AuditMoneyBill(c(), b.header.kind, code, kCtx);
    // A refused audit only logs a warning here, so tests that use this helper detect a failed
    // audit through the balances and settled amounts they check afterwards.
    if (!r.ok()) qWarning() << r.message;
    return code;
  }
};

}  // namespace

class TestMoneyBills : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, before the first test.
  void initTestCase() { test::prepareProcess(); }

  // ---- CheckBillInput, first fault wins ----

  void checksInOrder_data() {
    QTest::addColumn<QString>("blank");
    QTest::addColumn<MoneyBillField>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("code") << "code" << MoneyBillField::BillCode << "单据编号不能为空。";
    QTest::newRow("handler") << "handler" << MoneyBillField::Handler << "请选择经手人。";
    QTest::newRow("account") << "account" << MoneyBillField::Account << "请选择结算帐户。";
    // The account is required even when the prepayment balance settles it.
    QTest::newRow("account, prepaid")
        << "account+prepaid" << MoneyBillField::Account << "请选择结算帐户。";
    QTest::newRow("unit") << "unit" << MoneyBillField::Unit << "请选择待收款的客户。";
    QTest::newRow("balance") << "balance" << MoneyBillField::Prepaid
                             << "客户预收款余额不足结算本次单据，请取消使用预收款结算。";
    QTest::newRow("no lines") << "lines" << MoneyBillField::Lines
                              << "表格中的业务单据信息填写不完整。";
    QTest::newRow("amount") << "amount" << MoneyBillField::Lines
                            << "表格中的业务单据信息填写不完整。";
  }
  void checksInOrder() {
    QFETCH(QString, blank);
    QFETCH(MoneyBillField, field);
    QFETCH(QString, message);
    Fixture f;
    test::addBusinessBill(f.c(), "XS.1", "XS", "C1", "100");
    // The receipt-side prepayment balance for C1 is 50. The valid line of 50 fits it exactly,
    // while the balance row's 50.01 exceeds it by one cent.
    test::setUnitBalances(f.c(), "C1", "50", "0");
    MoneyBill b = test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{"XS.1", "50"}});
    if (blank.contains("code")) b.header.billCode.clear();
    // A handler made only of whitespace counts as missing.
    if (blank.contains("handler")) b.header.billMan = " ";
    if (blank.contains("account")) b.header.bankCode = b.header.bankName = "";
    if (blank.contains("prepaid")) b.header.ysyf = true;
    if (blank.contains("unit")) b.header.cusCode = b.header.cusName = "";
    if (blank.contains("balance")) {
      b.header.ysyf = true;
      b.lines[0].amount = m("50.01");
    }
    if (blank.contains("lines")) b.lines.clear();
    // A line whose amount is empty is reported with the same field and message as a bill that has
    // no lines at all.
    if (blank.contains("amount")) b.lines[0].amount.reset();
    // This check needs a transaction because the prepayment check reads the stored unit balance
    // rather than the one in the header.
    const auto faults =
        f.read([&](db::Transaction& tx) { return CheckMoneyBillInput(tx, b, kCtx.formats); });
    QVERIFY(!faults.empty());
    QCOMPARE(faults.front().field, field);
    QCOMPARE(faults.front().message, message);
    // Nothing is written when the save is refused.
    QVERIFY_THROWS_EXCEPTION(bills::BillRefused, CheckAndSaveMoneyBill(f.c(), b, kCtx, false));
    // The refused save threw before anything was written, so the receipt table stays empty.
    QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM SKFKBILL"), 0);
  }

  // A prepaid receipt is checked against the balance stored at save: the
  // whole balance may be used, a cent more may not.
  void prepaidReceiptUsesTheBalance() {
    Fixture f;
    test::addBusinessBill(f.c(), "XS.1", "XS", "C1", "100");
    test::setUnitBalances(f.c(), "C1", "60", "0");
    MoneyBill over =
        test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{"XS.1", "60.01"}}, true);
    over.header.unitBalance = m("1000");  // a stale balance on screen does not count
    try {
      CheckAndSaveMoneyBill(f.c(), over, kCtx, false);
      QFAIL("saved");
    } catch (const bills::BillRefused& e) {
      QCOMPARE(e.message(), QString("客户预收款余额不足结算本次单据，请取消使用预收款结算。"));
    }
    // A line of exactly 60 against a balance of 60 is accepted.
    f.saveAndAudit(test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{"XS.1", "60"}}, true));
    // The prepayment balance drops from 60 to nothing, the account gets no movement, and XS.1
    // still records 60 as settled.
    QCOMPARE(f.received(), Money());
    QCOMPARE(f.bank(), Money());  // the account is untouched
    QCOMPARE(f.settled("XS.1").getedMoney, m("60"));
  }

  void billPickedTwiceIsRefusedWithItsCode() {
    Fixture f;
    test::addBusinessBill(f.c(), "XS.1", "XS", "C1", "100");
    MoneyBill b =
        test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{"XS.1", "10"}, {"XS.1", "20"}});
    const auto faults = checkMoneyBillForm(b, kCtx.formats);
    QCOMPARE(faults.size(), size_t(1));
    QCOMPARE(faults[0].line, 2);
    QCOMPARE(faults[0].message, QString("表格中已存在相同业务单据信息，请重新选择。单号：XS.1"));
  }

  // ---- the money model ----

  // A receipt whose only line is a sales return: a negative total, the
  // account lowered by the refund, the return's settled amount raised.
  void receiptOfAReturnOnly() {
    Fixture f;
    test::addBusinessBill(f.c(), "XT.1", "XT", "C1", "30");
    // An empty amount text lets the helper preset the line to the bill's whole open rest. For a
    // return of 30 that preset is -30.
    MoneyBill b = test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{"XT.1", ""}});
    QCOMPARE(*b.lines[0].amount, m("-30"));  // preset: the whole rest, negated
    QCOMPARE(*b.lines[0].ysMoney, m("-30"));
    const QString code = f.saveAndAudit(b);
    QCOMPARE(LoadMoneyBill(f.c(), MoneyBillKind::SK, code)->header.billMoney, m("-30"));
    QCOMPARE(f.bank(), m("-30"));
    // The line amount is -30, yet the return's settled amount is recorded as a positive 30, which
    // fully settles it.
    QCOMPARE(f.settled("XT.1").getedMoney, m("30"));
    QVERIFY(f.settled("XT.1").isOver);
    // The reverse audit undoes all three effects: the account movement, the settled amount and the
    // over flag.
    QVERIFY(UnauditMoneyBill(f.c(), MoneyBillKind::SK, code, kCtx).ok());
    QCOMPARE(f.bank(), Money());
    QCOMPARE(f.settled("XT.1").getedMoney, Money());
    QVERIFY(!f.settled("XT.1").isOver);
  }

  // Part of a bill settled: the rest stays open and is offered again with
  // the rest preset; a second receipt settles it; reversing that receipt
  // reopens it.
  void partialSettlementAndReopening() {
    Fixture f;
    test::addBusinessBill(f.c(), "XS.1", "XS", "C1", "100", "10");  // receivable 90
    f.saveAndAudit(test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{"XS.1", "40"}}));
    QCOMPARE(f.settled("XS.1").getedMoney, m("40"));
    QVERIFY(!f.settled("XS.1").isOver);
    const OpenBill* rest = f.offered("XS.1");
    QVERIFY(rest);
    // Rest is 90 receivable minus 40 already settled, giving 50.
    QCOMPARE(rest->noMoney, m("50"));
    MoneyBill second = test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B2", {{"XS.1", ""}});
    QCOMPARE(*second.lines[0].amount, m("50"));
    // The second receipt's line shows the 40 settled by the first audited receipt next to its
    // preset rest of 50.
    QCOMPARE(*second.lines[0].getedMoney, m("40"));
    const QString code = f.saveAndAudit(second);
    QVERIFY(f.settled("XS.1").isOver);
    QVERIFY(!f.offered("XS.1"));
    // Each receipt moved money only on its own account: 40 on B1 and 50 on B2.
    QCOMPARE(f.bank("B1"), m("40"));
    QCOMPARE(f.bank("B2"), m("50"));
    QVERIFY(UnauditMoneyBill(f.c(), MoneyBillKind::SK, code, kCtx).ok());
    QVERIFY(!f.settled("XS.1").isOver);
    QCOMPARE(f.settled("XS.1").getedMoney, m("40"));
    QCOMPARE(f.bank("B2"), Money());
    QVERIFY(f.offered("XS.1"));
  }

  // Drafts reserve nothing: two receipts both take the whole rest; once
  // both are audited the bill is settled beyond its amount and stays open
  // with a negative rest.
  void twoDraftsOverSettle() {
    Fixture f;
    test::addBusinessBill(f.c(), "XS.1", "XS", "C1", "100");
    MoneyBill a = test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{"XS.1", ""}});
    MoneyBill b = test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{"XS.1", ""}});
    // Saving a draft reserves nothing, so both lines were preset to the full 100.
    const QString ca = CheckAndSaveMoneyBill(f.c(), a, kCtx, false);
    const QString cb = CheckAndSaveMoneyBill(f.c(), b, kCtx, false);
    QVERIFY(AuditMoneyBill(f.c(), MoneyBillKind::SK, ca, kCtx).ok());
    QVERIFY(AuditMoneyBill(f.c(), MoneyBillKind::SK, cb, kCtx).ok());
    QCOMPARE(f.settled("XS.1").getedMoney, m("200"));
    QVERIFY(!f.settled("XS.1").isOver);
    // After both audits 200 has been settled against 100, so the bill is not marked over and is
    // offered with a rest of 100 − 200 = −100.
    QCOMPARE(f.offered("XS.1")->noMoney, m("-100"));
    QVERIFY(UnauditMoneyBill(f.c(), MoneyBillKind::SK, cb, kCtx).ok());
    // Reversing one receipt brings the settled amount back to exactly 100, and the bill is over
    // again.
    QVERIFY(f.settled("XS.1").isOver);
  }

  // Opening receivables: offered while not settled (an empty settled
  // amount counts as 0), settled by a receipt, reopened by its reversal.
  void openingReceivable() {
    Fixture f;
    // The third argument marks the row's side. A type 1 row is offered to receipts, while the type
    // 2 row below is not offered to receipts even for the same unit C1.
    test::addOpeningRow(f.c(), "YS.1", 1, "C1", "80");
    test::addOpeningRow(f.c(), "YF.1", 2, "C1", "70");  // a payable: not for a receipt
    QVERIFY(f.offered("YS.1"));
    QVERIFY(!f.offered("YF.1"));
    const QString code =
        f.saveAndAudit(test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{"YS.1", ""}}));
    // The empty line amount was preset to the full 80, so the opening row is fully settled and
    // drops out of the offer list.
    QCOMPARE(f.opening("YS.1"), m("80"));
    QVERIFY(!f.offered("YS.1"));
    QCOMPARE(f.bank(), m("80"));
    QVERIFY(UnauditMoneyBill(f.c(), MoneyBillKind::SK, code, kCtx).ok());
    QCOMPARE(f.opening("YS.1"), Money());
    QVERIFY(f.offered("YS.1"));
  }

  // The payment side: purchase, purchase return and opening payable, paid
  // from an account, then from the prepayment balance.
  void paymentsMirrorReceipts() {
    Fixture f;
    test::addBusinessBill(f.c(), "JH.1", "JH", "S1", "200");
    test::addBusinessBill(f.c(), "TH.1", "TH", "S1", "50");
    test::addBusinessBill(f.c(), "XS.9", "XS", "S1", "999");  // not for a payment
    test::addOpeningRow(f.c(), "YF.1", 2, "S1", "30");
    std::vector<QString> codes;
    for (const OpenBill& b : f.open(MoneyBillKind::FK, "S1")) codes.push_back(b.billCode);
    // The list is compared as a vector, so both the order JH.1, TH.1, YF.1 and the exclusion of
    // the sales bill XS.9 are checked.
    QCOMPARE(codes, (std::vector<QString>{"JH.1", "TH.1", "YF.1"}));
    const QString code = f.saveAndAudit(test::moneyBill(
        f.c(), MoneyBillKind::FK, "S1", "B1", {{"JH.1", ""}, {"TH.1", ""}, {"YF.1", "10"}}));
    QCOMPARE(f.bank(), m("-160"));  // money out: 200 − 50 + 10
    QVERIFY(f.settled("JH.1").isOver);
    // As on the receipt side, the purchase return's settled amount is positive even though it
    // reduces the money paid out.
    QCOMPARE(f.settled("TH.1").getedMoney, m("50"));
    QCOMPARE(f.opening("YF.1"), m("10"));
    QVERIFY(UnauditMoneyBill(f.c(), MoneyBillKind::FK, code, kCtx).ok());
    QCOMPARE(f.bank(), Money());

    // Only the payment-side balance is set, to 500; the receipt side stays 0.
    test::setUnitBalances(f.c(), "S1", "0", "500");
    f.saveAndAudit(test::moneyBill(f.c(), MoneyBillKind::FK, "S1", "B1", {{"JH.1", "120"}}, true));
    QCOMPARE(f.paid(), m("380"));
    // Paying 120 from the prepayment balance leaves 380, touches neither the receipt-side balance
    // nor the account.
    QCOMPARE(f.received("S1"), Money());
    QCOMPARE(f.bank(), Money());
  }

  // A sales bill whose discount equals its amount, audited from its list,
  // is settled at once and never offered to a receipt.
  void zeroReceivableIsNeverOffered() {
    Fixture f;
    test::addPricedGoods(f.c(), "G1", "螺丝", "8", "12");
    test::addWarehouse(f.c(), "总仓");
    bills::Bill xs;
    xs.header.kind = bills::BillKind::XS;
    xs.header.billMan = "张三";
    xs.header.cusCode = "C1";
    xs.header.cusName = "客户一";
    xs.header.ckName = "总仓";
    bills::BillLine l;
    l.sh = 1;
    l.spCode = "G1";
    l.spName = "螺丝";
    // At a price of 12 and a quantity of 2 the line comes to 24. The discount of 24 set below
    // therefore leaves a receivable of 0.
    l.spPrice = m("12");
    l.spQty = m("2");
    l.jk = m("1");
    xs.lines.push_back(l);
    // The bill is recalculated before the discount is set, so the discount applies to the computed
    // amount of 24.
    bills::recalcBill(xs, kCtx.formats);
    bills::setDiscountAmount(xs, m("24"), kCtx.formats);
    const QString code = bills::SaveNewBill(f.c(), xs, kCtx);
    QVERIFY(bills::AuditBill(f.c(), bills::BillKind::XS, code, kCtx).ok());
    // Auditing the sales bill alone marks it settled, because nothing remains to receive.
    QVERIFY(f.settled(code).isOver);
    QVERIFY(f.open().empty());
  }

  // ---- audit state ----

  void auditMovesMoneyOnce() {
    Fixture f;
    test::addBusinessBill(f.c(), "XS.1", "XS", "C1", "100");
    MoneyBill b = test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{"XS.1", "70"}});
    const QString code = CheckAndSaveMoneyBill(f.c(), b, kCtx, false);
    // New receipt codes start with "SK.", then today's date as yyyyMMdd, then "-".
    QVERIFY(code.startsWith("SK." + QDate::currentDate().toString("yyyyMMdd") + "-"));
    // A saved draft is not yet audited, so reversing it is reported rather than refused with an
    // exception.
    QCOMPARE(UnauditMoneyBill(f.c(), MoneyBillKind::SK, code, kCtx).status,
             bills::AuditStatus::AlreadyUnaudited);
    QVERIFY(AuditMoneyBill(f.c(), MoneyBillKind::SK, code, kCtx).ok());
    const bills::AuditResult again = AuditMoneyBill(f.c(), MoneyBillKind::SK, code, kCtx);
    QCOMPARE(again.status, bills::AuditStatus::AlreadyAudited);
    QCOMPARE(again.message, QString("单据已经处于审核状态，不需执行此操作。"));
    // The repeated audit was turned away, so the account holds 70 only once.
    QCOMPARE(f.bank(), m("70"));
    QCOMPARE(f.settled("XS.1").getedMoney, m("70"));
    // A receipt is not a payment.
    QCOMPARE(AuditMoneyBill(f.c(), MoneyBillKind::FK, code, kCtx).status,
             bills::AuditStatus::NotFound);
    // Audited: no edit, no delete.
    QVERIFY_THROWS_EXCEPTION(bills::BillRefused, SaveEditedMoneyBill(f.c(), b, kCtx));
    QVERIFY_THROWS_EXCEPTION(bills::BillRefused, DeleteMoneyBill(f.c(), MoneyBillKind::SK, code));
    // Deleting a line of an audited bill returns false instead of throwing.
    QVERIFY(!DeleteMoneyBillLine(f.c(), MoneyBillKind::SK, code, 1));
    QVERIFY(UnauditMoneyBill(f.c(), MoneyBillKind::SK, code, kCtx).ok());
    QCOMPARE(UnauditMoneyBill(f.c(), MoneyBillKind::SK, code, kCtx).message,
             QString("单据已经处于去审核状态，不需执行此操作。"));
    // Once the bill is unaudited it can be deleted, and its lines in SKFKBILL_2 go with it.
    DeleteMoneyBill(f.c(), MoneyBillKind::SK, code);
    QCOMPARE(test::countRows(f.c(), "SELECT COUNT(*) FROM SKFKBILL_2"), 0);
  }

  // An audit whose account is gone moves nothing at all.
  void auditOfAMissingAccountMovesNothing() {
    Fixture f;
    test::addBusinessBill(f.c(), "XS.1", "XS", "C1", "100");
    MoneyBill b = test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{"XS.1", "70"}});
    const QString code = CheckAndSaveMoneyBill(f.c(), b, kCtx, false);
    // The account row is removed by hand in a committed transaction, so the audit below finds the
    // bill's account missing.
    db::inTransaction(
        f.c(), [](db::Transaction& tx) { tx.exec("DELETE FROM ZLBANK WHERE BANKCODE = 'B1'"); });
    QVERIFY_THROWS_EXCEPTION(bills::BillRefused,
                             AuditMoneyBill(f.c(), MoneyBillKind::SK, code, kCtx));
    // The refused audit leaves XS.1 unsettled and the receipt unaudited. None of its effects
    // remain.
    QCOMPARE(f.settled("XS.1").getedMoney, Money());
    QCOMPARE(f.read([&](db::Transaction& tx) {
      return *IsMoneyBillAudited(tx, MoneyBillKind::SK, code);
    }),
             false);
  }

  // ---- save and load ----

  void editedBillKeepsItsStampsAndLines() {
    Fixture f;
    test::addBusinessBill(f.c(), "XS.1", "XS", "C1", "100");
    test::addBusinessBill(f.c(), "XT.1", "XT", "C1", "30");
    test::addBusinessBill(f.c(), "XS.2", "XS", "C1", "60");
    MoneyBill b = test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1",
                                  {{"XS.1", "100"}, {"XT.1", "-30"}, {"XS.2", "60"}});
    b.lines[2].note = "尾款";
    const QString code = CheckAndSaveMoneyBill(f.c(), b, kCtx, false);
    // The save writes the computed total back into b, the bill it was given.
    QCOMPARE(b.header.billMoney, m("130"));
    std::optional<MoneyBill> loaded = LoadMoneyBill(f.c(), MoneyBillKind::SK, code);
    QVERIFY(loaded);
    QCOMPARE(loaded->header.billMoney, m("130"));
    QCOMPARE(loaded->lines.size(), size_t(3));
    const MoneyBillLine& ret = loaded->lines[1];
    QCOMPARE(ret.busBillType, QString("销售退货单"));
    QCOMPARE(*ret.billMoney, m("-30"));
    QCOMPARE(*ret.noMoney, m("-30"));
    QCOMPARE(*ret.amount, m("-30"));
    QCOMPARE(loaded->lines[2].note, QString("尾款"));
    // The input stamp is kept so the test can check that the edited save leaves it unchanged.
    const QString input = loaded->header.inputDate;

    // The return's line goes, the second sales line changes.
    loaded->lines.erase(loaded->lines.begin() + 1);
    loaded->lines[1].amount = m("25.5");
    loaded->header.billNote = "改";
    // Passing true saves over the existing code. The new total is 100 + 25.5 = 125.5.
    CheckAndSaveMoneyBill(f.c(), *loaded, kCtx, true);
    std::optional<MoneyBill> again = LoadMoneyBill(f.c(), MoneyBillKind::SK, code);
    QCOMPARE(again->header.billMoney, m("125.5"));
    QCOMPARE(again->header.inputDate, input);
    QCOMPARE(again->header.billNote, QString("改"));
    QCOMPARE(again->lines.size(), size_t(2));
    // The remaining second line keeps its stored number 3 rather than being renumbered to 2 after
    // the deletion.
    QCOMPARE(again->lines[1].sh, 3);
    QCOMPARE(*again->lines[1].amount, m("25.5"));
    QVERIFY(AuditMoneyBill(f.c(), MoneyBillKind::SK, code, kCtx).ok());
    QCOMPARE(f.bank(), m("125.5"));
    // The removed return line settles nothing when the edited bill is audited.
    QCOMPARE(f.settled("XT.1").getedMoney, Money());
  }

  void chooserListsOnlyTheUnitsOpenBillsOfThePeriod() {
    Fixture f;
    const QDate today = QDate::currentDate();
    test::addBusinessBill(f.c(), "XS.1", "XS", "C1", "100");
    // The trailing false leaves XS.2 as an unaudited draft. XS.4 below is dated three months back,
    // which is outside the one-day window queried here.
    test::addBusinessBill(f.c(), "XS.2", "XS", "C1", "100", "0", false);  // draft
    test::addBusinessBill(f.c(), "XS.3", "XS", "C2", "100");              // another unit
    test::addBusinessBill(f.c(), "XS.4", "XS", "C1", "100", "0", true, today.addMonths(-3));
    test::addBusinessBill(f.c(), "JH.1", "JH", "C1", "100");  // a purchase
    // Only XS.1 is audited, belongs to C1, is a sales bill and is dated inside the window.
    const auto rows = openBills(f.c(), {MoneyBillKind::SK, "C1", today.addDays(-1), today});
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].billCode, QString("XS.1"));
    QCOMPARE(rows[0].cusName, QString("客户一"));
  }

  // ---- refusals that depend on receipts and payments ----

  void settledBillsAccountsAndUnitsAreKept() {
    Fixture f;
    test::addBusinessBill(f.c(), "XS.1", "XS", "C1", "100");
    test::addBusinessBill(f.c(), "JH.1", "JH", "S1", "100");
    // A draft receipt is enough to hold the bill, the account and the unit.
    MoneyBill sk = test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{"XS.1", "10"}});
    // The receipt is only saved, never audited. Even so, the reverse audit, the account deletions
    // and the deletion of C1 below are all refused.
    CheckAndSaveMoneyBill(f.c(), sk, kCtx, false);
    MoneyBill fk = test::moneyBill(f.c(), MoneyBillKind::FK, "S1", "B2", {{"JH.1", "10"}});
    CheckAndSaveMoneyBill(f.c(), fk, kCtx, false);
    const bills::AuditResult xs = bills::UnauditBill(f.c(), bills::BillKind::XS, "XS.1", kCtx);
    QCOMPARE(xs.status, bills::AuditStatus::RefusedByMoneyBill);
    QCOMPARE(xs.message,
             QString("单据去审失败，已发生收款核销记录。如需去审请删除相关的销售收款单"));
    const bills::AuditResult jh = bills::UnauditBill(f.c(), bills::BillKind::JH, "JH.1", kCtx);
    QCOMPARE(jh.message,
             QString("单据去审失败，已发生付款核销记录。如需去审请删除相关的采购付款单"));
    QCOMPARE(masterdata::deleteBankAccount(f.c(), "B1"),
             masterdata::BankDeleteOutcome::UsedByReceipt);
    // The account used only by a payment is refused with the same outcome as one used by a
    // receipt.
    QCOMPARE(masterdata::deleteBankAccount(f.c(), "B2"),
             masterdata::BankDeleteOutcome::UsedByReceipt);
    QCOMPARE(masterdata::deleteTradingUnit(f.c(), "C1"), masterdata::DeleteOutcome::InUse);
    // C2 has no bills of any kind, so it can be deleted.
    QCOMPARE(masterdata::deleteTradingUnit(f.c(), "C2"), masterdata::DeleteOutcome::Deleted);
    // Once the receipt is gone the sales bill can be reversed.
    DeleteMoneyBill(f.c(), MoneyBillKind::SK, sk.header.billCode);
    QVERIFY(bills::UnauditBill(f.c(), bills::BillKind::XS, "XS.1", kCtx).ok());
  }

  // A draft receipt naming a sales bill and the bill's reverse audit at the
  // same moment, from two attachments: one of them is refused, whichever
  // comes first; never a receipt line naming a bill that is no longer
  // audited.
  void aReceiptAndAReverseAuditOfItsBillNeverBothSucceed_data() {
    QTest::addColumn<bool>("receiptFirst");
    QTest::newRow("receipt first") << true;
    QTest::newRow("reverse audit first") << false;
  }
  void aReceiptAndAReverseAuditOfItsBillNeverBothSucceed() {
    QFETCH(bool, receiptFirst);
    Fixture f;
    test::addBusinessBill(f.c(), "XS.1", "XS", "C1", "100");
    // A second connection to the same account set lets the two operations run in separate
    // transactions.
    auto other = test::attach(f.set.path());
    MoneyBill sk = test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{"XS.1", "10"}});
    bool receiptSaved = false, reversed = false;
    QString refusal;
    {
      // The first one's transaction stays open while the second one runs.
      db::Transaction first(receiptFirst ? f.c() : *other);
      if (receiptFirst) {
        SaveNewMoneyBill(first, sk, kCtx);
        receiptSaved = true;
      } else {
        QVERIFY(bills::UnauditBill(first, bills::BillKind::XS, "XS.1", kCtx).ok());
        reversed = true;
      }
      std::thread second([&] {
        try {
          if (receiptFirst) {
            const bills::AuditResult r = bills::UnauditBill(*other, bills::BillKind::XS, "XS.1", kCtx);
            reversed = r.ok();
            refusal = r.message;
          } else {
            // The full save opens its own transaction on f.c(), while the first transaction holds
            // the other connection.
            CheckAndSaveMoneyBill(f.c(), sk, kCtx, false);
            receiptSaved = true;
          }
        } catch (const std::exception& e) {
          refusal = QString::fromUtf8(e.what());
        }
      });
      // The 500 ms pause gives the second operation time to start while the first transaction is
      // still open. Committing and then joining lets it finish against the committed state.
      QTest::qWait(500);
      first.commit();
      second.join();
    }
    qInfo().noquote() << "refused:" << refusal;
    // Exactly one of the two operations succeeded, whichever ran first.
    QVERIFY(receiptSaved != reversed);
    const bool audited = db::inTransaction(f.c(), [&](db::Transaction& tx) {
      return std::get<bool>(tx.scalar("SELECT ISSH FROM BUSBILL WHERE BILLCODE = 'XS.1'"));
    });
    const std::int64_t lines =
        test::countRows(f.c(), "SELECT COUNT(*) FROM SKFKBILL_2 WHERE BUSBILLCODE = 'XS.1'");
    // A receipt line naming XS.1 may exist only while XS.1 is still audited.
    QVERIFY(audited || lines == 0);
    // The sales bill stays audited exactly when the receipt was the one saved.
    QCOMPARE(audited, receiptSaved);
  }
};

// The test runs without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMoneyBills)
#include "tst_moneybills.moc"
