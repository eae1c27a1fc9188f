#pragma once
// Value lists for "IN (…)" in statements that read the rows of many keys in
// one round trip. The number of markers is rounded up to one of a few
// lengths (8, 16, 32, … up to kInListMax), padded with the last value, so
// that a statement has few texts and the statement cache keeps them all.

#include <QString>
#include <vector>

#include "engine/db/Database.h"

namespace qm::db {

inline constexpr int kInListMax = 256;

struct InList {
  QString markers;            // "?, ?, …"
  std::vector<Value> values;  // as many as markers
};

// The lists for `values` (duplicates kept, order kept), at most kInListMax
// each; none for no values.
std::vector<InList> inLists(const std::vector<Value>& values);

}  // namespace qm::db
