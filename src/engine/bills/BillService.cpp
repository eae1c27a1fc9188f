/*
 * Saves, loads and deletes bills in the database. Each Connection overload wraps its Transaction
 * overload in db::inTransaction. A save numbers the lines, checks their arithmetic and recomputes
 * the totals, writes the header and the stored lines in one RowBatch, and then copies the written
 * stamps and flags back into the in-memory header. Edits and deletes change the header only where
 * ISSH is false or null. When no row is touched, auditState tells a missing bill from an audited
 * one, so each case gets its own BillRefused message.
 */
#include "engine/bills/BillService.h"

#include <algorithm>
#include <set>

#include "engine/bills/BillTables.h"
#include "engine/data/Codes.h"
#include "engine/data/ReportSums.h"
#include "engine/db/RowBatch.h"

namespace qm::bills {

using namespace detail;

// The QString is kept alongside what(), so message() returns the operator text unchanged rather
// than a round trip through std::string.
BillRefused::BillRefused(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

namespace {

// Lines without a number are numbered after the largest given one.
void numberLines(Bill& bill) {
  // top starts at 0, so when no line has a positive SH the numbering starts at 1. For example, SH
  // values 3, 0 and 5 on filled lines make the 0 line number 6. Unfilled lines keep 0.
  int top = 0;
  for (const BillLine& l : bill.lines) top = std::max(top, l.sh);
  for (BillLine& l : bill.lines)
    if (l.sh <= 0 && l.isFilled()) l.sh = ++top;
}

// The stored lines into `batch`: inserted, or (an edit) written over the
// line of the same number.
void addLines(db::RowBatch& batch, const Bill& bill, bool upsert) {
  const BillKindInfo& info = billKindInfo(bill.header.kind);
  for (const BillLine& l : bill.lines) {
    // Lines that isStoredLine rejects are never written, so they also drop out of the kept set in
    // deleteLinesNotKept.
    if (!isStoredLine(bill.header.kind, l)) continue;
    const ColumnValues cols = lineValues(bill.header.kind, bill.header.billCode, l);
    std::vector<db::Value> values;
    values.reserve(cols.size());
    // Values are pushed in the order of cols, the same order insertSql and upsertLineSql use for
    // the column names, so each value lands on its own placeholder.
    for (const auto& c : cols) values.push_back(c.second);
    batch.add(upsert ? upsertLineSql(info.lineTable, cols) : insertSql(info.lineTable, cols),
              std::move(values));
  }
}

// What is stored is what the form's arithmetic gives: every line checked,
// the totals computed from the lines, nothing past the range of the money
// columns.
void verifyAndTotal(Bill& bill, const NumberFormats& f) {
  // The line check runs first, so a faulty line is reported with its own message before any totals
  // are computed. A MoneyError from recalcTotals becomes the totals-out-of-range refusal.
  if (std::optional<QString> fault = lineArithmeticFault(bill, f)) throw BillRefused(*fault);
  try {
    recalcTotals(bill, f);
  } catch (const MoneyError&) {
    throw BillRefused(kMsgBillTotalsOutOfRange);
  }
}

// Deletes the stored lines of an edited bill that are not among its lines
// any more; returns their numbers.
std::vector<int> deleteLinesNotKept(db::Transaction& tx, const Bill& bill) {
  const QString table = QString::fromLatin1(billKindInfo(bill.header.kind).lineTable);
  const QString code = bill.header.billCode.trimmed();
  std::set<int> kept;
  // Only lines that would be written count as kept. A stored line whose amount was cleared is
  // therefore deleted, not left behind.
  for (const BillLine& l : bill.lines)
    if (isStoredLine(bill.header.kind, l)) kept.insert(l.sh);
  std::vector<int> gone;
  {
    // The reading statement lives in its own block, so it is out of scope before the delete
    // statement is prepared. Example: stored SH 1, 2 and 3 with kept {1, 3} gives gone = [2].
    auto st = tx.prepare(QStringLiteral("SELECT SH FROM ") + table +
                         QStringLiteral(" WHERE BILLCODE = ? ORDER BY SH"));
    st.bind(0, code).execute();
    while (st.next()) {
      const int sh = static_cast<int>(st.integer(0));
      if (!kept.count(sh)) gone.push_back(sh);
    }
  }
  if (gone.empty()) return gone;
  auto del = tx.prepare(QStringLiteral("DELETE FROM ") + table +
                        QStringLiteral(" WHERE BILLCODE = ? AND SH = ?"));
  for (int sh : gone) del.bind(0, code).bind(1, static_cast<std::int64_t>(sh)).execute();
  return gone;
}

// The audit state of the bill: nullopt when it does not exist.
std::optional<bool> auditState(db::Transaction& tx, BillKind kind, const QString& code) {
  const BillKindInfo& info = billKindInfo(kind);
  // The bill code comes first; kindCondition appends the BILLTYPE value after it, matching the
  // placeholder order of "BILLCODE = ? AND BILLTYPE = ?".
  std::vector<db::Value> params{code.trimmed()};
  const QString cond = kindCondition(kind, params);
  auto st = tx.prepare(QStringLiteral("SELECT ISSH FROM ") + QString::fromLatin1(info.headerTable) +
                       QStringLiteral(" WHERE BILLCODE = ?") + cond);
  for (size_t i = 0; i < params.size(); ++i) st.bind(static_cast<int>(i), params[i]);
  st.execute();
  if (!st.next()) return std::nullopt;
  // A present row yields its ISSH value; only a missing row yields nullopt.
  return st.boolean(0);
}

}  // namespace

std::optional<bool> IsBillAudited(db::Transaction& tx, BillKind kind, const QString& billCode) {
  return auditState(tx, kind, billCode);
}

QDate codeDayOf(const BillContext& ctx) {
  // An invalid enteredAt falls back to today, for both the code day and, through stampOf, the time
  // stamp.
  return ctx.enteredAt.isValid() ? ctx.enteredAt.date() : QDate::currentDate();
}

QString stampOf(const BillContext& ctx) {
  return ctx.enteredAt.isValid()
             ? ctx.enteredAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
             : nowStamp();
}

QString SaveNewBill(db::Transaction& tx, Bill& bill, const BillContext& ctx) {
  BillHeader& h = bill.header;
  const BillKindInfo& info = billKindInfo(h.kind);
  // A missing bill date defaults to today, not to ctx.enteredAt.
  if (!h.dDate.isValid()) h.dDate = QDate::currentDate();
  numberLines(bill);
  verifyAndTotal(bill, ctx.formats);
  // The code is taken only after the checks pass, so a refused bill never asks GetBillCode for
  // one.
  h.billCode = data::GetBillCode(tx, QString::fromLatin1(info.headerTable),
                                 QStringLiteral("BILLCODE"), QString::fromLatin1(info.prefix),
                                 codeDayOf(ctx));
  // One stamp serves INPUTDATE and LASTDATE, and the same text is copied into the header below.
  const QString now = stampOf(ctx);
  // The header and every line in one batch: one round trip to a server.
  const ColumnValues cols = headerValuesForInsert(h, ctx.operatorName, now);
  std::vector<db::Value> values;
  for (const auto& c : cols) values.push_back(c.second);
  db::RowBatch batch;
  batch.add(insertSql(info.headerTable, cols), std::move(values));
  addLines(batch, bill, false);
  batch.execute(tx);
  data::registerSumKeys(tx, QString::fromLatin1(info.code), h.billCode);
  // These assignments mirror the values just written, so the caller sees the stored state without
  // reloading.
  h.operMan = ctx.operatorName;
  h.inputDate = h.lastDate = now;
  h.isSh = h.isOver = h.isPrint = false;
  h.shMan.clear();
  // GETEDMONEY is reset only for business bills, the same kinds for which headerValuesForInsert
  // writes that column.
  if (info.isBusBill) h.getedMoney = Money();
  return h.billCode;
}

QString SaveNewBill(db::Connection& conn, Bill& bill, const BillContext& ctx) {
  return db::inTransaction(conn, [&](db::Transaction& tx) { return SaveNewBill(tx, bill, ctx); });
}

std::vector<int> SaveEditedBill(db::Transaction& tx, Bill& bill, const BillContext& ctx) {
  BillHeader& h = bill.header;
  const BillKindInfo& info = billKindInfo(h.kind);
  if (!h.dDate.isValid()) h.dDate = QDate::currentDate();
  numberLines(bill);
  verifyAndTotal(bill, ctx.formats);
  const QString now = stampOf(ctx);
  const ColumnValues cols = headerValuesForEdit(h, ctx.operatorName, now);
  QStringList sets;
  // sets and params follow the same cols order. The bill code goes after the SET values, and
  // kindCondition adds BILLTYPE after it, matching "WHERE BILLCODE = ?" + cond.
  for (const auto& c : cols) sets << QString::fromLatin1(c.first) + QStringLiteral(" = ?");
  std::vector<db::Value> params;
  for (const auto& c : cols) params.push_back(c.second);
  params.push_back(h.billCode.trimmed());
  const QString cond = kindCondition(h.kind, params);
  // Only a draft is changed: an audit that came first is never overwritten.
  const int changed = tx.exec(QStringLiteral("UPDATE ") + QString::fromLatin1(info.headerTable) +
                                  QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                                  QStringLiteral(" WHERE BILLCODE = ?") + cond +
                                  QStringLiteral(" AND COALESCE(ISSH, FALSE) = FALSE"),
                              params);
  // Zero rows means the guard or the key failed. A missing bill gives kMsgBillNotFound; otherwise
  // the bill exists but is audited.
  if (changed == 0) {
    if (!auditState(tx, h.kind, h.billCode)) throw BillRefused(kMsgBillNotFound);
    throw BillRefused(kMsgEditAudited);
  }
  // Lines that are gone are deleted before the upsert. The upsert then updates each remaining line
  // matched by (BILLCODE, SH) or inserts it.
  std::vector<int> removed = deleteLinesNotKept(tx, bill);
  db::RowBatch batch;
  addLines(batch, bill, true);
  batch.execute(tx);
  data::registerSumKeys(tx, QString::fromLatin1(info.code), h.billCode);
  h.operMan = ctx.operatorName;
  h.lastDate = now;
  // ISPRINT, SHMAN, INPUTDATE and GETEDMONEY are left as loaded, as the edit does not write them.
  h.isSh = h.isOver = false;
  return removed;
}

std::vector<int> SaveEditedBill(db::Connection& conn, Bill& bill, const BillContext& ctx) {
  return db::inTransaction(conn,
                           [&](db::Transaction& tx) { return SaveEditedBill(tx, bill, ctx); });
}

namespace {

std::optional<Money> moneyOrBlank(const db::Statement& st, int i) {
  // A negative index (a column the table lacks) reads the same as SQL NULL.
  if (i < 0 || st.isNull(i)) return std::nullopt;
  return st.money(i);
}

// A column the table lacks reads as an empty string.
QString textOf(const db::Statement& st, int i) { return i < 0 ? QString() : st.text(i); }

}  // namespace

std::optional<Bill> LoadBill(db::Transaction& tx, BillKind kind, const QString& billCode) {
  const BillKindInfo& info = billKindInfo(kind);
  std::vector<db::Value> params{billCode.trimmed()};
  const QString cond = kindCondition(kind, params);
  auto st =
      tx.prepare(QStringLiteral("SELECT FIRST 1 * FROM ") + QString::fromLatin1(info.headerTable) +
                 QStringLiteral(" WHERE BILLCODE = ?") + cond);
  for (size_t i = 0; i < params.size(); ++i) st.bind(static_cast<int>(i), params[i]);
  st.execute();
  if (!st.next()) return std::nullopt;
  Bill bill;
  BillHeader& h = bill.header;
  // Each helper tolerates columns a kind's header table lacks, reading them as empty text, zero
  // money or false. This lets one loader serve every kind.
  auto txt = [&](const char* c) { return textOf(st, st.columnIndex(QString::fromLatin1(c))); };
  auto money = [&](const char* c) {
    return moneyOrBlank(st, st.columnIndex(QString::fromLatin1(c))).value_or(Money());
  };
  auto flag = [&](const char* c) {
    const int i = st.columnIndex(QString::fromLatin1(c));
    return i >= 0 && st.boolean(i);
  };
  h.kind = kind;
  h.billCode = txt("BILLCODE");
  // DDATE is read by name directly, without the missing-column guard the other helpers use.
  h.dDate = st.date(QStringLiteral("DDATE"));
  h.myBillCode = txt("MYBILLCODE");
  h.cusCode = txt("CUSCODE");
  h.cusName = txt("CUSNAME");
  h.cusAddr = txt("CUSADDR");
  h.cusPhone = txt("CUSPHONE");
  h.cusMan = txt("CUSMAN");
  h.billMan = txt("BILLMAN");
  h.ckName = txt("CKNAME");
  h.inCk = txt("INCK");
  h.outCk = txt("OUTCK");
  h.inOutType = txt("INOUTTYPE");
  h.shType = txt("SHTYPE");
  h.moneyType = txt("MONEYTYPE");
  h.carNo = txt("CARNO");
  h.dBillCode = txt("DBILLCODE");
  h.fpCode = txt("FPCODE");
  h.billNote = txt("BILLNOTE");
  h.wlMoney = money("WLMONEY");
  h.billMoney = money("BILLMONEY");
  h.billQty = money("BILLQTY");
  h.yhMoney = money("YHMONEY");
  h.ysMoney = money("YSMONEY");
  h.getedMoney = money("GETEDMONEY");
  h.isSh = flag("ISSH");
  h.isOver = flag("ISOVER");
  h.isPrint = flag("ISPRINT");
  h.operMan = txt("OPERMAN");
  h.shMan = txt("SHMAN");
  h.inputDate = txt("INPUTDATE");
  h.lastDate = txt("LASTDATE");
  // The header statement is closed before the line query is prepared on the same transaction.
  st.close();

  auto lines = tx.prepare(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(info.lineTable) +
                          QStringLiteral(" WHERE BILLCODE = ? ORDER BY SH ASC"));
  // The lines are looked up with the code as stored in the header, not the caller's trimmed
  // argument.
  lines.bind(0, h.billCode).execute();
  auto col = [&](const char* c) { return lines.columnIndex(QString::fromLatin1(c)); };
  const int iCode = col("SPCODE"), iName = col("SPNAME"), iKg = col("SPKG"), iDw = col("SPDW"),
            iSn = col("SPSN"), iPp = col("SPPINPAI"), iColor = col("SPCOLOR"),
            iPrice = col("SPPRICE"), iQty = col("SPQTY"), iJk = col("JK"),
            iJkPrice = col("JKPRICE"), iMoney = col("SPMONEY"), iNote = col("SPNOTE"),
            iInPrice = col("SPINPRICE"), iSys = col("SPSYSQTY"), iPd = col("SPPDQTY"),
            iSh = col("SH");
  // The layout decides which cells are read. Stocktake reads the book and counted quantities; the
  // others read price and amount; Trading also reads the discount and the cost price, with a null
  // cost becoming zero.
  const LineLayout layout = info.layout;
  while (lines.next()) {
    BillLine l;
    l.sh = static_cast<int>(lines.integer(iSh));
    l.spCode = textOf(lines, iCode);
    l.spName = textOf(lines, iName);
    l.spKg = textOf(lines, iKg);
    l.spDw = textOf(lines, iDw);
    l.spSn = textOf(lines, iSn);
    l.spPinPai = textOf(lines, iPp);
    l.spColor = textOf(lines, iColor);
    l.spNote = textOf(lines, iNote);
    l.spQty = moneyOrBlank(lines, iQty);
    if (layout == LineLayout::Stocktake) {
      l.spSysQty = moneyOrBlank(lines, iSys);
      l.spPdQty = moneyOrBlank(lines, iPd);
    } else {
      l.spPrice = moneyOrBlank(lines, iPrice);
      l.spMoney = moneyOrBlank(lines, iMoney);
      if (layout == LineLayout::Trading) {
        l.jk = moneyOrBlank(lines, iJk);
        l.jkPrice = moneyOrBlank(lines, iJkPrice);
        l.spInPrice = moneyOrBlank(lines, iInPrice).value_or(Money());
      }
    }
    bill.lines.push_back(l);
  }
  return bill;
}

std::optional<Bill> LoadBill(db::Connection& conn, BillKind kind, const QString& billCode) {
  return db::inTransaction(conn, [&](db::Transaction& tx) { return LoadBill(tx, kind, billCode); });
}

void DeleteBill(db::Connection& conn, BillKind kind, const QString& billCode) {
  const BillKindInfo& info = billKindInfo(kind);
  // The whole delete runs in one transaction, so a refusal thrown below leaves neither the header
  // nor the lines removed by this call.
  db::inTransaction(conn, [&](db::Transaction& tx) {
    std::vector<db::Value> params{billCode.trimmed()};
    const QString cond = kindCondition(kind, params);
    // The guarded delete of the header decides: an audited bill stays whole.
    const int gone =
        tx.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(info.headerTable) +
                    QStringLiteral(" WHERE BILLCODE = ?") + cond +
                    QStringLiteral(" AND COALESCE(ISSH, FALSE) = FALSE"),
                params);
    // The lines are removed only after the guarded header delete succeeded, so an audited bill
    // keeps all its rows.
    if (gone == 0) {
      if (!auditState(tx, kind, billCode)) throw BillRefused(kMsgBillNotFound);
      throw BillRefused(kMsgDeleteAudited);
    }
    tx.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(info.lineTable) +
                QStringLiteral(" WHERE BILLCODE = ?"),
            {billCode.trimmed()});
  });
}

bool DeleteBillLine(db::Connection& conn, BillKind kind, const QString& billCode, int sh) {
  const BillKindInfo& info = billKindInfo(kind);
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    const std::optional<bool> audited = auditState(tx, kind, billCode);
    // A missing or audited bill returns false instead of throwing. An SH with no stored row also
    // returns false, since no row is deleted.
    if (!audited || *audited) return false;
    return tx.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(info.lineTable) +
                       QStringLiteral(" WHERE BILLCODE = ? AND SH = ?"),
                   {billCode.trimmed(), static_cast<std::int64_t>(sh)}) > 0;
  });
}

}  // namespace qm::bills
