#include "reports/BillViewer.h"

#include "bills/SXCHBill.h"
#include "ui/Messages.h"

namespace qm::ui {

void openBillForView(data::Tdm& dm, QWidget* parent, const QString& kind, const QString& billCode) {
  if (billCode.trimmed().isEmpty()) return;
  if (kind == QLatin1String("XS")) {
    TfrmSXCHBill form(dm, parent);
    form.ViewRecord(billCode.trimmed());
    return;
  }
  ShowInfo(QStringLiteral("单据 %1 的查看窗口尚未提供。").arg(billCode.trimmed()));
}

}  // namespace qm::ui
