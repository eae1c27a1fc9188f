#include "engine/reports/ReportRun.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <map>

#include "engine/common/Pinyin.h"
#include "engine/data/FieldCaptions.h"
#include "engine/data/RowSource.h"

namespace qm::reports {

ReportFormats ReportFormats::of(const Settings& settings) {
  ReportFormats f;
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
        row.push_back(at[i] >= 0 ? std::move(r[static_cast<size_t>(at[i])]) : db::Value());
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

QString escape(QString s) {
  s.replace(u'\\', QStringLiteral("\\\\"));
  s.replace(u'\t', QStringLiteral("\\t"));
  s.replace(u'\n', QStringLiteral("\\n"));
  s.replace(u'\r', QStringLiteral("\\r"));
  return s;
}

// The spreadsheet number format that shows a value the way the grid's text
// does: "1,234.50" → "#,##0.00", "12.5000" → "0.0000", "7" → "0".
QByteArray numberFormatOf(const QString& display) {
  const bool grouped = display.contains(QLatin1Char(','));
  int decimals = 0;
  const int dot = display.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0)
    for (int i = dot + 1; i < display.size() && display.at(i).isDigit(); ++i) ++decimals;
  QByteArray f = grouped ? "#,##0" : "0";
  if (decimals > 0) f += '.' + QByteArray(decimals, '0');
  return f;
}

double textWidth(const QString& text) {
  double w = 0;
  for (const QChar c : text) w += c.unicode() >= 0x2E80 ? 2 : 1;
  return w;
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
  const QByteArray path = QFile::encodeName(fileName);
  lxw_workbook* wb = workbook_new(path.constData());
  if (!wb) {
    if (error) *error = QStringLiteral("无法创建文件 ") + fileName;
    return false;
  }
  const QByteArray sheet = sheetName.toUtf8();
  lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.isEmpty() ? nullptr : sheet.constData());
  if (!ws) {
    workbook_close(wb);
    QFile::remove(fileName);
    if (error) *error = QStringLiteral("工作表名称无效：") + sheetName;
    return false;
  }
  std::map<QByteArray, lxw_format*> formats;
  const auto formatFor = [&](const QByteArray& numFormat) {
    auto it = formats.find(numFormat);
    if (it != formats.end()) return it->second;
    lxw_format* fmt = workbook_add_format(wb);
    format_set_num_format(fmt, numFormat.constData());
    formats.emplace(numFormat, fmt);
    return fmt;
  };
  std::vector<double> widths(t.columns.size(), 4);
  for (size_t c = 0; c < t.columns.size(); ++c) {
    worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), t.columns[c].title.toUtf8().constData(),
                           nullptr);
    widths[c] = std::max(widths[c], textWidth(t.columns[c].title));
  }
  for (size_t r = 0; r < t.rows.size(); ++r) {
    const auto row = static_cast<lxw_row_t>(r + 1);
    for (size_t c = 0; c < t.columns.size(); ++c) {
      const db::Value& v = t.rows[r][c];
      const QString display = t.text(r, c, f);
      const auto col = static_cast<lxw_col_t>(c);
      if (const auto* m = std::get_if<Money>(&v))
        worksheet_write_number(ws, row, col, static_cast<double>(m->raw()) / 10000.0,
                               formatFor(numberFormatOf(display)));
      else if (const auto* i = std::get_if<std::int64_t>(&v))
        worksheet_write_number(ws, row, col, static_cast<double>(*i), formatFor(numberFormatOf(display)));
      else if (!display.isEmpty())
        worksheet_write_string(ws, row, col, display.toUtf8().constData(), nullptr);
      widths[c] = std::max(widths[c], textWidth(display));
    }
  }
  for (size_t c = 0; c < t.columns.size(); ++c)
    worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                         std::min(widths[c] + 2, 60.0), nullptr);
  const lxw_error result = workbook_close(wb);
  if (result != LXW_NO_ERROR) {
    QFile::remove(fileName);
    if (error) *error = QString::fromUtf8(lxw_strerror(result));
    return false;
  }
  return true;
}

}  // namespace qm::reports
