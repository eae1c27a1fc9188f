#include "masterdata/ClassDialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/Messages.h"
#include "data/Tdm.h"
#include "forms/base/InputDialogs.h"
#include "masterdata/ClassTreeView.h"

namespace qm::ui {

// The class-table calls of the engine. (Stand-in until the engine's class
// tree rules are in: the same statements, with the table from the fixed
// list and every value a parameter.)
namespace classtree {
namespace {

enum class DeleteOutcome { Deleted, HasChildren, InUse };

QString knownTable(const QString& classTable) {
  for (const char* t : {"ZLSPCLASS", "ZLCUSTOMCLASS", "ZLEMPLOYEECLASS"})
    if (classTable.trimmed().compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
      return QLatin1String(t);
  throw std::invalid_argument("not a class table: " + classTable.toStdString());
}

QString errorText(const std::exception& e) {
  if (auto* d = dynamic_cast<const db::DbError*>(&e)) return d->text();
  return QString::fromUtf8(e.what());
}

std::vector<ClassNode> read(data::Tdm& dm, const QString& classTable) {
  const QString t = knownTable(classTable);
  std::vector<ClassNode> out;
  db::inTransaction(dm.fdCon(), [&](db::Transaction& tx) {
    db::Statement st = tx.prepare(QStringLiteral("SELECT ID, PARENTID, CLASSNAME FROM ") + t +
                                  QStringLiteral(" ORDER BY ID"));
    st.execute();
    while (st.next()) {
      ClassNode n;
      n.id = st.integer(0);
      n.parentId = st.isNull(1) ? 0 : st.integer(1);
      n.name = st.text(2).trimmed();
      out.push_back(n);
    }
  });
  return out;
}

void add(data::Tdm& dm, const QString& classTable, qint64 parentId, const QString& name) {
  const QString t = knownTable(classTable);
  db::inTransaction(dm.fdCon(), [&](db::Transaction& tx) {
    tx.exec(
        QStringLiteral("INSERT INTO ") + t + QStringLiteral("(PARENTID, CLASSNAME) VALUES (?, ?)"),
        {static_cast<std::int64_t>(parentId), name});
  });
}

void rename(data::Tdm& dm, const QString& classTable, qint64 id, const QString& name) {
  const QString t = knownTable(classTable);
  db::inTransaction(dm.fdCon(), [&](db::Transaction& tx) {
    tx.exec(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET CLASSNAME=? WHERE ID=?"),
            {name, static_cast<std::int64_t>(id)});
  });
}

DeleteOutcome remove(data::Tdm& dm, const QString& classTable, qint64 id) {
  const QString t = knownTable(classTable);
  const QString data = classDataTable(t);
  return db::inTransaction(dm.fdCon(), [&](db::Transaction& tx) {
    if (!std::holds_alternative<std::monostate>(tx.scalar(
            QStringLiteral("SELECT FIRST 1 ID FROM ") + t + QStringLiteral(" WHERE PARENTID=?"),
            {static_cast<std::int64_t>(id)})))
      return DeleteOutcome::HasChildren;
    if (!std::holds_alternative<std::monostate>(
            tx.scalar(QStringLiteral("SELECT FIRST 1 CLASSID FROM ") + data +
                          QStringLiteral(" WHERE CLASSID=?"),
                      {static_cast<std::int64_t>(id)})))
      return DeleteOutcome::InUse;
    tx.exec(QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE ID=?"),
            {static_cast<std::int64_t>(id)});
    return DeleteOutcome::Deleted;
  });
}

}  // namespace
}  // namespace classtree

QString classDataTable(const QString& classTable) {
  const QString t = classTable.trimmed();
  if (t.compare(QLatin1String("ZlSpClass"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("ZlSpInfo");
  if (t.compare(QLatin1String("ZlCustomClass"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("ZlCustom");
  if (t.compare(QLatin1String("ZlEmployeeClass"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("ZlEmployee");
  return {};
}

std::optional<qint64> classIdOfReference(const QString& reference) {
  const int close = reference.indexOf(QLatin1Char(')'));
  if (close <= 0) return std::nullopt;
  bool ok = false;
  const qint64 id = reference.left(close).trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return id;
}

bool readClassTable(data::Tdm& dm, const QString& classTable, std::vector<ClassNode>* nodes,
                    QString* failure) {
  try {
    *nodes = classtree::read(dm, classTable);
    return true;
  } catch (const std::exception& e) {
    nodes->clear();
    if (failure) *failure = classtree::errorText(e);
    return false;
  }
}

namespace {

// The boxes of the class routines: two buttons, the answer not used.
void tell(const QString& text) { ShowYesNo(text, kTitleInfo); }

bool addClass(ClassTreeView& tree, qint64 parentId) {
  const QString name =
      InputText(QStringLiteral("增加分类"), QStringLiteral("请输入该分类下的不同名称分类："))
          .trimmed();
  if (name.isEmpty()) return false;
  try {
    classtree::add(tree.dm(), tree.classTable(), parentId, name);
    return true;
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("保存失败：") + classtree::errorText(e));
    return false;
  }
}

QTreeWidgetItem* parentClassItem(QTreeWidgetItem* item, QTreeWidgetItem* root) {
  QTreeWidgetItem* p = item ? item->parent() : nullptr;
  return p == root ? nullptr : p;
}

}  // namespace

bool AddSiblingClass(ClassTreeView& tree) {
  if (!tree.hasSelection()) {
    tell(QStringLiteral("请选中一个类别再执行操作。"));
    return false;
  }
  if (tree.rootSelected()) {
    tell(QStringLiteral("当前选中的是根类别。。。请新增该类别的下级分类"));
    return false;
  }
  QTreeWidgetItem* parent = parentClassItem(tree.tree()->currentItem(), tree.rootItem());
  const qint64 parentId = parent ? ClassTreeView::classIdOf(parent).value_or(0) : 0;
  return addClass(tree, parentId);
}

bool AddChildClass(ClassTreeView& tree) {
  if (!tree.hasSelection()) {
    tell(QStringLiteral("请选中一个分类再执行操作。"));
    return false;
  }
  return addClass(tree, tree.selectedClassId().value_or(0));
}

bool RenameClass(ClassTreeView& tree) {
  if (!tree.hasSelection()) {
    tell(QStringLiteral("请选择一个要修改的分类"));
    return false;
  }
  if (tree.rootSelected()) {
    tell(QStringLiteral("顶级分类，不能再修改。。。"));
    return false;
  }
  const QString current = tree.selectedClassName();
  const QString name =
      InputText(QStringLiteral("分类修改"), QStringLiteral("请输入新的分类名称："), current)
          .trimmed();
  if (name.isEmpty() || name == current.trimmed()) return false;
  try {
    classtree::rename(tree.dm(), tree.classTable(), *tree.selectedClassId(), name);
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("保存失败：") + classtree::errorText(e));
    return false;
  }
  tell(QStringLiteral("修改成功"));
  return true;
}

bool DeleteClass(ClassTreeView& tree) {
  if (!tree.hasSelection()) {
    tell(QStringLiteral("请选中一个待删除的分类。"));
    return false;
  }
  if (tree.rootSelected()) {
    tell(QStringLiteral("根类别不能再删除。"));
    return false;
  }
  try {
    switch (classtree::remove(tree.dm(), tree.classTable(), *tree.selectedClassId())) {
      case classtree::DeleteOutcome::HasChildren:
        tell(QStringLiteral("删除失败：该分类下已含有子类，请删除该分类下的子类后再删除该类。"));
        return false;
      case classtree::DeleteOutcome::InUse:
        tell(QStringLiteral("该分类下已有基础资料不能删除。"));
        return false;
      case classtree::DeleteOutcome::Deleted:
        return true;
    }
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("删除失败：") + classtree::errorText(e));
  }
  return false;
}

// ---- TfrmClassSelect ----

TfrmClassSelect::TfrmClassSelect(data::Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmClassSelect"));
  setWindowTitle(QStringLiteral("选择"));
  resize(420, 460);
  auto* outer = new QHBoxLayout(this);
  tree_ = new ClassTreeView(dm, QString(), this);
  // The selected class is drawn in red.
  tree_->tree()->setStyleSheet(
      QStringLiteral("QTreeView::item { height: 22px; } QTreeView::item:selected { color: red; }"));
  FormBehaviour::keepEnter(tree_->tree());
  outer->addWidget(tree_, 1);

  auto* buttons = new QVBoxLayout;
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
  connect(tree_, &ClassTreeView::classActivated, this, &TfrmClassSelect::selectClass);
  connect(tree_->tree(), &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    // The root too: it is refused with its message.
    if (!ClassTreeView::classIdOf(item)) selectClass();
  });
}

TfrmClassSelect::~TfrmClassSelect() = default;

void TfrmClassSelect::prepare(const QString& classTableName) {
  tree_->setClassTable(classTableName);
  chosen_.clear();
  tree_->loadClassTree();
}

int TfrmClassSelect::ShowMe(const QString& classTableName) {
  prepare(classTableName);
  return runModal(*this);
}

void TfrmClassSelect::selectClass() {
  if (!tree_->hasSelection()) {
    tell(QStringLiteral("还没有选中类别，请点击列表中选中一个类别再点此按钮。"));
    return;
  }
  if (tree_->rootSelected()) {
    tell(QStringLiteral("最顶级类别为系统默认，不能选择。"));
    return;
  }
  chosen_ = tree_->selectedClassReference();
  accept();
}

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
  if (!AskYesNo(QStringLiteral("是否删除当前选中的类别？"))) return;
  if (classDataTable(tree_->classTable()).isEmpty()) return;
  DeleteClass(*tree_);
  tree_->loadClassTree();
}

}  // namespace qm::ui
