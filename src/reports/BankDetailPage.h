#pragma once
// TfrmBankDetail "帐户余额明细表": every audited money movement of the
// settlement accounts in a date range with the accounts' opening balances,
// from the engine's report definition (engine/reports, "TfrmBankDetail"),
// so that the footer of an account's rows is its balance when the range
// holds its whole history. The filter bar: 开始日期, 结束日期, the account
// list "帐户" (the accounts in use, no typing) and "查询(&S)"; "刷新"
// reloads every account. No print.

#include "engine/reports/ReportDefinition.h"
#include "forms/base/ListPages.h"

namespace qm::ui {

class WarehouseBox;

class TfrmBankDetail : public TfrmBaseQueryNotLeftManager {
  Q_OBJECT
 public:
  explicit TfrmBankDetail(const PageEnv& env, QWidget* parent = nullptr);

  QDateEdit* dDate1 = nullptr;
  QDateEdit* dDate2 = nullptr;
  WarehouseBox* cbbBank = nullptr;  // 帐户
  QPushButton* btnSearch = nullptr;  // 查询(&S)

  // "刷新": every account.
  void RefreshRecord() override;
  // "查询(&S)": the chosen account, or every account when none is chosen.
  void SearchRecord();
  // The parameters the bar gives now.
  reports::ReportParams params() const;

 private:
  void run(const reports::ReportParams& p);

  const reports::ReportDefinition& def_;
};

}  // namespace qm::ui
