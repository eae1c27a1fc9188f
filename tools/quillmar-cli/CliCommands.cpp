/*
 * Holds the command table of quillmar-cli and the entry point run(), which takes the leading
 * global options, looks the command up, resolves the program folder and calls the command with a
 * Context of stdout and stderr. The table is filled on the first call to commands(); each
 * registerXxxCommands function adds its entries through registerCommand. Commands signal failure
 * by throwing CliError, which carries its exit status, and run() turns it, database errors and
 * other exceptions into messages on stderr and an exit status. The shared helpers open an account
 * set after checking its name and file, and escape text for tab-separated output.
 */
#include "CliCommands.h"

#include <QFileInfo>
#include <cstdio>

#include "engine/common/AppPaths.h"
#include "engine/common/SysSet.h"
#include "engine/data/AccountSets.h"
#include "engine/data/DatabaseFiles.h"
#include "engine/data/Introspection.h"
#include "engine/data/ReadOnlyQuery.h"
#include "engine/data/ReportSums.h"
#include "engine/db/Database.h"
#include "engine/db/Environment.h"
#include "engine/db/ReadOnly.h"

namespace qm::cli {

namespace {

// A function-local static, so the table exists before any registration whatever the order in which
// objects are built.
std::vector<Command>& commandTable() {
  static std::vector<Command> table;
  return table;
}

// Built from commands(), so it lists every registered command in the order of registration.
QString helpText() {
  QString s = QStringLiteral(
      "用法 / usage: quillmar-cli [--appdir DIR] COMMAND [ARGS]\n\n"
      "命令 / Commands:\n");
  for (const Command& c : commands()) {
    s += QStringLiteral("  %1 %2\n      %3\n").arg(c.name, c.usage, c.help);
  }
  s += QStringLiteral(
      "\n程序目录依次取 --appdir DIR、$QUILLMAR_HOME、可写的程序所在目录、"
      "$XDG_DATA_HOME/quillmar。\n"
      "The program folder is --appdir DIR, else $QUILLMAR_HOME, else the executable's "
      "folder when writable, else $XDG_DATA_HOME/quillmar.\n"
      "单据命令的详细说明 / details of the bill commands: quillmar-cli bill --help\n"
      "报表命令的详细说明 / details of the report command: quillmar-cli report --help\n");
  return s;
}

// A linear search that returns the first entry with the name, or nullptr.
const Command* findCommand(const QString& name) {
  for (const Command& c : commands())
    if (c.name == name) return &c;
  return nullptr;
}

// Opens the program folder for commands that work on account sets: the
// folder, the catalogue and the template exist afterwards.
void prepareFolder(Context& ctx) {
  // The database environment is prepared before the folder, the catalogue and the template are
  // made.
  QString error;
  if (!db::prepareEnvironment({}, &error)) throw CliError{error};
  if (!data::ensureProgramFolder(ctx.appDir, &error))
    throw CliError{QStringLiteral("无法建立程序目录 %1：%2").arg(ctx.appDir, error)};
}

}  // namespace

// The trimmed name is both checked and used for the path, so " shop " opens the file of "shop". A
// missing file is refused before the environment is prepared or anything is attached.
std::unique_ptr<db::Connection> openAccountSetConnection(Context& ctx, const QString& name,
                                                         bool makeSums) {
  QString why;
  if (!IsValidAccountSetName(name.trimmed(), &why)) throw CliError{why};
  AppPaths paths(ctx.appDir);
  QString path = paths.accountSetPath(name.trimmed());
  if (!QFileInfo::exists(path)) throw CliError{QStringLiteral("账套文件不存在：%1").arg(path)};
  if (!db::prepareEnvironment({}, &why)) throw CliError{why};
  auto conn = db::Connection::attach({path});
  // As the program does when it opens an account set: the report sums of
  // an older one are made first.
  if (makeSums) data::ensureReportSums(*conn);
  return conn;
}

// Backslashes are doubled first, so the backslashes added for tab, newline and carriage return are
// not doubled again. Example: a TAB b becomes a\tb, and a\b becomes a\\b.
QString escapeTsvField(QString s) {
  s.replace(u'\\', QStringLiteral("\\\\"));
  s.replace(u'\t', QStringLiteral("\\t"));
  s.replace(u'\n', QStringLiteral("\\n"));
  s.replace(u'\r', QStringLiteral("\\r"));
  return s;
}

namespace {

QString escapeField(const QString& s) { return escapeTsvField(s); }
std::unique_ptr<db::Connection> openAccountSet(Context& ctx, const QString& name) {
  return openAccountSetConnection(ctx, name);
}

int cmdInit(Context& ctx, const QStringList&) {
  prepareFolder(ctx);
  QString error;
  // loadSettings reports a write failure through error; only that case stops init.
  loadSettings(ctx.appDir, &error);  // writes the first-run values when missing
  if (!error.isEmpty()) throw CliError{QStringLiteral("无法写入配置文件：%1").arg(error)};
  AppPaths paths(ctx.appDir);
  ctx.out << "程序目录 / program folder: " << paths.appDir() << "\n"
          << "账套列表 / catalogue: " << paths.catalogPath() << "\n"
          << "账套模板 / template: " << paths.templatePath() << "\n";
  return kOk;
}

int cmdCreateSet(Context& ctx, const QStringList& args) {
  QString name, note;
  bool haveName = false;
  // --note may come before or after the name; the first other argument is the name, and any
  // further one is a usage error.
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--note")) {
      if (i + 1 >= args.size()) throw CliError{QStringLiteral("--note 缺少说明文字"), kUsage};
      note = args[++i];
    } else if (!haveName) {
      name = args[i];
      haveName = true;
    } else {
      throw CliError{QStringLiteral("多余的参数：%1").arg(args[i]), kUsage};
    }
  }
  if (!haveName) throw CliError{QStringLiteral("缺少账套名称"), kUsage};
  prepareFolder(ctx);
  QString error;
  Settings settings = loadSettings(ctx.appDir, &error);
  // The settings' load error is ignored; DefaultDBPassword is passed as loaded.
  auto result = data::createAccountSet(ctx.appDir, name, note, settings.DefaultDBPassword);
  if (!result.ok) throw CliError{result.message};
  ctx.out << result.message << "\n";
  return kOk;
}

int cmdListSets(Context& ctx, const QStringList&) {
  prepareFolder(ctx);
  // Lists straight from the catalogue, which prepareFolder has made sure exists.
  auto catalogue = db::Connection::attach({AppPaths(ctx.appDir).catalogPath()});
  const auto rows = data::listAccountSets(*catalogue);
  ctx.out << "账套名称\t建立时间\t账套说明\n";
  for (const auto& r : rows) {
    // Only the date of the creation time is printed; name and note are escaped so a row stays on
    // one line.
    ctx.out << escapeField(r.name) << '\t' << r.created.toString(QStringLiteral("yyyy-MM-dd"))
            << '\t' << escapeField(r.note) << '\n';
  }
  return kOk;
}

int cmdSchema(Context& ctx, const QStringList& args) {
  auto conn = openAccountSet(ctx, args[0]);
  for (const auto& col : data::describeColumns(*conn))
    ctx.out << col.table << '.' << col.column << ' ' << col.typeText() << '\n';
  return kOk;
}

int cmdQuery(Context& ctx, const QStringList& args) {
  // The text is refused before any connection is opened; the transaction is then read-only and the
  // statement must also prepare as a SELECT.
  if (const QString why = data::readOnlyQueryRefusal(args[1]); !why.isEmpty())
    throw CliError{why};
  auto conn = openAccountSet(ctx, args[0]);
  db::Transaction tx(*conn, db::readOnlyOptions(*conn));
  db::Statement st = tx.prepare(args[1]);
  if (!st.isSelect()) throw CliError{QStringLiteral("只能执行查询语句（SELECT）。")};
  st.execute();
  QStringList titles;
  // The first output line holds the escaped column names, followed by one tab-separated line per
  // row.
  for (int i = 0; i < st.columnCount(); ++i) titles << escapeField(st.columnName(i));
  ctx.out << titles.join(u'\t') << '\n';
  while (st.next()) {
    QStringList fields;
    for (int i = 0; i < st.columnCount(); ++i) fields << escapeField(db::valueToText(st.value(i)));
    ctx.out << fields.join(u'\t') << '\n';
  }
  tx.rollback();  // read only: nothing to keep
  return kOk;
}

void registerBuiltins() {
  // The flag makes every call after the first return at once, so the table is filled only on the
  // first call to commands().
  static bool done = false;
  if (done) return;
  done = true;
  registerCommand({QStringLiteral("init"), QString(),
                   QStringLiteral("建立程序目录、账套列表和账套模板\n      creates the program "
                                  "folder, the catalogue and the template"),
                   cmdInit});
  registerCommand(
      {QStringLiteral("create-set"), QStringLiteral("NAME [--note TEXT]"),
       QStringLiteral("从模板建立账套 NAME\n      creates account set NAME from the template"),
       cmdCreateSet});
  registerCommand({QStringLiteral("list-sets"), QString(),
                   QStringLiteral("列出账套\n      lists the account sets of the catalogue"),
                   cmdListSets});
  registerCommand({QStringLiteral("schema"), QStringLiteral("NAME"),
                   QStringLiteral("账套 NAME 的全部表和列\n      every table and column of account "
                                  "set NAME: TABLE.COLUMN TYPE"),
                   [](Context& ctx, const QStringList& a) {
                     // findCommand is called only when the command runs, after the table is
                     // filled, so "schema" is always found.
                     requireArgs(a, 1, 1, *findCommand(QStringLiteral("schema")));
                     return cmdSchema(ctx, a);
                   }});
  registerCommand({QStringLiteral("query"), QStringLiteral("NAME \"SELECT ...\""),
                   QStringLiteral("执行一条只读查询，结果以制表符分隔\n      runs one read-only "
                                  "statement; rows tab-separated"),
                   [](Context& ctx, const QStringList& a) {
                     requireArgs(a, 2, 2, *findCommand(QStringLiteral("query")));
                     return cmdQuery(ctx, a);
                   }});
  registerBillCommands();
  registerAdminCommands();
  registerOperatorCommands();
  registerReportCommands();
  registerPrintCommands();
  registerImportCommands();
  registerDemoCommands();
  registerSumsCommands();
}

}  // namespace

// Each caller goes through here, so the builtins are registered before the table is read.
const std::vector<Command>& commands() {
  registerBuiltins();
  return commandTable();
}

void registerCommand(Command c) { commandTable().push_back(std::move(c)); }

// Both bounds are inclusive; the usage message comes from the command's own entry.
void requireArgs(const QStringList& args, int min, int max, const Command& c) {
  if (args.size() < min || args.size() > max)
    throw CliError{QStringLiteral("用法 / usage: quillmar-cli %1 %2").arg(c.name, c.usage), kUsage};
}

// Takes only the first occurrence and removes the option together with its value; an absent option
// gives an empty string.
QString takeOption(QStringList& args, const QString& opt) {
  const int i = args.indexOf(opt);
  if (i < 0) return {};
  if (i + 1 >= args.size())
    throw CliError{QStringLiteral("%1 缺少值 / %1 needs a value").arg(opt), kUsage};
  const QString v = args.at(i + 1);
  args.remove(i, 2);
  return v;
}

int run(const QStringList& argsIn) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  QStringList args = argsIn;
  QString appDirOption;
  // Global options are read only up to the first argument that does not start with "--"; options
  // after the command name are left for the command.
  while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
    QString opt = args.takeFirst();
    if (opt == QLatin1String("--appdir")) {
      if (args.isEmpty()) {
        err << "--appdir 缺少目录\n" << helpText();
        return kUsage;
      }
      appDirOption = args.takeFirst();
    } else if (opt.startsWith(QLatin1String("--appdir="))) {
      // "--appdir=" is 9 characters, so mid(9) is the folder after '='.
      appDirOption = opt.mid(9);
    } else if (opt == QLatin1String("--help")) {
      out << helpText();
      return kOk;
    } else {
      err << "未知的选项 / unknown option: " << opt << "\n" << helpText();
      return kUsage;
    }
  }
  if (args.isEmpty()) {
    err << helpText();
    return kUsage;
  }
  const QString name = args.takeFirst();
  // The command is looked up before the folder is resolved, so an unknown command fails with
  // kUsage without touching any folder.
  const Command* cmd = findCommand(name);
  if (!cmd) {
    err << "未知的命令 / unknown command: " << name << "\n" << helpText();
    return kUsage;
  }
  QString error;
  QString appDir = resolveAppDir(appDirOption, &error);
  // An empty result from resolveAppDir means no folder can be used; the status is kFailed, not
  // kUsage.
  if (appDir.isEmpty()) {
    err << "无法使用程序目录：" << error << "\n";
    return kFailed;
  }
  Context ctx{appDir, out, err};
  // stdout is flushed before stderr is written, so the normal output comes first; CliError keeps
  // its own status, and every other exception gives kFailed.
  try {
    int status = cmd->run(ctx, args);
    out.flush();
    return status;
  } catch (const CliError& e) {
    out.flush();
    err << e.message << "\n";
    return e.status;
  } catch (const db::DbError& e) {
    out.flush();
    err << "数据库错误 / database error: " << e.text() << " (gds " << e.gdsCode() << ")\n";
    return kFailed;
  } catch (const std::exception& e) {
    out.flush();
    err << "错误 / error: " << QString::fromUtf8(e.what()) << "\n";
    return kFailed;
  }
}

}  // namespace qm::cli
