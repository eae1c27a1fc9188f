#pragma once
// The account set an engine service works on. A window passes the data
// module (Tdm) and never takes the connection itself; a test, a benchmark
// or a tool passes a connection of its own. The service reaches the
// connection through it:
//
//   masterdata::loadGoods(dm(), code);   // a window
//   masterdata::loadGoods(conn, code);   // a test, quillmar-cli
//
// A small value: it refers to a connection that must outlive it.

#include "engine/db/Database.h"

namespace qm::data {

class Tdm;

class AccountSetRef {
 public:
  // Implicit on purpose: every caller of a service already holds one of
  // these.
  AccountSetRef(db::Connection& connection) : connection_(&connection) {}  // NOLINT
  AccountSetRef(Tdm& dm);                                                  // NOLINT

  db::Connection& connection() const { return *connection_; }
  operator db::Connection&() const { return *connection_; }  // NOLINT

 private:
  db::Connection* connection_;
};

}  // namespace qm::data
