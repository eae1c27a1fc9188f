#pragma once
// TfrmClose, the exit dialog: a borderless window with two large buttons,
// "直接退出" (exit) and "备份退出" (back up, then exit), and "X" (stay).
// FisClose says whether the program is to end. "备份退出" is enabled only
// when there is an exit backup to run.

#include <functional>

#include "ui/FormBase.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace qm::ui {

class TfrmClose : public TfrmBase {
  Q_OBJECT
 public:
  // Runs the backup; `progress`(done, total) moves the bar. Throws to report
  // a failure.
  using BackupRunner = std::function<void(const std::function<void(qint64, qint64)>& progress)>;

  explicit TfrmClose(QWidget* parent = nullptr, BackupRunner backup = {});

  bool FisClose() const { return fisClose_; }
  bool backupRan() const { return backupRan_; }

 private:
  void onExit();
  void onBackupExit();
  void onCancel();

  BackupRunner backup_;
  bool fisClose_ = true;
  bool backupRan_ = false;
  QPushButton* btnExit_;
  QPushButton* btnBackup_;
  QPushButton* btnCancel_;
  QLabel* lblBackup_;
  QProgressBar* pbBackup_;
};

}  // namespace qm::ui
