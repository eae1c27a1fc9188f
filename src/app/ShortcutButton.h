#pragma once
// The large shortcut buttons of the home page: a coloured badge with a white
// symbol over the caption, a soft highlight under the mouse.
//
// The symbols are the symbolic icons of the Adwaita icon theme
// (adwaita-icon-theme, CC-BY-SA 3.0 / LGPL 3), read by path at run time and
// tinted white; a symbol that cannot be found is drawn as the caption's
// first character.

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QToolButton>

namespace qm::ui {

// The image of an Adwaita symbolic icon ("system-users"), or a null image
// when the theme or the icon is missing.
QImage adwaitaSymbol(const QString& name);

// A badge of `size` pixels: a rounded square in `colour` with `glyph` in
// white. `glyph` is an Adwaita symbolic icon name or "text:" + characters;
// `fallback` is drawn when the icon is missing.
QPixmap badgePixmap(const QString& glyph, const QColor& colour, int size, qreal dpr = 1.0,
                    const QString& fallback = {});

class ShortcutButton : public QToolButton {
  Q_OBJECT
 public:
  ShortcutButton(const QString& caption, const QString& glyph, const QColor& colour,
                 QWidget* parent = nullptr);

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
  QPixmap badge_;  // drawn once per enabled state and pixel ratio
  bool badgeEnabled_ = false;
};

}  // namespace qm::ui

namespace qm::ui {
// An Adwaita symbolic icon tinted in `colour`, `size` pixels; null when the
// icon is missing.
QPixmap symbolPixmap(const QString& name, const QColor& colour, int size, qreal dpr = 1.0);
}  // namespace qm::ui
