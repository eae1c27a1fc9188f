/*
 * Lists the single-row money documents of one kind and runs their commands. The constructor builds
 * the grid columns for the kind, adds 审核 / 去审 only for audited kinds, and adds the income/expense
 * filter only for SZ. RefreshRecord reloads every document of the kind through the engine query,
 * narrowed only by that filter. 新增 and 修改 open a modal dialog from makeDialog, and emit
 * dialogOpened just before it runs. 删除, 审核 and 去审 are engine calls guarded by the page's own
 * checks. Every command that reaches its end calls reloadAt, which refreshes the grid and puts the
 * current row back on the affected code.
 */
#include "finance/MoneyDocListPage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolButton>

#include "engine/data/Tdm.h"
#include "finance/MoneyDocDialog.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

using finance::MoneyDocKind;

namespace {

// YS and YF are the opening kinds. They pick the opening column layout and the TfrmInitMoneyBill
// dialog.
bool isOpening(MoneyDocKind k) { return k == MoneyDocKind::YS || k == MoneyDocKind::YF; }

struct PageTexts {
  const char* caption;
  const char* formName;
};

// The switch names YF with no return of its own, so YF and any value outside the listed cases get
// the opening-payables caption and form name.
PageTexts pageTexts(MoneyDocKind k) {
  switch (k) {
    case MoneyDocKind::RS:
      return {"客户预收款管理", "frmYsMoney"};
    case MoneyDocKind::RF:
      return {"供应商预付款管理", "frmYfMoney"};
    case MoneyDocKind::SZ:
      return {"日常收支管理", "frmSZMoney"};
    case MoneyDocKind::YS:
      return {"期初应收款管理", "frmInitGetMoney"};
    case MoneyDocKind::YF:
      break;
  }
  return {"期初应付款管理", "frmInitPayMoney"};
}

// The field name is read as Latin-1 and the title as UTF-8. sum marks a column whose total the
// grid shows.
GridColumnSpec col(const char* field, const char* title, bool sum = false) {
  GridColumnSpec c;
  c.field = QLatin1String(field);
  c.title = QString::fromUtf8(title);
  c.sum = sum;
  return c;
}

// customer is true only for RS and YS, so RF and YF get supplier captions: RF, for example, shows
// "供应商编码" and "预付金额". There are three layouts. The opening kinds get GETEDMONEY and no audit
// columns or sums. SZ gets type and account columns and a summed amount. RS and RF get unit,
// summed amount and account columns.
std::vector<GridColumnSpec> columnsOf(MoneyDocKind k) {
  const bool customer = k == MoneyDocKind::RS || k == MoneyDocKind::YS;
  const char* code = customer ? "客户编码" : "供应商编码";
  const char* name = customer ? "客户名称" : "供应商名称";
  if (isOpening(k))
    return {col("BILLCODE", "单据编号"),
            col("DDATE", "业务日期"),
            col("BILLMAN", "经手人"),
            col("CUSCODE", code),
            col("CUSNAME", name),
            col("INPUTDATE", "录入时间"),
            col("LASTDATE", "最后修改时间"),
            col("BILLMONEY", customer ? "期初应收金额" : "期初应付款金额"),
            col("GETEDMONEY", customer ? "已收金额" : "已付金额"),
            col("OPERMAN", "操作员"),
            col("BILLNOTE", "摘要说明")};
  // These audit and operator columns are shared by SZ and the advance kinds. The opening layout
  // has already returned above and never shows them.
  const std::vector<GridColumnSpec> tail = {col("ISSH", "审核状态"), col("SHMAN", "审核人"),
                                            col("OPERMAN", "操作员"), col("INPUTDATE", "录入时间"),
                                            col("LASTDATE", "最后修改时间")};
  std::vector<GridColumnSpec> c;
  if (k == MoneyDocKind::SZ) {
    c = {col("BILLCODE", "单据编号"), col("DDATE", "业务日期"),  col("BILLMAN", "经手人"),
         col("SZTYPE", "收支类型"),   col("FEETYPE", "费用类型"), col("BANKCODE", "帐户编码"),
         col("BANKNAME", "帐户名称"), col("BILLMONEY", "收支金额", true)};
    c.insert(c.end(), tail.begin(), tail.end());
    c.push_back(col("BILLNOTE", "摘要说明"));
    return c;
  }
  c = {col("BILLCODE", "单据编号"),
       col("DDATE", "业务日期"),
       col("BILLMAN", "经手人"),
       col("CUSCODE", code),
       col("CUSNAME", name),
       col("BILLMONEY", customer ? "预收金额" : "预付金额", true),
       col("BANKCODE", "帐户编码"),
       col("BANKNAME", "帐户名称"),
       col("BILLNOTE", "摘要说明")};
  c.insert(c.end(), tail.begin(), tail.end());
  return c;
}

}  // namespace

// The form name and caption come from pageTexts. The module, the table and the field-caption
// filter come from the engine's kind info, so all three name the same table.
TfrmMoneyDocList::TfrmMoneyDocList(const PageEnv& env, MoneyDocKind kind, QWidget* parent)
    : TfrmBaseBaseInfoNotLeftManager(env, QLatin1String(pageTexts(kind).formName), parent),
      kind_(kind) {
  const finance::MoneyDocKindInfo& info = finance::moneyDocKindInfo(kind);
  setWindowTitle(QString::fromUtf8(pageTexts(kind).caption));
  setModuleName(QLatin1String(info.module));
  setTableName(QLatin1String(info.table));
  data::FieldCaptionFilter captions;
  captions.tableName = QLatin1String(info.table);
  setFieldInfoFilter(captions);
  btnClass->hide();
  DBGrid->setColumns(columnsOf(kind));
  // GETEDMONEY exists only in the opening layout. For the other kinds this format names a column
  // the grid does not have.
  DBGrid->setColumnFormat(QStringLiteral("BILLMONEY"), data::ColumnFormat::Money);
  DBGrid->setColumnFormat(QStringLiteral("GETEDMONEY"), data::ColumnFormat::Money);

  if (info.audited) {
    // 审核 and 去审 before "更多".
    auto* bar = qobject_cast<QHBoxLayout*>(toolbar()->layout());
    btnSh = addButton(QStringLiteral("btnSh"), QStringLiteral("审核"),
                      QStringLiteral("dialog-ok-apply"), [this] { ConfirRecord(); });
    btnNoSh = addButton(QStringLiteral("btnNoSh"), QStringLiteral("去审"),
                        QStringLiteral("edit-undo"), [this] { CancelRecord(); });
    if (bar)
      for (QToolButton* b : {btnSh, btnNoSh}) {
        bar->removeWidget(b);
        // Each button is inserted at btnSet's current index, which is taken again for the second
        // button. The order ends up 审核, 去审, then btnSet.
        bar->insertWidget(bar->indexOf(btnSet), b);
      }
  }
  if (kind == MoneyDocKind::SZ) {
    gbFilter = new QGroupBox(this);
    gbFilter->setObjectName(QStringLiteral("gbFilter"));
    auto* row = new QHBoxLayout(gbFilter);
    rbAll = new QRadioButton(QStringLiteral("全部"), gbFilter);
    rbIncome = new QRadioButton(QStringLiteral("收入单据"), gbFilter);
    rbExpense = new QRadioButton(QStringLiteral("支出单据"), gbFilter);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbIncome->setObjectName(QStringLiteral("rbIncome"));
    rbExpense->setObjectName(QStringLiteral("rbExpense"));
    // All starts checked, so the first refresh lists both income and expense documents.
    rbAll->setChecked(true);
    for (QRadioButton* rb : {rbAll, rbIncome, rbExpense}) {
      row->addWidget(rb);
      // Every click reloads, even a click on the button that is already checked.
      connect(rb, &QRadioButton::clicked, this,
              [this] { runGuarded([this] { RefreshRecord(data::QueryCondition()); }); });
    }
    row->addStretch(1);
    gridColumnLayout()->insertWidget(0, gbFilter);
  }
}

// All three tests are needed before any read of the current row. An open but empty grid, or one
// with no current row, counts as having no rows.
bool TfrmMoneyDocList::hasRows() const {
  return DBGrid->isOpen() && !DBGrid->isEmpty() && DBGrid->hasCurrentRow();
}

QString TfrmMoneyDocList::currentCode() const {
  return hasRows() ? DBGrid->currentText(QStringLiteral("BILLCODE")) : QString();
}

// The radio pointers stay null for every kind but SZ, so those kinds always get All.
finance::IncomeFilter TfrmMoneyDocList::filter() const {
  if (rbIncome && rbIncome->isChecked()) return finance::IncomeFilter::Income;
  if (rbExpense && rbExpense->isChecked()) return finance::IncomeFilter::Expense;
  return finance::IncomeFilter::All;
}

void TfrmMoneyDocList::RefreshRecord(const data::QueryCondition&) {
  // The list shows every document of its kind: a condition has no say.
  BusyScope busy;
  DBGrid->open(dm(), finance::moneyDocListQuery(kind_, filter()));
}

// fetchAll loads every row first, so codes beyond the first fetched block are found too. The first
// matching row becomes current. On no match it returns false and leaves the current row as it was.
bool TfrmMoneyDocList::selectCode(const QString& billCode) {
  DBGrid->fetchAll();
  for (int r = 0; r < DBGrid->loadedRows(); ++r)
    if (DBGrid->text(r, QStringLiteral("BILLCODE")) == billCode) {
      DBGrid->setCurrentSourceRow(r);
      return true;
    }
  return false;
}

// An empty code only refreshes. This is how DelRecord reloads after removing the row it was on.
void TfrmMoneyDocList::reloadAt(const QString& billCode) {
  runGuarded([&] {
    RefreshRecord(data::QueryCondition());
    if (!billCode.isEmpty()) selectCode(billCode);
  });
}

// The dialog is parented to the page and owned by the returned pointer, so it is destroyed when
// the caller's scope ends.
std::unique_ptr<TfrmMoneyDocDialog> TfrmMoneyDocList::makeDialog() {
  if (kind_ == MoneyDocKind::SZ) return std::make_unique<TfrmSZBill>(dm(), this);
  if (isOpening(kind_)) return std::make_unique<TfrmInitMoneyBill>(dm(), kind_, this);
  return std::make_unique<TfrmYsYfMoneyBill>(dm(), kind_, this);
}

// The code to reselect is read from the dialog after it closes. It stays empty when nothing was
// saved, so the reload then selects nothing. If opening the dialog throws, no reload happens.
void TfrmMoneyDocList::AddRecord() {
  QString last;
  try {
    std::unique_ptr<TfrmMoneyDocDialog> dialog = makeDialog();
    emit dialogOpened(dialog.get());
    dialog->AddRecord();
    // isSaved covers a draft that is stored as shown. savedRecords covers dialogs that stored at
    // least one row during their run.
    if (dialog->isSaved() || dialog->savedRecords() > 0) last = dialog->edtCode->text().trimmed();
  } catch (const std::exception& e) {
    ShowError(errorText(e, QStringLiteral("打开窗体失败。")));
    return;
  }
  reloadAt(last);
}

// An empty or unopened grid is refused with the kind's no-rows text. Otherwise the engine decides
// whether this code may be edited (deleting false) or deleted (deleting true), and its refusal
// text is shown.
std::optional<QString> TfrmMoneyDocList::changeableCode(bool deleting) {
  if (!hasRows()) {
    ShowWarning(finance::moneyDocTexts(kind_).noRows);
    return std::nullopt;
  }
  const QString code = currentCode();
  if (const auto refused =
          finance::MoneyDocChangeRefusal(dm().accountSet(), kind_, code, deleting)) {
    ShowWarning(*refused);
    return std::nullopt;
  }
  return code;
}

void TfrmMoneyDocList::EditRecord() {
  QString code;
  try {
    const std::optional<QString> changeable = changeableCode(false);
    if (!changeable) return;
    code = *changeable;
    std::unique_ptr<TfrmMoneyDocDialog> dialog = makeDialog();
    emit dialogOpened(dialog.get());
    dialog->EditRecord(code);
  } catch (const std::exception& e) {
    ShowError(errorText(e, QStringLiteral("打开窗体失败。")));
    return;
  }
  // The reload runs after every dialog, saved or not, so the row shows what is now stored.
  reloadAt(code);
}

void TfrmMoneyDocList::DelRecord() {
  QString code;
  try {
    const std::optional<QString> changeable = changeableCode(true);
    if (!changeable) return;
    code = *changeable;
    if (!AskYesNo(finance::moneyDocTexts(kind_).askDelete)) return;
    finance::DeleteMoneyDoc(dm().accountSet(), kind_, code);
  } catch (const bills::BillRefused& r) {
    ShowWarning(r.message());
    reloadAt(code);
    return;
  } catch (const std::exception& e) {
    ShowError(errorText(e, QStringLiteral("删除失败。错误信息：")));
    return;
  }
  // The deleted code no longer exists, so the reload picks no row.
  reloadAt({});
}

// Audit and unaudit share this path. A thrown error skips the reload. A refused result is shown
// only after the reload, so the grid already reflects the stored state when the message appears.
void TfrmMoneyDocList::audit(bool on) {
  if (!hasRows()) {
    ShowInfo(finance::moneyDocTexts(kind_).auditNoRows);
    return;
  }
  const QString code = currentCode();
  bills::AuditResult r;
  try {
    r = on ? finance::AuditMoneyDoc(dm().accountSet(), kind_, code)
           : finance::UnauditMoneyDoc(dm().accountSet(), kind_, code);
  } catch (const std::exception& e) {
    ShowError(errorText(e, on ? QStringLiteral("单据审核失败。")
                              : QStringLiteral("单据去审核失败。")));
    return;
  }
  reloadAt(code);
  if (!r.ok()) {
    ShowWarning(r.message);
    return;
  }
  ShowInfo(on ? QStringLiteral("单据审核成功。") : QStringLiteral("单据去审核成功。"));
}

void TfrmMoneyDocList::ConfirRecord() { audit(true); }
void TfrmMoneyDocList::CancelRecord() { audit(false); }

}  // namespace qm::ui
