#pragma once
// TfrmZlCustom, the trading-unit page "客户供应商资料管理": the class tree of
// ZlCustomClass on the left, the search bar over the grid of units (stopped
// units in grey, the advance balances with their sums in the footer), the
// unit dialog for new and changed units, the delete rule (a unit named by a
// bill or money document stays), and "生成拼音简码" in "更多".

#include "masterdata/ClassTreePage.h"

namespace qm::ui {

class TfrmZlCustom : public TfrmClassTreeInfoPage {
  Q_OBJECT
 public:
  explicit TfrmZlCustom(const PageEnv& env);

  void AddRecord() override;
  void EditRecord() override;
  void DelRecord() override;
  void RefreshRecord(const data::QueryCondition& AWhere) override;
  void FillSearchFields() override;
  void PrintRecord() override;  // "导入"

 public slots:
  void generateShortCodes() override;
};

}  // namespace qm::ui
