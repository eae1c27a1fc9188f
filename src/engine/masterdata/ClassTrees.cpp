/*
 * Manages the class trees of goods, trading units and employees. Each kind has one class table,
 * plus a data table whose CLASSID refers into it. loadClassTree reads every row, and
 * ClassTree::build turns the rows into a node vector: the root first, then the other classes in ID
 * order, each holding its parent's and children's indices. Lookups binary-search that vector. The
 * tree supplies the list filters, which widen a class to all its descendants, and the "id)name"
 * reference texts. Add, rename and delete each write to the class table in a transaction of their
 * own.
 */
#include "engine/masterdata/ClassTrees.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "engine/data/Lookups.h"
#include "engine/masterdata/RowWrites.h"

namespace qm::masterdata {

QString classTableName(ClassTable t) {
  switch (t) {
    case ClassTable::Goods:
      return QStringLiteral("ZlSpClass");
    case ClassTable::TradingUnit:
      return QStringLiteral("ZlCustomClass");
    case ClassTable::Employee:
      return QStringLiteral("ZlEmployeeClass");
  }
  // This is reached only for a value outside the three enumerators.
  throw std::invalid_argument("classTableName: unknown table");
}

QString classDataTable(ClassTable t) {
  switch (t) {
    case ClassTable::Goods:
      return QStringLiteral("ZlSpInfo");
    case ClassTable::TradingUnit:
      return QStringLiteral("ZlCustom");
    case ClassTable::Employee:
      return QStringLiteral("ZlEmployee");
  }
  throw std::invalid_argument("classDataTable: unknown table");
}

// Matches the trimmed name without regard to case, so " zlspclass" gives Goods.
std::optional<ClassTable> classTableFromName(const QString& name) {
  for (ClassTable t : {ClassTable::Goods, ClassTable::TradingUnit, ClassTable::Employee})
    if (classTableName(t).compare(name.trimmed(), Qt::CaseInsensitive) == 0) return t;
  return std::nullopt;
}

// The root is pushed first, so it sits at the front of nodes_ with id 0 and no parent.
ClassTree::ClassTree() {
  ClassNode root;
  root.name = kClassRootCaption;
  nodes_.push_back(root);
}

// Id 0 is the root. Any other id is binary-searched from the second node onward, which relies on
// build appending nodes in ascending ID order. An unknown id yields -1.
int ClassTree::indexOf(std::int64_t id) const {
  if (id == 0) return kRoot;
  // Nodes after the root are in ID order.
  auto it = std::lower_bound(nodes_.begin() + 1, nodes_.end(), id,
                             [](const ClassNode& n, std::int64_t v) { return n.id < v; });
  if (it == nodes_.end() || it->id != id) return -1;
  return int(it - nodes_.begin());
}

// Walks depth-first: each node comes before its children's subtrees, in child order. The root
// itself is never listed, so id 0 yields every class. An unknown id yields an empty list.
std::vector<std::int64_t> ClassTree::withDescendants(std::int64_t id) const {
  std::vector<std::int64_t> out;
  const int start = indexOf(id);
  if (start < 0) return out;
  std::function<void(int)> walk = [&](int i) {
    if (i != kRoot) out.push_back(nodes_[i].id);
    for (int c : nodes_[i].children) walk(c);
  };
  walk(start);
  return out;
}

// Returns empty text for the root and for unknown ids. Otherwise it returns, for example,
// "12)Tools" for id 12 named "Tools".
QString ClassTree::referenceText(std::int64_t id) const {
  const int i = indexOf(id);
  if (i <= kRoot) return {};
  return classReferenceText(nodes_[i].id, nodes_[i].name);
}

ClassTree ClassTree::build(std::vector<Row> rows) {
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
  // After sorting, only one row of each ID is kept. std::sort is not stable, so which of several
  // rows with the same ID survives is not fixed.
  rows.erase(std::unique(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return a.id == b.id; }),
             rows.end());
  ClassTree tree;
  for (const Row& r : rows) {
    if (r.id == 0) continue;  // 0 stands for the root
    ClassNode n;
    n.id = r.id;
    n.parentId = r.parentId;
    n.name = r.name.trimmed();
    // A parent must come earlier (smaller ID); anything else, a missing
    // parent included, goes under the root.
    int parent = ClassTree::kRoot;
    // Rows arrive in ascending ID order, so a parent with a smaller ID is already in the tree.
    // Example: row 9 with parent 5 goes under 5. Row 5 with parent 9, or a row whose parent is
    // itself, goes under the root. In both cases parentId keeps the stored value.
    if (r.parentId != 0 && r.parentId < r.id) {
      const int p = tree.indexOf(r.parentId);
      // indexOf yields -1 for a parent ID that is not in the tree, and then the node stays under
      // the root.
      if (p > 0) parent = p;
    }
    n.parent = parent;
    tree.nodes_.push_back(n);
    // The new node's index is size()-1. Children are therefore appended in ID order.
    tree.nodes_[parent].children.push_back(tree.size() - 1);
  }
  return tree;
}

ClassTree loadClassTree(data::AccountSetRef conn, ClassTable t) {
  return detail::readOnly(conn, [&](db::Transaction& tx) {
    // The table name comes from the fixed enum mapping. ORDER BY is not required, since build
    // sorts the rows again anyway.
    db::Statement st =
        tx.prepare(QStringLiteral("SELECT ID, PARENTID, CLASSNAME FROM %1 ORDER BY ID")
                       .arg(classTableName(t)));
    st.execute();
    std::vector<ClassTree::Row> rows;
    while (st.next()) rows.push_back({st.integer(0), st.integer(1), st.text(2)});
    return ClassTree::build(std::move(rows));
  });
}

QString classReferenceText(std::int64_t id, const QString& name) {
  return QString::number(id) + QLatin1Char(')') + name.trimmed();
}

// Reads the number before the first ')', so "12)Tools" gives 12. Text with no ')' or with a
// non-numeric prefix gives nullopt.
std::optional<std::int64_t> classIdFromReference(const QString& text) {
  const int close = text.indexOf(QLatin1Char(')'));
  if (close < 0) return std::nullopt;
  bool ok = false;
  const qlonglong id = text.left(close).trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return id;
}

// The name is everything after the first ')', untrimmed, so "12) Tools" gives " Tools".
QString classNameFromReference(const QString& text) {
  const int close = text.indexOf(QLatin1Char(')'));
  return close < 0 ? QString() : text.mid(close + 1);
}

QString classReference(data::AccountSetRef conn, ClassTable t, std::int64_t id) {
  return detail::readOnly(conn, [&](db::Transaction& tx) {
    return data::GetZlClassCodeAndName(tx, classTableName(t), id);
  });
}

// With lead " WHERE ", the ids [3, 7] give " WHERE CLASSID IN (:c0, :c1)", with c0=3 and c1=7
// bound. An empty list gives a default condition.
data::QueryCondition classIdsCondition(const std::vector<std::int64_t>& ids, const QString& lead) {
  if (ids.empty()) return {};
  QStringList marks;
  for (size_t i = 0; i < ids.size(); ++i) marks << QStringLiteral(":c%1").arg(i);
  data::QueryCondition c(lead + QStringLiteral("CLASSID IN (") + marks.join(QStringLiteral(", ")) +
                         QLatin1Char(')'));
  for (size_t i = 0; i < ids.size(); ++i) c.bind(QStringLiteral("c%1").arg(i), ids[i]);
  return c;
}

// Unlike classIdsCondition, the ids are written into the text itself and the lead is always "
// WHERE ".
QString classIdsText(const std::vector<std::int64_t>& ids) {
  if (ids.empty()) return {};
  QStringList parts;
  for (std::int64_t id : ids) parts << QString::number(id);
  return QStringLiteral(" WHERE CLASSID IN(") + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Class 0 means no filter at all. Otherwise the filter covers the class and all of its descendants
// in the tree.
data::QueryCondition classFilterCondition(const ClassTree& tree, std::int64_t classId,
                                          const QString& lead) {
  if (classId == 0) return {};
  std::vector<std::int64_t> ids = tree.withDescendants(classId);
  // A class the tree does not know (deleted meanwhile) still filters by itself.
  if (ids.empty()) ids.push_back(classId);
  return classIdsCondition(ids, lead);
}

// Returns the parent ID under which a sibling of the selected class goes: 0 for a top-level class,
// and nullopt when the root or an unknown id is selected.
std::optional<std::int64_t> siblingParent(const ClassTree& tree, std::int64_t selectedId) {
  const int i = tree.indexOf(selectedId);
  if (i <= ClassTree::kRoot) return std::nullopt;
  const ClassNode& n = tree.node(i);
  return n.parent == ClassTree::kRoot ? 0 : tree.node(n.parent).id;
}

// An empty name, after trimming, inserts nothing and yields nullopt. Otherwise the result is the
// ID the insert returns.
std::optional<std::int64_t> addClass(data::AccountSetRef conn, ClassTable t, std::int64_t parentId,
                                     const QString& name) {
  const QString n = name.trimmed();
  if (n.isEmpty()) return std::nullopt;
  return db::inTransaction(conn, [&](db::Transaction& tx) -> std::optional<std::int64_t> {
    db::Statement st =
        tx.prepare(QStringLiteral("INSERT INTO %1 (PARENTID, CLASSNAME) VALUES (?, ?) RETURNING ID")
                       .arg(classTableName(t)));
    st.bind(0, parentId).bind(1, n).execute();
    return st.integer(0);
  });
}

// Id 0 is Refused. An empty new name, or one equal to the current name after trimming, returns
// Unchanged without touching the database. Renamed is returned even if no row had the ID.
ClassRenameOutcome renameClass(data::AccountSetRef conn, ClassTable t, std::int64_t id,
                               const QString& currentName, const QString& newName) {
  if (id == 0) return ClassRenameOutcome::Refused;
  const QString n = newName.trimmed();
  if (n.isEmpty() || n == currentName.trimmed()) return ClassRenameOutcome::Unchanged;
  db::inTransaction(conn, [&](db::Transaction& tx) {
    tx.exec(QStringLiteral("UPDATE %1 SET CLASSNAME = ? WHERE ID = ?").arg(classTableName(t)),
            {n, id});
  });
  return ClassRenameOutcome::Renamed;
}

// Refuses the root. In the same transaction, it first looks for a direct child class and then for
// a data row using the class, and deletes only when neither exists. A monostate result means the
// FIRST 1 query found no row.
ClassDeleteOutcome deleteClass(data::AccountSetRef conn, ClassTable t, std::int64_t id) {
  if (id == 0) return ClassDeleteOutcome::Refused;
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    const QString table = classTableName(t);
    if (!std::holds_alternative<std::monostate>(tx.scalar(
            QStringLiteral("SELECT FIRST 1 ID FROM %1 WHERE PARENTID = ?").arg(table), {id})))
      return ClassDeleteOutcome::HasChildren;
    if (!std::holds_alternative<std::monostate>(
            tx.scalar(QStringLiteral("SELECT FIRST 1 CLASSID FROM %1 WHERE CLASSID = ?")
                          .arg(classDataTable(t)),
                      {id})))
      return ClassDeleteOutcome::InUse;
    tx.exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table), {id});
    return ClassDeleteOutcome::Deleted;
  });
}

}  // namespace qm::masterdata
