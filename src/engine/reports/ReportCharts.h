#pragma once
// The charts beside the sales pages and on the home page: the bars a
// definition's chart (ReportChart) makes of a report's rows. The bars are
// exact sums; only drawing turns them into floating point.
//
//   std::vector<std::pair<QString, Money>> rows = …;   // label, value per row
//   std::vector<ChartPoint> bars = chartPoints(def.chart, rows);

#include <QDate>
#include <QString>
#include <utility>
#include <vector>

#include "engine/common/Money.h"
#include "engine/data/AccountSetRef.h"
#include "engine/reports/ReportDefinition.h"

namespace qm::reports {

struct ChartPoint {
  QString label;
  Money value;
  bool operator==(const ChartPoint& o) const { return label == o.label && value == o.value; }
};

// The bar that gathers the entries after the top ones.
inline const char* const kChartRestLabel = "其他";

// Periods: one bar per label, in label order (the period keys sort as
// dates). Top: one bar per label, the largest first (ties by label), the
// first `chart.top` of them, then "其他" with the sum of the rest when
// there is a rest. Rows with the same label are added up.
std::vector<ChartPoint> chartPoints(const ReportChart& chart,
                                    const std::vector<std::pair<QString, Money>>& rows);

// The home page's chart: the amount (BILLMONEY) of the audited sales
// deliveries of each of the `days` days up to `today`, oldest first, every
// day present (0 when nothing was sold). Labels "MM-dd".
std::vector<ChartPoint> recentDailySales(data::AccountSetRef set, const QDate& today, int days = 30);

}  // namespace qm::reports
