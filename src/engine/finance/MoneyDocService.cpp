// The single-row money documents: checks, save, load and delete.

#include "engine/finance/MoneyDocService.h"

#include "engine/bills/BillTables.h"
#include "engine/data/Codes.h"
#include "engine/db/Database.h"
#include "engine/db/ReadOnly.h"

namespace qm::finance {

using bills::BillRefused;
using bills::detail::ColumnValues;

namespace {

// Every code, name and text that is written or compared goes through t, so surrounding spaces
// never reach a row or a lookup.
QString t(const QString& s) { return s.trimmed(); }
bool blank(const QString& s) { return s.trimmed().isEmpty(); }
QString L(const char* s) { return QString::fromLatin1(s); }

const QString kCodeBlank = QStringLiteral("单据编号不能为空。");
const QString kAccountBlank = QStringLiteral("结算帐户不能为空。");
const QString kHandlerBlank = QStringLiteral("经办人不能为空。");

// Builds the operator texts of one kind. RS and RF share one branch and differ only where `rs`
// picks a text. SZ has its own fixed texts. YS and YF build both refusals from a shared reason
// clause and leave auditNoRows default-constructed.
MoneyDocTexts makeTexts(MoneyDocKind kind) {
  MoneyDocTexts x;
  const QString saved = QStringLiteral("本单据已经保存，请新增另一张单据。");
  switch (kind) {
    case MoneyDocKind::RS:
    case MoneyDocKind::RF: {
      const bool rs = kind == MoneyDocKind::RS;
      x.amountBlank = QStringLiteral("本次金额不能为空。");
      x.amountInvalid = QStringLiteral("请正确输入本次金额。");
      // Drafts report a reused code with the "already saved" text, while YS and YF use their own
      // "already exists" text below.
      x.codeExists = saved;
      x.editRefused = rs ? QStringLiteral("本单据已审核，修改失败，请作去审处理后再修改。")
                         : QStringLiteral("本单据已审核，修改失败，请去审处理后再修改。");
      x.deleteRefused = rs ? QStringLiteral("本单据已审核不能删除，请去审处理后再删除。")
                           : QStringLiteral("本单据已审核不能删除，请作去审处理后再删除。");
      x.noRows = rs ? QStringLiteral("当前没有预收款信息。") : QStringLiteral("当前没有预付款信息。");
      x.askDelete = rs ? QStringLiteral("是否要删除当前选中的预收款信息。")
                       : QStringLiteral("是否要删除当前选中的预付款信息。");
      x.auditNoRows = rs ? QStringLiteral("没有预收款单据。") : QStringLiteral("没有预付款单据。");
      break;
    }
    case MoneyDocKind::SZ:
      x.amountBlank = QStringLiteral("收支金额不能为空。");
      x.amountInvalid = QStringLiteral("请正确输入收支金额。");
      x.codeExists = saved;
      x.editRefused = QStringLiteral("本单据已审核，修改失败，请去审处理后再修改。");
      x.deleteRefused = QStringLiteral("本单据已审核不能删除，请去审处理后再删除。");
      x.noRows = QStringLiteral("当前没有收支信息。");
      x.askDelete = QStringLiteral("是否要删除当前选中的收支信息。");
      x.auditNoRows = QStringLiteral("没有收支信息。");
      break;
    case MoneyDocKind::YS:
    case MoneyDocKind::YF: {
      // This is the reason clause that is appended to both the edit and the delete refusal of an
      // opening row, so the two texts name the same receipt or payment side.
      const QString where = kind == MoneyDocKind::YS
                                ? QStringLiteral("原因：在销售收款单中已有本单据的收款记录")
                                : QStringLiteral("原因：在采购付款单中已有本单据的付款记录");
      x.amountBlank = QStringLiteral("期初金额不能为空。");
      x.amountInvalid = QStringLiteral("请正确输入期初金额。");
      x.codeExists = QStringLiteral("本单据已经存在，请新增另一张单据。");
      x.editRefused = QStringLiteral("不能修改，") + where;
      x.deleteRefused = QStringLiteral("不能删除，") + where;
      x.noRows = QStringLiteral("当前没有记录。");
      x.askDelete = QStringLiteral("是否要删除当前选中的信息。");
      break;
    }
  }
  return x;
}

// Opening rows (INITMONEY) are never audited. Instead, they are locked against change once a
// receipt or payment line names them, so several functions branch on this test.
bool isOpening(MoneyDocKind k) { return k == MoneyDocKind::YS || k == MoneyDocKind::YF; }

// " AND BILLTYPE = ?" for the tables two kinds share, with its value.
QString kindCondition(const MoneyDocKindInfo& info, std::vector<db::Value>& params) {
  // A billType of 0 (SZ, alone in SZBILL) adds neither a condition nor a parameter, so params
  // stays aligned with the placeholders. For RF, 2 is appended and the text " AND BILLTYPE = ?" is
  // returned.
  if (info.billType == 0) return {};
  params.push_back(static_cast<std::int64_t>(info.billType));
  return QStringLiteral(" AND BILLTYPE = ?");
}

bool exists(db::Transaction& tx, const QString& sql, const std::vector<db::Value>& params) {
  // A monostate scalar means no row came back. Any other value, even false or 0, counts as found.
  return !std::holds_alternative<std::monostate>(tx.scalar(sql, params));
}

bool storedCode(db::Transaction& tx, const MoneyDocKindInfo& info, const QString& code) {
  // The code is taken whatever the kind: RS and RF share their table.
  return exists(tx, QStringLiteral("SELECT 1 FROM ") + L(info.table) +
                        QStringLiteral(" WHERE BILLCODE = ?"),
                {t(code)});
}

// The columns both a new and an edited document write.
ColumnValues commonValues(const MoneyDoc& d, const MoneyDocKindInfo& info,
                          const QString& operatorName, const QString& now) {
  // The order of this list is the order of the placeholders in both the INSERT and the UPDATE.
  // Kinds with a billType, hasUnit or hasAccount, and SZ, add their own columns in between.
  ColumnValues c{{"DDATE", d.dDate}, {"BILLMAN", t(d.billMan)}};
  if (info.billType != 0) c.push_back({"BILLTYPE", static_cast<std::int64_t>(info.billType)});
  if (info.hasUnit) {
    c.push_back({"CUSCODE", t(d.cusCode)});
    c.push_back({"CUSNAME", t(d.cusName)});
  }
  if (info.hasAccount) {
    c.push_back({"BANKCODE", t(d.bankCode)});
    c.push_back({"BANKNAME", t(d.bankName)});
  }
  if (d.kind == MoneyDocKind::SZ) {
    c.push_back({"SZTYPE", t(d.szType)});
    c.push_back({"FEETYPE", t(d.feeType)});
  }
  c.push_back({"BILLMONEY", d.billMoney});
  c.push_back({"BILLNOTE", t(d.billNote)});
  c.push_back({"OPERMAN", operatorName});
  c.push_back({"LASTDATE", now});
  // Audited kinds write ISSH false on every save, so an edit leaves the document unaudited. On an
  // edit, draftGuard keeps this from ever reaching a row that is already audited.
  if (info.audited) c.push_back({"ISSH", false});
  return c;
}

}  // namespace

// The texts are built once, on the first call. They are indexed by the enum's integer value, so
// the array order RS, RF, SZ, YS, YF has to match the order of MoneyDocKind.
const MoneyDocTexts& moneyDocTexts(MoneyDocKind kind) {
  static const MoneyDocTexts all[] = {makeTexts(MoneyDocKind::RS), makeTexts(MoneyDocKind::RF),
                                      makeTexts(MoneyDocKind::SZ), makeTexts(MoneyDocKind::YS),
                                      makeTexts(MoneyDocKind::YF)};
  return all[static_cast<int>(kind)];
}

// ---- checks ----

std::optional<MoneyDocFault> checkMoneyDocForm(MoneyDoc& d, const QString& amountText) {
  // Each check returns on its first fault, in the order the dialog checks its fields, so one call
  // reports at most one field.
  const MoneyDocTexts& x = moneyDocTexts(d.kind);
  using F = MoneyDocField;
  const auto fault = [](F f, const QString& m) { return std::optional<MoneyDocFault>({f, m}); };
  if (blank(d.billCode)) return fault(F::BillCode, kCodeBlank);
  // For opening rows the unit is checked before the account and the amount. For RS and RF it is
  // only checked after the amount.
  if (isOpening(d.kind) && blank(d.cusCode) && blank(d.cusName))
    return fault(F::Unit, QStringLiteral("往来单位不能为空。"));
  if (moneyDocKindInfo(d.kind).hasAccount && blank(d.bankCode) && blank(d.bankName))
    return fault(F::Account, kAccountBlank);
  if (d.kind == MoneyDocKind::SZ) {
    // The dialog offers the two types only; a file is held to the same.
    if (t(d.szType) != kIncomeType && t(d.szType) != kExpenseType)
      return fault(F::SzType, QStringLiteral("请选择收支类型。"));
    if (blank(d.feeType)) return fault(F::FeeType, QStringLiteral("请选择或输入费用类型。"));
  }
  if (blank(d.billMan)) return fault(F::Handler, kHandlerBlank);
  if (blank(amountText)) return fault(F::Amount, x.amountBlank);
  const std::optional<Money> amount = Money::parse(amountText.trimmed());
  // Text that does not parse, or parses to zero such as "0.00", is reported with amountInvalid.
  // Blank text was already caught with amountBlank.
  if (!amount || amount->isZero()) return fault(F::Amount, x.amountInvalid);
  if ((d.kind == MoneyDocKind::RS || d.kind == MoneyDocKind::RF) && blank(d.cusCode) &&
      blank(d.cusName))
    return fault(F::Unit, QStringLiteral("请选择往来单位。"));
  // billMoney is set only when every check passes. On a fault, d keeps its earlier amount.
  d.billMoney = *amount;
  return std::nullopt;
}

std::optional<MoneyDocFault> CheckMoneyDocInput(db::Transaction& tx, MoneyDoc& d,
                                                const QString& amountText, bool isNew) {
  // Form faults come first, so input that fails them costs no query.
  if (auto f = checkMoneyDocForm(d, amountText)) return f;
  const MoneyDocKindInfo& info = moneyDocKindInfo(d.kind);
  // Only a new document is tested for a stored code. An edit keeps its own code.
  if (isNew && storedCode(tx, info, d.billCode))
    return MoneyDocFault{MoneyDocField::BillCode, moneyDocTexts(d.kind).codeExists};
  // For an edit, the document's own row is left out by BILLCODE. Editing YS.x while it stays on
  // its unit finds no other row and passes. Moving it onto a unit that already has a YS row fails.
  if (isOpening(d.kind)) {
    // One opening row per unit and side: a new row, or an edited one moved
    // onto a unit that has its own.
    std::vector<db::Value> p{t(d.cusCode), static_cast<std::int64_t>(info.billType)};
    QString sql = QStringLiteral("SELECT 1 FROM INITMONEY WHERE CUSCODE = ? AND BILLTYPE = ?");
    if (!isNew) {
      sql += QStringLiteral(" AND BILLCODE <> ?");
      p.push_back(t(d.billCode));
    }
    if (exists(tx, sql, p)) return MoneyDocFault{MoneyDocField::Unit, kMsgOpeningUnitTaken};
  }
  // A missing unit or account is reported with the trimmed code in the text, for example "C01"
  // inside the brackets.
  if (info.hasUnit && !exists(tx, QStringLiteral("SELECT 1 FROM ZLCUSTOM WHERE CUSCODE = ?"),
                              {t(d.cusCode)}))
    return MoneyDocFault{MoneyDocField::Unit,
                         QStringLiteral("往来单位【%1】不存在。").arg(t(d.cusCode))};
  if (info.hasAccount && !exists(tx, QStringLiteral("SELECT 1 FROM ZLBANK WHERE BANKCODE = ?"),
                                 {t(d.bankCode)}))
    return MoneyDocFault{MoneyDocField::Account,
                         QStringLiteral("结算帐户【%1】不存在。").arg(t(d.bankCode))};
  return std::nullopt;
}

std::optional<MoneyDocFault> CheckMoneyDocInput(const data::AccountSetHandle& set, MoneyDoc& d,
                                                const QString& amountText, bool isNew) {
  // This runs the same checks in a read-only transaction of its own. The result is only advice,
  // because the save checks again in its own transaction.
  return db::inReadOnlyTransaction(set.connection(), [&](db::Transaction& tx) {
    return CheckMoneyDocInput(tx, d, amountText, isNew);
  });
}

std::optional<MoneyDocFault> checkAccountInUse(db::Transaction& tx, const MoneyDoc& d) {
  // Kinds without an account, or a blank account code, pass here. A blank code is left to the form
  // checks.
  if (!moneyDocKindInfo(d.kind).hasAccount || blank(d.bankCode)) return std::nullopt;
  const db::Value state =
      tx.scalar(QStringLiteral("SELECT COALESCE(BANKSTATE, FALSE) FROM ZLBANK WHERE BANKCODE = ?"),
                {t(d.bankCode)});
  // This refuses only when the account row exists and its state is false, and COALESCE turns a
  // NULL state into false. A missing row yields monostate and passes here, because its existence
  // is checked in CheckMoneyDocInput.
  if (const bool* inUse = std::get_if<bool>(&state); inUse && !*inUse)
    return MoneyDocFault{MoneyDocField::Account,
                         QStringLiteral("结算帐户【%1】已停用。").arg(t(d.bankCode))};
  return std::nullopt;
}

// ---- codes and save ----

QString NextMoneyDocCode(const data::AccountSetHandle& set, MoneyDocKind kind) {
  const MoneyDocKindInfo& info = moneyDocKindInfo(kind);
  // The code is drawn in a read-only transaction, so nothing is written. If another document
  // stores the same code first, the new save is refused through storedCode.
  return db::inReadOnlyTransaction(set.connection(), [&](db::Transaction& tx) {
    return data::GetBillCode(tx, L(info.table), QStringLiteral("BILLCODE"), L(info.prefix));
  });
}

QString SaveNewMoneyDoc(db::Transaction& tx, MoneyDoc& d, const bills::BillContext& ctx) {
  const MoneyDocKindInfo& info = moneyDocKindInfo(d.kind);
  // A document without a valid date is stored under today's date.
  if (!d.dDate.isValid()) d.dDate = QDate::currentDate();
  // Only a blank code is drawn here, using the day from ctx. A code shown in the dialog is stored
  // as given after trimming.
  if (blank(d.billCode))
    d.billCode = data::GetBillCode(tx, L(info.table), QStringLiteral("BILLCODE"), L(info.prefix),
                                   bills::codeDayOf(ctx));
  d.billCode = t(d.billCode);
  const QString now = bills::stampOf(ctx);
  // Column order is BILLCODE, then the common columns, then INPUTDATE, SHMAN and GETEDMONEY. They
  // are bound by position, i from 0, in exactly this order.
  ColumnValues cols{{"BILLCODE", d.billCode}};
  for (auto& c : commonValues(d, info, ctx.operatorName, now)) cols.push_back(c);
  cols.push_back({"INPUTDATE", now});
  if (info.audited) cols.push_back({"SHMAN", QString()});
  if (isOpening(d.kind)) cols.push_back({"GETEDMONEY", Money()});
  auto st = tx.prepare(bills::detail::insertSql(info.table, cols));
  for (size_t i = 0; i < cols.size(); ++i) st.bind(static_cast<int>(i), cols[i].second);
  st.execute();
  // The values just written are mirrored into d, so the caller's copy matches the new row without
  // a reload.
  d.operMan = ctx.operatorName;
  d.inputDate = d.lastDate = now;
  d.isSh = false;
  d.shMan.clear();
  d.getedMoney = Money();
  return d.billCode;
}

bool isOpeningRowSettled(db::Transaction& tx, const QString& billCode) {
  // The query stops at the first line that names the code. Any line counts, whatever its bill's
  // state.
  return exists(tx, QStringLiteral("SELECT FIRST 1 1 FROM SKFKBILL_2 WHERE BUSBILLCODE = ?"),
                {t(billCode)});
}

std::optional<QString> MoneyDocChangeRefusal(const data::AccountSetHandle& set, MoneyDocKind kind,
                                             const QString& billCode, bool deleting) {
  // This is a pre-check in its own read-only transaction, so its answer can be stale. The save and
  // delete repeat the test in the statement that writes.
  const MoneyDocTexts& x = moneyDocTexts(kind);
  const QString refused = deleting ? x.deleteRefused : x.editRefused;
  return db::inReadOnlyTransaction(set.connection(), [&](db::Transaction& tx) {
    std::optional<QString> out;
    if (isOpening(kind)) {
      if (isOpeningRowSettled(tx, billCode)) out = refused;
    } else if (const auto d = LoadMoneyDoc(tx, kind, billCode); d && d->isSh) {
      out = refused;
    }
    return out;
  });
}

namespace {

// The row is there and may change: a draft, or an opening row no receipt or
// payment names. Throws the refusal otherwise. The guard of a draft is in
// the statement that changes it (`draftGuard`), so that an audit that came
// first is never overwritten.
void refuseChange(db::Transaction& tx, const MoneyDoc& d, const MoneyDocKindInfo& info,
                  const QString& refused) {
  // This is called only after a guarded statement changed no row. Looking the row up again
  // separates "missing" (kMsgBillNotFound) from "not changeable" (refused). Both paths throw.
  std::vector<db::Value> p{t(d.billCode)};
  const QString where = QStringLiteral(" WHERE BILLCODE = ?") + kindCondition(info, p);
  if (!exists(tx, QStringLiteral("SELECT 1 FROM ") + L(info.table) + where, p))
    throw BillRefused(bills::kMsgBillNotFound);
  throw BillRefused(refused);
}

QString draftGuard(const MoneyDocKindInfo& info) {
  // A NULL ISSH counts as a draft. Kinds that are not audited get no guard at all.
  return info.audited ? QStringLiteral(" AND COALESCE(ISSH, FALSE) = FALSE") : QString();
}

}  // namespace

void SaveEditedMoneyDoc(db::Transaction& tx, MoneyDoc& d, const bills::BillContext& ctx) {
  const MoneyDocKindInfo& info = moneyDocKindInfo(d.kind);
  const MoneyDocTexts& x = moneyDocTexts(d.kind);
  // The code is trimmed before use, because it is both a WHERE value and the identity the caller
  // keeps.
  d.billCode = t(d.billCode);
  if (!d.dDate.isValid()) d.dDate = QDate::currentDate();
  if (isOpening(d.kind)) {
    // The row first (a receipt saving a line on it at this moment holds it),
    // then whether a line names it.
    tx.scalar(QStringLiteral("SELECT BILLCODE FROM INITMONEY WHERE BILLCODE = ? WITH LOCK"),
              {d.billCode});
    if (isOpeningRowSettled(tx, d.billCode)) throw BillRefused(x.editRefused);
  }
  const QString now = bills::stampOf(ctx);
  QStringList sets;
  std::vector<db::Value> params;
  // One SET entry and one parameter per common column, in matching order. The code and then any
  // billType follow for the WHERE. For RS the parameters end ..., code, 1.
  for (const auto& c : commonValues(d, info, ctx.operatorName, now)) {
    sets << L(c.first) + QStringLiteral(" = ?");
    params.push_back(c.second);
  }
  params.push_back(d.billCode);
  const QString where = QStringLiteral(" WHERE BILLCODE = ?") + kindCondition(info, params);
  // Zero updated rows means the row is missing, or is an audited draft that the guard skipped.
  // refuseChange throws in both cases.
  if (tx.exec(QStringLiteral("UPDATE ") + L(info.table) + QStringLiteral(" SET ") +
                  sets.join(QStringLiteral(", ")) + where + draftGuard(info),
              params) == 0)
    refuseChange(tx, d, info, x.editRefused);
  // Only the fields the UPDATE changed are mirrored. INPUTDATE, SHMAN and GETEDMONEY keep whatever
  // d held.
  d.operMan = ctx.operatorName;
  d.lastDate = now;
  d.isSh = false;
}

QString CheckAndSaveMoneyDoc(db::Connection& conn, MoneyDoc& d, const QString& amountText,
                             const bills::BillContext& ctx, bool edited) {
  // Checks and write share one transaction, so the stored code, unit and account tests see the
  // same state the insert or update writes into.
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    // Locking the unit's row makes a second operator saving an opening row for the same unit wait.
    // Once the first commits, the second operator's CheckMoneyDocInput finds that row and is
    // refused with kMsgOpeningUnitTaken.
    if (isOpening(d.kind) && !blank(d.cusCode))
      // Two operators entering the opening row of one unit at once: the
      // unit's row is the meeting point, the later one finds the first row.
      tx.scalar(QStringLiteral("SELECT CUSCODE FROM ZLCUSTOM WHERE CUSCODE = ? WITH LOCK"),
                {t(d.cusCode)});
    // A new document from a file arrives without a code and gets one inside this transaction. The
    // code is drawn without ctx's day, unlike SaveNewMoneyDoc.
    if (!edited && blank(d.billCode)) {
      // A document from a file: its code is drawn here.
      const MoneyDocKindInfo& info = moneyDocKindInfo(d.kind);
      d.billCode =
          data::GetBillCode(tx, L(info.table), QStringLiteral("BILLCODE"), L(info.prefix));
    }
    // A fault becomes a BillRefused, which leaves the transaction without writing anything.
    if (const auto f = CheckMoneyDocInput(tx, d, amountText, !edited))
      throw BillRefused(f->message);
    if (edited) {
      SaveEditedMoneyDoc(tx, d, ctx);
      return d.billCode;
    }
    return SaveNewMoneyDoc(tx, d, ctx);
  });
}

QString CheckAndSaveMoneyDoc(const data::AccountSetHandle& set, MoneyDoc& d,
                             const QString& amountText, bool edited) {
  // The context is built from the account set, so the operator and timestamp come from it.
  return CheckAndSaveMoneyDoc(set.connection(), d, amountText, bills::billContextOf(set), edited);
}

// ---- load and delete ----

std::optional<MoneyDoc> LoadMoneyDoc(db::Transaction& tx, MoneyDocKind kind,
                                     const QString& billCode) {
  const MoneyDocKindInfo& info = moneyDocKindInfo(kind);
  // The bill code comes first, then any billType, matching the placeholders that kindCondition
  // added.
  std::vector<db::Value> p{t(billCode)};
  const QString where = QStringLiteral(" WHERE BILLCODE = ?") + kindCondition(info, p);
  auto st = tx.prepare(QStringLiteral("SELECT * FROM ") + L(info.table) + where);
  for (size_t i = 0; i < p.size(); ++i) st.bind(static_cast<int>(i), p[i]);
  st.execute();
  // No matching row, including a row of the other kind in a shared table, gives nullopt.
  if (!st.next()) return std::nullopt;
  MoneyDoc d;
  d.kind = kind;
  // Fields are filled by upper-cased column name, so SELECT * on any of the three tables fills
  // only the fields it has. Unknown columns are ignored, and absent ones keep MoneyDoc's defaults.
  for (int c = 0; c < st.columnCount(); ++c) {
    const QString col = st.columnName(c).toUpper();
    // A NULL text becomes an empty string, and other texts are trimmed, so padded codes compare
    // equal to the trimmed values used elsewhere.
    const auto text = [&] { return st.isNull(c) ? QString() : st.text(c).trimmed(); };
    const auto money = [&] { return st.isNull(c) ? Money() : st.money(c); };
    if (col == QLatin1String("BILLCODE")) d.billCode = text();
    else if (col == QLatin1String("DDATE")) d.dDate = st.isNull(c) ? QDate() : st.date(c);
    else if (col == QLatin1String("BILLMAN")) d.billMan = text();
    else if (col == QLatin1String("CUSCODE")) d.cusCode = text();
    else if (col == QLatin1String("CUSNAME")) d.cusName = text();
    else if (col == QLatin1String("BANKCODE")) d.bankCode = text();
    else if (col == QLatin1String("BANKNAME")) d.bankName = text();
    else if (col == QLatin1String("SZTYPE")) d.szType = text();
    else if (col == QLatin1String("FEETYPE")) d.feeType = text();
    else if (col == QLatin1String("BILLMONEY")) d.billMoney = money();
    else if (col == QLatin1String("GETEDMONEY")) d.getedMoney = money();
    else if (col == QLatin1String("BILLNOTE")) d.billNote = text();
    else if (col == QLatin1String("ISSH")) d.isSh = !st.isNull(c) && st.boolean(c);
    else if (col == QLatin1String("SHMAN")) d.shMan = text();
    else if (col == QLatin1String("OPERMAN")) d.operMan = text();
    else if (col == QLatin1String("INPUTDATE")) d.inputDate = text();
    else if (col == QLatin1String("LASTDATE")) d.lastDate = text();
  }
  return d;
}

std::optional<MoneyDoc> LoadMoneyDoc(const data::AccountSetHandle& set, MoneyDocKind kind,
                                     const QString& billCode) {
  return db::inReadOnlyTransaction(set.connection(), [&](db::Transaction& tx) {
    return LoadMoneyDoc(tx, kind, billCode);
  });
}

void DeleteMoneyDoc(db::Connection& conn, MoneyDocKind kind, const QString& billCode) {
  const MoneyDocKindInfo& info = moneyDocKindInfo(kind);
  const MoneyDocTexts& x = moneyDocTexts(kind);
  MoneyDoc d;
  d.kind = kind;
  // The code is trimmed once, since it serves as the lock key, the settled test and the DELETE
  // parameter.
  d.billCode = t(billCode);
  db::inTransaction(conn, [&](db::Transaction& tx) {
    if (isOpening(kind)) {
      // The row lock comes before the settled test for the same reason as in SaveEditedMoneyDoc.
      tx.scalar(QStringLiteral("SELECT BILLCODE FROM INITMONEY WHERE BILLCODE = ? WITH LOCK"),
                {d.billCode});
      if (isOpeningRowSettled(tx, d.billCode)) throw BillRefused(x.deleteRefused);
    }
    std::vector<db::Value> p{d.billCode};
    const QString where = QStringLiteral(" WHERE BILLCODE = ?") + kindCondition(info, p);
    // Zero deleted rows means missing or audited. refuseChange throws, so the transaction is
    // abandoned.
    if (tx.exec(QStringLiteral("DELETE FROM ") + L(info.table) + where + draftGuard(info), p) == 0)
      refuseChange(tx, d, info, x.deleteRefused);
  });
}

void DeleteMoneyDoc(const data::AccountSetHandle& set, MoneyDocKind kind,
                    const QString& billCode) {
  DeleteMoneyDoc(set.connection(), kind, billCode);
}

// ---- the list pages ----

data::QueryText moneyDocListQuery(MoneyDocKind kind, IncomeFilter filter) {
  const MoneyDocKindInfo& info = moneyDocKindInfo(kind);
  data::QueryCondition c;
  // Kinds with a billType list only their own rows, and the filter is ignored for them. SZ is
  // narrowed by the filter to the income or expense type.
  if (info.billType != 0) {
    c = data::QueryCondition(QStringLiteral(" WHERE BILLTYPE = :kind"));
    c.bind(QStringLiteral("kind"), static_cast<std::int64_t>(info.billType));
  } else if (filter != IncomeFilter::All) {
    c = data::QueryCondition(QStringLiteral(" WHERE SZTYPE = :type"));
    c.bind(QStringLiteral("type"), filter == IncomeFilter::Income ? kIncomeType : kExpenseType);
  } else {
    // With SZ and All, the condition matches every row.
    c = data::QueryCondition(QStringLiteral(" WHERE 1 = 1"));
  }
  return data::buildQuery(L(info.listQuery), c, QStringLiteral(" ORDER BY BILLCODE ASC"));
}

}  // namespace qm::finance
