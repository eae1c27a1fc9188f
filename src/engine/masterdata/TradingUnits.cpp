/*
 * Stores and reads trading units in ZLCUSTOM. Every read passes rows through unitFromRow, which
 * gives trimmed texts, and runs in a read-only transaction. Each write runs in a transaction of
 * its own. checkTradingUnit is the gate before insertTradingUnit or updateTradingUnit. Code
 * change, in-use tests and deletes are handed to the shared CodeKind::TradingUnit rules. Both
 * chooser conditions start from kOffered, so searches only reach units whose CUSSTATE is true.
 */
#include "engine/masterdata/TradingUnits.h"

#include "engine/data/Codes.h"
#include "engine/data/Lookups.h"
#include "engine/data/Tdm.h"
#include "engine/masterdata/RowWrites.h"

namespace qm::masterdata {

namespace {

// A class id of 0 or less is written as a default db::Value instead of a number. For example, 0
// gives the default value and 7 gives 7.
db::Value classValue(std::int64_t id) {
  if (id <= 0) return {};
  return id;
}

// Columns are read by name, so any SELECT that returns these columns works, such as the SELECT *
// of loadTradingUnit. The dates and the operator are read as trimmed text.
TradingUnit unitFromRow(const db::Statement& st) {
  TradingUnit u;
  u.code = detail::trimmed(st, "CUSCODE");
  u.name = detail::trimmed(st, "CUSNAME");
  u.contact = detail::trimmed(st, "CUSMAN");
  u.phone = detail::trimmed(st, "CUSPHONE");
  u.fax = detail::trimmed(st, "CUSFAX");
  u.email = detail::trimmed(st, "CUSEMAIL");
  u.address = detail::trimmed(st, "CUSADDR");
  u.url = detail::trimmed(st, "CUSURL");
  u.bank = detail::trimmed(st, "CUSBANK");
  u.account = detail::trimmed(st, "CUSACCNO");
  u.taxNo = detail::trimmed(st, "CUSTAXNO");
  u.note = detail::trimmed(st, "CUSNOTE");
  u.classId = st.integer(QStringLiteral("CLASSID"));
  u.inUse = st.boolean(QStringLiteral("CUSSTATE"));
  u.imCode = detail::trimmed(st, "IMCODE");
  u.advanceReceived = st.money(QStringLiteral("YSMONEY"));
  u.advancePaid = st.money(QStringLiteral("YFMONEY"));
  u.inputDate = detail::trimmed(st, "INPUTDATE");
  u.lastDate = detail::trimmed(st, "LASTDATE");
  u.operMan = detail::trimmed(st, "OPERMAN");
  return u;
}

// The leading WHERE lets both chooser conditions append clauses that begin with " AND ".
const QString kOffered = QStringLiteral(" WHERE CUSSTATE=TRUE ");

}  // namespace

// Returns nullopt when no row has the code. The code is bound as given, without trimming.
std::optional<TradingUnit> loadTradingUnit(data::AccountSetRef conn, const QString& code) {
  return detail::readOnly(conn, [&](db::Transaction& tx) -> std::optional<TradingUnit> {
    db::Statement st = tx.prepare(QStringLiteral("SELECT * FROM ZLCUSTOM WHERE CUSCODE = ?"));
    st.bind(0, code).execute();
    if (!st.next()) return std::nullopt;
    return unitFromRow(st);
  });
}

// The failure message is passed back even when a code is returned. The code shown here is drawn
// outside the insert's transaction, whereas insertTradingUnit with autoCode draws its own.
QString nextTradingUnitCode(data::Tdm& dm, QString* failureMessage) {
  const data::AutoCodeResult r =
      dm.GetAutoCode(QStringLiteral("ZlCustom"), QStringLiteral("CusCode"), QStringLiteral("K"));
  if (failureMessage) *failureMessage = r.message;
  return r.code;
}

// The first problem found is returned. Beyond the checks in the header, a typed code is also
// tested for bad characters right after the empty test. Code and name are also checked for length
// against the columns they are copied into, before the existence lookup.
std::optional<InputProblem> checkTradingUnit(data::AccountSetRef conn, const TradingUnit& u,
                                             EditMode mode, bool autoCode) {
  if (!autoCode && u.code.trimmed().isEmpty())
    return InputProblem{kTradingUnitCodeEmpty, QStringLiteral("CUSCODE")};
  if (!autoCode)
    if (auto p = codeCharacterProblem(u.code, QStringLiteral("单位编码"), QStringLiteral("CUSCODE")))
      return p;
  if (u.name.trimmed().isEmpty())
    return InputProblem{kTradingUnitNameEmpty, QStringLiteral("CUSNAME")};
  // This uses the same rule as classValue, so a unit that passes this check never reaches
  // classValue's empty case.
  if (u.classId <= 0) return InputProblem{kTradingUnitClassEmpty, QStringLiteral("CLASSID")};
  // Code and name are copied into every bill of the unit.
  if (!autoCode)
    if (auto p = tooLongForCopies(u.code, {QStringLiteral("CUSCODE")}, QStringLiteral("单位编码"),
                                  QStringLiteral("CUSCODE")))
      return p;
  if (auto p = tooLongForCopies(u.name, {QStringLiteral("CUSNAME")}, QStringLiteral("单位名称"),
                                QStringLiteral("CUSNAME")))
    return p;
  // Edits and automatic codes stop here. Only a new, typed code costs a database lookup.
  if (mode != EditMode::New || autoCode) return std::nullopt;
  const bool exists = detail::readOnly(conn, [&](db::Transaction& tx) {
    return data::HaveValue(tx, QStringLiteral("ZlCustom"), QStringLiteral("CusCode"), u.code);
  });
  if (exists) return InputProblem{kTradingUnitCodeExists, QStringLiteral("CUSCODE"), true};
  return std::nullopt;
}

// The automatic code is drawn in the same transaction as the INSERT. An empty code throws
// MasterDataError with the generator's own message when it reported a failure, and with
// kAutoCodeFailed otherwise. INPUTDATE and LASTDATE both get the single stamp taken before the
// INSERT.
QString insertTradingUnit(data::AccountSetRef conn, const TradingUnit& u, const SaveContext& ctx,
                          bool autoCode) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    QString code = u.code.trimmed();
    if (autoCode) {
      const data::AutoCodeResult r = data::GetAutoCode(
          tx, QStringLiteral("ZlCustom"), QStringLiteral("CusCode"), QStringLiteral("K"));
      if (r.code.isEmpty()) throw MasterDataError(r.failed() ? r.message : data::kAutoCodeFailed);
      code = r.code;
    }
    const QString now = stampNow(ctx);
    tx.exec(
        QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSMAN, CUSPHONE, CUSADDR, CUSFAX, "
                       "CUSEMAIL, CLASSID, CUSURL, CUSBANK, CUSACCNO, CUSTAXNO, CUSNOTE, CUSSTATE, "
                       "INPUTDATE, LASTDATE, YSMONEY, YFMONEY, OPERMAN, IMCODE) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {code,
         u.name.trimmed(),
         u.contact.trimmed(),
         u.phone.trimmed(),
         u.address.trimmed(),
         u.fax.trimmed(),
         u.email.trimmed(),
         classValue(u.classId),
         u.url.trimmed(),
         u.bank.trimmed(),
         u.account.trimmed(),
         u.taxNo.trimmed(),
         u.note.trimmed(),
         u.inUse,
         now,
         now,
         Money(),
         Money(),
         ctx.operatorName,
         u.imCode.trimmed()});
    return code;
  });
}

// The row is matched on the trimmed code. The function returns true when at least one row changed.
bool updateTradingUnit(data::AccountSetRef conn, const TradingUnit& u, const SaveContext& ctx) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    return tx.exec(
               QStringLiteral(
                   "UPDATE ZLCUSTOM SET CUSNAME = ?, CUSMAN = ?, CUSPHONE = ?, CUSADDR = ?, "
                   "CUSFAX = ?, CUSEMAIL = ?, CLASSID = ?, CUSURL = ?, CUSBANK = ?, CUSACCNO = ?, "
                   "CUSTAXNO = ?, CUSNOTE = ?, CUSSTATE = ?, LASTDATE = ?, OPERMAN = ?, "
                   "IMCODE = ? WHERE CUSCODE = ?"),
               {u.name.trimmed(), u.contact.trimmed(), u.phone.trimmed(), u.address.trimmed(),
                u.fax.trimmed(), u.email.trimmed(), classValue(u.classId), u.url.trimmed(),
                u.bank.trimmed(), u.account.trimmed(), u.taxNo.trimmed(), u.note.trimmed(), u.inUse,
                stampNow(ctx), ctx.operatorName, u.imCode.trimmed(), u.code.trimmed()}) > 0;
  });
}

CodeChangeOutcome changeTradingUnitCode(data::AccountSetRef conn, const QString& oldCode,
                                        const QString& newCode) {
  return changeCode(conn, CodeKind::TradingUnit, oldCode, newCode);
}

bool isTradingUnitInUse(data::AccountSetRef conn, const QString& code) {
  return findUse(conn, CodeKind::TradingUnit, code).has_value();
}

// The delete goes through the shared in-use rule, so a unit that is in use comes back InUse and is
// not removed.
DeleteOutcome deleteTradingUnit(data::AccountSetRef conn, const QString& code) {
  return detail::deleteUnlessInUse(conn, CodeKind::TradingUnit, code);
}

BatchDeleteResult deleteTradingUnitBatch(data::AccountSetRef conn, const QStringList& codes) {
  return detail::deleteUnlessInUse(conn, CodeKind::TradingUnit, codes);
}

// Names are read one code at a time, and codes not found are skipped.
int generateTradingUnitShortCodes(data::AccountSetRef conn, const QStringList& codes) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    return detail::writeShortCodes(tx, QStringLiteral("ZLCUSTOM"), QStringLiteral("CUSCODE"),
                                   QStringLiteral("CUSNAME"), codes, false);
  });
}

// An empty list is passed together with the flag for all rows, so every unit in ZLCUSTOM gets a
// new IMCODE.
int generateAllTradingUnitShortCodes(data::AccountSetRef conn) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    return detail::writeShortCodes(tx, QStringLiteral("ZLCUSTOM"), QStringLiteral("CUSCODE"),
                                   QStringLiteral("CUSNAME"), {}, true);
  });
}

// The table is built once, on the first call, and the same vector is returned afterwards. Each
// entry pairs a label with the column it searches.
const std::vector<SearchField>& tradingUnitSearchFields() {
  static const std::vector<SearchField> fields = {
      {QStringLiteral("编码"), QStringLiteral("CusCode")},
      {QStringLiteral("名称"), QStringLiteral("CusName")},
      {QStringLiteral("联系人"), QStringLiteral("CusMan")},
      {QStringLiteral("联系地址"), QStringLiteral("CusAddr")},
      {QStringLiteral("联系电话"), QStringLiteral("CusPhone")},
      {QStringLiteral("电子邮箱"), QStringLiteral("CusEmail")},
      {QStringLiteral("公司网址"), QStringLiteral("CusUrl")},
      {QStringLiteral("传真号码"), QStringLiteral("CusFax")},
      {QStringLiteral("开户行"), QStringLiteral("CusBank")},
      {QStringLiteral("帐号"), QStringLiteral("CusAccNo")},
      {QStringLiteral("税号"), QStringLiteral("CusTaxNo")},
      {QStringLiteral("拼音简码"), QStringLiteral("IMCode")},
      {QStringLiteral("备注说明"), QStringLiteral("CUSNOTE")}};
  return fields;
}

data::QueryCondition tradingUnitSearchCondition(const QString& column, const QString& text,
                                                bool exact) {
  return searchCondition(tradingUnitSearchFields(), column, text, exact);
}

// The class filter's text is appended after kOffered and its named parameters are copied over, so
// the result carries both sets of bindings.
data::QueryCondition tradingUnitChooserCondition(const ClassTree& tree, std::int64_t classId) {
  data::QueryCondition c(kOffered);
  const data::QueryCondition classes = classFilterCondition(tree, classId, QStringLiteral(" AND "));
  c.add(classes.text());
  for (const auto& [name, value] : classes.params()) c.bind(name, value);
  return c;
}

// A blank or all-space search leaves only kOffered. Otherwise the trimmed text is wrapped in % for
// a contains match under one :key parameter, and only IMCode is compared without regard to case.
// For example, " ab " binds "%ab%".
data::QueryCondition tradingUnitChooserSearch(const QString& text) {
  data::QueryCondition c(kOffered);
  const QString key = text.trimmed();
  if (key.isEmpty()) return c;
  c.add(QStringLiteral(
      " AND (CusCode LIKE :key OR CusName LIKE :key OR CusMan LIKE :key OR CusPhone LIKE :key"
      " OR CusAddr LIKE :key OR UPPER(IMCode) LIKE UPPER(:key))"));
  c.bind(QStringLiteral("key"), QLatin1Char('%') + key + QLatin1Char('%'));
  return c;
}

// The named chooser query is built with the search condition. Every matching row is then read
// inside one read-only transaction.
std::vector<TradingUnit> searchTradingUnitsForChooser(data::AccountSetRef conn,
                                                      const QString& text) {
  const data::QueryText q =
      data::buildQuery(kTradingUnitChooserQuery, tradingUnitChooserSearch(text));
  return detail::readOnly(conn, [&](db::Transaction& tx) {
    db::Statement st = tx.prepare(q.sql);
    q.bindTo(st);
    st.execute();
    std::vector<TradingUnit> out;
    while (st.next()) out.push_back(unitFromRow(st));
    return out;
  });
}

}  // namespace qm::masterdata
