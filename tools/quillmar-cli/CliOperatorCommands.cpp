// operator: the operators of an account set and their rights, for scripts,
// through the same engine rules as "操作员权限管理". The tool works on the
// account-set file itself (as `exec` does), so it acts as the
// administrator. Passwords and answers are read from standard input, never
// from the command line, and never printed.

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "CliCommands.h"
#include "engine/admin/OperatorAdmin.h"
#include "engine/db/Database.h"
#include "engine/masterdata/Employees.h"

namespace qm::cli {

namespace {

// Every change is made in the administrator's name, since the tool works on the account-set file
// directly.
const QString kActor = QStringLiteral("admin");

const QString kOperatorUsage = QStringLiteral(
    "list NAME | add NAME EMPCODE --question Q [--note T] [--stopped] | "
    "password NAME CODE | state NAME CODE use|stop | delete NAME CODE | rights NAME CODE | "
    "grant NAME CODE ITEM... | revoke NAME CODE ITEM...");

// The long help, printed by "operator", "operator help" or "operator --help". An unknown
// subcommand also appends it to its error.
QString operatorHelp() {
  return QStringLiteral(
      "quillmar-cli operator SUBCOMMAND ...\n"
      "  list NAME                    操作员：编码、名称、状态、描述（制表符分隔）\n"
      "                               operators: code, name, state, note (tab-separated)\n"
      "  add NAME EMPCODE --question Q [--note T] [--stopped]\n"
      "                               以职员 EMPCODE 新增操作员；标准输入第一行为密码，第二行为\n"
      "                               提示问题的答案；新操作员没有任何权限\n"
      "                               adds the employee EMPCODE as an operator; standard input\n"
      "                               holds the password (line 1) and the answer (line 2); a\n"
      "                               new operator has no rights\n"
      "  password NAME CODE           设置操作员密码（从标准输入读取一行）\n"
      "                               sets the operator's password (one line of standard input)\n"
      "  state NAME CODE use|stop     使用或停用操作员 / puts the operator in use or stops him\n"
      "  delete NAME CODE             删除操作员及其权限 / deletes the operator and his rights\n"
      "  rights NAME CODE             权限：ITEM、名称、1/0 / rights: ITEM, caption, 1/0\n"
      "  grant NAME CODE ITEM...      授予权限 / grants rights\n"
      "  revoke NAME CODE ITEM...     取消权限 / revokes rights\n"
      "ITEM: a menu item (mmSXCH), a page button under it (mmSXCH/btnAdd), mmSXCH/* (the item\n"
      "and its buttons) or * (everything). Rights take effect at the operator's next login.\n"
      "The administrator (admin) cannot be stopped, deleted or given rights.\n");
}

// One line of standard input. At a terminal the typing is not echoed; a
// script pipes the lines in.
QString readSecretLine(const QString& what) {
  // Echo is switched off only when standard input is a terminal. The prompt goes to standard
  // error, so standard output stays free for results.
  const bool tty = isatty(STDIN_FILENO) == 1;
  termios saved{};
  if (tty) {
    std::fprintf(stderr, "%s: ", what.toUtf8().constData());
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  const bool ok = static_cast<bool>(std::getline(std::cin, line));
  if (tty) {
    // Restores the saved terminal settings once the line is read, then prints the line break that
    // the unechoed Enter did not show.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::fputs("\n", stderr);
  }
  // End of input before a line is a usage error that names what was missing.
  if (!ok)
    throw CliError{QStringLiteral("标准输入缺少%1 / standard input holds no %1").arg(what), kUsage};
  // Drops one trailing carriage return, so lines piped from a file with CRLF endings give the same
  // text.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return QString::fromStdString(line);
}

// Requires exactly n arguments after the subcommand. Any other count prints the short usage with
// status 2.
void need(const QStringList& args, int n) {
  if (args.size() != n)
    throw CliError{QStringLiteral("用法 / usage: quillmar-cli operator ") + kOperatorUsage, kUsage};
}

// Runs f and turns an OperatorRefused into a status-1 CliError with the engine's message. Other
// exceptions pass through unchanged. Returns kOk only when f returns normally.
int refusedOr(const std::function<void()>& f) {
  try {
    f();
  } catch (const admin::OperatorRefused& e) {
    throw CliError{e.message()};
  }
  return kOk;
}

// Prints one tab-separated row per operator. Code, name and note are escaped; the state is printed
// as 使用 or 停用.
int opList(Context& ctx, const QStringList& a) {
  need(a, 1);
  auto conn = openAccountSetConnection(ctx, a[0]);
  for (const admin::OperatorRow& o : admin::listOperators(*conn))
    ctx.out << escapeTsvField(o.code) << '\t' << escapeTsvField(o.name) << '\t'
            << (o.inUse ? QStringLiteral("使用") : QStringLiteral("停用")) << '\t'
            << escapeTsvField(o.note) << '\n';
  return kOk;
}

int opAdd(Context& ctx, QStringList a) {
  // Options are removed before the count check, so exactly NAME and EMPCODE must remain. They may
  // appear anywhere on the line.
  const QString question = takeOption(a, QStringLiteral("--question"));
  const QString note = takeOption(a, QStringLiteral("--note"));
  const bool stopped = a.removeAll(QStringLiteral("--stopped")) > 0;
  need(a, 2);
  auto conn = openAccountSetConnection(ctx, a[0]);
  // The employee is looked up by the trimmed code. The operator's code and name are copied from
  // the employee record.
  const auto emp = masterdata::loadEmployee(*conn, a[1].trimmed());
  if (!emp) throw CliError{QStringLiteral("职员不存在 / no such employee: %1").arg(a[1])};
  admin::OperatorInput in;
  in.code = emp->code;
  in.name = emp->name;
  in.password = in.password2 = readSecretLine(QStringLiteral("密码 / password"));
  in.answer = readSecretLine(QStringLiteral("答案 / answer"));
  in.question = question;
  in.inUse = !stopped;
  in.note = note;
  // The success line is printed only after addOperator returns. A refusal leaves through refusedOr
  // as an error.
  refusedOr([&] { admin::addOperator(*conn, kActor, in); });
  ctx.out << QStringLiteral("添加操作员成功 / operator added: ") << in.code << '\n';
  return kOk;
}

int opPassword(Context& ctx, const QStringList& a) {
  need(a, 2);
  auto conn = openAccountSetConnection(ctx, a[0]);
  const QString pw = readSecretLine(QStringLiteral("密码 / password"));
  refusedOr([&] { admin::setOperatorPassword(*conn, kActor, a[1], pw); });
  ctx.out << QStringLiteral("密码已修改 / password set: ") << a[1].trimmed() << '\n';
  return kOk;
}

int opState(Context& ctx, const QStringList& a) {
  need(a, 3);
  // The state word is checked before the account set is opened, so a wrong word fails without
  // touching the file.
  if (a[2] != QLatin1String("use") && a[2] != QLatin1String("stop"))
    throw CliError{QStringLiteral("状态须为 use 或 stop / state must be use or stop"), kUsage};
  auto conn = openAccountSetConnection(ctx, a[0]);
  const admin::OperatorRow row = admin::loadOperator(*conn, a[1]);
  // An empty code in the loaded row means no operator with that code exists.
  if (row.code.isEmpty()) throw CliError{admin::msg::kNoSuchOperator};
  // The edit input is rebuilt from the stored code, name and note, with only the in-use flag taken
  // from the command line.
  admin::OperatorInput in;
  in.code = row.code;
  in.name = row.name;
  in.note = row.note;
  in.inUse = a[2] == QLatin1String("use");
  refusedOr([&] { admin::editOperator(*conn, kActor, in); });
  ctx.out << row.code << '\t' << (in.inUse ? QStringLiteral("使用") : QStringLiteral("停用"))
          << '\n';
  return kOk;
}

int opDelete(Context& ctx, const QStringList& a) {
  need(a, 2);
  auto conn = openAccountSetConnection(ctx, a[0]);
  refusedOr([&] { admin::deleteOperator(*conn, kActor, a[1]); });
  ctx.out << QStringLiteral("已成功删除该操作员。") << '\n';
  return kOk;
}

int opRights(Context& ctx, const QStringList& a) {
  need(a, 2);
  auto conn = openAccountSetConnection(ctx, a[0]);
  // Prints two levels: a top item as its own name, a child as "top/child", each with 1 or 0 for
  // its right. This matches the ITEM syntax that grant and revoke accept.
  for (const admin::RightNode& top : admin::loadRightsTree(*conn, a[1])) {
    ctx.out << top.enName << '\t' << top.chName << '\t' << (top.canPop ? 1 : 0) << '\n';
    for (const admin::RightNode& c : top.children)
      ctx.out << top.enName << '/' << c.enName << '\t' << c.chName << '\t' << (c.canPop ? 1 : 0)
              << '\n';
  }
  return kOk;
}

int opGrant(Context& ctx, const QStringList& a, bool grant) {
  // Fewer than three arguments reports the usage through need. Any number of items after CODE is
  // accepted.
  if (a.size() < 3) need(a, 3);
  auto conn = openAccountSetConnection(ctx, a[0]);
  int changed = 0;
  // Every argument after CODE goes to setRightsByName. It returns how many rights changed, and
  // that count is printed.
  refusedOr([&] { changed = admin::setRightsByName(*conn, kActor, a[1], a.mid(2), grant); });
  ctx.out << QStringLiteral(
                 "%1 项权限已%2，下次登陆时生效 / %1 rights %3, in effect at the next "
                 "login\n")
                 .arg(changed)
                 .arg(grant ? QStringLiteral("授予") : QStringLiteral("取消"),
                      grant ? QStringLiteral("granted") : QStringLiteral("revoked"));
  return kOk;
}

int cmdOperator(Context& ctx, const QStringList& argsIn) {
  // Copied because takeFirst removes the subcommand. With no arguments the help goes to standard
  // error with status 2; for help or --help it goes to standard output with status 0.
  QStringList args = argsIn;
  if (args.isEmpty() || args.first() == QLatin1String("--help") ||
      args.first() == QLatin1String("help")) {
    (args.isEmpty() ? ctx.err : ctx.out) << operatorHelp();
    return args.isEmpty() ? kUsage : kOk;
  }
  const QString sub = args.takeFirst();
  if (sub == QLatin1String("list")) return opList(ctx, args);
  if (sub == QLatin1String("add")) return opAdd(ctx, args);
  if (sub == QLatin1String("password")) return opPassword(ctx, args);
  if (sub == QLatin1String("state")) return opState(ctx, args);
  if (sub == QLatin1String("delete")) return opDelete(ctx, args);
  if (sub == QLatin1String("rights")) return opRights(ctx, args);
  if (sub == QLatin1String("grant")) return opGrant(ctx, args, true);
  if (sub == QLatin1String("revoke")) return opGrant(ctx, args, false);
  // An unknown subcommand reports its name, followed by the full help, as a usage error.
  throw CliError{
      QStringLiteral("未知的子命令 / unknown subcommand: %1\n").arg(sub) + operatorHelp(), kUsage};
}

}  // namespace

void registerOperatorCommands() {
  registerCommand({QStringLiteral("operator"), kOperatorUsage,
                   QStringLiteral("操作员与权限（operator --help 查看详情；密码从标准输入读取）\n"
                                  "      operators and rights (see operator --help; passwords "
                                  "are read from standard input)"),
                   cmdOperator});
}

}  // namespace qm::cli
