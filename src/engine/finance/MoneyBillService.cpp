// Receipts and payments: save, load and delete.

#include "engine/finance/MoneyBillService.h"

#include <algorithm>
#include <set>

#include "engine/bills/BillTables.h"
#include "engine/data/BillRefs.h"
#include "engine/data/Codes.h"
#include "engine/db/Database.h"
#include "engine/finance/MoneyBillChecks.h"

namespace qm::finance {

using bills::BillRefused;
using bills::detail::ColumnValues;

namespace {

QString t(const QString& s) { return s.trimmed(); }

std::int64_t billType(MoneyBillKind kind) { return moneyBillKindInfo(kind).billType; }

// Gives each filled line whose SH is not positive the next number above the largest SH present, in
// list order. For example, SHs 3, 0, 0 become 3, 4, 5. Existing SHs are kept, so edited lines
// still match their stored rows by (BILLCODE, SH).
void numberLines(MoneyBill& bill) {
  int top = 0;
  for (const MoneyBillLine& l : bill.lines) top = std::max(top, l.sh);
  for (MoneyBillLine& l : bill.lines)
    if (l.sh <= 0 && l.isFilled()) l.sh = ++top;
}

// Rows with a settled bill and an amount are stored; the amount as the
// money format shows it, so that the lines add up to the total.
bool isStored(const MoneyBillLine& l) { return l.isFilled() && l.amount.has_value(); }

// Runs before any header write. It defaults the date to today, numbers new lines, rounds each
// amount to the money format and only then sets billMoney from the lines, so the stored total
// agrees with the rounded line amounts.
void prepareAmounts(MoneyBill& bill, const bills::NumberFormats& f) {
  if (!bill.header.dDate.isValid()) bill.header.dDate = QDate::currentDate();
  numberLines(bill);
  for (MoneyBillLine& l : bill.lines)
    if (l.amount) l.amount = f.asMoney(*l.amount);
  bill.header.billMoney = moneyBillTotal(bill);
}

// Shared by the insert and the update so both write the same columns; BILLCODE and INPUTDATE are
// left out so an edit cannot change them, and ISSH is always written false.
ColumnValues headerValues(const MoneyBillHeader& h, const QString& operatorName,
                          const QString& now) {
  return {{"YSYF", h.ysyf},
          {"MYBILLCODE", t(h.myBillCode)},
          {"BILLTYPE", billType(h.kind)},
          {"DDATE", h.dDate},
          {"BILLMAN", t(h.billMan)},
          {"CUSCODE", t(h.cusCode)},
          {"CUSNAME", t(h.cusName)},
          {"BANKNAME", t(h.bankName)},
          {"BANKCODE", t(h.bankCode)},
          {"BILLNOTE", t(h.billNote)},
          {"BILLMONEY", h.billMoney},
          {"OPERMAN", operatorName},
          {"LASTDATE", now},
          {"ISSH", false}};
}

// A new bill gets plain inserts. An edit upserts by (BILLCODE, SH), then deletes stored rows whose
// SH was not written this time.
void writeLines(db::Transaction& tx, const MoneyBill& bill, bool upsert) {
  const QString code = bill.header.billCode;
  const QString sql = upsert ? QStringLiteral(
                                   "UPDATE OR INSERT INTO SKFKBILL_2 (BILLCODE, SH, BUSBILLCODE, "
                                   "BILLTYPE, GETEDMONEY, GETNOTE) VALUES (?, ?, ?, ?, ?, ?) "
                                   "MATCHING (BILLCODE, SH)")
                             : QStringLiteral(
                                   "INSERT INTO SKFKBILL_2 (BILLCODE, SH, BUSBILLCODE, BILLTYPE, "
                                   "GETEDMONEY, GETNOTE) VALUES (?, ?, ?, ?, ?, ?)");
  std::optional<db::Statement> st;
  std::set<std::int64_t> kept;
  for (const MoneyBillLine& l : bill.lines) {
    if (!isStored(l)) continue;
    // Prepared on the first storable line, so a bill with no stored lines prepares nothing.
    if (!st) st.emplace(tx.prepare(sql));
    st->bind(0, code)
        .bind(1, static_cast<std::int64_t>(l.sh))
        .bind(2, t(l.busBillCode))
        .bind(3, t(l.busBillType))
        .bind(4, *l.amount)
        .bind(5, t(l.note))
        .execute();
    // Only written SHs are kept. A stored row whose line is now blank or has no amount therefore
    // falls among the rows deleted below.
    kept.insert(l.sh);
    // The business bill a line names stays audited until this save
    // commits: its reverse audit takes the same lock before it looks for
    // lines naming it.
    if (const SettledKind settled = settledKindOfCode(bill.header.kind, l.busBillCode);
        settled == SettledKind::Sales || settled == SettledKind::Return) {
      // A nullopt result passes; only a business bill found unaudited refuses the save, and the
      // throw leaves the transaction with nothing written.
      const std::optional<bool> audited = data::lockBusinessBill(tx, t(l.busBillCode));
      if (audited && !*audited)
        throw BillRefused(QStringLiteral("单据【%1】未审核或已结清。").arg(t(l.busBillCode)));
    }
    // An opening row a line names may no longer change: its row is locked
    // until this save commits, so an edit or delete of the row at the same
    // moment either comes first or finds this line.
    if (settledKindOfCode(bill.header.kind, l.busBillCode) == SettledKind::Opening)
      tx.scalar(QStringLiteral("SELECT BILLCODE FROM INITMONEY WHERE BILLCODE = ? WITH LOCK"),
                {t(l.busBillCode)});
  }
  if (!upsert) return;
  // Stored lines the bill no longer has go, so the stored lines always make
  // up the stored total.
  auto shs = tx.prepare(QStringLiteral("SELECT SH FROM SKFKBILL_2 WHERE BILLCODE = ?"));
  shs.bind(0, code).execute();
  // Stale SHs are collected first and deleted only after the select is closed.
  std::vector<std::int64_t> gone;
  while (shs.next())
    if (!kept.count(shs.integer(0))) gone.push_back(shs.integer(0));
  shs.close();
  for (std::int64_t sh : gone)
    tx.exec(QStringLiteral("DELETE FROM SKFKBILL_2 WHERE BILLCODE = ? AND SH = ?"), {code, sh});
}

// Keeps a NULL amount apart from zero, so a line loaded without an amount stays unstored on the
// next save.
std::optional<Money> moneyOrBlank(const db::Statement& st, int i) {
  if (st.isNull(i)) return std::nullopt;
  return st.money(i);
}

}  // namespace

// nullopt means no bill of this code and type. Callers use it after a guarded write changed no
// row, to tell a missing bill from an audited one.
std::optional<bool> IsMoneyBillAudited(db::Transaction& tx, MoneyBillKind kind,
                                       const QString& billCode) {
  auto st =
      tx.prepare(QStringLiteral("SELECT ISSH FROM SKFKBILL WHERE BILLCODE = ? AND BILLTYPE = ?"));
  st.bind(0, t(billCode)).bind(1, billType(kind)).execute();
  if (!st.next()) return std::nullopt;
  return st.boolean(0);
}

QString SaveNewMoneyBill(db::Transaction& tx, MoneyBill& bill, const bills::BillContext& ctx) {
  MoneyBillHeader& h = bill.header;
  const MoneyBillKindInfo& info = moneyBillKindInfo(h.kind);
  // Amounts, line numbers and the total are fixed before the code is drawn and before any row is
  // written.
  prepareAmounts(bill, ctx.formats);
  h.billCode = data::GetBillCode(tx, QStringLiteral("SKFKBILL"), QStringLiteral("BILLCODE"),
                                 QString::fromLatin1(info.prefix), bills::codeDayOf(ctx));
  const QString now = bills::stampOf(ctx);
  // BILLCODE first, then the shared header columns, then INPUTDATE and an empty SHMAN; parameters
  // bind by position in this same order.
  ColumnValues cols{{"BILLCODE", h.billCode}};
  for (auto& c : headerValues(h, ctx.operatorName, now)) cols.push_back(c);
  cols.push_back({"INPUTDATE", now});
  cols.push_back({"SHMAN", QString()});
  auto st = tx.prepare(bills::detail::insertSql("SKFKBILL", cols));
  for (size_t i = 0; i < cols.size(); ++i) st.bind(static_cast<int>(i), cols[i].second);
  st.execute();
  writeLines(tx, bill, false);
  // The in-memory stamps are set only after the header and lines were written.
  h.operMan = ctx.operatorName;
  h.inputDate = h.lastDate = now;
  h.isSh = false;
  h.shMan.clear();
  return h.billCode;
}

QString SaveNewMoneyBill(db::Connection& conn, MoneyBill& bill, const bills::BillContext& ctx) {
  return db::inTransaction(conn,
                           [&](db::Transaction& tx) { return SaveNewMoneyBill(tx, bill, ctx); });
}

void SaveEditedMoneyBill(db::Transaction& tx, MoneyBill& bill, const bills::BillContext& ctx) {
  MoneyBillHeader& h = bill.header;
  // Trimmed once so the header update and the line writes use the same key.
  h.billCode = t(h.billCode);
  prepareAmounts(bill, ctx.formats);
  const QString now = bills::stampOf(ctx);
  const ColumnValues cols = headerValues(h, ctx.operatorName, now);
  QStringList sets;
  std::vector<db::Value> params;
  for (const auto& c : cols) {
    sets << QString::fromLatin1(c.first) + QStringLiteral(" = ?");
    params.push_back(c.second);
  }
  // The two WHERE parameters follow the SET values, BILLCODE before BILLTYPE.
  params.push_back(h.billCode);
  params.push_back(billType(h.kind));
  // Only a draft changes: an audit that came first is never overwritten.
  const int changed =
      tx.exec(QStringLiteral("UPDATE SKFKBILL SET ") + sets.join(QStringLiteral(", ")) +
                  QStringLiteral(" WHERE BILLCODE = ? AND BILLTYPE = ? AND "
                                 "COALESCE(ISSH, FALSE) = FALSE"),
              params);
  // No changed row means missing, of another kind, or audited. The follow-up read tells them
  // apart: nullopt is not found, anything else was audited.
  if (changed == 0) {
    if (!IsMoneyBillAudited(tx, h.kind, h.billCode)) throw BillRefused(bills::kMsgBillNotFound);
    throw BillRefused(bills::kMsgEditAudited);
  }
  // Lines are written only after the guarded header update matched, so an audited bill's lines are
  // never touched.
  writeLines(tx, bill, true);
  h.operMan = ctx.operatorName;
  h.lastDate = now;
  h.isSh = false;
}

void SaveEditedMoneyBill(db::Connection& conn, MoneyBill& bill, const bills::BillContext& ctx) {
  db::inTransaction(conn, [&](db::Transaction& tx) { SaveEditedMoneyBill(tx, bill, ctx); });
}

QString CheckAndSaveMoneyBill(db::Connection& conn, MoneyBill& bill, const bills::BillContext& ctx,
                              bool edited) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    // Besides returning faults, this writes the unit's stored balance into bill.header.unitBalance
    // before the save uses the bill.
    const std::vector<MoneyBillFault> faults = CheckMoneyBillInput(tx, bill, ctx.formats);
    // Any fault stops the save before a row is written; only the first fault's message reaches the
    // operator.
    if (!faults.empty()) throw BillRefused(faults.front().message);
    if (edited) {
      SaveEditedMoneyBill(tx, bill, ctx);
      return bill.header.billCode;
    }
    return SaveNewMoneyBill(tx, bill, ctx);
  });
}

std::optional<MoneyBill> LoadMoneyBill(db::Transaction& tx, MoneyBillKind kind,
                                       const QString& billCode) {
  const MoneyBillKindInfo& info = moneyBillKindInfo(kind);
  auto st = tx.prepare(
      QStringLiteral("SELECT BILLCODE, DDATE, BILLMAN, CUSCODE, CUSNAME, BILLNOTE, BILLMONEY, "
                     "OPERMAN, ISSH, SHMAN, INPUTDATE, LASTDATE, BANKCODE, BANKNAME, YSYF, "
                     "MYBILLCODE FROM SKFKBILL WHERE BILLCODE = ? AND BILLTYPE = ?"));
  st.bind(0, t(billCode)).bind(1, billType(kind)).execute();
  // nullopt when no bill has this code and type.
  if (!st.next()) return std::nullopt;
  MoneyBill bill;
  MoneyBillHeader& h = bill.header;
  h.kind = kind;
  h.billCode = st.text(0).trimmed();
  h.dDate = st.date(1);
  h.billMan = st.text(2).trimmed();
  h.cusCode = st.text(3).trimmed();
  h.cusName = st.text(4).trimmed();
  h.billNote = st.text(5).trimmed();
  h.billMoney = st.money(6);
  h.operMan = st.text(7).trimmed();
  h.isSh = st.boolean(8);
  h.shMan = st.text(9).trimmed();
  h.inputDate = st.text(10).trimmed();
  h.lastDate = st.text(11).trimmed();
  h.bankCode = st.text(12).trimmed();
  h.bankName = st.text(13).trimmed();
  h.ysyf = st.boolean(14);
  h.myBillCode = st.text(15).trimmed();
  // The header cursor is closed before the balance query runs in the same transaction.
  st.close();
  h.unitBalance = unitPrepaymentBalance(tx, kind, h.cusCode);

  // Each line with the settled bill as it is now: a sales bill, a return
  // (shown negated) or an opening row of the kind.
  auto lines = tx.prepare(QStringLiteral(
      "SELECT l.SH, l.BUSBILLCODE, l.BILLTYPE, l.GETEDMONEY, l.GETNOTE, "
      "b.BILLTYPE, b.BILLMONEY, b.YHMONEY, b.GETEDMONEY, g.BILLCODE, g.BILLMONEY, g.GETEDMONEY "
      "FROM SKFKBILL_2 l "
      "LEFT JOIN BUSBILL b ON b.BILLCODE = l.BUSBILLCODE AND b.BILLTYPE IN (?, ?) "
      "LEFT JOIN INITMONEY g ON g.BILLCODE = l.BUSBILLCODE AND g.BILLTYPE = ? "
      "WHERE l.BILLCODE = ? ORDER BY l.SH ASC"));
  // The joins accept only the kind's sales and return types from BUSBILL and its opening type from
  // INITMONEY. A line naming a bill of another type therefore gets no settled amounts.
  lines.bind(0, QString::fromLatin1(info.salesCode))
      .bind(1, QString::fromLatin1(info.returnCode))
      .bind(2, static_cast<std::int64_t>(info.openingType))
      .bind(3, h.billCode)
      .execute();
  while (lines.next()) {
    MoneyBillLine l;
    l.sh = static_cast<int>(lines.integer(0));
    l.busBillCode = lines.text(1).trimmed();
    l.busBillType = lines.text(2).trimmed();
    l.amount = moneyOrBlank(lines, 3);
    l.note = lines.text(4).trimmed();
    const QString busType = lines.text(5).trimmed();
    // A non-empty BUSBILL type means the business join matched; otherwise a non-null INITMONEY
    // code means the opening join did; if neither matched, the settled amounts stay unset.
    if (!busType.isEmpty()) {
      const Money bm = lines.money(6), yh = lines.money(7), geted = lines.money(8);
      const bool ret = busType == QLatin1String(info.returnCode);
      // Return amounts are negated. For example, BILLMONEY 50, YHMONEY 5 and GETEDMONEY 10 give
      // receivable -45 and open -35.
      auto shown = [ret](Money v) { return ret ? Money() - v : v; };
      l.billMoney = shown(bm);
      l.yhMoney = shown(yh);
      l.ysMoney = shown(bm - yh);
      l.getedMoney = shown(geted);
      l.noMoney = shown(bm - yh - geted);
    } else if (!lines.isNull(9)) {
      // Opening rows carry no discount, so receivable equals BILLMONEY and the open amount is
      // BILLMONEY less GETEDMONEY.
      const Money bm = lines.money(10), geted = lines.money(11);
      l.billMoney = bm;
      l.yhMoney = Money();
      l.ysMoney = bm;
      l.getedMoney = geted;
      l.noMoney = bm - geted;
    }
    bill.lines.push_back(l);
  }
  return bill;
}

std::optional<MoneyBill> LoadMoneyBill(db::Connection& conn, MoneyBillKind kind,
                                       const QString& billCode) {
  return db::inTransaction(conn,
                           [&](db::Transaction& tx) { return LoadMoneyBill(tx, kind, billCode); });
}

// Reads the stored columns only, with no joins and no bill type filter, so it cannot tell receipts
// from payments sharing a code.
std::vector<MoneyBillLine> LoadMoneyBillLines(db::Connection& conn, const QString& billCode) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    auto st = tx.prepare(
        QStringLiteral("SELECT SH, BUSBILLCODE, BILLTYPE, GETEDMONEY, GETNOTE FROM SKFKBILL_2 "
                       "WHERE BILLCODE = ? ORDER BY SH ASC"));
    st.bind(0, t(billCode)).execute();
    std::vector<MoneyBillLine> out;
    while (st.next()) {
      MoneyBillLine l;
      l.sh = static_cast<int>(st.integer(0));
      l.busBillCode = st.text(1).trimmed();
      l.busBillType = st.text(2).trimmed();
      l.amount = moneyOrBlank(st, 3);
      l.note = st.text(4).trimmed();
      out.push_back(l);
    }
    return out;
  });
}

void DeleteMoneyBill(db::Connection& conn, MoneyBillKind kind, const QString& billCode) {
  const QString code = t(billCode);
  db::inTransaction(conn, [&](db::Transaction& tx) {
    // The guarded delete decides: an audited bill stays whole.
    const int gone = tx.exec(QStringLiteral("DELETE FROM SKFKBILL WHERE BILLCODE = ? AND "
                                            "BILLTYPE = ? AND COALESCE(ISSH, FALSE) = FALSE"),
                             {code, billType(kind)});
    // Same rule as the edit: nullopt is a missing bill, anything else an audited one.
    if (gone == 0) {
      if (!IsMoneyBillAudited(tx, kind, code)) throw BillRefused(bills::kMsgBillNotFound);
      throw BillRefused(bills::kMsgDeleteAudited);
    }
    // Runs only after the header row went; lines are keyed by BILLCODE alone, so every line of the
    // code is removed.
    tx.exec(QStringLiteral("DELETE FROM SKFKBILL_2 WHERE BILLCODE = ?"), {code});
  });
}

// The no-op update touches the draft's header row only to lock it.
bool DeleteMoneyBillLine(db::Connection& conn, MoneyBillKind kind, const QString& billCode,
                         int sh) {
  const QString code = t(billCode);
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    // The draft's header row is locked by the guarded touch, so an audit
    // cannot slip in between the test and the delete.
    const int draft = tx.exec(QStringLiteral("UPDATE SKFKBILL SET ISSH = ISSH WHERE BILLCODE = ? "
                                             "AND BILLTYPE = ? AND COALESCE(ISSH, FALSE) = FALSE"),
                              {code, billType(kind)});
    // False both for a missing bill and for an audited one, without telling which.
    if (draft == 0) return false;
    // False too when the draft has no line with this SH.
    return tx.exec(QStringLiteral("DELETE FROM SKFKBILL_2 WHERE BILLCODE = ? AND SH = ?"),
                   {code, static_cast<std::int64_t>(sh)}) > 0;
  });
}

}  // namespace qm::finance
