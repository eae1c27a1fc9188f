#pragma once
// Stage one: a template and its data laid out into pages.
//
// Each page: the page header at the top, the page footer at the bottom. The
// first page starts with the report title, then the master band. The detail
// rows follow under the detail header, one detail band per row of 从表
// (padded with empty numbered rows up to SumRow when the band asks for it);
// when a row no longer fits above the page footer a new page begins and the
// detail header is repeated. The detail footer and the report summary close
// the report. Bands have fixed heights.

#include <stdexcept>

#include "engine/printing/PageModel.h"
#include "engine/printing/ReportData.h"
#include "engine/printing/ReportTemplate.h"

namespace qm::printing {

class ReportError : public std::runtime_error {
 public:
  explicit ReportError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// Throws ReportError (naming the item) for a bad expression, a missing
// column or a barcode that cannot be made.
ReportDocument layoutReport(const ReportTemplate& t, const ReportData& data);

// Every error of the template's expressions against the data's columns
// without laying out: empty when the template is sound.
QStringList checkTemplate(const ReportTemplate& t, const ReportData& data);

}  // namespace qm::printing
