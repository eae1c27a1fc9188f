#pragma once
// The class tree on the left of the goods, trading-unit and employee pages
// (and in the class dialog): the classes of one class table (ZlSpClass,
// ZlCustomClass, ZlEmployeeClass) under the root "所有类别", which stands
// for no class.
//
// Selecting a node changes the page's filter: the root means every record
// (an empty clause); any other class means that class and all of its
// descendants, " WHERE CLASSID IN(12,14,15)". The page connects
// classFilterChanged() to its RefreshRecord:
//
//   auto* tree = new ClassTreeView(dm, QStringLiteral("ZlSpClass"), this);
//   tree->setRefreshCaption(QStringLiteral("刷新商品类别"));
//   connect(tree, &ClassTreeView::classFilterChanged, this,
//           [this, tree] { RefreshRecord(tree->classFilterClause()); });
//   connect(btnClass, &QAbstractButton::clicked, tree, &ClassTreeView::editClasses);
//   tree->loadClassTree();   // selects the root: the first refresh
//
// The ids travel as bound parameters (classFilter()); classFilterClause()
// spells them out for callers that want the text.

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include "engine/data/NamedQueries.h"
#include "engine/masterdata/ClassTrees.h"

class QAction;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

using masterdata::kClassRootCaption;

class ClassTreeView : public QWidget {
  Q_OBJECT
 public:
  // `classTable` is one of ZlSpClass, ZlCustomClass, ZlEmployeeClass (any
  // case). Nothing is loaded until loadClassTree().
  ClassTreeView(data::Tdm& dm, const QString& classTable, QWidget* parent = nullptr);
  ~ClassTreeView() override;

  const QString& classTable() const { return classTable_; }
  // Another class table (the class dialog is made before it knows it);
  // takes effect at the next loadClassTree().
  void setClassTable(const QString& classTable) { classTable_ = classTable.trimmed(); }
  // The data table whose CLASSID refers to the class table (ZlSpInfo, …);
  // empty for an unknown table.
  QString dataTable() const;
  // The engine's tree as last loaded (the root alone before the first load).
  const masterdata::ClassTree& classTreeData() const { return data_; }
  QTreeWidget* tree() const { return tree_; }
  data::Tdm& dm() const { return dm_; }

  // The caption of the popup item that reloads the tree ("刷新类别" by
  // default; the goods page says "刷新商品类别").
  void setRefreshCaption(const QString& caption);
  QAction* refreshAction() const { return actRefresh_; }
  // A grey line of hint text over the tree (empty: none).
  void setHint(const QString& hint);
  // The selected node drawn in red (the stock report's tree).
  void setSelectedInRed(bool on);

  // ---- the selection ----
  // The selected class's id; nullopt when the root or nothing is selected.
  std::optional<qint64> selectedClassId() const;
  QString selectedClassName() const;
  bool rootSelected() const;
  bool hasSelection() const;
  // The class reference text "12)饮料" of the selection; empty for the root
  // or nothing.
  QString selectedClassReference() const;
  // The selected class followed by all its descendants, depth first; empty
  // for the root or nothing.
  QList<qint64> selectedClassWithDescendants() const;
  // The filter of the list pages: empty for the root (or nothing),
  // " WHERE CLASSID IN (:c0, :c1, …)" for a class, the ids bound. `lead`
  // replaces " WHERE " (" AND " after a chooser's own condition).
  data::QueryCondition classFilter(const QString& lead = QStringLiteral(" WHERE ")) const;
  // The same spelled out: " WHERE CLASSID IN(12,14,15)".
  QString classFilterClause() const;
  // Selects the root or a class (false when that class is not in the tree).
  void selectRoot();
  bool selectClass(qint64 id);
  // The tree item of a class, nullptr when absent; the root item.
  QTreeWidgetItem* itemOf(qint64 id) const;
  QTreeWidgetItem* rootItem() const;
  static std::optional<qint64> classIdOf(const QTreeWidgetItem* item);

 public slots:
  // LoadClassTree: reads the class table, builds the tree under the root
  // (a class whose parent is missing goes under the root), expands it and
  // selects the root, which emits classFilterChanged(). A database failure
  // shows the error box with its text. Returns false on failure.
  bool loadClassTree();
  // "分类操作": the class dialog (TfrmClassSelect) on this class table,
  // then the tree is loaded again.
  void editClasses();

 signals:
  // The selection moved to another node (also on every load).
  void classFilterChanged();
  // Double click or Enter on any node, the root included.
  void nodeActivated();
  // Double click or Enter on a class node (not the root).
  void classActivated(qint64 id);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void emitFilterChange();

  data::Tdm& dm_;
  QString classTable_;
  masterdata::ClassTree data_;
  QLabel* hint_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QMenu* popup_ = nullptr;
  QAction* actRefresh_ = nullptr;
  bool loading_ = false;
};

}  // namespace qm::ui
