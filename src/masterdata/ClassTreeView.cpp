/*
 * A widget that stacks a hint label over a single-column tree holding one class table's classes
 * under a root item that has no id. loadClassTree rebuilds the items from the engine's ClassTree,
 * selects the root and emits classFilterChanged once. After that, every selection change emits it
 * too, except while a load is running. The selection queries read the id stored on the current
 * item and expand it through the loaded data to the class and its descendants; the filter
 * condition and the clause are built from that list. A context menu offers a reload, and a double
 * click or Enter emits the activation signals.
 */
#include "masterdata/ClassTreeView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/Messages.h"
#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "masterdata/ClassDialogs.h"

namespace qm::ui {

namespace {

// Class ids are stored under this role. The root item never gets one, which is how classIdOf tells
// the root apart: it returns nullopt.
constexpr int kIdRole = Qt::UserRole + 1;

}  // namespace

ClassTreeView::ClassTreeView(data::Tdm& dm, const QString& classTable, QWidget* parent)
    : QWidget(parent), dm_(dm), classTable_(classTable.trimmed()) {
  setObjectName(QStringLiteral("tvClass"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("lblClassHint"));
  hint_->setStyleSheet(QStringLiteral("color: gray;"));
  hint_->setWordWrap(true);
  hint_->hide();
  layout->addWidget(hint_);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("TreeView"));
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setUniformRowHeights(true);
  // Gives every item a 22 px height, with no red selection until a page turns it on.
  setSelectedInRed(false);
  tree_->setContextMenuPolicy(Qt::DefaultContextMenu);
  // Filtering the tree's own events lets eventFilter handle context-menu and Enter events before
  // the tree does.
  tree_->installEventFilter(this);
  layout->addWidget(tree_);

  popup_ = new QMenu(this);
  actRefresh_ = popup_->addAction(QStringLiteral("刷新类别"));
  actRefresh_->setObjectName(QStringLiteral("mmRefreshClass"));
  connect(actRefresh_, &QAction::triggered, this, [this] { loadClassTree(); });

  // loading_ suppresses the signals fired by clear() and setCurrentItem inside loadClassTree,
  // which emits once at its end instead.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] {
    if (!loading_) emitFilterChange();
  });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    emit nodeActivated();
    if (auto id = classIdOf(item)) emit classActivated(*id);
  });
}

ClassTreeView::~ClassTreeView() = default;

QString ClassTreeView::dataTable() const {
  const auto t = masterdata::classTableFromName(classTable_);
  // An unrecognised class table name gives an empty string.
  return t ? masterdata::classDataTable(*t) : QString();
}

void ClassTreeView::setRefreshCaption(const QString& caption) { actRefresh_->setText(caption); }

void ClassTreeView::setHint(const QString& hint) {
  hint_->setText(hint);
  hint_->setVisible(!hint.isEmpty());
}

void ClassTreeView::setSelectedInRed(bool on) {
  QString style = QStringLiteral("QTreeView::item { height: 22px; }");
  if (on)
    style += QStringLiteral(
        "QTreeView::item:selected { color: #e01b1b; background: #fde8e8; }"
        "QTreeView::item:selected:!active { color: #e01b1b; background: #fde8e8; }");
  // The whole style sheet is replaced, so calling with false drops the red rules again.
  tree_->setStyleSheet(style);
}

QTreeWidgetItem* ClassTreeView::rootItem() const { return tree_->topLevelItem(0); }

std::optional<qint64> ClassTreeView::classIdOf(const QTreeWidgetItem* item) {
  if (!item) return std::nullopt;
  const QVariant v = item->data(0, kIdRole);
  if (!v.isValid()) return std::nullopt;
  return v.toLongLong();
}

bool ClassTreeView::hasSelection() const { return tree_->currentItem() != nullptr; }

bool ClassTreeView::rootSelected() const {
  // The null check keeps an empty tree, with no root and no current item, from counting as "root
  // selected".
  return tree_->currentItem() && tree_->currentItem() == rootItem();
}

std::optional<qint64> ClassTreeView::selectedClassId() const {
  return classIdOf(tree_->currentItem());
}

QString ClassTreeView::selectedClassName() const {
  // The root has no id, so its caption is never returned; the result is empty instead.
  return selectedClassId() ? tree_->currentItem()->text(0) : QString();
}

QString ClassTreeView::selectedClassReference() const {
  const auto id = selectedClassId();
  if (!id) return {};
  return masterdata::classReferenceText(*id, tree_->currentItem()->text(0));
}

QList<qint64> ClassTreeView::selectedClassWithDescendants() const {
  const std::optional<qint64> id = selectedClassId();
  if (!id) return {};
  // The descendants come from the loaded data_, not from the widget items. The first entry is the
  // selected class itself.
  const std::vector<std::int64_t> ids = data_.withDescendants(*id);
  return QList<qint64>(ids.begin(), ids.end());
}

data::QueryCondition ClassTreeView::classFilter(const QString& lead) const {
  const QList<qint64> ids = selectedClassWithDescendants();
  return masterdata::classIdsCondition(std::vector<std::int64_t>(ids.begin(), ids.end()), lead);
}

QString ClassTreeView::classFilterClause() const {
  const QList<qint64> ids = selectedClassWithDescendants();
  return masterdata::classIdsText(std::vector<std::int64_t>(ids.begin(), ids.end()));
}

void ClassTreeView::selectRoot() {
  if (QTreeWidgetItem* root = rootItem()) tree_->setCurrentItem(root);
}

QTreeWidgetItem* ClassTreeView::itemOf(qint64 id) const {
  // Visits every item. The first item whose stored id matches is returned; the root never matches
  // because its classIdOf is nullopt.
  QTreeWidgetItemIterator it(tree_);
  for (; *it; ++it)
    if (classIdOf(*it) == id) return *it;
  return nullptr;
}

bool ClassTreeView::selectClass(qint64 id) {
  QTreeWidgetItem* item = itemOf(id);
  if (!item) return false;
  tree_->setCurrentItem(item);
  return true;
}

bool ClassTreeView::loadClassTree() {
  QString failure;
  masterdata::ClassTree loaded;
  // A bad table name and a database error both end up in failure. In that case loaded stays as
  // constructed, and the tree below is rebuilt from it.
  try {
    const auto table = masterdata::classTableFromName(classTable_);
    if (!table) throw std::invalid_argument("not a class table: " + classTable_.toStdString());
    loaded = masterdata::loadClassTree(dm_, *table);
  } catch (const db::DbError& e) {
    failure = e.text();
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  data_ = loaded;
  loading_ = true;
  // Repainting is paused during the rebuild and turned back on once every item exists.
  tree_->setUpdatesEnabled(false);
  tree_->clear();
  // Nodes come parent first: each one's item exists when its children come.
  std::vector<QTreeWidgetItem*> items(static_cast<size_t>(data_.size()), nullptr);
  items[masterdata::ClassTree::kRoot] = new QTreeWidgetItem(tree_, QStringList{kClassRootCaption});
  // Works as a stack. Each pop creates items for the node's children under the node's own item,
  // then pushes those children. Example: root 0 has children 1 and 2, and 2 has child 3. Popping 0
  // creates items 1 and 2, popping 2 creates item 3 under item 2, then 1 is popped.
  std::vector<int> pending{masterdata::ClassTree::kRoot};
  while (!pending.empty()) {
    const int index = pending.back();
    pending.pop_back();
    const masterdata::ClassNode& node = data_.node(index);
    for (int child : node.children) {
      const masterdata::ClassNode& c = data_.node(child);
      auto* item = new QTreeWidgetItem(items[static_cast<size_t>(index)], QStringList{c.name});
      item->setData(0, kIdRole, static_cast<qint64>(c.id));
      items[static_cast<size_t>(child)] = item;
      pending.push_back(child);
    }
  }
  tree_->expandAll();
  tree_->setUpdatesEnabled(true);
  // The root is selected while loading_ is still true, so no signal fires here. The explicit emit
  // below fires exactly once, even when the root was already current.
  tree_->setCurrentItem(items[masterdata::ClassTree::kRoot]);
  loading_ = false;
  // The error is shown after the rebuild. The signal still fires, so the page refreshes with the
  // root's empty filter.
  if (!failure.isEmpty()) ShowError(failure);
  emitFilterChange();
  return failure.isEmpty();
}

void ClassTreeView::editClasses() {
  // The class dialog runs first. The tree is then reloaded whatever changed, and the reload
  // reselects the root.
  TfrmClassSelect dialog(dm_, window());
  dialog.ShowMe(classTable_);
  loadClassTree();
}

void ClassTreeView::emitFilterChange() { emit classFilterChanged(); }

bool ClassTreeView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_) {
    if (event->type() == QEvent::ContextMenu) {
      auto* e = static_cast<QContextMenuEvent*>(event);
      // The menu opens at the cursor whether or not an item is under it. Returning true keeps the
      // tree's own menu handling from running.
      popup_->popup(e->globalPos());
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(event);
      // Enter with no current item is passed on to the tree. classActivated is emitted only for
      // class nodes, not the root.
      if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && tree_->currentItem()) {
        emit nodeActivated();
        if (auto id = classIdOf(tree_->currentItem())) emit classActivated(*id);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qm::ui
