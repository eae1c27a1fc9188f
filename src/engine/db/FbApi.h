#pragma once
// Inside the database layer only: the Firebird OO API entry points, the
// status vector each object calls with, and the state that connections,
// transactions and statements share. Statements and transactions keep the
// shared state alive, so that using one after its connection closed gives a
// DbError instead of a dangling handle.

#include "engine/db/Database.h"
#include "engine/db/StatementCounters.h"

#include <firebird/Interface.h>

#include <memory>
#include <vector>

namespace qm::db::fb {

Firebird::IMaster* master();  // initialises the environment on first use
Firebird::IUtil* util();

// The DbError for a failed call: Firebird's formatted text, every gds code,
// the SQL state.
DbError errorFrom(Firebird::IStatus* status);

// A status vector owned by the object that makes calls with it; not shared
// between threads.
class Status {
 public:
  Status();
  ~Status();
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;

  Firebird::CheckStatusWrapper* get() { return &wrapper_; }
  bool failed() const {
    return (wrapper_.getState() & Firebird::IStatus::STATE_ERRORS) != 0;
  }
  // Throws the DbError of the last call when it failed.
  void check() {
    if (failed()) throw errorFrom(&wrapper_);
  }

 private:
  Firebird::IStatus* status_;
  Firebird::CheckStatusWrapper wrapper_;
};

struct TxCore;

// Holds handles that live under a transaction (a cursor) or an attachment (a
// prepared statement). Firebird must get them back before their owner ends:
// touching them afterwards crashes inside the client library.
struct Dependent {
  TxCore* tx = nullptr;
  const void* owner = nullptr;  // the Transaction that prepared it
  virtual void closeCursor() noexcept = 0;
  virtual void releaseHandles() noexcept = 0;

 protected:
  ~Dependent() = default;
};

struct StatementCache;
struct StatementCacheDeleter {
  void operator()(StatementCache* c) const noexcept;
};

struct ConnCore {
  Firebird::IAttachment* att = nullptr;
  // Prepared statements kept between transactions (Statement.cpp).
  std::unique_ptr<StatementCache, StatementCacheDeleter> cache;
  StatementCounters counters;
  std::vector<TracedCall>* trace = nullptr;  // see traceStatements
  // The read-only read-committed transaction that every unit which only
  // reads shares (Transaction.cpp): started once, kept while the attachment
  // is open.
  std::shared_ptr<TxCore> keptRead;
  std::vector<TxCore*> active;  // transactions to roll back before detaching
  std::vector<Dependent*> dependents;
  Status status;

  ~ConnCore();
  void close() noexcept;  // rolls back what is active, then detaches
  void closeCursorsOf(const TxCore* tx) noexcept {
    for (Dependent* d : dependents)
      if (d->tx == tx) d->closeCursor();
  }
  void closeCursorsOfOwner(const void* owner) noexcept {
    for (Dependent* d : dependents)
      if (d->owner == owner) d->closeCursor();
  }
  void removeDependent(Dependent* d) noexcept;
};

// The attachment is open: cancelRunningStatements reaches it until it
// closes.
void registerLive(ConnCore* core);
void cancelLive() noexcept;

// Releases the statements the attachment keeps and its kept read
// transaction (before it detaches, or before DDL that must not find them
// holding its tables).
void clearStatementCache(ConnCore& conn) noexcept;

struct TxCore {
  std::shared_ptr<ConnCore> conn;
  Firebird::ITransaction* tra = nullptr;
  Status status;
  std::vector<unsigned char> tpb;  // as started
  bool kept = false;               // the attachment's shared read transaction

  explicit TxCore(std::shared_ptr<ConnCore> c) : conn(std::move(c)) {}
  ~TxCore();
  bool isActive() const { return tra != nullptr; }
  void start(const TxOptions& opts);
  void commit();
  void rollbackQuietly() noexcept;
  void forget() noexcept;  // the handle is gone: drop it and leave the list
  // Throws unless the transaction (and so its connection) is usable.
  void requireActive() const;
};

// Firebird's SQL type codes without the nullable bit.
enum SqlType : unsigned {
  kText = 452,
  kVarying = 448,
  kShort = 500,
  kLong = 496,
  kFloat = 482,
  kDouble = 480,
  kDFloat = 530,
  kTimestamp = 510,
  kBlob = 520,
  kArray = 540,
  kQuad = 550,
  kTime = 560,
  kDate = 570,
  kInt64 = 580,
  kBoolean = 32764,
  kNull = 32766,
};

constexpr unsigned kCharsetOctets = 1;

}  // namespace qm::db::fb

namespace qm::db {

struct Transaction::Impl {
  std::shared_ptr<fb::TxCore> core;
  Connection* conn = nullptr;
  // On the kept read transaction: commit and rollback only end this unit's
  // use of it; its statements see `ended` and refuse to run after.
  bool shared = false;
  std::shared_ptr<bool> ended = std::make_shared<bool>(false);
};

struct Connection::Impl {
  std::shared_ptr<fb::ConnCore> core = std::make_shared<fb::ConnCore>();
  ConnectParams params;
  TxOptions defaults;
  bool noDatabaseTriggers = false;  // ForeignFiles.h
};

}  // namespace qm::db
