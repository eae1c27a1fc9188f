#pragma once
// The warehouse transfer (仓库调货单, TfrmCKDBBill, kind DB) and the
// stocktake (仓库盘点单, TfrmKCPDBill, kind PD): configurations of the bill
// form without a trading partner. The transfer takes goods from the issuing
// warehouse (its stock in the chooser) into the receiving one, with the
// 12-column grid; the stocktake records counted quantities of one
// warehouse against its book quantities (exact differences) and reads the
// file of a stocktaking scanner ("从盘点机中导入", TfrmExportInPD). Their
// postings are the engine's rows of the kinds.

#include "bills/BaseBillForm.h"

namespace qm::ui {

inline const QString kMsgChooseOutWarehouse = QStringLiteral("请选择调出仓库。");
inline const QString kMsgChooseInWarehouse = QStringLiteral("请选择调入仓库。");
inline const QString kMsgChooseCountedWarehouse = QStringLiteral("请选择盘点仓库。");
inline const QString kMsgImportOverwrites =
    QStringLiteral("提示：导入盘点机数据将会覆盖当前表格数据。");

class TfrmCKDBBill : public TfrmBaseBillForm {
  Q_OBJECT
 public:
  explicit TfrmCKDBBill(data::Tdm& dm, QWidget* parent = nullptr);

  WarehouseBox* cbbOutStock = nullptr;  // 调出仓库
  WarehouseBox* cbbInStock = nullptr;   // 调入仓库
  QLineEdit* edtSumMoney = nullptr;
  QLineEdit* edtSumQty = nullptr;

  // Both warehouses stay empty on a new bill.
  bool NewBill() override;
  QString captionTitle() const override { return QStringLiteral("调货单"); }

 protected:
  bool warehousesReadyForGoods(bool dropDown) override;
};

class TfrmKCPDBill : public TfrmBaseBillForm {
  Q_OBJECT
 public:
  explicit TfrmKCPDBill(data::Tdm& dm, QWidget* parent = nullptr);

  WarehouseBox* cbbStock = nullptr;  // 盘点仓库
  QAction* actImport = nullptr;      // "从盘点机中导入"

  // "从盘点机中导入": the warehouse first; the import window; its rows
  // replace the lines (the barcodes found with stock in the warehouse).
  // Returns the number of lines filled.
  int ImportFromScanner();
  QString captionTitle() const override { return QStringLiteral("盘点单"); }
};

}  // namespace qm::ui
