/*
 * Holds the shared machinery of the report definitions: column and filter builders, the table of
 * every definition with lookup by page, and the pieces that turn filter values into bound SQL
 * conditions. appendFilters walks a definition's filters in order, numbering the non-blank ones
 * f1, f2, and so on. It hands each one to appendFilter, which adds the comparison text and binds
 * the value filterValue derives. stateCondition supplies the audit-state clause separately.
 */
#include "engine/reports/ReportDefinition.h"

#include <stdexcept>

namespace qm::reports {

// The display format comes from the field name alone, so a field gets the same format in every
// report that uses this overload.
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

std::vector<ReportColumn> ReportDefinition::columnsOf(const ReportParams& p) const {
  return columnsFor ? columnsFor(p) : columns;
}

ReportFilter reportFilter(const char* key, const char* caption, FilterInput input,
                          const char* column, const char* chooserField, int list) {
  // The braced list follows the struct's member order (chooser field and list before column), not
  // the parameter order.
  return {QString::fromLatin1(key), QString::fromUtf8(caption), input,
          QString::fromLatin1(chooserField), list, QString::fromLatin1(column)};
}

std::vector<ReportFilter> goodsReportFilters() {
  using F = FilterInput;
  return {reportFilter("goods-code", "货品编码", F::Goods, "b.SpCode", "SPCODE"),
          reportFilter("goods-name", "货品名称", F::Goods, "b.SpName", "SPNAME"),
          reportFilter("model", "货品规格", F::Dictionary, "b.SpKg", "", 3),
          reportFilter("brand", "品牌名称", F::Dictionary, "b.SpPinPai", "", 2),
          reportFilter("color", "颜色名称", F::Dictionary, "b.SpColor", "", 1),
          reportFilter("barcode", "条形码", F::Goods, "b.SpSn", "SPSN"),
          reportFilter("class", "商品类别", F::GoodsClass, "c.ClassID")};
}

const std::vector<ReportDefinition>& reportDefinitions() {
  // Built once, on the first call, as a function-local static. References from here and pointers
  // from findReport stay valid for the rest of the run.
  static const std::vector<ReportDefinition> all = [] {
    std::vector<ReportDefinition> v = stockReports();
    for (auto* family : {&inOutReports, &billDetailReports, &countReports, &profitReports,
                         &salesReports, &balanceReports})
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

std::optional<db::Value> filterValue(const ReportFilter& f, const ReportParams& p) {
  const QString value = p.filters.value(f.key).trimmed();
  if (value.isEmpty() || f.input == FilterInput::AuditState) return std::nullopt;
  if (f.input == FilterInput::GoodsClass) {
    bool ok = false;
    // For "12)Shoes" the text before the first ")" yields 12. Without any ")", section returns the
    // whole text, so a plain "12" also yields 12.
    const std::int64_t id = value.section(QLatin1Char(')'), 0, 0).trimmed().toLongLong(&ok);
    return ok ? db::Value(id) : db::Value(std::int64_t(-1));
  }
  // An account value without ")" is used whole as the code.
  if (f.input == FilterInput::Account && value.contains(QLatin1Char(')')))
    return db::Value(value.section(QLatin1Char(')'), 0, 0).trimmed());
  return db::Value(value);
}

void appendFilter(const ReportFilter& f, const ReportParams& p, data::QueryCondition& c,
                  const QString& name) {
  const QString value = p.filters.value(f.key).trimmed();
  if (value.isEmpty()) return;
  // The placeholder is added unconditionally, so every branch below must bind `name`.
  c.add(QStringLiteral(" AND ") + f.column + QStringLiteral(" = :") + name);
  if (f.input == FilterInput::AuditState) {
    // Only the list's two texts; anything else matches no bill.
    if (value == QString::fromUtf8(kAuditStateTexts[1]))
      c.bind(name, true);
    else if (value == QString::fromUtf8(kAuditStateTexts[0]))
      c.bind(name, false);
    else
      c.add(QStringLiteral(" AND 1=0")).bind(name, false);
  } else {
    // The value is non-blank and the input is not AuditState here, so filterValue returns a value.
    c.bind(name, *filterValue(f, p));
  }
}

void appendFilters(const ReportDefinition& def, const ReportParams& p, data::QueryCondition& c,
                   const QStringList& skip) {
  int n = 0;
  for (const ReportFilter& f : def.filters) {
    // Blank values are skipped here too so the numbering stays consecutive. With only the second
    // and fourth filters set, they bind as f1 and f2.
    if (skip.contains(f.key) || p.filters.value(f.key).trimmed().isEmpty()) continue;
    appendFilter(f, p, c, QStringLiteral("f%1").arg(++n));
  }
}

void appendFilters(const ReportDefinition& def, const ReportParams& p, data::QueryCondition& c) {
  appendFilters(def, p, c, {});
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
