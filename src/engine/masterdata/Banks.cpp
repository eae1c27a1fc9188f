/*
 * Reads, checks, writes and deletes settlement-account rows, each call in a transaction of its
 * own: detail::readOnly for the load and the existence check, db::inTransaction for the writes.
 * Insert and update round the opening balance by the context's money format and stamp the operator
 * and time. Neither takes BANKMONEY from the caller: insert starts it at Money(), and update
 * leaves it as it is. Delete first looks for any use of the code, and maps the table where it is
 * found to an outcome that bankDeleteMessage turns into a warning.
 */
#include "engine/masterdata/Banks.h"

#include "engine/data/Lookups.h"
#include "engine/masterdata/RowWrites.h"

namespace qm::masterdata {

// Columns are read by name from SELECT *, with the text columns trimmed. The code is bound as
// given, and a missing row yields nullopt.
std::optional<BankAccount> loadBankAccount(data::AccountSetRef conn, const QString& code) {
  return detail::readOnly(conn, [&](db::Transaction& tx) -> std::optional<BankAccount> {
    db::Statement st = tx.prepare(QStringLiteral("SELECT * FROM ZLBANK WHERE BANKCODE = ?"));
    st.bind(0, code).execute();
    if (!st.next()) return std::nullopt;
    BankAccount a;
    a.code = detail::trimmed(st, "BANKCODE");
    a.name = detail::trimmed(st, "BANKNAME");
    a.inUse = st.boolean(QStringLiteral("BANKSTATE"));
    a.openingBalance = st.money(QStringLiteral("INITMONEY"));
    a.movements = st.money(QStringLiteral("BANKMONEY"));
    a.note = detail::trimmed(st, "BANKNOTE");
    a.inputDate = detail::trimmed(st, "INPUTDATE");
    a.lastDate = detail::trimmed(st, "LASTDATE");
    a.operMan = detail::trimmed(st, "OPERMAN");
    return a;
  });
}

std::optional<InputProblem> checkBankAccount(data::AccountSetRef conn, const BankAccount& a,
                                             EditMode mode) {
  // The checks stop at the first problem found. The character check of the code sits between the
  // empty-code check and the empty-name check, and is captioned 帐户编码.
  if (a.code.trimmed().isEmpty()) return InputProblem{kBankCodeEmpty, QStringLiteral("BANKCODE")};
  if (auto p = codeCharacterProblem(a.code, QStringLiteral("帐户编码"), QStringLiteral("BANKCODE")))
    return p;
  if (a.name.trimmed().isEmpty()) return InputProblem{kBankNameEmpty, QStringLiteral("BANKNAME")};
  // In any mode other than New, nothing further is checked. Only a new account queries ZlBank for
  // an existing code.
  if (mode != EditMode::New) return std::nullopt;
  const bool exists = detail::readOnly(conn, [&](db::Transaction& tx) {
    return data::HaveValue(tx, QStringLiteral("ZlBank"), QStringLiteral("BankCode"), a.code);
  });
  if (exists) return InputProblem{kBankCodeExists, QStringLiteral("BANKCODE"), true};
  return std::nullopt;
}

void insertBankAccount(data::AccountSetRef conn, const BankAccount& a, const SaveContext& ctx) {
  db::inTransaction(conn, [&](db::Transaction& tx) {
    const QString now = stampNow(ctx);
    // stampNow is taken once, so INPUTDATE and LASTDATE get the same text. Code, name and note are
    // stored trimmed.
    tx.exec(QStringLiteral("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKNOTE, INITMONEY, "
                           "BANKMONEY, BANKSTATE, OPERMAN, INPUTDATE, LASTDATE) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {a.code.trimmed(), a.name.trimmed(), a.note.trimmed(),
             roundToFormat(a.openingBalance, ctx.moneyFormat), Money(), a.inUse, ctx.operatorName,
             now, now});
  });
}

bool updateBankAccount(data::AccountSetRef conn, const BankAccount& a, const SaveContext& ctx) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    // Matches the trimmed code. The result is false when no row was updated, that is, when the
    // account no longer exists.
    return tx.exec(QStringLiteral("UPDATE ZLBANK SET BANKNAME = ?, BANKNOTE = ?, INITMONEY = ?, "
                                  "BANKSTATE = ?, OPERMAN = ?, LASTDATE = ? WHERE BANKCODE = ?"),
                   {a.name.trimmed(), a.note.trimmed(),
                    roundToFormat(a.openingBalance, ctx.moneyFormat), a.inUse, ctx.operatorName,
                    stampNow(ctx), a.code.trimmed()}) > 0;
  });
}

CodeChangeOutcome changeBankCode(data::AccountSetRef conn, const QString& oldCode,
                                 const QString& newCode) {
  return changeCode(conn, CodeKind::BankAccount, oldCode, newCode);
}

BankDeleteOutcome deleteBankAccount(data::AccountSetRef conn, const QString& code) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    // The use check and the delete share one transaction. A use in YSYFMONEY gives
    // UsedByPrepayment, one in SZBILL gives UsedByIncomeExpense, and a use in any other table
    // gives UsedByReceipt.
    if (const auto use = findUse(tx, CodeKind::BankAccount, code)) {
      const QString table = QLatin1String(use->table);
      if (table == QLatin1String("YSYFMONEY")) return BankDeleteOutcome::UsedByPrepayment;
      if (table == QLatin1String("SZBILL")) return BankDeleteOutcome::UsedByIncomeExpense;
      return BankDeleteOutcome::UsedByReceipt;
    }
    const int n = tx.exec(QStringLiteral("DELETE FROM ZLBANK WHERE BANKCODE = ?"), {code});
    // Zero deleted rows means no account had the code, which gives Missing.
    return n > 0 ? BankDeleteOutcome::Deleted : BankDeleteOutcome::Missing;
  });
}

// Returns the warning text for each refused outcome; Deleted and Missing fall through to an empty
// string.
QString bankDeleteMessage(BankDeleteOutcome outcome) {
  switch (outcome) {
    case BankDeleteOutcome::UsedByPrepayment:
      return kBankUsedByPrepayment;
    case BankDeleteOutcome::UsedByIncomeExpense:
      return kBankUsedByIncomeExpense;
    case BankDeleteOutcome::UsedByReceipt:
      return kBankUsedByReceipt;
    case BankDeleteOutcome::Deleted:
    case BankDeleteOutcome::Missing:
      break;
  }
  return {};
}

}  // namespace qm::masterdata
