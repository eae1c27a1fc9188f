#pragma once
// Printing from start to end for callers without windows (quillmar-cli,
// tests, benchmarks) and the first steps of the print dialog: the template
// of a kind, the datasets, the laid-out document.
//
//   ReportDocument doc = printBill(conn, settings, "XS.20240315-00001");
//   writePdf(doc, "note.pdf");

#include <QDate>
#include <QString>

#include "engine/common/SysSet.h"
#include "engine/db/Database.h"
#include "engine/printing/Labels.h"
#include "engine/printing/PageModel.h"
#include "engine/printing/PrintData.h"
#include "engine/printing/PrintKinds.h"
#include "engine/printing/ReportTemplate.h"

namespace qm::printing {

// The stored template of that name. Throws PrintError when there is none,
// TemplateError when its content is not a template.
ReportTemplate loadTemplate(db::Connection& conn, const QString& name);

// A bill laid out with the named template or the first of its kind.
// `usedTemplate` receives the template's name. Throws PrintError,
// TemplateError, ReportError, db::DbError.
ReportDocument printBill(db::Connection& conn, const Settings& settings, const QString& billCode,
                         const QString& templateName = {}, QString* usedTemplate = nullptr);
// A report kind for a period, the same way.
ReportDocument printReportKind(db::Connection& conn, const Settings& settings, TBillType type,
                               const QDate& from, const QDate& to,
                               const QString& templateName = {}, QString* usedTemplate = nullptr);

// Labels (btBarCodeBySn) of the rows, as the label dialog prints them: the
// label stream as both datasets, the named template or the kind's first.
ReportDocument printLabels(db::Connection& conn, const Settings& settings,
                           const std::vector<LabelRow>& rows, const QString& templateName = {},
                           QString* usedTemplate = nullptr);

}  // namespace qm::printing
