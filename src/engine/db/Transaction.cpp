// Transactions with our own parameters: isolation, read-only, and a bounded
// wait for locks so that no operator waits forever on another one's rows.

#include "engine/db/FbApi.h"

#include <ibase.h>

#include <algorithm>

namespace qm::db {

namespace fb {

namespace {

std::vector<unsigned char> buildTpb(const TxOptions& o) {
  std::vector<unsigned char> tpb = {isc_tpb_version3,
                                    static_cast<unsigned char>(o.readOnly ? isc_tpb_read
                                                                          : isc_tpb_write)};
  if (o.isolation == Isolation::Snapshot) {
    tpb.push_back(isc_tpb_concurrency);
  } else {
    tpb.push_back(isc_tpb_read_committed);
    tpb.push_back(isc_tpb_rec_version);
  }
  if (o.lockTimeoutSeconds > 0) {
    const auto t = static_cast<std::uint32_t>(o.lockTimeoutSeconds);
    tpb.insert(tpb.end(), {isc_tpb_wait, isc_tpb_lock_timeout, 4,
                           static_cast<unsigned char>(t), static_cast<unsigned char>(t >> 8),
                           static_cast<unsigned char>(t >> 16),
                           static_cast<unsigned char>(t >> 24)});
  } else {
    tpb.push_back(isc_tpb_nowait);
  }
  return tpb;
}

}  // namespace

TxCore::~TxCore() { rollbackQuietly(); }

void TxCore::start(const TxOptions& opts) {
  if (!conn->att) throw DbError(QStringLiteral("数据库连接已关闭"));
  tpb = buildTpb(opts);
  tra = conn->att->startTransaction(status.get(), static_cast<unsigned>(tpb.size()), tpb.data());
  status.check();
  ++conn->counters.starts;
  if (conn->trace) {
    TracedCall c{TracedCall::Start, tpb};
    c.kept = kept;
    conn->trace->push_back(std::move(c));
  }
  conn->active.push_back(this);
}

// Units that only read, read committed, share one transaction per
// attachment: a read-only read-committed transaction holds back no garbage
// collection and sees each statement's moment as a fresh one would, so
// keeping it open costs nothing, while starting and committing one per unit
// cost two round trips to a server every time.
std::shared_ptr<TxCore> keptReadTransaction(const std::shared_ptr<ConnCore>& conn,
                                            const TxOptions& opts) {
  std::shared_ptr<TxCore>& kept = conn->keptRead;
  if (kept && kept->isActive() && kept->tpb == buildTpb(opts)) return kept;
  auto t = std::make_shared<TxCore>(conn);
  t->kept = true;
  t->start(opts);
  kept = t;
  return t;
}

void TxCore::commit() {
  if (!conn->att) throw DbError(QStringLiteral("数据库连接已关闭, 事务无法提交"));
  if (!tra) throw DbError(QStringLiteral("事务已结束, 不能再提交"));
  conn->closeCursorsOf(this);
  tra->commit(status.get());  // releases the handle when it succeeds
  status.check();
  ++conn->counters.commits;
  if (conn->trace) conn->trace->push_back({TracedCall::Commit});
  tra = nullptr;
  forget();
}

void TxCore::rollbackQuietly() noexcept {
  if (!tra) return;
  conn->closeCursorsOf(this);
  tra->rollback(status.get());  // releases the handle when it succeeds
  if (status.failed()) tra->release();
  ++conn->counters.rollbacks;
  if (conn->trace) conn->trace->push_back({TracedCall::Rollback});
  forget();
}

void TxCore::forget() noexcept {
  tra = nullptr;
  auto& list = conn->active;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TxCore::requireActive() const {
  if (!conn->att) throw DbError(QStringLiteral("数据库连接已关闭"));
  if (!tra) throw DbError(QStringLiteral("事务已结束"));
}

}  // namespace fb

Transaction::Transaction(Connection& conn) : Transaction(conn, conn.defaultTxOptions()) {}

Transaction::Transaction(Connection& conn, const TxOptions& opts) : d(std::make_unique<Impl>()) {
  d->conn = &conn;
  if (opts.readOnly && opts.isolation == Isolation::ReadCommitted) {
    d->core = fb::keptReadTransaction(conn.impl()->core, opts);
    d->shared = true;
    return;
  }
  d->core = std::make_shared<fb::TxCore>(conn.impl()->core);
  d->core->start(opts);
}

namespace {

// The end of a unit on the kept read transaction: its cursors close, its
// statements refuse to run; the transaction stays.
void endShared(Transaction::Impl& unit) noexcept {
  if (*unit.ended) return;
  unit.core->conn->closeCursorsOfOwner(&unit);
  *unit.ended = true;
}

}  // namespace

Transaction::~Transaction() {
  if (d->shared)
    endShared(*d);
  else
    d->core->rollbackQuietly();
}

void Transaction::commit() {
  if (!d->shared) {
    d->core->commit();
    return;
  }
  if (!d->core->conn->att) throw DbError(QStringLiteral("数据库连接已关闭, 事务无法提交"));
  if (*d->ended || !d->core->isActive()) throw DbError(QStringLiteral("事务已结束, 不能再提交"));
  endShared(*d);
}

// Never throws: when the rollback itself fails the connection is gone, and
// the server discards the work anyway.
void Transaction::rollback() {
  if (d->shared)
    endShared(*d);
  else
    d->core->rollbackQuietly();
}

bool Transaction::isActive() const {
  return !*d->ended && d->core->isActive() && d->core->conn->att;
}

Connection& Transaction::connection() const { return *d->conn; }

}  // namespace qm::db
