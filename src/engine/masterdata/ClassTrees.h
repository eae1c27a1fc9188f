#pragma once
// Class trees of goods, trading units and employees: one class table per
// tree (ID, ParentID, CLASSNAME; ParentID 0 = top level), the records hold
// their class in CLASSID. The tree always has the root "所有类别" (id 0),
// which stands for no class and can be neither chosen, renamed nor deleted.
//
// A chosen class travels as its reference text: id, ")" and name, e.g.
// "12)饮料"; the receiver takes the number before the first ")".
//
// Usage:
//   ClassTree tree = loadClassTree(conn, ClassTable::Goods);
//   data::QueryCondition c = classFilterCondition(tree, selectedId);
//   dm.openQuery("fdSpInfo", c);

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/data/AccountSetRef.h"
#include "engine/data/NamedQueries.h"
#include "engine/db/Database.h"

namespace qm::masterdata {

enum class ClassTable {
  Goods,        // ZlSpClass, records in ZlSpInfo
  TradingUnit,  // ZlCustomClass, records in ZlCustom
  Employee,     // ZlEmployeeClass, records in ZlEmployee (the department)
};

QString classTableName(ClassTable t);  // "ZlSpClass", "ZlCustomClass", "ZlEmployeeClass"
QString classDataTable(ClassTable t);  // "ZlSpInfo", "ZlCustom", "ZlEmployee"
// The class table of that name, compared without regard to case; nullopt for
// any other name.
std::optional<ClassTable> classTableFromName(const QString& name);

// The caption of the root node.
inline const QString kClassRootCaption = QStringLiteral("所有类别");

struct ClassNode {
  std::int64_t id = 0;        // 0 for the root
  std::int64_t parentId = 0;  // as stored (a missing parent is kept here)
  QString name;               // trimmed CLASSNAME; kClassRootCaption for the root
  int parent = -1;            // index of the parent node in the tree; -1 for the root
  std::vector<int> children;  // indexes, in ID order
};

// A loaded class tree. Node 0 is the root; every other node is a class row.
// Rows are placed in ID order: ParentID 0 under the root, otherwise under
// the node of that ID when it came earlier; a row whose parent is missing
// (or has a larger ID) goes under the root, so a damaged table still loads.
class ClassTree {
 public:
  static constexpr int kRoot = 0;

  ClassTree();  // the root alone
  const std::vector<ClassNode>& nodes() const { return nodes_; }
  const ClassNode& node(int index) const { return nodes_.at(index); }
  int size() const { return int(nodes_.size()); }
  // Index of the class with that ID, -1 when absent (0 gives the root).
  int indexOf(std::int64_t id) const;

  // The class followed by all its descendants in depth-first order (the
  // class filter of the list pages); empty for an unknown ID. The root (0)
  // gives every class.
  std::vector<std::int64_t> withDescendants(std::int64_t id) const;
  // The reference text of the class, "" for the root or an unknown ID.
  QString referenceText(std::int64_t id) const;

  // Builds the tree from rows (id, parentId, name) in any order.
  struct Row {
    std::int64_t id;
    std::int64_t parentId;
    QString name;
  };
  static ClassTree build(std::vector<Row> rows);

 private:
  std::vector<ClassNode> nodes_;
};

// "SELECT ID, PARENTID, CLASSNAME FROM <table> ORDER BY ID" into a tree.
ClassTree loadClassTree(data::AccountSetRef conn, ClassTable t);

// id + ")" + trimmed name.
QString classReferenceText(std::int64_t id, const QString& name);
// The number before the first ")" of a reference text; nullopt when there
// is no ")" or no number before it.
std::optional<std::int64_t> classIdFromReference(const QString& text);
// The name after the first ")" of a reference text; "" when there is no ")".
QString classNameFromReference(const QString& text);
// The reference text of a stored class, "" when it no longer exists
// (GetZlClassCodeAndName).
QString classReference(data::AccountSetRef conn, ClassTable t, std::int64_t id);

// The class filter of the list pages: the root (0) gives an empty condition
// (all rows); any other class " WHERE CLASSID IN (:c0, :c1, …)" over the
// class and all its descendants, each bound as a parameter. `lead` replaces
// " WHERE " (the choosers append to their own " WHERE xxSTATE=TRUE " with
// " AND ").
data::QueryCondition classFilterCondition(const ClassTree& tree, std::int64_t classId,
                                          const QString& lead = QStringLiteral(" WHERE "));
// The same over a list of class IDs (empty list: empty condition).
data::QueryCondition classIdsCondition(const std::vector<std::int64_t>& ids,
                                       const QString& lead = QStringLiteral(" WHERE "));
// The filter spelled out for the eye (logs, tests): " WHERE CLASSID
// IN(12,14,15)", "" for no ids. Never run: the lists take classIdsCondition.
QString classIdsText(const std::vector<std::int64_t>& ids);

// Parent of a new class beside the selected one: 0 when it is top level,
// else its parent. nullopt when the root (0) or an unknown class is selected
// (kSelectClassNotRoot).
std::optional<std::int64_t> siblingParent(const ClassTree& tree, std::int64_t selectedId);
// A new class under the selected one has the selected ID as its parent (0
// for the root).

// Adds a class with the trimmed name under `parentId` (0 = top level) and
// returns its new ID. An empty name adds nothing and returns nullopt.
// Throws db::DbError ("保存失败：" + text).
std::optional<std::int64_t> addClass(data::AccountSetRef conn, ClassTable t, std::int64_t parentId,
                                     const QString& name);

enum class ClassRenameOutcome {
  Renamed,    // show kClassRenamed
  Unchanged,  // empty or equal to the current name (both trimmed): nothing written
  Refused,    // the root: kClassRootNoRename
};
ClassRenameOutcome renameClass(data::AccountSetRef conn, ClassTable t, std::int64_t id,
                               const QString& currentName, const QString& newName);

enum class ClassDeleteOutcome {
  Deleted,      // no message
  Refused,      // the root: kClassRootNoDelete
  HasChildren,  // kClassHasChildren
  InUse,        // a record of the data table has this class: kClassInUse
};
// Deletes the class when it has no sub-class and no record refers to it,
// tested in that order, in one transaction.
ClassDeleteOutcome deleteClass(data::AccountSetRef conn, ClassTable t, std::int64_t id);

// Messages of the class routines and the class dialog (titled "友情提示").
inline const QString kClassTipTitle = QStringLiteral("友情提示");
inline const QString kSelectClassForSibling = QStringLiteral("请选中一个类别再执行操作。");
inline const QString kSelectClassNotRoot =
    QStringLiteral("当前选中的是根类别。。。请新增该类别的下级分类");
inline const QString kSelectClassForChild = QStringLiteral("请选中一个分类再执行操作。");
inline const QString kAddClassCaption = QStringLiteral("增加分类");
inline const QString kAddClassPrompt = QStringLiteral("请输入该分类下的不同名称分类：");
inline const QString kSaveFailedPrefix = QStringLiteral("保存失败：");
inline const QString kSelectClassToRename = QStringLiteral("请选择一个要修改的分类");
inline const QString kClassRootNoRename = QStringLiteral("顶级分类，不能再修改。。。");
inline const QString kRenameClassCaption = QStringLiteral("分类修改");
inline const QString kRenameClassPrompt = QStringLiteral("请输入新的分类名称：");
inline const QString kClassRenamed = QStringLiteral("修改成功");
inline const QString kSelectClassToDelete = QStringLiteral("请选中一个待删除的分类。");
inline const QString kClassRootNoDelete = QStringLiteral("根类别不能再删除。");
inline const QString kClassHasChildren =
    QStringLiteral("删除失败：该分类下已含有子类，请删除该分类下的子类后再删除该类。");
inline const QString kClassInUse = QStringLiteral("该分类下已有基础资料不能删除。");
inline const QString kDeleteClassFailedPrefix = QStringLiteral("删除失败：");

}  // namespace qm::masterdata
