#pragma once
// Storing the captions the operator gives to grid columns ("表格列设置"):
// one row of SYSFIELDINFO per (table, field, flag), written in one
// transaction, and the same rows in the data module's copy, so that a page
// opened later in this run shows them too.
//
// Which row a caption replaces: the first row of the same table and field
// and, when the caption has a flag, the same flag; a caption without a flag
// replaces the first row of the table and field whatever its flag. No such
// row: one is appended.

#include <vector>

#include "engine/data/FieldCaptions.h"

namespace qm::db {
class Connection;
}

namespace qm::data {

class Tdm;

// Writes the captions (all or none) into SYSFIELDINFO. Values are trimmed.
// Throws db::DbError.
void StoreFieldCaptions(db::Connection& conn, const std::vector<FieldCaption>& captions);

// The same rule on an in-memory copy.
void StoreFieldCaptions(FieldCaptions& memory, const std::vector<FieldCaption>& captions);

// Both: the account set of the data module, then (after the commit) its
// copy. Throws db::DbError, leaving the copy as it was.
void StoreFieldCaptions(Tdm& dm, const std::vector<FieldCaption>& captions);

}  // namespace qm::data
