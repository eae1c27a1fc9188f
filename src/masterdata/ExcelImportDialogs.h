#pragma once
// The three spreadsheet import dialogs: TfrmExcelToSp ("商品资料导入"),
// TfrmExcelToCustom ("往来单位EXCEL文件导入") and TfrmExceltoEmp
// ("职员信息EXCEL文件导入"). One window configured by the engine's
// ImportTargetInfo: open a workbook (.xls or .xlsx), pick a sheet, see its
// rows, map each target column to a sheet column, choose one class and one
// state (and for employees one sex) for all rows, and import them all in
// one transaction (engine/masterdata/MasterImport.h). The list pages open it
// from "导入":
//
//   runImportDialog(dm, masterdata::ImportTarget::Goods, this);   // then reload
//
// Tests drive it without the file dialog: openWorkbook(path), the boxes by
// their component names (mappingBox("SPCODE") is cbbSpCode), setClassReference
// for the class box, then startImport().

#include <QComboBox>
#include <functional>
#include <memory>
#include <optional>

#include "engine/masterdata/MasterImport.h"
#include "ui/FormBase.h"

class QLabel;
class QPushButton;
class QTableView;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

// A drop-down whose text cannot be typed and whose list is made when it
// opens (`beforePopup`); a popup handler that returns false opens no list
// (the class box opens the class dialog instead).
class ChoiceBox : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  std::function<bool()> beforePopup;
  void showPopup() override;
};

class SheetModel;

class TfrmExcelImport : public TfrmBase {
  Q_OBJECT
 public:
  TfrmExcelImport(data::Tdm& dm, masterdata::ImportTarget target, QWidget* parent = nullptr);
  ~TfrmExcelImport() override;

  const masterdata::ImportTargetInfo& info() const { return info_; }

  // "打开要导入的EXCEL文件" after the file was chosen: reads the workbook,
  // lists its sheets and loads the first. A failure shows "错误，" and the
  // text. Returns true when the workbook was read.
  bool openWorkbook(const QString& path);
  // Loads the sheet now named in the sheet box.
  void loadSheet();
  // The mapping box of a target column (SPCODE → cbbSpCode).
  ChoiceBox* mappingBox(const QString& column) const;
  // Puts a class reference ("12)饮料") into the class box as the class
  // dialog would.
  void setClassReference(const QString& reference);
  // The outcome of the last import (tests).
  const std::optional<masterdata::ImportOutcome>& lastOutcome() const { return outcome_; }
  // Rows shown in the grid.
  int shownRows() const;

  QComboBox* cbbSheet = nullptr;
  ChoiceBox* cbbClass = nullptr;
  QComboBox* cbbState = nullptr;
  QComboBox* cbbSex = nullptr;  // employees only
  QTableView* DBGrid = nullptr;
  QPushButton *btnOpen = nullptr, *btnTemplate = nullptr, *btnImport = nullptr,
              *btnExit = nullptr, *btnHelp = nullptr;

 public slots:
  void openFile();      // "打开要导入的EXCEL文件"
  void startImport();   // "开始导入"
  void showHelp();      // "导入帮助"
  void openTemplate();  // "打开导入模板"
  void chooseClass();   // opening the class box

 private:
  void buildUi();
  // Refills the mapping boxes with the sheet's column names, keeping the
  // chosen texts.
  void refillMappingBoxes();
  // The first required choice missing: its warning shown and its box
  // dropped down; false when everything is chosen.
  bool checkChoices();

  data::Tdm& dm_;
  const masterdata::ImportTargetInfo& info_;
  std::unique_ptr<masterdata::Workbook> book_;
  const masterdata::WorkbookSheet* sheet_ = nullptr;
  SheetModel* model_ = nullptr;
  std::vector<std::pair<QString, ChoiceBox*>> boxes_;
  std::optional<masterdata::ImportOutcome> outcome_;
};

class TfrmExcelToSp : public TfrmExcelImport {
  Q_OBJECT
 public:
  explicit TfrmExcelToSp(data::Tdm& dm, QWidget* parent = nullptr);
};

class TfrmExcelToCustom : public TfrmExcelImport {
  Q_OBJECT
 public:
  explicit TfrmExcelToCustom(data::Tdm& dm, QWidget* parent = nullptr);
};

class TfrmExceltoEmp : public TfrmExcelImport {
  Q_OBJECT
 public:
  explicit TfrmExceltoEmp(data::Tdm& dm, QWidget* parent = nullptr);
};

// Creates the dialog of `target`, shows it modally (runModal) and frees it.
// A failure to create it shows "打开窗体失败。" and its text.
void runImportDialog(data::Tdm& dm, masterdata::ImportTarget target, QWidget* parent);

}  // namespace qm::ui
