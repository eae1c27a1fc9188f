/*
 * Builds the one-line prompt on PopupFrame with a label, an entry and two buttons, sizing the
 * window in the constructor and placing the children again in resizeEvent on the same vertical
 * stack. The answer is set only by confirm, reached by OK, Return in the entry or Enter anywhere;
 * Cancel, the close button and Esc reject and leave it nullopt. run blocks in exec and then hands
 * back whatever confirm stored.
 */
#include "ui/InputBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace qm::ui {

namespace {
// The window never gets narrower than kMinWidth; kSideMargin is the gap on each side of the prompt
// and the entry.
constexpr int kMinWidth = 399;
constexpr int kSideMargin = 30;
constexpr int kEditHeight = 28;
}  // namespace

TfrmInputBox::TfrmInputBox(const QString& title, const QString& prompt, const QString& initial,
                           bool secret, QWidget* parent)
    : PopupFrame(parent),
      lbPrompt_(new QLabel(this)),
      edtInput_(new QLineEdit(this)),
      btnOK_(makeButton(this, QStringLiteral("btnOK"), QStringLiteral("确定"), true)),
      btnCancel_(makeButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消"), false)) {
  setObjectName(QStringLiteral("TfrmInputBox"));
  setTitle(title);
  lbPrompt_->setObjectName(QStringLiteral("lbPrompt"));
  lbPrompt_->setTextFormat(Qt::PlainText);
  lbPrompt_->setText(prompt);
  QPalette p = lbPrompt_->palette();
  p.setColor(QPalette::WindowText, popup::kMessageText);
  lbPrompt_->setPalette(p);

  edtInput_->setObjectName(QStringLiteral("edtInput"));
  edtInput_->setText(initial);
  if (secret) edtInput_->setEchoMode(QLineEdit::Password);
  connect(edtInput_, &QLineEdit::returnPressed, this, &TfrmInputBox::confirm);
  connect(btnOK_, &QPushButton::clicked, this, &TfrmInputBox::confirm);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(this, &PopupFrame::closeClicked, this, &QDialog::reject);

  const int promptWidth = QFontMetrics(lbPrompt_->font()).horizontalAdvance(prompt);
  // The height is the stack resizeEvent lays out: title bar, 20 above the prompt, the prompt, 8,
  // the entry, 20, the buttons, then the bottom margin.
  const int h = popup::kTitleBarHeight + 20 + lbPrompt_->sizeHint().height() + 8 + kEditHeight +
                20 + popup::kButtonHeight + popup::kBottomMargin;
  // A prompt 400 px wide gives 400 + 60 = 460, wider than 399; a 200 px prompt gives 260, so the
  // width stays 399.
  resize(std::max(kMinWidth, promptWidth + 2 * kSideMargin), h);
}

std::optional<QString> TfrmInputBox::run() {
  exec();
  // answer_ is still nullopt here unless confirm ran before the dialog closed.
  return answer_;
}

void TfrmInputBox::confirm() {
  // The text is stored before accept so that run, which returns after exec, sees it.
  answer_ = edtInput_->text();
  accept();
}

void TfrmInputBox::keyPressEvent(QKeyEvent* event) {
  // Enter is taken here as well, so it confirms even when the focus is on a button rather than the
  // entry.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    confirm();
    return;
  }
  PopupFrame::keyPressEvent(event);  // Esc rejects
}

void TfrmInputBox::resizeEvent(QResizeEvent* event) {
  PopupFrame::resizeEvent(event);
  using namespace popup;
  const int w = width(), h = height();
  int y = kTitleBarHeight + 20;
  const int labelHeight = lbPrompt_->sizeHint().height();
  lbPrompt_->setGeometry(kSideMargin, y, w - 2 * kSideMargin, labelHeight);
  y += labelHeight + 8;
  edtInput_->setGeometry(kSideMargin, y, w - 2 * kSideMargin, kEditHeight);
  // The buttons are anchored to the bottom-right corner, Cancel outermost and OK one button width
  // and a gap to its left.
  const int buttonTop = h - kBottomMargin - kButtonHeight;
  btnCancel_->move(w - kRightMargin - kButtonWidth, buttonTop);
  btnOK_->move(w - kRightMargin - 2 * kButtonWidth - kButtonGap, buttonTop);
}

void TfrmInputBox::showEvent(QShowEvent* event) {
  PopupFrame::showEvent(event);
  // Selecting all means the first key typed replaces the initial text instead of adding to it.
  edtInput_->setFocus();
  edtInput_->selectAll();
}

}  // namespace qm::ui
