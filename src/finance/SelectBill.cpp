/*
 * Picks one or more open receipt or payment bills of one unit within a date range. FCusCode must
 * be set before ShowMe, which sets the bill type, runs Query and shows the dialog modally. Query
 * fills a multi-select grid from the engine's open-bills query. Select turns the checked rows into
 * OpenBill values in chosen_, sets FisSelect and closes the dialog with accept. FisSelect stays
 * false when the dialog closes without a selection.
 */
#include "finance/SelectBill.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/common/Routines.h"
#include "engine/data/Tdm.h"
#include "engine/finance/OpenBills.h"
#include "forms/base/DataGrid.h"
#include "forms/base/InputDialogs.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

QDateEdit* dateBox(QWidget* parent, const char* name, const QDate& date) {
  auto* d = new QDateEdit(date, parent);
  d->setObjectName(QString::fromLatin1(name));
  d->setCalendarPopup(true);
  d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  d->setMinimumWidth(120);
  return d;
}

// setAutoDefault(false) stops Enter in the dialog from pressing 查询 or 选择.
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setMinimumSize(80, 28);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TfrmSelectBill::TfrmSelectBill(data::Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmSelectBill"));
  setWindowTitle(QStringLiteral("单据选择（双击选择）"));
  const QDate today = QDate::currentDate();
  // The default range is the current month: for a date of 2024-05-17 it runs from 2024-05-01 to
  // the last day of May.
  dtpBegin = dateBox(this, "dtpBegin", QDate(today.year(), today.month(), 1));
  dtpEnd = dateBox(this, "dtpEnd", LastDayOfMonth(today));
  btnQuery = button(this, "btnQuery", QStringLiteral("查询"));
  btnSelect = button(this, "btnSelect", QStringLiteral("选择"));
  connect(btnQuery, &QPushButton::clicked, this, &TfrmSelectBill::Query);
  connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectBill::Select);

  DBGrid1 = new DataGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  // Rows are checked for multi-selection. Select reads checkedRows, not the highlighted row.
  DBGrid1->setMultiSelect(true);
  DBGrid1->setRedUnaudited(false);
  using F = data::ColumnFormat;
  // Every money column is summed, 100 wide, and shown in money format.
  const auto amount = [](const char* field, const char* title) {
    return GridColumnSpec(QString::fromLatin1(field), QString::fromUtf8(title), true, 100,
                          F::Money);
  };
  DBGrid1->setColumns({{QStringLiteral("BILLCODE"), QStringLiteral("单据编号"), false, 120},
                       {QStringLiteral("DDATE"), QStringLiteral("业务日期"), false, 90},
                       {QStringLiteral("BILLMAN"), QStringLiteral("经手人"), false, 70},
                       {QStringLiteral("CUSCODE"), QStringLiteral("往来单位编码"), false, 100},
                       {QStringLiteral("CUSNAME"), QStringLiteral("往来单位名称"), false, 200},
                       amount("NOMONEY", "未收付款金额"),
                       amount("GETEDMONEY", "已收付款金额"),
                       amount("BILLMONEY", "单据金额"),
                       amount("YHMONEY", "优惠金额"),
                       amount("YSMONEY", "应收付款金额")});
  // Activating a row (a double-click, as the title says) runs Select directly.
  connect(DBGrid1, &DataGrid::rowActivated, this, [this](int) { Select(); });

  auto* filter = new QHBoxLayout;
  filter->addWidget(new QLabel(QStringLiteral("开始日期"), this));
  filter->addWidget(dtpBegin);
  filter->addSpacing(12);
  filter->addWidget(new QLabel(QStringLiteral("结束日期"), this));
  filter->addWidget(dtpEnd);
  filter->addSpacing(12);
  filter->addWidget(btnQuery);
  filter->addWidget(btnSelect);
  filter->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addLayout(filter);
  layout->addWidget(DBGrid1, 1);
  resize(960, 480);
}

TfrmSelectBill::~TfrmSelectBill() = default;

// The bill type is trimmed and compared without case, so " jh " gives FK. Every other value, the
// empty one included, gives SK.
finance::MoneyBillKind TfrmSelectBill::kind() const {
  return FstrBillType.trimmed().toUpper() == QLatin1String("JH") ? finance::MoneyBillKind::FK
                                                                 : finance::MoneyBillKind::SK;
}

// FisSelect is reset before the modal run, so a value left over from an earlier call cannot
// survive a close without a choice.
void TfrmSelectBill::ShowMe(const QString& billType) {
  FstrBillType = billType;
  FisSelect = false;
  Query();
  runModal(*this);
}

// A query error is shown, and the dialog still opens with whatever the grid then holds.
void TfrmSelectBill::Query() {
  try {
    DBGrid1->open(dm_, finance::openBillsQuery(
                           {kind(), FCusCode.trimmed(), dtpBegin->date(), dtpEnd->date()}));
    // All rows are fetched so that Select's checked-row indexes can reach every bill.
    DBGrid1->fetchAll();
  } catch (const std::exception& e) {
    ShowError(errorText(e));
  }
}

finance::OpenBill TfrmSelectBill::billAt(int row) const {
  finance::OpenBill b;
  b.billCode = DBGrid1->text(row, QStringLiteral("BILLCODE"));
  const db::Value date = DBGrid1->value(row, QStringLiteral("DDATE"));
  // dDate is set only when the cell holds a QDate. Any other value leaves the default date.
  if (const auto* d = std::get_if<QDate>(&date)) b.dDate = *d;
  b.billMan = DBGrid1->text(row, QStringLiteral("BILLMAN"));
  b.cusCode = DBGrid1->text(row, QStringLiteral("CUSCODE"));
  b.cusName = DBGrid1->text(row, QStringLiteral("CUSNAME"));
  b.noMoney = DBGrid1->money(row, QStringLiteral("NOMONEY"));
  b.getedMoney = DBGrid1->money(row, QStringLiteral("GETEDMONEY"));
  b.billMoney = DBGrid1->money(row, QStringLiteral("BILLMONEY"));
  b.yhMoney = DBGrid1->money(row, QStringLiteral("YHMONEY"));
  b.ysMoney = DBGrid1->money(row, QStringLiteral("YSMONEY"));
  return b;
}

void TfrmSelectBill::Select() {
  if (DBGrid1->isEmpty()) return;
  // If nothing is checked, the highlighted row is checked, so a double-click or 选择 on a single row
  // still picks it.
  if (DBGrid1->checkedRows().isEmpty() && DBGrid1->hasCurrentRow())
    DBGrid1->setRowChecked(DBGrid1->currentSourceRow(), true);
  // chosen_ is rebuilt from scratch on every call. The dialog accepts only when at least one bill
  // was picked.
  chosen_.clear();
  for (int row : DBGrid1->checkedRows()) chosen_.push_back(billAt(row));
  FisSelect = !chosen_.empty();
  if (FisSelect) accept();
}

}  // namespace qm::ui
