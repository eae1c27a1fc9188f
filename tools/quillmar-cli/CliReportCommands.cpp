// quillmar-cli report: any report page without the window, through the
// same engine definition the page shows.

#include <QFile>

#include "CliCommands.h"
#include "engine/common/Periods.h"
#include "engine/common/SysSet.h"
#include "engine/data/FieldCaptions.h"
#include "engine/db/Database.h"
#include "engine/masterdata/ClassTrees.h"
#include "engine/reports/ReportRun.h"

namespace qm::cli {

using namespace qm::reports;

namespace {

// Builds the fixed bilingual usage text, then adds one line for each report definition that has
// filters, with each filter shown as --key (caption). Inside a caption, simplified() turns runs of
// whitespace into single spaces and remove() then drops those spaces, so a caption "往来 单位" with
// key unit shows as "--unit (往来单位)". Pages without filters get no line.
QString reportHelp() {
  QString s = QStringLiteral(
      "用法 / usage:\n"
      "  quillmar-cli [--appdir DIR] report NAME PAGE [--from DATE] [--to DATE]\n"
      "      [--warehouse W] [--state audited|unaudited|all] [--FILTER VALUE ...]\n"
      "      [--xlsx FILE]\n"
      "  quillmar-cli report --list\n"
      "\n"
      "输出报表页面 PAGE（页面的类名，如 TfrmViewStock、TfrmInOutSum）的内容：第一行是\n"
      "  页面的列标题，然后每行一条记录，以制表符分隔，列顺序和显示格式与页面相同，\n"
      "  最后一行以“合计”开头，是页脚的合计。--xlsx 把同样的内容写成与页面“导出”\n"
      "  相同的 Excel 文件（不覆盖已有文件）。\n"
      "Prints report page PAGE (its class name): a line of the page's column titles,\n"
      "  then its rows, tab-separated, in the page's order and display formats, then\n"
      "  the footer sums on a line starting with \"合计\". --xlsx writes the same as\n"
      "  the page's export instead (an existing file is never overwritten).\n"
      "\n"
      "--from / --to  开始和结束日期 yyyy-MM-dd（默认本月）/ the range (default: this month)\n"
      "--state        状态选项 / bills counted: audited (default), unaudited, all\n"
      "TfrmCKCount, TfrmXSCount, TfrmOtherCount: --group unit|handler|goods 统计类型\n"
      "  (按往来单位 / 按经手人 / 按商品统计；默认按单位 / by unit by default)\n"
      "TfrmDaySale … TfrmYearSaleBill: --audit 已审核|未审核 审核状态 (默认全部 / default: both)\n"
      "TfrmViewStock: --warehouse W, --class ID (类别及其下级 / a class and its\n"
      "  descendants), --field 商品编码|商品名称|规格型号|计量单位|商品品牌|商品颜色|\n"
      "  条形码|拼音简码 --key TEXT [--exact]; the settings iShowZero and SpState of\n"
      "  SysSet.ini apply as in the window.\n"
      "\n"
      "各页面的筛选选项 / the filters of each page:\n");
  for (const ReportDefinition& d : reportDefinitions()) {
    QStringList opts;
    for (const ReportFilter& f : d.filters)
      opts << QStringLiteral("--%1 (%2)").arg(f.key, f.caption.simplified().remove(u' '));
    if (opts.isEmpty()) continue;
    s += QStringLiteral("  %1: %2\n").arg(d.page, opts.join(QStringLiteral(", ")));
  }
  return s;
}

// Trims the text and accepts only the yyyy-MM-dd form of a date that exists. A date such as
// 2024-02-30 gives an invalid QDate and throws a usage error that names the option.
QDate parseDate(const QString& text, const QString& option) {
  const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid())
    throw CliError{QStringLiteral("%1 的日期无效（应为 yyyy-MM-dd）/ invalid date: %2")
                       .arg(option, text),
                   kUsage};
  return d;
}

// Prints one line for each report definition, page class name then caption separated by a tab, and
// returns kOk.
int listReports(Context& ctx) {
  for (const ReportDefinition& d : reportDefinitions())
    ctx.out << d.page << '\t' << d.caption << '\n';
  return kOk;
}

// --help and --list are looked for anywhere in the arguments before any parsing, so either one
// wins over every other argument, including bad ones.
int runReportCommand(Context& ctx, const QStringList& argsIn) {
  if (argsIn.contains(QStringLiteral("--help"))) {
    ctx.out << reportHelp();
    return kOk;
  }
  if (argsIn.contains(QStringLiteral("--list"))) return listReports(ctx);
  QStringList positional;
  QMap<QString, QString> options;
  bool exact = false;
  // Arguments without a leading "--" are positional, and --exact is a flag with no value. Any
  // other option takes its value after "=" or from the next argument, even when that argument
  // starts with "--" itself. A repeated option keeps its last value, because QMap::insert replaces
  // the earlier one.
  for (int i = 0; i < argsIn.size(); ++i) {
    const QString& a = argsIn[i];
    if (!a.startsWith(QLatin1String("--"))) {
      positional << a;
      continue;
    }
    QString name = a.mid(2);
    if (name == QLatin1String("exact")) {
      exact = true;
      continue;
    }
    QString value;
    const int eq = name.indexOf(u'=');
    if (eq >= 0) {
      value = name.mid(eq + 1);
      name = name.left(eq);
    } else {
      // A value-taking option that is the last argument has no value to take.
      if (i + 1 >= argsIn.size())
        throw CliError{QStringLiteral("%1 缺少值 / needs a value").arg(a), kUsage};
      value = argsIn[++i];
    }
    options.insert(name, value);
  }
  // The two positional arguments are the account set NAME and the PAGE class name, in that order.
  if (positional.size() != 2)
    throw CliError{QStringLiteral("用法 / usage: quillmar-cli report NAME PAGE [options] | "
                                  "report --list | report --help"),
                   kUsage};
  const ReportDefinition* def = findReport(positional[1]);
  if (!def)
    throw CliError{QStringLiteral("未知的报表页面 / unknown report page: %1（report --list）")
                       .arg(positional[1]),
                   kUsage};

  ReportParams p;
  // Every option this command knows is removed with take(), so the loop over options further down
  // sees only what is left, and treats that as the page's own filters.
  const Period month = currentMonthPeriod(QDate::currentDate());
  p.from = options.contains("from") ? parseDate(options.take("from"), "--from") : month.begin;
  p.to = options.contains("to") ? parseDate(options.take("to"), "--to") : month.end;
  // The value is case-insensitive. Without --state, p.state keeps whatever ReportParams starts
  // with.
  if (options.contains("state")) {
    const QString s = options.take("state").trimmed().toLower();
    if (s == QLatin1String("audited"))
      p.state = BillStateOption::Audited;
    else if (s == QLatin1String("unaudited"))
      p.state = BillStateOption::Unaudited;
    else if (s == QLatin1String("all"))
      p.state = BillStateOption::All;
    else
      throw CliError{QStringLiteral("--state 只能是 audited、unaudited 或 all"), kUsage};
  }
  // take() gives an empty string when --xlsx is absent, and an empty string means print to
  // standard output. So "--xlsx=" with nothing after it also prints.
  const QString xlsx = options.take("xlsx");
  // The English keys map to index 0, 1 and 2, so "Handler" becomes 1. Any other value is looked
  // up, case-sensitively, among the page's own grouping captions. Pages without groupings reject
  // --group even with a valid key.
  if (options.contains("group")) {
    const QString g = options.take("group").trimmed();
    static const QStringList keys = {QStringLiteral("unit"), QStringLiteral("handler"),
                                     QStringLiteral("goods")};
    p.grouping = keys.indexOf(g.toLower());
    if (p.grouping < 0) p.grouping = def->groupings.indexOf(g);
    if (def->groupings.isEmpty() || p.grouping < 0)
      throw CliError{QStringLiteral("--group 只能是 unit、handler 或 goods，且只用于统计表 / "
                                    "only unit, handler or goods, on the statistics pages"),
                     kUsage};
  }

  // The account set is opened only after every argument check above, so a usage error never
  // touches the database.
  auto conn = openAccountSetConnection(ctx, positional[0]);
  QString settingsError;
  const Settings settings = loadSettings(ctx.appDir, &settingsError);
  // --class, --field and --key are taken only on stock pages. On any other page they stay in the
  // map, and the filter loop then rejects them unless the page defines a filter with that key.
  if (def->kind == ReportKind::Stock) {
    p.hideZeroStock = settings.iShowZero;
    p.hideDisabledGoods = settings.SpState;
    if (options.contains("class")) {
      bool ok = false;
      const qint64 id = options.take("class").toLongLong(&ok);
      if (!ok) throw CliError{QStringLiteral("--class 应为类别编号 / a class ID"), kUsage};
      // Class ID 0 means no class limit. Any other ID expands to the class and its descendants in
      // the goods class tree. An empty set means no such class, which is reported with CliError's
      // default code rather than kUsage.
      if (id != 0) {
        p.classIds = masterdata::loadClassTree(*conn, masterdata::ClassTable::Goods).withDescendants(id);
        if (p.classIds.empty()) throw CliError{QStringLiteral("没有这个商品类别：%1").arg(id)};
      }
    }
    // A blank --key accepts any --field text. A non-blank key needs a field whose caption matches
    // one of stockSearchFields() exactly. --exact takes effect only here.
    if (options.contains("field") || options.contains("key")) {
      p.searchField = options.take("field");
      p.searchKey = options.take("key");
      bool known = false;
      for (const StockSearchField& f : stockSearchFields()) known |= f.caption == p.searchField;
      if (!p.searchKey.trimmed().isEmpty() && !known)
        throw CliError{QStringLiteral("--field 不是查询字段之一 / unknown search field: %1")
                           .arg(p.searchField),
                       kUsage};
      p.exactSearch = exact;
    }
  }
  // Each leftover option must name a filter of the page. Its value is stored under the key as the
  // definition spells it, not as typed.
  for (auto it = options.cbegin(); it != options.cend(); ++it) {
    if (!def->filter(it.key()))
      throw CliError{QStringLiteral("%1 没有筛选项 --%2 / the page has no such filter (report "
                                    "--help)")
                         .arg(def->page, it.key()),
                     kUsage};
    p.filters.insert(def->filter(it.key())->key, it.value());
  }

  // The field captions are read in their own transaction and handed to runReport together with the
  // parameters.
  const data::FieldCaptions captions = db::inTransaction(
      *conn, [](db::Transaction& tx) { return data::FieldCaptions::load(tx); });
  const ReportTable table = runReport(*conn, *def, p, &captions);
  const ReportFormats formats = ReportFormats::of(settings);
  // An existing file is refused before anything is written. On success, the path and the row count
  // go to standard output instead of the report lines.
  if (!xlsx.isEmpty()) {
    if (QFile::exists(xlsx))
      throw CliError{QStringLiteral("该文件名已经存在了，请输入其它的文件名。/ file exists: %1").arg(xlsx)};
    QString error;
    if (!writeReportXlsx(table, formats, reportSheetName(def->caption), xlsx, &error))
      throw CliError{QStringLiteral("导出文件失败 / export failed: ") + error};
    ctx.out << xlsx << '\t' << table.rows.size() << '\n';
    return kOk;
  }
  for (const QString& line : reportLines(table, formats)) ctx.out << line << '\n';
  return kOk;
}

}  // namespace

// Adds the report command to the CLI's command table, with its short usage, its description and
// runReportCommand as the handler.
void registerReportCommands() {
  registerCommand({QStringLiteral("report"),
                   QStringLiteral("NAME PAGE [--from D] [--to D] [--warehouse W] [--FILTER V] "
                                  "[--xlsx FILE] | --list"),
                   QStringLiteral("输出报表页面的内容（quillmar-cli report --help）\n      prints a "
                                  "report page's rows, or writes them to .xlsx"),
                   runReportCommand});
}

}  // namespace qm::cli
