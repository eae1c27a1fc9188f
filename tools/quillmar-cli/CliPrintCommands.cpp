// The print commands of quillmar-cli: a bill or a report kind to PDF through
// the same report engine and templates as the print dialog, and the
// built-in templates written out as files.

#include <QDir>
#include <QFile>
#include <functional>

#include "CliCommands.h"
#include "engine/common/SysSet.h"
#include "engine/printing/DefaultTemplates.h"
#include "engine/printing/Labels.h"
#include "engine/printing/PrintService.h"
#include "engine/printing/ReportLayout.h"
#include "engine/printing/ReportRender.h"

namespace qm::cli {

using namespace qm::printing;

namespace {

// The two argument patterns of "print": a bill by its code, or a report kind for a date range.
const QString kPrintUsage =
    QStringLiteral("NAME CODE --pdf FILE [--template NAME] | NAME KIND --from DATE --to DATE "
                   "--pdf FILE [--template NAME]");

// Parses the trimmed text strictly as yyyy-MM-dd. An invalid date is a usage error that names the
// option.
QDate dateOption(const QString& text, const QString& opt) {
  const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid())
    throw CliError{QStringLiteral("%1 需要日期 yyyy-MM-dd / %1 needs a date yyyy-MM-dd: %2")
                       .arg(opt, text),
                   kUsage};
  return d;
}

// Lays a document out (`make` names the template it used) and writes it as
// a PDF: the failures of the engine as the command's errors, what was
// printed otherwise than asked (ReportDocument::warnings) on standard error.
int printToPdf(Context& ctx, const QString& pdf,
               const std::function<ReportDocument(QString* used)>& make) {
  // make writes the template name into `used` through the pointer. That name appears in the
  // template error messages and in the output line.
  QString used;
  ReportDocument doc;
  try {
    doc = make(&used);
  } catch (const PrintError& e) {
    throw CliError{e.message()};
  } catch (const TemplateError& e) {
    throw CliError{QStringLiteral("报表格式“%1”无法读取：%2").arg(used, e.message())};
  } catch (const ReportError& e) {
    throw CliError{QStringLiteral("报表格式“%1”：%2").arg(used, e.message())};
  }
  QString error;
  // A failed PDF write is a status-1 error with writePdf's message.
  if (!writePdf(doc, pdf, &error)) throw CliError{error};
  // One output line gives the PDF path, the template used and the page count. The document's
  // warnings follow on standard error, one per line.
  ctx.out << QStringLiteral("%1\t%2\t%3 页 / pages\n").arg(pdf, used).arg(doc.pages.size());
  for (const QString& w : doc.warnings) ctx.err << w << '\n';
  return kOk;
}

int cmdPrint(Context& ctx, QStringList args) {
  // All four options are removed before the count check, so exactly NAME and CODE or KIND must
  // remain, and --pdf is required. For a bill, --from and --to are taken but not used.
  const QString pdf = takeOption(args, QStringLiteral("--pdf"));
  const QString tmpl = takeOption(args, QStringLiteral("--template"));
  const QString from = takeOption(args, QStringLiteral("--from"));
  const QString to = takeOption(args, QStringLiteral("--to"));
  if (args.size() != 2 || pdf.isEmpty())
    throw CliError{QStringLiteral("用法 / usage: quillmar-cli print %1").arg(kPrintUsage), kUsage};
  auto conn = openAccountSetConnection(ctx, args[0]);
  QString error;
  const Settings settings = loadSettings(ctx.appDir, &error);
  return printToPdf(ctx, pdf, [&](QString* used) {
    // A name counts as a report kind only when printKindFromName knows it and printKindOfBillCode
    // does not. Text that matches both is printed as a bill. The dates are demanded only for a
    // report kind.
    if (const auto kind = printKindFromName(args[1]);
        kind && !printKindOfBillCode(args[1])) {
      if (from.isEmpty() || to.isEmpty())
        throw CliError{QStringLiteral("报表打印需要 --from 和 --to / a report needs --from and --to"),
                       kUsage};
      return printReportKind(*conn, settings, *kind, dateOption(from, QStringLiteral("--from")),
                             dateOption(to, QStringLiteral("--to")), tmpl, used);
    }
    return printBill(*conn, settings, args[1], tmpl, used);
  });
}

// The argument pattern of "labels". --goods may be repeated.
const QString kLabelsUsage =
    QStringLiteral("NAME --goods CODE[:COPIES]... --pdf FILE [--template NAME]");

// Goods labels to PDF as the label dialog prints them: each goods row as
// stored (its exact price), COPIES labels of it (1 when not given).
int cmdLabels(Context& ctx, QStringList args) {
  const QString pdf = takeOption(args, QStringLiteral("--pdf"));
  const QString tmpl = takeOption(args, QStringLiteral("--template"));
  std::vector<LabelRequest> wanted;
  // Each pass removes one "--goods VALUE" pair. The loop ends when none remain, so repeated
  // --goods options are collected in order.
  for (QString g; !(g = takeOption(args, QStringLiteral("--goods"))).isEmpty();) {
    LabelRequest r;
    // The split is at the last colon, so "A:B:3" gives code "A:B" with 3 copies. Without a colon,
    // r.copies keeps LabelRequest's default.
    const int colon = g.lastIndexOf(QLatin1Char(':'));
    r.code = colon < 0 ? g : g.left(colon);
    if (colon >= 0) {
      const std::optional<int> copies = parseLabelCopies(g.mid(colon + 1));
      if (!copies)
        throw CliError{QStringLiteral("--goods %1：份数不是0到%2之间的整数 / copies must be a "
                                      "whole number from 0 to %2")
                           .arg(g)
                           .arg(kMaxLabelCopies),
                       kUsage};
      r.copies = *copies;
    }
    wanted.push_back(r);
  }
  // After the options are removed, only NAME may remain. --pdf and at least one --goods are
  // required.
  if (args.size() != 1 || pdf.isEmpty() || wanted.empty())
    throw CliError{QStringLiteral("用法 / usage: quillmar-cli labels %1").arg(kLabelsUsage), kUsage};
  auto conn = openAccountSetConnection(ctx, args[0]);
  QString error;
  const Settings settings = loadSettings(ctx.appDir, &error);
  return printToPdf(ctx, pdf, [&](QString* used) {
    // labelRowsForGoods turns the requests into label rows, which printLabels lays out with the
    // chosen template.
    return printLabels(*conn, settings, labelRowsForGoods(*conn, wanted), tmpl, used);
  });
}

int cmdPrintTemplates(Context& ctx, const QStringList& args) {
  // args[0] exists because the registered lambda checks for exactly one argument. The directory is
  // made, with any parents, when it is missing.
  QDir dir(args[0]);
  if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
    throw CliError{QStringLiteral("无法建立目录 / cannot create %1").arg(args[0])};
  const auto all = defaultTemplates();
  // Each file is truncated and written whole. A failed open or a short write is a status-1 error
  // naming the file.
  auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
      throw CliError{QStringLiteral("无法写入 / cannot write %1").arg(f.fileName())};
  };
  // Writes one file per built-in template and lists its file name and template name on standard
  // output. The manifest templates.json is written last.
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
  // Registers "labels", which prints goods labels to PDF through cmdLabels.
  registerCommand(
      {QStringLiteral("labels"), kLabelsUsage,
       QStringLiteral("把商品条码标签（每个商品 COPIES 份，默认1份）用 btBarCodeBySn 的第一个报表格式\n"
                      "      （或 --template 指定的格式）输出为 PDF\n"
                      "      renders goods labels (COPIES of each, default 1) to PDF with the first\n"
                      "      label template or the one named"),
       [](Context& ctx, const QStringList& a) { return cmdLabels(ctx, a); }});
  registerCommand({QStringLiteral("print-templates"), QStringLiteral("DIR"),
                   QStringLiteral("把内置的报表格式写成文件（" ".qmr）\n"
                                  "      writes the built-in report templates as files"),
                   [](Context& ctx, const QStringList& a) {
                     // The argument count is checked here, before cmdPrintTemplates reads args[0].
                     if (a.size() != 1)
                       throw CliError{QStringLiteral("用法 / usage: quillmar-cli print-templates DIR"),
                                      kUsage};
                     return cmdPrintTemplates(ctx, a);
                   }});
}

}  // namespace qm::cli
