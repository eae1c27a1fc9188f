#pragma once
// The list pages of the single-row money documents, one master-data style
// page configured by the kind (finance::MoneyDocKind):
//
//   TfrmYsMoney       "客户预收款管理"  advances received (RS), 审核 / 去审
//   TfrmYfMoney       "供应商预付款管理" advances paid (RF), 审核 / 去审
//   TfrmSZMoney       "日常收支管理"    income and expense (SZ), 审核 / 去审 and
//                                      the filter 全部 / 收入单据 / 支出单据
//   TfrmInitGetMoney  "期初应收款管理"  opening receivables (YS)
//   TfrmInitPayMoney  "期初应付款管理"  opening payables (YF)
//
// Every document of the kind is listed ("刷新" reloads); 新增 and 修改 open
// the kind's dialog (MoneyDocDialog.h); 删除, 审核 and 去审 are engine calls
// (engine/finance/MoneyDocService.h) whose refusals the page shows.

#include "engine/finance/MoneyDocService.h"
#include "forms/base/ListPages.h"

class QGroupBox;

namespace qm::ui {

class TfrmMoneyDocDialog;

class TfrmMoneyDocList : public TfrmBaseBaseInfoNotLeftManager {
  Q_OBJECT
 public:
  TfrmMoneyDocList(const PageEnv& env, finance::MoneyDocKind kind, QWidget* parent = nullptr);

  finance::MoneyDocKind kind() const { return kind_; }

  void AddRecord() override;
  void EditRecord() override;
  void DelRecord() override;
  void RefreshRecord(const data::QueryCondition& AWhere) override;
  // "审核" and "去审" (RS RF SZ).
  void ConfirRecord();
  void CancelRecord();

  QToolButton* btnSh = nullptr;    // 审核
  QToolButton* btnNoSh = nullptr;  // 去审
  // 全部 / 收入单据 / 支出单据 (SZ).
  QGroupBox* gbFilter = nullptr;
  QRadioButton* rbAll = nullptr;
  QRadioButton* rbIncome = nullptr;
  QRadioButton* rbExpense = nullptr;

  // The code of the current row; empty when there is none.
  QString currentCode() const;
  // Puts the current row on the document (tests, and after a change).
  bool selectCode(const QString& billCode);

 signals:
  // The dialog is about to run modally (tests drive it).
  void dialogOpened(QDialog* dialog);

 private:
  bool hasRows() const;
  // The current document's code when it may be changed (deleted); else the
  // page's warning and nullopt.
  std::optional<QString> changeableCode(bool deleting);
  finance::IncomeFilter filter() const;
  std::unique_ptr<TfrmMoneyDocDialog> makeDialog();
  void reloadAt(const QString& billCode);
  void audit(bool on);

  finance::MoneyDocKind kind_;
};

#define QM_MONEY_DOC_PAGE(Name, Kind)                                                 \
  class Name : public TfrmMoneyDocList {                                              \
   public:                                                                            \
    explicit Name(const PageEnv& env, QWidget* parent = nullptr)                      \
        : TfrmMoneyDocList(env, finance::MoneyDocKind::Kind, parent) {}               \
  };
QM_MONEY_DOC_PAGE(TfrmYsMoney, RS)
QM_MONEY_DOC_PAGE(TfrmYfMoney, RF)
QM_MONEY_DOC_PAGE(TfrmSZMoney, SZ)
QM_MONEY_DOC_PAGE(TfrmInitGetMoney, YS)
QM_MONEY_DOC_PAGE(TfrmInitPayMoney, YF)
#undef QM_MONEY_DOC_PAGE

}  // namespace qm::ui
