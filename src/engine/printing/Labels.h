#pragma once
// Goods labels (print kind btBarCodeBySn): the label list the label dialog
// holds, one row per chosen goods item with its number of labels, and the
// label stream handed to the report, one row per label.
//
//   std::vector<LabelRow> list = …;            // the dialog's rows
//   ReportDataset labels = labelStream(list);  // master and detail of the print

#include <QString>
#include <optional>
#include <vector>

#include "engine/common/Money.h"
#include "engine/data/AccountSetRef.h"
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

// The most labels of one goods item in one print.
constexpr int kMaxLabelCopies = 10000;
// A number of labels as typed: a whole number from 0 to kMaxLabelCopies
// (blanks around it allowed); nullopt for anything else.
std::optional<int> parseLabelCopies(const QString& text);
// "第2行的打印份数“x”不是0到10000之间的整数。"
QString labelCopiesFault(int row, const QString& text);

// Labels of goods by code, as the label dialog makes them from the goods
// chooser: each goods row as stored (the exact delivery price), with its
// number of labels. Throws PrintError naming a code that is no goods or
// whose goods have no barcode.
struct LabelRequest {
  QString code;
  int copies = 1;
};
std::vector<LabelRow> labelRowsForGoods(data::AccountSetRef conn,
                                        const std::vector<LabelRequest>& wanted);

}  // namespace qm::printing
