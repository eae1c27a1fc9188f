#pragma once
// TfrmZlBank, the settlement-account page "结算帐户管理": the grid of cash
// and bank accounts with the current balance (opening balance plus the
// movements of the money documents) and footer sums of the opening and the
// current balances, the account dialog for new and changed accounts (and
// their code change), and the delete rule (an account named by a money
// document stays). No class tree and no search bar.

#include <QDialog>

#include "forms/base/ListPages.h"

namespace qm::ui {

class TfrmEditBank;

class TfrmZlBank : public TfrmBaseBaseInfoNotLeftManager {
  Q_OBJECT
 public:
  explicit TfrmZlBank(const PageEnv& env);

  void AddRecord() override;
  void EditRecord() override;
  void ViewRecord() override;
  void DelRecord() override;
  void RefreshRecord(const data::QueryCondition& AWhere) override;

  // The code of the current row; empty when there is none.
  QString currentCode() const;
  // The codes the list shows, in the order shown.
  QStringList shownCodes();

 signals:
  // The account dialog is about to run modally (tests drive it).
  void dialogOpened(QDialog* dialog);

 private:
  bool hasRows() const;
  void runDialog(int (*run)(TfrmEditBank&, const QString&), const QString& code);
};

}  // namespace qm::ui
