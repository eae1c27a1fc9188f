/*
 * Runs a whole print without windows. Each entry point first loads its datasets, then picks the
 * template name through chooseReportName, loads and reads that template, builds the report
 * variables and lays the document out. Because the datasets come first, a missing bill fails
 * before any template lookup.
 */
#include "engine/printing/PrintService.h"

#include "engine/printing/ReportLayout.h"
#include "engine/printing/ReportStore.h"

namespace qm::printing {

ReportTemplate loadTemplate(db::Connection& conn, const QString& name) {
  const auto obj = loadReportObject(conn, name);
  // A name with no stored report object throws PrintError naming it; readTemplate deals with the
  // stored content.
  if (!obj) throw PrintError(QStringLiteral("报表格式“%1”不存在。").arg(name));
  return readTemplate(*obj);
}

ReportDocument printBill(db::Connection& conn, const Settings& settings, const QString& billCode,
                         const QString& templateName, QString* usedTemplate) {
  PrintDatasets sets = loadBillDatasets(conn, billCode);
  const QString name = chooseReportName(conn, sets.type, templateName);
  // usedTemplate is filled before the template is loaded, so it holds the chosen name even when
  // loadTemplate then throws.
  if (usedTemplate) *usedTemplate = name;
  const ReportTemplate t = loadTemplate(conn, name);
  const ReportData data = makeReportData(conn, settings, std::move(sets));
  return layoutReport(t, data);
}

ReportDocument printReportKind(db::Connection& conn, const Settings& settings, TBillType type,
                               const QDate& from, const QDate& to, const QString& templateName,
                               QString* usedTemplate) {
  PrintDatasets sets = loadReportDatasets(conn, type, from, to);
  const QString name = chooseReportName(conn, type, templateName);
  if (usedTemplate) *usedTemplate = name;
  const ReportTemplate t = loadTemplate(conn, name);
  const ReportData data = makeReportData(conn, settings, std::move(sets), from, to);
  return layoutReport(t, data);
}

ReportDocument printLabels(db::Connection& conn, const Settings& settings,
                           const std::vector<LabelRow>& rows, const QString& templateName,
                           QString* usedTemplate) {
  PrintDatasets sets;
  sets.type = TBillType::btBarCodeBySn;
  // One row per label copy, used as both master and detail; no period is given, so the date
  // variables stay invalid.
  sets.master = labelStream(rows);
  sets.detail = sets.master;
  const QString name = chooseReportName(conn, sets.type, templateName);
  if (usedTemplate) *usedTemplate = name;
  const ReportTemplate t = loadTemplate(conn, name);
  const ReportData data = makeReportData(conn, settings, std::move(sets));
  return layoutReport(t, data);
}

}  // namespace qm::printing
