#pragma once
// TfrmGroup: the dictionary dialog. Shows the entries of one list of
// ZLTYPE (colours, brands, models/sizes, units, settlement methods, …)
// with the buttons "选择(&S)", "新增(&A)", "修改(&M)", "删除(&D)" and
// "关闭(&C)". The main menu opens it with the menu item's list number; the
// goods dialog and the bills open it as a chooser:
//
//   TfrmGroup group(dm, this);
//   group.ShowME(masterdata::dictionary::kColour);
//   if (!group.FClassName.isEmpty()) edtColor->setText(group.FClassName);

#include <QString>
#include <cstdint>
#include <vector>

#include "ui/FormBase.h"

class QPushButton;
class QTableWidget;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

class TfrmGroup : public TfrmBase {
  Q_OBJECT
 public:
  TfrmGroup(data::Tdm& dm, QWidget* parent = nullptr);

  // The chosen entry's text (trimmed); empty when nothing was chosen.
  QString FClassName;

  // Caption of the list, its entries, then the dialog modally.
  int ShowME(int TableType);
  // The same without showing (tests).
  void prepare(int TableType);
  int tableType() const { return type_; }

  QTableWidget* grid() const { return grid_; }
  QPushButton* btnSelect() const { return btnSelect_; }
  QPushButton* btnAdd() const { return btnAdd_; }
  QPushButton* btnMod() const { return btnMod_; }
  QPushButton* btnDel() const { return btnDel_; }
  QPushButton* btnClose() const { return btnClose_; }
  // The texts listed, in order.
  QStringList entries() const;
  void setCurrentEntry(int row);

 public slots:
  void reload();
  void selectEntry();  // "选择(&S)", double click
  void addEntry();     // "新增(&A)"
  void editEntry();    // "修改(&M)"
  void deleteEntry();  // "删除(&D)"

 signals:
  // The entry dialog is about to run modally (tests drive it).
  void editDialogOpened(QDialog* dialog);

 private:
  struct Entry {
    std::int64_t id;
    QString text;
  };
  int currentRow() const;

  data::Tdm& dm_;
  int type_ = 0;
  bool loaded_ = false;
  std::vector<Entry> entries_;
  QTableWidget* grid_ = nullptr;
  QPushButton* btnSelect_ = nullptr;
  QPushButton* btnAdd_ = nullptr;
  QPushButton* btnMod_ = nullptr;
  QPushButton* btnDel_ = nullptr;
  QPushButton* btnClose_ = nullptr;
};

}  // namespace qm::ui
