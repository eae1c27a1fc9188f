#pragma once
// The report pages over an engine report definition (engine/reports): the
// in/out summary and details, the eight bill detail reports and the
// receivables and payables per unit. The page
// builds its left panel from the definition (the dates, a check box and a
// value box per filter, the "状态选项" group), runs the definition's query
// on its grid and shows the definition's columns, formats and footers; it
// adds no SQL of its own.
//
// A filter's value box is disabled while its check box is unticked; a
// warehouse is chosen from the list, every other value through its chooser
// (goods, trading unit, employee, dictionary, goods class), an audit state
// from its list. The report runs when the page opens, on "生成报表" and
// when a state option is chosen. The statistics pages add "统计类型" (the
// grid's columns follow it), the monthly and yearly sales pages their
// period list (choosing sets the dates, the report runs on "生成报表"),
// and the sales pages a chart of the grid's amounts under the grid.

#include <QHash>

#include "engine/reports/ReportDefinition.h"
#include "forms/base/ListPages.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QSplitter;

namespace qm::ui {

// The message of a report page whose run fails when it opens.
inline const QString kInitFailed = QStringLiteral("初始化失败。");

class DataGrid;
class LookupField;
class ReportChartPane;
class WarehouseBox;

// Prints every row of `grid` with the report kind named `kind`
// ("btInOutDetail"), the rows as both datasets.
void printGridRows(data::Tdm& dm, DataGrid& grid, const QString& kind, QWidget* parent,
                   const QDate& begin = {}, const QDate& end = {});

class TfrmReportPage : public TfrmBaseQueryLeftManager {
  Q_OBJECT
 public:
  // `page`: the page class of the definition (TfrmInOutSum).
  TfrmReportPage(const PageEnv& env, const QString& page, QWidget* parent = nullptr);

  const reports::ReportDefinition& definition() const { return def_; }
  // The parameters the panel gives now.
  reports::ReportParams params() const;

  QCheckBox* filterCheck(const QString& key) const { return checks_.value(key); }
  QWidget* filterValue(const QString& key) const;
  // Ticks the filter and puts `value` in its box, as a choice does.
  void setFilter(const QString& key, const QString& value);

  QGroupBox* gbState = nullptr;  // "状态选项"
  QRadioButton* rbComfir = nullptr;  // 统计已审核单据
  QRadioButton* rbCancel = nullptr;  // 统计未审核单据
  QRadioButton* rbAll = nullptr;     // 统计全部单据
  QComboBox* cbbType = nullptr;      // "统计类型" (statistics pages)
  QComboBox* cbbPeriod = nullptr;    // "月份选择" / "年份选择" (monthly, yearly pages)
  QLabel* lblNote = nullptr;         // the panel's reminder
  // The chart under the grid (sales pages) and the toolbar button that
  // shows and hides it.
  ReportChartPane* chartPane = nullptr;
  QToolButton* btnChart = nullptr;
  // Shows or hides the chart; a shown chart follows the grid's rows.
  void setChartVisible(bool visible);

  void RefreshRecord() override;
  // "查看": the current line's bill, read-only.
  void ViewRecord() override;
  // "打印": the page's rows (master and detail) with its period.
  void PrintRecord() override;

 protected:
  void loadFirst() override;
  // Runs the report with the panel's parameters; throws what the run throws.
  void runQuery();
  void pageShown() override;

 private:
  void chooseValue(const reports::ReportFilter& f);
  reports::BillStateOption state() const;
  void buildPeriodPicker();
  void updateChart();

  const reports::ReportDefinition& def_;
  QHash<QString, QCheckBox*> checks_;
  QHash<QString, LookupField*> lookups_;
  QHash<QString, WarehouseBox*> warehouses_;
  QHash<QString, QComboBox*> lists_;  // AuditState filters
};

// The pages, by their class names.
#define QM_REPORT_PAGE(Name)                                                        \
  class Name : public TfrmReportPage {                                              \
   public:                                                                          \
    explicit Name(const PageEnv& env, QWidget* parent = nullptr)                    \
        : TfrmReportPage(env, QStringLiteral(#Name), parent) {}                     \
  };
QM_REPORT_PAGE(TfrmInOutSum)
QM_REPORT_PAGE(TfrmInOutDetail)
QM_REPORT_PAGE(TfrmInOutDetailByUnit)
QM_REPORT_PAGE(TfrmSXCHDetail)
QM_REPORT_PAGE(TfrmSXTHDetail)
QM_REPORT_PAGE(TfrmCKJHDetail)
QM_REPORT_PAGE(TfrmCKTHDetail)
QM_REPORT_PAGE(TfrmSPRKDetail)
QM_REPORT_PAGE(TfrmSPCKDetail)
QM_REPORT_PAGE(TfrmKCPDDetail)
QM_REPORT_PAGE(TfrmCKDBDetail)
QM_REPORT_PAGE(TfrmCKCount)
QM_REPORT_PAGE(TfrmXSCount)
QM_REPORT_PAGE(TfrmOtherCount)
QM_REPORT_PAGE(TfrmSpLR)
QM_REPORT_PAGE(TfrmBillLRSum)
QM_REPORT_PAGE(TfrmDaySaleBill)
QM_REPORT_PAGE(TfrmDaySale)
QM_REPORT_PAGE(TfrmMonthSaleBill)
QM_REPORT_PAGE(TfrmMonthSale)
QM_REPORT_PAGE(TfrmYearSaleBill)
QM_REPORT_PAGE(TfrmYearSale)
QM_REPORT_PAGE(TfrmKhSum)
QM_REPORT_PAGE(TfrmEmpSum)
QM_REPORT_PAGE(TfrmYsGetCount)
QM_REPORT_PAGE(TfrmYfGetCount)
#undef QM_REPORT_PAGE

}  // namespace qm::ui
