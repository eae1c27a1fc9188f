/*
 * Runs a report definition on a connection into a ReportTable, then renders that table as display
 * text, tab-separated lines or an xlsx sheet. runReport resolves the run's columns and captioned
 * titles, streams rows in batches, keeps only the defined columns in order and totals the Money
 * cells of summed columns. ReportFormats supplies the patterns that the text, footer and writers
 * apply per column format.
 */
#include "engine/reports/ReportRun.h"

#include <QRegularExpression>

#include "engine/common/Pinyin.h"
#include "engine/common/XlsxSheet.h"
#include "engine/data/FieldCaptions.h"
#include "engine/data/RowSource.h"

namespace qm::reports {

ReportFormats ReportFormats::of(const Settings& settings) {
  ReportFormats f;
  // An empty setting falls back to two decimals, so the money, price and count patterns are never
  // empty.
  const auto pick = [](const QString& v) { return v.isEmpty() ? QStringLiteral("0.00") : v; };
  f.money = pick(settings.MoneySet);
  f.price = pick(settings.PriceSet);
  f.count = pick(settings.CountSet);
  return f;
}

QString ReportFormats::of(data::ColumnFormat format) const {
  switch (format) {
    case data::ColumnFormat::Money:
      return money;
    case data::ColumnFormat::Price:
      return price;
    case data::ColumnFormat::Count:
      return count;
    case data::ColumnFormat::None:
      break;
  }
  return {};
}

QString cellText(const db::Value& v, const QString& pattern) {
  // Money without a pattern uses its plain text. Booleans become yes/no words, dates and times
  // become fixed-format text, and byte arrays show nothing.
  if (const auto* m = std::get_if<Money>(&v)) return pattern.isEmpty() ? m->toString() : m->format(pattern);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? QStringLiteral("是") : QStringLiteral("否");
  if (const auto* d = std::get_if<QDate>(&v)) return d->toString(QStringLiteral("yyyy-MM-dd"));
  if (const auto* t = std::get_if<QDateTime>(&v))
    return t->toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  if (std::holds_alternative<QByteArray>(v)) return {};
  return db::valueToText(v);
}

QStringList reportTitles(const ReportDefinition& def, const data::FieldCaptions* captions) {
  return reportTitles(def, def.columns, captions);
}

QStringList reportTitles(const ReportDefinition& def, const std::vector<ReportColumn>& columns,
                         const data::FieldCaptions* captions) {
  QStringList titles;
  for (const ReportColumn& c : columns) titles << c.title;
  if (!captions) return titles;
  // Each target pairs a column's field with a setter writing into titles at the same index, so
  // captions replace titles without reordering them.
  std::vector<data::CaptionTarget> targets;
  for (int i = 0; i < titles.size(); ++i)
    targets.emplace_back(columns[static_cast<size_t>(i)].field,
                         [&titles, i](const QString& t) { titles[i] = t; });
  for (const data::FieldCaptionFilter& f : def.captionFilters) captions->GetFieldInfo(f, targets);
  return titles;
}

QString ReportTable::text(size_t row, size_t column, const ReportFormats& f) const {
  return cellText(rows.at(row).at(column), f.of(columns.at(column).format)).trimmed();
}

QString ReportTable::footerText(size_t column, const ReportFormats& f) const {
  const ReportColumn& c = columns.at(column);
  if (!c.sum) return {};
  const QString pattern = f.of(c.format);
  // Sums are keyed by the upper-case field, as runReport stores them. A summed column with no
  // entry reads as a default Money.
  const Money m = sums.value(c.field.toUpper());
  return pattern.isEmpty() ? m.toString() : m.format(pattern);
}

ReportTable runReport(db::Connection& conn, const ReportDefinition& def, const ReportParams& p,
                      const data::FieldCaptions* captions) {
  ReportTable t;
  t.columns = def.columnsOf(p);
  const QStringList titles = reportTitles(def, t.columns, captions);
  for (size_t i = 0; i < t.columns.size(); ++i) t.columns[i].title = titles.at(static_cast<int>(i));
  data::RowSource source(conn, def.build(p));
  std::vector<int> at;
  for (const ReportColumn& c : t.columns) at.push_back(source.columnIndex(c.field));
  std::vector<Money> sums(t.columns.size());
  std::vector<char> summed(t.columns.size());
  for (size_t i = 0; i < t.columns.size(); ++i) summed[i] = t.columns[i].sum;
  while (!source.atEnd()) {
    for (data::Row& r : source.fetch(4096)) {
      std::vector<db::Value> row;
      row.reserve(at.size());
      for (size_t i = 0; i < at.size(); ++i) {
        // A column the query lacks (index below 0) becomes an empty value, so every row has one
        // cell per defined column. Cells are moved out of the fetched row, not copied.
        row.push_back(at[i] >= 0 ? std::move(r[static_cast<size_t>(at[i])]) : db::Value());
        // Only Money cells are added, so other cells in a summed column do not count toward the
        // footer.
        if (summed[i])
          if (const auto* m = std::get_if<Money>(&row.back())) sums[i] += *m;
      }
      t.rows.push_back(std::move(row));
    }
  }
  for (size_t i = 0; i < t.columns.size(); ++i)
    if (summed[i]) t.sums.insert(t.columns[i].field.toUpper(), sums[i]);
  return t;
}

namespace {

// Backslash is escaped first so that the backslashes added for tabs and line breaks are not
// doubled. This keeps each row on one line with tab-separated cells.
QString escape(QString s) {
  s.replace(u'\\', QStringLiteral("\\\\"));
  s.replace(u'\t', QStringLiteral("\\t"));
  s.replace(u'\n', QStringLiteral("\\n"));
  s.replace(u'\r', QStringLiteral("\\r"));
  return s;
}

}  // namespace

QStringList reportLines(const ReportTable& t, const ReportFormats& f) {
  QStringList lines;
  QStringList cells;
  for (const ReportColumn& c : t.columns) cells << escape(c.title);
  lines << cells.join(u'\t');
  for (size_t r = 0; r < t.rows.size(); ++r) {
    cells.clear();
    for (size_t c = 0; c < t.columns.size(); ++c) cells << escape(t.text(r, c, f));
    lines << cells.join(u'\t');
  }
  cells.clear();
  // The footer's first cell is the total label, so column 0's own sum is never shown in these
  // lines.
  cells << QStringLiteral("合计");
  for (size_t c = 1; c < t.columns.size(); ++c) cells << t.footerText(c, f);
  lines << cells.join(u'\t');
  return lines;
}

QString reportSheetName(const QString& caption) {
  QString name = PinyinInitials(caption, 255);
  name.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
  name.truncate(31);
  return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

bool writeReportXlsx(const ReportTable& t, const ReportFormats& f, const QString& sheetName,
                     const QString& fileName, QString* error) {
  XlsxSheet sheet;
  sheet.addRow();
  for (const ReportColumn& c : t.columns) sheet.addText(c.title);
  for (size_t r = 0; r < t.rows.size(); ++r) {
    sheet.addRow();
    for (size_t c = 0; c < t.columns.size(); ++c) {
      const db::Value& v = t.rows[r][c];
      const QString pattern = f.of(t.columns[c].format);
      // Money and integer cells are written as numbers with the column's pattern. Other cells go
      // in as the same trimmed text the grid shows.
      if (const auto* m = std::get_if<Money>(&v))
        sheet.addNumber(*m, pattern);
      else if (const auto* i = std::get_if<std::int64_t>(&v))
        sheet.addInteger(*i, pattern);
      else
        sheet.addText(t.text(r, c, f));
    }
  }
  return sheet.save(fileName, sheetName, error);
}

}  // namespace qm::reports
