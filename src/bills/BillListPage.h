#pragma once
// TfrmBillList, the list page of a bill kind: the period's bills with their
// lines, searched by the left panel (the engine builds the condition from
// the search state, every value bound), and the commands every bill list
// shares, the same for every kind:
//
//   新建  the kind's bill form, AddRecord; the list reloads on the new bill
//   修改  refused for an audited bill (kMsgEditAudited); EditRecord
//   查看  ViewRecord
//   删除  refused for an audited bill; asks; one engine call
//   审核 / 去审  one engine call each (the engine refuses what must be
//         refused: already audited, a receipt referring to the bill, …)
//
// What a list shows and says — caption, named query, columns, search
// fields, custom captions, texts — is the kind's row of the engine's list
// definitions (engine/bills/BillLists.h); a concrete list only names its
// kind and its bill form:
//
//   TfrmSXCH::TfrmSXCH(const PageEnv& env, QWidget* parent)
//       : TfrmBillList(env, bills::billListDef(bills::BillKind::XS),
//                      makeBillForm<TfrmSXCHBill>, parent) {}

#include <functional>
#include <memory>

#include "engine/bills/BillLists.h"
#include "engine/data/AccountSetHandle.h"
#include "forms/base/ListPages.h"

namespace qm::ui {

class TfrmBaseBillForm;

// Makes the kind's bill form, parented to the list page.
using BillFormFactory = std::function<std::unique_ptr<TfrmBaseBillForm>(data::Tdm&, QWidget*)>;

// The bill form of class F as a BillFormFactory.
template <class F>
std::unique_ptr<TfrmBaseBillForm> makeBillForm(data::Tdm& dm, QWidget* parent) {
  return std::make_unique<F>(dm, parent);
}

class TfrmBillList : public TfrmBaseDataLeftManager {
  Q_OBJECT
 public:
  // Without a form (the kind's form is not built yet) 新建, 修改 and 查看
  // stay disabled.
  TfrmBillList(const PageEnv& env, const bills::BillListDef& def, BillFormFactory makeForm,
               QWidget* parent = nullptr);

  void AddRecord() override;
  void EditRecord() override;
  void DelRecord() override;
  void ViewRecord() override;
  void PrintRecord() override;
  // 刷新: back to the current month, no field, every bill; then the reload.
  void RefreshRecord() override;
  void ConfirRecord() override;
  void CancelRecord() override;
  void FillComboBoxField() override;
  void SearchRecord(const QString& ABeginDate, const QString& AEndDate, const QString& AFieldName,
                    const QString& AFieldValue, bool ALike, TBillState ABs) override;
  void LoadDetail() override;

  bills::BillKind billKind() const { return def_.kind; }
  const bills::BillListDef& definition() const { return def_; }

 protected:
  QString currentCode() const;
  // Reloads and puts the current row back on the bill.
  void reloadAt(const QString& billCode);
  data::AccountSetHandle accountSet() const;
  // Makes the kind's form and runs `open` on it; a failure shows "打开窗体失败。"
  // and the reason. False when it failed.
  bool openForm(const std::function<void(TfrmBaseBillForm&)>& open);

 private:
  bills::BillListDef def_;
  BillFormFactory makeForm_;
};

}  // namespace qm::ui
