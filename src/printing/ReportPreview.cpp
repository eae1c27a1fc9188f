/*
 * Shows a laid-out ReportDocument one page at a time, with a toolbar for zoom, page navigation,
 * printing and PDF export and a label in a scroll area holding the rendered page. Every state
 * change goes through setZoom or showPage, which clamp their input into zoom_ or page_ and then
 * call refresh. refresh alone updates the page counter, the navigation buttons and the image.
 * Printing is left to the owner's onPrint callback, while PDF export writes the held document
 * itself.
 */
#include "printing/ReportPreview.h"

#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

#include "engine/printing/ReportRender.h"
#include "ui/Messages.h"

namespace qm::printing {

TfrmReportPreview::TfrmReportPreview(ReportDocument doc, QWidget* parent)
    : QDialog(parent), doc_(std::move(doc)) {
  setObjectName(QStringLiteral("TfrmReportPreview"));
  setWindowTitle(QStringLiteral("打印预览 - %1").arg(doc_.title));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar(this);
  lay->addWidget(bar);
  actPrint_ = bar->addAction(QStringLiteral("打印"));
  actPdf_ = bar->addAction(QStringLiteral("导出PDF"));
  bar->addSeparator();
  QAction* zoomIn = bar->addAction(QStringLiteral("放大"));
  QAction* zoomOut = bar->addAction(QStringLiteral("缩小"));
  QAction* zoom100 = bar->addAction(QStringLiteral("100%"));
  bar->addSeparator();
  actFirst_ = bar->addAction(QStringLiteral("首页"));
  actPrev_ = bar->addAction(QStringLiteral("上一页"));
  actNext_ = bar->addAction(QStringLiteral("下一页"));
  actLast_ = bar->addAction(QStringLiteral("末页"));
  lbPage_ = new QLabel(this);
  bar->addWidget(lbPage_);
  QAction* close = bar->addAction(QStringLiteral("关闭"));
  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  view_ = new QLabel;
  scroll_->setWidget(view_);
  lay->addWidget(scroll_, 1);

  // Each click multiplies or divides by 1.25, so two zoom-ins from 100% give 156.25%; setZoom's
  // clamp stops repeated clicks at 25% or 400%.
  connect(zoomIn, &QAction::triggered, this, [this] { setZoom(zoom_ * 1.25); });
  connect(zoomOut, &QAction::triggered, this, [this] { setZoom(zoom_ / 1.25); });
  connect(zoom100, &QAction::triggered, this, [this] { setZoom(1.0); });
  connect(actFirst_, &QAction::triggered, this, [this] { showPage(0); });
  // Stepping past the first or last page is pulled back into range by showPage's clamp.
  connect(actPrev_, &QAction::triggered, this, [this] { showPage(page_ - 1); });
  connect(actNext_, &QAction::triggered, this, [this] { showPage(page_ + 1); });
  // With no pages this passes -1, which showPage ignores because it returns early on an empty
  // document.
  connect(actLast_, &QAction::triggered, this, [this] { showPage(int(doc_.pages.size()) - 1); });
  connect(actPdf_, &QAction::triggered, this, &TfrmReportPreview::exportPdf);
  connect(actPrint_, &QAction::triggered, this, [this] {
    // The callback's bool result is not used here, and an unset onPrint makes the button do
    // nothing.
    if (onPrint) onPrint();
  });
  connect(close, &QAction::triggered, this, &QDialog::accept);
  resize(900, 760);
  // Draws page 0 and sets the counter and buttons before the dialog is first shown.
  refresh();
}

void TfrmReportPreview::setZoom(double z) {
  // For example 4.0 * 1.25 = 5.0 is stored as 4.0.
  zoom_ = std::clamp(z, 0.25, 4.0);
  refresh();
}

void TfrmReportPreview::showPage(int index) {
  // Without this return the clamp below would get the empty range 0..-1.
  if (doc_.pages.empty()) return;
  page_ = std::clamp(index, 0, int(doc_.pages.size()) - 1);
  refresh();
}

void TfrmReportPreview::refresh() {
  const int n = int(doc_.pages.size());
  // An empty document reads 0 / 0; otherwise the number is 1-based, so page_ 2 of 5 reads 3 / 5.
  lbPage_->setText(QStringLiteral(" 第 %1 / %2 页 ").arg(n ? page_ + 1 : 0).arg(n));
  actFirst_->setEnabled(page_ > 0);
  actPrev_->setEnabled(page_ > 0);
  actNext_->setEnabled(page_ + 1 < n);
  actLast_->setEnabled(page_ + 1 < n);
  if (!n) {
    view_->clear();
    return;
  }
  // 96 dpi is "100%" on a usual screen.
  const QImage img = renderPageImage(doc_.pages[size_t(page_)], 96.0 * zoom_);
  view_->setPixmap(QPixmap::fromImage(img));
  view_->resize(img.size());
}

void TfrmReportPreview::exportPdf() {
  QString file = ui::messenger().saveFileName(QStringLiteral("导出PDF"), QString(),
                                              QStringLiteral("PDF 文件 (*.pdf)"));
  if (file.isEmpty()) return;
  // The name is kept as given when it already ends in .pdf in any letter case, e.g. report.PDF.
  if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
  QString error;
  if (writePdf(doc_, file, &error))
    ui::ShowInfo(QStringLiteral("已成功导出到：") + file);
  else
    ui::ShowError(QStringLiteral("导出失败：") + error);
}

}  // namespace qm::printing
