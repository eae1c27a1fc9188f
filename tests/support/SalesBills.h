#pragma once
// A small account set for the sales, profit and statistics reports: two
// customers (the second with an apostrophe in its name), two handlers, two
// goods in two classes, one warehouse, bills over January to March 2024
// saved and audited through the bill services, and one receipt.
//
//   JH 2023-12-01 S1 张三  G1 100 × 8, G2 100 × 1                    (before the range)
//   JH 2024-01-02 S1 张三  G1 10 × 8 = 80
//   XS 2024-01-10 C1 张三  G1 10 × 12 = 120 (cost 8), G2 5 × 4 = 20 (cost 1)
//                          discount 10, freight 15: receivable 130, cost 85, profit 45
//   RK 2024-01-15 S1 张三  盘盈 G1 4 × 8 = 32
//   XS 2024-02-05 C2 李四  G1 5 × 12 = 60 (cost 8): receivable 60, profit 20;
//                          received 25 (an audited receipt)
//   CK 2024-02-15 S1 张三  领用 G1 1 × 8 = 8
//   XS 2024-02-20 C1 李四  G2 10 × 4 = 40 (cost 1)                   (not audited)
//   XT 2024-02-25 C1 张三  G1 2 × 12 = 24
//   TH 2024-03-01 S1 张三  G1 3 × 8 = 24
//   XS 2024-03-15 C2 张三  G1 1 × 12 (cost 8), G2 2 × 4 (cost 1)
//                          discount 2: receivable 18, cost 10, profit 8
//   CK 2024-03-16 S1 张三  报损 G2 2 × 1 = 2
//   XS 2024-04-01 C1 张三  G1 1 × 12                                 (after the range)

#include <QDate>

#include "engine/bills/BillService.h"
#include "engine/finance/MoneyBillService.h"
#include "support/DataFixtures.h"
#include "support/MoneyFixtures.h"

namespace qm::test {

inline const bills::BillContext kSalesCtx{QStringLiteral("管理员"), bills::NumberFormats{}};

inline QString salesCustomerName(const QString& code) {
  if (code == QLatin1String("C1")) return QStringLiteral("客户一");
  if (code == QLatin1String("C2")) return QStringLiteral("客户'二");
  return QStringLiteral("供应商一");
}

struct SalesLine {
  const char* code;
  const char* qty;
  const char* price;
  const char* cost = "0";
};

inline bills::Bill salesBill(bills::BillKind kind, const QDate& day, const char* unit,
                             const char* handler, std::vector<SalesLine> lines,
                             const char* discount = "0", const char* freight = "0",
                             const char* type = "") {
  using namespace bills;
  Bill b;
  b.header.kind = kind;
  b.header.dDate = day;
  b.header.billMan = QString::fromUtf8(handler);
  b.header.cusCode = QString::fromLatin1(unit);
  b.header.cusName = salesCustomerName(b.header.cusCode);
  b.header.ckName = QStringLiteral("甲仓");
  b.header.inOutType = QString::fromUtf8(type);
  b.header.wlMoney = Money::fromText(QString::fromLatin1(freight));
  int sh = 0;
  for (const SalesLine& r : lines) {
    BillLine l;
    l.sh = ++sh;
    l.spCode = QString::fromLatin1(r.code);
    l.spName = l.spCode == QLatin1String("G1") ? QStringLiteral("螺丝") : QStringLiteral("螺母");
    l.spDw = QStringLiteral("个");
    l.spPrice = Money::fromText(QString::fromLatin1(r.price));
    l.spQty = Money::fromText(QString::fromLatin1(r.qty));
    l.jk = Money::fromInt(1);
    l.spInPrice = Money::fromText(QString::fromLatin1(r.cost));
    b.lines.push_back(l);
  }
  recalcBill(b, kSalesCtx.formats);
  setDiscountAmount(b, Money::fromText(QString::fromLatin1(discount)), kSalesCtx.formats);
  return b;
}

inline QString saveSalesBill(db::Connection& conn, bills::Bill b, bool audit = true) {
  const QString code = bills::SaveNewBill(conn, b, kSalesCtx);
  if (audit) bills::AuditBill(conn, b.header.kind, code, kSalesCtx);
  return code;
}

// The codes of the bills the tests name.
struct SalesBills {
  QString xsJan, xsFeb, xsFebOpen, xsMar;
};

inline SalesBills makeSalesBills(db::Connection& conn) {
  using bills::BillKind;
  conn.executeImmediate(QStringLiteral(
      "INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '五金')"));
  conn.executeImmediate(QStringLiteral(
      "INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (2, 1, '螺母类')"));
  addPricedGoods(conn, QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("8"),
                 QStringLiteral("12"));
  addPricedGoods(conn, QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("1"),
                 QStringLiteral("4"));
  conn.executeImmediate(QStringLiteral("UPDATE ZLSPINFO SET CLASSID = 1 WHERE SPCODE = 'G1'"));
  conn.executeImmediate(QStringLiteral("UPDATE ZLSPINFO SET CLASSID = 2 WHERE SPCODE = 'G2'"));
  addWarehouse(conn, QStringLiteral("甲仓"));
  addCustomer(conn, QStringLiteral("C1"), QStringLiteral("客户一"));
  addCustomer(conn, QStringLiteral("C2"), QStringLiteral("客户'二"));
  addCustomer(conn, QStringLiteral("S1"), QStringLiteral("供应商一"));
  addEmployee(conn, QStringLiteral("E1"), QStringLiteral("张三"));
  addEmployee(conn, QStringLiteral("E2"), QStringLiteral("李四"));
  addBank(conn, QStringLiteral("B1"), QStringLiteral("现金"));
  const auto d = [](int y, int m, int day) { return QDate(y, m, day); };
  const char* zs = "张三";
  const char* ls = "李四";
  SalesBills s;
  saveSalesBill(conn, salesBill(BillKind::JH, d(2023, 12, 1), "S1", zs,
                                {{"G1", "100", "8"}, {"G2", "100", "1"}}));
  saveSalesBill(conn, salesBill(BillKind::JH, d(2024, 1, 2), "S1", zs, {{"G1", "10", "8"}}));
  s.xsJan = saveSalesBill(conn, salesBill(BillKind::XS, d(2024, 1, 10), "C1", zs,
                                          {{"G1", "10", "12", "8"}, {"G2", "5", "4", "1"}}, "10",
                                          "15"));
  saveSalesBill(conn, salesBill(BillKind::RK, d(2024, 1, 15), "S1", zs, {{"G1", "4", "8"}}, "0",
                                "0", "盘盈"));
  s.xsFeb = saveSalesBill(conn, salesBill(BillKind::XS, d(2024, 2, 5), "C2", ls,
                                          {{"G1", "5", "12", "8"}}));
  saveSalesBill(conn, salesBill(BillKind::CK, d(2024, 2, 15), "S1", zs, {{"G1", "1", "8"}}, "0",
                                "0", "领用"));
  s.xsFebOpen = saveSalesBill(
      conn, salesBill(BillKind::XS, d(2024, 2, 20), "C1", ls, {{"G2", "10", "4", "1"}}), false);
  saveSalesBill(conn, salesBill(BillKind::XT, d(2024, 2, 25), "C1", zs, {{"G1", "2", "12"}}));
  saveSalesBill(conn, salesBill(BillKind::TH, d(2024, 3, 1), "S1", zs, {{"G1", "3", "8"}}));
  s.xsMar = saveSalesBill(conn, salesBill(BillKind::XS, d(2024, 3, 15), "C2", zs,
                                          {{"G1", "1", "12", "8"}, {"G2", "2", "4", "1"}}, "2"));
  saveSalesBill(conn, salesBill(BillKind::CK, d(2024, 3, 16), "S1", zs, {{"G2", "2", "1"}}, "0",
                                "0", "报损"));
  saveSalesBill(conn, salesBill(BillKind::XS, d(2024, 4, 1), "C1", zs, {{"G1", "1", "12", "8"}}));
  // 25 received on the February sale.
  finance::MoneyBill receipt = moneyBill(conn, finance::MoneyBillKind::SK, QStringLiteral("C2"),
                                         QStringLiteral("B1"), {{s.xsFeb, QStringLiteral("25")}});
  const QString rc = finance::CheckAndSaveMoneyBill(conn, receipt, kSalesCtx, false);
  finance::AuditMoneyBill(conn, finance::MoneyBillKind::SK, rc, kSalesCtx);
  return s;
}

}  // namespace qm::test
