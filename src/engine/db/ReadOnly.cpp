/*
 * Makes the connection's default transaction options read-only and keeps the rest.
 */
#include "engine/db/ReadOnly.h"

namespace qm::db {

TxOptions readOnlyOptions(const Connection& conn) {
  TxOptions o = conn.defaultTxOptions();
  o.readOnly = true;
  return o;
}

}  // namespace qm::db
