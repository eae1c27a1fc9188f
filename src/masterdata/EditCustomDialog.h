#pragma once
// The trading-unit dialog `TfrmEditCustom` (form name frmEditCustom): new
// units with automatic "K" codes ("自动编码"), changes, and the code change
// "修改编码", which renames the unit in every bill and money document
// together with the unit itself. The rules are the engine's
// (masterdata/TradingUnits.h); the dialog asks and shows.
//
//   TfrmEditCustom dlg(dm, this, DBGrid);   // the page's grid: its titles
//   dlg.AddRecord();                        // or EditRecord(code)

#include <QString>

#include "forms/base/InputDialogs.h"
#include "engine/masterdata/TradingUnits.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::ui {

class DataGrid;
class LookupField;

class TfrmEditCustom : public TfrmBaseBaseInfoInput {
  Q_OBJECT
 public:
  // `pageGrid`: the list page's grid when the page opened the dialog (the
  // labels then follow its column titles); null from a chooser or a bill.
  explicit TfrmEditCustom(data::Tdm& dm, QWidget* parent = nullptr,
                          const DataGrid* pageGrid = nullptr);
  ~TfrmEditCustom() override;

  QPushButton* btnModCode;  // "修改编码" (change mode only)
  QCheckBox* cbxAutoCode;   // "自动编码"
  QLineEdit* edtName;
  QLineEdit* edtIMCode;   // "拼音", read-only
  QComboBox* cbbState;    // "使用状态": "启用", "停用"
  LookupField* edtClass;  // "所属类别"
  QLineEdit *edtMan, *edtPhone, *edtFax, *edtEmail, *edtAddr, *edtUrl, *edtBank, *edtAccNo,
      *edtTaxNo, *edtNote;

  // The code of the last unit saved or renamed (the page goes to it).
  const QString& lastCode() const { return lastCode_; }
  // The unit as the inputs describe it.
  masterdata::TradingUnit unitFromInputs() const;

 public slots:
  // "修改编码": asks for the new code and renames the unit everywhere.
  void changeCode();
  // The class dialog on ZlCustomClass from the class field's button.
  void chooseClass();

 protected:
  void PrepareNew() override;
  bool LoadRecord(const QString& code) override;
  void CheckInput() override;
  bool SaveNewRecord() override;
  bool SaveChangedRecord() override;
  void fillAutoCode() override;

 private:
  void autoCodeClicked(bool ticked);
  QWidget* fieldOf(const QString& column) const;

  QString oldCode_;
  QString lastCode_;
};

}  // namespace qm::ui
