#pragma once
// The program's one-line text prompt (`InputText`): the look of the message
// window, a prompt line, an entry (`edtInput`, hidden characters for
// passwords), "确定" and "取消". Enter confirms, Esc and "X" cancel.

#include <optional>

#include "ui/PopupFrame.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::ui {

class TfrmInputBox : public PopupFrame {
  Q_OBJECT
 public:
  TfrmInputBox(const QString& title, const QString& prompt, const QString& initial, bool secret,
               QWidget* parent = nullptr);

  QLabel* lbPrompt() const { return lbPrompt_; }
  QLineEdit* edtInput() const { return edtInput_; }
  QPushButton* btnOK() const { return btnOK_; }
  QPushButton* btnCancel() const { return btnCancel_; }

  // The typed text once confirmed; nullopt while open or when cancelled.
  std::optional<QString> answer() const { return answer_; }

  // Shows the prompt modally.
  std::optional<QString> run();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void confirm();

  QLabel* lbPrompt_;
  QLineEdit* edtInput_;
  QPushButton* btnOK_;
  QPushButton* btnCancel_;
  std::optional<QString> answer_;
};

}  // namespace qm::ui
