#include "ui/MsgDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace qm::ui {

namespace {

bool hasTwoButtons(MessageKind kind) {
  return kind == MessageKind::Question || kind == MessageKind::YesNo;
}

// The widest the window may grow: a message longer than that wraps.
int widestWindow(const QWidget* w) {
  const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!screen) return 1600;
  return std::max(TfrmMsgDialog::kMinWidth, screen->availableGeometry().width() - 80);
}

}  // namespace

TfrmMsgDialog::TfrmMsgDialog(MessageKind kind, const QString& text, const QString& title,
                             QWidget* parent)
    : PopupFrame(parent),
      kind_(kind),
      lbMsg_(new QLabel(this)),
      btnOK_(makeButton(this, QStringLiteral("btnOK"), QStringLiteral("是"), popup::kYes,
                        popup::kYesHover)),
      btnCancel_(makeButton(this, QStringLiteral("btnCancel"), QStringLiteral("否"), popup::kNo,
                            popup::kNoHover)) {
  setObjectName(QStringLiteral("TfrmMsgDialog"));
  setTitle(title);

  lbMsg_->setObjectName(QStringLiteral("lbMsg"));
  lbMsg_->setTextFormat(Qt::PlainText);
  lbMsg_->setText(text);
  lbMsg_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lbMsg_->setTextInteractionFlags(Qt::NoTextInteraction);
  QPalette p = lbMsg_->palette();
  p.setColor(QPalette::WindowText, popup::kMessageText);
  lbMsg_->setPalette(p);
  QFont f = lbMsg_->font();
  f.setPointSizeF(f.pointSizeF() + 1);
  lbMsg_->setFont(f);

  if (!hasTwoButtons(kind)) {
    btnCancel_->hide();
    btnOK_->setText(QStringLiteral("关闭"));
  }
  if (kind == MessageKind::Error) setTitleBarColours(popup::kErrorTitleBar, popup::kFill);

  connect(btnOK_, &QPushButton::clicked, this, [this] { finish(true); });
  connect(btnCancel_, &QPushButton::clicked, this, [this] { finish(false); });
  connect(this, &PopupFrame::closeClicked, this, [this] { finish(false); });

  // The window fits the message: the text's own size plus the margins, never
  // smaller than 399 × 187. A message wider than the screen wraps.
  const QFontMetrics fm(lbMsg_->font());
  const QRect unbounded(0, 0, 100000, 100000);
  QSize textSize = fm.boundingRect(unbounded, Qt::AlignLeft | Qt::TextExpandTabs, text).size();
  const int widest = widestWindow(this);
  if (textSize.width() + kExtraWidth > widest) {
    lbMsg_->setWordWrap(true);
    const QRect bounded(0, 0, widest - kExtraWidth, 100000);
    textSize = fm.boundingRect(bounded, Qt::AlignLeft | Qt::TextWordWrap | Qt::TextExpandTabs, text)
                   .size();
  }
  resize(std::max(kMinWidth, textSize.width() + kExtraWidth),
         std::max(kMinHeight, textSize.height() + kExtraHeight));
  layoutControls();
}

bool TfrmMsgDialog::run() {
  QApplication::beep();
  exec();
  return bFlag_;
}

void TfrmMsgDialog::finish(bool answer) {
  bFlag_ = answer;
  done(answer ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmMsgDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      finish(true);
      return;
    case Qt::Key_Escape:
      finish(false);
      return;
    default:
      PopupFrame::keyPressEvent(event);
  }
}

void TfrmMsgDialog::resizeEvent(QResizeEvent* event) {
  PopupFrame::resizeEvent(event);
  layoutControls();
}

void TfrmMsgDialog::layoutControls() {
  using namespace popup;
  const int w = width(), h = height();
  const int buttonTop = h - kBottomMargin - kButtonHeight;
  const int top = kTitleBarHeight + 1;
  // The message sits in the middle of the space between title bar and
  // buttons, 60 pixels in from either side.
  lbMsg_->setGeometry(kExtraWidth / 2, top, w - kExtraWidth, buttonTop - top);
  const int rightmost = w - kRightMargin - kButtonWidth;
  if (btnCancel_->isHidden()) {
    btnOK_->move(rightmost, buttonTop);
  } else {
    btnCancel_->move(rightmost, buttonTop);
    btnOK_->move(rightmost - kButtonGap - kButtonWidth, buttonTop);
  }
}

}  // namespace qm::ui
