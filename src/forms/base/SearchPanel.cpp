/*
 * Builds the bill list's left panel and turns its clicks into dates and signals. A click on a year
 * or month entry asks yearPeriod or monthPeriod for a period, writes it into dt1 and dt2 with
 * their signals blocked, then emits periodChosen. The radio buttons emit billStateChosen, and the
 * embedded SearchBar's signals are forwarded unchanged. The setters the page calls (setPeriod,
 * selectInitialEntries, setBillState) block signals, so restoring saved state does not start a
 * reload.
 */
#include "forms/base/SearchPanel.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm::ui {

namespace {
// Both pickers share the yyyy-MM-dd display format and open a calendar popup.
QDateEdit* dateEdit(const QString& name, QWidget* parent) {
  auto* d = new QDateEdit(parent);
  d->setObjectName(name);
  d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  d->setCalendarPopup(true);
  return d;
}

// The entry text is what chooseYearEntry and chooseMonthEntry pass to the period rules, so it acts
// as the key.
QListWidget* entryList(const QString& name, const QStringList& entries, QWidget* parent) {
  auto* l = new QListWidget(parent);
  l->setObjectName(name);
  l->addItems(entries);
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  return l;
}
}  // namespace

SearchPanel::SearchPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlSearch"));
  tabs = new QTabWidget(this);
  auto* page = new QWidget(tabs);
  tabs->addTab(page, QStringLiteral("查询信息"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(tabs);

  lstYear = entryList(QStringLiteral("lstYear"), yearEntries(), page);
  lstMonth = entryList(QStringLiteral("lstMonth"), monthEntries(), page);
  // 5 × 20 + 6 gives 106 pixels, sized for the five year entries, so that lstMonth takes the
  // remaining height.
  lstYear->setFixedHeight(5 * 20 + 6);
  dt1 = dateEdit(QStringLiteral("dt1"), page);
  dt2 = dateEdit(QStringLiteral("dt2"), page);
  search = new SearchBar(SearchBar::Layout::Panel, QStringLiteral("确精查询"),
                         QStringLiteral("查询(&S)"), page);
  gbOptions = new QGroupBox(QStringLiteral("选项"), page);
  gbOptions->setObjectName(QStringLiteral("gbOptions"));
  rbComfir = new QRadioButton(QStringLiteral("已审核单据"), gbOptions);
  rbComfir->setObjectName(QStringLiteral("rbComfir"));
  rbCancel = new QRadioButton(QStringLiteral("未审核单据"), gbOptions);
  rbCancel->setObjectName(QStringLiteral("rbCancel"));
  rbAll = new QRadioButton(QStringLiteral("全部单据"), gbOptions);
  rbAll->setObjectName(QStringLiteral("rbAll"));
  // Starting on rbAll matches the default FBs of bsAll in TSearchObj.
  rbAll->setChecked(true);
  auto* options = new QVBoxLayout(gbOptions);
  options->addWidget(rbComfir);
  options->addWidget(rbCancel);
  options->addWidget(rbAll);

  auto* lists = new QHBoxLayout;
  lists->addWidget(lstYear, 1, Qt::AlignTop);
  lists->addWidget(lstMonth, 1);
  auto* dates = new QFormLayout;
  dates->addRow(QStringLiteral("开始日期"), dt1);
  dates->addRow(QStringLiteral("结束日期"), dt2);
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(4, 4, 4, 4);
  // Stretch 1 lets the two lists absorb any extra height; the dates, search and options keep their
  // natural size.
  col->addLayout(lists, 1);
  col->addLayout(dates);
  col->addWidget(search);
  col->addWidget(gbOptions);
  setMinimumWidth(190);
  setMaximumWidth(260);

  // Only the entry text is passed on; chooseYearEntry's today falls back to the current date.
  connect(lstYear, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { chooseYearEntry(item->text()); });
  connect(lstMonth, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { chooseMonthEntry(item->text()); });
  // Signal-to-signal connections, so the page only needs to connect to the panel.
  connect(search, &SearchBar::searchRequested, this, &SearchPanel::searchRequested);
  connect(search, &SearchBar::fieldsRequested, this, &SearchPanel::fieldsRequested);
  // clicked is emitted only on operator activation, not by setChecked, so setBillState never
  // triggers these lambdas.
  const auto state = [this](QRadioButton* b, TBillState s) {
    connect(b, &QRadioButton::clicked, this, [this, s] { emit billStateChosen(s); });
  };
  state(rbComfir, TBillState::bsComfir);
  state(rbCancel, TBillState::bsCancel);
  state(rbAll, TBillState::bsAll);
}

// The rbOver test makes a second call do nothing. The new buttons share gbOptions as parent, so as
// radio buttons they are mutually exclusive with the three audit buttons.
void SearchPanel::addSettledOptions() {
  if (rbOver) return;
  rbOver = new QRadioButton(QStringLiteral("已结算单据"), gbOptions);
  rbOver->setObjectName(QStringLiteral("rbOver"));
  rbNotOver = new QRadioButton(QStringLiteral("未结算单据"), gbOptions);
  rbNotOver->setObjectName(QStringLiteral("rbNotOver"));
  gbOptions->layout()->addWidget(rbOver);
  gbOptions->layout()->addWidget(rbNotOver);
  // Settled or not: audited bills, with the page's settled filter.
  for (QRadioButton* b : {rbOver, rbNotOver})
    connect(b, &QRadioButton::clicked, this,
            [this] { emit billStateChosen(TBillState::bsComfir); });
}

// Returns None before addSettledOptions (both pointers null) and whenever an audit button is
// checked, since the exclusive group unchecks the settled ones.
SettledFilter SearchPanel::settledFilter() const {
  if (rbOver && rbOver->isChecked()) return SettledFilter::Over;
  if (rbNotOver && rbNotOver->isChecked()) return SettledFilter::NotOver;
  return SettledFilter::None;
}

// The blockers keep dateChanged from reaching the page and release the signals when they go out of
// scope.
void SearchPanel::setPeriod(const QDate& begin, const QDate& end) {
  const QSignalBlocker b1(dt1), b2(dt2);
  dt1->setDate(begin);
  dt2->setDate(end);
}

QDate SearchPanel::beginDate() const { return dt1->date(); }

QDate SearchPanel::endDate() const { return dt2->date(); }

// An entry that findItems cannot match leaves that list's selection as it was.
void SearchPanel::selectInitialEntries(const QDate& today) {
  const QSignalBlocker b1(lstYear), b2(lstMonth);
  const auto select = [](QListWidget* l, const QString& text) {
    const auto found = l->findItems(text, Qt::MatchExactly);
    if (!found.isEmpty()) l->setCurrentItem(found.first());
  };
  select(lstYear, QStringLiteral("今年"));
  select(lstMonth, monthEntry(today.month()));
}

// Any state other than bsComfir or bsCancel checks rbAll, including bsOver and bsNotOver, so this
// never checks the settled buttons.
void SearchPanel::setBillState(TBillState state) {
  QRadioButton* b = rbAll;
  if (state == TBillState::bsComfir) b = rbComfir;
  if (state == TBillState::bsCancel) b = rbCancel;
  const QSignalBlocker block(b);
  b->setChecked(true);
}

// dt1's current date goes in with today, so the period may depend on what the pickers already
// show. An unknown entry gives nullopt, leaving the pickers alone and emitting nothing.
void SearchPanel::chooseYearEntry(const QString& entry, const QDate& today) {
  const auto p = yearPeriod(entry, today, dt1->date());
  if (!p) return;
  setPeriod(p->begin, p->end);
  emit periodChosen();
}

// The year comes from dt1: with dt1 at 2023-01-01, "3月份" asks monthPeriod for the March entry of
// 2023.
void SearchPanel::chooseMonthEntry(const QString& entry) {
  const auto p = monthPeriod(entry, dt1->date().year());
  if (!p) return;
  setPeriod(p->begin, p->end);
  emit periodChosen();
}

}  // namespace qm::ui
