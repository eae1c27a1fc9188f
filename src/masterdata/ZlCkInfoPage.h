#pragma once
// TfrmZlCkInfo, the warehouse page "仓库设置": the grid of warehouses, the
// warehouse dialog for new and changed warehouses (and their rename), and
// the delete rule (a warehouse named by a bill, a transfer or a stock row
// stays). No class tree and no search bar.

#include <QDialog>

#include "forms/base/ListPages.h"

namespace qm::ui {

class TfrmEditCkInfo;

class TfrmZlCkInfo : public TfrmBaseBaseInfoNotLeftManager {
  Q_OBJECT
 public:
  explicit TfrmZlCkInfo(const PageEnv& env);

  void AddRecord() override;
  void EditRecord() override;
  void ViewRecord() override;
  void DelRecord() override;
  void RefreshRecord(const data::QueryCondition& AWhere) override;

  // The name of the current row; empty when there is none.
  QString currentName() const;
  // The names the list shows, in the order shown.
  QStringList shownNames();

 signals:
  // The warehouse dialog is about to run modally (tests drive it).
  void dialogOpened(QDialog* dialog);

 private:
  bool hasRows() const;
  void runDialog(int (*run)(TfrmEditCkInfo&, const QString&), const QString& name);
};

}  // namespace qm::ui
