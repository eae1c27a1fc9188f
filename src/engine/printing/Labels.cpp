#include "engine/printing/Labels.h"

namespace qm::printing {

QStringList labelColumns() {
  return {QStringLiteral("SpCode"),   QStringLiteral("SpName"),  QStringLiteral("SpKg"),
          QStringLiteral("SpPinPai"), QStringLiteral("SpColor"), QStringLiteral("SpDW"),
          QStringLiteral("SpSN"),     QStringLiteral("SpOutPrice"), QStringLiteral("SpNote"),
          QStringLiteral("SpPrintQty")};
}

ReportDataset labelStream(const std::vector<LabelRow>& list) {
  ReportDataset ds;
  for (const QString& c : labelColumns()) ds.columns << c.toUpper();
  for (const LabelRow& r : list) {
    for (int i = 0; i < r.spPrintQty; ++i)
      ds.rows.push_back({r.spCode, r.spName, r.spKg, r.spPinPai, r.spColor, r.spDW, r.spSN,
                         r.spOutPrice, r.spNote, static_cast<std::int64_t>(r.spPrintQty)});
  }
  return ds;
}

}  // namespace qm::printing
