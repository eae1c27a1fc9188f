/*
 * Draws report amounts as one bar series in a Qt Charts view, optionally with a title and PNG
 * export and hide buttons above it. setPoints stores the points, creates the series and both axes
 * on first use and refills them on each later call, converting amounts to double only for drawing
 * and choosing round value-axis steps. setValueFormat changes the tick label format and redraws
 * from the stored points. Hiding is only signalled; the owner reacts to hideRequested.
 */
#include "reports/ReportChartPane.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "ui/Messages.h"

namespace qm::ui {

ReportChartPane::ReportChartPane(QWidget* parent, bool compact) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlChart"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  // In compact mode the title and both buttons stay null, which setPoints checks for the title.
  if (!compact) {
    auto* bar = new QHBoxLayout;
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("lblChart"));
    bar->addWidget(title_, 1);
    btnExport = new QToolButton(this);
    btnExport->setObjectName(QStringLiteral("btnChartExport"));
    btnExport->setText(QStringLiteral("导出图片"));
    btnHide = new QToolButton(this);
    btnHide->setObjectName(QStringLiteral("btnChartHide"));
    btnHide->setText(QStringLiteral("隐藏图表"));
    bar->addWidget(btnExport);
    bar->addWidget(btnHide);
    layout->addLayout(bar);
    connect(btnExport, &QToolButton::clicked, this, [this] { askAndExport(); });
    connect(btnHide, &QToolButton::clicked, this, &ReportChartPane::hideRequested);
  }
  chart_ = new QChart;
  chart_->legend()->hide();
  // Without animation each refill is drawn at once.
  chart_->setAnimationOptions(QChart::NoAnimation);
  chart_->setMargins(QMargins(4, 4, 4, 4));
  view_ = new QChartView(chart_, this);
  view_->setObjectName(QStringLiteral("chartView"));
  view_->setRenderHint(QPainter::Antialiasing);
  view_->setMinimumHeight(compact ? 140 : 180);
  layout->addWidget(view_, 1);
}

void ReportChartPane::setPoints(const std::vector<reports::ChartPoint>& points,
                                const QString& valueTitle) {
  points_ = points;
  if (!bars_) {
    // One series and its two axes for the pane's life; each run refills them.
    series_ = new QBarSeries;
    bars_ = new QBarSet(valueTitle);
    series_->append(bars_);
    chart_->addSeries(series_);
    xAxis_ = new QBarCategoryAxis;
    chart_->addAxis(xAxis_, Qt::AlignBottom);
    series_->attachAxis(xAxis_);
    yAxis_ = new QCategoryAxis;
    yAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart_->addAxis(yAxis_, Qt::AlignLeft);
    series_->attachAxis(yAxis_);
  }
  bars_->setLabel(valueTitle);
  // Empties the bar set but keeps it, its series and the axis bindings in place.
  if (bars_->count() > 0) bars_->remove(0, bars_->count());
  QStringList labels;
  double top = 0;
  for (const reports::ChartPoint& p : points) {
    // Drawing only: the exact figure stays in points().
    const double v = static_cast<double>(p.value.raw()) / static_cast<double>(Money::kScale);
    bars_->append(v);
    top = std::max(top, v);
    labels << p.label;
  }
  xAxis_->clear();
  xAxis_->append(labels);
  // More than 12 category labels are drawn vertically so they do not overlap.
  xAxis_->setLabelsAngle(labels.size() > 12 ? -90 : 0);
  // Round steps (1, 2 or 5 times a power of ten), each labelled in the
  // amount's display format.
  const double wanted = top > 0 ? top * 1.05 / 5 : 0.2;
  const double power = std::pow(10.0, std::floor(std::log10(wanted)));
  double step = power;
  for (const double f : {1.0, 2.0, 5.0, 10.0})
    if (f * power >= wanted) {
      step = f * power;
      break;
    }
  // Example: top 1000 gives wanted 210, power 100, step 500 (1 and 2 times 100 are too small) and
  // ceil(1050 / 500) = 3 steps, so the axis runs 0 to 1500; top 0 gives one step of 0.2.
  const int steps = std::max(1, static_cast<int>(std::ceil(top * 1.05 / step)));
  // Every old tick is removed by its label before the new ones are added.
  for (const QString& old : yAxis_->categoriesLabels()) yAxis_->remove(old);
  for (int i = 0; i <= steps; ++i) {
    // Each tick value goes through Money so its label is written in the pane's value format.
    const Money tick = Money::fromText(QString::number(step * i, 'f', 4));
    yAxis_->append(tick.format(valueFormat_), step * i);
  }
  yAxis_->setRange(0, step * steps);
  if (title_) title_->setText(valueTitle);
}

void ReportChartPane::setValueFormat(const QString& pattern) {
  valueFormat_ = pattern.isEmpty() ? QStringLiteral("0.00") : pattern;
  // Before the first setPoints the pattern is only stored and used by the first draw.
  if (bars_) setPoints(points_, bars_->label());
}

bool ReportChartPane::exportPng(const QString& fileName) const {
  // Grabs the chart view as currently drawn, so the image has the view's size.
  return view_->grab().save(fileName, "PNG");
}

void ReportChartPane::askAndExport() {
  QString file = messenger().saveFileName(QStringLiteral("导出图片"), QString(),
                                          QStringLiteral("PNG 图片 (*.png)"));
  if (file.isEmpty()) return;
  // The name is kept when it already ends in .png in any letter case.
  if (!file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) file += QStringLiteral(".png");
  if (exportPng(file))
    ShowInfo(QStringLiteral("图表已导出到：") + file);
  else
    ShowWarning(QStringLiteral("图表导出失败：") + file);
}

}  // namespace qm::ui
