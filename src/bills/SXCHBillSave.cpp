// TfrmSXCHBill: the checks before saving, the save of a new or an edited
// bill, and the audit, each one call of the bill services.

#include <QLineEdit>
#include <QToolButton>

#include "bills/BillLineGrid.h"
#include "bills/SXCHBill.h"
#include "bills/WarehouseBox.h"
#include "engine/bills/BillChecks.h"
#include "engine/bills/BillService.h"
#include "engine/data/Tdm.h"
#include "forms/base/LookupField.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

// Every field but the line grid and the goods counts as a header field; the blank-amount step in
// CheckBillInput depends on this split.
bool isHeaderField(bills::BillField f) {
  return f != bills::BillField::Lines && f != bills::BillField::Goods;
}

// Every catch in this file shows its error through this "提示：" prefix.
QString hint(const std::exception& e) { return QStringLiteral("提示：") + errorText(e); }

}  // namespace

// Each bill service call below receives the current user as operator, together with the form's
// formats.
bills::BillContext TfrmSXCHBill::context() const {
  bills::BillContext ctx;
  ctx.operatorName = dm_.CurUserName();
  ctx.formats = formats_;
  return ctx;
}

// Returns true only when no grid cell is bad, the engine reports no fault and the operator answers
// yes to each stock shortage question; each failure shows a message and most also move the focus.
bool TfrmSXCHBill::CheckBillInput() {
  // The open editor is committed and the lines recalculated first, so lineFault_ and the checks
  // reflect what is on screen.
  strGrid->commitOpenEditor();
  recalculate();
  // A cell that holds no number, or an amount past the range, is never
  // saved: the operator sees which.
  if (lineFault_.line > 0) {
    ShowWarning(lineFault_.message);
    strGrid->goTo(lineFault_.line, lineFault_.column);
    return false;
  }
  bills::Bill bill = billFromScreen();
  std::vector<bills::BillFault> faults;
  std::vector<bills::StockShortage> shortages;
  try {
    // The checks run in a read-only transaction built from the connection's defaults; it is
    // committed although nothing is written.
    db::TxOptions read = dm_.fdCon().defaultTxOptions();
    read.readOnly = true;
    db::Transaction tx(dm_.fdCon(), read);
    faults = bills::CheckBillInput(tx, bill);
    // Shortages are looked up only when the bill has no fault and the stock tip setting is on.
    if (faults.empty() && dm_.settings().iStockTip) shortages = bills::stockShortages(tx, bill);
    tx.commit();
  } catch (const std::exception& e) {
    ShowWarning(hint(e));
    return false;
  }

  // A blank freight or discount amount becomes 0 once the header is complete.
  if (faults.empty() || !isHeaderField(faults.front().field)) {
    const QString zero = QStringLiteral("0");
    if (edtWLMoney->text().trimmed().isEmpty()) edtWLMoney->setText(zero);
    if (edtYhMoney->text().trimmed().isEmpty()) edtYhMoney->setText(zero);
  }

  if (!faults.empty()) {
    const bills::BillFault& f = faults.front();
    ShowWarning(f.message);
    switch (f.field) {
      case bills::BillField::BillCode:
        edtCode->setFocus();
        break;
      case bills::BillField::Handler:
        ChooseHandler();
        break;
      case bills::BillField::Partner:
        ChooseCustomer();
        break;
      case bills::BillField::Warehouse:
        cbbStock->showPopup();
        break;
      case bills::BillField::Lines:
      case bills::BillField::Goods:
        // The fault carries a bill line number, not a grid row, so the grid is searched for the
        // filled row with that number; a goods fault lands on the code column, any other line
        // fault on the quantity, and no match leaves the focus alone.
        for (int line = 1; f.line > 0 && line <= strGrid->lineCount(); ++line)
          if (strGrid->lineNumber(line) == f.line && strGrid->isFilled(line)) {
            strGrid->goTo(line, f.field == bills::BillField::Goods ? colCode : colQty);
            break;
          }
        break;
      default:
        break;
    }
    return false;
  }

  // The first "no" cancels the save, and no later item is asked about.
  for (const bills::StockShortage& s : shortages)
    if (!AskYesNo(bills::stockShortageQuestion(s.spCode))) return false;
  return true;
}

bool TfrmSXCHBill::SaveNewBill() {
  bills::Bill bill = billFromScreen();
  try {
    bills::SaveNewBill(dm_.fdCon(), bill, context());
  } catch (const std::exception& e) {
    ShowWarning(hint(e));
    return false;
  }
  // The code and totals are read back from bill after the call, which is how values set while
  // saving reach the screen; after a failure the screen is unchanged.
  edtCode->setText(bill.header.billCode);
  showTotals(bill.header);
  return true;
}

bool TfrmSXCHBill::SaveEditedBill() {
  bills::Bill bill = billFromScreen();
  std::vector<int> removed;
  try {
    removed = bills::SaveEditedBill(dm_.fdCon(), bill, context());
  } catch (const std::exception& e) {
    ShowWarning(hint(e));
    return false;
  }
  // The line numbers removed by the edit are logged under the bill code.
  logRemovedLines(bill.header.billCode, removed);
  showTotals(bill.header);
  return true;
}

bool TfrmSXCHBill::AuditBill() {
  try {
    const bills::AuditResult r =
        bills::AuditBill(dm_.fdCon(), bills::BillKind::XS, edtCode->text().trimmed(), context(),
                         bills::AuditOrigin::BillForm);
    // A bill that is not stored yet (NotFound) gets its own message; any other unsuccessful status
    // shows the service's message.
    if (r.status == bills::AuditStatus::NotFound) {
      ShowWarning(kMsgAuditUnsaved);
      return false;
    }
    if (!r.ok()) {
      ShowWarning(QStringLiteral("提示：") + r.message);
      return false;
    }
  } catch (const std::exception& e) {
    ShowWarning(hint(e));
    return false;
  }
  // The stamp shows once the audit is stored, never before.
  TfrmBaseBillForm::AuditBill();
  // Once the audit is stored, the audit and save buttons are turned off.
  btnSH->setEnabled(false);
  btnSave->setEnabled(false);
  return true;
}

}  // namespace qm::ui
