#pragma once
// The templates a new account set starts with: one for every print kind a
// page prints. They are written into the template account set's Reports
// table (the files under src/engine/data/reports are made from these by
// "quillmar-cli print-templates DIR"; a test keeps both the same).

#include <QByteArray>
#include <QString>
#include <vector>

#include "engine/printing/PrintKinds.h"
#include "engine/printing/ReportTemplate.h"

namespace qm::printing {

struct DefaultTemplate {
  QString name;  // REPORTNAME, unique over all kinds
  TBillType type;
  int orderNo = 1;
  ReportTemplate report;
};

std::vector<DefaultTemplate> defaultTemplates();

// The manifest of the template files ({"name", "type", "order", "file"} per
// template) and the file name of each template.
QByteArray defaultTemplateManifest(const std::vector<DefaultTemplate>& all);
QString defaultTemplateFileName(const DefaultTemplate& t);

}  // namespace qm::printing
