#pragma once
// The look shared by the program's own small popups (the message window and
// the text prompt): borderless, a thin grey border around a near-white
// fill, a grey title bar (`Panel1`) with the title (`lbTitle`) and an "X"
// (`SpeedButton1`) that closes with "no", and buttons drawn in the
// desktop's own colours. Dragging the title bar moves the window.

#include <QColor>
#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;

namespace qm::ui {

namespace popup {
inline constexpr int kTitleBarHeight = 29;
inline constexpr int kButtonWidth = 85;
inline constexpr int kButtonHeight = 31;
inline constexpr int kRightMargin = 20;
inline constexpr int kBottomMargin = 15;
inline constexpr int kButtonGap = 10;
inline const QColor kBorder{0x83, 0x83, 0x83};
inline const QColor kFill{0xFD, 0xFD, 0xFD};
inline const QColor kTitleBar{0xE1, 0xE1, 0xE1};
inline const QColor kTitleText{0x28, 0x28, 0x28};
inline const QColor kErrorTitleBar{0xFF, 0x1C, 0x1C};
inline const QColor kMessageText{0x19, 0x19, 0x19};
}  // namespace popup

class PopupFrame : public QDialog {
  Q_OBJECT
 public:
  explicit PopupFrame(QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QString title() const;
  // Title bar background and the colour of its title and "X".
  void setTitleBarColours(const QColor& background, const QColor& text);
  QColor titleBarColour() const;

  QWidget* titleBar() const { return panel1_; }
  QLabel* titleLabel() const { return lbTitle_; }
  QToolButton* closeButton() const { return speedButton1_; }

  // A button of the popups in the desktop's palette; `answer` marks the
  // positive one ("是", "确定": bold, drawn as the default button). It
  // never takes the keyboard focus, so that Enter and Esc always reach the
  // window.
  static QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& text,
                                 bool answer);

 signals:
  void closeClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* panel1_;
  QLabel* lbTitle_;
  QToolButton* speedButton1_;
  QPoint dragOffset_;
  bool dragging_ = false;
  bool placed_ = false;
};

}  // namespace qm::ui
