// Prepared statements: parameters written straight into one input message
// built at prepare time, results read straight from the output message.

#include "engine/db/Cancel.h"
#include "engine/db/Fields.h"
#include "engine/db/SqlParams.h"
#include "engine/db/StatementCounters.h"

#include <QMultiHash>

#include <list>
#include <optional>
#include <utility>

#include <ibase.h>

namespace qm::db {

using namespace fb;

namespace fb {

// What preparing a text gives: the handle, its messages and their layout.
// A statement is prepared on the attachment, not on the transaction, so
// the attachment keeps it between uses (StatementCache) and the next
// transaction that prepares the same text gets it without a round trip to
// the server's parser and optimizer.
struct Prepared {
  Firebird::IStatement* stmt = nullptr;
  Firebird::IMessageMetadata* inMeta = nullptr;
  Firebird::IMessageMetadata* outMeta = nullptr;
  // Fields whose offsets and nullOffsets index into inBuf and outBuf, as returned by describe.
  std::vector<Field> in, out;
  std::vector<unsigned char> inBuf, outBuf;
  ParsedSql parsed;
  std::vector<std::vector<int>> namePositions;  // name -> its markers
  std::vector<int> blobParams;                  // input fields of type BLOB
  // The statement type from getType, compared against isc_info_sql_stmt_* codes by reusable and
  // isSelect.
  unsigned type = 0;
  bool hasCursor = false;

  Prepared() = default;
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
  // Moving relies on move assignment; the members start null, so the releasePrepared it calls does
  // nothing here.
  Prepared(Prepared&& o) noexcept { *this = std::move(o); }
  Prepared& operator=(Prepared&& o) noexcept {
    // Without this guard, a self-move would release the handles it is about to take.
    if (this == &o) return *this;
    releasePrepared();
    stmt = std::exchange(o.stmt, nullptr);
    inMeta = std::exchange(o.inMeta, nullptr);
    outMeta = std::exchange(o.outMeta, nullptr);
    in = std::move(o.in);
    out = std::move(o.out);
    inBuf = std::move(o.inBuf);
    outBuf = std::move(o.outBuf);
    parsed = std::move(o.parsed);
    namePositions = std::move(o.namePositions);
    blobParams = std::move(o.blobParams);
    // The source keeps its type, but its stmt is now null, so reusable() is false for it.
    type = o.type;
    hasCursor = o.hasCursor;
    return *this;
  }
  ~Prepared() { releasePrepared(); }

  // Only the three handles are dropped; fields and buffers stay until prepareAfresh reassigns
  // them.
  void releasePrepared() noexcept {
    if (stmt) stmt->release();
    if (inMeta) inMeta->release();
    if (outMeta) outMeta->release();
    stmt = nullptr;
    inMeta = outMeta = nullptr;
  }
  // Only statements that read or change rows are kept: DDL and transaction
  // control are rare and must not hold the tables they name.
  bool reusable() const {
    switch (type) {
      case isc_info_sql_stmt_select:
      case isc_info_sql_stmt_select_for_upd:
      case isc_info_sql_stmt_insert:
      case isc_info_sql_stmt_update:
      case isc_info_sql_stmt_delete:
      case isc_info_sql_stmt_exec_procedure:
        // A released handle, as left by releaseHandles, keeps a statement out of the cache even
        // when its type qualifies.
        return stmt != nullptr;
      default:
        return false;
    }
  }
};

// The prepared statements of one attachment that no Statement uses now,
// by SQL text, the least recently used dropped beyond the limit.
struct StatementCache {
  static constexpr std::size_t kLimit = 256;
  struct Entry {
    QString sql;
    Prepared prepared;
  };
  // Statements return to the front, so the back holds the least recently returned one, which put
  // trims first.
  std::list<Entry> idle;  // most recently returned first
  // A multi-hash, because two Statements of the same text can both come back; take hands out one
  // of them.
  QMultiHash<QString, std::list<Entry>::iterator> bySql;

  std::optional<Prepared> take(const QString& sql) {
    const auto hit = bySql.find(sql);
    if (hit == bySql.end()) return std::nullopt;
    const auto it = hit.value();
    // The hash entry goes first, while the iterator it holds into idle is still valid.
    bySql.erase(hit);
    Prepared p = std::move(it->prepared);
    idle.erase(it);
    return p;
  }
  void put(const QString& sql, Prepared&& p) {
    idle.push_front({sql, std::move(p)});
    bySql.insert(sql, idle.begin());
    // For example, the 257th idle entry pushes the oldest one out, and the Prepared it destroys
    // releases its handles.
    while (idle.size() > kLimit) {
      const auto last = std::prev(idle.end());
      // Removing by key and value drops exactly this entry among duplicates of the same text.
      bySql.remove(last->sql, last);
      idle.erase(last);  // releases its handles
    }
  }
  void clear() noexcept {
    // The hash holds iterators into idle, so it is emptied before the list.
    bySql.clear();
    idle.clear();
  }
};

void StatementCacheDeleter::operator()(StatementCache* c) const noexcept { delete c; }

// Called by prepareAfresh for DDL, so that no kept statement or kept read transaction holds the
// changed tables.
void clearStatementCache(ConnCore& conn) noexcept {
  if (conn.cache) conn.cache->clear();
  conn.keptRead.reset();  // ends with its last unit
}

namespace {

// Firebird's answers for a prepared statement that no longer fits the
// tables it names (changed or dropped and made again since).
bool isStaleStatement(const DbError& e) {
  return e.hasGdsCode(isc_bad_req_handle) || e.hasGdsCode(isc_req_sync) ||
         e.hasGdsCode(isc_dsql_stmt_handle) || e.hasGdsCode(isc_bad_stmt_handle);
}

// The cache is created lazily, on the first handback; prepare looks in it only once it exists.
StatementCache& cacheOf(ConnCore& conn) {
  if (!conn.cache) conn.cache.reset(new StatementCache);
  return *conn.cache;
}

}  // namespace

}  // namespace fb

// Being a Dependent, it is registered with the connection, which can release its handles through
// releaseHandles and closeCursor.
struct Statement::Impl final : Dependent, Prepared {
  std::shared_ptr<TxCore> txCore;  // keeps the transaction's state (and so the connection's) alive
  Status st;
  QString sqlText;
  Firebird::IResultSet* cursor = nullptr;
  std::vector<QByteArray> blobData;  // content of the BLOB parameters, sent at execute
  // None means there is no row to read, Pending means a non-cursor output waits in outBuf for
  // next(), and Current means the column reads may use outBuf.
  enum class Row { None, Pending, Current } row = Row::None;
  // The position after the last name found, where nameIndex starts its next search.
  int nameHint = 0;
  int traced = -1;  // this statement's last call in the attachment's trace
  std::shared_ptr<const bool> ownerEnded;  // the unit that prepared it has ended

  explicit Impl(std::shared_ptr<TxCore> core) : txCore(std::move(core)) {
    Dependent::tx = txCore.get();
    // The destructor undoes this registration before anything else.
    txCore->conn->dependents.push_back(this);
  }
  ~Impl() {
    ConnCore& conn = *txCore->conn;
    conn.removeDependent(this);
    // The cursor is closed before the handles are handed to the cache, so a cached statement never
    // carries an open cursor; after the put, ~Prepared finds null handles.
    closeCursor();
    // Handed back for the next prepare of the same text while the
    // attachment that made it is open.
    if (conn.att && reusable()) cacheOf(conn).put(sqlText, std::move(static_cast<Prepared&>(*this)));
  }
  void releaseHandles() noexcept override {
    closeCursor();
    // After this, stmt is null, so the destructor caches nothing and affectedRows refuses.
    releasePrepared();
  }

  void prepare(const QString& sql);
  void prepareAfresh();
  void reprepareKeepingValues();
  void bindAt(int pos, const Value& v);
  int nameIndex(const QString& name);
  void sendBlobs();
  void closeCursor() noexcept override {
    if (!cursor) return;
    cursor->close(st.get());  // releases the cursor when it succeeds
    // A failed close leaves the cursor owned here, so it is released without closing.
    if (st.failed()) cursor->release();
    cursor = nullptr;
  }
  // The range is checked before the row state; column(0) before next() fails with "no current
  // row".
  const Field& column(int i) const {
    if (i < 0 || i >= static_cast<int>(out.size()))
      throw DbError(QStringLiteral("结果没有第 %1 列").arg(i));
    if (row == Row::None) throw DbError(QStringLiteral("结果没有当前行"));
    return out[i];
  }
  int columnByName(const QString& name) const;
  bool isNullAt(const Field& f) const { return isNullIn(f, outBuf.data()); }
  QByteArray readBlob(const Field& f);
  // A text BLOB (subtype 1) is decoded as UTF-8, other BLOBs return their bytes, and all other
  // types go through readValue.
  Value valueOf(const Field& f) {
    if (isNullAt(f)) return {};
    if (f.type == kBlob) {
      QByteArray bytes = readBlob(f);
      if (f.subType == 1) return QString::fromUtf8(bytes);
      return bytes;
    }
    return readValue(f, outBuf.data());
  }
};

void Statement::Impl::prepare(const QString& sql) {
  tx->requireActive();
  sqlText = sql;
  ConnCore& conn = *tx->conn;
  if (conn.cache) {
    // A cache hit skips the server's prepare entirely.
    if (std::optional<Prepared> kept = conn.cache->take(sql)) {
      static_cast<Prepared&>(*this) = std::move(*kept);
      ++conn.counters.reuses;
      // Every parameter is reset to null, so values bound by the previous user of this handle are
      // not sent again.
      for (const Field& f : in) setNullIn(f, inBuf.data(), true);
      blobData.assign(in.size(), {});
      return;
    }
  }
  prepareAfresh();
}

void Statement::Impl::prepareAfresh() {
  // This also runs on a reprepare, so the old handles go first.
  releasePrepared();
  namePositions.clear();
  blobParams.clear();
  const QString& sql = sqlText;
  ConnCore& conn = *tx->conn;
  parsed = parseSql(sql);
  // Prepared on the attachment in the current transaction with dialect 3; the text is the
  // rewritten one, with "?" only.
  stmt = tx->conn->att->prepare(st.get(), tx->tra, static_cast<unsigned>(parsed.sql.size()),
                                parsed.sql.constData(), SQL_DIALECT_V6,
                                Firebird::IStatement::PREPARE_PREFETCH_METADATA);
  // check throws DbError on failure, leaving any handles obtained so far to releasePrepared.
  st.check();
  ++conn.counters.prepares;
  type = stmt->getType(st.get());
  // DDL waits for the tables it changes: the statements this attachment
  // keeps must not hold them.
  if (type == isc_info_sql_stmt_ddl) clearStatementCache(conn);
  hasCursor = (stmt->getFlags(st.get()) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0;
  inMeta = stmt->getInputMetadata(st.get());
  outMeta = stmt->getOutputMetadata(st.get());
  st.check();

  in = describe(inMeta, st);
  // CHAR parameters travel as VARCHAR: no padding to write, same meaning.
  bool hasChar = false;
  // A rebuild is needed only when some parameter is CHAR.
  for (const Field& f : in) hasChar = hasChar || f.type == kText;
  if (hasChar) {
    // The builder starts from a copy of the server's metadata; only the CHAR entries change type.
    Firebird::IMetadataBuilder* builder = inMeta->getBuilder(st.get());
    st.check();
    for (unsigned i = 0; i < in.size(); ++i)
      if (in[i].type == kText) builder->setType(st.get(), i, kVarying);
    Firebird::IMessageMetadata* coerced = builder->getMetadata(st.get());
    builder->release();
    st.check();
    inMeta->release();
    // Offsets and lengths shift when the types change, so the fields are described again from the
    // new metadata.
    inMeta = coerced;
    in = describe(inMeta, st);
  }
  out = describe(outMeta, st);
  // Empty metadata is dropped, so execute passes null metadata and buffers for that side.
  if (in.empty()) {
    inMeta->release();
    inMeta = nullptr;
  }
  if (out.empty()) {
    outMeta->release();
    outMeta = nullptr;
  }

  const bool named = !parsed.names.isEmpty();
  // Named markers map to fields by position, so the parser's count must match the server's;
  // positional texts are not checked.
  if (named && static_cast<int>(in.size()) != parsed.markers)
    throw DbError(QStringLiteral("SQL 语句的参数个数 (%1) 与 Firebird 给出的 (%2) 不符: %3")
                      .arg(parsed.markers)
                      .arg(in.size())
                      .arg(sql));
  if (named) namePositions.resize(parsed.names.size());
  for (int i = 0; i < static_cast<int>(in.size()); ++i) {
    if (named) {
      const int n = parsed.markerName[i];
      // For example, "a = :x OR b = :x" gives names ["x"], markerName [0, 0] and namePositions[0]
      // = {0, 1}, and both fields are named ":x".
      namePositions[n].push_back(i);
      in[i].name = u':' + parsed.names[n];
    } else {
      in[i].name = QStringLiteral("#%1").arg(i);
    }
    if (in[i].type == kBlob) blobParams.push_back(i);
  }
  blobData.resize(in.size());

  if (inMeta) {
    // The buffer is zeroed and then every null flag is set, so any parameter never bound is sent
    // as NULL.
    inBuf.assign(inMeta->getMessageLength(st.get()), 0);
    st.check();
    for (const Field& f : in) setNullIn(f, inBuf.data(), true);
  }
  if (outMeta) {
    outBuf.assign(outMeta->getMessageLength(st.get()), 0);
    st.check();
  }
}

// Re-prepares a stale statement but carries over the bound values, which is possible only when the
// new input layout matches the old one field by field.
void Statement::Impl::reprepareKeepingValues() {
  const std::vector<Field> oldIn = in;
  const std::vector<unsigned char> oldBuf = inBuf;
  prepareAfresh();
  // The parameters of the same text keep their types unless the change
  // altered them; then the values cannot carry over.
  bool same = oldIn.size() == in.size() && oldBuf.size() == inBuf.size();
  for (std::size_t i = 0; same && i < in.size(); ++i)
    same = oldIn[i].type == in[i].type && oldIn[i].length == in[i].length &&
           oldIn[i].scale == in[i].scale && oldIn[i].offset == in[i].offset;
  if (!same) throw DbError(QStringLiteral("表结构已改变, 请重新执行: %1").arg(sqlText));
  // The old buffer carries the bound values, including any BLOB ids already written by sendBlobs.
  inBuf = oldBuf;
}

void Statement::Impl::bindAt(int pos, const Value& v) {
  const Field& f = in[pos];
  unsigned char* buf = inBuf.data();
  // If a conversion below throws, the parameter stays null rather than half-written.
  setNullIn(f, buf, true);  // stays null when the value does not convert
  // An empty Value, an invalid QDate or an invalid QDateTime each bind as NULL.
  if (v.index() == 0) return;
  if (const auto* d = std::get_if<QDate>(&v); d && !d->isValid()) return;
  if (const auto* t = std::get_if<QDateTime>(&v); t && !t->isValid()) return;
  // A BLOB's content waits in blobData until execute; text, or any value bound to a text BLOB, is
  // converted with toBytes, and any other value is refused with SQLSTATE 07006.
  if (f.type == kBlob) {
    if (const auto* b = std::get_if<QByteArray>(&v))
      blobData[pos] = *b;
    else if (v.index() == 1 || f.subType == 1)
      blobData[pos] = toBytes(v);
    else
      throw DbError(QStringLiteral("参数 %1 (BLOB) 只接受文本或二进制数据").arg(f.name), 0,
                    QStringLiteral("07006"));
  } else {
    writeValue(f, buf, v);
  }
  // The field is marked non-null only after the value has been written.
  setNullIn(f, buf, false);
}

int Statement::Impl::nameIndex(const QString& name) {
  // Loops bind the same names in the same order: look after the last one first.
  const int n = static_cast<int>(parsed.names.size());
  for (int k = 0; k < n; ++k) {
    // For example, with names [a, b, c] bound in turn, the hint after a is 1, so b matches on the
    // first compare.
    const int i = (nameHint + k) % n;
    if (parsed.names[i].compare(name, Qt::CaseInsensitive) == 0) {
      nameHint = i + 1;
      return i;
    }
  }
  throw DbError(parsed.names.isEmpty()
                    ? QStringLiteral("语句没有命名参数, 不能按名称 :%1 绑定").arg(name)
                    : QStringLiteral("语句中没有参数 :%1").arg(name));
}

// Runs before every execute: each non-null BLOB parameter becomes a new BLOB in this transaction,
// and its id goes into the field.
void Statement::Impl::sendBlobs() {
  Firebird::IAttachment* att = tx->conn->att;
  for (int pos : blobParams) {
    const Field& f = in[pos];
    if (isNullIn(f, inBuf.data())) continue;
    const QByteArray& data = blobData[pos];
    ISC_QUAD id;
    Firebird::IBlob* blob = att->createBlob(st.get(), tx->tra, &id, 0, nullptr);
    st.check();
    constexpr qsizetype kSegment = 65535;
    // For example, 150000 bytes go as segments of 65535, 65535 and 18930; empty data writes no
    // segment and still creates an empty BLOB.
    for (qsizetype done = 0; done < data.size(); done += kSegment) {
      blob->putSegment(st.get(), static_cast<unsigned>(std::min(kSegment, data.size() - done)),
                       data.constData() + done);
      if (st.failed()) {
        // The error is taken first because cancel reuses st and would overwrite it.
        DbError e = errorFrom(st.get());
        blob->cancel(st.get());
        if (st.failed()) blob->release();
        throw e;
      }
    }
    blob->close(st.get());
    if (st.failed()) {
      DbError e = errorFrom(st.get());
      blob->release();
      throw e;
    }
    std::memcpy(inBuf.data() + f.offset, &id, sizeof id);
  }
}

// Reads a whole BLOB: it asks for the total length to reserve space, then appends segments until
// no data is left.
QByteArray Statement::Impl::readBlob(const Field& f) {
  tx->requireActive();
  auto id = scalarAt<ISC_QUAD>(f, outBuf.data());
  Firebird::IBlob* blob = tx->conn->att->openBlob(st.get(), tx->tra, &id, 0, nullptr);
  st.check();
  QByteArray data;
  const unsigned char item = isc_info_blob_total_length;
  unsigned char info[16] = {};
  blob->getInfo(st.get(), 1, &item, sizeof info, info);
  if (!st.failed() && info[0] == item) {
    // The reply is the item, a two-byte little-endian length, then the value little-endian; for
    // example, {item, 4, 0, 0x10, 0x27, 0, 0} gives a total of 10000.
    const int len = info[1] | (info[2] << 8);
    std::int64_t total = 0;
    for (int k = len - 1; k >= 0; --k) total = (total << 8) | info[3 + k];
    // This is only a reservation; if getInfo fails, the read goes on without it.
    data.reserve(total);
  }
  char chunk[65535];
  for (;;) {
    unsigned got = 0;
    const int r = blob->getSegment(st.get(), sizeof chunk, chunk, &got);
    if (r == Firebird::IStatus::RESULT_NO_DATA) break;
    if (r == Firebird::IStatus::RESULT_ERROR || st.failed()) {
      DbError e = errorFrom(st.get());
      blob->release();
      throw e;
    }
    data.append(chunk, got);
  }
  blob->close(st.get());
  if (st.failed()) blob->release();
  return data;
}

// An exact match wins over a case-insensitive one; with columns "Name" and "NAME", asking for
// "NAME" finds the second. The result is -1 when there is none.
int Statement::Impl::columnByName(const QString& name) const {
  for (int i = 0; i < static_cast<int>(out.size()); ++i)
    if (out[i].name == name) return i;
  for (int i = 0; i < static_cast<int>(out.size()); ++i)
    if (out[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// --- Statement ---

Statement::Statement(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;
Statement::~Statement() = default;

Statement& Statement::bind(int index, const Value& v) {
  // In a named statement, the index counts distinct names, and each name binds all of its markers.
  if (!d->parsed.names.isEmpty()) {
    if (index < 0 || index >= static_cast<int>(d->namePositions.size()))
      throw DbError(QStringLiteral("语句没有第 %1 个参数").arg(index));
    for (int pos : d->namePositions[index]) d->bindAt(pos, v);
    return *this;
  }
  if (index < 0 || index >= static_cast<int>(d->in.size()))
    throw DbError(QStringLiteral("语句没有第 %1 个参数").arg(index));
  d->bindAt(index, v);
  return *this;
}

Statement& Statement::bind(const QString& name, const Value& v) {
  // An unknown name throws in nameIndex before any parameter changes.
  for (int pos : d->namePositions[d->nameIndex(name)]) d->bindAt(pos, v);
  return *this;
}

Statement& Statement::bindNull(int index) { return bind(index, Value()); }

int Statement::paramCount() const {
  // Counts names for a named statement and input fields otherwise, matching what bind(int)
  // accepts.
  return d->parsed.names.isEmpty() ? static_cast<int>(d->in.size())
                                   : static_cast<int>(d->parsed.names.size());
}

QStringList Statement::paramNames() const { return d->parsed.names; }

Statement& Statement::execute() {
  Impl& s = *d;
  s.tx->requireActive();
  checkWorkMayGoOn();
  // This flag is shared with the preparing unit, so a statement that outlives its unit refuses to
  // run.
  if (s.ownerEnded && *s.ownerEnded) throw DbError(QStringLiteral("事务已结束"));
  // Re-executing drops any open cursor and any unread row from the previous run.
  s.closeCursor();
  s.row = Impl::Row::None;
  if (!s.blobParams.empty()) s.sendBlobs();
  ++s.tx->conn->counters.executions;
  // At most two attempts: only the first may fail as stale, and any failure after the reprepare is
  // thrown.
  for (int attempt = 0;; ++attempt) {
    void* inBuf = s.inMeta ? s.inBuf.data() : nullptr;
    if (s.hasCursor) {
      s.cursor = s.stmt->openCursor(s.st.get(), s.tx->tra, s.inMeta, inBuf, s.outMeta, 0);
    } else {
      s.stmt->execute(s.st.get(), s.tx->tra, s.inMeta, inBuf, s.outMeta,
                      s.outMeta ? s.outBuf.data() : nullptr);
    }
    if (!s.st.failed()) break;
    DbError e = errorFrom(s.st.get());
    // A statement kept from before a change of the tables it names is
    // prepared again, with the values bound so far, and run once more.
    if (attempt > 0 || !isStaleStatement(e)) throw e;
    // The result of the failed call is dropped so that closeCursor does not touch it.
    s.cursor = nullptr;
    s.reprepareKeepingValues();
  }
  // The output row is already in outBuf, and next() yields it exactly once.
  if (!s.hasCursor && s.outMeta) s.row = Impl::Row::Pending;  // EXECUTE PROCEDURE, … RETURNING
  if (std::vector<TracedCall>* trace = s.tx->conn->trace) {
    TracedCall c{TracedCall::Execute, s.inBuf};
    // The trace record holds its own reference to the metadata and a copy of inBuf, so it outlives
    // this statement and its later bindings.
    if (s.inMeta) {
      s.inMeta->addRef();
      c.input.reset(s.inMeta, [](Firebird::IMessageMetadata* m) { m->release(); });
    }
    c.sql = s.parsed.sql;
    c.cursor = s.hasCursor;
    c.blobs = !s.blobParams.empty();
    c.kept = s.tx->kept;
    // next() uses this index to count fetches against this record.
    s.traced = static_cast<int>(trace->size());
    trace->push_back(std::move(c));
  }
  return *this;
}

int Statement::affectedRows() const {
  // stmt is null once the connection has released this statement's handles.
  if (!d->stmt) throw DbError(QStringLiteral("数据库连接已关闭"));
  const auto n = d->stmt->getAffectedRecords(d->st.get());
  d->st.check();
  return static_cast<int>(n);
}

bool Statement::next() {
  Impl& s = *d;
  if (s.cursor) {
    if (std::vector<TracedCall>* trace = s.tx->conn->trace;
        trace && s.traced >= 0 && s.traced < static_cast<int>(trace->size()))
      ++(*trace)[s.traced].fetches;
    // fetchNext writes the row into outBuf, the buffer that every column read uses.
    const int r = s.cursor->fetchNext(s.st.get(), s.outBuf.data());
    if (r == Firebird::IStatus::RESULT_OK) {
      s.row = Impl::Row::Current;
      return true;
    }
    s.row = Impl::Row::None;
    if (s.st.failed()) {
      DbError e = errorFrom(s.st.get());
      // Both the end of the rows and an error close the cursor; after that, next() returns false.
      s.closeCursor();
      throw e;
    }
    s.closeCursor();
    return false;
  }
  if (s.row == Impl::Row::Pending) {
    s.row = Impl::Row::Current;
    return true;
  }
  s.row = Impl::Row::None;
  return false;
}

bool Statement::isSelect() const {
  return d->type == isc_info_sql_stmt_select || d->type == isc_info_sql_stmt_select_for_upd;
}

int Statement::columnCount() const { return static_cast<int>(d->out.size()); }

QString Statement::columnName(int i) const {
  return i >= 0 && i < columnCount() ? d->out[i].name : QString();
}

QString Statement::columnTypeName(int i) const {
  return i >= 0 && i < columnCount() ? typeName(d->out[i]) : QString();
}

int Statement::columnIndex(const QString& name) const { return d->columnByName(name); }

namespace {
int requireColumn(const Statement& s, const QString& name) {
  const int i = s.columnIndex(name);
  if (i < 0) throw DbError(QStringLiteral("结果中没有列 %1").arg(name));
  return i;
}
}  // namespace

bool Statement::isNull(int i) const { return d->isNullAt(d->column(i)); }

Value Statement::value(int i) const { return d->valueOf(d->column(i)); }

QString Statement::text(int i) const {
  const Field& f = d->column(i);
  if (d->isNullAt(f)) return {};
  // Fast path for non-octet VARCHAR: the first two bytes hold the length, followed by the UTF-8
  // bytes.
  if (f.type == kVarying && (f.charSet & 0xFF) != kCharsetOctets) {
    const char* p = reinterpret_cast<const char*>(d->outBuf.data() + f.offset);
    return QString::fromUtf8(p + 2, scalarAt<std::uint16_t>(f, d->outBuf.data()));
  }
  if (f.type == kBlob) return QString::fromUtf8(d->readBlob(f));
  return valueToText(d->valueOf(f));
}

Money Statement::money(int i) const {
  const Field& f = d->column(i);
  const unsigned char* buf = d->outBuf.data();
  if (d->isNullAt(f)) return {};
  if (isIntegerType(f.type)) {
    const std::int64_t raw = integerAt(f, buf);
    // A scale that matches Money's decimals is taken as raw; any other scale is converted, and
    // overflow is reported as out of range.
    if (f.scale == -Money::kDecimals) return Money::fromRaw(raw);
    try {
      return f.scale == 0 ? Money::fromInt(raw) : Money::fromScaled(raw, f.scale);
    } catch (const MoneyError&) {
      throwOutOfRange(f.name);
    }
  }
  if (f.type == kDouble || f.type == kDFloat || f.type == kFloat) {
    // The float goes through its shortest decimal text, so Money parses the printed value and not
    // the binary expansion.
    const double x = f.type == kFloat ? scalarAt<float>(f, buf) : scalarAt<double>(f, buf);
    if (auto m = Money::parse(doubleText(x, true))) return *m;
    throwOutOfRange(f.name);
  }
  return toMoney(d->valueOf(f), f.name);
}

std::int64_t Statement::integer(int i) const {
  const Field& f = d->column(i);
  // A null reads as 0 here, before any conversion.
  if (d->isNullAt(f)) return 0;
  if (isIntegerType(f.type) && f.scale == 0) return integerAt(f, d->outBuf.data());
  return toInteger(d->valueOf(f), f.name);
}

bool Statement::boolean(int i) const {
  const Field& f = d->column(i);
  // No null check here: valueOf gives an empty Value, and toBool decides what it means.
  return toBool(d->valueOf(f), f.name);
}

QDate Statement::date(int i) const { return toDate(d->valueOf(d->column(i))); }

QByteArray Statement::blob(int i) const {
  const Field& f = d->column(i);
  if (d->isNullAt(f)) return {};
  if (f.type == kBlob) return d->readBlob(f);
  return toBytes(d->valueOf(f));
}

// The by-name reads throw when the column is missing, whereas columnIndex returns -1.
bool Statement::isNull(const QString& name) const { return isNull(requireColumn(*this, name)); }
Value Statement::value(const QString& name) const { return value(requireColumn(*this, name)); }
QString Statement::text(const QString& name) const { return text(requireColumn(*this, name)); }
Money Statement::money(const QString& name) const { return money(requireColumn(*this, name)); }
std::int64_t Statement::integer(const QString& name) const {
  return integer(requireColumn(*this, name));
}
bool Statement::boolean(const QString& name) const { return boolean(requireColumn(*this, name)); }
QDate Statement::date(const QString& name) const { return date(requireColumn(*this, name)); }
QByteArray Statement::blob(const QString& name) const { return blob(requireColumn(*this, name)); }

void Statement::close() {
  d->closeCursor();
  // Also discards a pending output row, so next() returns false.
  d->row = Impl::Row::None;
}

// --- the statement side of Transaction ---

StatementCounters statementCounters(const Connection& conn) {
  return conn.impl()->core->counters;
}

// Clears all counters, so counts taken afterwards start from zero.
void resetStatementCounters(Connection& conn) { conn.impl()->core->counters = {}; }

void traceStatements(Connection& conn, std::vector<TracedCall>* sink) {
  // A null sink ends tracing; the sink must stay alive while it is set.
  conn.impl()->core->trace = sink;
}

Statement Transaction::prepare(const QString& sql) {
  if (*d->ended) throw DbError(QStringLiteral("事务已结束"));
  auto impl = std::make_unique<Statement::Impl>(d->core);
  // The shared ended flag lets execute refuse once this unit is over, even though the Impl keeps
  // the core alive.
  impl->owner = d.get();
  impl->ownerEnded = d->ended;
  impl->prepare(sql);
  return Statement(std::move(impl));
}

int Transaction::exec(const QString& sql, const std::vector<Value>& params) {
  Statement st = prepare(sql);
  for (int i = 0; i < static_cast<int>(params.size()); ++i) st.bind(i, params[i]);
  st.execute();
  // SELECTs report 0 instead of an affected-row count.
  return st.isSelect() ? 0 : st.affectedRows();
}

Value Transaction::scalar(const QString& sql, const std::vector<Value>& params) {
  Statement st = prepare(sql);
  for (int i = 0; i < static_cast<int>(params.size()); ++i) st.bind(i, params[i]);
  st.execute();
  // Returns an empty Value when there are no columns or no rows; rows after the first are never
  // fetched.
  if (st.columnCount() == 0 || !st.next()) return {};
  return st.value(0);
}

}  // namespace qm::db
