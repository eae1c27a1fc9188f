#include "bills/SalesListPage.h"

#include <QLineEdit>
#include <QToolButton>

#include "ui/ErrorText.h"
#include "ui/Messages.h"
#include "engine/bills/BillFormSupport.h"
#include "engine/bills/BillService.h"
#include "bills/SXCHBill.h"
#include "engine/data/Tdm.h"

namespace qm::ui {

namespace {

bills::BillContext contextOf(data::Tdm& dm) {
  bills::BillContext ctx;
  ctx.operatorName = dm.CurUserName();
  ctx.formats = bills::NumberFormats::fromSettings(dm.settings());
  return ctx;
}

}  // namespace

TfrmSXCH::TfrmSXCH(const PageEnv& env, QWidget* parent)
    : TfrmBaseDataLeftManager(env, QStringLiteral("frmSXCH"), parent) {
  setWindowTitle(QStringLiteral("销售送货单管理"));
  setModuleName(QStringLiteral("mmSXCH"));
  setTableName(QStringLiteral("BUSBILL"));
  setFieldInfoFilter({QStringLiteral("BUSBILL"), QStringLiteral("SXCH"), {}});
  setDetailFieldInfoFilter({QStringLiteral("ZLSPINFO"), {}, {}});
  addSettledOptions();
  const auto col = [](const char* field, const char* title, bool sum = false) {
    return GridColumnSpec{QString::fromLatin1(field), QString::fromUtf8(title), sum};
  };
  DBGridMain->setColumns({col("BILLCODE", "单据编号"),      col("DDATE", "业务日期"),
                          col("BILLMAN", "经手人"),         col("CUSCODE", "客户编码"),
                          col("CUSNAME", "客户名称"),       col("CUSADDR", "联系地址"),
                          col("CUSPHONE", "联系电话"),      col("CUSMAN", "联系人"),
                          col("DBILLCODE", "订单号"),       col("BILLMONEY", "单据金额", true),
                          col("BILLQTY", "单据数量", true), col("YHMONEY", "优惠金额", true),
                          col("YSMONEY", "应收金额", true), col("GETEDMONEY", "已收金额", true),
                          col("BILLNOTE", "摘要说明"),      col("ISSH", "审核状态"),
                          col("ISPRINT", "打印状态"),       col("OPERMAN", "操作员"),
                          col("INPUTDATE", "录入时间"),     col("LASTDATE", "最后修改时间"),
                          col("FPCODE", "发票编码"),        col("SHMAN", "审核人"),
                          col("MONEYTYPE", "结算方式"),     col("SHTYPE", "送货方式"),
                          col("WLMONEY", "运输费用", true), col("BILLTYPE", "单据类型"),
                          col("ISOVER", "结算状态"),        col("MYBILLCODE", "自定义单号"),
                          col("CARNO", "送货车号"),         col("CKNAME", "发货仓库"),
                          col("NOGET", "未收金额", true)});
  DBGridDetail->setColumns(
      {col("SPCODE", "商品编码"), col("SPNAME", "商品名称"), col("SPKG", "规格型号"),
       col("SPDW", "计量单位"), col("SPPINPAI", "品牌名称"), col("SPCOLOR", "颜色"),
       col("SPSN", "条形码"), col("SPQTY", "数量", true), col("SPPRICE", "单价"), col("JK", "折扣"),
       col("JKPRICE", "折后价"), col("SPMONEY", "金额", true), col("SPNOTE", "备注说明")});
  DBGridDetail->setColumnFormat(QStringLiteral("JK"), data::ColumnFormat::Count);
  // Printing comes with the report templates.
  btnPrint->setEnabled(false);
}

QString TfrmSXCH::currentCode() const {
  return DBGridMain->currentText(QStringLiteral("BILLCODE"));
}

void TfrmSXCH::FillComboBoxField() {
  const std::pair<const char*, const char*> fields[] = {
      {"CKNAME", "仓库名称"},       {"BillCode", "单据编号"}, {"BILLMan", "经手人"},
      {"CusName", "客户名称"},      {"CusCode", "客户编码"},  {"CusMan", "联系人"},
      {"CusPhone", "联系电话"},     {"CusAddr", "联系地址"},  {"DBillCode", "订单号"},
      {"MyBillCode", "自定义单号"}, {"SHTYPE", "送货方式"},   {"CarNo", "送货车号"},
      {"BillNote", "摘要说明"},     {"MoneyType", "结算方式"}};
  for (const auto& [en, ch] : fields)
    addSearchField({QString::fromLatin1(en), QString::fromUtf8(ch)});
}

void TfrmSXCH::SearchRecord(const QString&, const QString&, const QString&, const QString&, bool,
                            TBillState) {
  data::QueryCondition head(QStringLiteral(" WHERE BILLTYPE=:kind AND "));
  head.bind(QStringLiteral("kind"), QStringLiteral("XS"));
  DBGridMain->open(dm(), QStringLiteral("fdSXCH1"),
                   billSearchCondition(head, FSearchObj, settledFilter()));
}

void TfrmSXCH::LoadDetail() {
  const QString code = DBGridMain->isEmpty() ? QString() : currentCode();
  if (code.isEmpty()) {
    DBGridDetail->close();
    return;
  }
  try {
    DBGridDetail->open(dm(), bills::billLinesQuery(bills::BillKind::XS, code));
  } catch (const std::exception& e) {
    ShowError(errorText(e));
  }
}

void TfrmSXCH::reloadAt(const QString& billCode) {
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

void TfrmSXCH::AddRecord() {
  QString saved;
  {
    TfrmSXCHBill form(dm(), this);
    form.AddRecord();
    if (form.FIfsave) saved = form.edtCode->text().trimmed();
  }
  reloadAt(saved);
}

void TfrmSXCH::EditRecord() {
  if (DBGridMain->isEmpty()) {
    ShowWarning(kMsgNoRecord);
    return;
  }
  if (DBGridMain->boolean(DBGridMain->currentSourceRow(), QStringLiteral("ISSH"))) {
    ShowWarning(bills::kMsgEditAudited);
    return;
  }
  const QString code = currentCode();
  if (code.isEmpty()) {
    ShowWarning(kMsgChooseBillToEdit);
    return;
  }
  {
    TfrmSXCHBill form(dm(), this);
    form.EditRecord(code);
  }
  reloadAt(code);
}

void TfrmSXCH::ViewRecord() {
  if (DBGridMain->isEmpty()) {
    ShowWarning(kMsgNoRecord);
    return;
  }
  const QString code = currentCode();
  if (code.isEmpty()) {
    ShowWarning(kMsgChooseBillToView);
    return;
  }
  TfrmSXCHBill form(dm(), this);
  form.ViewRecord(code);
}

void TfrmSXCH::DelRecord() {
  if (DBGridMain->isEmpty()) {
    ShowWarning(kMsgNoRecord);
    return;
  }
  if (DBGridMain->boolean(DBGridMain->currentSourceRow(), QStringLiteral("ISSH"))) {
    ShowWarning(bills::kMsgDeleteAudited);
    return;
  }
  if (!AskYesNo(kMsgAskDeleteBill)) return;
  try {
    bills::DeleteBill(dm().fdCon(), bills::BillKind::XS, currentCode());
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("单据删除失败。错误信息：") + errorText(e));
    return;
  }
  reloadAt({});
}

void TfrmSXCH::ConfirRecord() {
  if (DBGridMain->isEmpty()) {
    ShowInfo(kMsgNoSalesBill);
    return;
  }
  const QString code = currentCode();
  try {
    const bills::AuditResult r =
        bills::AuditBill(dm().fdCon(), bills::BillKind::XS, code, contextOf(dm()));
    if (!r.ok()) {
      ShowWarning(r.message);
      reloadAt(code);
      return;
    }
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("单据审核失败。") + errorText(e));
    return;
  }
  reloadAt(code);
  ShowInfo(QStringLiteral("审核成功"));
}

void TfrmSXCH::CancelRecord() {
  if (DBGridMain->isEmpty()) {
    ShowInfo(kMsgNoSalesBill);
    return;
  }
  const QString code = currentCode();
  try {
    const bills::AuditResult r =
        bills::UnauditBill(dm().fdCon(), bills::BillKind::XS, code, contextOf(dm()));
    if (!r.ok()) {
      ShowWarning(r.message);
      reloadAt(code);
      return;
    }
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("单据去审失败。") + errorText(e));
    return;
  }
  reloadAt(code);
  ShowInfo(QStringLiteral("去审成功。"));
}

}  // namespace qm::ui
