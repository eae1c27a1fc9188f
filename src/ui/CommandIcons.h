#pragma once
// The icons of the program's commands: one set of symbolic SVG icons
// (Adwaita's, src/ui/icons, with their licence) compiled into the program,
// so every desktop shows the same pictures whether it has an icon theme or
// not. An icon is drawn from its SVG at the size and pixel ratio asked for
// (crisp at 1x and 2x) and tinted with its command's colour; a disabled
// command's icon is grey.
//
//   button->setIcon(commandIcon("document-save"));
//   applyCommandIcons(window);   // every button and menu action by its name
//
// FormBehaviour gives every window its icons when it is first shown, so a
// new button named as the others (btnSave, btnClose, …) or captioned as they
// are ("保存", "退出", …) gets its icon without a line of its own.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QAction;
class QWidget;

namespace qm::ui {

// The icon of that name (the SVG's file name without ".svg"), in the
// command colour of the name; a null icon for an unknown name.
QIcon commandIcon(const QString& name);
// The same in a colour of the caller's.
QIcon commandIcon(const QString& name, const QColor& colour);
// Whether the set has an icon of that name.
bool hasCommandIcon(const QString& name);
// The SVG drawn in `colour` at `size` × `size` device-independent pixels.
QPixmap commandPixmap(const QString& name, const QColor& colour, int size, qreal dpr);

// The icon name of a command from its control's object name (btnSave,
// mmSysSet) or, failing that, its caption ("保存(&S)"); empty when the
// command is unknown.
QString commandIconName(const QString& objectName, const QString& caption);

// Gives every push and tool button and every menu action inside `window`
// that has no icon yet the icon of its command. Check boxes, radio buttons,
// the "..." buttons of choosers and tab-bar buttons are left as they are.
void applyCommandIcons(QWidget* window);
// The same for one action (menus made outside a window).
void applyCommandIcon(QAction* action);

}  // namespace qm::ui
