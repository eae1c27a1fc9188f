#pragma once
// The small administration windows of the system menu:
// - TfrmInitSys "系统初始化": emptying chosen tables (engine/admin/DataClearing.h);
// - TfrmSQL "SQL脚本维护工具": running one typed statement (administrators;
//   engine/admin/SqlScript.h);
// - TfrmLockSys "系统锁定": hides the work until the logged-in operator's
//   password is typed again.

#include <QString>
#include <functional>

#include "ui/FormBase.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class QTableWidget;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

class TfrmInitSys : public TfrmBase {
  Q_OBJECT
 public:
  static constexpr int kSmallHeight = 198;
  static constexpr int kLargeHeight = 603;

  explicit TfrmInitSys(data::Tdm& dm, QWidget* parent = nullptr);

  QTableWidget* tableList() const { return list_; }
  bool isExpanded() const { return expanded_; }

 private:
  void tickAll(bool on);
  void tickBusiness();
  void setExpanded(bool expanded);
  void start();

  data::Tdm& dm_;
  QRadioButton* rbAll_;
  QRadioButton* rbNone_;
  QRadioButton* rbBusiness_;
  QRadioButton* rbEverything_;
  QPushButton* btnMore_;
  QPushButton* btnStart_;
  QTableWidget* list_;
  bool expanded_ = false;
};

class TfrmSQL : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmSQL(data::Tdm& dm, QWidget* parent = nullptr);

  QPlainTextEdit* mmSQL() const { return mmSQL_; }
  QTableView* grid() const { return grid_; }

 private:
  void execute();
  void loadFile();

  data::Tdm& dm_;
  QRadioButton* rbQuery_;
  QRadioButton* rbUpdate_;
  QPlainTextEdit* mmSQL_;
  QTableView* grid_;
  QStandardItemModel* model_;
};

class TfrmLockSys : public TfrmBase {
  Q_OBJECT
 public:
  // `verify` checks a typed password of the logged-in operator; `quit`
  // ends the program (closes the account set, terminates).
  TfrmLockSys(std::function<bool(const QString&)> verify, std::function<void()> quit,
              QWidget* parent = nullptr);

  bool FIfLocal() const { return fIfLocal_; }
  QLineEdit* edtPassword() const { return edtPassword_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  void unlock();
  void quitProgram();

  std::function<bool(const QString&)> verify_;
  std::function<void()> quit_;
  QLineEdit* edtPassword_;
  bool fIfLocal_ = false;
};

}  // namespace qm::ui
