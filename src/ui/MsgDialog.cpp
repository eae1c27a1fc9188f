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

QRect screenArea(const QWidget* w) {
  const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1680, 1000);
}

// The widest the window may grow: a message longer than that wraps.
int widestWindow(const QWidget* w) {
  return std::max(TfrmMsgDialog::kMinWidth, screenArea(w).width() - 80);
}

// The tallest the window may grow: a message taller than that shows its
// first lines and says how many it leaves out.
int tallestWindow(const QWidget* w) {
  return std::max(TfrmMsgDialog::kMinHeight, screenArea(w).height() - 80);
}

// No message box reads more than this; a longer text is cut before it is
// measured.
constexpr int kMostCharacters = 20000;

}  // namespace

TfrmMsgDialog::TfrmMsgDialog(MessageKind kind, const QString& text, const QString& title,
                             QWidget* parent)
    : PopupFrame(parent),
      kind_(kind),
      lbMsg_(new QLabel(this)),
      btnOK_(makeButton(this, QStringLiteral("btnOK"), QStringLiteral("是"), true)),
      btnCancel_(makeButton(this, QStringLiteral("btnCancel"), QStringLiteral("否"), false)) {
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
  // smaller than 399 × 187 and never larger than the screen. A message wider
  // than the screen wraps; one taller is cut to the lines that fit.
  const QFontMetrics fm(lbMsg_->font());
  const int widest = widestWindow(this), tallest = tallestWindow(this);
  QString shown = text.size() > kMostCharacters ? text.left(kMostCharacters) : text;
  auto measure = [&](const QString& t) {
    const QRect unbounded(0, 0, 100000, 100000);
    QSize size = fm.boundingRect(unbounded, Qt::AlignLeft | Qt::TextExpandTabs, t).size();
    if (size.width() + kExtraWidth > widest) {
      lbMsg_->setWordWrap(true);
      const QRect bounded(0, 0, widest - kExtraWidth, 100000);
      size = fm.boundingRect(bounded, Qt::AlignLeft | Qt::TextWordWrap | Qt::TextExpandTabs, t)
                 .size();
    }
    return size;
  };
  QSize textSize = measure(shown);
  if (textSize.height() + kExtraHeight > tallest || shown.size() < text.size()) {
    const QStringList lines = shown.split(QLatin1Char('\n'));
    const int total = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    int keep = std::max(1, std::min<int>(static_cast<int>(lines.size()),
                                         (tallest - kExtraHeight) / std::max(1, fm.lineSpacing()) - 1));
    for (;; --keep) {
      shown = QStringList(lines.mid(0, keep)).join(QLatin1Char('\n')) +
              QStringLiteral("\n……（共%1行，以上是前%2行）").arg(total).arg(keep);
      textSize = measure(shown);
      if (keep <= 1 || textSize.height() + kExtraHeight <= tallest) break;
    }
    lbMsg_->setText(shown);
  }
  resize(std::min(widest, std::max(kMinWidth, textSize.width() + kExtraWidth)),
         std::min(tallest, std::max(kMinHeight, textSize.height() + kExtraHeight)));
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
