#pragma once
// The class dialog TfrmClassSelect ("选择") and the routines that change a
// class tree: add a class beside or under the selected one, rename it,
// delete it. The list pages open the dialog from "分类操作" to edit their
// classes; edit dialogs and report filters open it to pick a class:
//
//   TfrmClassSelect dialog(dm, this);
//   dialog.ShowMe(QStringLiteral("ZlSpClass"));
//   const QString ref = dialog.GetClass();   // "12)饮料", or empty
//
// The routines work on the selection of a ClassTreeView and ask the
// operator through the message interface; the tree is not reloaded by them
// (the dialog reloads it after each).

#include <QString>

#include "ui/FormBase.h"

class QPushButton;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

class ClassTreeView;
class LookupField;

// Shows a class reference ("12)饮料") in a lookup field as code and name.
// Returns false, leaving the field as it is, for a text that is no
// reference (an empty choice).
bool showClassReference(LookupField* field, const QString& reference);

// The routines on the selection of `tree`. Each returns true when it
// changed the class table.
bool AddSiblingClass(ClassTreeView& tree);
bool AddChildClass(ClassTreeView& tree);
bool RenameClass(ClassTreeView& tree);
// Deletes the selected class when no sub-class and no record of the
// tree's data table refers to it.
bool DeleteClass(ClassTreeView& tree);

class TfrmClassSelect : public TfrmBase {
  Q_OBJECT
 public:
  TfrmClassSelect(data::Tdm& dm, QWidget* parent = nullptr);
  ~TfrmClassSelect() override;

  // Loads the tree of the class table and shows the dialog modally.
  int ShowMe(const QString& classTableName);
  // Loads the tree without showing (tests, and ShowMe itself).
  void prepare(const QString& classTableName);
  // The class reference text of the chosen class; empty when none.
  QString GetClass() const { return chosen_; }

  ClassTreeView* classTree() const { return tree_; }
  QPushButton* btnSelect() const { return btnSelect_; }
  QPushButton* btnAddSibling() const { return btnAddSibling_; }
  QPushButton* btnAddChild() const { return btnAddChild_; }
  QPushButton* btnRename() const { return btnRename_; }
  QPushButton* btnDelete() const { return btnDelete_; }

 public slots:
  void selectClass();  // "选择分类"
  void addSibling();   // "新增同级分类"
  void addChild();     // "新增下级分类"
  void renameClass();  // "修改当前分类"
  void deleteClass();  // "删除当前分类"

 private:
  data::Tdm& dm_;
  ClassTreeView* tree_ = nullptr;
  QString chosen_;
  QPushButton* btnSelect_ = nullptr;
  QPushButton* btnAddSibling_ = nullptr;
  QPushButton* btnAddChild_ = nullptr;
  QPushButton* btnRename_ = nullptr;
  QPushButton* btnDelete_ = nullptr;
};

}  // namespace qm::ui
