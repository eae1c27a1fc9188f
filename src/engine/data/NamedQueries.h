#pragma once
// The data module's named datasets, in one place: each page of the program
// works on one of them. A list query is the base text up to WHERE, the page's
// condition and a tail (ORDER BY or GROUP BY). Conditions are written in
// code with ":name" markers; their values are bound as parameters, never
// spliced into the text.
//
// Usage:
//   QueryCondition c(" WHERE BILLTYPE=:kind AND DDATE BETWEEN :d1 AND :d2");
//   c.bind("kind", QString("XS")).bind("d1", from).bind("d2", to);
//   c.add(" AND ISSH=TRUE");
//   QueryText q = buildQuery("fdSXCH1", c);   // + " ORDER BY BILLCODE ASC"

#include <QString>
#include <utility>
#include <vector>

#include "engine/db/Database.h"

namespace qm::data {

enum class DatasetKind {
  List,      // base text + condition + tail
  Composed,  // the text is built whole by its report (unions, derived tables)
  Memory,    // an in-memory copy held by the engine, no query of its own
};

// How a column is shown: which of the three display formats of FloatSet.
enum class ColumnFormat { None, Money, Price, Count };

struct NamedQuery {
  QString name;  // fdSXCH1
  DatasetKind kind = DatasetKind::List;
  QString baseSql;           // the design-time text; pages keep the part before WHERE
  QString tail;              // " ORDER BY BILLCODE ASC", " GROUP BY ...", or empty
  bool noGetColumn = false;  // bill lists: the computed column NOGET
  QString page;              // the page kind or service that uses it
};

// Every named dataset of the data module.
const std::vector<NamedQuery>& namedQueries();
// The dataset of that name (case-insensitive), or nullptr.
const NamedQuery* findNamedQuery(const QString& name);

// The display format of a column by its name (BILLMONEY money, SPPRICE price,
// SPQTY and JK quantity, …); None for text, dates and unknown columns.
ColumnFormat columnFormat(const QString& column);

// A condition written in code, with its parameter values.
class QueryCondition {
 public:
  QueryCondition() = default;
  explicit QueryCondition(QString text) : text_(std::move(text)) {}

  // Appends a fragment (" AND ISSH=TRUE", " AND CKNAME=:ck").
  QueryCondition& add(const QString& fragment);
  QueryCondition& bind(const QString& name, const db::Value& value);

  const QString& text() const { return text_; }
  const std::vector<std::pair<QString, db::Value>>& params() const { return params_; }

 private:
  QString text_;
  std::vector<std::pair<QString, db::Value>> params_;
};

// The text to run and its parameters.
struct QueryText {
  QString sql;
  std::vector<std::pair<QString, db::Value>> params;
  bool noGetColumn = false;

  // Binds every parameter by name.
  void bindTo(db::Statement& st) const;
};

// SqlBeforeWhere(base) + condition + tail. `tail` replaces the dataset's own
// when given. Throws std::invalid_argument for an unknown name or a dataset
// that is not a list.
QueryText buildQuery(const QString& name, const QueryCondition& condition = {});
QueryText buildQuery(const QString& name, const QueryCondition& condition, const QString& tail);

}  // namespace qm::data
