/*
 * A frameless splash-style widget that shows one centred line of plain text. Each showText resizes
 * it to fit the text, centres it on the primary screen, then shows, raises and repaints it at once
 * and processes pending non-input events. WA_ShowWithoutActivating keeps the focus in the window
 * the user is working in.
 */
#include "ui/ProcessWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "ui/PopupFrame.h"

namespace qm::ui {

TfrmProcess::TfrmProcess(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), label_(new QLabel(this)) {
  setObjectName(QStringLiteral("TfrmProcess"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  label_->setObjectName(QStringLiteral("Label1"));
  label_->setAlignment(Qt::AlignCenter);
  label_->setTextFormat(Qt::PlainText);
  QFont f = label_->font();
  f.setPointSizeF(f.pointSizeF() + 1);
  label_->setFont(f);
  QPalette p = label_->palette();
  p.setColor(QPalette::WindowText, popup::kMessageText);
  label_->setPalette(p);
  label_->setText(defaultText());
  fitAndCentre();
}

QString TfrmProcess::text() const { return label_->text(); }

void TfrmProcess::showText(const QString& text) {
  label_->setText(text);
  fitAndCentre();
  show();
  raise();
  repaint();
  // Let the window system map and paint it before the caller blocks.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmProcess::fitAndCentre() {
  const int textWidth = QFontMetrics(label_->font()).horizontalAdvance(label_->text());
  // The width is the text's advance plus 80, but at least 320; the height is always 72. Example: a
  // 400-pixel text gives 480 × 72.
  resize(std::max(320, textWidth + 80), 72);
  label_->setGeometry(rect().adjusted(1, 1, -1, -1));
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen the window stays where it is.
  if (!screen) return;
  QRect g = geometry();
  g.moveCenter(screen->availableGeometry().center());
  move(g.topLeft());
}

void TfrmProcess::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), popup::kFill);
  p.setPen(popup::kBorder);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace qm::ui
