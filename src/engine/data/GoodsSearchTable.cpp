#include "engine/data/GoodsSearchTable.h"

#include "engine/data/Schema.h"
#include "engine/db/ReadOnly.h"

namespace qm::data {

namespace {

// Widths of WORDS and IMWORDS (the table's columns in Schema.cpp).
constexpr int kWordsWidth = 400;
constexpr int kImWordsWidth = 100;

const QString kInsertOrUpdateTrigger = QStringLiteral("ZLSPINFO_SEARCH_AIU");
const QString kDeleteTrigger = QStringLiteral("ZLSPINFO_SEARCH_AD");

// The searched texts of the goods row `g` ("NEW", "g") joined by the unit
// separator, and its pinyin initials in upper case.
QString wordsOf(const QString& g) {
  QStringList parts;
  for (const char* c : {"SPCODE", "SPNAME", "SPKG", "SPSN", "SPNOTE", "SPPINPAI", "SPCOLOR"})
    parts << QStringLiteral("COALESCE(%1.%2, '')").arg(g, QLatin1String(c));
  return parts.join(QStringLiteral(" || CAST(ASCII_CHAR(31) AS VARCHAR(1) CHARACTER SET UTF8) || "));
}
QString imWordsOf(const QString& g) { return QStringLiteral("UPPER(COALESCE(%1.IMCODE, ''))").arg(g); }

// Whether the joined texts W and IM fit their columns.
QString fits(const QString& w, const QString& im) {
  return QStringLiteral("(CHAR_LENGTH(%1) <= %2 AND CHAR_LENGTH(%3) <= %4)")
      .arg(w)
      .arg(kWordsWidth)
      .arg(im)
      .arg(kImWordsWidth);
}

// Every goods row into the table, rows already there brought up to date.
QString fillSql() {
  const QString ok = fits(QStringLiteral("g.W"), QStringLiteral("g.IM"));
  return QStringLiteral(
             "MERGE INTO ZLSPSEARCH s USING (SELECT SPCODE, SPSTATE, %1 AS W, %2 AS IM "
             "FROM ZLSPINFO g) g ON s.SPCODE = g.SPCODE "
             "WHEN MATCHED THEN UPDATE SET s.WORDS = IIF(%3, g.W, NULL), "
             "s.IMWORDS = IIF(%3, g.IM, NULL), s.SPSTATE = g.SPSTATE, s.COMPLETE = %3 "
             "WHEN NOT MATCHED THEN INSERT (SPCODE, WORDS, IMWORDS, SPSTATE, COMPLETE) "
             "VALUES (g.SPCODE, IIF(%3, g.W, NULL), IIF(%3, g.IM, NULL), g.SPSTATE, %3)")
      .arg(wordsOf(QStringLiteral("g")), imWordsOf(QStringLiteral("g")), ok);
}

}  // namespace

QStringList goodsSearchTriggersDdl() {
  const QString ok = fits(QStringLiteral(":w"), QStringLiteral(":im"));
  return {
      QStringLiteral(
          "CREATE TRIGGER %1 FOR ZLSPINFO ACTIVE AFTER INSERT OR UPDATE POSITION 0 AS\n"
          "DECLARE w VARCHAR(7100) CHARACTER SET UTF8;\n"
          "DECLARE im VARCHAR(1000) CHARACTER SET UTF8;\n"
          "BEGIN\n"
          "  IF (UPDATING AND NEW.SPCODE IS DISTINCT FROM OLD.SPCODE) THEN\n"
          "    DELETE FROM ZLSPSEARCH WHERE SPCODE = OLD.SPCODE;\n"
          "  w = %2;\n"
          "  im = %3;\n"
          "  UPDATE OR INSERT INTO ZLSPSEARCH (SPCODE, WORDS, IMWORDS, SPSTATE, COMPLETE)\n"
          "  VALUES (NEW.SPCODE, IIF(%4, :w, NULL), IIF(%4, :im, NULL), NEW.SPSTATE, %4)\n"
          "  MATCHING (SPCODE);\n"
          "END")
          .arg(kInsertOrUpdateTrigger, wordsOf(QStringLiteral("NEW")),
               imWordsOf(QStringLiteral("NEW")), ok),
      QStringLiteral("CREATE TRIGGER %1 FOR ZLSPINFO ACTIVE AFTER DELETE POSITION 0 AS\n"
                     "BEGIN\n"
                     "  DELETE FROM ZLSPSEARCH WHERE SPCODE = OLD.SPCODE;\n"
                     "END")
          .arg(kDeleteTrigger)};
}

QString goodsSearchTableKeptCondition() {
  // The triggers are made after the table and with its rows: without them
  // the table is not (yet) kept. (Their names are this file's constants.)
  return QStringLiteral(
             "(SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME IN ('%1', '%2') "
             "AND RDB$RELATION_NAME = 'ZLSPINFO' AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0) = 2")
      .arg(kInsertOrUpdateTrigger, kDeleteTrigger);
}

bool hasGoodsSearchTable(db::Transaction& tx) {
  db::Statement st = tx.prepare(QStringLiteral("SELECT CASE WHEN ") +
                                goodsSearchTableKeptCondition() +
                                QStringLiteral(" THEN 1 ELSE 0 END FROM RDB$DATABASE"));
  st.execute();
  return st.next() && st.integer(0) == 1;
}

bool ensureGoodsSearchTable(db::Connection& conn) {
  bool hasTable = false;
  const bool ready = db::inReadOnlyTransaction(conn, [&](db::Transaction& tx) {
    // The table and its triggers asked together: opening an account set
    // over a far server waits for one round trip, not two.
    db::Statement st = tx.prepare(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?), "
                       "CASE WHEN ") +
        goodsSearchTableKeptCondition() + QStringLiteral(" THEN 1 ELSE 0 END FROM RDB$DATABASE"));
    st.bind(0, kGoodsSearchTable).execute();
    if (!st.next()) return false;
    hasTable = st.integer(0) > 0;
    return hasTable && st.integer(1) == 1;
  });
  if (ready) return false;
  // A table is used only after the transaction that made it.
  if (!hasTable) {
    const Table* t = findTable(accountSetTables(), kGoodsSearchTable);
    db::inTransaction(conn, [&](db::Transaction& tx) {
      for (const QString& sql : tableDdl(*t)) tx.exec(sql);
    });
  }
  // The rows and the triggers together; goods written by others while this
  // runs are caught by filling once more after the triggers are in force.
  db::inTransaction(conn, [&](db::Transaction& tx) {
    tx.exec(fillSql());
    for (const QString& sql : goodsSearchTriggersDdl()) tx.exec(sql);
  });
  db::inTransaction(conn, [&](db::Transaction& tx) { tx.exec(fillSql()); });
  return true;
}

}  // namespace qm::data
