#pragma once
// What a read-only query may not do. A read-only transaction keeps table data
// as it was, but some things live outside transactions: a generator moved by
// GEN_ID or NEXT VALUE FOR stays moved (and later inserts then fail on
// out-of-range or duplicate keys), RDB$SET_CONTEXT changes the session, and
// EXECUTE STATEMENT or an autonomous transaction can work in a transaction of
// their own.

#include <QString>

namespace qm::data {

// The reason for the operator when `sql` would change a generator or the
// context, or work outside its transaction; empty when it only reads.
// String literals, quoted names and comments are not looked into.
// GEN_ID(name, 0) only reads the generator and is allowed.
QString readOnlyQueryRefusal(const QString& sql);

}  // namespace qm::data
