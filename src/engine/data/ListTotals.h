#pragma once
// Totals of list columns over every row of a list query, in one statement,
// without reading the rows: the footers of grids whose rows are fetched on
// demand. The query is wrapped as a derived table, its ORDER BY dropped:
//   SELECT SUM(Q."BILLMONEY"), … FROM (<query>) Q
// Column names must be columns of the query (as the statement names them);
// the computed NOGET of the bill lists is summed as YSMONEY − GETEDMONEY of
// the rows with an amount due.

#include <QHash>
#include <QString>
#include <QStringList>

#include "engine/common/Money.h"
#include "engine/data/AccountSetRef.h"
#include "engine/data/NamedQueries.h"

namespace qm::db {
class Connection;
}

namespace qm::data {

// Sums of `columns` (upper-case names among `queryColumns`) over the rows of
// `query`; an empty column sums to 0. Throws db::DbError when the database
// cannot run it (for example a join whose columns repeat a name), and
// std::invalid_argument for a column the query does not have.
QHash<QString, Money> ListTotals(AccountSetRef conn, const QueryText& query,
                                 const QStringList& columns, const QStringList& queryColumns);

}  // namespace qm::data
