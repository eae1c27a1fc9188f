#pragma once
// TfrmBaseBillForm, the entry form every bill derives from: the toolbar
// (新建, 保存, 审核, 打印, 更多, 关闭), the title band with the bill code, the
// business date, the own reference and the audited / not-audited stamps, the
// header panel the bill kind fills with its fields, the barcode scan band,
// the line grid (BillLineGrid) with its pop-up menu, the totals band, the
// save and audit sequences with their messages, and the size file of the
// window (BillFormInfo.h).
//
// What is particular to a bill kind comes through the eleven operations
// (InitBillGrid … FillSpToGrid). A list page opens a bill form with
// AddRecord, EditRecord(code) or ViewRecord(code); they show the form
// modally through runModal (tests drive it with a ModalDriverGuard) and
// return when it closes:
//
//   TfrmSXCHBill form(dm, this);
//   form.EditRecord(code);
//
// Every database action of the form is one engine call (src/engine/bills).

#include <QHash>
#include <QString>
#include <exception>
#include <vector>

#include "engine/bills/Bill.h"
#include "engine/bills/BillKinds.h"
#include "ui/FormBase.h"
#include "masterdata/GoodsChooser.h"

class QAction;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

class BillLineGrid;
class LookupField;

// Texts of the save and audit sequences.
inline const QString kMsgSaving = QStringLiteral("正在存入数据，请稍后...");
inline const QString kMsgAuditingAfterSave = QStringLiteral("正在审核数据，请稍后...");
inline const QString kMsgAuditing = QStringLiteral("正在审核数据,请稍后...");
inline const QString kMsgSaveFailed = QStringLiteral("保存失败");
inline const QString kMsgSavedAndAudited = QStringLiteral("单据信息已保存并审核入账成功。");
inline const QString kMsgAuditAfterSaveFailed =
    QStringLiteral("单据审核失败，请关闭该窗口，刷新后重试。");
inline const QString kMsgSavedAsDraft = QStringLiteral("单据已成功存入草稿。");
inline const QString kMsgAskAudit =
    QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？");
inline const QString kMsgAudited = QStringLiteral("单据信息已审核入账成功。");
inline const QString kMsgNotSavedNoAudit = QStringLiteral("单据未保存，不能执行审核过程。");
inline const QString kMsgAuditDone = QStringLiteral("审核成功，本单据已生效！");
inline const QString kMsgAuditFailed = QStringLiteral("审核失败，请关闭窗口重试。");
inline const QString kMsgAskSaveOnClose =
    QStringLiteral("修改状态如更改了单据信息请点【保存】按钮保存信息，点【是】按钮执行保存。");
inline const QString kMsgAskDeleteLine = QStringLiteral("是否要删除选中的信息行？删除后不能恢复。");
inline const QString kMsgAskClearGrid = QStringLiteral("确定要清除表格中的数据吗？");
inline const QString kMsgGridFull =
    QStringLiteral("当前表格不足填充您所选择的商品，部份选择的商品行被载断，请在下一张单中录入。");
inline const QString kMsgBarcodeUnknown =
    QStringLiteral("系统找不到该商品条码，请确认商品资料中是否已录入该条码。");
inline const QString kNewWarehouseItem = QStringLiteral("==新增仓库==");

class TfrmBaseBillForm : public TfrmBase {
  Q_OBJECT
 public:
  // Creation: ifDel and FIfsave false, New disabled, the business date
  // today, InitBillGrid (called by the bill kind's constructor, which
  // knows its columns).
  explicit TfrmBaseBillForm(data::Tdm& dm, QWidget* parent = nullptr);
  ~TfrmBaseBillForm() override;

  // ---- state ----
  enum Mode { optNew = 0, optEdit = 1, optView = 2 };
  int FOpt = optNew;
  bool FIfsave = false;  // saved during this opening (auditing needs it)
  bool FisSh = false;    // Audit was available at the last save
  bool ifDel = false;    // "删除选中行" was used: closing an edited bill saves it

  // ---- the operations of a bill kind ----
  virtual void InitBillGrid() {}
  // Base: the audited stamp shows; true.
  virtual bool AuditBill();
  virtual bool SaveNewBill() { return true; }
  virtual bool SaveEditedBill() { return true; }
  virtual void PrintBill() {}
  // False aborts the save silently (the check showed its own warning).
  virtual bool CheckBillInput() { return true; }
  // Base: the not-audited stamp, FOpt := 0; true.
  virtual bool NewBill();
  // Base: FOpt := 0. The bill kind sets its caption, calls NewBill and
  // shows the form.
  virtual void AddRecord();
  // Base: the not-audited stamp, FOpt := 1, Save enabled.
  virtual void EditRecord(const QString& billCode);
  // Base: FOpt := 2; the goods button disabled and hidden; Save, Audit and
  // New disabled.
  virtual void ViewRecord(const QString& billCode);
  // The goods chosen in the goods chooser into the grid: one goods item
  // replaces the current line, several go into the free lines in order
  // (the warning kMsgGridFull when they run out). Nothing without a
  // warehouse or without goods. Returns the number of lines filled.
  virtual int FillSpToGrid(const std::vector<ChosenGoods>& goods, const QString& billType,
                           const QString& ckName);

  // A scanned barcode into the grid: the goods in use with that barcode;
  // one more of it when a line holds it already, else the first free line.
  // Several goods with the barcode: the chooser shows them. Returns false
  // when nothing changed.
  bool FillSpToGrid_SN(const QString& barcode, const QString& billType, const QString& ckName);
  // The warehouses in use after "==新增仓库==" (the chosen one stays);
  // choosing "==新增仓库==" empties the list and opens the warehouse dialog
  // for a new warehouse, which is chosen once it is saved.
  void FillCkInfo(QComboBox* box);
  void SaveFormInfo();
  void GetFormInfo();
  // Removes line `line` of the grid. In edit mode its stored line goes with
  // the next save of the bill (in the save's transaction), which logs it
  // (logRemovedLines). "删除失败：…" on failure, the grid then unchanged.
  // False when it failed.
  bool DeleteDetailInfo(bills::BillKind kind, const QString& billCode, int line);

  // ---- the commands ----
  void SaveCommand();            // "保存"
  void AuditCommand();           // "审核"
  void NewCommand();             // "新建"
  void PrintCommand();           // "打印", "打印单据"
  void DeleteLineCommand();      // "删除选中行"
  void ClearGridCommand();       // "清除表格数据"
  void CopyGridCommand();        // "复制表格信息"
  void AddLineCommand();         // "增加表格行"
  void ColumnSettingsCommand();  // "表格列设置"
  void ChooseHandler();          // the button of edtEmp

  // Tests show the form without a modal loop.
  void setShowModal(bool modal) { showModal_ = modal; }

  // ---- controls (component names as object names) ----
  QToolButton* btnAdd = nullptr;
  QToolButton* btnSave = nullptr;
  QToolButton* btnSH = nullptr;
  QToolButton* btnPrint = nullptr;
  QToolButton* btnMore = nullptr;
  QToolButton* btnClose = nullptr;
  QLabel* lbTitle = nullptr;
  QLabel* imgYes = nullptr;
  QLabel* imgNo = nullptr;
  QLineEdit* edtCode = nullptr;
  QDateEdit* dDate = nullptr;
  QLineEdit* edtMyCode = nullptr;
  LookupField* edtEmp = nullptr;
  QLineEdit* edtNote = nullptr;
  QLineEdit* edtSN = nullptr;
  BillLineGrid* strGrid = nullptr;
  QMenu* pmGrid = nullptr;
  QAction* actPrintBill = nullptr;
  QAction* actDeleteLine = nullptr;
  QAction* actCopyGrid = nullptr;
  QAction* actAddLine = nullptr;
  QAction* actClearGrid = nullptr;
  QMenu* pmMore = nullptr;
  QAction* actColumnSettings = nullptr;

  // The caption label of a field of the title band, the header or the
  // totals; nullptr for another widget.
  QLabel* captionOf(QWidget* field) const { return captions_.value(field, nullptr); }

  data::Tdm& dm() const { return dm_; }
  const bills::NumberFormats& formats() const { return formats_; }

 signals:
  // The Print command ran (PrintBill follows).
  void printRequested();

 protected:
  // The bill kind: its line table and module.
  virtual bills::BillKind billKind() const = 0;
  // Recalculates lines and totals after the lines changed (deletion,
  // clearing, goods filled).
  virtual void afterLinesChanged() {}
  // The menu item whose control rights apply (mmSXCH).
  virtual QString rightsModule() const { return {}; }

  // The log entry of each stored line an edited bill's save deleted.
  void logRemovedLines(const QString& billCode, const std::vector<int>& removed);
  // Shows the form (modally unless setShowModal(false)).
  void showForm();
  // The stamps: audited or not.
  void showAudited(bool audited);
  // Layout of the header panel: a caption and its field at (row, column
  // pair); `required` captions are red.
  void addHeaderField(int row, int column, const QString& caption, QWidget* field,
                      bool required = false, int span = 1);
  void addScanWidget(QWidget* w);
  void addTotalField(const QString& caption, QWidget* field);
  QMenu* moreMenu() const { return pmMore; }

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

  data::Tdm& dm_;
  bills::NumberFormats formats_;

 private:
  void buildLayout();
  QWidget* buildToolbar();
  QWidget* buildTitleBand();
  void warehouseActivated(int index);

  QHash<QWidget*, QLabel*> captions_;
  QGridLayout* header_ = nullptr;
  QHBoxLayout* scan_ = nullptr;
  QHBoxLayout* totals_ = nullptr;
  bool showModal_ = true;
  bool shownOnce_ = false;
  bool closing_ = false;
};

}  // namespace qm::ui
