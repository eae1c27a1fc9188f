// TfrmBaseBillForm: state, the save, audit, new and close sequences, the
// grid's line commands and the size file.

#include "bills/BaseBillForm.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <optional>

#include "bills/BillFormInfo.h"
#include "bills/BillLineGrid.h"
#include "engine/bills/BillService.h"
#include "engine/data/Tdm.h"
#include "forms/base/ColumnSettings.h"
#include "forms/base/InputDialogs.h"
#include "forms/base/LookupField.h"
#include "forms/base/PageRights.h"
#include "masterdata/EmployeeChooser.h"
#include "printing/BillReport.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

// The flags give a dialog with minimise, maximise and close buttons. ifDel and FIfsave start
// false, and btnAdd stays off until a new bill has been saved or audited.
TfrmBaseBillForm::TfrmBaseBillForm(data::Tdm& dm, const BillFormConfig& config, QWidget* parent)
    : TfrmBase(parent),
      dm_(dm),
      formats_(bills::NumberFormats::fromSettings(dm.settings())),
      config_(config) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  setObjectName(config.formName);
  buildLayout();
  resize(kBillFormDefaultWidth, kBillFormDefaultHeight);
  const QString title = QString::fromUtf8(kindInfo().title);
  setWindowTitle(title);
  lbTitle->setText(title);
  ifDel = false;
  FIfsave = false;
  btnAdd->setEnabled(false);
  dDate->setDate(QDate::currentDate());
  bindCommonFields();
  connectGrid();
}

TfrmBaseBillForm::~TfrmBaseBillForm() = default;

const bills::BillKindInfo& TfrmBaseBillForm::kindInfo() const {
  return bills::billKindInfo(config_.kind);
}

data::AccountSetHandle TfrmBaseBillForm::accountSet() const { return dm_.accountSet(); }

void TfrmBaseBillForm::connectGrid() {
  connect(strGrid, &BillLineGrid::cellTyped, this, [this] { recalculate(); });
  connect(strGrid, &BillLineGrid::lineClicked, this, [this] { recalculate(); });
  connect(strGrid, &BillLineGrid::goodsRequested, this, &TfrmBaseBillForm::ChooseGoods);
  // Enter in column 1 searches goods for that line, except when viewing.
  connect(strGrid, &BillLineGrid::enterPressed, this, [this](int line, int column) {
    recalculate();
    if (column == 1 && FOpt != optView) SearchGoods(line);
  });
  connect(edtSN, &QLineEdit::returnPressed, this, &TfrmBaseBillForm::ScanBarcode);
  connect(strGrid, &BillLineGrid::priceRequested, this, &TfrmBaseBillForm::ChooseRecentPrice);
}

void TfrmBaseBillForm::showForm() {
  if (showModal_)
    runModal(*this);
  else
    show();
}

// ---- commands ----

void TfrmBaseBillForm::SaveCommand() {
  // Commits the open editor so the cell still being typed is checked and saved.
  strGrid->commitOpenEditor();
  if (!CheckBillInput()) return;
  // The progress window sits in an optional so it can be closed before each message box and
  // reopened for the audit.
  std::optional<ProgressScope> progress(std::in_place, kMsgSaving);
  bool saved = false;
  // In view mode nothing is saved and the save-failed message shows.
  if (FOpt == optNew)
    saved = SaveNewBill();
  else if (FOpt == optEdit)
    saved = SaveEditedBill();
  if (!saved) {
    progress.reset();
    ShowError(kMsgSaveFailed);
    return;
  }
  // After a save, the bill and grid are locked. FIfsave opens AuditCommand, and only a new bill
  // enables btnAdd.
  btnSave->setEnabled(false);
  strGrid->setEnabled(false);
  if (FOpt == optNew) btnAdd->setEnabled(true);
  FIfsave = true;

  const bool printAfter = dm_.settings().SavedPopPrint;
  // A disabled audit button means the bill stays a draft (FisSh false); printing still follows
  // when SavedPopPrint is set.
  if (!btnSH->isEnabled()) {
    FisSh = false;
    progress.reset();
    ShowInfo(kMsgSavedAsDraft);
    if (printAfter) PrintCommand();
    return;
  }
  FisSh = true;
  // With SaveAndSh the audit follows the save without asking; otherwise the operator is asked.
  if (dm_.settings().SaveAndSh) {
    progress->setText(kMsgAuditingAfterSave);
    const bool audited = AuditBill();
    progress.reset();
    if (!audited) {
      ShowError(kMsgAuditAfterSaveFailed);
      return;
    }
    ShowInfo(kMsgSavedAndAudited);
    if (printAfter) PrintCommand();
    return;
  }
  progress.reset();
  if (!AskYesNo(kMsgAskAudit)) {
    if (printAfter) PrintCommand();
    return;
  }
  progress.emplace(kMsgAuditingAfterSave);
  const bool audited = AuditBill();
  progress.reset();
  if (!audited) {
    ShowError(kMsgAuditAfterSaveFailed);
    return;
  }
  ShowInfo(kMsgAudited);
  if (printAfter) PrintCommand();
}

void TfrmBaseBillForm::AuditCommand() {
  // An audit is only possible once this window has saved the bill.
  if (!FIfsave) {
    ShowWarning(kMsgNotSavedNoAudit);
    return;
  }
  std::optional<ProgressScope> progress(std::in_place, kMsgAuditing);
  if (AuditBill()) {
    FisSh = true;
    if (FOpt == optNew) btnAdd->setEnabled(true);
    progress.reset();
    ShowInfo(kMsgAuditDone);
  } else {
    progress.reset();
    ShowError(kMsgAuditFailed);
  }
}

void TfrmBaseBillForm::NewCommand() {
  FIfsave = false;
  NewBill();
  btnAdd->setEnabled(false);
  btnSave->setEnabled(true);
  // The audit button comes back in the state FisSh was left in by the last save or audit.
  btnSH->setEnabled(FisSh);
  strGrid->setEnabled(true);
}

void TfrmBaseBillForm::PrintBill() {
  // The print kind comes from the bill kind's code prefix; a prefix with no print kind prints
  // nothing.
  const auto type = printing::printKindOfBillCode(
      QString::fromLatin1(bills::billKindInfo(billKind()).prefix));
  if (type) printing::PrintBillOfForm(dm(), *type, edtCode->text(), this);
}

void TfrmBaseBillForm::PrintCommand() {
  emit printRequested();
  PrintBill();
}

void TfrmBaseBillForm::DeleteLineCommand() {
  // ifDel is set before the question, even when it is declined; closeEvent then saves without
  // asking.
  ifDel = true;
  if (!AskYesNo(kMsgAskDeleteLine)) return;
  const int line = strGrid->currentLine();
  // Line numbers below 1 are never removed.
  if (line <= 0) return;
  DeleteDetailInfo(billKind(), edtCode->text().trimmed(), line);
  afterLinesChanged();
}

bool TfrmBaseBillForm::DeleteDetailInfo(bills::BillKind, const QString&, int line) {
  // The line leaves the screen at once; a stored line leaves the account
  // set with the save of the bill, in its transaction (SaveEditedBill), so
  // that a failed save never leaves the stored totals without their line.
  try {
    // Only the grid changes here; the stored line goes with the next save.
    strGrid->removeLine(line);
    return true;
  } catch (const std::exception& e) {
    ShowError(errorText(e, QStringLiteral("删除失败：")));
    return false;
  }
}

void TfrmBaseBillForm::logRemovedLines(const QString& billCode, const std::vector<int>& removed) {
  // One log entry for each removed line number.
  for (int sh : removed)
    dm_.WriteLog(QStringLiteral("删除了单据编码为【") + billCode +
                 QStringLiteral("】关联的明细表序号为【") + QString::number(sh) +
                 QStringLiteral("】的数据"));
}

void TfrmBaseBillForm::ClearGridCommand() {
  if (!AskYesNo(kMsgAskClearGrid)) return;
  strGrid->clearLines();
  afterLinesChanged();
}

void TfrmBaseBillForm::CopyGridCommand() {
  QGuiApplication::clipboard()->setText(strGrid->clipboardText());
}

void TfrmBaseBillForm::AddLineCommand() { strGrid->appendLine(); }

void TfrmBaseBillForm::ColumnSettingsCommand() {
  strGrid->commitOpenEditor();
  TfrmstrGridColSet dialog(this);
  dialog.ShowME(strGrid);
}

void TfrmBaseBillForm::ChooseHandler() {
  // The handler cannot be changed while viewing; a cancelled choice leaves edtEmp unchanged.
  if (FOpt == optView) return;
  if (std::optional<EmployeeChoice> e = TfrmSelectEmp::pick(dm_, this))
    edtEmp->setValue(QString(), e->name.trimmed());
}

// ---- size file ----

void TfrmBaseBillForm::SaveFormInfo() {
  ui::SaveFormInfo(dm_.AppDir(), objectName(), this, strGrid);
}

void TfrmBaseBillForm::GetFormInfo() { ui::GetFormInfo(dm_.AppDir(), objectName(), this, strGrid); }

// ---- showing and closing ----

void TfrmBaseBillForm::showEvent(QShowEvent* event) {
  TfrmBase::showEvent(event);
  // The following set-up runs on the first show only: the size file, the goods button at cell
  // (1,1), and the line actions for edit and view.
  if (shownOnce_) return;
  shownOnce_ = true;
  GetFormInfo();
  if (FOpt != optView) strGrid->placeGoodsButton(1, 1);
  if (FOpt == optEdit) actClearGrid->setEnabled(false);
  if (FOpt == optView) {
    actAddLine->setEnabled(false);
    actDeleteLine->setEnabled(false);
    actClearGrid->setEnabled(false);
  }
  if (!rightsModule().isEmpty()) ModuleIfTrue(dm_.rights(), rightsModule(), this);
}

void TfrmBaseBillForm::closeEvent(QCloseEvent* event) {
  // Only an edit with an unsaved change asks; after ifDel the save runs without the question.
  if (!closing_ && FOpt == optEdit && btnSave->isEnabled()) {
    if (ifDel || AskYesNo(kMsgAskSaveOnClose)) {
      SaveCommand();
      // A failed save leaves btnSave enabled, so the close is refused.
      if (btnSave->isEnabled()) {
        // The save did not go through: the window stays with the operator's
        // changes; closing again asks before leaving them.
        ifDel = false;
        event->ignore();
        return;
      }
    }
  }
  // The size file is written only on the first close that goes through.
  if (!closing_) SaveFormInfo();
  closing_ = true;
  event->accept();
}

// Reject goes through close so that closeEvent's save question also applies to it.
void TfrmBaseBillForm::reject() { close(); }

}  // namespace qm::ui
