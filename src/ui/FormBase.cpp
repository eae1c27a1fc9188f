#include "ui/FormBase.h"

#include "ui/CommandIcons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace qm::ui {

namespace {

const char* const kEnterMovesFocus = "qmEnterMovesFocus";
const char* const kKeepEnter = "qmKeepEnter";

// One filter for the whole application: a key goes to the focused control
// first, so the window's own filter would never see it.
class EnterAsTab : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    QWidget* focus = QApplication::focusWidget();
    // Decide once, when the key reaches the focused control; the same
    // event passes here again on its way up to the parents.
    if (!focus || watched != focus) return false;
    if (qobject_cast<QAbstractButton*>(focus)) return false;
    for (QWidget* w = focus; w; w = w->parentWidget()) {
      if (w->property(kKeepEnter).toBool()) return false;
      if (w->property(kEnterMovesFocus).toBool()) {
        FormBehaviour::focusNextControl(focus);
        return true;
      }
      if (w->isWindow()) break;
    }
    return false;
  }
};

void installEnterFilter() {
  static EnterAsTab* filter = nullptr;
  if (filter || !qApp) return;
  filter = new EnterAsTab;
  filter->setParent(qApp);
  qApp->installEventFilter(filter);
}

}  // namespace

FormBehaviour::FormBehaviour(QWidget* window, Features features)
    : QObject(window), window_(window), features_(features) {
  window->installEventFilter(this);
  if (features & EnterMovesFocus) {
    window->setProperty(kEnterMovesFocus, true);
    installEnterFilter();
  }
}

FormBehaviour* FormBehaviour::attach(QWidget* window, Features features) {
  return new FormBehaviour(window, features);
}

void FormBehaviour::keepEnter(QWidget* control, bool keep) {
  control->setProperty(kKeepEnter, keep);
}

void FormBehaviour::applyHandCursor(QWidget* window) {
  // Push and tool buttons; check boxes and radio buttons keep the arrow.
  const auto buttons = window->findChildren<QAbstractButton*>();
  for (QAbstractButton* b : buttons)
    if (qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b))
      b->setCursor(Qt::PointingHandCursor);
}

void FormBehaviour::centre(QWidget* window) {
  QWidget* anchor = nullptr;
  const auto tops = QApplication::topLevelWidgets();
  for (QWidget* w : tops) {
    if (w != window && qobject_cast<QMainWindow*>(w) && w->isVisible()) {
      anchor = w;
      break;
    }
  }
  if (!anchor && window->parentWidget() && window->parentWidget()->window()->isVisible())
    anchor = window->parentWidget()->window();
  QRect area;
  if (anchor) {
    area = anchor->frameGeometry();
  } else {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    area = screen->availableGeometry();
  }
  QRect frame = window->frameGeometry();
  frame.moveCenter(area.center());
  window->move(frame.topLeft());
}

bool FormBehaviour::focusNextControl(QWidget* current) {
  QWidget* window = current->window();
  // Tab sent to the window itself goes straight to Qt's own focus chain
  // walk (focus proxies, hidden and disabled controls), and never into a
  // control that would take Tab as text.
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &tab);
  return QApplication::focusWidget() != current;
}

bool FormBehaviour::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Show) {
    if (features_ & HandCursor) applyHandCursor(window_);
    applyCommandIcons(window_);  // also for buttons made after construction
    if (!shown_ && (features_ & Centred) && window_->isWindow()) centre(window_);
    shown_ = true;
  }
  return false;
}

TfrmBase::TfrmBase(QWidget* parent, FormBehaviour::Features features) : QDialog(parent) {
  FormBehaviour::attach(this, features);
}

}  // namespace qm::ui
