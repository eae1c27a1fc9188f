#pragma once
// Small goods rules the goods windows need beside Goods.h and
// GoodsChooserSearch.h.

#include <QString>

#include "engine/data/NamedQueries.h"

namespace qm::masterdata {

// The chooser's rows for a scanned barcode (bIsSnScan): the goods in use
// with exactly that barcode, " WHERE SPSTATE=TRUE AND SpSn=:sSN", the
// trimmed barcode bound.
data::QueryCondition goodsChooserBarcode(const QString& barcode);

}  // namespace qm::masterdata
