#pragma once
// Units of work that only read: the connection's own options (its lock
// timeout) made read-only, and a read-only transaction around a piece of
// work.
//
// A read-only read-committed unit runs in the attachment's kept read
// transaction, started at its first use and kept open (it holds back no
// garbage collection): its commit and rollback end only the unit (its
// cursors close, its statements refuse to run) and no transaction call
// reaches the database, which over a far server saves two round trips per
// unit. DDL on the attachment and closing it end the kept one.
//
//   const auto rows = db::inReadOnlyTransaction(conn, [&](db::Transaction& tx) {
//     return loadRows(tx);
//   });

#include <type_traits>

#include "engine/db/Database.h"

namespace qm::db {

TxOptions readOnlyOptions(const Connection& conn);

// Runs `work(tx)` in a read-only transaction of its own and returns its
// result; the transaction ends with the call.
template <class F>
auto inReadOnlyTransaction(Connection& conn, F&& work) {
  Transaction tx(conn, readOnlyOptions(conn));
  if constexpr (std::is_void_v<decltype(work(tx))>) {
    work(tx);
    tx.commit();
  } else {
    auto result = work(tx);
    tx.commit();
    return result;
  }
}

}  // namespace qm::db
