/*
 * Reads and writes the entries of the numbered pick lists kept in ZLTYPE. Each write opens its own
 * transaction. Add and rename reject a blank text before the database is touched.
 */
#include "engine/masterdata/Dictionaries.h"

#include "engine/masterdata/RowWrites.h"

namespace qm::masterdata {

QString dictionaryCaption(int type) {
  switch (type) {
    case 1:
      return QStringLiteral("商品颜色管理");
    case 2:
      return QStringLiteral("商品品牌管理");
    case 3:
      return QStringLiteral("规格型号管理");
    case 4:
    // Numbers 4 and 11 share one caption, as do 5 and 10, so the old and current in/out type lists
    // show the same title.
    case 11:
      return QStringLiteral("出库类型管理");
    case 5:
    case 10:
      return QStringLiteral("入库类型管理");
    case 6:
      return QStringLiteral("计量单位管理");
    case 7:
      return QStringLiteral("结算方式管理");
    case 8:
      return QStringLiteral("送货方式管理");
    case 9:
      return QStringLiteral("送货车号管理");
    case 12:
      return QStringLiteral("费用类型管理");
    default:
      return {};
  }
}

data::QueryCondition dictionaryCondition(int type) {
  data::QueryCondition c(QStringLiteral(" WHERE TYPE=:type"));
  c.bind(QStringLiteral("type"), std::int64_t(type));
  return c;
}

// Entries come in ID order. Each entry's type is copied from the argument, not read from the row.
std::vector<DictionaryEntry> loadDictionary(data::AccountSetRef conn, int type) {
  return detail::readOnly(conn, [&](db::Transaction& tx) {
    db::Statement st =
        tx.prepare(QStringLiteral("SELECT ID, TYPENAME FROM ZLTYPE WHERE TYPE = ? ORDER BY ID"));
    st.bind(0, std::int64_t(type)).execute();
    std::vector<DictionaryEntry> out;
    while (st.next()) out.push_back({st.integer(0), st.text(1).trimmed(), type});
    return out;
  });
}

QStringList dictionaryTexts(data::AccountSetRef conn, int type) {
  QStringList out;
  for (const DictionaryEntry& e : loadDictionary(conn, type)) out << e.text;
  return out;
}

std::optional<InputProblem> checkDictionaryEntry(const QString& text) {
  if (text.trimmed().isEmpty())
    return InputProblem{kDictionaryEmptyName, QStringLiteral("TYPENAME"), false};
  return std::nullopt;
}

// The new ID comes from the RETURNING clause and is read right after execute, without a next()
// call.
std::int64_t addDictionaryEntry(data::AccountSetRef conn, int type, const QString& text) {
  if (text.trimmed().isEmpty()) throw MasterDataError(kDictionaryEmptyName);
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    db::Statement st = tx.prepare(
        QStringLiteral("INSERT INTO ZLTYPE (TYPENAME, TYPE) VALUES (?, ?) RETURNING ID"));
    st.bind(0, text.trimmed()).bind(1, std::int64_t(type)).execute();
    return st.integer(0);
  });
}

// The result is true when at least one row matched the ID.
bool renameDictionaryEntry(data::AccountSetRef conn, std::int64_t id, const QString& text) {
  if (text.trimmed().isEmpty()) throw MasterDataError(kDictionaryEmptyName);
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    return tx.exec(QStringLiteral("UPDATE ZLTYPE SET TYPENAME = ? WHERE ID = ?"),
                   {text.trimmed(), id}) > 0;
  });
}

bool deleteDictionaryEntry(data::AccountSetRef conn, std::int64_t id) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    return tx.exec(QStringLiteral("DELETE FROM ZLTYPE WHERE ID = ?"), {id}) > 0;
  });
}

}  // namespace qm::masterdata
