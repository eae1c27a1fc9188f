/*
 * Builds the account balance detail page, taking the grid's columns from the engine's
 * TfrmBankDetail report definition and adding a filter bar with the date range, the account list
 * and a search button. params gathers the bar's values, and run asks the definition to build the
 * query and opens it in the grid, turning any exception into an error box. RefreshRecord clears
 * the account before running, SearchRecord keeps it.
 */
#include "reports/BankDetailPage.h"

#include <QHBoxLayout>
#include <QLabel>

#include "bills/WarehouseBox.h"
#include "engine/data/Tdm.h"
#include "finance/AccountBox.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

TfrmBankDetail::TfrmBankDetail(const PageEnv& env, QWidget* parent)
    : TfrmBaseQueryNotLeftManager(env, QStringLiteral("frmBankDetail"), parent),
      def_(reports::reportDefinition(QStringLiteral("TfrmBankDetail"))) {
  setWindowTitle(def_.caption);
  setModuleName(def_.module);
  btnView->hide();
  // Print is disabled as well as hidden, so showing the button again would not make it usable.
  btnPrint->hide();
  btnPrint->setEnabled(false);

  std::vector<GridColumnSpec> specs;
  for (const reports::ReportColumn& c : def_.columns)
    specs.emplace_back(c.field, c.title, c.sum, 0, c.format);
  DBGrid->setColumns(specs);

  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("pnlFilter"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 2, 4, 2);
  const QDate today = QDate::currentDate();
  auto dateBox = [bar](const char* name, const QDate& d) {
    auto* e = new QDateEdit(d, bar);
    e->setObjectName(QLatin1String(name));
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return e;
  };
  // The range defaults to the current calendar month, e.g. day 1 to day 30 in a 30-day month.
  dDate1 = dateBox("dDate1", QDate(today.year(), today.month(), 1));
  dDate2 = dateBox("dDate2", QDate(today.year(), today.month(), today.daysInMonth()));
  cbbBank = new WarehouseBox(bar);
  cbbBank->setObjectName(QStringLiteral("cbbBank"));
  cbbBank->setMinimumWidth(180);
  btnSearch = new QPushButton(QStringLiteral("查询(&S)"), bar);
  btnSearch->setObjectName(QStringLiteral("btnSearch"));
  row->addWidget(new QLabel(QStringLiteral("开始日期"), bar));
  row->addWidget(dDate1);
  row->addWidget(new QLabel(QStringLiteral("结束日期"), bar));
  row->addWidget(dDate2);
  row->addWidget(new QLabel(QStringLiteral("帐户"), bar));
  row->addWidget(cbbBank);
  row->addWidget(btnSearch);
  row->addStretch(1);
  // Index 1 puts the bar just after the first item of the page layout.
  pageLayout()->insertWidget(1, bar);

  keepAccountBoxFilled(dm(), *cbbBank);
  connect(btnSearch, &QPushButton::clicked, this, [this] { runGuarded([this] { SearchRecord(); }); });
}

reports::ReportParams TfrmBankDetail::params() const {
  reports::ReportParams p;
  p.from = dDate1->date();
  p.to = dDate2->date();
  const QString account = cbbBank->warehouse().trimmed();
  // A blank or whitespace-only account adds no filter, so the query is built without an account
  // restriction.
  if (!account.isEmpty()) p.filters.insert(QStringLiteral("account"), account);
  return p;
}

void TfrmBankDetail::run(const reports::ReportParams& p) {
  // The busy state lasts for the whole query, including the error box on failure.
  BusyScope busy;
  try {
    DBGrid->open(dm(), def_.build(p));
    // Skipped when building or opening the query throws.
    DBGrid->resizeColumnsToContents();
  } catch (const std::exception& e) {
    ShowError(errorText(e, def_.errorPrefix));
  }
}

void TfrmBankDetail::RefreshRecord() {
  // Clearing the account before params are read is what makes refresh cover every account.
  cbbBank->setWarehouse(QString());
  run(params());
}

void TfrmBankDetail::SearchRecord() { run(params()); }

}  // namespace qm::ui
