/*
 * Builds two modal pickers for the bill forms: one lists source bills of a kind within a date
 * range and lets the operator check lines of the current bill, the other lists the recent prices
 * of one goods item with one partner. Each Query fills a cached vector from one engine call and
 * redraws its grid from it; the grids hold only text, so results are read from the vectors by row
 * index. In the chooser, moving to a bill reloads its lines and drops every mark, and marks are
 * kept in the order they are checked. ShowMe resets the result field, queries and runs modally;
 * callers read FIsSelect with markedLines, or FstrPrice, afterwards.
 */
#include "bills/SourceBillWindows.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/common/Routines.h"
#include "engine/data/Tdm.h"
#include "forms/base/InputDialogs.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

// Dates show as yyyy-MM-dd with a calendar popup, the same format the grids use for dates.
QDateEdit* dateBox(const QString& name, const QDate& date, QWidget* parent) {
  auto* d = new QDateEdit(date, parent);
  d->setObjectName(name);
  d->setCalendarPopup(true);
  d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  return d;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

// A read-only grid with one column per title, single whole-row selection and 24-pixel rows.
QTableWidget* table(const QString& name, const QStringList& titles, QWidget* parent) {
  auto* t = new QTableWidget(0, static_cast<int>(titles.size()), parent);
  t->setObjectName(name);
  t->setHorizontalHeaderLabels(titles);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->verticalHeader()->setDefaultSectionSize(24);
  return t;
}

// Numbers are right-aligned; other cells keep the default alignment.
QTableWidgetItem* cell(const QString& text, bool number = false) {
  auto* item = new QTableWidgetItem(text);
  if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

// An absent value shows as an empty cell, not as 0.
QString num(const std::optional<Money>& v) { return v ? v->toString() : QString(); }

// Together with LastDayOfMonth this makes the default range the whole current month.
QDate firstOfMonth() {
  const QDate t = QDate::currentDate();
  return QDate(t.year(), t.month(), 1);
}

}  // namespace

// ---- TfrmSelectDBill ----

TfrmSelectDBill::TfrmSelectDBill(data::Tdm& dm, bills::BillKind sourceKind, QWidget* parent)
    : TfrmBase(parent), dm_(dm), kind_(sourceKind) {
  setObjectName(QStringLiteral("TfrmSelectDBill"));
  setWindowTitle(QStringLiteral("单据选择"));
  auto* top = new QHBoxLayout;
  dtpBegin = dateBox(QStringLiteral("dtpBegin"), firstOfMonth(), this);
  dtpEnd = dateBox(QStringLiteral("dtpEnd"), LastDayOfMonth(QDate::currentDate()), this);
  btnQuery = button(QStringLiteral("查询"), QStringLiteral("btnQuery"), this);
  btnAll = button(QStringLiteral("全选"), QStringLiteral("btnAll"), this);
  btnNone = button(QStringLiteral("全不选"), QStringLiteral("btnNone"), this);
  btnOK = button(QStringLiteral("确定(&S)"), QStringLiteral("btnOK"), this);
  top->addWidget(new QLabel(QStringLiteral("开始"), this));
  top->addWidget(dtpBegin);
  top->addWidget(new QLabel(QStringLiteral("结束"), this));
  top->addWidget(dtpEnd);
  for (QPushButton* b : {btnQuery, btnAll, btnNone, btnOK}) top->addWidget(b);
  top->addStretch();

  // Business kinds get three settlement columns before the warehouse and three amount columns
  // after the quantity (17 in all); other kinds get one in/out type column instead (12 in all).
  // Query fills rows in this same order, so the two lists must change together.
  const bool bus = bills::billKindInfo(kind_).isBusBill;
  QStringList billTitles = {QStringLiteral("单据编号"), QStringLiteral("经手人"),
                            QStringLiteral("业务日期"), QStringLiteral("单位编码"),
                            QStringLiteral("单位名称")};
  if (bus)
    billTitles << QStringLiteral("结算方式") << QStringLiteral("送货方式") << QStringLiteral("订单号码");
  else
    billTitles << QStringLiteral("出入库类型");
  billTitles << QStringLiteral("仓库名称") << QStringLiteral("审核状态") << QStringLiteral("审核人")
             << QStringLiteral("单据金额") << QStringLiteral("单据数量");
  if (bus)
    billTitles << QStringLiteral("优惠金额") << QStringLiteral("应结算金额")
               << QStringLiteral("已结算金额");
  billTitles << QStringLiteral("摘要说明");
  gdBills = table(QStringLiteral("gdBills"), billTitles, this);
  QFont f = gdBills->font();
  // A font size of 0 or below in the settings keeps the default size.
  if (dm_.settings().FontSize > 0) f.setPointSize(dm_.settings().FontSize);
  gdBills->setFont(f);
  gdLines = table(QStringLiteral("gdLines"),
                  {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("规格型号"),
                   QStringLiteral("计量单位"), QStringLiteral("颜色"), QStringLiteral("品牌"),
                   QStringLiteral("条形码"), QStringLiteral("数量"), QStringLiteral("单价"),
                   QStringLiteral("折扣"), QStringLiteral("折后价"), QStringLiteral("金额"),
                   QStringLiteral("备注")},
                  this);
  // Columns 9 and 10 are the discount and discounted price in the title list; they are hidden for
  // kinds that are not business bills.
  if (!bus) {
    gdLines->setColumnHidden(9, true);
    gdLines->setColumnHidden(10, true);
  }
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(gdBills);
  split->addWidget(gdLines);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(split, 1);
  resize(1000, 600);

  connect(btnQuery, &QPushButton::clicked, this, &TfrmSelectDBill::Query);
  connect(btnAll, &QPushButton::clicked, this, [this] { markAll(true); });
  connect(btnNone, &QPushButton::clicked, this, [this] { markAll(false); });
  connect(btnOK, &QPushButton::clicked, this, &TfrmSelectDBill::confirm);
  connect(gdBills, &QTableWidget::cellClicked, this, [this](int row, int) { loadLines(row); });
  // Only a move to another row reloads lines; moving between columns of the same row does not.
  connect(gdBills, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int previous, int) {
            if (row != previous) loadLines(row);
          });
  connect(gdBills, &QTableWidget::cellDoubleClicked, this, [this] { confirm(); });
  // filling_ stops loadLines' own item creation from counting as marks; only column 0, the check
  // box, is tracked.
  connect(gdLines, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!filling_ && item->column() == 0) lineCheckChanged(item->row());
  });
}

void TfrmSelectDBill::ShowMe() {
  // FIsSelect is reset before each showing, so closing without confirming reads as no selection.
  FIsSelect = false;
  Query();
  setWindowState(windowState() | Qt::WindowMaximized);
  runModal(*this);
}

void TfrmSelectDBill::Query() {
  try {
    // On failure the list is emptied and the error shown, so no rows from an earlier query remain.
    bills_ = bills::sourceBills(dm_.accountSet(), kind_, dtpBegin->date(), dtpEnd->date());
  } catch (const std::exception& e) {
    bills_.clear();
    ShowError(errorText(e));
  }
  const bool bus = bills::billKindInfo(kind_).isBusBill;
  gdBills->setRowCount(static_cast<int>(bills_.size()));
  for (int r = 0; r < static_cast<int>(bills_.size()); ++r) {
    const bills::SourceBill& b = bills_[static_cast<size_t>(r)];
    QStringList v = {b.billCode, b.billMan, b.dDate.toString(QStringLiteral("yyyy-MM-dd")),
                     b.cusCode, b.cusName};
    if (bus)
      v << b.moneyType << b.shType << b.dBillCode;
    else
      v << b.inOutType;
    v << b.ckName << (b.isSh ? QStringLiteral("已审核") : QStringLiteral("未审核")) << b.shMan
      << b.billMoney.toString() << b.billQty.toString();
    if (bus) v << b.yhMoney.toString() << b.ysMoney.toString() << b.getedMoney.toString();
    v << b.billNote;
    for (int c = 0; c < v.size(); ++c) gdBills->setItem(r, c, cell(v[c]));
  }
  gdBills->resizeColumnsToContents();
  // The first bill becomes current and its lines load; with no bills, loadLines(-1) only empties
  // the lines grid.
  if (!bills_.empty()) gdBills->setCurrentCell(0, 0);
  loadLines(bills_.empty() ? -1 : 0);
}

void TfrmSelectDBill::loadLines(int row) {
  // Marks belong to one loaded bill: any reload, even of the same row, clears them.
  lines_.clear();
  markOrder_.clear();
  if (row >= 0 && row < static_cast<int>(bills_.size())) {
    try {
      // A failure shows the error and leaves the lines grid empty.
      lines_ = bills::sourceBillLines(dm_.accountSet(), kind_,
                                      bills_[static_cast<size_t>(row)].billCode.trimmed());
    } catch (const std::exception& e) {
      ShowError(errorText(e));
    }
  }
  filling_ = true;
  gdLines->setRowCount(static_cast<int>(lines_.size()));
  for (int r = 0; r < static_cast<int>(lines_.size()); ++r) {
    const bills::BillLine& l = lines_[static_cast<size_t>(r)];
    const QStringList v = {l.spCode, l.spName, l.spKg, l.spDw, l.spColor, l.spPinPai, l.spSn};
    for (int c = 0; c < v.size(); ++c) gdLines->setItem(r, c, cell(v[c]));
    // Only the code cell is checkable; it starts unchecked, and because filling_ is set the
    // itemChanged handler ignores it.
    gdLines->item(r, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                                  Qt::ItemIsUserCheckable);
    gdLines->item(r, 0)->setCheckState(Qt::Unchecked);
    // The five optional numbers fill columns 7 to 11, right-aligned, and column 12 takes the note.
    const std::optional<Money> nums[] = {l.spQty, l.spPrice, l.jk, l.jkPrice, l.spMoney};
    for (int c = 0; c < 5; ++c) gdLines->setItem(r, 7 + c, cell(num(nums[c]), true));
    gdLines->setItem(r, 12, cell(l.spNote));
  }
  filling_ = false;
  gdLines->resizeColumnsToContents();
}

void TfrmSelectDBill::lineCheckChanged(int row) {
  // The row is removed wherever it was and appended again if checked, so each checked row appears
  // once, in the order of its latest check; checking rows 2 then 0, then unchecking and rechecking
  // 2, gives 0, 2.
  const bool checked = gdLines->item(row, 0)->checkState() == Qt::Checked;
  markOrder_.erase(std::remove(markOrder_.begin(), markOrder_.end(), row), markOrder_.end());
  if (checked) markOrder_.push_back(row);
}

void TfrmSelectDBill::setMarked(int lineRow, bool marked) {
  // Out-of-range rows are ignored; the check state change reaches markOrder_ through the
  // itemChanged connection.
  if (lineRow < 0 || lineRow >= gdLines->rowCount()) return;
  gdLines->item(lineRow, 0)->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
}

void TfrmSelectDBill::markAll(bool marked) {
  for (int r = 0; r < gdLines->rowCount(); ++r) setMarked(r, marked);
}

void TfrmSelectDBill::confirm() {
  // Confirming needs at least one bill and one marked line of the current bill, so a double click
  // on a bill with nothing marked only warns.
  if (bills_.empty()) {
    ShowWarning(kMsgNoSourceBill);
    return;
  }
  if (lines_.empty() || markOrder_.empty()) {
    ShowWarning(kMsgMarkSourceLines);
    return;
  }
  FIsSelect = true;
  accept();
}

std::vector<bills::BillLine> TfrmSelectDBill::markedLines() const {
  std::vector<bills::BillLine> out;
  // markOrder_ holds grid rows, which equal positions in lines_ because loadLines fills the grid
  // from lines_ in order and clears both together.
  for (int r : markOrder_) out.push_back(lines_[static_cast<size_t>(r)]);
  return out;
}

// ---- TfrmQueryPrice ----

TfrmQueryPrice::TfrmQueryPrice(data::Tdm& dm, bills::BillKind kind, const QString& spCode,
                               const QString& cusCode, QWidget* parent)
    : TfrmBase(parent), dm_(dm), kind_(kind), spCode_(spCode), cusCode_(cusCode) {
  setObjectName(QStringLiteral("TfrmQueryPrice"));
  setWindowTitle(QStringLiteral("近期价格比较"));
  dtpFrom = dateBox(QStringLiteral("dtpFrom"), firstOfMonth(), this);
  dtpTo = dateBox(QStringLiteral("dtpTo"), LastDayOfMonth(QDate::currentDate()), this);
  btnQuery = button(QStringLiteral("查询"), QStringLiteral("btnQuery"), this);
  btnSelect = button(QStringLiteral("选择价格"), QStringLiteral("btnSelect"), this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("从"), this));
  top->addWidget(dtpFrom);
  top->addWidget(new QLabel(QStringLiteral("至"), this));
  top->addWidget(dtpTo);
  top->addWidget(btnQuery);
  top->addWidget(btnSelect);
  top->addStretch();
  gdPrice = table(QStringLiteral("gdPrice"),
                  {QStringLiteral("单据编号"), QStringLiteral("业务日期"), QStringLiteral("经手人"),
                   QStringLiteral("单价")},
                  this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(gdPrice, 1);
  resize(560, 360);
  connect(btnQuery, &QPushButton::clicked, this, &TfrmQueryPrice::Query);
  connect(btnSelect, &QPushButton::clicked, this, &TfrmQueryPrice::choosePrice);
  connect(gdPrice, &QTableWidget::cellDoubleClicked, this, [this] { choosePrice(); });
}

void TfrmQueryPrice::ShowMe() {
  // FstrPrice is cleared first, so an empty value after ShowMe means no price was chosen.
  FstrPrice.clear();
  Query();
  runModal(*this);
}

void TfrmQueryPrice::Query() {
  try {
    prices_ = bills::recentPrices(dm_.accountSet(), kind_, spCode_, cusCode_, dtpFrom->date(),
                                  dtpTo->date());
  } catch (const std::exception& e) {
    prices_.clear();
    // A failed query shows an info message with its own prefix and leaves the grid empty.
    ShowInfo(errorText(e, QStringLiteral("查询近期价格失败：")));
  }
  // Prices are shown in the account set's price format, but FstrPrice later takes the plain
  // toString form.
  const QString priceFormat = dm_.accountSet().formats().price;
  gdPrice->setRowCount(static_cast<int>(prices_.size()));
  for (int r = 0; r < static_cast<int>(prices_.size()); ++r) {
    const bills::RecentPrice& p = prices_[static_cast<size_t>(r)];
    gdPrice->setItem(r, 0, cell(p.billCode));
    gdPrice->setItem(r, 1, cell(p.dDate.toString(QStringLiteral("yyyy-MM-dd"))));
    gdPrice->setItem(r, 2, cell(p.billMan));
    gdPrice->setItem(r, 3, cell(p.spPrice.format(priceFormat), true));
  }
  if (!prices_.empty()) gdPrice->setCurrentCell(0, 0);
}

void TfrmQueryPrice::choosePrice() {
  if (prices_.empty()) {
    ShowInfo(kMsgNoPriceToChoose);
    return;
  }
  // With no current row (-1) row 0 is taken; prices_ is not empty here, so index 0 exists.
  const int row = std::max(0, gdPrice->currentRow());
  FstrPrice = prices_[static_cast<size_t>(row)].spPrice.toString();
  accept();
}

}  // namespace qm::ui
