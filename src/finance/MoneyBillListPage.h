#pragma once
// The receipt list TfrmSXSK ("销售收款单管理") and the payment list TfrmJHFK
// ("采购付款单管理"): this period's receipts (payments) with their lines,
// searched by the left panel, and the commands 新建, 修改, 查看, 删除, 审核
// and 去审 over the bill form and the money-bill services. One page
// configured by the kind. Opened by the menu items mmSXSK and mmJHFK.

#include "engine/finance/MoneyBill.h"
#include "forms/base/ListPages.h"

namespace qm::ui {

class TfrmMoneyBillList : public TfrmBaseDataLeftManager {
  Q_OBJECT
 public:
  TfrmMoneyBillList(const PageEnv& env, finance::MoneyBillKind kind, QWidget* parent = nullptr);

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

  finance::MoneyBillKind kind() const { return kind_; }

 private:
  QString currentCode() const;
  bool currentAudited() const;
  // Reloads and puts the current row back on the bill.
  void reloadAt(const QString& billCode);
  QString captionOf(const char* receipt, const char* payment) const;

  finance::MoneyBillKind kind_;
};

class TfrmSXSK : public TfrmMoneyBillList {
  Q_OBJECT
 public:
  explicit TfrmSXSK(const PageEnv& env, QWidget* parent = nullptr)
      : TfrmMoneyBillList(env, finance::MoneyBillKind::SK, parent) {}
};

class TfrmJHFK : public TfrmMoneyBillList {
  Q_OBJECT
 public:
  explicit TfrmJHFK(const PageEnv& env, QWidget* parent = nullptr)
      : TfrmMoneyBillList(env, finance::MoneyBillKind::FK, parent) {}
};

}  // namespace qm::ui
