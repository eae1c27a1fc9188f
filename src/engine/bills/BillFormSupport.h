#pragma once
// Look-ups the bill forms need besides the bill services: the goods a
// scanned barcode stands for.

#include <QString>
#include <QStringList>

namespace qm::db {
class Connection;
}

namespace qm::bills {

// The codes of the goods in use whose barcode (SPSN) is exactly `barcode`
// (trimmed), in code order; empty for a blank barcode. Throws db::DbError.
QStringList goodsCodesWithBarcode(db::Connection& conn, const QString& barcode);

}  // namespace qm::bills
