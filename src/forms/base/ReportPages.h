#pragma once
// The report pages.
//
// TfrmBaseQueryManager: toolbar btnView "查看", btnRefresh "刷新", btnExcel
// "导出", btnPrint "打印", btnSet "更多", btnClose "退出"; the grid DBGrid
// (odd rows kMasterDataShade); no popup menu. A double click on the grid
// acts as btnView when it is enabled. btnView, btnExcel and btnPrint first
// require rows: "没有数据可查看。", "没有数据可导出。", "没有数据可打印。".
// "表格列设置" does not rename columns here.
//
// TfrmBaseQueryLeftManager adds the left panel "查询信息" with dDate1 and
// dDate2 (start and end date, the current month to begin with) and btnCount
// "生成报表", which runs RefreshRecord; unaudited rows are red.
// TfrmBaseQueryNotLeftManager has none.
//
//   class TfrmEmpSum : public TfrmBaseQueryLeftManager {
//    public:
//     explicit TfrmEmpSum(const PageEnv& env) : TfrmBaseQueryLeftManager(env, "frmEmpSum") {
//       setWindowTitle("按经手人统计报表");
//       DBGrid->setColumns({{"BILLMAN", "经手人"}, {"BILLMONEY", "金额", true}});
//     }
//    protected:
//     void RefreshRecord() override {
//       data::QueryCondition c(" WHERE BILLTYPE='XS' AND DDATE BETWEEN :d1 AND :d2");
//       c.bind("d1", dDate1->date()).bind("d2", dDate2->date());
//       DBGrid->open(dm(), "fdEmpSum", c);
//     }
//   };

#include "forms/base/BaseManager.h"

class QDateEdit;
class QPushButton;
class QTabWidget;

namespace qm::ui {

class TfrmBaseQueryManager : public TfrmBaseManager {
  Q_OBJECT
 public:
  TfrmBaseQueryManager(const PageEnv& env, const QString& formName, QWidget* parent = nullptr);

  DataGrid* DBGrid = nullptr;
  QToolButton *btnView, *btnRefresh, *btnExcel, *btnPrint, *btnSet, *btnClose;

  // The virtual operations; none does anything here.
  virtual void ViewRecord() {}
  virtual void RefreshRecord() {}
  virtual void PrintRecord() {}

  bool columnNamesEditable() const override { return false; }

 protected:
  // The area beside the grid (the left panel goes here).
  QHBoxLayout* bodyLayout() const { return body_; }

 private:
  // The row test of btnView, btnExcel and btnPrint.
  bool requireRows(const QString& message);
  QHBoxLayout* body_ = nullptr;
};

class TfrmBaseQueryLeftManager : public TfrmBaseQueryManager {
  Q_OBJECT
 public:
  TfrmBaseQueryLeftManager(const PageEnv& env, const QString& formName, QWidget* parent = nullptr);

  QTabWidget* pnlLeft = nullptr;  // tab "查询信息"
  QDateEdit* dDate1 = nullptr;
  QDateEdit* dDate2 = nullptr;
  QPushButton* btnCount = nullptr;  // "生成报表": RefreshRecord
  // The panel's content, for pages that add their own filters under the
  // dates.
  QVBoxLayout* leftLayout() const { return left_; }

 private:
  QVBoxLayout* left_ = nullptr;
};

class TfrmBaseQueryNotLeftManager : public TfrmBaseQueryManager {
  Q_OBJECT
 public:
  using TfrmBaseQueryManager::TfrmBaseQueryManager;

 protected:
  void loadFirst() override { RefreshRecord(); }
};

}  // namespace qm::ui
