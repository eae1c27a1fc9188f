#pragma once
// The master-data list pages.
//
// TfrmBaseBaseInfoManager: toolbar btnClass "分类操作" (no action of its
// own), btnAdd "新增", btnMod "修改", btnDel "删除", btnView "查看"
// (hidden), btnRefresh "刷新", btnExcel "导出", btnPrint "打印" (hidden and
// disabled), btnSet "更多", btnClose "退出"; the grid DBGrid; the popup menu
// "新增记录" (Ctrl+A), "修改记录" (Ctrl+M), "删除记当" (Ctrl+D), "查看记录",
// "刷新记录", "导出EXCEL文件" (Ctrl+E), "打印报表" (hidden), "关闭当前窗口".
// A popup item, a shortcut or a double click (EditRecord) runs only when
// its button is enabled and not hidden.
//
// TfrmBaseBaseInfoLeftManager adds the search bar over the grid: "查询字段"
// cbbField, "查询内容" edtKey, "精确查询" cbxLike, "查找(&S)" btnSearch.
// TfrmBaseBaseInfoNotLeftManager has none.
//
// A goods page, for example:
//
//   class TfrmZlSp : public TfrmBaseBaseInfoLeftManager {
//    public:
//     explicit TfrmZlSp(const PageEnv& env)
//         : TfrmBaseBaseInfoLeftManager(env, "frmZlSp") {
//       setWindowTitle("商品资料管理");
//       setTableName("ZLSPINFO");
//       setFieldInfoFilter({"ZLSPINFO", {}, {}});
//       DBGrid->setColumns({{"SPCODE", "商品编码"}, {"SPNAME", "商品名称"},
//                           {"SPQTY", "库存", true}});
//     }
//    protected:
//     void FillSearchFields() override {
//       addSearchField({"SPCODE", "商品编码"});
//       addSearchField({"SPNAME", "商品名称"});
//     }
//     void RefreshRecord(const data::QueryCondition& AWhere) override {
//       DBGrid->open(dm(), "fdSpInfo", AWhere);
//     }
//     void AddRecord() override { ... }
//   };

#include "engine/data/NamedQueries.h"
#include "forms/base/BaseManager.h"
#include "forms/base/SearchBar.h"

class QAction;
class QMenu;

namespace qm::ui {

class TfrmBaseBaseInfoManager : public TfrmBaseManager {
  Q_OBJECT
 public:
  TfrmBaseBaseInfoManager(const PageEnv& env, const QString& formName, QWidget* parent = nullptr);

  // The page's grid.
  DataGrid* DBGrid = nullptr;
  QToolButton *btnClass, *btnAdd, *btnMod, *btnDel, *btnView, *btnRefresh, *btnExcel, *btnPrint,
      *btnSet, *btnClose;
  QMenu* popupMenu = nullptr;

  void ExportGridToExcel() override;  // caption trimmed

  // The virtual operations; none does anything here. Errors thrown by them
  // end in an error box.
  virtual void AddRecord() {}
  virtual void EditRecord() {}
  virtual void DelRecord() {}
  virtual void ViewRecord() {}
  // AWhere: empty, or a condition beginning with " WHERE " whose values are
  // bound. btnRefresh passes an empty condition.
  virtual void RefreshRecord(const data::QueryCondition& AWhere) { Q_UNUSED(AWhere); }
  virtual void PrintRecord() {}

  // The popup item of a button ("btnAdd" → "新增记录").
  QAction* popupAction(const QString& buttonName) const;

 protected:
  void loadFirst() override;  // RefreshRecord with an empty condition
  // The area between the toolbar and the grid (the search bar goes here);
  // pages may add a class tree at its left through gridArea().
  QWidget* gridArea() const { return gridArea_; }
  QHBoxLayout* gridAreaLayout() const { return gridAreaLayout_; }
  // The column holding the grid (the search bar goes on top of it).
  QVBoxLayout* gridColumnLayout() const { return gridColumn_; }

 private:
  QWidget* gridArea_ = nullptr;
  QHBoxLayout* gridAreaLayout_ = nullptr;
  QVBoxLayout* gridColumn_ = nullptr;
  QHash<QString, QAction*> popupActions_;
};

class TfrmBaseBaseInfoLeftManager : public TfrmBaseBaseInfoManager {
  Q_OBJECT
 public:
  TfrmBaseBaseInfoLeftManager(const PageEnv& env, const QString& formName,
                              QWidget* parent = nullptr);

  SearchBar* searchBar = nullptr;
  // The search bar's controls (owned by searchBar).
  FieldComboBox* cbbField = nullptr;
  QLineEdit* edtKey = nullptr;
  QCheckBox* cbxLike = nullptr;
  QPushButton* btnSearch = nullptr;

  // The page adds its entries (addSearchField) to the emptied field box;
  // called each time the box opens (and once when the page is first shown).
  virtual void FillSearchFields() {}
  // Builds the condition of the search (fieldSearchCondition) and calls
  // RefreshRecord; a date field with text that is no date: warning
  // kBadDateSearch and nothing is refreshed. Returns whether it refreshed.
  virtual bool SearchByField(const TFieldObj& field, const QString& text, bool exact);

  void addSearchField(const TFieldObj& field);
  // "查找(&S)" and Enter in edtKey: "请选择查询字段。" (and the field box
  // drops down) without a chosen field; otherwise SearchByField.
  void runSearch();

 protected:
  void loadFirst() override;  // fills the field box once, then the first list
};

class TfrmBaseBaseInfoNotLeftManager : public TfrmBaseBaseInfoManager {
  Q_OBJECT
 public:
  using TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager;
};

}  // namespace qm::ui
