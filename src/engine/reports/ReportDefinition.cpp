#include "engine/reports/ReportDefinition.h"

#include <stdexcept>

namespace qm::reports {

ReportColumn reportColumn(const char* field, const char* title, bool sum) {
  const QString f = QString::fromUtf8(field);
  return {f, QString::fromUtf8(title), data::columnFormat(f), sum};
}

ReportColumn reportColumn(const char* field, const char* title, data::ColumnFormat format,
                          bool sum) {
  return {QString::fromUtf8(field), QString::fromUtf8(title), format, sum};
}

const ReportFilter* ReportDefinition::filter(const QString& key) const {
  for (const ReportFilter& f : filters)
    if (f.key.compare(key, Qt::CaseInsensitive) == 0) return &f;
  return nullptr;
}

const ReportColumn* ReportDefinition::column(const QString& field) const {
  for (const ReportColumn& c : columns)
    if (c.field.compare(field, Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

const std::vector<ReportDefinition>& reportDefinitions() {
  static const std::vector<ReportDefinition> all = [] {
    std::vector<ReportDefinition> v = stockReports();
    for (auto* family : {&inOutReports, &billDetailReports, &balanceReports})
      for (ReportDefinition& d : (*family)()) v.push_back(std::move(d));
    return v;
  }();
  return all;
}

const ReportDefinition* findReport(const QString& page) {
  for (const ReportDefinition& d : reportDefinitions())
    if (d.page.compare(page.trimmed(), Qt::CaseInsensitive) == 0) return &d;
  return nullptr;
}

const ReportDefinition& reportDefinition(const QString& page) {
  if (const ReportDefinition* d = findReport(page)) return *d;
  throw std::invalid_argument("unknown report: " + page.toStdString());
}

void appendFilters(const ReportDefinition& def, const ReportParams& p, data::QueryCondition& c) {
  int n = 0;
  for (const ReportFilter& f : def.filters) {
    const QString value = p.filters.value(f.key).trimmed();
    if (value.isEmpty()) continue;
    const QString name = QStringLiteral("f%1").arg(++n);
    c.add(QStringLiteral(" AND ") + f.column + QStringLiteral(" = :") + name);
    if (f.input == FilterInput::GoodsClass) {
      bool ok = false;
      const std::int64_t id = value.section(QLatin1Char(')'), 0, 0).trimmed().toLongLong(&ok);
      c.bind(name, ok ? db::Value(id) : db::Value(std::int64_t(-1)));
    } else if (f.input == FilterInput::Account && value.contains(QLatin1Char(')'))) {
      c.bind(name, value.section(QLatin1Char(')'), 0, 0).trimmed());
    } else {
      c.bind(name, value);
    }
  }
}

QString stateCondition(BillStateOption s, const QString& isShColumn) {
  switch (s) {
    case BillStateOption::Audited:
      return QStringLiteral(" AND ") + isShColumn + QStringLiteral("=TRUE ");
    case BillStateOption::Unaudited:
      return QStringLiteral(" AND ") + isShColumn + QStringLiteral("=FALSE ");
    case BillStateOption::All:
      break;
  }
  return {};
}

}  // namespace qm::reports
