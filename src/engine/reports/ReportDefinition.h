#pragma once
// The report definitions: every report page of the program is one entry
// here, keyed by its page class (TfrmViewStock, TfrmInOutSum, …). A
// definition owns the report's query and its parameters, its columns with
// titles, display formats and footer sums, and the filters the page offers;
// the page only builds its controls from it and shows the rows, and the
// command line (quillmar-cli report) and the benchmarks run the very same
// definition without a window.
//
// Usage:
//   const ReportDefinition& def = reportDefinition("TfrmSXCHDetail");
//   ReportParams p;
//   p.from = QDate(2024, 3, 1); p.to = QDate(2024, 3, 31);
//   p.filters["warehouse"] = "总仓";
//   data::QueryText q = def.build(p);       // values bound, never spliced
//
// Filter values are bound as parameters; only column names from these
// tables reach the SQL text.

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/data/FieldCaptions.h"
#include "engine/data/NamedQueries.h"

namespace qm::reports {

// "状态选项" of the detail reports.
enum class BillStateOption { Audited, Unaudited, All };

// Where a filter's value comes from on the page.
enum class FilterInput {
  Goods,       // goods chooser, the field `chooserField` of the chosen goods
  Warehouse,   // list of the warehouses (no typing)
  Employee,    // employee chooser, EmpName
  Unit,        // trading-unit chooser, CusName
  Dictionary,  // dictionary chooser of list `dictionaryList`
  GoodsClass,  // goods-class chooser; the value is the class ID (text before ")")
  AuditState,  // list "未审核" / "已审核"; the compared column is a boolean
  Account,     // list of the accounts in use (no typing); the value is the code
               // (text before ")" when given as code + ")" + name)
};

// The texts of an AuditState filter.
inline const char* const kAuditStateTexts[] = {"未审核", "已审核"};

struct ReportFilter {
  QString key;      // option name of the command line ("goods-code")
  QString caption;  // the check box ("商品编码")
  FilterInput input = FilterInput::Goods;
  QString chooserField;    // Goods: SPCODE, SPNAME, …
  int dictionaryList = 0;  // Dictionary: the list number
  QString column;          // the compared column, fixed in code ("T.spcode")
};

struct ReportColumn {
  QString field;  // as the query names it (upper case)
  QString title;
  data::ColumnFormat format = data::ColumnFormat::None;
  bool sum = false;  // footer sum
};

// A column with the display format its name implies (data::columnFormat),
// or the one given.
ReportColumn reportColumn(const char* field, const char* title, bool sum = false);
ReportColumn reportColumn(const char* field, const char* title, data::ColumnFormat format,
                          bool sum = false);

struct ReportParams {
  QDate from, to;
  BillStateOption state = BillStateOption::Audited;
  // Filter key -> value; blank values are no filter.
  QMap<QString, QString> filters;
  // Stock report: the goods classes (a class and its descendants; empty:
  // every class), the field search and the two settings that hide rows.
  std::vector<std::int64_t> classIds;
  QString searchField;  // a key of stockSearchFields(); empty: none
  QString searchKey;
  bool exactSearch = false;
  bool hideZeroStock = false;      // iShowZero
  bool hideDisabledGoods = false;  // SpState
  // "统计类型" of the statistics pages: an index into the definition's
  // groupings (0: the first).
  int grouping = 0;
  // The grouped reports read the bill lines instead of the report sums
  // (the test that compares both; the benchmark).
  bool fromLines = false;
};

// The period list beside the dates ("月份选择", "年份选择").
enum class PeriodPicker { None, Month, Year };
// The range a page opens with.
enum class DefaultRange { Month, Year };

// The chart beside a page's grid: one bar per label, the value column
// summed per label. Periods: every label in order; Top: the largest
// `top` labels and one bar "其他" with the rest, so that the bars always
// add up to the grid's footer.
enum class ChartKind { None, Periods, Top };
struct ReportChart {
  ChartKind kind = ChartKind::None;
  QString labelField;  // DDATE, CUSNAME, BILLMAN
  QString valueField;  // SPMONEY, BILLMONEY
  int top = 10;
};

// What a report page does beside showing rows.
// Balance: receivables and payables per unit; Account: the movements of the
// settlement accounts.
enum class ReportKind { Stock, StockWarning, InOut, BillDetail, Count, Profit, Sales, Balance, Account };

struct ReportDefinition {
  QString page;      // TfrmInOutSum
  QString caption;   // 进出存汇总
  QString formName;  // frmInOutSum: saved layout
  QString module;    // rights module (menu item) mmJXCSUM
  ReportKind kind = ReportKind::BillDetail;
  bool dateRange = true;     // 开始日期 / 结束日期
  bool stateOptions = false;  // 状态选项
  // Message prefix of a failing run ("生成…出错：").
  QString errorPrefix;
  // The custom captions applied to the columns (goods table; bill kind).
  std::vector<data::FieldCaptionFilter> captionFilters;
  std::vector<ReportColumn> columns;
  std::vector<ReportFilter> filters;
  // Detail pages: the bill kind code of "查看" (XS, XT, …) and the warning
  // for an empty grid.
  QString billKind;
  QString emptyViewMessage;
  // Notes shown on the page under its filters ("提醒：未审核单据不在统计范围内").
  QStringList notes;
  // The query with its parameters.
  std::function<data::QueryText(const ReportParams&)> build;

  // "统计类型": the entries of the grouping list (no typing); empty: none.
  QStringList groupings;
  // Columns that follow the parameters (the grouping); unset: `columns`.
  std::function<std::vector<ReportColumn>(const ReportParams&)> columnsFor;
  // Lines of text on the panel under the filters.
  QString panelNote;
  PeriodPicker picker = PeriodPicker::None;
  DefaultRange defaultRange = DefaultRange::Month;
  bool viewHidden = false;      // no "查看"
  bool errorAsWarning = false;  // a failing run shows a warning, not an error
  ReportChart chart;

  // The columns of a run with `p`.
  std::vector<ReportColumn> columnsOf(const ReportParams& p) const;

  const ReportFilter* filter(const QString& key) const;
  const ReportColumn* column(const QString& field) const;
};

// Every report, in menu order.
const std::vector<ReportDefinition>& reportDefinitions();
// The report of a page class (case-insensitive); nullptr when none.
const ReportDefinition* findReport(const QString& page);
// The same; throws std::invalid_argument when none.
const ReportDefinition& reportDefinition(const QString& page);

// The shared piece of the filters: " AND <column> = :f<n>" for every filter
// of `def` with a non-blank trimmed value in `p`, in the definition's order.
// A class filter takes the ID before ")" and compares it as a number; a value
// that is not a number there matches nothing.
void appendFilters(const ReportDefinition& def, const ReportParams& p, data::QueryCondition& c);
// The same, leaving out the filters whose keys are in `skip`.
void appendFilters(const ReportDefinition& def, const ReportParams& p, data::QueryCondition& c,
                   const QStringList& skip);
// The value a filter compares with: the class ID before ")" of a class
// filter (-1 when it is no number: nothing matches), the code of an account;
// nullopt for a blank value and for the audit state (no column value).
std::optional<db::Value> filterValue(const ReportFilter& f, const ReportParams& p);
// One filter alone, its value bound as `name`; nothing when its value is
// blank.
void appendFilter(const ReportFilter& f, const ReportParams& p, data::QueryCondition& c,
                  const QString& name);

// A filter of the pages: key (command line option), caption, input, the
// compared column, the chooser's field, the dictionary list.
ReportFilter reportFilter(const char* key, const char* caption, FilterInput input,
                          const char* column, const char* chooserField = "", int list = 0);
// The goods filters of the detail and statistics pages, in their order:
// code, name, model, brand, colour (dictionaries 3, 2, 1), barcode, class,
// over the lines "b" and the goods "c".
std::vector<ReportFilter> goodsReportFilters();

// " AND <isSh>=TRUE" / "=FALSE" / nothing.
QString stateCondition(BillStateOption s, const QString& isShColumn);

// ---- the stock report ----
// "查询字段" of the stock report: the caption and the compared column.
struct StockSearchField {
  QString caption;  // 商品编码
  QString column;   // b.SpCode
};
const std::vector<StockSearchField>& stockSearchFields();

// The definitions of each family (used to build the table).
std::vector<ReportDefinition> stockReports();
std::vector<ReportDefinition> inOutReports();
std::vector<ReportDefinition> billDetailReports();
std::vector<ReportDefinition> countReports();
std::vector<ReportDefinition> profitReports();
std::vector<ReportDefinition> salesReports();
std::vector<ReportDefinition> balanceReports();

}  // namespace qm::reports
