#pragma once
// The warehouse dialog `TfrmEditCkInfo` (form name frmEditCkInfo): new
// warehouses and changes, the keeper picked with the employee chooser, the
// default warehouse of new bills ("设为默认仓库", the DefaultCK setting) and
// the rename "修改名称", which renames the warehouse in every bill, transfer
// and stock row together with the warehouse itself. The rules are the
// engine's (masterdata/Warehouses.h). Bills add a warehouse with AddRecord.
//
//   TfrmEditCkInfo dlg(dm, this, DBGrid);
//   dlg.AddRecord();                        // or EditRecord(name)

#include <QString>

#include "forms/base/InputDialogs.h"
#include "engine/masterdata/Warehouses.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qm::ui {

class DataGrid;
class LookupField;

class TfrmEditCkInfo : public TfrmBaseBaseInfoInput {
  Q_OBJECT
 public:
  explicit TfrmEditCkInfo(data::Tdm& dm, QWidget* parent = nullptr,
                          const DataGrid* pageGrid = nullptr);
  ~TfrmEditCkInfo() override;

  // edtCode is the name box "仓库名称".
  QPushButton* btnModName;  // "修改名称" (change mode only)
  QCheckBox* cbxDefault;    // "设为默认仓库"
  QLineEdit* edtAddr;       // "所在位置"
  LookupField* edtMan;      // "仓管员": the employee chooser's EmpName
  QLineEdit* edtPhone;      // "联系电话"
  QLineEdit* edtNote;       // "备注说明"
  QComboBox* cbbState;      // "使用状态": "启用", "停用"

  // The name of the last warehouse saved or renamed.
  const QString& lastName() const { return lastName_; }
  masterdata::Warehouse warehouseFromInputs() const;

 public slots:
  // "修改名称": asks for the new name and renames the warehouse everywhere.
  void changeName();
  // The employee chooser from the keeper's button.
  void chooseKeeper();

 protected:
  bool LoadRecord(const QString& name) override;
  void CheckInput() override;
  bool SaveNewRecord() override;
  bool SaveChangedRecord() override;

 private:
  void applyDefaultWarehouse(const QString& name);
  QWidget* fieldOf(const QString& column) const;

  QString oldName_;
  QString lastName_;
};

}  // namespace qm::ui
