/*
 * Turns report rows into chart bars. chartPoints merges rows by label into exact Money sums and,
 * for a Top chart, keeps the largest bars and folds the remainder into one rest bar, so the total
 * is unchanged. recentDailySales runs a report definition over a date window and yields one bar
 * per calendar day.
 */
#include "engine/reports/ReportCharts.h"

#include <algorithm>
#include <map>

#include "engine/reports/ReportRun.h"

namespace qm::reports {

std::vector<ChartPoint> chartPoints(const ReportChart& chart,
                                    const std::vector<std::pair<QString, Money>>& rows) {
  // The map both merges duplicate labels and orders the bars by label, which is already the
  // Periods order.
  std::map<QString, Money> byLabel;
  for (const auto& [label, value] : rows) byLabel[label] += value;
  std::vector<ChartPoint> points;
  points.reserve(byLabel.size());
  for (const auto& [label, value] : byLabel) points.push_back({label, value});
  if (chart.kind != ChartKind::Top) return points;
  std::stable_sort(points.begin(), points.end(),
                   [](const ChartPoint& a, const ChartPoint& b) { return b.value < a.value; });
  // A top of 0 or less still keeps one bar. For example, 12 labels with top 10 give 10 bars plus a
  // rest bar holding the sum of the last 2.
  const size_t top = static_cast<size_t>(std::max(1, chart.top));
  if (points.size() <= top) return points;
  ChartPoint rest{QString::fromUtf8(kChartRestLabel), Money()};
  for (size_t i = top; i < points.size(); ++i) rest.value += points[i].value;
  points.resize(top);
  points.push_back(rest);
  return points;
}

std::vector<ChartPoint> recentDailySales(data::AccountSetRef set, const QDate& today, int days) {
  const ReportDefinition& def = reportDefinition(QStringLiteral("TfrmDaySaleBill"));
  ReportParams p;
  // With days 30 the window starts 29 days before today, so it spans exactly `days` dates
  // including today.
  p.from = today.addDays(1 - days);
  p.to = today;
  p.filters.insert(QStringLiteral("audit"), QString::fromUtf8(kAuditStateTexts[1]));
  const ReportTable t = runReport(set.connection(), def, p);
  size_t dateAt = 0, moneyAt = 0;
  for (size_t c = 0; c < t.columns.size(); ++c) {
    if (t.columns[c].field == QLatin1String("DDATE")) dateAt = c;
    if (t.columns[c].field == QLatin1String("BILLMONEY")) moneyAt = c;
  }
  std::map<QDate, Money> byDay;
  for (const auto& row : t.rows) {
    const auto* d = std::get_if<QDate>(&row[dateAt]);
    const auto* m = std::get_if<Money>(&row[moneyAt]);
    if (d && m) byDay[*d] += *m;
  }
  std::vector<ChartPoint> points;
  for (QDate d = p.from; d <= p.to; d = d.addDays(1))
    points.push_back({d.toString(QStringLiteral("MM-dd")), byDay.count(d) ? byDay[d] : Money()});
  return points;
}

}  // namespace qm::reports
