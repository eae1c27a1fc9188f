#pragma once
// The program's message window `TfrmMsgDialog`: the information, warning,
// error and question boxes. Borderless and white, at least 399 × 187, sized
// to the message (message size + 120 wide, + 100 high) and never larger
// than the screen: a longer message shows its first lines and the count of
// all. Enter answers "是"
// (true), Esc and "X" answer false, "否" answers false.
//
// Shown through ShowInfo, ShowWarning, ShowError, AskYesNo and ShowYesNo
// (Messages.h); construct it directly only to look at it.

#include "ui/Messages.h"
#include "ui/PopupFrame.h"

class QLabel;
class QPushButton;

namespace qm::ui {

class TfrmMsgDialog : public PopupFrame {
  Q_OBJECT
 public:
  static constexpr int kMinWidth = 399;
  static constexpr int kMinHeight = 187;
  static constexpr int kExtraWidth = 120;
  static constexpr int kExtraHeight = 100;

  TfrmMsgDialog(MessageKind kind, const QString& text, const QString& title,
                QWidget* parent = nullptr);

  // The answer: true only for "是" or Enter; false at creation.
  bool bFlag() const { return bFlag_; }
  MessageKind kind() const { return kind_; }

  QLabel* lbMsg() const { return lbMsg_; }
  QPushButton* btnOK() const { return btnOK_; }
  QPushButton* btnCancel() const { return btnCancel_; }

  // Shows the window modally (with the system's beep) and returns bFlag.
  bool run();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void finish(bool answer);
  void layoutControls();

  MessageKind kind_;
  bool bFlag_ = false;
  QLabel* lbMsg_;
  QPushButton* btnOK_;
  QPushButton* btnCancel_;
};

}  // namespace qm::ui
