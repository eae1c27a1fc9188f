#pragma once
// The sales delivery list TfrmSXCH ("销售送货单管理"): this period's sales
// deliveries with their lines, searched by the left panel, and the commands
// 新建, 修改, 查看, 删除, 审核 and 去审 over the bill form and the bill
// services. Opened by the menu item "销售送货管理" (mmSXCH).

#include "forms/base/ListPages.h"

namespace qm::ui {

// Messages of the list.
inline const QString kMsgNoRecord = QStringLiteral("当前没有记录。");
inline const QString kMsgChooseBillToEdit = QStringLiteral("请选择一张单据后点修改。");
inline const QString kMsgChooseBillToView = QStringLiteral("请选择一张销售送货单后点查看。");
inline const QString kMsgNoSalesBill = QStringLiteral("当前没有销售送货单据。");
inline const QString kMsgAskDeleteBill = QStringLiteral("是否真的要删除当前选中的单据？");

class TfrmSXCH : public TfrmBaseDataLeftManager {
  Q_OBJECT
 public:
  explicit TfrmSXCH(const PageEnv& env, QWidget* parent = nullptr);

  void AddRecord() override;
  void EditRecord() override;
  void DelRecord() override;
  void ViewRecord() override;
  void PrintRecord() override;
  void ConfirRecord() override;
  void CancelRecord() override;
  void FillComboBoxField() override;
  void SearchRecord(const QString& ABeginDate, const QString& AEndDate, const QString& AFieldName,
                    const QString& AFieldValue, bool ALike, TBillState ABs) override;
  void LoadDetail() override;

 private:
  QString currentCode() const;
  // Reloads and puts the current row back on the bill.
  void reloadAt(const QString& billCode);
};

}  // namespace qm::ui
