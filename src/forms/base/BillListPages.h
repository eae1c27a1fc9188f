#pragma once
// The bill-list pages.
//
// TfrmBaseDataManager: toolbar btnAdd "新建", btnMod "修改", btnDel "删除",
// btnView "查看", btnRefresh "刷新", btnExcel "导出", btnPrint "打印", btnSh
// "审核", btnNoSh "去审", btnSet "更多", btnClose "退出"; the grid DBGridMain
// (odd rows kBillListShade, unaudited rows red); the popup menu "新增单据"
// (Ctrl+A), "修改单据" (Ctrl+M), "删除单据" (Ctrl+D), "查看单据", "刷新单据",
// "导出EXCEL文件", "打印报表", "审核当前单据" (Ctrl+S), "去审当前单据"
// (Ctrl+O), "关闭当前窗口". An item runs when its button is enabled; a
// double click on the main grid runs ViewRecord when btnView is enabled.
//
// TfrmBaseDataLeftManager adds the left search panel "查询信息"
// (SearchPanel), the detail grid DBGridDetail under the main grid and the
// search state FSearchObj. It starts with the current month, every bill,
// "今年" and the current month selected, and loads the list when first
// shown. Every reload runs SearchRecord with FSearchObj under the progress
// window and the busy cursor. When the main grid's current row changes,
// LoadDetail() runs (the page opens its line query on DBGridDetail).
//
// The bill lists of every kind derive from TfrmBillList (bills/BillListPage.h),
// which configures these bases from the kind: search, detail grid and the
// guarded commands. A page of another sort overrides the operations it
// needs (SearchRecord, LoadDetail, ConfirRecord, …).

#include "forms/base/BaseManager.h"
#include "forms/base/SearchPanel.h"
#include "forms/base/SearchTypes.h"

class QAction;
class QMenu;
class QSplitter;
class QTimer;

namespace qm::ui {

class TfrmBaseDataManager : public TfrmBaseManager {
  Q_OBJECT
 public:
  TfrmBaseDataManager(const PageEnv& env, const QString& formName, QWidget* parent = nullptr);

  DataGrid* DBGridMain = nullptr;
  QToolButton *btnAdd, *btnMod, *btnDel, *btnView, *btnRefresh, *btnExcel, *btnPrint, *btnSh,
      *btnNoSh, *btnSet, *btnClose;
  QMenu* popupMenu = nullptr;

  // The virtual operations; none does anything here. Errors thrown by them
  // end in an error box.
  virtual void AddRecord() {}
  virtual void EditRecord() {}
  virtual void DelRecord() {}
  virtual void ViewRecord() {}
  virtual void RefreshRecord() {}
  virtual void PrintRecord() {}
  virtual void ConfirRecord() {}  // audit
  virtual void CancelRecord() {}  // cancel the audit

  // Whether a receipt (CheckSXSKBill) or payment (CheckJHFKBill) line refers
  // to the bill: money booked against it. One engine call each
  // (data::billHasMoneyLines); the code is trimmed.
  bool CheckSXSKBill(const QString& sBillCode);
  bool CheckJHFKBill(const QString& sBillCode);

  QAction* popupAction(const QString& buttonName) const;

 protected:
  // The area under the toolbar: the search panel (left) and the grids.
  QSplitter* bodySplitter() const { return body_; }
  // The right part: DBGridMain, and DBGridDetail on the Left base.
  QSplitter* gridSplitter() const { return grids_; }

 private:
  QSplitter* body_ = nullptr;
  QSplitter* grids_ = nullptr;
  QHash<QString, QAction*> popupActions_;
};

class TfrmBaseDataLeftManager : public TfrmBaseDataManager {
  Q_OBJECT
 public:
  TfrmBaseDataLeftManager(const PageEnv& env, const QString& formName, QWidget* parent = nullptr);
  ~TfrmBaseDataLeftManager() override;

  SearchPanel* pnlSearch = nullptr;
  DataGrid* DBGridDetail = nullptr;
  // The search state (owned by the page).
  TSearchObj FSearchObj;

  // The page adds its entries (addSearchField) to the emptied field box,
  // each time it opens and once on the first show.
  virtual void FillComboBoxField() {}
  // Loads the list for the search; nothing here.
  virtual void SearchRecord(const QString& ABeginDate, const QString& AEndDate,
                            const QString& AFieldName, const QString& AFieldValue, bool ALike,
                            TBillState ABs) {
    Q_UNUSED(ABeginDate);
    Q_UNUSED(AEndDate);
    Q_UNUSED(AFieldName);
    Q_UNUSED(AFieldValue);
    Q_UNUSED(ALike);
    Q_UNUSED(ABs);
  }
  // Loads the lines of the main grid's current bill into DBGridDetail;
  // nothing here. Runs when the current row changes and after each reload.
  virtual void LoadDetail() {}

  // The reload: progress window and busy cursor, SearchRecord with the six
  // values of FSearchObj, then LoadDetail(); the window and the cursor go
  // whatever happens; a failure shows an error box. Returns success.
  bool reload();
  // btnRefresh: the reload with the present search state.
  void RefreshRecord() override { reload(); }

  void addSearchField(const TFieldObj& field);
  // "已结算单据" and "未结算单据" in the option group.
  void addSettledOptions();
  SettledFilter settledFilter() const;

  // The panel's commands, as the operator gives them.
  void chooseYear(const QString& entry);
  void chooseMonth(const QString& entry);
  void chooseBillState(TBillState state);
  // "查询(&S)": pickers into FBeginDate/FEndDate, the chosen field's
  // FEnName into FFieldName (the previous one stays when none is chosen),
  // the trimmed text into FFieldValue, FLike = not exact; reload.
  void runSearch();

 protected:
  void loadFirst() override;  // the first reload
  void pageShown() override;  // also the detail grid's captions
  // The detail grid's custom captions (applied on the first show).
  void setDetailFieldInfoFilter(const data::FieldCaptionFilter& filter) { detailInfo_ = filter; }

 private:
  void takePeriodFromPickers();
  data::FieldCaptionFilter detailInfo_;
  QTimer* detailTimer_ = nullptr;
};

class TfrmBaseDataNotLeftManager : public TfrmBaseDataManager {
  Q_OBJECT
 public:
  using TfrmBaseDataManager::TfrmBaseDataManager;

 protected:
  void loadFirst() override { RefreshRecord(); }
};

}  // namespace qm::ui
