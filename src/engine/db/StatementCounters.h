#pragma once
// How often an attachment's statements were prepared, taken from its
// statement cache, and run, and its transactions started and ended: for
// benchmarks and tests of the cache. And, for the benchmark that measures
// the floor under this layer, the calls an attachment made, in order, so
// that the same can be sent through the bare client API.

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

namespace Firebird {
class IMessageMetadata;
}

namespace qm::db {

class Connection;

struct StatementCounters {
  std::uint64_t prepares = 0;    // round trips to the server's parser
  std::uint64_t reuses = 0;      // prepares answered from the cache
  std::uint64_t executions = 0;  // execute() calls
  // Transaction calls sent to the database: starts, commits, rollbacks.
  std::uint64_t starts = 0;
  std::uint64_t commits = 0;
  std::uint64_t rollbacks = 0;
  std::uint64_t transactionCalls() const { return starts + commits + rollbacks; }
};

StatementCounters statementCounters(const Connection& conn);
void resetStatementCounters(Connection& conn);

struct TracedCall {
  enum Kind { Start, Execute, Commit, Rollback, Mark } kind = Mark;
  std::vector<unsigned char> bytes;  // Start: the transaction parameters; Execute: the input
                                     // message as sent
  std::shared_ptr<Firebird::IMessageMetadata> input;  // Execute: its layout (none without input)
  QByteArray sql;     // Execute: the text as prepared ("?" markers)
  bool cursor = false;  // Execute: a cursor was opened
  bool blobs = false;   // Execute: BLOB parameters were sent apart (not in `bytes`)
  int fetches = 0;      // Execute: fetch calls made on the cursor
  bool kept = false;    // Start, Execute: in the attachment's kept read transaction
};

// Appends every call of the attachment to `sink` from now on; nullptr stops.
void traceStatements(Connection& conn, std::vector<TracedCall>* sink);

}  // namespace qm::db
