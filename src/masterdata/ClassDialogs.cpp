/*
 * Implements the routines that edit a class tree and the class picker dialog. Each routine checks
 * the ClassTreeView selection, resolves the tree's table name into a ClassTable, asks for a name
 * where needed, calls the masterdata engine and turns its outcome into a message. An exception
 * from the engine becomes an error message and a false result. TfrmClassSelect wires its buttons
 * to these routines, reloads the tree after each one, and stores the chosen reference before
 * accepting.
 */
#include "masterdata/ClassDialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "engine/masterdata/ClassTrees.h"
#include "forms/base/InputDialogs.h"
#include "forms/base/LookupField.h"
#include "masterdata/ClassTreeView.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

// With "12)饮料" the field gets code "12" and the name taken from the reference; text that is no
// reference returns false before the field is touched.
bool showClassReference(LookupField* field, const QString& reference) {
  const std::optional<std::int64_t> id = masterdata::classIdFromReference(reference);
  if (!id) return false;
  field->setValue(QString::number(*id), masterdata::classNameFromReference(reference));
  return true;
}

namespace {

using namespace masterdata;

// The boxes of the class routines: two buttons, the answer not used.
void tell(const QString& text) { ShowYesNo(text, kClassTipTitle); }

// nullopt when the tree's table name is not a known class table; callers then return false without
// a message.
std::optional<ClassTable> tableOf(const ClassTreeView& tree) {
  return classTableFromName(tree.classTable());
}

// A cancelled or blank name returns false silently. True only when addClass yields a value; an
// engine exception is shown with the save-failed prefix.
bool addClassUnder(ClassTreeView& tree, std::int64_t parentId) {
  const auto table = tableOf(tree);
  if (!table) return false;
  const QString name = InputText(kAddClassCaption, kAddClassPrompt).trimmed();
  if (name.isEmpty()) return false;
  try {
    return addClass(tree.dm(), *table, parentId, name).has_value();
  } catch (const std::exception& e) {
    ShowError(kSaveFailedPrefix + errorText(e));
    return false;
  }
}

}  // namespace

bool AddSiblingClass(ClassTreeView& tree) {
  if (!tree.hasSelection()) {
    tell(kSelectClassForSibling);
    return false;
  }
  // siblingParent gives the selected class's parent, so the new class lands beside it; the root
  // has none and is refused with a message.
  const auto parent = siblingParent(tree.classTreeData(), tree.selectedClassId().value_or(0));
  if (!parent) {
    tell(kSelectClassNotRoot);
    return false;
  }
  return addClassUnder(tree, *parent);
}

// There is no root check, so a child may be added under the top class.
bool AddChildClass(ClassTreeView& tree) {
  if (!tree.hasSelection()) {
    tell(kSelectClassForChild);
    return false;
  }
  return addClassUnder(tree, tree.selectedClassId().value_or(0));
}

// The root is refused before any prompt. The prompt starts with the current name, and an Unchanged
// outcome returns false with no message.
bool RenameClass(ClassTreeView& tree) {
  if (!tree.hasSelection()) {
    tell(kSelectClassToRename);
    return false;
  }
  if (tree.rootSelected()) {
    tell(kClassRootNoRename);
    return false;
  }
  const auto table = tableOf(tree);
  if (!table) return false;
  const QString current = tree.selectedClassName();
  const QString name = InputText(kRenameClassCaption, kRenameClassPrompt, current);
  try {
    switch (renameClass(tree.dm(), *table, *tree.selectedClassId(), current, name)) {
      case ClassRenameOutcome::Renamed:
        tell(kClassRenamed);
        return true;
      case ClassRenameOutcome::Refused:
        tell(kClassRootNoRename);
        return false;
      case ClassRenameOutcome::Unchanged:
        return false;
    }
  } catch (const std::exception& e) {
    ShowError(kSaveFailedPrefix + errorText(e));
  }
  // Reached after a caught exception.
  return false;
}

// There is no confirmation here; the dialog asks before calling. Only a refusal, children or use
// by records produce a message, while Deleted returns true silently.
bool DeleteClass(ClassTreeView& tree) {
  if (!tree.hasSelection()) {
    tell(kSelectClassToDelete);
    return false;
  }
  if (tree.rootSelected()) {
    tell(kClassRootNoDelete);
    return false;
  }
  const auto table = tableOf(tree);
  if (!table) return false;
  try {
    switch (deleteClass(tree.dm(), *table, *tree.selectedClassId())) {
      case ClassDeleteOutcome::Deleted:
        return true;
      case ClassDeleteOutcome::Refused:
        tell(kClassRootNoDelete);
        return false;
      case ClassDeleteOutcome::HasChildren:
        tell(kClassHasChildren);
        return false;
      case ClassDeleteOutcome::InUse:
        tell(kClassInUse);
        return false;
    }
  } catch (const std::exception& e) {
    ShowError(kDeleteClassFailedPrefix + errorText(e));
  }
  return false;
}

// ---- TfrmClassSelect ----

TfrmClassSelect::TfrmClassSelect(data::Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmClassSelect"));
  setWindowTitle(QStringLiteral("选择"));
  resize(420, 460);
  auto* outer = new QHBoxLayout(this);
  // The tree starts with no table; prepare() sets it before each showing.
  tree_ = new ClassTreeView(dm, QString(), this);
  // The selected class is drawn in red.
  tree_->tree()->setStyleSheet(
      QStringLiteral("QTreeView::item { height: 22px; } QTreeView::item:selected { color: red; }"));
  FormBehaviour::keepEnter(tree_->tree());
  outer->addWidget(tree_, 1);

  auto* buttons = new QVBoxLayout;
  // The lambda captures the local layout by reference and is only used within the constructor.
  auto make = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(30);
    buttons->addWidget(b);
    return b;
  };
  btnSelect_ = make("btnSelect", QStringLiteral("选择分类"));
  btnSelect_->setStyleSheet(QStringLiteral("color: red;"));
  btnAddSibling_ = make("btnAddSibling", QStringLiteral("新增同级分类"));
  btnAddChild_ = make("btnAddChild", QStringLiteral("新增下级分类"));
  btnRename_ = make("btnRename", QStringLiteral("修改当前分类"));
  btnDelete_ = make("btnDelete", QStringLiteral("删除当前分类"));
  buttons->addStretch(1);
  outer->addLayout(buttons);

  connect(btnSelect_, &QPushButton::clicked, this, &TfrmClassSelect::selectClass);
  connect(btnAddSibling_, &QPushButton::clicked, this, &TfrmClassSelect::addSibling);
  connect(btnAddChild_, &QPushButton::clicked, this, &TfrmClassSelect::addChild);
  connect(btnRename_, &QPushButton::clicked, this, &TfrmClassSelect::renameClass);
  connect(btnDelete_, &QPushButton::clicked, this, &TfrmClassSelect::deleteClass);
  // A double click or Enter on the tree acts as "选择分类" (the root is
  // refused there).
  connect(tree_, &ClassTreeView::nodeActivated, this, &TfrmClassSelect::selectClass);
}

TfrmClassSelect::~TfrmClassSelect() = default;

// chosen_ is cleared so a reused dialog that is cancelled reports no class from an earlier
// showing.
void TfrmClassSelect::prepare(const QString& classTableName) {
  tree_->setClassTable(classTableName);
  chosen_.clear();
  tree_->loadClassTree();
}

int TfrmClassSelect::ShowMe(const QString& classTableName) {
  prepare(classTableName);
  return runModal(*this);
}

// chosen_ is set before accept() so that GetClass() already holds it when the modal run returns.
void TfrmClassSelect::selectClass() {
  if (!tree_->hasSelection()) {
    ShowYesNo(QStringLiteral("还没有选中类别，请点击列表中选中一个类别再点此按钮。"));
    return;
  }
  if (tree_->rootSelected()) {
    ShowYesNo(QStringLiteral("最顶级类别为系统默认，不能选择。"));
    return;
  }
  chosen_ = tree_->selectedClassReference();
  accept();
}

// The tree is reloaded whatever the routine returned, so it always reflects the table.
void TfrmClassSelect::addSibling() {
  AddSiblingClass(*tree_);
  tree_->loadClassTree();
}

void TfrmClassSelect::addChild() {
  AddChildClass(*tree_);
  tree_->loadClassTree();
}

void TfrmClassSelect::renameClass() {
  RenameClass(*tree_);
  tree_->loadClassTree();
}

void TfrmClassSelect::deleteClass() {
  // A cancelled confirmation returns before anything is reloaded.
  if (!AskYesNo(QStringLiteral("是否删除当前选中的类别？"))) return;
  // Only the three class tables have a data table to test.
  if (tree_->dataTable().isEmpty()) return;
  DeleteClass(*tree_);
  tree_->loadClassTree();
}

}  // namespace qm::ui
