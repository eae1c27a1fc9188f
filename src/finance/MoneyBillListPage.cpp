/*
 * Lists the receipts or payments of SKFKBILL for one kind, with a header grid and the current
 * bill's settled lines below it. Each command reads the current row's BILLCODE and ISSH. Edit,
 * view and add each open a TfrmMoneyBillForm that is destroyed before the list continues. Delete,
 * audit and undoing the audit are single engine calls. Afterwards reloadAt reloads the list,
 * selects the row with the given code again and reloads its detail.
 */
#include "finance/MoneyBillListPage.h"

#include <QLineEdit>
#include <QToolButton>

#include "bills/BaseBillForm.h"
#include "engine/data/Tdm.h"
#include "engine/finance/MoneyBillService.h"
#include "engine/finance/MoneyLookups.h"
#include "finance/MoneyBillForm.h"
#include "printing/BillReport.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

using finance::MoneyBillKind;

namespace {

const QString kMsgNoRecordHere = QStringLiteral("当前没有记录。");
const QString kMsgNoBill = QStringLiteral("当前没有单据。");

GridColumnSpec col(const QString& field, const QString& title, bool sum = false) {
  return GridColumnSpec{field, title, sum};
}

}  // namespace

// The kind chooses the page name (frmSXSK or frmJHFK), captions and module; both kinds read the
// one table SKFKBILL, with BILLMONEY and GETEDMONEY in money format.
TfrmMoneyBillList::TfrmMoneyBillList(const PageEnv& env, MoneyBillKind kind, QWidget* parent)
    : TfrmBaseDataLeftManager(
          env, kind == MoneyBillKind::SK ? QStringLiteral("frmSXSK") : QStringLiteral("frmJHFK"),
          parent),
      kind_(kind) {
  const finance::MoneyBillKindInfo& info = finance::moneyBillKindInfo(kind);
  setWindowTitle(captionOf("销售收款单管理", "采购付款单管理"));
  setModuleName(QString::fromLatin1(info.module));
  setTableName(QStringLiteral("SKFKBILL"));
  setFieldInfoFilter({QStringLiteral("SKFKBILL"), QString(), {}});
  DBGridMain->setColumns(
      {col("BILLCODE", "单据编码"), col("DDATE", "业务日期"), col("BILLMAN", "经手人"),
       col("CUSCODE", captionOf("客户编码", "供应商编码")),
       col("CUSNAME", captionOf("客户名称", "供应商名称")), col("BILLNOTE", "摘要说明"),
       col("BILLMONEY", captionOf("收款金额", "付款金额"), true), col("OPERMAN", "操作员"),
       col("ISSH", "审核状态"), col("SHMAN", "审核人"), col("INPUTDATE", "录入时间"),
       col("LASTDATE", "最后修改时间"), col("BANKCODE", "帐户编码"), col("BANKNAME", "帐户名称"),
       col("YSYF", captionOf("是否预收款余额结算", "是否使用预付款结算")),
       col("MYBILLCODE", captionOf("自定义单号", "自定义编码"))});
  DBGridMain->setColumnFormat(QStringLiteral("BILLMONEY"), data::ColumnFormat::Money);
  DBGridDetail->setColumns(
      {col("SH", "序号"), col("BUSBILLCODE", captionOf("业务单据编码", "业务单号")),
       col("BILLTYPE", "单据类型"), col("GETEDMONEY", captionOf("本次收款", "本次付款"), true),
       col("GETNOTE", captionOf("备注说明", "摘要说明"))});
  DBGridDetail->setColumnFormat(QStringLiteral("GETEDMONEY"), data::ColumnFormat::Money);
}

QString TfrmMoneyBillList::captionOf(const char* receipt, const char* payment) const {
  return QString::fromUtf8(kind_ == MoneyBillKind::SK ? receipt : payment);
}

QString TfrmMoneyBillList::currentCode() const {
  return DBGridMain->currentText(QStringLiteral("BILLCODE"));
}

// The audit flag of the current row, which edit and delete check before anything else.
bool TfrmMoneyBillList::currentAudited() const {
  return DBGridMain->boolean(DBGridMain->currentSourceRow(), QStringLiteral("ISSH"));
}

void TfrmMoneyBillList::FillComboBoxField() {
  const std::pair<const char*, QString> fields[] = {
      {"BillCode", QStringLiteral("单据编号")},
      {"BILLMan", QStringLiteral("经手人")},
      {"CusName", captionOf("客户名称", "供应商名称")},
      {"CusCode", captionOf("客户编码", "供应商编码")},
      {"MyBillCode", QStringLiteral("自定义单号")},
      {"BillNote", QStringLiteral("摘要说明")},
      {"BANKCODE", QStringLiteral("帐户编码")},
      {"BANKNAME", QStringLiteral("帐户名称")}};
  // Each entry pairs a column name as the search uses it with its caption.
  for (const auto& [en, ch] : fields) addSearchField({QString::fromLatin1(en), ch});
}

// All the search arguments are ignored; the condition is built from the kind and the page's
// FSearchObj, and opened under fdSXSK or fdJHFK.
void TfrmMoneyBillList::SearchRecord(const QString&, const QString&, const QString&, const QString&,
                                     bool, TBillState) {
  DBGridMain->open(dm(),
                   kind_ == MoneyBillKind::SK ? QStringLiteral("fdSXSK") : QStringLiteral("fdJHFK"),
                   finance::moneyBillListCondition(kind_, billSearchOf(FSearchObj)));
}

void TfrmMoneyBillList::LoadDetail() {
  // With no rows or a blank code, the detail grid is closed rather than left showing another
  // bill's lines.
  const QString code = DBGridMain->isEmpty() ? QString() : currentCode();
  if (code.isEmpty()) {
    DBGridDetail->close();
    return;
  }
  try {
    DBGridDetail->open(dm(), finance::moneyBillLinesQuery(code));
  } catch (const std::exception& e) {
    ShowError(errorText(e));
  }
}

// Every row is fetched after the reload so that a row deep in the list can be found; an empty
// code, after a delete or an unsaved new bill, skips both the search and the detail reload here.
void TfrmMoneyBillList::reloadAt(const QString& billCode) {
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

void TfrmMoneyBillList::AddRecord() {
  QString saved;
  {
    // The form lives inside this block so it is destroyed before the list reloads; its code is
    // kept only when FIfsave is set.
    TfrmMoneyBillForm form(dm(), kind_, this);
    form.AddRecord();
    if (form.FIfsave) saved = form.edtCode->text().trimmed();
  }
  reloadAt(saved);
}

void TfrmMoneyBillList::EditRecord() {
  if (DBGridMain->isEmpty()) {
    ShowWarning(kMsgNoRecordHere);
    return;
  }
  // The audit check uses the list row as loaded, not a fresh read of the bill.
  if (currentAudited()) {
    ShowWarning(bills::kMsgEditAudited);
    return;
  }
  const QString code = currentCode();
  if (code.isEmpty()) {
    ShowWarning(QStringLiteral("请选择一张单据后点修改。"));
    return;
  }
  try {
    TfrmMoneyBillForm form(dm(), kind_, this);
    form.EditRecord(code);
  } catch (const std::exception& e) {
    ShowError(errorText(e, QStringLiteral("打开窗体失败。")));
  }
  // The list reloads on the code even when opening the form failed.
  reloadAt(code);
}

void TfrmMoneyBillList::ViewRecord() {
  if (DBGridMain->isEmpty()) {
    ShowWarning(kMsgNoRecordHere);
    return;
  }
  const QString code = currentCode();
  if (code.isEmpty()) {
    ShowWarning(QStringLiteral("请选择一张单后点查看。"));
    return;
  }
  try {
    TfrmMoneyBillForm form(dm(), kind_, this);
    form.ViewRecord(code);
  } catch (const std::exception& e) {
    ShowError(errorText(e, QStringLiteral("打开窗体失败。")));
  }
}

void TfrmMoneyBillList::DelRecord() {
  if (DBGridMain->isEmpty()) {
    ShowWarning(kMsgNoRecordHere);
    return;
  }
  if (currentAudited()) {
    ShowWarning(bills::kMsgDeleteAudited);
    return;
  }
  if (!AskYesNo(QStringLiteral("是否要删除当前选中的单据？"))) return;
  try {
    // The code is read at the moment of deletion; afterwards the list reloads with no row sought.
    finance::DeleteMoneyBill(dm().accountSet(), kind_, currentCode());
  } catch (const std::exception& e) {
    ShowError(errorText(e, QStringLiteral("单据删除失败。错误信息：")));
    return;
  }
  reloadAt({});
}

void TfrmMoneyBillList::PrintRecord() {
  // An empty list passes false and an empty code to the print.
  printing::PrintBillOfList(
      dm(), kind_ == MoneyBillKind::SK ? printing::TBillType::btSXSK : printing::TBillType::btJHFK,
      !DBGridMain->isEmpty(), DBGridMain->isEmpty() ? QString() : currentCode(), this);
}

void TfrmMoneyBillList::ConfirRecord() {
  if (DBGridMain->isEmpty()) {
    ShowInfo(kMsgNoBill);
    return;
  }
  const QString code = currentCode();
  try {
    const bills::AuditResult r = finance::AuditMoneyBill(dm().accountSet(), kind_, code);
    // A refused audit shows the engine's message and still reloads, so the row shows the stored
    // state; an exception shows an error without reloading.
    if (!r.ok()) {
      ShowWarning(r.message);
      reloadAt(code);
      return;
    }
  } catch (const std::exception& e) {
    ShowError(errorText(e, QStringLiteral("单据审核失败。")));
    return;
  }
  reloadAt(code);
  ShowInfo(QStringLiteral("审核成功"));
}

void TfrmMoneyBillList::CancelRecord() {
  if (DBGridMain->isEmpty()) {
    ShowInfo(kMsgNoBill);
    return;
  }
  const QString code = currentCode();
  try {
    // Undoing the audit follows the same steps as ConfirRecord.
    const bills::AuditResult r = finance::UnauditMoneyBill(dm().accountSet(), kind_, code);
    if (!r.ok()) {
      ShowWarning(r.message);
      reloadAt(code);
      return;
    }
  } catch (const std::exception& e) {
    ShowError(errorText(e, QStringLiteral("单据去审失败。")));
    return;
  }
  reloadAt(code);
  ShowInfo(QStringLiteral("去审成功。"));
}

}  // namespace qm::ui
