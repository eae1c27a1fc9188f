#pragma once
// A small account set for the report tests: two goods in two classes, two
// warehouses, and a few bills of every kind saved and audited through the
// bill services (one sale left unaudited), in March 2024 with one purchase
// on the day before and one sale on the day after the month.
//
// After the audits (figures the tests compare with):
//   甲仓 G1 10, 甲仓 G2 18, 乙仓 G1 4.
// March, audited:
//   JH 03-01 甲仓 S1   G1 10 × 8.00 = 80.00, G2 20 × 1.00 = 20.00
//   XT 03-10 甲仓 C1   G1 1 × 12.00 = 12.00
//   TH 03-11 甲仓 S1   G2 2 × 1.00 = 2.00
//   RK 03-05 乙仓 S1   G1 4 × 8.00 = 32.00
//   CK 03-06 乙仓      G1 1 × 8.00 = 8.00
//   DB 03-20 甲仓→乙仓 G1 2 × 8.00 = 16.00
//   PD 03-25 乙仓      G1 book 5, counted 4: −1
//   XS 03-31 甲仓 C1   G1 3 × 12.00 = 36.00
// March, unaudited: XS 03-15 甲仓 C1 G1 1 × 12.00 = 12.00
// Outside: JH 02-29 甲仓 G1 5 × 7.00; XS 04-01 甲仓 G1 1 × 12.00.

#include <QDate>
#include <QStringList>

#include "engine/bills/BillService.h"
#include "engine/db/Database.h"
#include "support/DataFixtures.h"

namespace qm::test {

inline const bills::BillContext kReportCtx{QStringLiteral("管理员"), bills::NumberFormats{}};

struct ReportLine {
  const char* code;
  const char* qty;    // PD: counted
  const char* price;  // PD: book quantity
};

inline bills::Bill reportBill(bills::BillKind kind, const QDate& day, const QString& ck,
                              const QString& unit, std::vector<ReportLine> lines,
                              const QString& outCk = {}) {
  using namespace bills;
  Bill b;
  b.header.kind = kind;
  b.header.dDate = day;
  b.header.billMan = QStringLiteral("张三");
  if (!unit.isEmpty()) {
    b.header.cusCode = unit;
    b.header.cusName = unit == QLatin1String("C1") ? QStringLiteral("客户一") : QStringLiteral("供应商一");
  }
  b.header.inOutType = QStringLiteral("其它");
  if (kind == BillKind::DB) {
    b.header.inCk = ck;
    b.header.outCk = outCk;
  } else {
    b.header.ckName = ck;
  }
  int sh = 0;
  for (const ReportLine& r : lines) {
    BillLine l;
    l.sh = ++sh;
    l.spCode = QString::fromLatin1(r.code);
    l.spName = l.spCode == QLatin1String("G1") ? QStringLiteral("螺丝") : QStringLiteral("螺母");
    l.spDw = QStringLiteral("个");
    if (kind == BillKind::PD) {
      l.spSysQty = Money::fromText(QString::fromLatin1(r.price));
      l.spPdQty = Money::fromText(QString::fromLatin1(r.qty));
    } else {
      l.spPrice = Money::fromText(QString::fromLatin1(r.price));
      l.spQty = Money::fromText(QString::fromLatin1(r.qty));
      l.jk = Money::fromInt(1);
    }
    b.lines.push_back(l);
  }
  recalcBill(b, kReportCtx.formats);
  return b;
}

// Saves (and audits) a bill; returns its code.
inline QString saveReportBill(db::Connection& conn, bills::Bill b, bool audit = true) {
  const QString code = bills::SaveNewBill(conn, b, kReportCtx);
  if (audit) bills::AuditBill(conn, b.header.kind, code, kReportCtx);
  return code;
}

// Master data and the bills above.
inline void makeReportBills(db::Connection& conn) {
  using bills::BillKind;
  conn.executeImmediate(QStringLiteral(
      "INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '五金')"));
  conn.executeImmediate(QStringLiteral(
      "INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (2, 1, '螺母类')"));
  addPricedGoods(conn, QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("8"),
                 QStringLiteral("12"));
  addPricedGoods(conn, QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("1"),
                 QStringLiteral("2"));
  conn.executeImmediate(QStringLiteral("UPDATE ZLSPINFO SET CLASSID = 1 WHERE SPCODE = 'G1'"));
  conn.executeImmediate(QStringLiteral("UPDATE ZLSPINFO SET CLASSID = 2 WHERE SPCODE = 'G2'"));
  addWarehouse(conn, QStringLiteral("甲仓"));
  addWarehouse(conn, QStringLiteral("乙仓"));
  addCustomer(conn, QStringLiteral("C1"), QStringLiteral("客户一"));
  addCustomer(conn, QStringLiteral("S1"), QStringLiteral("供应商一"));
  const auto d = [](int month, int day) { return QDate(2024, month, day); };
  const QString A = QStringLiteral("甲仓"), B = QStringLiteral("乙仓");
  const QString C1 = QStringLiteral("C1"), S1 = QStringLiteral("S1");
  saveReportBill(conn, reportBill(BillKind::JH, d(2, 29), A, S1, {{"G1", "5", "7"}}));
  saveReportBill(conn, reportBill(BillKind::JH, d(3, 1), A, S1, {{"G1", "10", "8"}, {"G2", "20", "1"}}));
  saveReportBill(conn, reportBill(BillKind::RK, d(3, 5), B, S1, {{"G1", "4", "8"}}));
  saveReportBill(conn, reportBill(BillKind::CK, d(3, 6), B, {}, {{"G1", "1", "8"}}));
  saveReportBill(conn, reportBill(BillKind::XT, d(3, 10), A, C1, {{"G1", "1", "12"}}));
  saveReportBill(conn, reportBill(BillKind::TH, d(3, 11), A, S1, {{"G2", "2", "1"}}));
  saveReportBill(conn, reportBill(BillKind::XS, d(3, 15), A, C1, {{"G1", "1", "12"}}), false);
  saveReportBill(conn, reportBill(BillKind::DB, d(3, 20), B, {}, {{"G1", "2", "8"}}, A));
  saveReportBill(conn, reportBill(BillKind::PD, d(3, 25), B, {}, {{"G1", "4", "5"}}));
  saveReportBill(conn, reportBill(BillKind::XS, d(3, 31), A, C1, {{"G1", "3", "12"}}));
  saveReportBill(conn, reportBill(BillKind::XS, d(4, 1), A, C1, {{"G1", "1", "12"}}));
}

}  // namespace qm::test
