/*
 * Builds a general report page from an engine report definition, which supplies the caption,
 * columns, default range, period picker, groupings, filters, state options, notes, which buttons
 * apply and an optional chart. Each filter gets a check box that enables its value widget, and the
 * widget is kept by key in one of three maps: warehouse or account boxes, combo lists and lookup
 * fields. params reads only checked, non-blank filters together with dates, state and grouping.
 * RefreshRecord and loadFirst both go through runQuery, which may rebuild columns, opens the built
 * query and refreshes the chart. Printing and viewing work from the grid's rows.
 */
#include "reports/ReportPage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>

#include "ui/ErrorText.h"
#include "bills/WarehouseBox.h"
#include "engine/data/Tdm.h"
#include "engine/finance/MoneyLookups.h"
#include "engine/masterdata/Warehouses.h"
#include "engine/reports/SalesPeriods.h"
#include "forms/base/LookupField.h"
#include "masterdata/ClassDialogs.h"
#include "masterdata/EmployeeChooser.h"
#include "masterdata/GoodsChooser.h"
#include "masterdata/GroupPage.h"
#include "masterdata/UnitChooser.h"
#include "printing/BillReport.h"
#include "reports/BillViewer.h"
#include "reports/ReportChartPane.h"
#include "ui/Messages.h"

namespace qm::ui {

using reports::FilterInput;

namespace {

// The field name is compared after upper-casing; an unrecognised field gives an empty string.
QString chosenGoodsField(const ChosenGoods& g, const QString& field) {
  const QString f = field.toUpper();
  if (f == QLatin1String("SPCODE")) return g.code;
  if (f == QLatin1String("SPNAME")) return g.name;
  if (f == QLatin1String("SPKG")) return g.modelSize;
  if (f == QLatin1String("SPCOLOR")) return g.colour;
  if (f == QLatin1String("SPPINPAI")) return g.brand;
  if (f == QLatin1String("SPSN")) return g.barcode;
  return {};
}

}  // namespace

// The definition is looked up once for the form name the base class needs and again for def_.
TfrmReportPage::TfrmReportPage(const PageEnv& env, const QString& page, QWidget* parent)
    : TfrmBaseQueryLeftManager(env, reports::reportDefinition(page).formName, parent),
      def_(reports::reportDefinition(page)) {
  setWindowTitle(def_.caption);
  setModuleName(def_.module);
  // Only the first caption filter is applied here; pageShown applies the rest.
  if (!def_.captionFilters.empty()) setFieldInfoFilter(def_.captionFilters.front());

  // Year reports start on the range from openingRange; other reports keep the base class's dates.
  if (def_.defaultRange == reports::DefaultRange::Year) {
    const Period year = reports::openingRange(true, QDate::currentDate());
    dDate1->setDate(year.begin);
    dDate2->setDate(year.end);
  }
  std::vector<GridColumnSpec> specs;
  for (const reports::ReportColumn& c : def_.columns)
    specs.emplace_back(c.field, c.title, c.sum, 0, c.format);
  DBGrid->setColumns(specs);

  // The filters and the state options between the dates and "生成报表".
  auto* filters = new QWidget(pnlLeft);
  auto* form = new QFormLayout(filters);
  form->setContentsMargins(0, 4, 0, 4);
  if (def_.picker != reports::PeriodPicker::None) {
    buildPeriodPicker();
    // buildPeriodPicker parents the combo to the page, so it is moved into the filter panel here.
    cbbPeriod->setParent(filters);
    form->addRow(def_.picker == reports::PeriodPicker::Month ? QStringLiteral("月份选择")
                                                            : QStringLiteral("年份选择"),
                 cbbPeriod);
  }
  if (!def_.groupings.isEmpty()) {
    cbbType = new QComboBox(filters);
    cbbType->setObjectName(QStringLiteral("cbbType"));
    cbbType->setEditable(false);  // no typing
    // params stores the current index, not the text, so the order of the groupings matters.
    cbbType->addItems(def_.groupings);
    form->addRow(QStringLiteral("统计类型"), cbbType);
  }
  for (const reports::ReportFilter& f : def_.filters) {
    auto* check = new QCheckBox(f.caption, filters);
    check->setObjectName(QStringLiteral("cbx_") + f.key);
    QWidget* value = nullptr;
    if (f.input == FilterInput::AuditState) {
      auto* list = new QComboBox(filters);
      for (const char* t : reports::kAuditStateTexts) list->addItem(QString::fromUtf8(t));
      lists_.insert(f.key, list);
      value = list;
    } else if (f.input == FilterInput::Warehouse || f.input == FilterInput::Account) {
      auto* box = new WarehouseBox(filters);
      const bool accounts = f.input == FilterInput::Account;
      // The list is refilled each time it drops down, so warehouses or accounts added since the
      // page opened appear, and the previous choice is set again by name.
      connect(box, &WarehouseBox::aboutToDrop, this, [this, box, accounts] {
        const QString chosen = box->warehouse();
        box->clear();
        box->addItems(accounts ? finance::accountsInUse(dm().accountSet())
                               : masterdata::allWarehouseNames(dm()));
        box->setWarehouse(chosen);
      });
      warehouses_.insert(f.key, box);
      value = box;
    } else {
      auto* field = new LookupField(filters);
      // The lambda keeps its own copy of the filter, from which chooseValue later reads the input
      // kind and chooser fields.
      connect(field, &LookupField::chooseRequested, this, [this, f] { chooseValue(f); });
      lookups_.insert(f.key, field);
      value = field;
    }
    value->setObjectName(QStringLiteral("edt_") + f.key);
    // Each value widget starts disabled and follows its check box; params also skips unchecked
    // filters whatever their value.
    value->setEnabled(false);
    connect(check, &QCheckBox::toggled, value, &QWidget::setEnabled);
    checks_.insert(f.key, check);
    form->addRow(check, value);
  }
  leftLayout()->insertWidget(1, filters);
  // next is the insertion point, so the state group and notes follow the filters in order.
  int next = 2;
  if (def_.stateOptions) {
    gbState = new QGroupBox(QStringLiteral("状态选项"), pnlLeft);
    auto* v = new QVBoxLayout(gbState);
    rbComfir = new QRadioButton(QStringLiteral("统计已审核单据"), gbState);
    rbCancel = new QRadioButton(QStringLiteral("统计未审核单据"), gbState);
    rbAll = new QRadioButton(QStringLiteral("统计全部单据"), gbState);
    rbComfir->setObjectName(QStringLiteral("rbComfir"));
    rbCancel->setObjectName(QStringLiteral("rbCancel"));
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbComfir->setChecked(true);
    for (QRadioButton* rb : {rbComfir, rbCancel, rbAll}) {
      v->addWidget(rb);
      // A click on any state option runs the report at once.
      connect(rb, &QRadioButton::clicked, this, [this] { RefreshRecord(); });
    }
    leftLayout()->insertWidget(next++, gbState);
  }
  // In/out reports use this fixed note instead of the definition's panel note; the note is shown
  // only without state options.
  const QString note = def_.kind == reports::ReportKind::InOut
                           ? QStringLiteral("未审核单据不在汇总范围")
                           : def_.panelNote;
  if (!def_.stateOptions && !note.isEmpty()) {
    lblNote = new QLabel(note, pnlLeft);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    leftLayout()->insertWidget(next++, lblNote);
  }
  for (int i = 0; i < def_.notes.size(); ++i) {
    auto* note = new QLabel(def_.notes[i], pnlLeft);
    note->setObjectName(QStringLiteral("lblNote%1").arg(i + 1));
    note->setWordWrap(true);
    leftLayout()->insertWidget(next++, note);
  }
  // View is hidden for balance and in/out reports, and also whenever viewHidden is set.
  if (def_.kind == reports::ReportKind::Balance) btnView->hide();

  if (def_.kind == reports::ReportKind::InOut) btnView->hide();
  if (def_.page == QLatin1String("TfrmInOutSum")) btnPrint->hide();
  // Bill-detail pages never print; other pages keep print enabled only when printKindOfPage finds
  // a print kind for the page.
  if (def_.kind == reports::ReportKind::BillDetail) {
    btnPrint->hide();
    // The page's own warning for an empty grid.
    setCommand(QStringLiteral("btnView"), [this] { ViewRecord(); });
  } else if (!printing::printKindOfPage(def_.page)) {
    btnPrint->setEnabled(false);  // no report template prints this page
  }
  if (def_.viewHidden) btnView->hide();

  if (def_.chart.kind != reports::ChartKind::None) {
    // The grid is moved from the body layout into a vertical splitter shared with the chart, split
    // 3:2 in the grid's favour.
    auto* split = new QSplitter(Qt::Vertical, DBGrid->parentWidget());
    split->setObjectName(QStringLiteral("splChart"));
    bodyLayout()->removeWidget(DBGrid);
    split->addWidget(DBGrid);
    chartPane = new ReportChartPane(split);
    // Uses the data module's MoneySet when there is one, otherwise the context settings'.
    chartPane->setValueFormat(env.ctx.dm ? env.ctx.dm->settings().MoneySet
                                           : env.ctx.settings.MoneySet);
    split->addWidget(chartPane);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    bodyLayout()->addWidget(split, 1);
    btnChart = addButton(QStringLiteral("btnChart"), QStringLiteral("图表"),
                         QStringLiteral("x-office-presentation"), nullptr);
    btnChart->setCheckable(true);
    // The chart starts visible to match the checked button; each query fills it through
    // updateChart.
    btnChart->setChecked(true);
    connect(btnChart, &QToolButton::toggled, this, [this](bool on) { setChartVisible(on); });
    connect(chartPane, &ReportChartPane::hideRequested, this, [this] { setChartVisible(false); });
  }
}

void TfrmReportPage::buildPeriodPicker() {
  cbbPeriod = new QComboBox(this);
  cbbPeriod->setObjectName(def_.picker == reports::PeriodPicker::Month ? QStringLiteral("cbbMonth")
                                                                      : QStringLiteral("cbbYear"));
  cbbPeriod->setEditable(false);
  const bool month = def_.picker == reports::PeriodPicker::Month;
  cbbPeriod->addItems(month ? reports::salesMonthEntries() : reports::salesYearEntries());
  cbbPeriod->setCurrentIndex(0);  // "本月" / "今年"
  // Choosing sets the two dates; the report runs on "生成报表".
  connect(cbbPeriod, &QComboBox::activated, this, [this, month](int index) {
    const QString entry = cbbPeriod->itemText(index);
    const QDate today = QDate::currentDate();
    // Month entries are resolved against today and the current end date; an entry that gives no
    // period leaves both dates unchanged.
    const auto p = month ? reports::salesMonthPeriod(entry, today, dDate2->date())
                         : reports::salesYearPeriod(entry, today);
    if (!p) return;
    dDate1->setDate(p->begin);
    dDate2->setDate(p->end);
  });
}

void TfrmReportPage::setChartVisible(bool visible) {
  if (!chartPane) return;
  chartPane->setVisible(visible);
  // When the pane's own hide button calls this, unchecking 图表 emits toggled, which calls here
  // again and stops because the states then match.
  if (btnChart->isChecked() != visible) btnChart->setChecked(visible);
  // Showing redraws from the current grid, because updates are skipped while the chart is hidden.
  if (visible) updateChart();
}

void TfrmReportPage::updateChart() {
  // A hidden chart costs nothing; it catches up when shown.
  if (!chartPane || chartPane->isHidden() || !DBGrid->isOpen()) return;
  const reports::ReportChart& c = def_.chart;
  // Every row is fetched so the chart covers the whole result, not only the loaded part.
  DBGrid->fetchAll();
  std::vector<std::pair<QString, Money>> rows;
  rows.reserve(size_t(DBGrid->loadedRows()));
  for (int r = 0; r < DBGrid->loadedRows(); ++r)
    rows.emplace_back(DBGrid->text(r, c.labelField), DBGrid->money(r, c.valueField));
  // The value column's title becomes the amount's name on the chart.
  chartPane->setPoints(reports::chartPoints(c, rows), DBGrid->columnTitle(c.valueField));
}

QWidget* TfrmReportPage::filterValue(const QString& key) const {
  // Checks the warehouse boxes first, then the lists, then the lookup fields; an unknown key gives
  // null.
  if (auto* w = warehouses_.value(key)) return w;
  if (auto* c = lists_.value(key)) return c;
  return lookups_.value(key);
}

void TfrmReportPage::setFilter(const QString& key, const QString& value) {
  // Checking the box is what makes params use the value; the value is set in whichever map holds
  // the key.
  if (QCheckBox* c = checks_.value(key)) c->setChecked(true);
  if (WarehouseBox* w = warehouses_.value(key)) w->setWarehouse(value);
  if (QComboBox* c = lists_.value(key)) c->setCurrentText(value);
  if (LookupField* l = lookups_.value(key)) l->setValue(QString(), value);
}

void TfrmReportPage::chooseValue(const reports::ReportFilter& f) {
  LookupField* field = lookups_.value(f.key);
  // Only lookup-field filters have a chooser; the other input kinds end in the empty cases below.
  if (!field) return;
  switch (f.input) {
    case FilterInput::Goods: {
      TfrmSelectSp chooser(dm(), this);
      chooser.ShowSpInfo(QString());
      // Only the first selected goods is used, and only when the chooser reports a selection.
      if (chooser.FIsSelect && !chooser.selectedGoods().empty())
        field->setValue(QString(), chosenGoodsField(chooser.selectedGoods().front(), f.chooserField));
      break;
    }
    case FilterInput::Unit:
      if (auto c = TfrmSelectCustom::pick(dm(), this)) field->setValue(QString(), c->name);
      break;
    case FilterInput::Employee:
      if (auto e = TfrmSelectEmp::pick(dm(), this)) field->setValue(QString(), e->name);
      break;
    case FilterInput::Dictionary: {
      TfrmGroup group(dm(), this);
      group.ShowME(f.dictionaryList);
      // A blank class name from the dialog leaves the field as it was.
      if (!group.FClassName.trimmed().isEmpty()) field->setValue(QString(), group.FClassName.trimmed());
      break;
    }
    case FilterInput::GoodsClass: {
      TfrmClassSelect select(dm(), this);
      select.ShowMe(QStringLiteral("ZlSpClass"));
      if (!select.GetClass().isEmpty()) field->setValue(QString(), select.GetClass());
      break;
    }
    case FilterInput::Warehouse:
    case FilterInput::AuditState:
    case FilterInput::Account:
      break;
  }
}

reports::BillStateOption TfrmReportPage::state() const {
  // Without state options the radio buttons are null and the result is always Audited.
  if (rbCancel && rbCancel->isChecked()) return reports::BillStateOption::Unaudited;
  if (rbAll && rbAll->isChecked()) return reports::BillStateOption::All;
  return reports::BillStateOption::Audited;
}

reports::ReportParams TfrmReportPage::params() const {
  reports::ReportParams p;
  p.from = dDate1->date();
  p.to = dDate2->date();
  p.state = state();
  if (cbbType) p.grouping = cbbType->currentIndex();
  for (const reports::ReportFilter& f : def_.filters) {
    const QCheckBox* check = checks_.value(f.key);
    // Unchecked or unknown filters are skipped, and a checked filter with a blank value adds
    // nothing.
    if (!check || !check->isChecked()) continue;
    QString value;
    // The value comes from whichever map holds the key and is stored trimmed.
    if (const WarehouseBox* w = warehouses_.value(f.key)) value = w->warehouse();
    if (const LookupField* l = lookups_.value(f.key)) value = l->text();
    if (const QComboBox* c = lists_.value(f.key)) value = c->currentText();
    if (!value.trimmed().isEmpty()) p.filters.insert(f.key, value.trimmed());
  }
  return p;
}

void TfrmReportPage::RefreshRecord() {
  try {
    runQuery();
  } catch (const std::exception& e) {
    // Errors become warnings when the definition asks for it and always for the TfrmInOutSum page;
    // the prefix comes from the definition.
    if (def_.errorAsWarning || def_.page == QLatin1String("TfrmInOutSum"))
      ShowWarning(errorText(e, def_.errorPrefix));
    else
      ShowError(errorText(e, def_.errorPrefix));
  }
}

void TfrmReportPage::runQuery() {
  // The busy state spans the column change, the query and the chart update.
  BusyScope busy;
  {
    const reports::ReportParams p = params();
    if (def_.columnsFor) {
      // The statistics type decides the columns.
      std::vector<GridColumnSpec> specs;
      for (const reports::ReportColumn& c : def_.columnsOf(p))
        specs.emplace_back(c.field, c.title, c.sum, 0, c.format);
      // Columns are replaced before opening, so the grid's columns are chosen from the same params
      // as the query.
      DBGrid->setColumns(specs);
    }
    DBGrid->open(dm(), def_.build(p));
    // Reached only when open succeeds; a throw skips the chart and goes to the caller's handler.
    updateChart();
  }
}

// Prints every row of a grid under a print kind given by name, doing nothing for an unknown name;
// the same dataset is passed as both datasets, and rows are taken whole.
void printGridRows(data::Tdm& dm, DataGrid& grid, const QString& kind, QWidget* parent,
                   const QDate& begin, const QDate& end) {
  const std::optional<printing::TBillType> type = printing::printKindFromName(kind);
  if (!type) return;
  grid.fetchAll();
  const QueryModel* m = grid.queryModel();
  QStringList columns;
  for (int c = 0; c < m->columnCount(); ++c) columns << m->fieldName(c);
  std::vector<std::vector<db::Value>> rows;
  for (int r = 0; r < m->rowCount(); ++r) rows.push_back(m->rowValues(r));
  printing::ReportDataset data = printing::datasetFromRows(columns, std::move(rows));
  printing::ShowReport(dm, *type, data, data, parent, begin, end);
}

void TfrmReportPage::PrintRecord() {
  const auto type = printing::printKindOfPage(def_.page);
  if (!type) return;
  // The report prints every row of the page, also those not fetched yet.
  QueryModel* m = DBGrid->queryModel();
  while (m->canFetchMore()) m->fetchMore();
  QStringList columns;
  for (int c = 0; c < m->columnCount(); ++c) columns << m->fieldName(c);
  std::vector<std::vector<db::Value>> rows;
  rows.reserve(size_t(m->rowCount()));
  for (int r = 0; r < m->rowCount(); ++r) {
    const data::Row& v = m->rowValues(r);
    // Each row is cut to the number of field names, e.g. a 7-value row with 5 fields keeps its
    // first 5.
    rows.emplace_back(v.begin(), v.begin() + std::min<std::ptrdiff_t>(v.size(), columns.size()));
  }
  const printing::ReportDataset ds = printing::datasetFromRows(columns, std::move(rows));
  // Pages without a date range pass null dates to the report.
  printing::ShowReport(dm(), *type, ds, ds, this, def_.dateRange ? dDate1->date() : QDate(),
                       def_.dateRange ? dDate2->date() : QDate());
}

void TfrmReportPage::ViewRecord() {
  // An empty grid shows the definition's message instead of opening a bill.
  if (DBGrid->isEmpty()) {
    ShowWarning(def_.emptyViewMessage);
    return;
  }
  // The bill kind comes from the definition and the code from the current row's BILLCODE column.
  openBillForView(dm(), this, def_.billKind, DBGrid->currentText(QStringLiteral("BILLCODE")));
}

void TfrmReportPage::loadFirst() {
  // The run when the page opens: a failure there is the page's start.
  try {
    runQuery();
  } catch (const std::exception& e) {
    // A first-load failure uses the kInitFailed prefix and is always shown as an error, whatever
    // errorAsWarning says.
    ShowError(errorText(e, kInitFailed));
  }
}

void TfrmReportPage::pageShown() {
  // The base class runs first; the first caption filter was already applied in the constructor.
  TfrmBaseQueryManager::pageShown();
  // The bill kind's own captions after the goods table's.
  for (size_t i = 1; i < def_.captionFilters.size(); ++i)
    DBGrid->applyFieldInfo(dm(), def_.captionFilters[i]);
}

}  // namespace qm::ui

