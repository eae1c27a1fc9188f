/*
 * Builds the shared frame of the popups: a frameless QDialog that paints its own fill and
 * one-pixel border. Its title-bar panel holds the title label and an "X" tool button, whose click
 * is re-emitted as closeClicked for the subclass to answer. resizeEvent lays the title bar out
 * inside the border on every resize, and showEvent centres the window on its first show only. An
 * event filter on the panel and the label turns a left-button drag into moving the window.
 */
#include "ui/PopupFrame.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include "ui/FormBase.h"

namespace qm::ui {

namespace {

QString closeButtonStyle(const QColor& text) {
  return QStringLiteral(
             "QToolButton { color: %1; font-weight: bold; border: none; background: transparent; }"
             "QToolButton:hover { background-color: rgba(0, 0, 0, 40); }")
      .arg(text.name());
}

}  // namespace

PopupFrame::PopupFrame(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      panel1_(new QWidget(this)),
      lbTitle_(new QLabel(panel1_)),
      speedButton1_(new QToolButton(panel1_)) {
  // The dialog is not deleted on close, so a dialog built on the stack can still be read after
  // exec returns.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The window itself takes the focus so that key presses reach its keyPressEvent.
  setFocusPolicy(Qt::StrongFocus);

  panel1_->setObjectName(QStringLiteral("Panel1"));
  // Without autofill the panel would not paint the Window colour that setTitleBarColours gives it.
  panel1_->setAutoFillBackground(true);
  panel1_->installEventFilter(this);
  lbTitle_->setObjectName(QStringLiteral("lbTitle"));
  lbTitle_->installEventFilter(this);  // the title drags the window too
  QFont titleFont = lbTitle_->font();
  titleFont.setBold(true);
  lbTitle_->setFont(titleFont);

  speedButton1_->setObjectName(QStringLiteral("SpeedButton1"));
  speedButton1_->setText(QStringLiteral("X"));
  // The "X" never takes the focus, which stays with the window.
  speedButton1_->setFocusPolicy(Qt::NoFocus);
  speedButton1_->setCursor(Qt::PointingHandCursor);
  connect(speedButton1_, &QToolButton::clicked, this, &PopupFrame::closeClicked);

  setTitleBarColours(popup::kTitleBar, popup::kTitleText);
}

void PopupFrame::setTitle(const QString& title) {
  lbTitle_->setText(title);
  setWindowTitle(title);
}

QString PopupFrame::title() const { return lbTitle_->text(); }

void PopupFrame::setTitleBarColours(const QColor& background, const QColor& text) {
  QPalette p = panel1_->palette();
  p.setColor(QPalette::Window, background);
  panel1_->setPalette(p);
  QPalette t = lbTitle_->palette();
  t.setColor(QPalette::WindowText, text);
  lbTitle_->setPalette(t);
  // The button is coloured through a style sheet; %1 becomes the colour's "#rrggbb" name, e.g.
  // "#282828" for kTitleText.
  speedButton1_->setStyleSheet(closeButtonStyle(text));
}

QColor PopupFrame::titleBarColour() const { return panel1_->palette().color(QPalette::Window); }

QPushButton* PopupFrame::makeButton(QWidget* parent, const QString& objectName, const QString& text,
                                    bool answer) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(objectName);
  b->setFixedSize(popup::kButtonWidth, popup::kButtonHeight);
  b->setFocusPolicy(Qt::NoFocus);
  // With autoDefault off, focus never makes a button the default; only setDefault below marks one.
  b->setAutoDefault(false);
  b->setDefault(answer);  // drawn as the desktop draws the default button
  b->setCursor(Qt::PointingHandCursor);
  // The desktop's own button colours: the popup's near-white fill is for
  // its text area only.
  b->setPalette(QApplication::palette(b));
  QFont f = b->font();
  f.setBold(answer);
  b->setFont(f);
  return b;
}

void PopupFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), popup::kFill);
  p.setPen(popup::kBorder);
  // The rectangle shrinks by one pixel on the right and bottom because a one-pixel pen draws one
  // pixel past the rectangle's width and height.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PopupFrame::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Inside the one-pixel border.
  const int w = width() - 2;
  panel1_->setGeometry(1, 1, w, popup::kTitleBarHeight);
  const int x = popup::kTitleBarHeight;
  speedButton1_->setGeometry(w - x, 0, x, popup::kTitleBarHeight);
  lbTitle_->setGeometry(10, 0, w - x - 10, popup::kTitleBarHeight);
}

void PopupFrame::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window shown again keeps the place the user dragged it to.
  if (!placed_) {
    FormBehaviour::centre(this);
    placed_ = true;
  }
}

bool PopupFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panel1_ || watched == lbTitle_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton) {
          dragging_ = true;
          // The offset between the cursor and the window's top-left, in global coordinates, keeps
          // the grabbed point under the cursor while it moves.
          dragOffset_ = m->globalPosition().toPoint() - frameGeometry().topLeft();
          // The press is consumed so that the panel or label does not handle it as well.
          return true;
        }
        break;
      }
      case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        // The window moves only while the left button is still held.
        if (dragging_ && (m->buttons() & Qt::LeftButton)) {
          move(m->globalPosition().toPoint() - dragOffset_);
          return true;
        }
        break;
      }
      case QEvent::MouseButtonRelease:
        // A release only ends the drag and is passed on to the base class.
        dragging_ = false;
        break;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace qm::ui
