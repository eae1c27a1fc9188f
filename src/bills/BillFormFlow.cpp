// TfrmBaseBillForm: the one flow of every bill kind — the checks before
// saving, the stock question, the save of a new or an edited bill, the
// audit and loading a stored bill, each one engine call over the account-set
// handle.

#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>

#include "bills/BaseBillForm.h"
#include "bills/BillLineCells.h"
#include "bills/BillLineGrid.h"
#include "bills/WarehouseBox.h"
#include "engine/bills/BillService.h"
#include "engine/data/Tdm.h"
#include "forms/base/LookupField.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

// Every field except Lines and Goods counts as a header field, and this decides when blank amounts
// are zeroed.
bool isHeaderField(bills::BillField f) {
  return f != bills::BillField::Lines && f != bills::BillField::Goods;
}

// Engine errors are shown with the 提示： prefix.
QString hint(const std::exception& e) { return errorText(e, QStringLiteral("提示：")); }

}  // namespace

bool TfrmBaseBillForm::CheckBillInput() {
  // The open cell editor is committed first, so the value being typed counts. recalculate then
  // refreshes lineFault_.
  strGrid->commitOpenEditor();
  recalculate();
  // A cell that holds no number, or an amount past the range, is never
  // saved: the operator sees which.
  if (lineFault_.line > 0) {
    ShowWarning(lineFault_.message);
    strGrid->goTo(lineFault_.line, lineFault_.column);
    return false;
  }
  const bills::Bill bill = billFromScreen();
  bills::BillCheckResult check;
  try {
    // The engine check returns the faults and the stock shortages; a thrown error blocks the save
    // with its message.
    check = bills::checkBeforeSave(accountSet(), bill);
  } catch (const std::exception& e) {
    ShowWarning(hint(e));
    return false;
  }

  // A blank typed amount (freight, discount) becomes 0 once the header is
  // complete.
  if (check.faults.empty() || !isHeaderField(check.faults.front().field)) {
    const QString zero = QStringLiteral("0");
    for (const Binding& b : bindings_)
      if (b.zeroIfBlank) {
        auto* e = static_cast<QLineEdit*>(b.widget);
        if (e->text().trimmed().isEmpty()) e->setText(zero);
      }
  }

  // Only the first fault is shown and focused.
  if (!check.faults.empty()) {
    ShowWarning(check.faults.front().message);
    focusFault(check.faults.front());
    return false;
  }
  // Each shortage is asked about in turn, and any No stops the save.
  for (const bills::StockShortage& s : check.shortages)
    if (!AskYesNo(bills::stockShortageQuestion(s.spCode))) return false;
  return true;
}

void TfrmBaseBillForm::focusFault(const bills::BillFault& f) {
  switch (f.field) {
    case bills::BillField::BillCode:
      edtCode->setFocus();
      return;
    case bills::BillField::Handler:
      ChooseHandler();
      return;
    case bills::BillField::Lines:
    case bills::BillField::Goods: {
      // A goods fault goes to the goods code column, and a lines fault goes to the quantity
      // column.
      const int column =
          f.field == bills::BillField::Goods ? 1 : lineColumns(kindInfo().layout).qty;
      // f.line is matched against the number shown in column 0, not against the grid row, and only
      // on a filled line. If no line matches, the focus stays where it is.
      for (int line = 1; f.line > 0 && line <= strGrid->lineCount(); ++line)
        if (strGrid->lineNumber(line) == f.line && strGrid->isFilled(line)) {
          strGrid->goTo(line, column);
          break;
        }
      return;
    }
    default:
      break;
  }
  // Other fields run the action that onFault registered. A field without an action does nothing.
  const auto it = faultActions_.find(f.field);
  if (it != faultActions_.end() && it->second) it->second();
}

bool TfrmBaseBillForm::SaveNewBill() {
  bills::Bill bill = billFromScreen();
  try {
    bills::SaveNewBill(accountSet(), bill);
  } catch (const std::exception& e) {
    ShowWarning(hint(e));
    return false;
  }
  // The code shown afterwards is whatever bill holds once the save returns.
  edtCode->setText(bill.header.billCode);
  showTotals(bill.header);
  return true;
}

bool TfrmBaseBillForm::SaveEditedBill() {
  bills::Bill bill = billFromScreen();
  std::vector<int> removed;
  try {
    removed = bills::SaveEditedBill(accountSet(), bill);
  } catch (const std::exception& e) {
    ShowWarning(hint(e));
    return false;
  }
  // The line numbers the save reports as removed are logged under the bill code.
  logRemovedLines(bill.header.billCode, removed);
  showTotals(bill.header);
  return true;
}

bool TfrmBaseBillForm::AuditBill() {
  try {
    const bills::AuditResult r = bills::AuditBill(
        accountSet(), billKind(), edtCode->text().trimmed(), bills::AuditOrigin::BillForm);
    // A code the engine cannot find means the bill has not been saved yet.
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
  showAudited(true);
  // After the audit, saving and auditing again are disabled.
  btnSH->setEnabled(false);
  btnSave->setEnabled(false);
  return true;
}

std::optional<bills::Bill> TfrmBaseBillForm::loadBill(const QString& billCode) {
  try {
    // A missing bill shows a warning and returns nullopt. An engine error shows an error box and
    // also returns nullopt, so callers only have to test the result.
    std::optional<bills::Bill> bill = bills::LoadBill(accountSet(), billKind(), billCode.trimmed());
    if (!bill)
      ShowWarning(bills::kMsgBillNotFound);
    else
      showBill(*bill);
    return bill;
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    return std::nullopt;
  }
}

QString TfrmBaseBillForm::captionTitle() const { return QString::fromUtf8(kindInfo().title); }

// The three bindings without a clear (code, date, own code) are set here. Every other binding is
// cleared, and then the handler and the first warehouse get their defaults. Any exception returns
// false, leaving the form partly reset.
bool TfrmBaseBillForm::NewBill() {
  showAudited(false);
  FOpt = optNew;
  try {
    dDate->setDate(QDate::currentDate());
    edtMyCode->clear();
    const bills::BillKindInfo& info = kindInfo();
    edtCode->setText(dm_.GetBillCode(QString::fromLatin1(info.headerTable),
                                     QStringLiteral("BillCode"), QString::fromLatin1(info.prefix)));
    for (const Binding& b : bindings_)
      if (b.clear) b.clear();
    edtEmp->setValue(QString(), dm_.GetDefaultEmp());
    if (goodsWarehouse_) goodsWarehouse_->setWarehouse(dm_.GetDefaultCK());
    strGrid->clearLines();
    return true;
  } catch (...) {
    return false;
  }
}

void TfrmBaseBillForm::AddRecord() {
  FOpt = optNew;
  setWindowTitle(QStringLiteral("新建") + captionTitle());
  // AddRecord shows the form whatever NewBill returns.
  NewBill();
  showForm();
}

void TfrmBaseBillForm::EditRecord(const QString& billCode) {
  showAudited(false);
  FOpt = optEdit;
  btnSave->setEnabled(true);
  setWindowTitle(QStringLiteral("编辑") + captionTitle());
  // If the bill cannot be loaded, the form is not shown.
  if (!loadBill(billCode)) return;
  showForm();
}

void TfrmBaseBillForm::ViewRecord(const QString& billCode) {
  FOpt = optView;
  // View mode locks the grid, hides the goods button and disables saving, auditing and adding
  // before the bill is loaded.
  strGrid->setViewOnly(true);
  strGrid->goodsButton()->hide();
  btnSave->setEnabled(false);
  btnSH->setEnabled(false);
  btnAdd->setEnabled(false);
  setWindowTitle(QStringLiteral("查看") + captionTitle());
  const std::optional<bills::Bill> bill = loadBill(billCode);
  if (!bill) return;
  // The audit stamp follows the stored isSh flag.
  showAudited(bill->header.isSh);
  showForm();
}

}  // namespace qm::ui
