#pragma once
// TfrmExportInPD, "盘点机数据导入": the text file of a stocktaking scanner
// into a two-column grid (条形码, 数量; 1,000 rows), then "生成盘点" hands the
// rows to the stocktake (TfrmKCPDBill::ImportFromScanner). The file is read
// by the engine (bills::parseScannerFile: UTF-8 or GB18030, the chosen
// separator, every line that cannot be read reported with its number).

#include <vector>

#include "engine/bills/ScannerImport.h"
#include "ui/FormBase.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace qm::ui {

inline const QString kMsgChooseSeparator = QStringLiteral("请选择条码与数量之间的分隔符");
inline const QString kMsgImportScannerFile = QStringLiteral("请导入盘点机的TXT文件数据。");

class TfrmExportInPD : public TfrmBase {
  Q_OBJECT
 public:
  static constexpr int kRows = 1000;
  explicit TfrmExportInPD(QWidget* parent = nullptr);

  bool iFlag = false;  // "生成盘点" confirmed the rows

  void ShowMe();  // modal
  // "导入TXT文件": the separator first, then the file (the file dialog).
  void ImportFile();
  // Reads `path` into the next empty rows; false after a message.
  bool importPath(const QString& path);
  void ClearGrid();  // "清空表格"
  void Generate();   // "生成盘点"
  // One entry per row up to the last with a barcode (blank barcodes kept
  // as blank entries, so that row r stays line r).
  std::vector<bills::CountedBarcode> countedRows() const;
  int rowCount() const;  // "共计行数"

  QComboBox* cbbSeparator = nullptr;
  QLabel* lblCount = nullptr;
  QPushButton* btnImport = nullptr;
  QPushButton* btnGenerate = nullptr;
  QPushButton* btnClear = nullptr;
  QTableWidget* gdData = nullptr;

 private:
  int count_ = 0;
};

}  // namespace qm::ui
