#include "engine/masterdata/GoodsChooserSearch.h"

#include "engine/data/GoodsSearchTable.h"
#include "engine/db/InList.h"
#include "engine/masterdata/RowWrites.h"

namespace qm::masterdata {

namespace detail {
std::vector<Goods> readGoodsRows(db::Statement& st);  // Goods.cpp
}

namespace {
const QString kOffered = QStringLiteral(" WHERE SpState=TRUE ");
}

data::QueryCondition goodsChooserCondition(const ClassTree& tree, std::int64_t classId) {
  data::QueryCondition c(kOffered);
  const data::QueryCondition classes = classFilterCondition(tree, classId, QStringLiteral(" AND "));
  c.add(classes.text());
  for (const auto& [name, value] : classes.params()) c.bind(name, value);
  return c;
}

namespace {

// " AND (SpCode LIKE :key OR …)" with the key bound; nothing for a blank text.
void addSearch(data::QueryCondition& c, const QString& key) {
  if (key.isEmpty()) return;
  c.add(QStringLiteral(
      " AND (SpCode LIKE :key OR SpName LIKE :key OR SpKg LIKE :key OR SpSn LIKE :key"
      " OR UPPER(IMCode) LIKE UPPER(:key) OR SpNote LIKE :key OR SpPinPai LIKE :key"
      " OR SpColor LIKE :key)"));
  c.bind(QStringLiteral("key"), QLatin1Char('%') + key + QLatin1Char('%'));
}

// Above this many candidates reading every goods row costs no more than
// reading the candidates by their codes.
constexpr int kMaxCandidates = 512;

// The codes of the goods in use whose searched texts may hold `key`, from
// the goods search table; nullopt without that table or with too many.
// One statement: the table's rows joined to a single row that says whether
// the table is kept (a search over a far server is one round trip).
std::optional<QStringList> candidateCodes(data::AccountSetRef conn, const QString& key) {
  return detail::readOnly(conn, [&](db::Transaction& tx) -> std::optional<QStringList> {
    const QString sql =
        QStringLiteral("SELECT FIRST %1 s.SPCODE, CASE WHEN %2 THEN 1 ELSE 0 END "
                       "FROM RDB$DATABASE d LEFT JOIN ZLSPSEARCH s ON s.SPSTATE = TRUE AND "
                       "(s.COMPLETE IS NOT TRUE OR s.WORDS LIKE CAST(? AS VARCHAR(1002) CHARACTER SET UTF8) "
                       "OR s.IMWORDS LIKE UPPER(CAST(? AS VARCHAR(1002) CHARACTER SET UTF8)))")
            .arg(kMaxCandidates + 1)
            .arg(data::goodsSearchTableKeptCondition());
    std::optional<db::Statement> st;
    try {
      st.emplace(tx.prepare(sql));
    } catch (const db::DbError& e) {
      constexpr std::intptr_t kUnknownTable = 335544580;  // isc_dsql_relation_err
      if (e.hasGdsCode(kUnknownTable)) return std::nullopt;  // an account set made before it
      throw;
    }
    const QString pattern = QLatin1Char('%') + key + QLatin1Char('%');
    st->bind(0, pattern).bind(1, pattern).execute();
    QStringList codes;
    while (st->next()) {
      if (st->integer(1) != 1) return std::nullopt;
      if (!st->isNull(0)) codes << st->text(0);
    }
    if (codes.size() > kMaxCandidates) return std::nullopt;
    return codes;
  });
}

}  // namespace

data::QueryCondition goodsChooserSearch(const QString& text) {
  data::QueryCondition c(kOffered);
  addSearch(c, text.trimmed());
  return c;
}

data::QueryCondition goodsChooserSearch(data::AccountSetRef conn, const QString& text) {
  const QString key = text.trimmed();
  if (key.isEmpty()) return goodsChooserSearch(key);
  const std::optional<QStringList> codes = candidateCodes(conn, key);
  if (!codes) return goodsChooserSearch(key);
  data::QueryCondition c(kOffered);
  if (codes->isEmpty()) {
    // Nothing, found through the key: a code is never NULL.
    c.add(QStringLiteral(" AND SpCode IS NULL"));
    return c;
  }
  // The codes in lists of the shared lengths (db::inLists), so that a few
  // statement texts serve every search.
  const std::vector<db::Value> values(codes->begin(), codes->end());
  QStringList lists;
  int k = 0;
  for (const db::InList& in : db::inLists(values)) {
    QStringList names;
    for (const db::Value& v : in.values) {
      const QString name = QStringLiteral("c%1").arg(k++);
      names << QLatin1Char(':') + name;
      c.bind(name, v);
    }
    lists << QStringLiteral("SpCode IN (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  c.add(QStringLiteral(" AND (") + lists.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
  addSearch(c, key);
  return c;
}

std::vector<Goods> searchGoodsForChooser(data::AccountSetRef conn, const QString& text) {
  const data::QueryText q = data::buildQuery(kGoodsChooserQuery, goodsChooserSearch(conn, text));
  return detail::readOnly(conn, [&](db::Transaction& tx) {
    db::Statement st = tx.prepare(q.sql);
    q.bindTo(st);
    st.execute();
    return detail::readGoodsRows(st);
  });
}

ChooserPriceColumns goodsChooserPriceColumns(const QString& billType) {
  static const QStringList inKinds = {"JH", "RK", "PD", "DB", "SC", "LT", "TH", "LR"};
  static const QStringList outKinds = {"XS", "CK", "XT"};
  const QString k = billType.trimmed();
  if (inKinds.contains(k)) return {true, false};
  if (outKinds.contains(k)) return {false, true};
  return {};
}

std::optional<Money> goodsStockIn(data::AccountSetRef conn, const QString& warehouse,
                                  const QString& code) {
  return detail::readOnly(conn, [&](db::Transaction& tx) -> std::optional<Money> {
    db::Statement st =
        tx.prepare(QStringLiteral("SELECT SPQTY FROM STOCKINFO WHERE CKNAME = ? AND SPCODE = ?"));
    st.bind(0, warehouse).bind(1, code).execute();
    if (!st.next()) return std::nullopt;
    return st.money(0);
  });
}

}  // namespace qm::masterdata
