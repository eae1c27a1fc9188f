#pragma once
// The chart pane under a sales page's grid (and the home page's small
// sales chart): one bar per period or per top entry, drawn with Qt Charts
// from the engine's exact bars (reports::chartPoints). The pane has its
// own "导出图片" (PNG) and "隐藏图表"; the page's toolbar button "图表"
// shows it again.

#include <QWidget>
#include <vector>

#include "engine/reports/ReportCharts.h"

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QChart;
class QCategoryAxis;
class QChartView;
class QLabel;
class QToolButton;

namespace qm::ui {

class ReportChartPane : public QWidget {
  Q_OBJECT
 public:
  // `compact`: the home page's small chart, no buttons.
  explicit ReportChartPane(QWidget* parent = nullptr, bool compact = false);

  // Draws the bars; `valueTitle` names the amount ("商品总金额").
  void setPoints(const std::vector<reports::ChartPoint>& points, const QString& valueTitle);
  const std::vector<reports::ChartPoint>& points() const { return points_; }
  // The display format of the amounts on the value axis (MoneySet);
  // "0.00" until set.
  void setValueFormat(const QString& pattern);
  QCategoryAxis* valueAxis() const { return yAxis_; }

  QChart* chart() const { return chart_; }
  QChartView* view() const { return view_; }
  // The drawn bars (nullptr before the first setPoints).
  QBarSet* barSet() const { return bars_; }

  // Writes the chart as a PNG image; false when it cannot be written.
  bool exportPng(const QString& fileName) const;

  QToolButton* btnExport = nullptr;  // "导出图片"
  QToolButton* btnHide = nullptr;    // "隐藏图表"

 signals:
  void hideRequested();

 private:
  void askAndExport();

  QChart* chart_ = nullptr;
  QChartView* view_ = nullptr;
  QBarSeries* series_ = nullptr;
  QBarSet* bars_ = nullptr;
  QBarCategoryAxis* xAxis_ = nullptr;
  QCategoryAxis* yAxis_ = nullptr;
  QString valueFormat_ = QStringLiteral("0.00");
  QLabel* title_ = nullptr;
  std::vector<reports::ChartPoint> points_;
};

}  // namespace qm::ui
