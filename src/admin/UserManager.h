#pragma once
// TfrmUserManager "操作员权限管理": the operators on the left, the rights
// tree of the selected operator on the right (tvQX: one check box per
// function, menu items with the page buttons under them, parent and child
// ticks independent). A click on a row loads that operator's tree; a double
// click is "修改".
//
// Only the administrator changes anything here; another operator who can
// reach the page sees it read-only (his ticks cannot be changed) and every
// command tells him why it is refused. The engine checks the acting
// operator again on every save (engine/admin/OperatorAdmin.h).

#include <QString>

#include "forms/base/BaseManager.h"

class QRadioButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;

namespace qm::ui {

class TfrmUserManager : public TfrmBaseManager {
  Q_OBJECT
 public:
  explicit TfrmUserManager(const PageEnv& env, QWidget* parent = nullptr);

  QTableWidget* dbgUser() const { return grid_; }
  QTreeWidget* tvQX() const { return tree_; }
  // The code of the selected row; empty when none.
  QString selectedCode() const;
  void selectRow(int row);

  // The commands of the toolbar.
  void AddRecord();       // "新建"
  void EditRecord();      // "修改"
  void DelRecord();       // "删除"
  void RefreshRecord();   // "刷新"
  void SaveRights();      // "保存权限"
  void TickAll(bool on);  // "全选" / "全清"

  // Every node of the tree (depth first) with its tick.
  QList<QTreeWidgetItem*> treeNodes() const;
  QTreeWidgetItem* node(const QString& enName, const QString& parentEnName = {}) const;

 protected:
  void loadFirst() override;

 private:
  void loadTree();
  bool refused(int command);
  QString selectedName() const;

  QTableWidget* grid_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QRadioButton* rbExpand_ = nullptr;
  QRadioButton* rbCollapse_ = nullptr;
  QString treeOf_;  // whose tree is shown
};

}  // namespace qm::ui
