#include "engine/db/RowBatch.h"

#include <algorithm>
#include <stdexcept>

namespace qm::db {

namespace {

// What one block may hold. Firebird 3 (protocol 13) takes texts and messages
// far past 64 KB, but at most 256 row sources ("contexts") per request: an
// INSERT is one, an UPDATE OR INSERT (or any other statement) counted as
// four (64 of them overflow).
constexpr int kTextBudget = 256 * 1024;
constexpr int kMessageBudget = 4 * 1024 * 1024;
constexpr int kContextBudget = 240;

int contextsOf(const QString& sql) {
  return sql.startsWith(QLatin1String("INSERT INTO"), Qt::CaseInsensitive) ? 1 : 4;
}

// The declared width of every text of a batch: the widest value decides.
int textWidth(int longest) {
  for (int w : {40, 250, 1000})
    if (longest <= w) return w;
  return 8191;  // longer than any column: the statement refuses it as one row would
}

// The declaration of a value's type; empty for null (decided by the others).
QString typeOf(const Value& v, int width) {
  switch (v.index()) {
    case 1: return QStringLiteral("VARCHAR(%1) CHARACTER SET UTF8").arg(width);
    case 2: return QStringLiteral("NUMERIC(18,4)");
    case 3: return QStringLiteral("BIGINT");
    case 4: return QStringLiteral("BOOLEAN");
    case 5: return QStringLiteral("DATE");
    case 6: return QStringLiteral("TIMESTAMP");
    case 7: throw std::invalid_argument("RowBatch: BLOB values are sent one statement at a time");
    default: return {};
  }
}

// Bytes of the input message a declared type takes (value and null flag).
int messageBytes(const QString& type, int width) {
  if (type.startsWith(QLatin1String("VARCHAR"))) return width * 4 + 4;
  return 12;
}

}  // namespace

void RowBatch::add(const QString& sql, std::vector<Value> values) {
  if (sql_.empty() || sql_.back() != sql) sql_.push_back(sql);
  rows_.push_back({static_cast<int>(sql_.size()) - 1, std::move(values)});
}

void RowBatch::execute(Transaction& tx) {
  if (rows_.empty()) return;
  const std::vector<QString> sql = std::move(sql_);
  const std::vector<Row> rows = std::move(rows_);
  sql_.clear();
  rows_.clear();
  if (rows.size() == 1) {  // one statement: as it is
    Statement st = tx.prepare(sql[0]);
    for (size_t i = 0; i < rows[0].values.size(); ++i)
      st.bind(static_cast<int>(i), rows[0].values[i]);
    st.execute();
    return;
  }

  int longest = 0;
  for (const Row& r : rows)
    for (const Value& v : r.values)
      if (const auto* s = std::get_if<QString>(&v))
        longest = std::max(longest, static_cast<int>(s->size()));  // UTF-16 units >= characters
  const int width = textWidth(longest);

  // Consecutive rows of one statement make a run; each run is cut into
  // chunks of a power-of-two number of slots.
  struct Chunk {
    int statement;
    std::vector<const Row*> rows;
    int slotCount;
    QStringList types;  // per value of a row
    int text = 0, message = 0, contexts = 0;
  };
  std::vector<Chunk> chunks;
  for (size_t from = 0; from < rows.size();) {
    size_t to = from;
    while (to < rows.size() && rows[to].statement == rows[from].statement) ++to;
    const int n = static_cast<int>(rows[from].values.size());
    QStringList types;
    for (int i = 0; i < n; ++i) {
      QString t;
      for (size_t r = from; r < to && t.isEmpty(); ++r) {
        if (static_cast<int>(rows[r].values.size()) != n)
          throw std::invalid_argument("RowBatch: rows of one statement differ in length");
        t = typeOf(rows[r].values[i], width);
      }
      types << (t.isEmpty() ? QStringLiteral("VARCHAR(1)") : t);
    }
    int slotText = static_cast<int>(sql[rows[from].statement].toUtf8().size()) + 32;
    int slotMessage = 0;
    for (const QString& t : types) {
      slotText += t.size() + 16;
      slotMessage += messageBytes(t, width);
    }
    const int contexts = contextsOf(sql[rows[from].statement]);
    int cap = kMaxSlots;
    while (cap > 1 && (cap * slotText > kTextBudget / 2 || cap * slotMessage > kMessageBudget / 2 ||
                       cap * contexts > kContextBudget))
      cap /= 2;
    for (size_t at = from; at < to;) {
      const int m = static_cast<int>(std::min<size_t>(cap, to - at));
      int slotCount = 1;
      if (m > 1) {
        slotCount = 8;
        while (slotCount < m) slotCount *= 2;
        slotCount = std::min(slotCount, cap);
      }
      Chunk c{rows[from].statement, {}, slotCount, types, slotCount * slotText, slotCount * slotMessage,
              slotCount * contexts};
      for (int k = 0; k < m; ++k) c.rows.push_back(&rows[at + k]);
      chunks.push_back(std::move(c));
      at += m;
    }
    from = to;
  }

  // Chunks into blocks, in order, as many to a block as fit.
  for (size_t first = 0; first < chunks.size();) {
    size_t last = first;
    int text = 0, message = 0, contexts = 0;
    while (last < chunks.size() &&
           (last == first || (text + chunks[last].text <= kTextBudget &&
                              message + chunks[last].message <= kMessageBudget &&
                              contexts + chunks[last].contexts <= kContextBudget))) {
      text += chunks[last].text;
      message += chunks[last].message;
      contexts += chunks[last].contexts;
      ++last;
    }
    QStringList params;
    QString body;
    std::vector<Value> values;
    int p = 0;
    for (size_t c = first; c < last; ++c) {
      const Chunk& chunk = chunks[c];
      QString count;
      if (chunk.slotCount > 1) {
        count = QStringLiteral("p%1").arg(p++);
        params << count + QStringLiteral(" INTEGER = ?");
        values.emplace_back(static_cast<std::int64_t>(chunk.rows.size()));
      }
      const QString& text = sql[chunk.statement];
      for (int s = 0; s < chunk.slotCount; ++s) {
        const Row* row = s < static_cast<int>(chunk.rows.size()) ? chunk.rows[s] : nullptr;
        QString stmt;
        stmt.reserve(text.size() + 8 * chunk.types.size());
        int v = 0;
        for (QChar ch : text) {
          if (ch != u'?') {
            stmt += ch;
            continue;
          }
          if (v >= chunk.types.size())
            throw std::invalid_argument("RowBatch: more markers than values");
          const QString name = QStringLiteral("p%1").arg(p++);
          params << name + u' ' + chunk.types[v] + QStringLiteral(" = ?");
          values.push_back(row ? row->values[v] : Value());
          stmt += u':' + name;
          ++v;
        }
        if (v != chunk.types.size())
          throw std::invalid_argument("RowBatch: fewer markers than values");
        if (s > 0) body += QStringLiteral("IF (%1 > %2) THEN ").arg(count).arg(s);
        body += stmt + QStringLiteral(";\n");
      }
    }
    Statement st = tx.prepare(QStringLiteral("EXECUTE BLOCK (") +
                              params.join(QStringLiteral(", ")) + QStringLiteral(") AS BEGIN\n") +
                              body + QStringLiteral("END"));
    for (size_t i = 0; i < values.size(); ++i) st.bind(static_cast<int>(i), values[i]);
    st.execute();
    first = last;
  }
}

}  // namespace qm::db
