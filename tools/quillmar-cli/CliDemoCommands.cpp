// quillmar-cli demo: fills an account set with the demo business, through
// the same engine services as the windows (engine/demo).

#include <QElapsedTimer>
#include <QFileInfo>

#include "CliCommands.h"
#include "engine/common/AppPaths.h"
#include "engine/common/SysSet.h"
#include "engine/data/AccountSets.h"
#include "engine/data/DatabaseFiles.h"
#include "engine/db/Environment.h"
#include "engine/demo/DemoAccountSet.h"

namespace qm::cli {

namespace {

// The argument pattern after "demo". The usage error below and the registered help entry both use
// it.
const QString kDemoUsage =
    QStringLiteral("NAME [--months N] [--lines N] [--seed S] [--today yyyy-MM-dd] [--quiet]");

qint64 numberOption(const QString& option, const QString& text, qint64 min, qint64 max) {
  bool ok = false;
  const qint64 v = text.toLongLong(&ok);
  if (!ok || v < min || v > max)
    throw CliError{QStringLiteral("%1 需要 %2 到 %3 之间的整数 / %1 takes a whole number from %2 "
                                  "to %3: %4")
                       .arg(option)
                       .arg(min)
                       .arg(max)
                       .arg(text),
                   kUsage};
  return v;
}

int cmdDemo(Context& ctx, const QStringList& args) {
  QString name;
  demo::DemoOptions o;
  bool quiet = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // Takes the next argument as this option's value and moves the loop index past it, so the
    // value is not read again as the name or as an option. An option given as the last argument is
    // a usage error.
    auto value = [&]() -> QString {
      if (i + 1 >= args.size())
        throw CliError{QStringLiteral("%1 缺少取值 / %1 needs a value").arg(a), kUsage};
      return args[++i];
    };
    if (a == QLatin1String("--months")) {
      // Zero months passes this check. The upper bound comes from the demo engine.
      o.months = int(numberOption(a, value(), 0, demo::kMaxDemoMonths));
    } else if (a == QLatin1String("--lines")) {
      o.lines = numberOption(a, value(), 1, demo::kMaxDemoLines);
    } else if (a == QLatin1String("--seed")) {
      // The range is 0 up to the largest qint64, so a negative seed is refused even though the
      // field is unsigned.
      o.seed = std::uint64_t(numberOption(a, value(), 0, std::numeric_limits<qint64>::max()));
    } else if (a == QLatin1String("--today")) {
      const QString text = value();
      o.today = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
      if (!o.today.isValid())
        throw CliError{QStringLiteral("日期格式应为 yyyy-MM-dd / a date is yyyy-MM-dd: %1").arg(text),
                       kUsage};
    } else if (a == QLatin1String("--quiet")) {
      quiet = true;
    } else if (a.startsWith(QLatin1String("--"))) {
      throw CliError{QStringLiteral("未知的选项 / unknown option: %1").arg(a), kUsage};
    } else if (name.isEmpty()) {
      name = a;
    } else {
      throw CliError{QStringLiteral("多余的参数 / extra argument: %1").arg(a), kUsage};
    }
  }
  if (name.isEmpty())
    throw CliError{QStringLiteral("用法 / usage: quillmar-cli demo ") + kDemoUsage, kUsage};

  QString error;
  // The environment and the program folder are prepared before anything touches the account set.
  // Their failures keep the default status 1.
  if (!db::prepareEnvironment({}, &error)) throw CliError{error};
  if (!data::ensureProgramFolder(ctx.appDir, &error))
    throw CliError{QStringLiteral("无法建立程序目录 %1：%2").arg(ctx.appDir, error)};
  // The error text from loadSettings is not checked here. The settings supply the default database
  // password and, below, the number formats.
  const Settings settings = loadSettings(ctx.appDir, &error);
  // A missing account set is made first, as "建立新的账套" makes it.
  if (!QFileInfo::exists(AppPaths(ctx.appDir).accountSetPath(name.trimmed()))) {
    const auto made = data::createAccountSet(ctx.appDir, name, QStringLiteral("演示用账套，可随意练习"),
                                             settings.DefaultDBPassword);
    if (!made.ok) throw CliError{made.message};
  }
  // The returned connection is dropped at once. The call is kept for its checks (the name is
  // valid, the file exists) and, with the default makeSums, for making the report sums of an older
  // account set before the fill opens the file by path.
  openAccountSetConnection(ctx, name);  // the name's checks; closed at once
  o.formats = NumberFormats::fromSettings(settings);
  // Without --quiet, progress goes to standard error, so standard output holds only the summary.
  // The percent is padded to three characters, e.g. " 42% text".
  if (!quiet)
    o.progress = [&](const QString& text, int percent) {
      ctx.err << QStringLiteral("%1% %2\n").arg(percent, 3).arg(text);
      ctx.err.flush();
    };
  // The timer starts after all setup, so the reported time covers the fill and the summary only.
  QElapsedTimer timer;
  timer.start();
  demo::DemoSummary s;
  try {
    s = demo::fillDemoAccountSetFile(AppPaths(ctx.appDir).accountSetPath(name.trimmed()), o);
  } catch (const demo::DemoRefused& r) {
    throw CliError{r.message()};
  }
  // Builds one "kind count" entry per map entry, in the map's iteration order, joined by commas in
  // the summary.
  QStringList kinds;
  for (auto it = s.billsByKind.cbegin(); it != s.billsByKind.cend(); ++it)
    kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
  // The elapsed milliseconds are shown as seconds with one decimal, e.g. 12345 ms prints "12.3 s".
  ctx.out << QStringLiteral("账套 / account set: %1\n").arg(name.trimmed())
          << QStringLiteral("期间 / days: %1 .. %2\n")
                 .arg(s.from.toString(QStringLiteral("yyyy-MM-dd")),
                      s.to.toString(QStringLiteral("yyyy-MM-dd")))
          << QStringLiteral("商品 / goods: %1, 往来单位 / units: %2, 职员 / employees: %3, "
                            "仓库 / warehouses: %4, 结算帐户 / accounts: %5\n")
                 .arg(s.goods)
                 .arg(s.units)
                 .arg(s.employees)
                 .arg(s.warehouses)
                 .arg(s.accounts)
          << QStringLiteral("单据 / bills: %1 (未审核 / drafts: %2), 单据行 / bill lines: %3\n")
                 .arg(s.bills)
                 .arg(s.drafts)
                 .arg(s.lines)
          << QStringLiteral("按种类 / by kind: %1\n").arg(kinds.join(QStringLiteral(", ")))
          << QStringLiteral("用时 / time: %1 s\n").arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1);
  return kOk;
}

}  // namespace

// Adds "demo" to the command table with the same usage text that cmdDemo reports on error.
void registerDemoCommands() {
  registerCommand(
      {QStringLiteral("demo"), kDemoUsage,
       QStringLiteral(
           "在空账套 NAME 中生成演示数据（账套不存在时先建立）：商品、往来单位、职员、仓库、结算帐户、"
           "期初，以及到今天为止 N 个月（默认 6）的每日业务，全部经由单据窗口所用的检查、保存和审核。"
           "同一 --seed 与同一 --today 生成完全相同的账套；--lines 指定单据行的总数（如 1000000）。\n"
           "      fills the empty account set NAME (made first when missing) with a demo business:\n"
           "      goods, units, employees, warehouses, accounts, opening balances and N months\n"
           "      (default 6) of daily bills up to today, each checked, saved and audited by the\n"
           "      services of the windows. The same --seed and --today give the same account set;\n"
           "      --lines sets the total of bill lines (e.g. 1000000 for the report benchmarks)."),
       cmdDemo});
}

}  // namespace qm::cli
