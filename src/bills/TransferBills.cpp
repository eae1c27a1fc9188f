/*
 * Builds the transfer and stocktake forms on the base bill form. The transfer places an issuing
 * and a receiving warehouse and clears both on every new bill. It refuses goods entry until both
 * are chosen, checking the issuing warehouse first. The stocktake places one counted warehouse and
 * adds a menu action. That action reads scanner counts through TfrmExportInPD, turns them into
 * stocktake lines through the engine and writes them over the grid.
 */
#include "bills/TransferBills.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include "bills/BillLineCells.h"
#include "bills/BillLineGrid.h"
#include "bills/ExportInPD.h"
#include "bills/WarehouseBox.h"
#include "engine/bills/ScannerImport.h"
#include "forms/base/LookupField.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

using H = bills::BillHeader;

// ---- the transfer ----

TfrmCKDBBill::TfrmCKDBBill(data::Tdm& dm, QWidget* parent)
    : TfrmBaseBillForm(dm,
                       {bills::BillKind::DB, QStringLiteral("frmCKDBBill"),
                        QStringLiteral("mmCKDB"), QStringLiteral("CKDB")},
                       parent) {
  // The issuing warehouse comes first: the goods and their stock are its.
  cbbOutStock = addWarehouse(0, 0, QStringLiteral("调出仓库"), QStringLiteral("cbbOutStock"),
                             &H::outCk, "OUTCK", bills::BillField::OutWarehouse);
  cbbInStock = addWarehouse(0, 1, QStringLiteral("调入仓库"), QStringLiteral("cbbInStock"),
                            &H::inCk, "INCK", bills::BillField::InWarehouse);
  addHeaderField(0, 2, QStringLiteral("经  手  人"), edtEmp, true);
  addHeaderField(1, 0, QStringLiteral("摘要说明"), edtNote, false, 3);
  edtSumQty = addTotal(QStringLiteral("合计数量"), QStringLiteral("edtSumQty"), &H::billQty,
                       "BILLQTY", AmountFormat::Count);
  edtSumMoney = addTotal(QStringLiteral("合计金额"), QStringLiteral("edtSumMoney"), &H::billMoney,
                         "BILLMONEY");
  finishSetup();
}

bool TfrmCKDBBill::NewBill() {
  const bool ok = TfrmBaseBillForm::NewBill();
  // The base reset runs first, and clearing afterwards leaves both boxes empty whatever it chose,
  // so the operator must pick each warehouse.
  cbbOutStock->setWarehouse(QString());
  cbbInStock->setWarehouse(QString());
  return ok;
}

// Checks the issuing warehouse before the receiving one and stops at the first that is missing.
// With `dropDown`, the missing box opens, and its showPopup emits aboutToDrop so its list is
// refilled first.
bool TfrmCKDBBill::warehousesReadyForGoods(bool dropDown) {
  if (cbbOutStock->warehouse().isEmpty()) {
    ShowInfo(kMsgChooseOutWarehouse);
    if (dropDown) cbbOutStock->showPopup();
    return false;
  }
  if (cbbInStock->warehouse().isEmpty()) {
    ShowInfo(kMsgChooseInWarehouse);
    if (dropDown) cbbInStock->showPopup();
    return false;
  }
  return true;
}

// ---- the stocktake ----

TfrmKCPDBill::TfrmKCPDBill(data::Tdm& dm, QWidget* parent)
    : TfrmBaseBillForm(dm,
                       {bills::BillKind::PD, QStringLiteral("frmKCPDBill"),
                        QStringLiteral("mmCKPD"), QStringLiteral("KCPD")},
                       parent) {
  cbbStock = addWarehouse(0, 0, QStringLiteral("盘点仓库"), QStringLiteral("cbbStock"),
                          &H::ckName, "CKNAME");
  addHeaderField(0, 1, QStringLiteral("经  手  人"), edtEmp, true);
  addHeaderField(1, 0, QStringLiteral("摘要说明"), edtNote, false, 3);
  moreMenu()->addSeparator();
  actImport = moreMenu()->addAction(QStringLiteral("从盘点机中导入"));
  actImport->setObjectName(QStringLiteral("actImport"));
  connect(actImport, &QAction::triggered, this, [this] { ImportFromScanner(); });
  finishSetup();
}

int TfrmKCPDBill::ImportFromScanner() {
  // A bill opened for viewing is never overwritten; 0 lines are reported.
  if (FOpt == optView) return 0;
  const QString ck = cbbStock->warehouse();
  if (ck.isEmpty()) {
    ShowInfo(kMsgChooseCountedWarehouse);
    cbbStock->showPopup();
    return 0;
  }
  ShowInfo(kMsgImportOverwrites);
  TfrmExportInPD window(this);
  window.ShowMe();
  if (!window.iFlag) return 0;
  const std::vector<bills::CountedBarcode> counts = window.countedRows();
  std::vector<std::optional<bills::BillLine>> lines;
  // The lines are worked out before anything is cleared, so an engine failure leaves the current
  // grid as it was.
  try {
    lines = bills::stocktakeLinesForBarcodes(accountSet(), ck, counts);
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    return 0;
  }
  // Any open cell editor is committed first, so clearing starts from settled lines.
  strGrid->commitOpenEditor();
  strGrid->clearLines();
  int filled = 0;
  // Row r of the window is line r of the bill; a barcode not found leaves
  // its line empty, and the bill has no lines past its last.
  for (int r = 0; r < static_cast<int>(lines.size()) && r < strGrid->lineCount(); ++r) {
    if (!lines[static_cast<size_t>(r)]) continue;
    writeLine(*strGrid, r + 1, *lines[static_cast<size_t>(r)], bills::LineLayout::Stocktake,
              formats_);
    ++filled;
  }
  afterLinesChanged();
  return filled;
}

}  // namespace qm::ui
