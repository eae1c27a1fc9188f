#pragma once
// What every window of the program shares (`TfrmBase`):
// - the Enter key in a control is swallowed and moves the focus to the next
//   control, as Tab does (on a button Enter still presses the button);
// - every button shows the hand cursor;
// - windows open centred on the main window, or on the screen when there is
//   none.
// Dialogs derive from TfrmBase. Other windows (pages, the main window) take
// the same behaviour with FormBehaviour::attach.
//
// A control that uses Enter itself (a grid whose Enter means "open", an
// editor in a grid) opts out with FormBehaviour::keepEnter.

#include <QDialog>
#include <QFlags>

namespace qm::ui {

class FormBehaviour : public QObject {
  Q_OBJECT
 public:
  enum Feature {
    EnterMovesFocus = 0x1,
    HandCursor = 0x2,
    Centred = 0x4,
    All = EnterMovesFocus | HandCursor | Centred,
  };
  Q_DECLARE_FLAGS(Features, Feature)

  // Gives `window` the behaviour; the object lives as a child of `window`.
  static FormBehaviour* attach(QWidget* window, Features features = All);
  // Enter in `control` (and its children) is left to the control.
  static void keepEnter(QWidget* control, bool keep = true);

  // Sets the hand cursor on every button inside `window` (also called when
  // the window is first shown, for buttons made after construction).
  static void applyHandCursor(QWidget* window);
  // Moves `window` to the middle of the main window, of `window`'s parent
  // window when there is no main window, or of the screen.
  static void centre(QWidget* window);
  // Moves the focus from `current` to the next control of its window that
  // takes the focus by Tab; false when there is none.
  static bool focusNextControl(QWidget* current);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FormBehaviour(QWidget* window, Features features);
  QWidget* window_;
  Features features_;
  bool shown_ = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FormBehaviour::Features)

// The root of the program's dialogs.
class TfrmBase : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmBase(QWidget* parent = nullptr,
                    FormBehaviour::Features features = FormBehaviour::All);
};

}  // namespace qm::ui
