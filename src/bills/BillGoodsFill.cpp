// TfrmBaseBillForm: goods into the line grid (from the goods chooser and
// from a scanned barcode) and the warehouse drop-down.

#include <QComboBox>
#include <QLineEdit>

#include "ui/Messages.h"
#include "ui/ErrorText.h"
#include "bills/BaseBillForm.h"
#include "engine/bills/BillFormSupport.h"
#include "bills/BillLineCells.h"
#include "bills/BillLineGrid.h"
#include "engine/bills/BillService.h"
#include "engine/data/Tdm.h"
#include "masterdata/EditCkInfoDialog.h"
#include "engine/masterdata/Warehouses.h"

namespace qm::ui {

namespace {

db::TxOptions readOnly(db::Connection& conn) {
  db::TxOptions o = conn.defaultTxOptions();
  o.readOnly = true;
  return o;
}

}  // namespace

// The goods item's line as the engine makes it for the bill kind and the
// warehouse (price, quantity 1, discount, note, average cost), written into
// `line`. False when the kind is not an inventory bill or the goods item is
// gone.
static bool fillLine(db::Transaction& tx, BillLineGrid& grid, int line, const QString& spCode,
                     const QString& billType, const QString& ckName,
                     const bills::NumberFormats& formats, const Settings& settings) {
  const std::optional<bills::BillKind> kind = bills::billKindFromCode(billType);
  if (!kind) return false;
  bills::LineFillSettings fill;
  fill.outPriceInCost = settings.iOutPriceInCos;
  fill.inPriceInCost = settings.iInPriceInCos;
  const std::optional<bills::BillLine> l =
      bills::lineForGoods(tx, *kind, ckName, spCode, formats, fill);
  if (!l) return false;
  writeLine(grid, line, *l, bills::billKindInfo(*kind).layout, formats);
  return true;
}

int TfrmBaseBillForm::FillSpToGrid(const std::vector<ChosenGoods>& goods, const QString& billType,
                                   const QString& ckName) {
  if (ckName.trimmed().isEmpty() || goods.empty()) return 0;
  strGrid->commitOpenEditor();
  int filled = 0;
  try {
    db::Transaction tx(dm_.fdCon(), readOnly(dm_.fdCon()));
    const bool single = goods.size() == 1;
    for (const ChosenGoods& g : goods) {
      const int line = single ? std::max(1, strGrid->currentLine()) : strGrid->firstFreeLine();
      if (line == 0) {
        ShowWarning(kMsgGridFull);
        break;
      }
      if (fillLine(tx, *strGrid, line, g.code, billType, ckName.trimmed(), formats_,
                   dm_.settings()))
        ++filled;
    }
    tx.commit();
  } catch (const std::exception& e) {
    ShowError(errorText(e));
  }
  return filled;
}

bool TfrmBaseBillForm::FillSpToGrid_SN(const QString& barcode, const QString& billType,
                                       const QString& ckName) {
  const QString sn = barcode.trimmed();
  if (sn.isEmpty()) return false;
  try {
    const QStringList codes = bills::goodsCodesWithBarcode(dm_.fdCon(), sn);
    if (codes.isEmpty()) {
      ShowWarning(kMsgBarcodeUnknown);
      edtSN->selectAll();
      edtSN->setFocus();
      return false;
    }
    QString code = codes.front();
    if (codes.size() > 1) {
      TfrmSelectSp chooser(dm_, this);
      chooser.FCKName = ckName;
      chooser.setBarcodeFilter(sn);
      chooser.ShowSpInfo(billType);
      const std::vector<ChosenGoods> chosen = chooser.selectedGoods();
      if (!chooser.FIsSelect || chosen.empty()) return false;
      code = chosen.front().code;
    }
    if (const int line = strGrid->lineWithCode(code)) {
      const int qtyColumn = lineColumns(bills::billKindInfo(billKind()).layout).qty;
      const Money qty = cellNumber(strGrid->cell(line, qtyColumn)).value_or(Money());
      strGrid->setCell(line, qtyColumn, (qty + Money::fromInt(1)).format(formats_.count));
      return true;
    }
    const int line = strGrid->firstFreeLine();
    if (line == 0) {
      ShowWarning(kMsgGridFull);
      return false;
    }
    db::Transaction tx(dm_.fdCon(), readOnly(dm_.fdCon()));
    const bool ok =
        fillLine(tx, *strGrid, line, code, billType, ckName.trimmed(), formats_, dm_.settings());
    tx.commit();
    return ok;
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    return false;
  }
}

void TfrmBaseBillForm::FillCkInfo(QComboBox* box) {
  if (!box) return;
  QStringList names;
  try {
    names = masterdata::warehouseNamesForChoice(dm_.fdCon());
  } catch (const std::exception& e) {
    ShowError(errorText(e));
  }
  const QString chosen = box->currentText().trimmed();
  {
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(kNewWarehouseItem);
    box->addItems(names);
    int i = chosen.isEmpty() || chosen == kNewWarehouseItem ? -1 : box->findText(chosen);
    if (i < 0 && !chosen.isEmpty() && chosen != kNewWarehouseItem) {
      box->addItem(chosen);  // a stopped warehouse of a loaded bill stays shown
      i = box->count() - 1;
    }
    box->setCurrentIndex(i);
  }
  connect(box, &QComboBox::activated, this, &TfrmBaseBillForm::warehouseActivated,
          Qt::UniqueConnection);
}

void TfrmBaseBillForm::warehouseActivated(int index) {
  auto* box = qobject_cast<QComboBox*>(sender());
  if (!box || index != 0 || box->itemText(0) != kNewWarehouseItem) return;
  box->clear();
  TfrmEditCkInfo dialog(dm_, this);
  dialog.AddRecord();
  if (dialog.lastName().isEmpty()) return;
  FillCkInfo(box);
  box->setCurrentIndex(box->findText(dialog.lastName()));
}

}  // namespace qm::ui
