#pragma once
// Goods labels (print kind btBarCodeBySn): the label list the label dialog
// holds, one row per chosen goods item with its number of labels, and the
// label stream handed to the report, one row per label.
//
//   std::vector<LabelRow> list = …;            // the dialog's rows
//   ReportDataset labels = labelStream(list);  // master and detail of the print

#include <QString>
#include <vector>

#include "engine/common/Money.h"
#include "engine/printing/ReportData.h"

namespace qm::printing {

struct LabelRow {
  QString spCode, spName, spKg, spPinPai, spColor, spDW, spSN;
  Money spOutPrice;
  QString spNote;
  int spPrintQty = 1;  // labels of this goods item; 0 or less: none
};

// The stream's columns, in order: SpCode, SpName, SpKg, SpPinPai, SpColor,
// SpDW, SpSN, SpOutPrice, SpNote, SpPrintQty.
QStringList labelColumns();

// SpPrintQty copies of each row, in the list's order (all ten fields).
ReportDataset labelStream(const std::vector<LabelRow>& list);

}  // namespace qm::printing
