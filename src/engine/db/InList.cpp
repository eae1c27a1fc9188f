/*
 * Splits a value list into consecutive chunks of at most kInListMax values, in order. Each chunk
 * is padded to a power of two, starting from 8, by repeating its last value, and gets one "?" per
 * slot.
 */
#include "engine/db/InList.h"

#include <algorithm>

namespace qm::db {

std::vector<InList> inLists(const std::vector<Value>& values) {
  std::vector<InList> out;
  for (size_t from = 0; from < values.size(); from += kInListMax) {
    const size_t n = std::min<size_t>(kInListMax, values.size() - from);
    size_t width = 8;
    while (width < n) width *= 2;
    InList l;
    l.values.assign(values.begin() + static_cast<std::ptrdiff_t>(from),
                    values.begin() + static_cast<std::ptrdiff_t>(from + n));
    // The chunk holds at least one value, so back() exists; for example 11 values give width 16,
    // with value 11 repeated five more times.
    l.values.resize(width, l.values.back());
    QStringList marks;
    for (size_t i = 0; i < width; ++i) marks << QStringLiteral("?");
    l.markers = marks.join(QStringLiteral(", "));
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace qm::db
