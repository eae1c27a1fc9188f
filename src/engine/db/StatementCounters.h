#pragma once
// How often an attachment's statements were prepared, taken from its
// statement cache, and run: for benchmarks and tests of the cache.

#include <cstdint>

namespace qm::db {

class Connection;

struct StatementCounters {
  std::uint64_t prepares = 0;    // round trips to the server's parser
  std::uint64_t reuses = 0;      // prepares answered from the cache
  std::uint64_t executions = 0;  // execute() calls
};

StatementCounters statementCounters(const Connection& conn);
void resetStatementCounters(Connection& conn);

}  // namespace qm::db
