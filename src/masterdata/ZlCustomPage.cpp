/*
 * Runs the trading-unit page on the class-tree base page. pageConfig hands the base its form,
 * tables, module, tree hint and the code and state field names. The constructor adds the columns,
 * with the two advance balances summed. The record commands open the unit dialog through
 * runRecordDialog. DelRecord checks use before and during the delete, and generateShortCodes sends
 * the shown codes to the engine and then moves to the top row.
 */
#include "masterdata/ZlCustomPage.h"

#include "masterdata/ExcelImportDialogs.h"

#include <memory>

#include "engine/data/Tdm.h"
#include "engine/masterdata/TradingUnits.h"
#include "masterdata/EditCustomDialog.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

// Serves as the import command. The refresh with an empty condition runs after the dialog whether
// or not anything was imported, so a class or search filter in force is not reapplied.
void TfrmZlCustom::PrintRecord() {
  runImportDialog(dm(), masterdata::ImportTarget::TradingUnits, this);
  runGuarded([this] { RefreshRecord(data::QueryCondition()); });
}

namespace {

const QString kNoUnit = QStringLiteral("当前没有客户资料记录。");
const QString kNoRows = QStringLiteral("当前没有记录。");
const QString kAskDelete = QStringLiteral("是否真的要删除当前选中的信息。");

TfrmClassTreeInfoPage::Config pageConfig() {
  TfrmClassTreeInfoPage::Config c;
  c.formName = QStringLiteral("frmZlCustom");
  c.caption = QStringLiteral("客户供应商资料管理");
  c.table = QStringLiteral("ZLCUSTOM");
  c.module = QStringLiteral("mmCustom");
  c.classTable = QStringLiteral("ZlCustomClass");
  c.treeHint = QStringLiteral("右键可进行类别的操作：新增、修改等");
  // The base page takes these column names; both also appear in the grid's column list below.
  c.codeField = QStringLiteral("CUSCODE");
  c.stateField = QStringLiteral("CUSSTATE");
  return c;
}

}  // namespace

TfrmZlCustom::TfrmZlCustom(const PageEnv& env) : TfrmClassTreeInfoPage(env, pageConfig()) {
  // Passing money turns on the Money format and a footer sum; only YFMONEY and YSMONEY pass true.
  const auto col = [](const char* field, const char* title, bool money = false) {
    GridColumnSpec c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    if (money) {
      c.format = data::ColumnFormat::Money;
      c.sum = true;
    }
    return c;
  };
  DBGrid->setColumns({col("CUSCODE", "编码"), col("CUSNAME", "名称"), col("CUSADDR", "联系地址"),
                      col("CUSPHONE", "联系电话"), col("CUSEMAIL", "电子邮箱"),
                      col("CUSURL", "公司网址"), col("CUSFAX", "传真号码"),
                      col("CUSNOTE", "备注说明"), col("CUSBANK", "开户行名称"),
                      col("CUSACCNO", "开户账号"), col("CUSTAXNO", "税号"), col("CUSSTATE", "状态"),
                      col("INPUTDATE", "录入时间"), col("LASTDATE", "最后修改时间"),
                      col("OPERMAN", "操作员"), col("CUSMAN", "联系人"), col("IMCODE", "拼音简码"),
                      col("YFMONEY", "预付款余额", true), col("YSMONEY", "预收款余额", true)});
}

void TfrmZlCustom::FillSearchFields() {
  for (const masterdata::SearchField& f : masterdata::tradingUnitSearchFields())
    addSearchField({f.column, f.caption});
}

void TfrmZlCustom::RefreshRecord(const data::QueryCondition& AWhere) {
  BusyScope busy;
  DBGrid->open(dm(), QStringLiteral("fdZlCustom"), AWhere);
}

void TfrmZlCustom::AddRecord() {
  runRecordDialog<TfrmEditCustom>(
      [this] { return std::make_unique<TfrmEditCustom>(dm(), this, DBGrid); },
      [](TfrmEditCustom& d) { return d.AddRecord(); });
}

void TfrmZlCustom::EditRecord() {
  if (!hasRows() || !DBGrid->hasCurrentRow()) {
    ShowWarning(kNoUnit);
    return;
  }
  // The code is read once before the dialog is built, so the dialog edits the row that was current
  // at the click even if the grid moves later.
  const QString code = currentCode();
  runRecordDialog<TfrmEditCustom>(
      [this] { return std::make_unique<TfrmEditCustom>(dm(), this, DBGrid); },
      [code](TfrmEditCustom& d) { return d.EditRecord(code); });
}

void TfrmZlCustom::DelRecord() {
  if (!hasRows() || !DBGrid->hasCurrentRow()) {
    ShowWarning(kNoRows);
    return;
  }
  const QString code = currentCode();
  // A failure in the use test or the delete shows the error and skips the reload. So does a
  // cancelled question.
  try {
    if (masterdata::isTradingUnitInUse(dm(), code)) {
      ShowWarning(masterdata::kTradingUnitInUse);
      return;
    }
    if (!AskYesNo(kAskDelete)) return;
    // Tested again with the delete: a bill may have been saved meanwhile.
    if (masterdata::deleteTradingUnit(dm(), code) == masterdata::DeleteOutcome::InUse) {
      ShowWarning(masterdata::kTradingUnitInUse);
      return;
    }
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("删除失败。错误信息：") + errorText(e));
    return;
  }
  runGuarded([this] { DBGrid->reload(); });
}

void TfrmZlCustom::generateShortCodes() {
  if (!hasRows()) {
    ShowWarning(QStringLiteral("当前没有往来单位记录。"));
    return;
  }
  try {
    // The engine gets the codes of the rows the list shows; any error is reported as info, not as
    // an error, and nothing else happens.
    masterdata::generateTradingUnitShortCodes(dm(), shownCodes());
  } catch (const std::exception& e) {
    ShowInfo(QStringLiteral("错误:") + errorText(e));
    return;
  }
  ShowInfo(QStringLiteral("生成拼音简码成功。刷新后可看到效果"));
  // The grid is not reloaded here, hence the message to refresh. The current row moves to the
  // source row behind the top view row while rows remain.
  if (hasRows()) DBGrid->setCurrentSourceRow(DBGrid->sourceRowAt(0));
}

}  // namespace qm::ui
