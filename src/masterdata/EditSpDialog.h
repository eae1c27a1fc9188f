#pragma once
// TfrmEditSp: the goods dialog, new and change. Fields in tab order:
// "自动编码", "商品编码" (with "修改编码" in change mode), "商品名称",
// "条形码", "所属类别" (the class dialog), "使用状态", "商品规格",
// "品牌名称", "商品颜色", "计量单位" (each with the dictionary dialog of its
// list), "成本单价", "送货单价", "库存上限", "库存下限", "拼音简码"
// (computed from the name while typing), "备注".
//
// The goods page opens it and reloads its list when it was accepted (a
// record saved or a code changed):
//
//   TfrmEditSp dlg(dm, this);
//   dlg.setCaptionSource(DBGrid);     // labels follow the page's titles
//   if (dlg.AddRecord() == QDialog::Accepted) DBGrid->reload();

#include <QHash>
#include <QString>

#include "forms/base/InputDialogs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qm::ui {

class DataGrid;
class LookupField;

class TfrmEditSp : public TfrmBaseBaseInfoInput {
  Q_OBJECT
 public:
  TfrmEditSp(data::Tdm& dm, QWidget* parent = nullptr);

  // The page grid whose column titles the labels take when the dialog is
  // shown (may be null: the dialog's own captions stay).
  void setCaptionSource(const DataGrid* grid) { captionSource_ = grid; }
  // Applies the titles of the caption source now.
  void applyGridTitles();

  // The code of the last new goods item saved (the automatic code is made
  // at saving).
  const QString& lastSavedCode() const { return lastSavedCode_; }

  QCheckBox* cbxAutoCode = nullptr;   // "自动编码"
  QPushButton* btnModCode = nullptr;  // "修改编码"
  QLineEdit* edtName = nullptr;
  QLineEdit* edtSn = nullptr;
  LookupField* edtClass = nullptr;  // "所属类别": "12)饮料"
  QComboBox* cbbState = nullptr;    // "停用", "启用"
  QLineEdit* edtKg = nullptr;
  QLineEdit* edtPinPai = nullptr;
  QLineEdit* edtColor = nullptr;
  QLineEdit* edtDw = nullptr;
  QLineEdit* edtInPrice = nullptr;   // "成本单价"
  QLineEdit* edtOutPrice = nullptr;  // "送货单价"
  QLineEdit* edtHi = nullptr;
  QLineEdit* edtLow = nullptr;
  QLineEdit* edtIMCode = nullptr;  // "拼音简码", read only
  QLineEdit* edtNote = nullptr;
  // The dictionary buttons beside model/size, brand, colour and unit.
  QToolButton *btnKg = nullptr, *btnPinPai = nullptr, *btnColor = nullptr, *btnDw = nullptr;

  // The label of a field by its column name (SPNAME, …); null if none.
  QLabel* labelOf(const QString& column) const;

 public slots:
  // "修改编码".
  void changeCode();
  // "自动编码" clicked.
  void autoCodeClicked(bool on);
  // The class dialog of "所属类别".
  void chooseClass();

 signals:
  // The dictionary dialog of a field or the class dialog is about to run
  // modally (tests drive it).
  void chooserOpened(QDialog* dialog);

 protected:
  void PrepareNew() override;
  bool LoadRecord(const QString& code) override;
  void CheckInput() override;
  bool SaveNewRecord() override;
  bool SaveChangedRecord() override;
  void fillAutoCode() override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* withDictionary(QLineEdit* edit, QToolButton** button, int list, const char* name);
  QLabel* add(const QString& caption, QWidget* field, const QString& column);
  bool autoCodeTicked() const;

  const DataGrid* captionSource_ = nullptr;
  QHash<QString, QLabel*> labels_;
  QString lastSavedCode_;
};

}  // namespace qm::ui
