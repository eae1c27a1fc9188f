#pragma once
// The preview of a laid-out report: the page at a zoom, page navigation,
// printing (through the print dialog) and export to PDF.

#include <QDialog>
#include <functional>

#include "engine/printing/PageModel.h"

class QLabel;
class QScrollArea;
class QAction;

namespace qm::printing {

class TfrmReportPreview : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmReportPreview(ReportDocument doc, QWidget* parent = nullptr);

  int pageIndex() const { return page_; }
  double zoom() const { return zoom_; }
  void setZoom(double z);
  void showPage(int index);
  const ReportDocument& document() const { return doc_; }
  // Asked to print: the dialog's owner prints (and marks the bill); true
  // when printed.
  std::function<bool()> onPrint;

  QAction* actPrint() const { return actPrint_; }
  QAction* actPdf() const { return actPdf_; }
  QAction* actNext() const { return actNext_; }
  QAction* actPrev() const { return actPrev_; }
  QLabel* pageLabel() const { return lbPage_; }
  QLabel* pageView() const { return view_; }

 private:
  void refresh();
  void exportPdf();

  ReportDocument doc_;
  int page_ = 0;
  double zoom_ = 1.0;
  QScrollArea* scroll_;
  QLabel* view_;
  QLabel* lbPage_;
  QAction *actPrint_, *actPdf_, *actFirst_, *actPrev_, *actNext_, *actLast_;
};

}  // namespace qm::printing
