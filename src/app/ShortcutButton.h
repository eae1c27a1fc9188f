#pragma once
// The large shortcut buttons of the home page: a coloured badge with a white
// symbol over the caption, a soft highlight under the mouse.
//
// The symbols are the program's command icons (ui/CommandIcons) drawn in
// white; a symbol the set lacks is drawn as the caption's first character.

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QToolButton>

namespace qm::ui {

// A badge of `size` pixels: a rounded square in `colour` with `glyph` in
// white. `glyph` is the name of a command icon or "text:" + characters;
// `fallback` is drawn when the icon is missing.
QPixmap badgePixmap(const QString& glyph, const QColor& colour, int size, qreal dpr = 1.0,
                    const QString& fallback = {});

class ShortcutButton : public QToolButton {
  Q_OBJECT
 public:
  ShortcutButton(const QString& caption, const QString& glyph, const QColor& colour,
                 QWidget* parent = nullptr);

  // Whether the operator may use the command: a shortcut that may not is
  // drawn greyed, yet still clickable (the click tells the operator why).
  void setPermitted(bool permitted);
  bool permitted() const { return permitted_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString glyph_;
  QColor colour_;
  bool hover_ = false;
  bool permitted_ = true;
  QPixmap badge_;  // drawn once per enabled state and pixel ratio
  bool badgeEnabled_ = false;
};

}  // namespace qm::ui

namespace qm::ui {
// A command icon drawn in `colour`, `size` pixels; null when the set has no
// icon of that name.
QPixmap symbolPixmap(const QString& name, const QColor& colour, int size, qreal dpr = 1.0);
}  // namespace qm::ui
