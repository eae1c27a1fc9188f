/*
 * Maps the kind code to a bill form and opens the trimmed bill code in it for viewing; a blank
 * code does nothing, and a kind with no form gets an information box.
 */
#include "reports/BillViewer.h"

#include "bills/BaseBillForm.h"
#include "bills/BillForms.h"
#include "ui/Messages.h"

namespace qm::ui {

void openBillForView(data::Tdm& dm, QWidget* parent, const QString& kind, const QString& billCode) {
  if (billCode.trimmed().isEmpty()) return;
  const std::optional<bills::BillKind> k = bills::billKindFromCode(kind);
  std::unique_ptr<TfrmBaseBillForm> form = k ? makeBillFormOf(*k, dm, parent) : nullptr;
  if (form) {
    form->ViewRecord(billCode.trimmed());
    return;
  }
  ShowInfo(QStringLiteral("单据 %1 的查看窗口尚未提供。").arg(billCode.trimmed()));
}

}  // namespace qm::ui
