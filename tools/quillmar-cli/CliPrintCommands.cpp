// The print commands of quillmar-cli: a bill or a report kind to PDF through
// the same report engine and templates as the print dialog, and the
// built-in templates written out as files.

#include <QDir>
#include <QFile>

#include "CliCommands.h"
#include "engine/common/SysSet.h"
#include "engine/printing/DefaultTemplates.h"
#include "engine/printing/PrintService.h"
#include "engine/printing/ReportLayout.h"
#include "engine/printing/ReportRender.h"

namespace qm::cli {

using namespace qm::printing;

namespace {

const QString kPrintUsage =
    QStringLiteral("NAME CODE --pdf FILE [--template NAME] | NAME KIND --from DATE --to DATE "
                   "--pdf FILE [--template NAME]");

QDate dateOption(const QString& text, const QString& opt) {
  const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid())
    throw CliError{QStringLiteral("%1 需要日期 yyyy-MM-dd / %1 needs a date yyyy-MM-dd: %2")
                       .arg(opt, text),
                   kUsage};
  return d;
}

int cmdPrint(Context& ctx, QStringList args) {
  const QString pdf = takeOption(args, QStringLiteral("--pdf"));
  const QString tmpl = takeOption(args, QStringLiteral("--template"));
  const QString from = takeOption(args, QStringLiteral("--from"));
  const QString to = takeOption(args, QStringLiteral("--to"));
  if (args.size() != 2 || pdf.isEmpty())
    throw CliError{QStringLiteral("用法 / usage: quillmar-cli print %1").arg(kPrintUsage), kUsage};
  auto conn = openAccountSetConnection(ctx, args[0]);
  QString error;
  const Settings settings = loadSettings(ctx.appDir, &error);
  QString used;
  ReportDocument doc;
  try {
    if (const auto kind = printKindFromName(args[1]);
        kind && !printKindOfBillCode(args[1])) {
      if (from.isEmpty() || to.isEmpty())
        throw CliError{QStringLiteral("报表打印需要 --from 和 --to / a report needs --from and --to"),
                       kUsage};
      doc = printReportKind(*conn, settings, *kind, dateOption(from, QStringLiteral("--from")),
                            dateOption(to, QStringLiteral("--to")), tmpl, &used);
    } else {
      doc = printBill(*conn, settings, args[1], tmpl, &used);
    }
  } catch (const PrintError& e) {
    throw CliError{e.message()};
  } catch (const TemplateError& e) {
    throw CliError{QStringLiteral("报表格式“%1”无法读取：%2").arg(used, e.message())};
  } catch (const ReportError& e) {
    throw CliError{QStringLiteral("报表格式“%1”：%2").arg(used, e.message())};
  }
  if (!writePdf(doc, pdf, &error)) throw CliError{error};
  ctx.out << QStringLiteral("%1\t%2\t%3 页 / pages\n").arg(pdf, used).arg(doc.pages.size());
  return kOk;
}

int cmdPrintTemplates(Context& ctx, const QStringList& args) {
  QDir dir(args[0]);
  if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
    throw CliError{QStringLiteral("无法建立目录 / cannot create %1").arg(args[0])};
  const auto all = defaultTemplates();
  auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
      throw CliError{QStringLiteral("无法写入 / cannot write %1").arg(f.fileName())};
  };
  for (const DefaultTemplate& t : all) {
    write(defaultTemplateFileName(t), writeTemplate(t.report));
    ctx.out << defaultTemplateFileName(t) << '\t' << t.name << '\n';
  }
  write(QStringLiteral("templates.json"), defaultTemplateManifest(all));
  return kOk;
}

}  // namespace

void registerPrintCommands() {
  registerCommand(
      {QStringLiteral("print"), kPrintUsage,
       QStringLiteral(
           "把单据（按单据编号的前缀确定打印类型）或报表类型（btDaySale、btViewStock…，\n"
           "      需 --from/--to）用该类型的第一个报表格式（或 --template 指定的格式）输出为 PDF\n"
           "      renders a bill (its print kind from its code) or a report kind for a period\n"
           "      to PDF with the kind's first template or the one named"),
       [](Context& ctx, const QStringList& a) { return cmdPrint(ctx, a); }});
  registerCommand({QStringLiteral("print-templates"), QStringLiteral("DIR"),
                   QStringLiteral("把内置的报表格式写成文件（" ".qmr）\n"
                                  "      writes the built-in report templates as files"),
                   [](Context& ctx, const QStringList& a) {
                     if (a.size() != 1)
                       throw CliError{QStringLiteral("用法 / usage: quillmar-cli print-templates DIR"),
                                      kUsage};
                     return cmdPrintTemplates(ctx, a);
                   }});
}

}  // namespace qm::cli
