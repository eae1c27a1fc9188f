#pragma once
// TfrmStartTip ("提示"): the workflow tips shown once after the start when
// the HelpTip setting is 1, always on top. With "以后不再提示这个窗口"
// ticked when it closes, the caller writes HelpTip = 0.

#include "ui/FormBase.h"

class QCheckBox;
class QLabel;

namespace qm::ui {

class TfrmStartTip : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmStartTip(QWidget* parent = nullptr);

  // "以后不再提示这个窗口" is ticked.
  bool noMoreTips() const;

 signals:
  // "点击查看使用教程" was clicked.
  void tutorialRequested();

 private:
  QCheckBox* cbNoTip_;
  QLabel* lblTutorial_;
};

}  // namespace qm::ui
