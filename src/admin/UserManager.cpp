/*
 * Manages operators and their rights on one page: a single-select grid lists the operators, and a
 * tree on the right shows the rights of the selected one. treeOf_ holds the code whose tree is
 * shown, so selection signals reload the tree only when the selected code differs from it.
 * RefreshRecord refetches the grid, keeps the previous selection when that code still exists, and
 * always reloads the tree. Each toolbar command asks the engine through refused() first.
 * SaveRights sends one tick per tree node, taken from treeNodes().
 */
#include "admin/UserManager.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "admin/OperatorDialogs.h"
#include "engine/admin/OperatorAdmin.h"
#include "engine/data/Tdm.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {
// Column indices, in the order of the header labels set in the constructor.
constexpr int kColCode = 0, kColName = 1, kColState = 2, kColNote = 3;
// Per-item data roles, offset from Qt::UserRole so they do not collide with Qt's own roles:
// kKeyRole carries the node's mainKey sent back by SaveRights, kNameRole its enName used by
// node().
constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;
}  // namespace

TfrmUserManager::TfrmUserManager(const PageEnv& env, QWidget* parent)
    : TfrmBaseManager(env, QStringLiteral("frmUserManager"), parent) {
  setWindowTitle(QStringLiteral("操作员权限管理"));
  addButton(QStringLiteral("btnAdd"), QStringLiteral("新建"), QStringLiteral("document-new"),
            [this] { AddRecord(); });
  addButton(QStringLiteral("btnMod"), QStringLiteral("修改"), QStringLiteral("document-edit"),
            [this] { EditRecord(); });
  addButton(QStringLiteral("btnDel"), QStringLiteral("删除"), QStringLiteral("edit-delete"),
            [this] { DelRecord(); });
  addButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新"), QStringLiteral("view-refresh"),
            [this] { RefreshRecord(); });
  addToolbarSeparator();
  addButton(QStringLiteral("btnSaveQX"), QStringLiteral("保存权限"),
            QStringLiteral("document-save"), [this] { SaveRights(); });
  addButton(QStringLiteral("btnAll"), QStringLiteral("全选"), QStringLiteral("edit-select-all"),
            [this] { TickAll(true); });
  addButton(QStringLiteral("btnNone"), QStringLiteral("全清"), QStringLiteral("edit-clear"),
            [this] { TickAll(false); });
  addToolbarSeparator();
  addButton(QStringLiteral("btnClose"), QStringLiteral("退出"), QStringLiteral("window-close"),
            [this] { close(); });
  addToolbarStretch();

  // Starts with no rows and four columns, matching the four kCol constants.
  grid_ = new QTableWidget(0, 4, this);
  grid_->setObjectName(QStringLiteral("dbgUser"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("操作员编码"), QStringLiteral("操作员名称"),
                                    QStringLiteral("状态"), QStringLiteral("描述说明")});
  grid_->verticalHeader()->hide();
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->horizontalHeader()->setSectionResizeMode(kColNote, QHeaderView::Stretch);
  grid_->setAlternatingRowColors(true);

  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("tvQX"));
  tree_->setHeaderHidden(true);
  rbExpand_ = new QRadioButton(QStringLiteral("全部展开"), this);
  rbExpand_->setObjectName(QStringLiteral("rbExpand"));
  rbCollapse_ = new QRadioButton(QStringLiteral("全部收缩"), this);
  rbCollapse_->setObjectName(QStringLiteral("rbCollapse"));
  // Collapse is the starting state, so loadTree expands a freshly filled tree only after the
  // operator picks 全部展开.
  rbCollapse_->setChecked(true);

  auto* right = new QWidget(this);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  auto* radios = new QHBoxLayout;
  radios->addWidget(rbExpand_);
  radios->addWidget(rbCollapse_);
  radios->addStretch();
  rightLayout->addLayout(radios);
  rightLayout->addWidget(tree_);
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(grid_);
  split->addWidget(right);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  pageLayout()->addWidget(split);

  // Clicking the row that is already current reloads nothing, because its code equals treeOf_.
  // loadTree has no try of its own, so these handlers run it through runGuarded.
  connect(grid_, &QTableWidget::cellClicked, this, [this](int, int) {
    if (selectedCode() != treeOf_) runGuarded([this] { loadTree(); });
  });
  // The row is -1 when the table loses its current cell, for example after it is emptied, and that
  // case is skipped.
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
    if (row >= 0 && selectedCode() != treeOf_) runGuarded([this] { loadTree(); });
  });
  // Goes through the "btnMod" command by name, so a double click takes the same path as the 修改
  // button.
  connect(grid_, &QTableWidget::cellDoubleClicked, this,
          [this](int, int) { runCommand(QStringLiteral("btnMod")); });
  // toggled fires on both buttons of the pair, so each handler acts only for the button being
  // switched on.
  connect(rbExpand_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) tree_->expandAll();
  });
  connect(rbCollapse_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) tree_->collapseAll();
  });
}

void TfrmUserManager::loadFirst() { RefreshRecord(); }

// Returns an empty string when there is no current row or the cell has no item; loadTree treats
// that as "no operator" and leaves the tree empty.
QString TfrmUserManager::selectedCode() const {
  const int r = grid_->currentRow();
  if (r < 0 || !grid_->item(r, kColCode)) return {};
  return grid_->item(r, kColCode)->text();
}

QString TfrmUserManager::selectedName() const {
  const int r = grid_->currentRow();
  if (r < 0 || !grid_->item(r, kColName)) return {};
  return grid_->item(r, kColName)->text();
}

// setCurrentCell may already have loaded the tree through the currentCellChanged handler, which
// sets treeOf_. The comparison then skips a second load.
void TfrmUserManager::selectRow(int row) {
  grid_->setCurrentCell(row, 0);
  if (selectedCode() != treeOf_) loadTree();
}

void TfrmUserManager::RefreshRecord() {
  // The current code is remembered so the same operator can be reselected after the list is
  // rebuilt.
  const QString keep = selectedCode();
  std::vector<admin::OperatorRow> rows;
  try {
    rows = admin::listOperators(dm());
  } catch (const std::exception& e) {
    // On failure the old rows and tree stay as they were.
    ShowError(errorText(e));
    return;
  }
  // Signals stay blocked while rows are replaced, so neither setRowCount nor setCurrentCell
  // triggers a tree load for each row; the tree is loaded once at the end.
  grid_->blockSignals(true);
  grid_->setRowCount(int(rows.size()));
  // Defaults to row 0, or -1 for an empty list. For example, with keep = "003" found at row 2,
  // current becomes 2; if "003" was deleted, row 0 is selected.
  int current = rows.empty() ? -1 : 0;
  for (int r = 0; r < int(rows.size()); ++r) {
    const admin::OperatorRow& o = rows[size_t(r)];
    grid_->setItem(r, kColCode, new QTableWidgetItem(o.code));
    grid_->setItem(r, kColName, new QTableWidgetItem(o.name));
    grid_->setItem(r, kColState,
                   new QTableWidgetItem(o.inUse ? QStringLiteral("使用") : QStringLiteral("停用")));
    grid_->setItem(r, kColNote, new QTableWidgetItem(o.note));
    if (o.code == keep) current = r;
  }
  if (current >= 0) grid_->setCurrentCell(current, 0);
  grid_->blockSignals(false);
  treeOf_ = QStringLiteral("\x01");  // whatever is shown must be reloaded
  loadTree();
}

// treeOf_ is updated and the tree cleared before anything else, so an empty code leaves an empty
// tree recorded as shown.
void TfrmUserManager::loadTree() {
  const QString code = selectedCode();
  treeOf_ = code;
  tree_->clear();
  if (code.isEmpty()) return;
  std::vector<admin::RightNode> nodes;
  {
    // The inner block limits BusyScope to the engine call.
    BusyScope busy;
    nodes = admin::loadRightsTree(dm(), code);
  }
  // Only the administrator ticks; the others see the tree as it is.
  const bool editable =
      admin::isAdministrator(context().curUserCode) && !admin::isAdministrator(code);
  // Builds each item and then its children. Without ItemIsAutoTristate, a parent's tick does not
  // follow its children. On read-only trees the check box still shows the stored canPop value but
  // cannot be toggled.
  std::function<void(QTreeWidgetItem*, const admin::RightNode&)> fill =
      [&](QTreeWidgetItem* item, const admin::RightNode& n) {
        item->setText(0, n.chName);
        item->setData(0, kKeyRole, n.mainKey);
        item->setData(0, kNameRole, n.enName);
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (editable) f |= Qt::ItemIsUserCheckable;
        item->setFlags(f);
        item->setCheckState(0, n.canPop ? Qt::Checked : Qt::Unchecked);
        for (const admin::RightNode& c : n.children) fill(new QTreeWidgetItem(item), c);
      };
  for (const admin::RightNode& n : nodes) fill(new QTreeWidgetItem(tree_), n);
  // New items start collapsed, so the expanded mode is applied again after each fill.
  if (rbExpand_->isChecked()) tree_->expandAll();
}

// Pre-order walk: a parent comes before its children. For A(A1, A2) followed by B, the order is A,
// A1, A2, B. SaveRights, TickAll and node() all rely on this list.
QList<QTreeWidgetItem*> TfrmUserManager::treeNodes() const {
  QList<QTreeWidgetItem*> out;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
    out << i;
    for (int c = 0; c < i->childCount(); ++c) walk(i->child(c));
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) walk(tree_->topLevelItem(i));
  return out;
}

// Both names are compared case-insensitively. A top-level item's parent name is an empty QString,
// so the default parentEnName matches only top-level items. The first match in depth-first order
// is returned, or nullptr if there is none.
QTreeWidgetItem* TfrmUserManager::node(const QString& enName, const QString& parentEnName) const {
  for (QTreeWidgetItem* i : treeNodes()) {
    if (i->data(0, kNameRole).toString().compare(enName, Qt::CaseInsensitive) != 0) continue;
    const QString parent = i->parent() ? i->parent()->data(0, kNameRole).toString() : QString();
    if (parent.compare(parentEnName, Qt::CaseInsensitive) == 0) return i;
  }
  return nullptr;
}

// The engine supplies the reason text; an empty string means the command is allowed, and any other
// text is shown as a warning.
bool TfrmUserManager::refused(int command) {
  const QString why =
      admin::refusalFor(admin::OperatorCommand(command), context().curUserCode, selectedCode());
  if (why.isEmpty()) return false;
  ShowWarning(why);
  return true;
}

void TfrmUserManager::AddRecord() {
  // Adding needs no selected operator, so this checks the acting user directly instead of calling
  // refused().
  if (!admin::isAdministrator(context().curUserCode)) {
    ShowWarning(admin::msg::kAddNotAdmin);
    return;
  }
  TfrmEditUser dlg(dm(), host().hostWindow());
  if (dlg.AddUser()) {
    RefreshRecord();
    // After a successful add, the new operator's row is selected by code so its tree loads.
    for (int r = 0; r < grid_->rowCount(); ++r)
      if (grid_->item(r, kColCode)->text() == dlg.userCode()) selectRow(r);
  }
}

void TfrmUserManager::EditRecord() {
  if (refused(int(admin::OperatorCommand::Edit))) return;
  TfrmEditUser dlg(dm(), host().hostWindow());
  // The grid is refreshed only when the dialog reports a saved edit.
  if (dlg.EditUser(selectedCode())) RefreshRecord();
}

void TfrmUserManager::DelRecord() {
  if (refused(int(admin::OperatorCommand::Delete))) return;
  if (!AskYesNo(QStringLiteral("确定要从系统中删除操作员：") + selectedName() +
                QStringLiteral(" 吗？")))
    return;
  // OperatorRefused is the engine's own repeated permission check, and its message is shown. Any
  // other failure gets a generic error.
  try {
    admin::deleteOperator(dm(), context().curUserCode, selectedCode());
  } catch (const admin::OperatorRefused& e) {
    ShowWarning(e.message());
    return;
  } catch (const std::exception&) {
    ShowError(QStringLiteral("删除失败，请重试。"));
    return;
  }
  ShowInfo(QStringLiteral("已成功删除该操作员。"));
  // The deleted code is gone, so RefreshRecord falls back to the first row.
  RefreshRecord();
}

void TfrmUserManager::SaveRights() {
  if (refused(int(admin::OperatorCommand::SaveRights))) return;
  if (!AskYesNo(QStringLiteral("确定要更改操作员：") + selectedName() +
                QStringLiteral(" 的权限吗？")))
    return;
  // Every node is sent with its current tick, unticked ones included, not only the ones that
  // changed.
  std::vector<admin::RightTick> ticks;
  for (QTreeWidgetItem* i : treeNodes())
    ticks.push_back({i->data(0, kKeyRole).toInt(), i->checkState(0) == Qt::Checked});
  try {
    admin::saveRights(dm(), context().curUserCode, selectedCode(), ticks);
  } catch (const admin::OperatorRefused& e) {
    ShowWarning(e.message());
    return;
  } catch (const std::exception&) {
    ShowError(QStringLiteral("保存操作员权限失败，请重试。"));
    return;
  }
  ShowInfo(QStringLiteral("操作员权限已分配成功，该操作员下次登陆时生效。"));
}

// TickAll and UntickAll are checked separately. Ticking changes only the tree; nothing is stored
// until SaveRights.
void TfrmUserManager::TickAll(bool on) {
  if (refused(int(on ? admin::OperatorCommand::TickAll : admin::OperatorCommand::UntickAll)))
    return;
  for (QTreeWidgetItem* i : treeNodes()) i->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

}  // namespace qm::ui
