#pragma once
// Index statistics. Firebird keeps an index's selectivity as it was when the
// index was built and never updates it by itself: an account set created
// empty and then filled by years of bills keeps the selectivities of empty
// tables, and the optimizer then reads every bill line to find one month's
// bills (a month's in/out summary over a million lines: 30 s instead of a
// fraction of one). SET STATISTICS INDEX recomputes one, reading only the
// index.

#include "engine/db/Database.h"

namespace qm::data {

// Recomputes the indexes still at the statistics of an empty table (0)
// whose tables now hold rows; nothing else. Quick when there are none (one
// catalogue query and one row read per such table). Returns how many.
// Called when an account set is opened. Throws db::DbError (a user without
// the right to alter the tables may not).
int refreshUnsetIndexStatistics(db::Connection& conn);

}  // namespace qm::data
