#pragma once
// TfrmZlEmployee, the employee page "员工资料管理": the class tree of
// ZlEmployeeClass (departments) on the left, the search bar over the grid
// of employees (those who left in grey), the employee dialog for new and
// changed employees, the delete (no use test: bills keep the handler's
// name), and "生成拼音简码" in "更多".

#include "masterdata/ClassTreePage.h"

namespace qm::ui {

class TfrmZlEmployee : public TfrmClassTreeInfoPage {
  Q_OBJECT
 public:
  explicit TfrmZlEmployee(const PageEnv& env);

  void AddRecord() override;
  void EditRecord() override;
  void ViewRecord() override;
  void DelRecord() override;
  void RefreshRecord(const data::QueryCondition& AWhere) override;
  void FillSearchFields() override;
  void PrintRecord() override;  // "导入"
  bool SearchByField(const TFieldObj& field, const QString& text, bool exact) override;

 public slots:
  void generateShortCodes() override;
};

}  // namespace qm::ui
