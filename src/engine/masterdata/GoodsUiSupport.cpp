/*
 * Trims the scanned barcode before binding it, so blanks around a scan do not defeat the exact
 * SpSn match.
 */
#include "engine/masterdata/GoodsUiSupport.h"

namespace qm::masterdata {

data::QueryCondition goodsChooserBarcode(const QString& barcode) {
  data::QueryCondition c(QStringLiteral(" WHERE SPSTATE=TRUE AND SpSn=:sSN"));
  c.bind(QStringLiteral("sSN"), barcode.trimmed());
  return c;
}

}  // namespace qm::masterdata
