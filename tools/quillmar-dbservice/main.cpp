// quillmar-dbservice: the account-set service of a server (network and cloud
// mode), and the administration of the server's data folder.
//
//   quillmar-dbservice --data DIR [--port 9290] [--bind 127.0.0.1] [--timeout 5]
//                      [--fb HOST/PORT] [--backup DIR]
//   quillmar-dbservice --data DIR [--fb HOST/PORT] init-catalogue [--hosted]
//   quillmar-dbservice --data DIR [--fb HOST/PORT] create-set NAME [--note TEXT]
//                      [--tenant USER|KEY [--host HOST]]
//   quillmar-dbservice --data DIR --fb HOST/PORT add-tenant USER --host HOST
//   quillmar-dbservice --data DIR --fb HOST/PORT add-office-user USER
//   quillmar-dbservice --data DIR [--fb HOST/PORT] list-sets

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <clocale>
#include <cstdio>

#include "AccountSetService.h"
#include "ServerBackupJob.h"
#include "engine/common/Termination.h"
#include "ServerAdmin.h"
#include "engine/db/Database.h"

namespace {

// Exit statuses: 0 on success, 1 when a run or an administration command fails, 2 when the command
// line is wrong (the usage text is printed then).
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char* const kUsageText =
    "用法 / usage:\n"
    "  quillmar-dbservice --data DIR [--port 9290] [--bind 127.0.0.1] [--timeout SECONDS]\n"
    "      [--fb HOST/PORT] [--backup DIR] [--tls-cert CERT.pem --tls-key KEY.pem]\n"
    "      serves the account-set service (\"dir\", \"bak\", \"DBK\") for the data folder DIR;\n"
    "      \"bak\" and \"DBK\" answer only clients that prove who they are: a database user\n"
    "      of add-tenant / add-office-user (its own account sets only) or SYSDBA ($ISC_PASSWORD);\n"
    "      account sets are read through the Firebird server --fb HOST/PORT (default: the\n"
    "      embedded engine); backups go to --backup DIR (default DIR/Backup); with --tls-cert\n"
    "      and --tls-key every connection is TLS, without them only a loopback --bind is served\n"
    "  quillmar-dbservice --data DIR [--fb HOST/PORT] init-catalogue [--hosted]\n"
    "      creates the catalogue Mutildb.FDB in DIR (--hosted: with the tenant table of the\n"
    "      cloud mode)\n"
    "  quillmar-dbservice --data DIR [--fb HOST/PORT] create-set NAME [--note TEXT]\n"
    "      [--tenant USER|KEY [--host HOST]]\n"
    "      creates account set NAME in DIR and its catalogue row and grants it to the users that\n"
    "      may use it (--tenant: the tenant's database user that owns it in a hosted catalogue,\n"
    "      made now when new and --host is given; or a tenant key of the older form)\n"
    "  quillmar-dbservice --data DIR --fb HOST/PORT add-tenant USER --host HOST\n"
    "      a tenant of a hosted catalogue with its own database user; prints its tenant key\n"
    "  quillmar-dbservice --data DIR --fb HOST/PORT add-office-user USER\n"
    "      a database user for the office's clients (network mode): every account set of DIR,\n"
    "      no server administration; prints LoginNetName and PWD\n"
    "  quillmar-dbservice --data DIR --fb HOST/PORT tenant-password USER [--host HOST]\n"
    "      a new password for a database user of add-tenant (--host as there) or\n"
    "      add-office-user; prints the new tenant key (or LoginNetName and PWD) once\n"
    "  quillmar-dbservice --data DIR [--fb HOST/PORT] list-sets\n"
    "      lists the catalogue\n"
    "\n"
    "--fb HOST/PORT writes the catalogue through the running Firebird server (needed while it\n"
    "has the catalogue open) as user $ISC_USER (default SYSDBA) with password $ISC_PASSWORD.\n";

// Thrown for every command-line error; main catches it, prints the message, a blank line and the
// usage text, and returns kUsage.
struct Usage {
  QString message;
};

// Returns the argument after args[i] and advances i onto it, so the caller's loop skips the value.
// For example, with {"--port","9290"} and i=0 it returns "9290" and leaves i=1. A flag given as
// the last argument throws Usage naming that flag.
QString takeValue(const QStringList& args, int& i) {
  if (i + 1 >= args.size()) throw Usage{QStringLiteral("%1 缺少参数值").arg(args[i])};
  return args[++i];
}

// Re-parses the flag/value pairs that main collected, fills ServiceOptions, listens, prints the
// listening line, then runs the event loop until it quits or a termination signal arrives.
int serve(const QString& dataDir, const QString& fbServer, const QStringList& options,
          QTextStream& out, QTextStream& err) {
  qm::db::initEnvironment();
  qm::dbservice::ServiceOptions o;
  o.dataDir = dataDir;
  o.fbServer = fbServer;
  // An empty ISC_PASSWORD still starts the service; only the warning below tells that "bak" and
  // "DBK" will be refused.
  o.fbPassword = qEnvironmentVariable("ISC_PASSWORD");
  // ISC_USER replaces the option's default only when it is set and non-empty.
  if (!qEnvironmentVariableIsEmpty("ISC_USER")) o.fbUser = qEnvironmentVariable("ISC_USER");
  for (int i = 0; i < options.size(); ++i) {
    const QString& a = options[i];
    bool ok = true;
    if (a == QLatin1String("--port")) {
      const int port = takeValue(options, i).toInt(&ok);
      // The range is checked before the narrowing cast. 70000 parses but fails here, so the
      // truncated value stored next is never used because the Usage throw follows. Port 0 is
      // accepted.
      ok = ok && port >= 0 && port <= 65535;
      o.port = quint16(port);
    } else if (a == QLatin1String("--bind")) {
      // setAddress only parses address text, so a host name such as "localhost" makes ok false.
      ok = o.bind.setAddress(takeValue(options, i));
    } else if (a == QLatin1String("--backup")) {
      // Relative to the current directory, and ends in '/' like the data folder that main passes
      // in.
      o.backupDir = QFileInfo(takeValue(options, i)).absoluteFilePath() + u'/';
    } else if (a == QLatin1String("--tls-cert")) {
      o.tlsCertificate = takeValue(options, i);
    } else if (a == QLatin1String("--tls-key")) {
      o.tlsKey = takeValue(options, i);
    } else if (a == QLatin1String("--timeout")) {
      const int seconds = takeValue(options, i).toInt(&ok);
      // 1 to 3600 seconds; the largest value, 3,600,000 ms, fits in an int.
      ok = ok && seconds > 0 && seconds <= 3600;
      o.commandTimeoutMs = seconds * 1000;
    } else {
      throw Usage{QStringLiteral("未知的参数：%1").arg(a)};
    }
    // One check covers a failed number parse, an out-of-range value and an unparsable address.
    if (!ok) throw Usage{QStringLiteral("%1 的值无效").arg(a)};
  }
  qm::dbservice::AccountSetService service(o);
  QString error;
  // If listening fails, the service's error text is printed and the exit status is kFailed; the
  // event loop never starts.
  if (!service.listen(&error)) {
    err << error << '\n';
    return kFailed;
  }
  if (o.fbPassword.isEmpty())
    err << QStringLiteral("注意：没有设置 ISC_PASSWORD（服务器的数据库密码），\"bak\" 和 \"DBK\" "
                          "将被拒绝。\n");
  // stderr is flushed before the listening line, so the warning appears ahead of it; stdout is
  // flushed right after, because tests wait for that line.
  err.flush();
  // Tests read the port from this line (with --port 0 it is chosen here).
  out << QStringLiteral("listening on %1:%2, data folder %3\n")
             .arg(o.bind.toString())
             .arg(service.port())
             .arg(service.dataDirReply());
  out.flush();
  // SIGTERM (systemctl stop) and SIGINT: no new clients, transfers end,
  // running backups stop, end their backup state and remove their files.
  qm::watchTerminationSignals();
  // The termination descriptor becomes readable when a watched signal arrives; the notifier turns
  // that into an event-loop callback.
  QSocketNotifier stop(qm::terminationFd(), QSocketNotifier::Read);
  QObject::connect(&stop, &QSocketNotifier::activated, &service, [&] {
    // Disabled first so a second signal, arriving while the loop winds down, does not close the
    // service and quit again.
    stop.setEnabled(false);
    service.close();
    QCoreApplication::quit();
  });
  const int status = QCoreApplication::exec();
  // A loop that ended without a signal returns its own status. After a signal, the running backups
  // are waited for first, and the signal's exit status is returned.
  if (!qm::terminationRequested()) return status;
  qm::dbservice::waitForServerBackups();
  err << QStringLiteral("账套服务已停止（信号 %1）。\n").arg(qm::terminationSignal());
  return qm::terminationExitStatus();
}

// Runs one administration command. ctx carries the folder, the Firebird server, the credentials
// and both streams. Each command parses its own remaining arguments and throws Usage for bad ones;
// failures surface as AdminError or DbError, which main catches.
int administer(const QString& dataDir, const QString& fbServer, const QString& command,
               const QStringList& args, QTextStream& out, QTextStream& err) {
  qm::db::initEnvironment();
  qm::dbservice::AdminContext ctx{
      dataDir, fbServer, qEnvironmentVariable("ISC_USER"), qEnvironmentVariable("ISC_PASSWORD"),
      out,     err};
  // The same default user that the usage text names for --fb.
  if (ctx.fbUser.isEmpty()) ctx.fbUser = QStringLiteral("SYSDBA");
  if (command == QLatin1String("init-catalogue")) {
    bool hosted = false;
    // Only --hosted is accepted, and repeating it is harmless.
    for (const QString& a : args) {
      if (a != QLatin1String("--hosted")) throw Usage{QStringLiteral("未知的参数：%1").arg(a)};
      hosted = true;
    }
    qm::dbservice::initCatalogue(ctx, hosted);
  } else if (command == QLatin1String("create-set") || command == QLatin1String("add-tenant") ||
             command == QLatin1String("add-office-user")) {
    QString name, note, tenant, host;
    bool haveName = false;
    // One loop parses all three commands. --note and --tenant belong only to create-set, and
    // --host to create-set and add-tenant. So "add-office-user bob --host x" reaches the "--"
    // branch and is an unknown argument.
    const bool set = command == QLatin1String("create-set");
    for (int i = 0; i < args.size(); ++i) {
      if (set && args[i] == QLatin1String("--note")) {
        note = takeValue(args, i);
      } else if (set && args[i] == QLatin1String("--tenant")) {
        tenant = takeValue(args, i).trimmed();
        if (tenant.isEmpty()) throw Usage{QStringLiteral("--tenant 的值不能为空")};
      } else if (command != QLatin1String("add-office-user") &&
                 args[i] == QLatin1String("--host")) {
        host = takeValue(args, i).trimmed();
      } else if (args[i].startsWith(QLatin1String("--"))) {
        throw Usage{QStringLiteral("未知的参数：%1").arg(args[i])};
      } else if (!haveName) {
        name = args[i];
        haveName = true;
      } else {
        throw Usage{QStringLiteral("多余的参数：%1").arg(args[i])};
      }
    }
    // add-tenant passes host on as given, so it may be empty here.
    if (!set) {
      if (!haveName) throw Usage{QStringLiteral("缺少数据库用户名")};
      if (command == QLatin1String("add-tenant"))
        qm::dbservice::addTenant(ctx, name, host);
      else
        qm::dbservice::addOfficeUser(ctx, name);
      return kOk;
    }
    if (!haveName) throw Usage{QStringLiteral("缺少账套名称")};
    // --host names the host for a new tenant user, so it is refused without --tenant.
    if (!host.isEmpty() && tenant.isEmpty())
      throw Usage{QStringLiteral("--host 只和 --tenant 一起使用")};
    qm::dbservice::createSet(ctx, name, note, tenant, host);
  } else if (command == QLatin1String("tenant-password")) {
    QString name, host;
    // The first bare argument becomes the name. A flag other than --host, or a second bare
    // argument, is reported as an extra argument.
    for (int i = 0; i < args.size(); ++i) {
      if (args[i] == QLatin1String("--host"))
        host = takeValue(args, i);
      else if (name.isEmpty() && !args[i].startsWith(QLatin1String("--")))
        name = args[i];
      else
        throw Usage{QStringLiteral("多余的参数：%1").arg(args[i])};
    }
    if (name.isEmpty()) throw Usage{QStringLiteral("缺少数据库用户名")};
    qm::dbservice::resetUserPassword(ctx, name, host);
  } else if (command == QLatin1String("list-sets")) {
    // list-sets takes no arguments.
    if (!args.isEmpty()) throw Usage{QStringLiteral("多余的参数：%1").arg(args.first())};
    qm::dbservice::listSets(ctx);
  } else {
    throw Usage{QStringLiteral("未知的命令：%1").arg(command)};
  }
  return kOk;
}

}  // namespace

// Global options come first. The first argument not starting with "--" ends the scan, and i is
// left on it as the command.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  QTextStream out(stdout);
  QTextStream err(stderr);
  QStringList args = app.arguments();
  // Drops the program path so that only user arguments remain.
  args.removeFirst();

  try {
    QString dataDir, fbServer;
    QStringList serveOptions;
    int i = 0;
    for (; i < args.size(); ++i) {
      const QString& a = args[i];
      if (a == QLatin1String("--data")) {
        dataDir = takeValue(args, i);
      } else if (a == QLatin1String("--fb")) {
        fbServer = takeValue(args, i);
      } else if (a == QLatin1String("--port") || a == QLatin1String("--bind") ||
                 a == QLatin1String("--timeout") || a == QLatin1String("--backup") ||
                 a == QLatin1String("--tls-cert") || a == QLatin1String("--tls-key")) {
        // Serve-only options are kept as flag/value pairs and validated in serve. Collecting them
        // here lets a command invocation reject them.
        serveOptions << a << takeValue(args, i);
      } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
        out << kUsageText;
        return kOk;
      } else if (a.startsWith(QLatin1String("--"))) {
        throw Usage{QStringLiteral("未知的参数：%1").arg(a)};
      } else {
        break;  // the command
      }
    }
    if (dataDir.isEmpty()) throw Usage{QStringLiteral("缺少 --data DIR")};
    const QFileInfo dir(dataDir);
    // A missing folder is a run failure (1), not a usage error.
    if (!dir.isDir()) {
      err << QStringLiteral("数据目录不存在：%1\n").arg(dataDir);
      return kFailed;
    }
    // The canonical path resolves relative parts and symbolic links, and a '/' is appended. For
    // example, "data/../srv" started in /home/u becomes "/home/u/srv/".
    QString absolute = dir.canonicalFilePath();
    if (!absolute.endsWith(u'/')) absolute += u'/';

    // With no command left, the process serves.
    if (i >= args.size()) {
      return serve(absolute, fbServer, serveOptions, out, err);
    }
    // A serve option combined with a command is a usage error, named by its first flag.
    if (!serveOptions.isEmpty())
      throw Usage{QStringLiteral("%1 只用于账套服务").arg(serveOptions.first())};
    return administer(absolute, fbServer, args[i], args.mid(i + 1), out, err);
  } catch (const Usage& u) {
    err << u.message << "\n\n" << kUsageText;
    return kUsage;
  } catch (const qm::dbservice::AdminError& e) {
    err << e.message << '\n';
    return kFailed;
  } catch (const qm::db::DbError& e) {
    err << e.text() << '\n';
    return kFailed;
  } catch (const std::exception& e) {
    err << QString::fromUtf8(e.what()) << '\n';
    return kFailed;
  }
}
