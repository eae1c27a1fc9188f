/*
 * Writes operator-given column captions to SYSFIELDINFO and to the data module's in-memory
 * FieldCaptions, using one replace-or-append rule for both. Each caption is trimmed first. The
 * database path tries an update and inserts only when no row was touched. The memory path edits a
 * copy of the rows and swaps it in. The Tdm overload writes the database first, so a throw from
 * the transaction leaves memory untouched.
 */
#include "engine/data/FieldCaptionStore.h"

#include "engine/data/Tdm.h"
#include "engine/db/Database.h"

namespace qm::data {

namespace {
// Trims all four fields, so stored values and the keys matched on carry no surrounding blanks.
FieldCaption trimmed(const FieldCaption& c) {
  return {c.tableName.trimmed(), c.fieldName.trimmed(), c.showName.trimmed(), c.flag.trimmed()};
}
}  // namespace

void StoreFieldCaptions(db::Connection& conn, const std::vector<FieldCaption>& captions) {
  db::inTransaction(conn, [&](db::Transaction& tx) {
    db::Statement anyFlag =
        tx.prepare(QStringLiteral("UPDATE SYSFIELDINFO SET SHOWNAME=:show, FLAG=:flag "
                                  "WHERE FTABLENAME=:tname AND FFIELDNAME=:fname ROWS 1"));
    db::Statement sameFlag = tx.prepare(
        QStringLiteral("UPDATE SYSFIELDINFO SET SHOWNAME=:show "
                       "WHERE FTABLENAME=:tname AND FFIELDNAME=:fname AND FLAG=:flag ROWS 1"));
    db::Statement insert = tx.prepare(
        QStringLiteral("INSERT INTO SYSFIELDINFO (FTABLENAME, FFIELDNAME, SHOWNAME, FLAG) "
                       "VALUES (:tname, :fname, :show, :flag)"));
    for (const FieldCaption& raw : captions) {
      const FieldCaption c = trimmed(raw);
      // An empty flag picks the statement that matches any flag and also overwrites FLAG with the
      // empty value; a non-empty flag updates only a row already carrying it. ROWS 1 limits either
      // update to a single row.
      db::Statement& update = c.flag.isEmpty() ? anyFlag : sameFlag;
      update.bind(QStringLiteral("show"), c.showName)
          .bind(QStringLiteral("flag"), c.flag)
          .bind(QStringLiteral("tname"), c.tableName)
          .bind(QStringLiteral("fname"), c.fieldName)
          .execute();
      // No row touched means the key is new, so the caption is inserted; all three statements
      // share one transaction, so a failure undoes every caption.
      if (update.affectedRows() > 0) continue;
      insert.bind(QStringLiteral("tname"), c.tableName)
          .bind(QStringLiteral("fname"), c.fieldName)
          .bind(QStringLiteral("show"), c.showName)
          .bind(QStringLiteral("flag"), c.flag)
          .execute();
    }
  });
}

void StoreFieldCaptions(FieldCaptions& memory, const std::vector<FieldCaption>& captions) {
  std::vector<FieldCaption> rows = memory.rows();
  for (const FieldCaption& raw : captions) {
    const FieldCaption c = trimmed(raw);
    // The filter follows the same emptiness rule: an empty flag matches any row of the table and
    // field, and that row then takes the caption's empty flag, as the database update does.
    const FieldCaptionFilter filter{c.tableName, c.flag, c.fieldName};
    bool found = false;
    for (FieldCaption& row : rows) {
      if (!filter.matches(row)) continue;
      row = c;
      found = true;
      break;
    }
    if (!found) rows.push_back(c);
  }
  // The copy replaces the module's rows in one assignment at the end.
  memory = FieldCaptions(std::move(rows));
}

void StoreFieldCaptions(Tdm& dm, const std::vector<FieldCaption>& captions) {
  StoreFieldCaptions(dm.fdCon(), captions);
  StoreFieldCaptions(dm.fieldCaptions(), captions);
}

}  // namespace qm::data
