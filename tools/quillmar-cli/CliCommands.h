#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>

namespace qm::db {
class Connection;
}

namespace qm::cli {

// Exit statuses.
constexpr int kOk = 0;
constexpr int kFailed = 1;  // the command ran and failed
constexpr int kUsage = 2;   // the command line is wrong

struct Context {
  QString appDir;  // ends with "/"
  QTextStream& out;
  QTextStream& err;
};

// A failure to report: the message goes to standard error.
struct CliError {
  QString message;
  int status = kFailed;
};

struct Command {
  QString name;
  QString usage;  // arguments after the name, for the help text
  QString help;
  std::function<int(Context&, const QStringList& args)> run;
};

// The table of commands; later work adds its own with registerCommand.
const std::vector<Command>& commands();
void registerCommand(Command c);

// Parses the global options, resolves the program folder and runs one
// command. Returns the exit status.
int run(const QStringList& args);

// Shared by the commands.
void requireArgs(const QStringList& args, int min, int max, const Command& c);
// Takes "--opt VALUE" out of the arguments: the value, or an empty text when
// the option is absent; CliError when the option has no value after it.
QString takeOption(QStringList& args, const QString& opt);
// The connection to account set NAME of the program folder; CliError when
// the name is not valid or the file does not exist. The report sums of an
// account set made before them are made first unless `makeSums` is false.
std::unique_ptr<db::Connection> openAccountSetConnection(Context& ctx, const QString& name,
                                                         bool makeSums = true);
// A value for tab-separated output: tabs, line breaks and backslashes
// escaped so that one row stays one line.
QString escapeTsvField(QString s);

// The bill commands (bill, exec, stock), CliBillCommands.cpp.
void registerBillCommands();
// backup and restore, CliAdminCommands.cpp.
void registerAdminCommands();
// operator: operators and rights, CliOperatorCommands.cpp.
void registerOperatorCommands();
// The report command (report), CliReportCommands.cpp.
void registerReportCommands();
// The print commands (print, print-templates), CliPrintCommands.cpp.
void registerPrintCommands();
// The import command (import), CliImportCommands.cpp.
void registerImportCommands();
// The demo account set (demo), CliDemoCommands.cpp.
void registerDemoCommands();
// The report sums (rebuild-sums, check-sums), CliSumsCommands.cpp.
void registerSumsCommands();

}  // namespace qm::cli
