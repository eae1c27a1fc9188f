/*
 * List page for settlement accounts: a grid over ZLBANK with two summed money columns, plus add,
 * edit, view and delete actions. The add, edit and view actions go through runDialog. It builds
 * the edit dialog, runs the chosen mode and, when anything was saved, reloads the grid and moves
 * to the last saved code. Deleting first checks whether a money document names the account, then
 * asks the operator, then lets the engine delete the account and report any refusal.
 */
#include "masterdata/ZlBankPage.h"

#include <QToolButton>

#include "engine/data/Tdm.h"
#include "engine/masterdata/Banks.h"
#include "engine/masterdata/CodeCascade.h"
#include "masterdata/EditBankDialog.h"
#include "masterdata/MasterDialogSupport.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

const QString kAskDelete = QStringLiteral("是否真的要删除该结算帐户资料。");
const QString kCode = QStringLiteral("BANKCODE");

// The warning for an account named by a money document.
QString inUseMessage(const masterdata::CodeColumn& use) {
  const QString table = QLatin1String(use.table);
  if (table.compare(QLatin1String("YSYFMONEY"), Qt::CaseInsensitive) == 0)
    return masterdata::kBankUsedByPrepayment;
  if (table.compare(QLatin1String("SZBILL"), Qt::CaseInsensitive) == 0)
    return masterdata::kBankUsedByIncomeExpense;
  return masterdata::kBankUsedByReceipt;
}

}  // namespace

TfrmZlBank::TfrmZlBank(const PageEnv& env)
    : TfrmBaseBaseInfoNotLeftManager(env, QStringLiteral("frmZlBank")) {
  setWindowTitle(QStringLiteral("结算帐户管理"));
  setTableName(QStringLiteral("ZLBANK"));
  setModuleName(QStringLiteral("mmZlBank"));
  data::FieldCaptionFilter captions;
  captions.tableName = QStringLiteral("ZLBANK");
  setFieldInfoFilter(captions);
  btnClass->hide();

  // Summed columns also get the money format; the others keep the grid's default.
  const auto col = [](const char* field, const char* title, bool sum = false) {
    GridColumnSpec c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    c.sum = sum;
    if (sum) c.format = data::ColumnFormat::Money;
    return c;
  };
  DBGrid->setColumns({col("BANKCODE", "帐户编码"), col("BANKNAME", "帐户名称"),
                      col("BANKSTATE", "使用状态"), col("INITMONEY", "期初金额", true),
                      col("BANKNOTE", "摘要说明"), col("OPERMAN", "操作员"),
                      col("BANKMONEY", "当前余额", true), col("INPUTDATE", "录入时间"),
                      col("LASTDATE", "最后修改时间")});
}

void TfrmZlBank::RefreshRecord(const data::QueryCondition& AWhere) {
  BusyScope busy;
  DBGrid->open(dm(), QStringLiteral("fdZlBank"), AWhere);
}

bool TfrmZlBank::hasRows() const { return DBGrid->isOpen() && !DBGrid->isEmpty(); }

QString TfrmZlBank::currentCode() const { return DBGrid->currentText(kCode); }

// fetchAll comes first so that rows not yet loaded are counted. Each view row is mapped to its
// source row, so the codes follow the order the grid shows.
QStringList TfrmZlBank::shownCodes() {
  DBGrid->fetchAll();
  QStringList codes;
  const int rows = DBGrid->model() ? DBGrid->model()->rowCount() : 0;
  for (int v = 0; v < rows; ++v) codes << DBGrid->text(DBGrid->sourceRowAt(v), kCode);
  return codes;
}

void TfrmZlBank::runDialog(int (*run)(TfrmEditBank&, const QString&), const QString& code) {
  int result = QDialog::Rejected;
  int saved = 0;
  QString last;
  // Building or running the dialog can throw. The error is shown and the action ends without a
  // reload.
  try {
    TfrmEditBank dialog(dm(), this, DBGrid);
    emit dialogOpened(&dialog);
    result = run(dialog, code);
    saved = dialog.savedRecords();
    last = dialog.lastCode();
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("打开窗体失败。") + errorText(e));
    return;
  }
  // The grid reloads when the dialog was accepted or when anything was saved: two saves followed
  // by Cancel still reload. If no loaded row matches lastCode, the current row is left alone.
  if (result != QDialog::Accepted && saved == 0) return;
  // Reloaded as "刷新" would, so that the balance column is computed anew.
  runGuarded([this, last] {
    DBGrid->reload();
    for (int r = 0; r < DBGrid->loadedRows(); ++r)
      if (DBGrid->text(r, kCode) == last) {
        DBGrid->setCurrentSourceRow(r);
        break;
      }
  });
}

void TfrmZlBank::AddRecord() {
  runDialog([](TfrmEditBank& d, const QString&) { return d.AddRecord(); }, {});
}

void TfrmZlBank::EditRecord() {
  // Edit, view and delete all need an open, non-empty grid with a current row, and each gives the
  // same warning otherwise.
  if (!hasRows() || !DBGrid->hasCurrentRow()) {
    ShowWarning(masterdata::kBankNoRows);
    return;
  }
  runDialog([](TfrmEditBank& d, const QString& c) { return d.EditRecord(c); }, currentCode());
}

void TfrmZlBank::ViewRecord() {
  if (!hasRows() || !DBGrid->hasCurrentRow()) {
    ShowWarning(masterdata::kBankNoRows);
    return;
  }
  runDialog([](TfrmEditBank& d, const QString& c) { return d.ViewRecord(c); }, currentCode());
}

void TfrmZlBank::DelRecord() {
  if (!hasRows() || !DBGrid->hasCurrentRow()) {
    ShowWarning(masterdata::kBankNoRows);
    return;
  }
  const QString code = currentCode();
  try {
    // A use found here stops the delete with the message for that table before the operator is
    // asked anything.
    if (const auto use = masterdata::findUse(dm(), masterdata::CodeKind::BankAccount, code)) {
      ShowWarning(inUseMessage(*use));
      return;
    }
    if (!AskYesNo(kAskDelete)) return;
    // The delete asks again in its own transaction: a document booked
    // meanwhile still keeps the account.
    const masterdata::BankDeleteOutcome outcome = masterdata::deleteBankAccount(dm(), code);
    // An empty message means the account was deleted; any other text is the reason the engine
    // refused.
    const QString refused = masterdata::bankDeleteMessage(outcome);
    if (!refused.isEmpty()) {
      ShowWarning(refused);
      return;
    }
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("删除失败。错误信息：") + errorText(e));
    return;
  }
  // The reload runs only after a successful delete, because a refusal or an exception returns
  // earlier.
  runGuarded([this] { DBGrid->reload(); });
}

}  // namespace qm::ui
