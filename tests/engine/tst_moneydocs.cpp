// Advances received and paid, income and expense, and opening receivables
// and payables on a real account set: the checks in the dialogs' order,
// save, audit and reverse audit with every balance of the money model read
// back after each step, the locks on audited drafts and on opening rows a
// receipt names, and the three money position reports against figures
// worked out by hand.

#include <QtTest>

#include "engine/db/Database.h"
#include "engine/finance/MoneyBillService.h"
#include "engine/finance/MoneyDocService.h"
#include "engine/finance/MoneyPosting.h"
#include "engine/finance/OpenBills.h"
#include "engine/reports/ReportRun.h"
#include "support/DataFixtures.h"
#include "support/MoneyFixtures.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::finance;

Q_DECLARE_METATYPE(qm::finance::MoneyDocKind)
Q_DECLARE_METATYPE(qm::finance::MoneyDocField)

namespace {

Money m(const QString& text) { return Money::fromText(text); }

const bills::BillContext kCtx{QStringLiteral("管理员"), bills::NumberFormats{}};

struct Fixture {
  test::TestAccountSet set;
  db::Connection& c() { return set.conn(); }
  Fixture() {
    test::addCustomer(c(), "C1", "客户一");
    test::addCustomer(c(), "S1", "供应商一");
    test::addBank(c(), "B1", "现金");
    test::addBank(c(), "B2", "工行");
  }
  template <class F>
  auto read(F&& f) {
    return db::inTransaction(c(), [&](db::Transaction& tx) { return f(tx); });
  }
  Money bank(const QString& code = "B1") {
    return read([&](db::Transaction& tx) { return readAccountMovements(tx, code); });
  }
  Money received(const QString& cus = "C1") {
    return read([&](db::Transaction& tx) { return readUnitReceived(tx, cus); });
  }
  Money paid(const QString& cus = "S1") {
    return read([&](db::Transaction& tx) { return readUnitPaid(tx, cus); });
  }
  // A document as its dialog fills it.
  MoneyDoc doc(MoneyDocKind kind, const QString& unit = "C1", const QString& type = {}) {
    MoneyDoc d;
    d.kind = kind;
    d.dDate = QDate::currentDate();
    d.billMan = "张三";
    if (moneyDocKindInfo(kind).hasUnit) {
      d.cusCode = unit;
      d.cusName = unit == "C1" ? "客户一" : unit == "S1" ? "供应商一" : "单位";
    }
    if (moneyDocKindInfo(kind).hasAccount) {
      d.bankCode = "B1";
      d.bankName = "现金";
    }
    if (kind == MoneyDocKind::SZ) {
      d.szType = type.isEmpty() ? kExpenseType : type;
      d.feeType = "房租";
    }
    d.billNote = "备注";
    return d;
  }
  QString save(MoneyDoc d, const QString& amount) {
    return CheckAndSaveMoneyDoc(c(), d, amount, kCtx, false);
  }
};

QString refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const bills::BillRefused& r) {
    return r.message();
  }
  return "(accepted)";
}

}  // namespace

class TestMoneyDocs : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { test::prepareProcess(); }

  // ---- audit and reverse audit: every balance after each step ----

  void auditMovesBalances_data() {
    QTest::addColumn<MoneyDocKind>("kind");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("amount");
    // After the audit: the customer's and the supplier's balances, the account.
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("account");
    QTest::newRow("advance received") << MoneyDocKind::RS << "C1" << "" << "300.5" << "300.5"
                                      << "0" << "300.5";
    QTest::newRow("advance paid") << MoneyDocKind::RF << "S1" << "" << "500" << "0" << "500"
                                  << "-500";
    QTest::newRow("negative advance") << MoneyDocKind::RS << "C1" << "" << "-20" << "-20" << "0"
                                      << "-20";
    QTest::newRow("income") << MoneyDocKind::SZ << "" << "日常收入" << "88.8" << "0" << "0"
                            << "88.8";
    QTest::newRow("expense") << MoneyDocKind::SZ << "" << "日常支出" << "200" << "0" << "0"
                             << "-200";
  }
  void auditMovesBalances() {
    QFETCH(MoneyDocKind, kind);
    QFETCH(QString, unit);
    QFETCH(QString, type);
    QFETCH(QString, amount);
    QFETCH(QString, received);
    QFETCH(QString, paid);
    QFETCH(QString, account);
    Fixture f;
    test::setUnitBalances(f.c(), "C1", "0", "0");
    test::setUnitBalances(f.c(), "S1", "0", "0");
    auto balances = [&] {
      return QStringList{f.received("C1").format("0.0###"), f.paid("S1").format("0.0###"),
                         f.bank("B1").format("0.0###")};
    };
    const QStringList none{"0.0", "0.0", "0.0"};
    const QString code = f.save(f.doc(kind, unit, type), amount);
    QVERIFY(code.startsWith(QString::fromLatin1(moneyDocKindInfo(kind).prefix)));
    QCOMPARE(balances(), none);  // a draft moves nothing

    QVERIFY(AuditMoneyDoc(f.c(), kind, code, kCtx).ok());
    const QStringList audited{m(received).format("0.0###"), m(paid).format("0.0###"),
                              m(account).format("0.0###")};
    QCOMPARE(balances(), audited);
    const std::optional<MoneyDoc> stored =
        f.read([&](db::Transaction& tx) { return LoadMoneyDoc(tx, kind, code); });
    QVERIFY(stored && stored->isSh);
    QCOMPARE(stored->shMan, QString("管理员"));

    // A second audit moves nothing; an audited document is neither edited
    // nor deleted.
    const bills::AuditResult again = AuditMoneyDoc(f.c(), kind, code, kCtx);
    QCOMPARE(again.message, kMsgDocAlreadyAudited);
    QCOMPARE(balances(), audited);
    MoneyDoc edited = *stored;
    QCOMPARE(refusal([&] { CheckAndSaveMoneyDoc(f.c(), edited, "1", kCtx, true); }),
             moneyDocTexts(kind).editRefused);
    QCOMPARE(refusal([&] { DeleteMoneyDoc(f.c(), kind, code); }), moneyDocTexts(kind).deleteRefused);

    QVERIFY(UnauditMoneyDoc(f.c(), kind, code, kCtx).ok());
    QCOMPARE(balances(), none);
    QCOMPARE(UnauditMoneyDoc(f.c(), kind, code, kCtx).message, kMsgDocAlreadyUnaudited);
    QCOMPARE(balances(), none);

    // The draft again: edited, then deleted.
    MoneyDoc again2 = *f.read([&](db::Transaction& tx) { return LoadMoneyDoc(tx, kind, code); });
    again2.billNote = "改过";
    CheckAndSaveMoneyDoc(f.c(), again2, "7", kCtx, true);
    const auto changed = f.read([&](db::Transaction& tx) { return LoadMoneyDoc(tx, kind, code); });
    QCOMPARE(changed->billMoney, m("7"));
    QCOMPARE(changed->billNote, QString("改过"));
    DeleteMoneyDoc(f.c(), kind, code);
    QVERIFY(!f.read([&](db::Transaction& tx) { return LoadMoneyDoc(tx, kind, code); }));
  }

  // A reverse audit of an advance already spent leaves the balance negative.
  void reverseOfSpentAdvanceGoesNegative() {
    Fixture f;
    test::setUnitBalances(f.c(), "C1", "0", "0");
    const QString rs = f.save(f.doc(MoneyDocKind::RS), "100");
    QVERIFY(AuditMoneyDoc(f.c(), MoneyDocKind::RS, rs, kCtx).ok());
    test::addBusinessBill(f.c(), "XS.1", "XS", "C1", "80");
    MoneyBill sk = test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B2", {{"XS.1", "80"}}, true);
    const QString skCode = CheckAndSaveMoneyBill(f.c(), sk, kCtx, false);
    QVERIFY(AuditMoneyBill(f.c(), MoneyBillKind::SK, skCode, kCtx).ok());
    QCOMPARE(f.received(), m("20"));
    QVERIFY(UnauditMoneyDoc(f.c(), MoneyDocKind::RS, rs, kCtx).ok());
    QCOMPARE(f.received(), m("-80"));
    QCOMPARE(f.bank("B1"), m("0"));
  }

  // ---- the checks, first fault wins ----

  void checksInOrder_data() {
    QTest::addColumn<MoneyDocKind>("kind");
    QTest::addColumn<QString>("blank");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<MoneyDocField>("field");
    QTest::addColumn<QString>("message");
    const auto RS = MoneyDocKind::RS, SZ = MoneyDocKind::SZ, YS = MoneyDocKind::YS;
    using F = MoneyDocField;
    QTest::newRow("RS code") << RS << "code account handler unit" << "" << F::BillCode
                             << "单据编号不能为空。";
    QTest::newRow("RS account") << RS << "account handler unit" << "" << F::Account
                                << "结算帐户不能为空。";
    QTest::newRow("RS handler") << RS << "handler unit" << "" << F::Handler << "经办人不能为空。";
    QTest::newRow("RS amount blank") << RS << "unit" << " " << F::Amount << "本次金额不能为空。";
    QTest::newRow("RS amount 0") << RS << "unit" << "0" << F::Amount << "请正确输入本次金额。";
    QTest::newRow("RS amount abc") << RS << "unit" << "abc" << F::Amount << "请正确输入本次金额。";
    QTest::newRow("RS unit") << RS << "unit" << "5" << F::Unit << "请选择往来单位。";
    QTest::newRow("RS taken code") << RS << "taken" << "5" << F::BillCode
                                   << "本单据已经保存，请新增另一张单据。";
    QTest::newRow("RS unknown unit") << RS << "ghost" << "5" << F::Unit
                                     << "往来单位【C9】不存在。";
    QTest::newRow("SZ type") << SZ << "type fee handler" << "" << F::SzType << "请选择收支类型。";
    QTest::newRow("SZ fee") << SZ << "fee handler" << "" << F::FeeType
                            << "请选择或输入费用类型。";
    QTest::newRow("SZ handler") << SZ << "handler" << "" << F::Handler << "经办人不能为空。";
    QTest::newRow("SZ amount") << SZ << "" << "" << F::Amount << "收支金额不能为空。";
    QTest::newRow("SZ amount 0") << SZ << "" << "0.00" << F::Amount << "请正确输入收支金额。";
    QTest::newRow("YS unit") << YS << "unit handler" << "" << F::Unit << "往来单位不能为空。";
    QTest::newRow("YS handler") << YS << "handler" << "" << F::Handler << "经办人不能为空。";
    QTest::newRow("YS amount") << YS << "" << "" << F::Amount << "期初金额不能为空。";
    QTest::newRow("YS amount 0") << YS << "" << "0" << F::Amount << "请正确输入期初金额。";
    QTest::newRow("YS taken code") << YS << "taken" << "5" << F::BillCode
                                   << "本单据已经存在，请新增另一张单据。";
    QTest::newRow("YS unit has a row") << YS << "second" << "5" << F::Unit
                                       << "本往来单位已经录入期初，不需要再录。";
  }
  void checksInOrder() {
    QFETCH(MoneyDocKind, kind);
    QFETCH(QString, blank);
    QFETCH(QString, amount);
    QFETCH(MoneyDocField, field);
    QFETCH(QString, message);
    Fixture f;
    const QString first = f.save(f.doc(kind), "1");
    MoneyDoc d = f.doc(kind);
    d.billCode = blank.contains("taken") ? first : QString("X.1");
    const QStringList b = blank.split(' ', Qt::SkipEmptyParts);
    if (b.contains("code")) d.billCode.clear();
    if (b.contains("account")) d.bankCode = d.bankName = "";
    if (b.contains("handler")) d.billMan = " ";
    if (b.contains("unit")) d.cusCode = d.cusName = "";
    if (b.contains("type")) d.szType = "日常杂项";
    if (b.contains("fee")) d.feeType = "";
    if (b.contains("ghost")) d.cusCode = "C9";
    if (kind == MoneyDocKind::YS && !b.contains("second") && !b.contains("taken") &&
        !b.contains("unit"))
      d.cusCode = "S1";  // a unit without an opening row
    const auto fault = f.read([&](db::Transaction& tx) {
      return CheckMoneyDocInput(tx, d, amount, true);
    });
    QVERIFY(fault.has_value());
    QCOMPARE(fault->message, message);
    QCOMPARE(fault->field, field);
    // The save runs the same checks and writes nothing (a new document
    // without a code gets one there).
    if (!b.contains("code"))
      QCOMPARE(refusal([&] { CheckAndSaveMoneyDoc(f.c(), d, amount, kCtx, false); }), message);
  }

  // ---- opening rows ----

  void openingRows() {
    Fixture f;
    const QString ys = f.save(f.doc(MoneyDocKind::YS, "C1"), "1000");
    QVERIFY(ys.startsWith("YS."));
    // Effective at save: a receipt may settle it at once.
    QCOMPARE(openBills(f.c(), {MoneyBillKind::SK, "C1", QDate::currentDate().addDays(-1),
                               QDate::currentDate()})
                 .size(),
             size_t(1));
    // One per unit and side: a payable of the same unit is still taken, and
    // a negative amount too.
    QCOMPARE(refusal([&] { f.save(f.doc(MoneyDocKind::YS, "C1"), "5"); }), kMsgOpeningUnitTaken);
    QVERIFY(f.save(f.doc(MoneyDocKind::YF, "C1"), "-40").startsWith("YF."));
    // An edit may not move a row onto a unit that has one.
    const QString other = f.save(f.doc(MoneyDocKind::YS, "S1"), "3");
    MoneyDoc moved = *f.read([&](db::Transaction& tx) { return LoadMoneyDoc(tx, MoneyDocKind::YS, other); });
    moved.cusCode = "C1";
    QCOMPARE(refusal([&] { CheckAndSaveMoneyDoc(f.c(), moved, "3", kCtx, true); }),
             kMsgOpeningUnitTaken);

    // A draft receipt naming the row locks it against edit and delete.
    MoneyBill sk = test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{ys, "400"}});
    const QString skCode = CheckAndSaveMoneyBill(f.c(), sk, kCtx, false);
    MoneyDoc row = *f.read([&](db::Transaction& tx) { return LoadMoneyDoc(tx, MoneyDocKind::YS, ys); });
    QCOMPARE(refusal([&] { CheckAndSaveMoneyDoc(f.c(), row, "999", kCtx, true); }),
             QString("不能修改，原因：在销售收款单中已有本单据的收款记录"));
    QCOMPARE(refusal([&] { DeleteMoneyDoc(f.c(), MoneyDocKind::YS, ys); }),
             QString("不能删除，原因：在销售收款单中已有本单据的收款记录"));

    // Settled in part by the audit; no longer offered once settled in full.
    QVERIFY(AuditMoneyBill(f.c(), MoneyBillKind::SK, skCode, kCtx).ok());
    QCOMPARE(f.read([&](db::Transaction& tx) { return readOpeningSettled(tx, ys); }), m("400"));
    MoneyBill rest = test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{ys, ""}});
    const QString restCode = CheckAndSaveMoneyBill(f.c(), rest, kCtx, false);
    QVERIFY(AuditMoneyBill(f.c(), MoneyBillKind::SK, restCode, kCtx).ok());
    QVERIFY(!f.read([&](db::Transaction& tx) {
      return findOpenBill(tx, MoneyBillKind::SK, "C1", ys);
    }).has_value());

    // The payable of a supplier is free until a payment names it.
    const QString yf = f.save(f.doc(MoneyDocKind::YF, "S1"), "60");
    MoneyDoc free = *f.read([&](db::Transaction& tx) { return LoadMoneyDoc(tx, MoneyDocKind::YF, yf); });
    CheckAndSaveMoneyDoc(f.c(), free, "70", kCtx, true);
    QCOMPARE(f.read([&](db::Transaction& tx) { return LoadMoneyDoc(tx, MoneyDocKind::YF, yf); })
                 ->billMoney,
             m("70"));
    DeleteMoneyDoc(f.c(), MoneyDocKind::YF, yf);
    QCOMPARE(refusal([&] { DeleteMoneyDoc(f.c(), MoneyDocKind::YF, yf); }), bills::kMsgBillNotFound);
  }

  void incomeListFilter() {
    Fixture f;
    const QString a = f.save(f.doc(MoneyDocKind::SZ, "", kExpenseType), "1");
    const QString b = f.save(f.doc(MoneyDocKind::SZ, "", kIncomeType), "2");
    const QString c = f.save(f.doc(MoneyDocKind::SZ, "", kIncomeType), "3");
    auto codes = [&](IncomeFilter filter) {
      const data::QueryText q = moneyDocListQuery(MoneyDocKind::SZ, filter);
      return f.read([&](db::Transaction& tx) {
        auto st = tx.prepare(q.sql);
        q.bindTo(st);
        st.execute();
        QStringList out;
        while (st.next()) out << st.text("BILLCODE").trimmed();
        return out;
      });
    };
    QCOMPARE(codes(IncomeFilter::All), QStringList({a, b, c}));
    QCOMPARE(codes(IncomeFilter::Expense), QStringList({a}));
    QCOMPARE(codes(IncomeFilter::Income), QStringList({b, c}));
  }

  // ---- the money position reports against hand-worked figures ----

  void balanceReports() {
    Fixture f;
    const QDate today = QDate::currentDate();
    db::inTransaction(f.c(), [](db::Transaction& tx) {
      tx.exec("UPDATE ZLBANK SET INITMONEY = 1000 WHERE BANKCODE = 'B1'");
    });
    test::setUnitBalances(f.c(), "C1", "0", "0");
    // Sales 500 less 20 discount, a return of 50, an opening row of 300,
    // an unaudited sale (left out) and an old sale outside the range.
    test::addBusinessBill(f.c(), "XS.1", "XS", "C1", "500", "20");
    test::addBusinessBill(f.c(), "XT.1", "XT", "C1", "50");
    test::addBusinessBill(f.c(), "XS.2", "XS", "C1", "999", "0", false);
    test::addBusinessBill(f.c(), "XS.OLD", "XS", "C1", "7", "0", true, today.addYears(-2));
    const QString ys = f.save(f.doc(MoneyDocKind::YS, "C1"), "300");
    // An advance of 100 and a receipt of 200 on XS.1 from the account, then
    // 80 of XS.1 settled from the advance.
    const QString rs = f.save(f.doc(MoneyDocKind::RS), "100");
    QVERIFY(AuditMoneyDoc(f.c(), MoneyDocKind::RS, rs, kCtx).ok());
    MoneyBill part = test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{"XS.1", "200"}});
    QVERIFY(AuditMoneyBill(f.c(), MoneyBillKind::SK,
                           CheckAndSaveMoneyBill(f.c(), part, kCtx, false), kCtx)
                .ok());
    MoneyBill prepaid =
        test::moneyBill(f.c(), MoneyBillKind::SK, "C1", "B1", {{"XS.1", "80"}}, true);
    QVERIFY(AuditMoneyBill(f.c(), MoneyBillKind::SK,
                           CheckAndSaveMoneyBill(f.c(), prepaid, kCtx, false), kCtx)
                .ok());
    // Income 30, expense 12.5; an unaudited expense is left out.
    QVERIFY(AuditMoneyDoc(f.c(), MoneyDocKind::SZ, f.save(f.doc(MoneyDocKind::SZ, "", kIncomeType), "30"), kCtx).ok());
    QVERIFY(AuditMoneyDoc(f.c(), MoneyDocKind::SZ, f.save(f.doc(MoneyDocKind::SZ), "12.5"), kCtx).ok());
    f.save(f.doc(MoneyDocKind::SZ), "99");

    reports::ReportParams p;
    p.from = today.addDays(-1);
    p.to = today.addDays(1);
    const reports::ReportFormats formats;
    auto lines = [&](const QString& page, const reports::ReportParams& params) {
      return reports::reportLines(
          reports::runReport(f.c(), reports::reportDefinition(page), params), formats);
    };
    // Receivables: sales 500/20/480/280/200, opening 300/0/300/0/300,
    // return −50/0/−50/0/−50.
    QCOMPARE(lines("TfrmYsGetCount", p),
             QStringList({"客户编码\t客户名称\t单据总金额\t优惠总金额\t应收总金额\t已收总金额\t未收总金额",
                          "C1\t客户一\t750.00\t20.00\t730.00\t280.00\t450.00",
                          "合计\t\t750.00\t20.00\t730.00\t280.00\t450.00"}));
    // A filter on another unit's name finds nothing; on its own name, the row.
    reports::ReportParams other = p;
    other.filters.insert("unit", "供应商一");
    QCOMPARE(lines("TfrmYsGetCount", other).size(), 2);
    other.filters.insert("unit", "客户一");
    QCOMPARE(lines("TfrmYsGetCount", other).size(), 3);
    // Payables: purchases, returns to the supplier and the opening payable;
    // a settled opening payable drops out.
    test::addBusinessBill(f.c(), "JH.1", "JH", "S1", "90", "10");
    test::addBusinessBill(f.c(), "TH.1", "TH", "S1", "15");
    f.save(f.doc(MoneyDocKind::YF, "S1"), "40");
    test::addOpeningRow(f.c(), "YF.OLD", 2, "C1", "0");
    QCOMPARE(lines("TfrmYfGetCount", p),
             QStringList({"供应商编码\t供应商名称\t单据总金额\t优惠总金额\t应付总金额\t已付总金额\t未付总金额",
                          "S1\t供应商一\t115.00\t10.00\t105.00\t0.00\t105.00",
                          "合计\t\t115.00\t10.00\t105.00\t0.00\t105.00"}));

    // Account movements of B1: opening 1000, receipt 200, advance 100,
    // income 30, expense −12.5; the prepaid receipt is no movement.
    reports::ReportParams b1 = p;
    b1.filters.insert("account", "B1)现金");
    const reports::ReportTable t =
        reports::runReport(f.c(), reports::reportDefinition("TfrmBankDetail"), b1);
    QStringList kinds;
    for (const auto& row : t.rows) kinds << db::valueToText(row[2]).trimmed();
    kinds.sort();
    QCOMPARE(kinds, QStringList({"日常支出", "日常收入", "期初金额", "销售收入", "预收款项"}));
    QCOMPARE(t.sums.value("收支金额"), m("1317.5"));
    const Money balance = f.read([](db::Transaction& tx) {
      return std::get<Money>(tx.scalar(
          "SELECT COALESCE(INITMONEY,0)+COALESCE(BANKMONEY,0) FROM ZLBANK WHERE BANKCODE='B1'"));
    });
    QCOMPARE(t.sums.value("收支金额"), balance);
    // Outside the range only the opening balances stay.
    reports::ReportParams past = b1;
    past.from = today.addYears(-3);
    past.to = today.addYears(-3);
    QCOMPARE(reports::runReport(f.c(), reports::reportDefinition("TfrmBankDetail"), past)
                 .sums.value("收支金额"),
             m("1000"));
    Q_UNUSED(ys);
  }
};

QTEST_GUILESS_MAIN(TestMoneyDocs)
#include "tst_moneydocs.moc"
