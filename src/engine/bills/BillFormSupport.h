#pragma once
// Look-ups the bill forms and lists need besides the bill services: the
// goods a scanned barcode stands for, the lines of a bill for a list's
// detail grid.

#include <QString>
#include <QStringList>

#include "engine/bills/BillKinds.h"
#include "engine/data/AccountSetHandle.h"
#include "engine/data/NamedQueries.h"

namespace qm::db {
class Connection;
}

namespace qm::bills {

// The codes of the goods in use whose barcode (SPSN) is exactly `barcode`
// (trimmed), in code order; empty for a blank barcode. Throws db::DbError.
QStringList goodsCodesWithBarcode(db::Connection& conn, const QString& barcode);
QStringList goodsCodesWithBarcode(const data::AccountSetHandle& set, const QString& barcode);

// The stored lines of a bill for a list page's detail grid: every column of
// the kind's line table, ordered by SH; the code is a parameter.
data::QueryText billLinesQuery(BillKind kind, const QString& billCode);

}  // namespace qm::bills
