/*
 * Keeps five summary tables in step with audited bills. QMSUMKEY numbers the texts (goods codes,
 * CK columns, customer code and name pairs, BILLMAN) that the day, month and bill sums key on.
 * QMSUMSTATE holds the completion version and is the row that key registration locks. Posting a
 * bill merges its signed lines into QMSUMDAY and QMSUMMONTH, and for XS its header into QMSUMBILL,
 * registering missing keys and retrying once if the first run fails. A full rebuild empties the
 * tables, registers every key and regroups every audited bill, and checkReportSums compares what
 * the bills give with what the tables hold.
 */
#include "engine/data/ReportSums.h"

#include "engine/data/Schema.h"
#include "engine/db/ReadOnly.h"

#include <stdexcept>

namespace qm::data {

namespace {

QString L(const char* s) { return QString::fromLatin1(s); }

// Feeds both the IN list and the expected count of hasReportSumTables, and the creation loop of
// ensureReportSums.
const QStringList kSumTables = {QStringLiteral("QMSUMKEY"), QStringLiteral("QMSUMDAY"),
                                QStringLiteral("QMSUMMONTH"), QStringLiteral("QMSUMBILL"),
                                QStringLiteral("QMSUMSTATE")};

// The key columns of QMSUMDAY and QMSUMMONTH, and of QMSUMBILL.
const QStringList kLineKeys = {QStringLiteral("PERIOD"), QStringLiteral("MOVE"),
                               QStringLiteral("CKID"),   QStringLiteral("UNITID"),
                               QStringLiteral("MANID"),  QStringLiteral("GOODSID")};
// QMSUMBILL has no goods, CK or MOVE key: each row is one day, customer key and BILLMAN key.
const QStringList kBillKeys = {QStringLiteral("PERIOD"), QStringLiteral("UNITID"),
                               QStringLiteral("MANID")};
// The header amounts summed per bill; this order is the column order of every QMSUMBILL insert,
// merge and check.
const QStringList kBillAmounts = {QStringLiteral("BILLMONEY"), QStringLiteral("BILLQTY"),
                                  QStringLiteral("YHMONEY"), QStringLiteral("YSMONEY"),
                                  QStringLiteral("GETEDMONEY")};

// Prefixes each column with the alias, e.g. joined({"A", "B"}, "x.") gives "x.A, x.B".
QString joined(const QStringList& cols, const QString& alias, const QString& sep = QStringLiteral(", ")) {
  QStringList out;
  for (const QString& c : cols) out << alias + c;
  return out.join(sep);
}

// The MERGE match on every key, e.g. {PERIOD, UNITID} gives "s.PERIOD = x.PERIOD AND s.UNITID =
// x.UNITID".
QString onKeys(const QStringList& keys) {
  QStringList out;
  for (const QString& k : keys) out << QStringLiteral("s.%1 = x.%1").arg(k);
  return out.join(QStringLiteral(" AND "));
}

// The lookups of the header's keys in QMSUMKEY ("ku", "km") for the header
// "h".
QString headerKeyJoins(bool unit) {
  // IS NOT DISTINCT FROM lets a NULL customer code or BILLMAN still find its key row, which
  // registration stores with the same NULL.
  QString s;
  if (unit)
    s += QStringLiteral(
        " LEFT JOIN QMSUMKEY ku ON ku.KEYKIND = 3 AND ku.TEXT1 IS NOT DISTINCT FROM h.CUSCODE"
        " AND ku.TEXT2 IS NOT DISTINCT FROM h.CUSNAME");
  s += QStringLiteral(
      " LEFT JOIN QMSUMKEY km ON km.KEYKIND = 4 AND km.TEXT1 IS NOT DISTINCT FROM h.BILLMAN");
  return s;
}

// Collects every movement whose kind matches, so DB yields two entries, one reading INCK and one
// OUTCK; an unknown kind throws before any SQL is built.
std::vector<const SumMovement*> movementsOfKind(const QString& kind) {
  std::vector<const SumMovement*> out;
  for (const SumMovement& m : sumMovements())
    if (kind.compare(L(m.kind), Qt::CaseInsensitive) == 0) out.push_back(&m);
  if (out.empty()) throw std::invalid_argument("no stock movement of kind " + kind.toStdString());
  return out;
}

// MERGE of grouped rows `source` (keys and amounts of `table`, the count in
// `count`) into `table`: added to a row of the same keys, a row whose count
// falls to 0 deleted, a new row inserted.
QString mergeInto(const QString& table, const QString& source, const QStringList& keys,
                  const QStringList& amounts, const QString& count) {
  QStringList sets, all = keys + amounts;
  all << count;
  for (const QString& a : amounts + QStringList{count}) sets << QStringLiteral("%1 = s.%1 + x.%1").arg(a);
  return QStringLiteral("MERGE INTO %1 s USING (%2) x ON %3 WHEN MATCHED AND s.%4 + x.%4 = 0 THEN "
                        "DELETE WHEN MATCHED THEN UPDATE SET %5 WHEN NOT MATCHED THEN INSERT (%6) "
                        "VALUES (%7)")
      .arg(table, source, onKeys(keys), count, sets.join(QStringLiteral(", ")),
           all.join(QStringLiteral(", ")), joined(all, QStringLiteral("x.")));
}

// The line rows of `moves` with `where`, grouped by the keys with the
// period `period` (an expression over r.PERIOD), amounts times `sign`.
QString groupedLineRows(const std::vector<const SumMovement*>& moves, const QString& where,
                        const QString& period, const QString& sign, bool byCode = false) {
  // The sign multiplies the sums after grouping, so with :SG = -1 two lines of one goods item give
  // LINES -2 and negated quantities; an empty sign leaves all figures positive.
  QStringList parts;
  for (const SumMovement* m : moves) parts << sumRowsOfLines(*m, where, byCode);
  const QString mul = sign.isEmpty() ? QString() : QStringLiteral(" * ") + sign;
  return QStringLiteral("SELECT y.PERIOD, y.MOVE, y.CKID, y.UNITID, y.MANID, y.GOODSID, "
                        "SUM(y.SPQTY)%1 AS SPQTY, SUM(y.SPMONEY)%1 AS SPMONEY, COUNT(*)%1 AS LINES "
                        "FROM (SELECT %2 AS PERIOD, r.MOVE, r.CKID, r.UNITID, r.MANID, r.GOODSID, "
                        "r.SPQTY, r.SPMONEY FROM (%3) r) y "
                        "GROUP BY y.PERIOD, y.MOVE, y.CKID, y.UNITID, y.MANID, y.GOODSID")
      .arg(mul, period, parts.join(QStringLiteral(" UNION ALL ")));
}

// The header rows of the sales deliveries with `where` over "h", amounts
// times `sign` (one row per bill).
QString billRows(const QString& where, const QString& sign, bool byCode = false) {
  // COALESCE keeps a NULL amount from turning the merged sum NULL, and the sign also fills BILLS,
  // so each bill counts as +1 or -1.
  QStringList amounts;
  for (const QString& a : kBillAmounts)
    amounts << QStringLiteral("COALESCE(h.%1, 0) * %2 AS %1").arg(a, sign);
  // A bill named by its code is read by its key alone: with the kind too
  // Firebird would also read the index of every bill of the kind.
  return QStringLiteral("SELECT h.DDATE AS PERIOD, ku.KEYID AS UNITID, km.KEYID AS MANID, %1, "
                        "%2 AS BILLS FROM BUSBILL h%3 WHERE %4%5")
      .arg(amounts.join(QStringLiteral(", ")), sign, headerKeyJoins(true), where,
           byCode ? QString() : QStringLiteral(" AND h.BILLTYPE = 'XS'"));
}

// The keys the bills of `moves` name, over the lines "l" and headers "h"
// satisfying `lineWhere` / `headerWhere`: KK, T1, T2.
QString keysOfBills(const std::vector<const SumMovement*>& moves, const QString& lineWhere,
                    const QString& headerWhere, bool byCode) {
  // Every text is cast to one VARCHAR type so the UNION ALL branches agree; KK gives the kind of
  // key: 1 goods code, 2 the movement's CK column, 3 customer code and name, 4 BILLMAN.
  const QString text = QStringLiteral("CAST(%1 AS VARCHAR(1000))");
  const QString none = text.arg(QStringLiteral("NULL"));
  QStringList parts;
  QStringList seenLines, seenHeaders;
  for (const SumMovement* m : moves) {
    // Without a bill code, each movement's CK values come only from headers of its own bill type;
    // entries without a bill type read every header of their table.
    const QString type = m->billType && !byCode
                             ? QStringLiteral(" AND h.BILLTYPE = '%1'").arg(L(m->billType))
                             : QString();
    // Lines, customers and bill men are read once per table, but the CK branch repeats for every
    // movement, because the two DB entries name different CK columns of one header.
    if (!seenLines.contains(L(m->lines))) {
      seenLines << L(m->lines);
      // Codes of the lines of every kind of the table at once.
      parts << QStringLiteral("SELECT 1 AS KK, %1 AS T1, %2 AS T2 FROM %3 l WHERE %4")
                   .arg(text.arg(QStringLiteral("l.SPCODE")), none, L(m->lines), lineWhere);
    }
    parts << QStringLiteral("SELECT 2, %1, %2 FROM %3 h WHERE %4%5")
                 .arg(text.arg(QStringLiteral("h.") + L(m->ck)), none, L(m->header), headerWhere,
                      type);
    if (seenHeaders.contains(L(m->header))) continue;
    seenHeaders << L(m->header);
    if (m->hasUnit)
      parts << QStringLiteral("SELECT 3, %1, %2 FROM %3 h WHERE %4")
                   .arg(text.arg(QStringLiteral("h.CUSCODE")), text.arg(QStringLiteral("h.CUSNAME")),
                        L(m->header), headerWhere);
    parts << QStringLiteral("SELECT 4, %1, %2 FROM %3 h WHERE %4")
                 .arg(text.arg(QStringLiteral("h.BILLMAN")), none, L(m->header), headerWhere);
  }
  return parts.join(QStringLiteral(" UNION ALL "));
}

// Inserts the keys of `keys` (KK, T1, T2) that QMSUMKEY lacks. The state
// row is locked before the first insert, so that two transactions never
// give one text two numbers: the second waits and runs again.
QString registerKeysBlock(const QString& params, const QString& keys) {
  // The same test runs in the outer select and again before each insert, so a key listed twice,
  // such as one goods code on two lines, is inserted only once.
  const QString missing = QStringLiteral(
      "NOT EXISTS (SELECT 1 FROM QMSUMKEY d WHERE d.KEYKIND = %1 AND d.TEXT1 IS NOT DISTINCT "
      "FROM %2 AND d.TEXT2 IS NOT DISTINCT FROM %3)");
  // The QMSUMSTATE update runs only when at least one key is missing, so a bill whose keys are all
  // known takes no lock.
  return QStringLiteral("EXECUTE BLOCK %1 AS\n"
                        "DECLARE KK INTEGER;\n"
                        "DECLARE T1 VARCHAR(1000);\n"
                        "DECLARE T2 VARCHAR(1000);\n"
                        "DECLARE LOCKED INTEGER = 0;\n"
                        "BEGIN\n"
                        "  FOR SELECT k.KK, k.T1, k.T2 FROM (%2) k WHERE %3 INTO :KK, :T1, :T2 DO\n"
                        "  BEGIN\n"
                        "    IF (LOCKED = 0) THEN\n"
                        "    BEGIN\n"
                        "      UPDATE QMSUMSTATE SET KEYS = COALESCE(KEYS, 0) + 1 WHERE ID = 1;\n"
                        "      LOCKED = 1;\n"
                        "    END\n"
                        "    IF (%4) THEN\n"
                        "      INSERT INTO QMSUMKEY (KEYKIND, TEXT1, TEXT2) VALUES (:KK, :T1, :T2);\n"
                        "  END\n"
                        "END")
      .arg(params, keys,
           missing.arg(QStringLiteral("k.KK"), QStringLiteral("k.T1"), QStringLiteral("k.T2")),
           missing.arg(QStringLiteral(":KK"), QStringLiteral(":T1"), QStringLiteral(":T2")));
}

// The one bill-code parameter of the EXECUTE BLOCK, filled positionally by the single value the
// caller passes.
const QString kBillParam = QStringLiteral("(BC VARCHAR(50) = ?)");

QString registerSql(const QString& kind) {
  return registerKeysBlock(kBillParam, keysOfBills(movementsOfKind(kind),
                                                   QStringLiteral("l.BILLCODE = :BC"),
                                                   QStringLiteral("h.BILLCODE = :BC"), true));
}

// One block runs every merge for a bill, so the day, month and (for XS) bill sums change together;
// :SG is +1 on audit and -1 on unaudit.
QString postSql(const QString& kind) {
  const auto moves = movementsOfKind(kind);
  // The header by its key too: with only the lines' key the optimizer may
  // read the header through its kind and date and join every bill of the
  // kind.
  const QString where = QStringLiteral("l.BILLCODE = :BC AND h.BILLCODE = :BC");
  const QStringList amounts = {QStringLiteral("SPQTY"), QStringLiteral("SPMONEY")};
  QStringList body;
  body << mergeInto(QStringLiteral("QMSUMDAY"),
                    groupedLineRows(moves, where, QStringLiteral("r.PERIOD"), QStringLiteral(":SG"),
                                    true),
                    kLineKeys, amounts, QStringLiteral("LINES"));
  body << mergeInto(QStringLiteral("QMSUMMONTH"),
                    groupedLineRows(moves, where, monthOf(QStringLiteral("r.PERIOD")),
                                    QStringLiteral(":SG"), true),
                    kLineKeys, amounts, QStringLiteral("LINES"));
  // Only XS bills feed QMSUMBILL; every other kind touches just the line sums.
  if (kind.compare(QLatin1String("XS"), Qt::CaseInsensitive) == 0)
    body << mergeInto(QStringLiteral("QMSUMBILL"),
                      billRows(QStringLiteral("h.BILLCODE = :BC"), QStringLiteral(":SG"), true),
                      kBillKeys, kBillAmounts, QStringLiteral("BILLS"));
  return QStringLiteral("EXECUTE BLOCK (BC VARCHAR(50) = ?, SG INTEGER = ?) AS\nBEGIN\n  ") +
         body.join(QStringLiteral(";\n  ")) + QStringLiteral(";\nEND");
}

// An account set made before the sums, opened by a user who may not give it
// the tables: its bills are written and audited without them, and the sums
// are made when its owner opens it.
bool tablesMissing(const db::DbError& e) {
  constexpr std::intptr_t kTableUnknown = 335544580;  // isc_dsql_relation_err
  return e.hasGdsCode(kTableUnknown);
}

QString tableCondition(const QString& column) {
  // For column C, gives "C IN ('QMSUMKEY', 'QMSUMDAY', 'QMSUMMONTH', 'QMSUMBILL', 'QMSUMSTATE')".
  return QStringLiteral("%1 IN ('%2')").arg(column, kSumTables.join(QStringLiteral("', '")));
}

}  // namespace

const std::vector<SumMovement>& sumMovements() {
  // A kind may list several movements: DB has two entries, one naming INCK and one OUTCK, so each
  // line of such a bill is summed once under each.
  static const std::vector<SumMovement> m = {
      {"XS", "XS", "BUSBILL", "BUSBILL_2", "XS", "CKNAME", true, true},
      {"XT", "XT", "BUSBILL", "BUSBILL_2", "XT", "CKNAME", true, true},
      {"JH", "JH", "BUSBILL", "BUSBILL_2", "JH", "CKNAME", true, true},
      {"TH", "TH", "BUSBILL", "BUSBILL_2", "TH", "CKNAME", true, true},
      {"RK", "RK", "RKBILL", "RKBILL_2", "RK", "CKNAME", true, true},
      {"CK", "CK", "RKBILL", "RKBILL_2", "CK", "CKNAME", true, true},
      {"DB", "DI", "DBBILL", "DBBILL_2", nullptr, "INCK", false, true},
      {"DB", "DO", "DBBILL", "DBBILL_2", nullptr, "OUTCK", false, true},
      {"PD", "PD", "PDBILL", "PDBILL_2", nullptr, "CKNAME", false, false},
  };
  return m;
}

QString sumRowsOfBills(const QString& where) { return billRows(where, QStringLiteral("1")); }

// Moves a date back to the first of its month: for 17 March, 1 - 17 = -16 days gives 1 March.
QString monthOf(const QString& dateExpr) {
  return QStringLiteral("DATEADD(1 - EXTRACT(DAY FROM %1) DAY TO %1)").arg(dateExpr);
}

// Keys are found through LEFT JOINs, so an unregistered text gives a NULL key; movements without a
// unit store 0 as UNITID, and those without money store a zero of the sum's numeric type.
QString sumRowsOfLines(const SumMovement& m, const QString& where, bool byCode) {
  QString s = QStringLiteral(
                  "SELECT h.DDATE AS PERIOD, CAST('%1' AS VARCHAR(2)) AS MOVE, kc.KEYID AS CKID, "
                  "%2 AS UNITID, km.KEYID AS MANID, kg.KEYID AS GOODSID, COALESCE(l.SPQTY, 0) AS "
                  "SPQTY, %3 AS SPMONEY, 1 AS LINES FROM %4 l JOIN %5 h ON h.BILLCODE = l.BILLCODE"
                  " LEFT JOIN QMSUMKEY kg ON kg.KEYKIND = 1 AND kg.TEXT1 IS NOT DISTINCT FROM "
                  "l.SPCODE LEFT JOIN QMSUMKEY kc ON kc.KEYKIND = 2 AND kc.TEXT1 IS NOT DISTINCT "
                  "FROM h.%6")
                  .arg(L(m.move), m.hasUnit ? QStringLiteral("ku.KEYID") : QStringLiteral("0"),
                       m.hasMoney ? QStringLiteral("COALESCE(l.SPMONEY, 0)")
                                  : QStringLiteral("CAST(0 AS NUMERIC(18,4))"),
                       L(m.lines), L(m.header), L(m.ck));
  s += headerKeyJoins(m.hasUnit);
  s += QStringLiteral(" WHERE ") + where;
  // Callers that pass byCode already pin the bill by its code, so no BILLTYPE test is added.
  if (m.billType && !byCode) s += QStringLiteral(" AND h.BILLTYPE = '%1'").arg(L(m.billType));
  return s;
}

void registerSumKeys(db::Transaction& tx, const QString& kind, const QString& billCode) {
  try {
    // Missing tables make this a no-op; any other database error reaches the caller.
    tx.exec(registerSql(kind), {billCode.trimmed()});
  } catch (const db::DbError& e) {
    if (!tablesMissing(e)) throw;
  }
}

void postReportSums(db::Transaction& tx, const QString& kind, const QString& billCode,
                    bool audit) {
  const QString code = billCode.trimmed();
  // The second value becomes the block's SG: +1 adds the bill to the sums on audit, -1 takes it
  // out again.
  const std::vector<db::Value> params{code, std::int64_t(audit ? 1 : -1)};
  const QString sql = postSql(kind);
  try {
    tx.exec(sql, params);
  } catch (const db::DbError& e) {
    // A key the bill names is not registered (a bill written by other
    // means): the NOT NULL of the sums refused the row, and the statement
    // left nothing behind.
    if (tablesMissing(e)) return;
    // A lock conflict is rethrown, not retried. Any other error is taken to mean an unregistered
    // key: the keys are registered, then the post runs once more, and an error from that run
    // reaches the caller.
    if (e.isLockConflict()) throw;
    registerSumKeys(tx, kind, code);
    tx.exec(sql, params);
  }
}

void adjustPaidSum(db::Transaction& tx, const QString& billCode, Money delta) {
  // A zero delta does nothing. Otherwise only an existing row for an audited XS bill's day,
  // customer and BILLMAN keys is updated; a missing row is not created.
  if (delta.isZero()) return;
  try {
    tx.exec(QStringLiteral("MERGE INTO QMSUMBILL s USING (SELECT h.DDATE AS PERIOD, ku.KEYID AS "
                         "UNITID, km.KEYID AS MANID FROM BUSBILL h%1 WHERE h.BILLCODE = ? AND "
                         "TRIM(h.BILLTYPE) = 'XS' AND h.ISSH = TRUE) x ON %2 WHEN MATCHED THEN UPDATE "
                         "SET GETEDMONEY = s.GETEDMONEY + CAST(? AS NUMERIC(18,4))")
              .arg(headerKeyJoins(true), onKeys(kBillKeys)),
            {billCode.trimmed(), delta});
  } catch (const db::DbError& e) {
    if (!tablesMissing(e)) throw;
  }
}

void renameSumKey(db::Transaction& tx, SumKeyKind kind, const QString& oldText,
                  const QString& newText) {
  // Only TEXT1 is counted and changed; TEXT2 of the key rows is left as it was.
  const std::int64_t k = static_cast<int>(kind);
  db::Value taken;
  try {
    taken = tx.scalar(
        QStringLiteral("SELECT COUNT(*) FROM QMSUMKEY WHERE KEYKIND = ? AND TEXT1 = ?"), {k, newText});
  } catch (const db::DbError& e) {
    if (tablesMissing(e)) return;
    throw;
  }
  if (std::get<std::int64_t>(taken) > 0) {
    // The new text has numbers of its own (a goods item of that code was
    // on bills once): the sums are made again with one number per text.
    rebuildReportSums(tx);
    return;
  }
  // When the new text is free, the rows keep their KEYID, so the day, month and bill sums stay
  // valid without being touched.
  tx.exec(QStringLiteral("UPDATE QMSUMKEY SET TEXT1 = ? WHERE KEYKIND = ? AND TEXT1 = ?"),
          {newText, k, oldText});
}

bool hasReportSumTables(db::Transaction& tx) {
  const db::Value n = tx.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE ") +
                                tableCondition(QStringLiteral("RDB$RELATION_NAME")));
  // True only when all five tables exist; with four of five, ensureReportSums treats the set as
  // missing and creates the absent one.
  return std::get<std::int64_t>(n) == kSumTables.size();
}

bool reportSumsComplete(db::Transaction& tx) {
  if (!hasReportSumTables(tx)) return false;
  const db::Value v = tx.scalar(QStringLiteral("SELECT VERSION FROM QMSUMSTATE WHERE ID = 1"));
  // A NULL VERSION, as a rebuild writes at its start, or a number other than kReportSumsVersion
  // reads as incomplete.
  const auto* version = std::get_if<std::int64_t>(&v);
  return version && *version == kReportSumsVersion;
}

void markReportSumsComplete(db::Transaction& tx) {
  // KEYS restarts at 0; registrations only increment it to take the row lock.
  tx.exec(QStringLiteral("UPDATE OR INSERT INTO QMSUMSTATE (ID, VERSION, KEYS) VALUES (1, ?, 0) "
                         "MATCHING (ID)"),
          {std::int64_t(kReportSumsVersion)});
}

void rebuildReportSums(db::Transaction& tx) {
  // The state row first: it is the lock every registration of keys takes.
  tx.exec(QStringLiteral("UPDATE OR INSERT INTO QMSUMSTATE (ID, VERSION, KEYS) VALUES (1, NULL, "
                         "0) MATCHING (ID)"));
  // Keys are cleared along with the sums, so every KEYID is handed out afresh by the registration
  // below.
  for (const char* t : {"QMSUMDAY", "QMSUMMONTH", "QMSUMBILL", "QMSUMKEY"})
    tx.exec(QStringLiteral("DELETE FROM ") + L(t));
  std::vector<const SumMovement*> all;
  for (const SumMovement& m : sumMovements()) all.push_back(&m);
  // All movements and every bill, audited or not, register their texts, with no condition on lines
  // or headers.
  tx.exec(registerKeysBlock(QString(), keysOfBills(all, QStringLiteral("1 = 1"),
                                                   QStringLiteral("1 = 1"), false)));
  const QString cols = kLineKeys.join(QStringLiteral(", ")) + QStringLiteral(", SPQTY, SPMONEY, LINES");
  // Each movement is inserted by its own statement; since MOVE is a key column, their groups never
  // share a row.
  for (const SumMovement& m : sumMovements())
    tx.exec(QStringLiteral("INSERT INTO QMSUMDAY (%1) ").arg(cols) +
            groupedLineRows({&m}, QStringLiteral("h.ISSH = TRUE"), QStringLiteral("r.PERIOD"), {}));
  tx.exec(QStringLiteral("INSERT INTO QMSUMMONTH (%1) SELECT y.PERIOD, y.MOVE, y.CKID, y.UNITID, "
                         "y.MANID, y.GOODSID, SUM(y.SPQTY), SUM(y.SPMONEY), SUM(y.LINES) FROM "
                         "(SELECT %2 AS PERIOD, d.MOVE, d.CKID, d.UNITID, d.MANID, d.GOODSID, "
                         "d.SPQTY, d.SPMONEY, d.LINES FROM QMSUMDAY d) y GROUP BY y.PERIOD, "
                         "y.MOVE, y.CKID, y.UNITID, y.MANID, y.GOODSID")
              .arg(cols, monthOf(QStringLiteral("d.PERIOD"))));
  QStringList sums;
  for (const QString& a : kBillAmounts) sums << QStringLiteral("SUM(b.%1)").arg(a);
  // Only audited XS bills, each counted as 1 through the sign, grouped by day, customer key and
  // BILLMAN key.
  tx.exec(QStringLiteral("INSERT INTO QMSUMBILL (%1, %2, BILLS) SELECT b.PERIOD, b.UNITID, "
                         "b.MANID, %3, SUM(b.BILLS) FROM (%4) b GROUP BY b.PERIOD, b.UNITID, "
                         "b.MANID")
              .arg(kBillKeys.join(QStringLiteral(", ")), kBillAmounts.join(QStringLiteral(", ")),
                   sums.join(QStringLiteral(", ")),
                   billRows(QStringLiteral("h.ISSH = TRUE"), QStringLiteral("1"))));
  // The version is written only after every table is filled, so reportSumsComplete stays false
  // until then.
  markReportSumsComplete(tx);
}

bool ensureReportSums(db::Connection& conn, const std::function<void(const QString&)>& progress) {
  bool tables = false;
  // The check is read-only; when the tables and version are already in place, nothing is written
  // and false tells the caller no work was done.
  const bool complete = db::inReadOnlyTransaction(conn, [&](db::Transaction& tx) {
    tables = hasReportSumTables(tx);
    return tables && reportSumsComplete(tx);
  });
  if (complete) return false;
  if (progress) progress(kProgressMakingSums);
  if (!tables) {
    // A table is used only after the transaction that made it.
    db::inTransaction(conn, [&](db::Transaction& tx) {
      // Only missing tables are created, each from its account-set definition; existing ones keep
      // their data.
      for (const QString& name : kSumTables) {
        const db::Value n = tx.scalar(
            QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), {name});
        if (std::get<std::int64_t>(n) > 0) continue;
        for (const QString& sql : tableDdl(*findTable(accountSetTables(), name))) tx.exec(sql);
      }
    });
  }
  // Also reached when every table existed but the version did not match, which empties and refills
  // them all.
  rebuildReportSums(conn);
  return true;
}

void rebuildReportSums(db::Connection& conn) {
  db::inTransaction(conn, [](db::Transaction& tx) { rebuildReportSums(tx); });
}

SumsCheck checkReportSums(db::Connection& conn) {
  return db::inReadOnlyTransaction(conn, [](db::Transaction& tx) {
    SumsCheck c;
    // With any table missing, the default SumsCheck is returned.
    if (!hasReportSumTables(tx)) return c;
    c.complete = reportSumsComplete(tx);
    // Both sides in one grouping: a key on one side only, or with other
    // figures, differs.
    const auto differing = [&](const QString& expected, const QString& table,
                               const QStringList& keys, const QStringList& values) {
      QStringList fromExpected, fromTable, sums, diff;
      for (const QString& v : values) {
        // Each side fills the other's columns with zero, so summing per key brings both values
        // into one row.
        fromExpected << QStringLiteral("e.%1 AS A_%1, CAST(0 AS NUMERIC(18,4)) AS B_%1").arg(v);
        fromTable << QStringLiteral("CAST(0 AS NUMERIC(18,4)), t.%1").arg(v);
        diff << QStringLiteral("SUM(u.A_%1) <> SUM(u.B_%1)").arg(v);
      }
      const db::Value n = tx.scalar(
          QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 AS ONE FROM (SELECT %1, %2 FROM (%3) e "
                         "UNION ALL SELECT %4, %5 FROM %6 t) u GROUP BY %7 HAVING %8) d")
              .arg(joined(keys, QStringLiteral("e.")), fromExpected.join(QStringLiteral(", ")),
                   expected, joined(keys, QStringLiteral("t.")),
                   fromTable.join(QStringLiteral(", ")), table, joined(keys, QStringLiteral("u.")),
                   diff.join(QStringLiteral(" OR "))));
      return std::get<std::int64_t>(n);
    };
    std::vector<const SumMovement*> all;
    for (const SumMovement& m : sumMovements()) all.push_back(&m);
    const QStringList lineValues = {QStringLiteral("SPQTY"), QStringLiteral("SPMONEY"),
                                    QStringLiteral("LINES")};
    // Expected figures come from audited lines only, grouped as a rebuild groups them, without a
    // sign.
    c.dayRows = differing(
        groupedLineRows(all, QStringLiteral("h.ISSH = TRUE"), QStringLiteral("r.PERIOD"), {}),
        QStringLiteral("QMSUMDAY"), kLineKeys, lineValues);
    // Here months are grouped straight from the lines rather than from the day rows.
    c.monthRows = differing(groupedLineRows(all, QStringLiteral("h.ISSH = TRUE"),
                                            monthOf(QStringLiteral("r.PERIOD")), {}),
                            QStringLiteral("QMSUMMONTH"), kLineKeys, lineValues);
    QStringList sums;
    for (const QString& a : kBillAmounts) sums << QStringLiteral("SUM(b.%1) AS %1").arg(a);
    // BILLS is compared too, so a bill missing from QMSUMBILL is counted even when its amounts are
    // all zero.
    c.billRows = differing(
        QStringLiteral("SELECT b.PERIOD, b.UNITID, b.MANID, %1, SUM(b.BILLS) AS BILLS FROM (%2) b "
                       "GROUP BY b.PERIOD, b.UNITID, b.MANID")
            .arg(sums.join(QStringLiteral(", ")),
                 billRows(QStringLiteral("h.ISSH = TRUE"), QStringLiteral("1"))),
        QStringLiteral("QMSUMBILL"), kBillKeys, kBillAmounts + QStringList{QStringLiteral("BILLS")});
    return c;
  });
}

}  // namespace qm::data
