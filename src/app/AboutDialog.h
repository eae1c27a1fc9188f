#pragma once
// TfrmAbout: the program's title and its version, closed by "确定" or the
// window's X.

#include "ui/FormBase.h"

namespace qm::ui {

class TfrmAbout : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmAbout(QWidget* parent = nullptr);
};

}  // namespace qm::ui
