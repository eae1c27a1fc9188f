// rebuild-sums NAME: makes the report sums of an account set again from its
// bills. check-sums NAME: compares them with what the bills give.

#include "CliCommands.h"
#include "engine/data/ReportSums.h"
#include "engine/db/Database.h"

namespace qm::cli {

namespace {

// ensureReportSums runs before rebuildReportSums so that the rebuild has its tables to fill.
// Failures propagate from those calls, and only a full run prints the confirmation and returns
// kOk.
int cmdRebuildSums(Context& ctx, const QStringList& args) {
  auto conn = openAccountSetConnection(ctx, args.value(0), false);
  data::ensureReportSums(*conn);  // the tables of an older account set
  data::rebuildReportSums(*conn);
  ctx.out << "报表汇总数据已重新生成。 / The report sums were made again.\n";
  return kOk;
}

int cmdCheckSums(Context& ctx, const QStringList& args) {
  auto conn = openAccountSetConnection(ctx, args.value(0), false);
  // The completeness flag and the row counts of QMSUMDAY, QMSUMMONTH and QMSUMBILL are printed
  // whatever the outcome, so they are there to read even when the sums agree.
  const data::SumsCheck c = data::checkReportSums(*conn);
  ctx.out << "complete\t" << (c.complete ? "yes" : "no") << "\n"
          << "QMSUMDAY\t" << c.dayRows << "\n"
          << "QMSUMMONTH\t" << c.monthRows << "\n"
          << "QMSUMBILL\t" << c.billRows << "\n";
  // c.ok() alone decides the verdict. A mismatch writes its message to the error stream and
  // returns kFailed, which the help text gives as exit status 1.
  if (c.ok()) {
    ctx.out << "报表汇总数据与单据一致。 / The report sums agree with the bills.\n";
    return kOk;
  }
  ctx.err << "报表汇总数据与单据不一致，请执行 rebuild-sums。 / The report sums differ from the "
             "bills: run rebuild-sums.\n";
  return kFailed;
}

}  // namespace

// Each command first has requireArgs demand exactly one argument. The Command built inline gives
// requireArgs the name and usage for its message.
void registerSumsCommands() {
  registerCommand({QStringLiteral("rebuild-sums"), QStringLiteral("NAME"),
                   QStringLiteral("重新生成账套 NAME 的报表汇总数据\n      makes the report sums of "
                                  "account set NAME again from its bills"),
                   [](Context& ctx, const QStringList& a) {
                     requireArgs(a, 1, 1, Command{QStringLiteral("rebuild-sums"),
                                                  QStringLiteral("NAME"), {}, {}});
                     return cmdRebuildSums(ctx, a);
                   }});
  registerCommand({QStringLiteral("check-sums"), QStringLiteral("NAME"),
                   QStringLiteral("核对账套 NAME 的报表汇总数据与单据（不一致时退出状态 1）\n"
                                  "      compares the report sums of account set NAME with its "
                                  "bills (status 1 when they differ)"),
                   [](Context& ctx, const QStringList& a) {
                     requireArgs(a, 1, 1, Command{QStringLiteral("check-sums"),
                                                  QStringLiteral("NAME"), {}, {}});
                     return cmdCheckSums(ctx, a);
                   }});
}

}  // namespace qm::cli
