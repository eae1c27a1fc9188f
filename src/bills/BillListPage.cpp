/*
 * The list page of one bill kind, set up entirely from its BillListDef: the constructor copies
 * caption, module, field-info tables and the visible columns into the main and detail grids. The
 * commands share one shape. They first check for an empty grid or an audited row. Then they either
 * call the engine (DeleteBill, AuditBill, UnauditBill) or open the kind's bill form through
 * openForm. They end in reloadAt, which reloads and puts the cursor back on the bill and its
 * lines. SearchRecord fills the main grid from the search state and LoadDetail fills the detail
 * grid with the current bill's lines.
 */
#include "bills/BillListPage.h"

#include <QLineEdit>
#include <QToolButton>

#include "bills/BaseBillForm.h"
#include "engine/bills/BillFormSupport.h"
#include "engine/bills/BillSearch.h"
#include "engine/bills/BillService.h"
#include "engine/data/Tdm.h"
#include "printing/BillReport.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

// Hidden columns are dropped here, so the grids never hold them; the rest keep their order, title
// and sum flag.
std::vector<GridColumnSpec> specsOf(const std::vector<bills::BillListColumn>& columns) {
  std::vector<GridColumnSpec> specs;
  for (const bills::BillListColumn& c : columns)
    if (!c.hidden) specs.emplace_back(c.field, c.title, c.sum);
  return specs;
}

}  // namespace

TfrmBillList::TfrmBillList(const PageEnv& env, const bills::BillListDef& def,
                           BillFormFactory makeForm, QWidget* parent)
    : TfrmBaseDataLeftManager(env, def.formName, parent),
      def_(def),
      makeForm_(std::move(makeForm)) {
  setWindowTitle(def_.caption);
  setModuleName(def_.module);
  setTableName(def_.fieldInfoTable);
  setFieldInfoFilter({def_.fieldInfoTable, def_.fieldInfoFlag, {}});
  setDetailFieldInfoFilter({def_.detailFieldInfoTable, {}, {}});
  if (def_.settledOptions) addSettledOptions();
  DBGridMain->setColumns(specsOf(def_.mainColumns));
  DBGridDetail->setColumns(specsOf(def_.detailColumns));
  for (const bills::BillListColumn& c : def_.detailColumns)
    if (c.field == QLatin1String("JK"))  // a discount factor, shown as a quantity
      DBGridDetail->setColumnFormat(c.field, data::ColumnFormat::Count);
  // Only the form commands are disabled; delete, audit and unaudit call the engine directly and
  // stay usable without a form.
  if (!makeForm_ || !def_.hasBillForm)
    for (QToolButton* b : {btnAdd, btnMod, btnView}) b->setEnabled(false);
}

void TfrmBillList::PrintRecord() {
  const auto type = printing::printKindFromName(def_.printKind);
  if (!type) return;
  // With an empty list the print call gets false and a blank bill code instead of the current
  // code.
  printing::PrintBillOfList(dm(), *type, !DBGridMain->isEmpty(),
                            DBGridMain->isEmpty() ? QString() : currentCode(), this);
}

void TfrmBillList::RefreshRecord() {
  FSearchObj = TSearchObj::currentMonth();
  pnlSearch->setPeriod(FSearchObj.beginDate(), FSearchObj.endDate());
  pnlSearch->setBillState(FSearchObj.FBs);
  reload();
}

data::AccountSetHandle TfrmBillList::accountSet() const { return dm().accountSet(); }

QString TfrmBillList::currentCode() const {
  return DBGridMain->currentText(QStringLiteral("BILLCODE"));
}

void TfrmBillList::FillComboBoxField() {
  for (const bills::BillSearchField& f : def_.searchFields) addSearchField({f.field, f.caption});
}

// The parameters are not read: the condition comes from FSearchObj and settledFilter(), and the
// engine binds every value.
void TfrmBillList::SearchRecord(const QString&, const QString&, const QString&, const QString&,
                                bool, TBillState) {
  DBGridMain->open(dm(), def_.query,
                   bills::billListCondition(def_.kind, billSearchOf(FSearchObj, settledFilter())));
}

// A blank code or an empty list closes the detail grid instead of running a query; a failing query
// is shown as an error.
void TfrmBillList::LoadDetail() {
  const QString code = DBGridMain->isEmpty() ? QString() : currentCode();
  if (code.isEmpty()) {
    DBGridDetail->close();
    return;
  }
  try {
    DBGridDetail->open(dm(), bills::billLinesQuery(def_.kind, code));
  } catch (const std::exception& e) {
    ShowError(errorText(e));
  }
}

// fetchAll() is needed so the scan below sees every row, not only the rows loaded so far; the
// first row with the code becomes current. An empty code returns right after the reload, without
// LoadDetail.
void TfrmBillList::reloadAt(const QString& billCode) {
  reload();
  if (billCode.isEmpty()) return;
  DBGridMain->fetchAll();
  for (int row = 0; row < DBGridMain->loadedRows(); ++row)
    if (DBGridMain->text(row, QStringLiteral("BILLCODE")) == billCode) {
      DBGridMain->setCurrentSourceRow(row);
      break;
    }
  LoadDetail();
}

bool TfrmBillList::openForm(const std::function<void(TfrmBaseBillForm&)>& open) {
  // A form that cannot be made or opened says so with the list's prefix.
  try {
    // The form is owned here and destroyed when openForm returns, so `open` must finish all work
    // with it before returning.
    std::unique_ptr<TfrmBaseBillForm> form = makeForm_(dm(), this);
    open(*form);
    return true;
  } catch (const std::exception& e) {
    ShowError(errorText(e, bills::kMsgListOpenFormFailed));
    return false;
  }
}

void TfrmBillList::AddRecord() {
  // Stays empty unless the form saved, so an unsaved or failed add just reloads the list.
  QString saved;
  openForm([&](TfrmBaseBillForm& form) {
    form.AddRecord();
    if (form.FIfsave) saved = form.edtCode->text().trimmed();
  });
  reloadAt(saved);
}

void TfrmBillList::EditRecord() {
  if (DBGridMain->isEmpty()) {
    ShowWarning(bills::kMsgListNoRecord);
    return;
  }
  // The audited flag of the current row is checked before the form is made, so no form opens for
  // an audited bill.
  if (DBGridMain->boolean(DBGridMain->currentSourceRow(), QStringLiteral("ISSH"))) {
    ShowWarning(bills::kMsgEditAudited);
    return;
  }
  const QString code = currentCode();
  if (code.isEmpty()) {
    ShowWarning(bills::kMsgListChooseToEdit);
    return;
  }
  openForm([&](TfrmBaseBillForm& form) { form.EditRecord(code); });
  // Runs even when the form could not be opened, so the list always reflects the database
  // afterwards.
  reloadAt(code);
}

void TfrmBillList::ViewRecord() {
  if (DBGridMain->isEmpty()) {
    ShowWarning(bills::kMsgListNoRecord);
    return;
  }
  const QString code = currentCode();
  if (code.isEmpty()) {
    ShowWarning(def_.viewBlankText);
    return;
  }
  openForm([&](TfrmBaseBillForm& form) { form.ViewRecord(code); });
}

void TfrmBillList::DelRecord() {
  if (DBGridMain->isEmpty()) {
    ShowWarning(bills::kMsgListNoRecord);
    return;
  }
  if (DBGridMain->boolean(DBGridMain->currentSourceRow(), QStringLiteral("ISSH"))) {
    ShowWarning(bills::kMsgDeleteAudited);
    return;
  }
  if (!AskYesNo(bills::kMsgListAskDelete)) return;
  try {
    bills::DeleteBill(accountSet(), def_.kind, currentCode());
  } catch (const std::exception& e) {
    ShowError(errorText(e, bills::kMsgListDeleteFailed));
    return;
  }
  // The bill no longer exists, so there is no row to return to.
  reloadAt({});
}

void TfrmBillList::ConfirRecord() {
  if (DBGridMain->isEmpty()) {
    ShowInfo(def_.noRowText);
    return;
  }
  const QString code = currentCode();
  try {
    const bills::AuditResult r = bills::AuditBill(accountSet(), def_.kind, code);
    // A refusal from the engine still reloads, so the row shows the state the engine left; only an
    // exception skips the reload.
    if (!r.ok()) {
      ShowWarning(r.message);
      reloadAt(code);
      return;
    }
  } catch (const std::exception& e) {
    ShowError(errorText(e, bills::kMsgListAuditFailed));
    return;
  }
  reloadAt(code);
  ShowInfo(bills::kMsgListAuditDone);
}

void TfrmBillList::CancelRecord() {
  if (DBGridMain->isEmpty()) {
    ShowInfo(def_.noRowText);
    return;
  }
  const QString code = currentCode();
  try {
    const bills::AuditResult r = bills::UnauditBill(accountSet(), def_.kind, code);
    if (!r.ok()) {
      ShowWarning(r.message);
      reloadAt(code);
      return;
    }
  } catch (const std::exception& e) {
    ShowError(errorText(e, bills::kMsgListUnauditFailed));
    return;
  }
  reloadAt(code);
  ShowInfo(bills::kMsgListUnauditDone);
}

}  // namespace qm::ui
