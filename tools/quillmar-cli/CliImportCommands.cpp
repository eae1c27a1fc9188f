// quillmar-cli import: goods, trading units or employees from a workbook
// sheet through the same engine service as the import dialogs (all rows in
// one transaction, or none).

#include "CliCommands.h"
#include "engine/common/NumberFormats.h"
#include "engine/common/SysSet.h"
#include "engine/db/Database.h"
#include "engine/masterdata/MasterImport.h"
#include "engine/masterdata/Workbook.h"

namespace qm::cli {

using namespace qm::masterdata;

namespace {

const QString kImportUsage = QStringLiteral(
    "NAME goods|units|employees FILE --map COLUMN=HEADING[,…] --class ID [--sheet SHEET] "
    "[--stopped] [--sex 男性|女性|未知] [--operator NAME]");

// The arguments arrive by value because each takeOption call removes its option from this list.
// After all options are removed, exactly NAME, the target word and FILE must remain.
int cmdImport(Context& ctx, QStringList args) {
  const QString usage = QStringLiteral("用法 / usage: quillmar-cli import %1").arg(kImportUsage);
  // An absent option gives an empty text, so the check below makes --map and --class required
  // while the others stay optional.
  const QString map = takeOption(args, QStringLiteral("--map"));
  const QString cls = takeOption(args, QStringLiteral("--class"));
  const QString sheetName = takeOption(args, QStringLiteral("--sheet"));
  const QString sex = takeOption(args, QStringLiteral("--sex"));
  const QString op = takeOption(args, QStringLiteral("--operator"));
  // removeAll drops every "--stopped". One or more means the imported rows are not in use.
  const bool stopped = args.removeAll(QStringLiteral("--stopped")) > 0;
  if (args.size() != 3 || map.isEmpty() || cls.isEmpty()) throw CliError{usage, kUsage};
  ImportTarget target;
  if (args[1] == QLatin1String("goods"))
    target = ImportTarget::Goods;
  else if (args[1] == QLatin1String("units"))
    target = ImportTarget::TradingUnits;
  else if (args[1] == QLatin1String("employees"))
    target = ImportTarget::Employees;
  else
    throw CliError{usage, kUsage};
  const ImportTargetInfo& info = importTargetInfo(target);
  ImportMapping mapping;
  // Each comma-separated pair is split at its first '='. The column is trimmed and upper-cased and
  // the heading is trimmed, so "a = Name" maps "A" to "Name". Empty pieces from ",," are skipped.
  // A pair with no '=', or one starting with '=', is a usage error.
  for (const QString& pair : map.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const int eq = pair.indexOf(QLatin1Char('='));
    if (eq <= 0) throw CliError{usage, kUsage};
    mapping.insert(pair.left(eq).trimmed().toUpper(), pair.mid(eq + 1).trimmed());
  }
  bool ok = false;
  ImportChoices choices;
  // The class must parse as an integer and be positive.
  choices.classId = cls.toLongLong(&ok);
  if (!ok || choices.classId <= 0)
    throw CliError{QStringLiteral("--class 需要分类编号 / --class needs a class id"), kUsage};
  choices.inUse = !stopped;
  if (target == ImportTarget::Employees) {
    // For employees, the sex defaults to the first of the target's allowed choices. A given value
    // must match one of them exactly. For the other targets --sex is read but not used.
    choices.sex = sex.isEmpty() ? info.sexChoices.first() : sex;
    if (!info.sexChoices.contains(choices.sex)) throw CliError{usage, kUsage};
  }

  Workbook book;
  try {
    book = readWorkbook(args[2]);
  } catch (const WorkbookError& e) {
    throw CliError{e.message()};
  }
  // Without --sheet the first sheet of the workbook is used. Otherwise the sheet is looked up by
  // name, and a null result is reported below.
  const WorkbookSheet* sheet =
      sheetName.isEmpty() ? &book.sheets.front() : book.sheet(sheetName);
  if (!sheet)
    throw CliError{QStringLiteral("没有工作表“%1”/ no sheet named %1").arg(sheetName)};

  // The account set is opened only after the workbook and sheet are found, so a bad file or sheet
  // name fails before any connection is made.
  auto conn = openAccountSetConnection(ctx, args[0]);
  QString error;
  // The settings error text is ignored. Only the price and count formats are taken from the
  // settings.
  const NumberFormats formats = NumberFormats::fromSettings(loadSettings(ctx.appDir, &error));
  SaveContext save;
  // Without --operator the rows are saved as made by "admin".
  save.operatorName = op.isEmpty() ? QStringLiteral("admin") : op;
  save.priceFormat = formats.price;
  save.countFormat = formats.count;
  // Any status other than Done becomes a status-1 error with the engine's message. On success one
  // line gives the sheet name and the row count.
  const ImportOutcome r = importSheet(*conn, target, *sheet, mapping, choices, save);
  if (r.status != ImportStatus::Done) throw CliError{r.message};
  ctx.out << QStringLiteral("%1\t%2 行 / rows\n").arg(sheet->name).arg(r.rows);
  return kOk;
}

}  // namespace

// The lambda adapts the const argument list to cmdImport, which takes its own copy so it can strip
// options from it.
void registerImportCommands() {
  registerCommand({QStringLiteral("import"), kImportUsage,
                   QStringLiteral("把工作簿（.xls/.xlsx）一个工作表的行导入商品、往来单位或职员，"
                                  "全部成功或全部不导入\n"
                                  "      imports the rows of a workbook sheet as goods, trading "
                                  "units or employees, all or none"),
                   [](Context& ctx, const QStringList& a) { return cmdImport(ctx, a); }});
}

}  // namespace qm::cli
