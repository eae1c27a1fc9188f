#pragma once
// TfrmPrintBarCode "打印条码标签": goods labels. The operator collects goods
// through the goods chooser (goods without a barcode are left out), sets
// how many labels each gets ("打印份数", every cell may be edited) and
// prints through the printing dialog with the print kind btBarCodeBySn,
// whose templates lay out the labels (engine/printing/Labels.h makes the
// label stream). The list lives as long as the dialog.

#include <optional>
#include <vector>

#include "engine/printing/Labels.h"
#include "ui/FormBase.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

struct ChosenGoods;

class TfrmPrintBarCode : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmPrintBarCode(data::Tdm& dm, QWidget* parent = nullptr);

  QPushButton *btnAdd = nullptr, *btnPrint = nullptr, *btnClear = nullptr, *btnClose = nullptr;
  QTableWidget* gdBarCode = nullptr;  // the label list fmBarCode
  QLabel* lbEmpty = nullptr;          // shown while the list is empty

  // Appends the goods with a barcode, each with one label.
  void addGoods(const std::vector<ChosenGoods>& goods);
  // The label list as the grid holds it (quantities that are no number
  // count as 0).
  std::vector<printing::LabelRow> labelRows() const;
  // The label stream of the last print (tests).
  const printing::ReportDataset& lastStream() const { return lastStream_; }

 public slots:
  void addClick();    // "添加商品(&A)"
  void printClick();  // "打印条码(&P)"
  void clearClick();  // "清空商品(&C)"

 private:
  // The price of row r to print: the goods row's exact price while the cell
  // shows it as added, else the typed text; nullopt when that is no number.
  std::optional<Money> labelPrice(int r) const;

  void updateEmpty();
  data::Tdm& dm_;
  printing::ReportDataset lastStream_;
};

}  // namespace qm::ui
