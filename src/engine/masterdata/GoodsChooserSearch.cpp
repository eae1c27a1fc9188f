#include "engine/masterdata/GoodsChooserSearch.h"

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

data::QueryCondition goodsChooserSearch(const QString& text) {
  data::QueryCondition c(kOffered);
  const QString key = text.trimmed();
  if (key.isEmpty()) return c;
  c.add(QStringLiteral(
      " AND (SpCode LIKE :key OR SpName LIKE :key OR SpKg LIKE :key OR SpSn LIKE :key"
      " OR UPPER(IMCode) LIKE UPPER(:key) OR SpNote LIKE :key OR SpPinPai LIKE :key"
      " OR SpColor LIKE :key)"));
  c.bind(QStringLiteral("key"), QLatin1Char('%') + key + QLatin1Char('%'));
  return c;
}

std::vector<Goods> searchGoodsForChooser(data::AccountSetRef conn, const QString& text) {
  const data::QueryText q = data::buildQuery(kGoodsChooserQuery, goodsChooserSearch(text));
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
