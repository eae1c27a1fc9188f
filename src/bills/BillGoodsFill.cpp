// TfrmBaseBillForm: goods into the line grid (from the goods chooser, a code
// typed in column 1 and a scanned barcode) and the warehouse drop-down.

#include <QComboBox>
#include <QLineEdit>

#include "bills/BaseBillForm.h"
#include "bills/BillLineCells.h"
#include "bills/BillLineGrid.h"
#include "bills/WarehouseBox.h"
#include "engine/bills/BillFormSupport.h"
#include "engine/bills/BillService.h"
#include "engine/data/Tdm.h"
#include "engine/masterdata/Warehouses.h"
#include "forms/base/LookupField.h"
#include "masterdata/EditCkInfoDialog.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

// The lines the engine makes for the goods on a bill of `billType` with the
// warehouse (price, quantity 1, discount, note, average cost); an empty
// list when the kind is not an inventory bill.
std::vector<std::optional<bills::BillLine>> linesFor(const data::AccountSetHandle& set,
                                                     const QString& billType, const QString& ckName,
                                                     const QStringList& codes) {
  const std::optional<bills::BillKind> kind = bills::billKindFromCode(billType);
  // A bill type code that maps to no kind yields no lines. FillSpToGrid then fills nothing, and
  // FillSpToGrid_SN returns false.
  if (!kind) return {};
  return bills::linesForGoods(set, *kind, ckName, codes);
}

bills::LineLayout layoutOf(const QString& billType) {
  const std::optional<bills::BillKind> kind = bills::billKindFromCode(billType);
  // An unknown code falls back to the trading layout, so writeLine still gets a column map.
  return kind ? bills::billKindInfo(*kind).layout : bills::LineLayout::Trading;
}

}  // namespace

int TfrmBaseBillForm::FillSpToGrid(const std::vector<ChosenGoods>& goods, const QString& billType,
                                   const QString& ckName) {
  // Without a warehouse or any goods nothing is written, and the count returned is 0.
  if (ckName.trimmed().isEmpty() || goods.empty()) return 0;
  // The open cell editor is committed and closed first. An editor left open would keep its own
  // text and write it back over the goods on closing.
  strGrid->commitOpenEditor();
  int filled = 0;
  try {
    QStringList codes;
    for (const ChosenGoods& g : goods) codes << g.code;
    const std::vector<std::optional<bills::BillLine>> lines =
        linesFor(accountSet(), billType, ckName, codes);
    const bool single = goods.size() == 1;
    for (const std::optional<bills::BillLine>& l : lines) {
      const int line = single ? std::max(1, strGrid->currentLine()) : strGrid->firstFreeLine();
      // Only the several-goods path can give 0 here: the grid has no free line left, so the
      // remaining goods are dropped with a warning.
      if (line == 0) {
        ShowWarning(kMsgGridFull);
        break;
      }
      // A goods the engine gave no line for is skipped after the free-line check, so a full grid
      // still stops the loop.
      if (!l) continue;
      writeLine(*strGrid, line, *l, layoutOf(billType), formats_);
      ++filled;
    }
  } catch (const std::exception& e) {
    // An engine failure stops filling. The lines already written stay, and `filled` still counts
    // them.
    ShowError(errorText(e));
  }
  return filled;
}

bool TfrmBaseBillForm::FillSpToGrid_SN(const QString& barcode, const QString& billType,
                                       const QString& ckName) {
  const QString sn = barcode.trimmed();
  if (sn.isEmpty()) return false;
  try {
    const QStringList codes = bills::goodsCodesWithBarcode(accountSet(), sn);
    if (codes.isEmpty()) {
      ShowWarning(kMsgBarcodeUnknown);
      edtSN->selectAll();
      edtSN->setFocus();
      return false;
    }
    QString code = codes.front();
    // Several goods share this barcode. The chooser opens filtered to it, and the operator's first
    // pick is used. Cancelling or picking nothing adds nothing.
    if (codes.size() > 1) {
      TfrmSelectSp chooser(dm_, this);
      chooser.FCKName = ckName;
      chooser.setBarcodeFilter(sn);
      chooser.ShowSpInfo(billType);
      const std::vector<ChosenGoods> chosen = chooser.selectedGoods();
      if (!chooser.FIsSelect || chosen.empty()) return false;
      code = chosen.front().code;
    }
    // A goods already on the grid gets one more in its entry quantity column instead of a second
    // line. A blank or non-number quantity counts as 0, so a cell holding 2 becomes 3 and an empty
    // one becomes 1.
    if (const int line = strGrid->lineWithCode(code)) {
      const int qtyColumn = entryQtyColumn();
      const Money qty = cellNumber(strGrid->cell(line, qtyColumn)).value_or(Money());
      strGrid->setCell(line, qtyColumn, (qty + Money::fromInt(1)).format(formats_.count));
      return true;
    }
    // The free line is found before asking the engine, so a full grid gives a warning without any
    // lookup.
    const int line = strGrid->firstFreeLine();
    if (line == 0) {
      ShowWarning(kMsgGridFull);
      return false;
    }
    const std::vector<std::optional<bills::BillLine>> lines =
        linesFor(accountSet(), billType, ckName, {code});
    // When the engine gives no line, nothing is added and the scan reports failure.
    if (lines.empty() || !lines.front()) return false;
    writeLine(*strGrid, line, *lines.front(), layoutOf(billType), formats_);
    return true;
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    return false;
  }
}

// ---- goods entry commands ----

QString TfrmBaseBillForm::goodsWarehouse() const {
  return goodsWarehouse_ ? goodsWarehouse_->warehouse() : QString();
}

bool TfrmBaseBillForm::warehousesReadyForGoods(bool dropDown) {
  if (!goodsWarehouse().isEmpty()) return true;
  ShowInfo(kMsgChooseWarehouse);
  // `dropDown` opens the warehouse list so the operator can pick at once. The false result tells
  // the caller to stop.
  if (dropDown && goodsWarehouse_) goodsWarehouse_->showPopup();
  return false;
}

int TfrmBaseBillForm::entryQtyColumn() const {
  const LineColumns& c = lineColumns(kindInfo().layout);
  // In a stocktake the operator types the counted quantity (pdQty), because the qty column there
  // holds the difference.
  return kindInfo().layout == bills::LineLayout::Stocktake ? c.pdQty : c.qty;
}

bool TfrmBaseBillForm::readyForGoods(bool askPartner) {
  if (!warehousesReadyForGoods(askPartner)) return false;
  const bills::PartnerRule rule = kindInfo().partner;
  // The sales kinds take goods for a customer; the purchase and stock kinds
  // need only the warehouse.
  if (partner_ && partner_->isEmpty() && rule == bills::PartnerRule::Customer) {
    ShowInfo(kMsgChooseCustomer);
    // Focus moves to the customer field only when the caller asked for the partner to be prompted.
    if (askPartner) partner_->edit()->setFocus();
    return false;
  }
  return true;
}

void TfrmBaseBillForm::ChooseGoods() {
  // View mode, or a form without a goods warehouse box, has nothing to choose goods into.
  if (FOpt == optView || !goodsWarehouse_) return;
  if (!readyForGoods(true)) return;
  const QString ck = goodsWarehouse();
  const QString type = bills::billKindCode(billKind());
  TfrmSelectSp chooser(dm_, this);
  chooser.FCKName = ck;
  chooser.ShowSpInfo(type);
  // A cancelled chooser leaves the grid untouched.
  if (!chooser.FIsSelect) return;
  FillSpToGrid(chooser.selectedGoods(), type, ck);
  // The form is recalculated after filling so that totals include the new lines. The cursor then
  // goes to the entry quantity of the current line.
  recalculate();
  strGrid->goTo(std::max(1, strGrid->currentLine()), entryQtyColumn());
}

void TfrmBaseBillForm::SearchGoods(int line) {
  if (!goodsWarehouse_) return;
  // Column 1 holds the typed search text. Unlike ChooseGoods, no customer check is made here and
  // the warehouse list is not dropped down.
  const QString text = strGrid->cell(line, 1).trimmed();
  if (text.isEmpty()) return;
  if (!warehousesReadyForGoods(false)) return;
  const QString ck = goodsWarehouse();
  const QString type = bills::billKindCode(billKind());
  TfrmSelectSp chooser(dm_, this);
  chooser.FCKName = ck;
  chooser.setSearchText(text);
  chooser.ShowSpInfo(type);
  if (!chooser.FIsSelect) return;
  const std::vector<ChosenGoods> chosen = chooser.selectedGoods();
  // The typed text is no goods code: with several goods chosen its line is
  // freed for them rather than left half filled.
  if (chosen.size() > 1) strGrid->emptyLine(line);
  // Making the typed line current first means a single chosen goods replaces it in FillSpToGrid.
  strGrid->goTo(line, 1);
  FillSpToGrid(chosen, type, ck);
  recalculate();
  strGrid->goTo(line, entryQtyColumn());
}

void TfrmBaseBillForm::ScanBarcode() {
  if (FOpt == optView || !goodsWarehouse_) return;
  if (!readyForGoods(false)) return;
  const QString code = edtSN->text().trimmed();
  if (code.isEmpty()) return;
  // The scan result is not checked. In every case the field is selected and focused so that the
  // next scan replaces its text.
  FillSpToGrid_SN(code, bills::billKindCode(billKind()), goodsWarehouse());
  recalculate();
  edtSN->selectAll();
  edtSN->setFocus();
}

// ---- the warehouse list ----

void TfrmBaseBillForm::FillCkInfo(QComboBox* box) {
  if (!box) return;
  QStringList names;
  try {
    names = masterdata::warehouseNamesForChoice(dm_);
  } catch (const std::exception& e) {
    ShowError(errorText(e));
  }
  // The shown text is kept so that rebuilding the list does not lose the choice.
  const QString chosen = box->currentText().trimmed();
  {
    // Signals are blocked while the list is cleared and refilled, so the rebuild fires none of the
    // box's change signals.
    const QSignalBlocker block(box);
    box->clear();
    // The new-warehouse entry goes first, which warehouseActivated relies on.
    box->addItem(kNewWarehouseItem);
    box->addItems(names);
    // With no earlier choice, or with the new-warehouse entry chosen, the box is left with no
    // current item (-1).
    int i = chosen.isEmpty() || chosen == kNewWarehouseItem ? -1 : box->findText(chosen);
    if (i < 0 && !chosen.isEmpty() && chosen != kNewWarehouseItem) {
      box->addItem(chosen);  // a stopped warehouse of a loaded bill stays shown
      i = box->count() - 1;
    }
    box->setCurrentIndex(i);
  }
  // UniqueConnection lets FillCkInfo run again on the same box without connecting twice.
  connect(box, &QComboBox::activated, this, &TfrmBaseBillForm::warehouseActivated,
          Qt::UniqueConnection);
}

void TfrmBaseBillForm::warehouseActivated(int index) {
  auto* box = qobject_cast<QComboBox*>(sender());
  // The dialog opens only when item 0 is chosen while it is the new-warehouse entry.
  if (!box || index != 0 || box->itemText(0) != kNewWarehouseItem) return;
  // The list is emptied so the new-warehouse entry does not stay shown as chosen. If the dialog
  // adds no warehouse, the box stays empty until it is filled again.
  box->clear();
  TfrmEditCkInfo dialog(dm_, this);
  dialog.AddRecord();
  if (dialog.lastName().isEmpty()) return;
  // The refilled list includes the new warehouse, which is then chosen by name.
  FillCkInfo(box);
  box->setCurrentIndex(box->findText(dialog.lastName()));
}

}  // namespace qm::ui
