/*
 * Inserts test rows into the application's tables so a test can build the data it needs before it
 * drives the data module or the login. Each helper runs its statement in a committed transaction
 * of its own. Passwords and answers pass through hashPassword before they are stored. Money and
 * quantity texts become Money values, or an empty column when the text is empty. grantRights reads
 * the whole rights catalogue and writes one row per catalogue entry for the user, and countRows
 * reads a single number back for assertions.
 */
#include "support/DataFixtures.h"

#include <map>

#include "engine/common/PasswordHash.h"

namespace qm::test {

namespace {
// Each statement gets its own transaction, so every fixture call has committed by the time it
// returns and the next call or the code under test sees its rows.
void exec(db::Connection& conn, const QString& sql, const std::vector<db::Value>& params) {
  db::inTransaction(conn, [&](db::Transaction& tx) { tx.exec(sql, params); });
}
// An empty text yields a default Value, so the column is left empty; any other text, such as
// "8.00", goes through Money::fromText.
db::Value moneyOrNull(const QString& text) {
  if (text.isEmpty()) return {};
  return Money::fromText(text);
}
}  // namespace

void addOperator(db::Connection& conn, const QString& code, const QString& name,
                 const QString& password, int useState, const QString& question,
                 const QString& answer) {
  // An empty answer stays an empty QString instead of being hashed; a non-empty one is stored only
  // as its hash, like the password.
  exec(conn,
       QStringLiteral("INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE, "
                      "USERWENTI, USERDAAN) VALUES (?, ?, ?, ?, ?, ?)"),
       {code, name, hashPassword(password), std::int64_t(useState), question,
        answer.isEmpty() ? QString() : hashPassword(answer)});
}

void grantRights(db::Connection& conn, const QString& userCode, const QStringList& denied) {
  // The catalogue is read and every rights row is written inside one transaction.
  db::inTransaction(conn, [&](db::Transaction& tx) {
    db::Statement fun = tx.prepare(QStringLiteral(
        "SELECT MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM FROM ZLFUNMODULE"));
    fun.execute();
    struct Fun {
      std::int64_t mainKey, upKey, ifForm;
      QString name, caption;
    };
    std::vector<Fun> rows;
    // Maps each MAINKEY to its module name. All rows are read before any is written, so a child
    // can find its parent's name wherever the parent sits in the result.
    std::map<std::int64_t, QString> nameOf;
    while (fun.next()) {
      rows.push_back({fun.integer(0), fun.integer(1), fun.integer(4), fun.text(2), fun.text(3)});
      nameOf[rows.back().mainKey] = rows.back().name;
    }
    db::Statement ins = tx.prepare(
        QStringLiteral("INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, "
                       "MODULECHNAME, IFFORM, CANPOP) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const Fun& r : rows) {
      // A row with UPKEY 0 uses its own name as its path. Otherwise the parent's name goes in
      // front: parent mmSXCH and control btnAdd give "mmSXCH/btnAdd". An UPKEY that is missing
      // from the catalogue gives an empty parent name through operator[].
      const QString path = r.upKey ? nameOf[r.upKey] + QLatin1Char('/') + r.name : r.name;
      // Matching ignores case, so "MMSXCH" in denied also denies mmSXCH.
      const bool deny = denied.contains(path, Qt::CaseInsensitive);
      // The prepared statement is bound again and run once per catalogue row. CanPop is 0 for a
      // denied path and 1 for every other path.
      ins.bind(0, userCode)
          .bind(1, r.mainKey)
          .bind(2, r.upKey)
          .bind(3, r.name)
          .bind(4, r.caption)
          .bind(5, r.ifForm)
          .bind(6, std::int64_t(deny ? 0 : 1))
          .execute();
    }
  });
}

void addGoods(db::Connection& conn, const QString& code, const QString& name, bool inUse,
              const QString& low, const QString& high) {
  exec(conn,
       QStringLiteral(
           "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPLOW, SPHI) VALUES (?, ?, ?, ?, ?)"),
       {code, name, inUse, moneyOrNull(low), moneyOrNull(high)});
}

void addStock(db::Connection& conn, const QString& warehouse, const QString& goodsCode,
              const QString& qty) {
  // SPNAME is copied from the goods row by a subquery, so the goods code should exist first. With
  // no matching goods row the subquery yields NULL.
  exec(conn,
       QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) "
                      "VALUES (?, ?, (SELECT SPNAME FROM ZLSPINFO WHERE SPCODE = ?), ?)"),
       {warehouse, goodsCode, goodsCode, moneyOrNull(qty)});
}

void addEmployee(db::Connection& conn, const QString& code, const QString& name) {
  exec(conn,
       QStringLiteral("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES (?, ?, TRUE)"),
       {code, name});
}

void addWarehouse(db::Connection& conn, const QString& name) {
  exec(conn, QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (?, TRUE)"), {name});
}

void addBusBill(db::Connection& conn, const QString& code, const QString& kind) {
  exec(conn, QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES (?, ?)"),
       {code, kind});
}

void addPricedGoods(db::Connection& conn, const QString& code, const QString& name,
                    const QString& inPrice, const QString& outPrice, bool inUse) {
  exec(conn,
       QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPINPRICE, SPOUTPRICE) "
                      "VALUES (?, ?, ?, ?, ?)"),
       {code, name, inUse, moneyOrNull(inPrice), moneyOrNull(outPrice)});
}

void addStockAt(db::Connection& conn, const QString& warehouse, const QString& goodsCode,
                const QString& qty, const QString& price) {
  exec(conn,
       QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) "
                      "VALUES (?, ?, (SELECT SPNAME FROM ZLSPINFO WHERE SPCODE = ?), ?, ?)"),
       {warehouse, goodsCode, goodsCode, moneyOrNull(qty), moneyOrNull(price)});
}

void addCustomer(db::Connection& conn, const QString& code, const QString& name) {
  exec(conn,
       QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES (?, ?, TRUE)"),
       {code, name});
}

// Runs the query in its own transaction and commits it before the result is looked at.
std::int64_t countRows(db::Connection& conn, const QString& sql,
                       const std::vector<db::Value>& params) {
  db::Transaction tx(conn);
  const db::Value v = tx.scalar(sql, params);
  tx.commit();
  // Any result that is not a 64-bit integer, such as NULL, counts as 0.
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  return 0;
}

}  // namespace qm::test
