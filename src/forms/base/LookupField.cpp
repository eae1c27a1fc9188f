/*
 * Builds the lookup widget as a read-only line edit stretched beside a tool button that never
 * takes focus, with the edit as the focus proxy, so tabbing lands in the box. The field keeps the
 * code and the name itself and rewrites the box only through setValue. A button click, or a double
 * click, F2 or Alt+Down in the box while the field is enabled, emits chooseRequested; the owner
 * answers with setValue.
 */
#include "forms/base/LookupField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace qm::ui {

LookupField::LookupField(QWidget* parent) : QWidget(parent) {
  // An edit box with a button keeps its value when a dialog empties its
  // inputs for the next record.
  setProperty("qmKeepOnClear", true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  edit_ = new QLineEdit;
  edit_->setObjectName(QStringLiteral("edit"));
  edit_->setReadOnly(true);
  button_ = new QToolButton;
  button_->setObjectName(QStringLiteral("button"));
  button_->setText(QStringLiteral("…"));
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setCursor(Qt::PointingHandCursor);
  row->addWidget(edit_, 1);
  row->addWidget(button_);
  setFocusProxy(edit_);
  edit_->installEventFilter(this);
  connect(button_, &QToolButton::clicked, this, &LookupField::chooseRequested);
}

void LookupField::setValue(const QString& code, const QString& name) {
  // The same pair again emits no valueChanged, so listeners react only to a real change.
  if (code == code_ && name == name_) return;
  code_ = code;
  name_ = name;
  showText();
  emit valueChanged(code_, name_);
}

void LookupField::clear() { setValue(QString(), QString()); }

QString LookupField::text() const {
  if (code_.isEmpty()) return name_;
  // Code "3" with name "华东区" gives "3)华东区"; an empty code shows the name alone.
  return code_ + QLatin1Char(')') + name_;
}

void LookupField::showText() {
  edit_->setText(text());
  // Puts the cursor at the start so a long text shows its code rather than its tail.
  edit_->setCursorPosition(0);
}

bool LookupField::eventFilter(QObject* watched, QEvent* event) {
  // A disabled field (for example a view-only dialog) never asks for the chooser.
  if (watched == edit_ && isEnabled()) {
    if (event->type() == QEvent::MouseButtonDblClick) {
      emit chooseRequested();
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_F2 ||
          (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
        emit chooseRequested();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qm::ui
