/*
 * Reads, checks, writes, renames and deletes warehouse rows of ZLCKINFO, keyed by the warehouse
 * name, and keeps the default-warehouse setting and the name lists that choosers show. Loads and
 * existence checks run inside detail::readOnly; insert and update each run one statement inside
 * db::inTransaction, with every text trimmed before it is stored. The writers test nothing
 * themselves, so callers run checkWarehouse first. Rename, use checks and deletion go to the
 * shared code helpers with CodeKind::Warehouse.
 */
#include "engine/masterdata/Warehouses.h"

#include "engine/common/Pinyin.h"
#include "engine/data/Lookups.h"
#include "engine/data/Tdm.h"
#include "engine/masterdata/RowWrites.h"

namespace qm::masterdata {

namespace {
// Fills a Warehouse from the current row of a SELECT * on ZLCKINFO, looking each column up by its
// name; text columns pass through detail::trimmed and CKSTATE is read as a boolean.
Warehouse warehouseFromRow(const db::Statement& st) {
  Warehouse w;
  w.name = detail::trimmed(st, "CKNAME");
  w.address = detail::trimmed(st, "ADDR");
  w.keeper = detail::trimmed(st, "CKMAN");
  w.phone = detail::trimmed(st, "CKPHONE");
  w.inUse = st.boolean(QStringLiteral("CKSTATE"));
  w.note = detail::trimmed(st, "CKNOTE");
  w.inputDate = detail::trimmed(st, "INPUTDATE");
  w.lastDate = detail::trimmed(st, "LASTDATE");
  w.operMan = detail::trimmed(st, "OPERMAN");
  return w;
}
}  // namespace

// Returns nullopt when no row has this CKNAME. The name is bound as given, without trimming.
std::optional<Warehouse> loadWarehouse(data::AccountSetRef conn, const QString& name) {
  return detail::readOnly(conn, [&](db::Transaction& tx) -> std::optional<Warehouse> {
    db::Statement st = tx.prepare(QStringLiteral("SELECT * FROM ZLCKINFO WHERE CKNAME = ?"));
    st.bind(0, name).execute();
    // Only the first matching row is read.
    if (!st.next()) return std::nullopt;
    return warehouseFromRow(st);
  });
}

// The checks run in a fixed order and stop at the first problem. Editing an existing warehouse
// never reaches the database lookup, because only EditMode::New tests for a duplicate name. The
// column name in each InputProblem tells the dialog which field to point at.
std::optional<InputProblem> checkWarehouse(data::AccountSetRef conn, const Warehouse& w,
                                           EditMode mode) {
  if (w.name.trimmed().isEmpty())
    return InputProblem{kWarehouseNameEmpty, QStringLiteral("CKNAME")};
  if (w.keeper.trimmed().isEmpty())
    return InputProblem{kWarehouseKeeperEmpty, QStringLiteral("CKMAN")};
  if (mode != EditMode::New) return std::nullopt;
  const bool exists = detail::readOnly(conn, [&](db::Transaction& tx) {
    return data::HaveValue(tx, QStringLiteral("ZlCkInfo"), QStringLiteral("CkName"), w.name);
  });
  if (exists) return InputProblem{kWarehouseNameExists, QStringLiteral("CKNAME"), true};
  return std::nullopt;
}

void insertWarehouse(data::AccountSetRef conn, const Warehouse& w, const SaveContext& ctx) {
  db::inTransaction(conn, [&](db::Transaction& tx) {
    // One timestamp fills both INPUTDATE and LASTDATE, so a new row starts with equal dates.
    const QString now = stampNow(ctx);
    tx.exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, ADDR, CKMAN, CKPHONE, CKNOTE, CKSTATE, "
                           "OPERMAN, INPUTDATE, LASTDATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {w.name.trimmed(), w.address.trimmed(), w.keeper.trimmed(), w.phone.trimmed(),
             w.note.trimmed(), w.inUse, ctx.operatorName, now, now});
  });
}

// Returns true only when the UPDATE touched at least one row. The row is matched by the trimmed
// name, so the key itself is never changed here; a new name goes through renameWarehouse.
bool updateWarehouse(data::AccountSetRef conn, const Warehouse& w, const SaveContext& ctx) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    return tx.exec(QStringLiteral("UPDATE ZLCKINFO SET ADDR = ?, CKMAN = ?, CKPHONE = ?, "
                                  "CKNOTE = ?, CKSTATE = ?, OPERMAN = ?, LASTDATE = ? "
                                  "WHERE CKNAME = ?"),
                   {w.address.trimmed(), w.keeper.trimmed(), w.phone.trimmed(), w.note.trimmed(),
                    w.inUse, ctx.operatorName, stampNow(ctx), w.name.trimmed()}) > 0;
  });
}

CodeChangeOutcome renameWarehouse(data::AccountSetRef conn, const QString& oldName,
                                  const QString& newName) {
  return changeCode(conn, CodeKind::Warehouse, oldName, newName);
}

bool isWarehouseInUse(data::AccountSetRef conn, const QString& name) {
  return findUse(conn, CodeKind::Warehouse, name).has_value();
}

DeleteOutcome deleteWarehouse(data::AccountSetRef conn, const QString& name) {
  return detail::deleteUnlessInUse(conn, CodeKind::Warehouse, name);
}

bool setDefaultWarehouse(data::Tdm& dm, const QString& name, QString* error) {
  // The name is trimmed before it is stored, which matches the comparison in isDefaultWarehouse.
  return dm.saveSetting(QStringLiteral("DefaultCK"), name.trimmed(), error);
}

bool isDefaultWarehouse(const data::Tdm& dm, const QString& name) {
  // A blank name is never the default, even when DefaultCK itself is blank. Both sides are
  // trimmed, so DefaultCK "Main " and the name " Main" compare equal.
  return !name.trimmed().isEmpty() && dm.settings().DefaultCK.trimmed() == name.trimmed();
}

QString defaultWarehouse(data::Tdm& dm) { return dm.GetDefaultCK(); }

namespace {
// Runs a one-column query and returns column 0 of each row, trimmed, in the order the database
// returns the rows. An empty table gives an empty list.
QStringList names(data::AccountSetRef conn, const QString& sql) {
  return detail::readOnly(conn, [&](db::Transaction& tx) {
    db::Statement st = tx.prepare(sql);
    st.execute();
    QStringList out;
    while (st.next()) out << st.text(0).trimmed();
    return out;
  });
}
}  // namespace

QStringList warehouseNamesForChoice(data::AccountSetRef conn, const QString& text) {
  const QStringList all =
      names(conn, QStringLiteral("SELECT CKNAME FROM ZLCKINFO WHERE CKSTATE = TRUE"));
  const QString key = text.trimmed();
  // A blank filter returns every warehouse in use, unfiltered.
  if (key.isEmpty()) return all;
  QStringList out;
  // Keeps a name when it contains the key anywhere, or when its PinyinInitials text begins with
  // the key, both ignoring case. For example, the key "zc" keeps a name whose initials are "ZCK".
  for (const QString& n : all)
    if (n.contains(key, Qt::CaseInsensitive) ||
        PinyinInitials(n).startsWith(key, Qt::CaseInsensitive))
      out << n;
  return out;
}

QStringList allWarehouseNames(data::AccountSetRef conn) {
  // Unlike warehouseNamesForChoice, this also includes warehouses whose CKSTATE is false.
  return names(conn, QStringLiteral("SELECT CKNAME FROM ZLCKINFO"));
}

}  // namespace qm::masterdata
