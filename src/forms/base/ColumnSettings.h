#pragma once
// The two "表格列设置" dialogs.
//
// TfrmSetCol: the columns of a list page's grid (visibility, and captions
// stored in SYSFIELDINFO under the page's table and flag). The page calls
//     TfrmSetCol dlg(dm, this);
//     dlg.ShowMe(DBGrid, "ZLBANK", true, "frmZlBank");
// The table name is the key under which the page applies stored captions
// (GetFieldInfo with FTABLENAME='ZLBANK'); columns are known by the field
// name of the model's header (kFieldNameRole). Visibility takes effect at
// once; captions show the next time the page opens.
//
// TfrmstrGridColSet: the line grid of the bill entry form (a QTableWidget
// whose column titles are its horizontal header items; column 0 holds line
// numbers and is never listed). Only hides and shows columns: a hidden
// column has width 0 (hidden section); a re-shown one gets width 70.
//     TfrmstrGridColSet dlg(this);
//     dlg.ShowME(strGrid);
//
// Both show modally through runModal (InputDialogs.h).

#include <QString>

#include "ui/FormBase.h"

class QPushButton;
class QTableView;
class QTableWidget;
class QTreeWidget;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

// The bill kind under which a page's captions are stored: frmsxch → "SXCH",
// frmsxth, frmckjh, frmckth, frmsprk, frmspck likewise, frmzlbank →
// "ZLBANK"; any other form name → "" (compared in lower case).
QString ColumnCaptionFlag(const QString& formName);
// The money pages whose captions are never renamed (frminitgetmoney,
// frminitpaymoney, frmysmoney, frmyfmoney, frmsxsk, frmjhfk, frmszmoney,
// frmbankdetail).
bool IsCaptionLockedPage(const QString& formName);

class TfrmSetCol : public TfrmBase {
  Q_OBJECT
 public:
  TfrmSetCol(data::Tdm& dm, QWidget* parent = nullptr);

  // Lists the grid's columns in grid order (hidden ones unchecked), shows
  // "更改名称" when `isEdit` and the form is not a money page, and shows the
  // dialog modally. Nothing without a grid.
  void ShowMe(QTableView* grid, const QString& tableName, bool isEdit, const QString& formName);
  // The same without showing (tests).
  void prepare(QTableView* grid, const QString& tableName, bool isEdit, const QString& formName);

  const QString& FFlag() const { return flag_; }
  bool FisEdit() const { return isEdit_; }
  // Whether "更改名称" is offered (and captions are stored on saving).
  bool renameOffered() const { return renameOffered_; }

  // Columns: 0 "是否显示" (check box), 1 "列名" (caption), 2 "系统字段"
  // (field name, zero width).
  QTreeWidget* lView;
  QPushButton* btnSave;    // "保存设置(&S)"
  QPushButton* btnClose;   // "关闭(&C)"
  QPushButton* btnRename;  // "更改名称"
  QPushButton* btnAll;     // "全选"
  QPushButton* btnNone;    // "全不选"

 public slots:
  // "更改名称" on the selected item: input box "更改名称" / "请输入列名：".
  void renameSelected();
  void checkAll(bool checked);
  // "保存设置(&S)": asks "确定要设置当前的列参数吗？", sets visibility,
  // stores the captions (when renaming is offered) in one transaction and
  // in the data module's copy, "设置成功,下次进入该窗口后生效。", closes.
  void saveSettings();

 private:
  data::Tdm& dm_;
  QTableView* grid_ = nullptr;
  QString table_;
  QString flag_;
  bool isEdit_ = false;
  bool renameOffered_ = false;
};

class TfrmstrGridColSet : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmstrGridColSet(QWidget* parent = nullptr);

  // Lists columns 1.. whose trimmed title is not empty (checked = shown)
  // and shows the dialog modally. Nothing without a grid.
  void ShowME(QTableWidget* strGrid);
  void prepare(QTableWidget* strGrid);

  // Columns: 0 "是否显示" (check box), 1 "列名".
  QTreeWidget* lView;
  QPushButton* btnSave;   // "保存设置"
  QPushButton* btnClose;  // "关闭"

 public slots:
  // Asks "确定要设置当前表格列参数吗？"; unchecked columns are hidden,
  // re-shown ones get width 70; "设置成功。"; closes.
  void saveSettings();

 private:
  QTableWidget* grid_ = nullptr;
};

}  // namespace qm::ui
