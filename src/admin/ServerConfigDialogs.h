#pragma once
// The settings dialogs of the server connection, shown when a connection in
// network or cloud mode failed (the program ends afterwards; the values take
// effect at the next start):
// - TfrmNetConfig "服务器配置程序": ServerIP, ServerPort, LoginNetName and
//   PWD (Base64) of section Servercfg, for network mode;
// - TfrmYunConfig "云端服务器配置": the tenant key UKEY, for cloud mode.

#include <QString>

#include "ui/FormBase.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace qm::ui {

class TfrmNetConfig : public TfrmBase {
  Q_OBJECT
 public:
  static constexpr int kSmallHeight = 285;
  static constexpr int kLargeHeight = 446;

  // Reads the stored values of AppDir's SysSet.ini into the fields.
  explicit TfrmNetConfig(const QString& appDir, QWidget* parent = nullptr);

  bool isExpanded() const { return expanded_; }

 private:
  void load();
  void save();
  void setExpanded(bool expanded);

  QString appDir_;
  QLineEdit* edtIP_;
  QRadioButton* btnLan_;
  QLineEdit* edtName_;
  QLineEdit* edtPort_;
  QLineEdit* edtPwd_;
  QPushButton* btnSave_;
  QPushButton* btnCancel_;
  QPushButton* btnMore_;
  QWidget* moreFields_;
  bool expanded_ = false;
};

class TfrmYunConfig : public TfrmBase {
  Q_OBJECT
 public:
  // Memo1 shows the stored tenant key.
  explicit TfrmYunConfig(const QString& appDir, QWidget* parent = nullptr);

 private:
  void save();

  QString appDir_;
  QPlainTextEdit* Memo1_;
  QPushButton* btnSave_;
};

// Shows the dialog modally; true when the operator saved new settings.
bool showNetConfigDialog(QWidget* parent, const QString& appDir);
bool showYunConfigDialog(QWidget* parent, const QString& appDir);

}  // namespace qm::ui
