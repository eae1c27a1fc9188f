/*
 * Draws the large tile buttons of the home page. badgePixmap builds the badge as a gradient
 * rounded square holding one of three things: a white command icon, the characters after "text:",
 * or the first character of the fallback. paintEvent paints a rounded highlight when the tile is
 * hovered, pressed or focused, then the badge centred near the top, then the word-wrapped caption
 * below it. The badge is kept in badge_ and rebuilt only when it is null, when the usable state
 * has changed, or when the device pixel ratio differs. Enter and leave events set hover_ and
 * repaint, which lifts the badge and shows its shadow.
 */
#include "app/ShortcutButton.h"

#include <QEnterEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/CommandIcons.h"

namespace qm::ui {

namespace {

// With these sizes the caption box in paintEvent starts at y = 10 + 52 + 6 = 68 and is 108 - 52 -
// 18 = 38 pixels high.
constexpr int kBadge = 52;
constexpr int kTileWidth = 116;
constexpr int kTileHeight = 108;

}  // namespace

QPixmap symbolPixmap(const QString& name, const QColor& colour, int size, qreal dpr) {
  return commandPixmap(name, colour, size, dpr);
}

QPixmap badgePixmap(const QString& glyph, const QColor& colour, int size, qreal dpr,
                    const QString& fallback) {
  // The buffer is in device pixels and painting stays in logical ones: a size of 52 at dpr 2 gives
  // a 104x104 pixmap that is drawn as 52x52.
  QPixmap pixmap(QSize(size, size) * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);

  // The half-pixel inset keeps the antialiased edge inside the pixmap; the corner radius is 26% of
  // the size, 13.52 for 52.
  const QRectF box(0.5, 0.5, size - 1.0, size - 1.0);
  QLinearGradient gradient(box.topLeft(), box.bottomLeft());
  gradient.setColorAt(0, colour.lighter(118));
  gradient.setColorAt(1, colour);
  QPainterPath path;
  path.addRoundedRect(box, size * 0.26, size * 0.26);
  p.fillPath(path, gradient);

  QString text;
  // For "text:AB" the badge shows "AB" and no icon is looked up.
  if (glyph.startsWith(QStringLiteral("text:"))) {
    text = glyph.mid(5);
  } else {
    // The icon takes 52% of the badge: 27 pixels for 52, placed at (52 - 27) / 2 = 12 from the
    // top-left.
    const int inner = qRound(size * 0.52);
    const QPixmap symbol = commandPixmap(glyph, Qt::white, inner, dpr);
    if (!symbol.isNull()) {
      const int offset = (size - inner) / 2;
      p.drawPixmap(offset, offset, symbol);
    } else {
      // If the icon is missing and the fallback is empty, only the coloured square is drawn.
      text = fallback.left(1);
    }
  }
  if (!text.isEmpty()) {
    QFont f = p.font();
    f.setBold(true);
    // Longer text gets a smaller font: at size 52, two or more characters are drawn 16 pixels high
    // and a single one 23.
    f.setPixelSize(text.size() > 1 ? qRound(size * 0.3) : qRound(size * 0.44));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, text);
  }
  return pixmap;
}

ShortcutButton::ShortcutButton(const QString& caption, const QString& glyph, const QColor& colour,
                               QWidget* parent)
    : QToolButton(parent), glyph_(glyph), colour_(colour) {
  setText(caption);
  setToolTip(caption);
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  setProperty("ownPicture", true);  // the badge is its icon
}

void ShortcutButton::setPermitted(bool permitted) {
  // Returning early on no change keeps the cached badge.
  if (permitted_ == permitted) return;
  permitted_ = permitted;
  // Clearing the cache makes the next paint draw the badge in the colour of the new state.
  badge_ = QPixmap();
  update();
}

QSize ShortcutButton::sizeHint() const { return {kTileWidth, kTileHeight}; }

void ShortcutButton::enterEvent(QEnterEvent* event) {
  hover_ = true;
  update();
  QToolButton::enterEvent(event);
}

void ShortcutButton::leaveEvent(QEvent* event) {
  hover_ = false;
  update();
  QToolButton::leaveEvent(event);
}

void ShortcutButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  const bool down = isDown();
  // The fill is darker when pressed and lighter under hover; focus alone gives the palest fill.
  if (hover_ || down || hasFocus()) {
    QPainterPath path;
    path.addRoundedRect(frame, 10, 10);
    QColor fill = down ? QColor(0xd6, 0xe6, 0xfa) : QColor(0xea, 0xf2, 0xfd);
    if (!hover_ && !down) fill = QColor(0xf3, 0xf7, 0xfd);
    p.fillPath(path, fill);
    p.setPen(QPen(QColor(0x9c, 0xc3, 0xee), 1));
    p.drawPath(path);
  }
  // The badge top sits at 8 when hovered, 11 when pressed and 10 otherwise.
  const int lift = hover_ && !down ? 2 : 0;
  const bool usable = isEnabled() && permitted_;
  if (badge_.isNull() || badgeEnabled_ != usable ||
      badge_.devicePixelRatio() != devicePixelRatioF()) {
    badgeEnabled_ = usable;
    badge_ = badgePixmap(glyph_, badgeEnabled_ ? colour_ : QColor(0xb8, 0xbe, 0xc7), kBadge,
                         devicePixelRatioF(), text());
  }
  const QPixmap& badge = badge_;
  // On a 116-wide tile the badge starts at x = 32.
  const int x = (width() - kBadge) / 2;
  const int y = 10 - lift + (down ? 1 : 0);
  if (hover_) {
    // A soft shadow under the lifted badge.
    QPainterPath shadow;
    shadow.addRoundedRect(QRectF(x + 3, y + kBadge - 4, kBadge - 6, 8), 4, 4);
    p.fillPath(shadow, QColor(0, 0, 0, 28));
  }
  p.drawPixmap(x, y, badge);

  p.setPen(usable ? QColor(0x27, 0x2f, 0x3a) : QColor(0x9a, 0xa1, 0xab));
  const QRect textRect(4, 10 + kBadge + 6, width() - 8, height() - kBadge - 18);
  p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

}  // namespace qm::ui
