#pragma once
// TfrmBaseBillForm, the entry form every bill derives from, and the one flow
// of every bill kind: the toolbar (新建, 保存, 审核, 打印, 更多, 关闭), the
// title band with the bill code, the business date, the own reference and
// the audited / not-audited stamps, the header panel, the barcode scan band,
// the line grid (BillLineGrid) with its pop-up menu, the totals band, the
// size file of the window (BillFormInfo.h), and the sequences:
//
//   保存: CheckBillInput (the engine's checks; the first fault is shown and
//         its field focused) → the stock question (iStockTip) → SaveNewBill
//         or SaveEditedBill → the audit (SaveAndSh, or the question) → the
//         print hook (SavedPopPrint)
//   审核: AuditBill, only after a save in this opening
//   新建 / AddRecord / EditRecord / ViewRecord, goods by chooser, typed code
//         and barcode, line arithmetic (the engine's recalcBill)
//
// all driven by the bill kind (BillKindInfo: tables, code prefix, line
// layout, partner rule) and by the header bindings a kind declares. Every
// database action is one engine call over the account-set handle.
//
// A bill kind supplies only its configuration, its header widgets with
// their bindings to the Bill, and what is truly its own:
//
//   TfrmSXCHBill::TfrmSXCHBill(data::Tdm& dm, QWidget* parent)
//       : TfrmBaseBillForm(dm, {bills::BillKind::XS, "frmSXCHBill", "mmSXCH", "SXCH"}, parent) {
//     edtCustom = addPartner(0, 0, "客户名称", "edtCustom", 2);
//     edtAddr = addText(0, 2, "联系地址", "edtAddr", &bills::BillHeader::cusAddr, "CUSADDR", 2);
//     cbbStock = addWarehouse(1, 3, "发货仓库", "cbbStock", &bills::BillHeader::ckName, "CKNAME");
//     ...
//     edtSumMoney = addTotal("合计金额", "edtSumMoney", &bills::BillHeader::billMoney, "BILLMONEY");
//     finishSetup();
//   }
//
// A list page opens a bill form with AddRecord, EditRecord(code) or
// ViewRecord(code); they show the form modally through runModal (tests drive
// it with a ModalDriverGuard) and return when it closes.

#include <QHash>
#include <QString>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "bills/BillLineCells.h"
#include "engine/bills/Bill.h"
#include "engine/bills/BillChecks.h"
#include "engine/bills/BillKinds.h"
#include "engine/data/AccountSetHandle.h"
#include "masterdata/GoodsChooser.h"
#include "ui/FormBase.h"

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
class WarehouseBox;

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
// Goods entry before the header is ready.
inline const QString kMsgChooseWarehouse = QStringLiteral("请选择仓库。");
inline const QString kMsgChooseCustomer = QStringLiteral("请选择客户。");
inline const QString kMsgChooseSupplier = QStringLiteral("请选择供应商。");
inline const QString kMsgChooseReturnCustomer = QStringLiteral("请选择退货客户。");
inline const QString kMsgChooseLineGoods = QStringLiteral("请选择该行的商品信息。");
// The bill to audit was never saved.
inline const QString kMsgAuditUnsaved =
    QStringLiteral("单据还没有保存，不能执行审核操作，请录好本张单据信息点保存");

// What is fixed about a bill form besides its widgets.
struct BillFormConfig {
  bills::BillKind kind;
  QString formName;      // "frmSXCHBill": object name, key of the size file
  QString rightsModule;  // "mmSXCH": the menu item whose control rights apply
  QString captionFlag;   // "SXCH": FLAG of the custom captions of the kind's list
};

class TfrmBaseBillForm : public TfrmBase {
  Q_OBJECT
 public:
  // Creation: ifDel and FIfsave false, New disabled, the business date
  // today, the caption the kind's title, the common header bindings (code,
  // date, own reference, handler, note), the grid signals.
  TfrmBaseBillForm(data::Tdm& dm, const BillFormConfig& config, QWidget* parent = nullptr);
  ~TfrmBaseBillForm() override;

  // ---- state ----
  enum Mode { optNew = 0, optEdit = 1, optView = 2 };
  int FOpt = optNew;
  bool FIfsave = false;  // saved during this opening (auditing needs it)
  bool FisSh = false;    // Audit was available at the last save
  bool ifDel = false;    // "删除选中行" was used: closing an edited bill saves it

  // The kind (a form of another sort built on this base may name its own).
  virtual bills::BillKind billKind() const { return config_.kind; }
  const bills::BillKindInfo& kindInfo() const;
  const BillFormConfig& config() const { return config_; }
  // The bill's name in the captions "新建…", "编辑…", "查看…": the kind's
  // title unless the kind names its own.
  virtual QString captionTitle() const;

  // ---- the operations of the flow (a kind overrides one only for what is
  // truly its own) ----
  // The grid of the kind's line layout: titles, widths, editable and
  // numeric columns, the Enter order.
  virtual void InitBillGrid();
  // The engine's checks of the bill on screen; the first fault's message,
  // then its field (code focused, handler or partner chooser opened,
  // warehouse list dropped down, the line's cell); once the header is
  // complete, blank amounts become 0; then the stock question per short
  // line. False aborts the save (the message is shown).
  virtual bool CheckBillInput();
  // Stores the bill on screen (new: the code the engine gave is shown;
  // both: the totals as stored). "提示：" + the failure, false.
  virtual bool SaveNewBill();
  virtual bool SaveEditedBill();
  // Audits the saved bill (the bill form's audit: ISOVER stays); the stamp
  // shows once the audit is stored, Audit and Save disabled. The warnings
  // kMsgAuditUnsaved / "提示：" + refusal; false.
  virtual bool AuditBill();
  // The print hook, after the Print command and after a save when
  // SavedPopPrint is set: the print dialog of the kind with the stored bill
  // (printing::PrintBillOfForm).
  virtual void PrintBill();
  // A new bill: the not-audited stamp, FOpt := 0, the date today, a fresh
  // code (GetBillCode of the kind's table and prefix), every bound field
  // emptied, the default handler and warehouse, amounts 0, the grid empty.
  virtual bool NewBill();
  // "新建" + title; NewBill; shows the form.
  virtual void AddRecord();
  // "编辑" + title; the stored bill; Save enabled; shows the form.
  virtual void EditRecord(const QString& billCode);
  // "查看" + title; the stored bill and its stamp; the goods button hidden;
  // Save, Audit and New disabled; shows the form.
  virtual void ViewRecord(const QString& billCode);

  // The bill as the screen holds it (the bindings, the lines).
  bills::Bill billFromScreen() const;
  // Shows a stored bill (header, lines with their numbers, totals).
  void showBill(const bills::Bill& bill);

  // Line recalculation (the engine's recalcBill): after every key in the
  // grid, every click on it, a discount amount typed, goods chosen, lines
  // deleted.
  virtual void recalculate();
  // "一键打折" (the kinds with a discount column): the factor into the
  // discount of every filled line.
  void applyWholeBillDiscount();

  // ---- goods entry ----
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
  // The goods button (or a double click in column 1 or 2): warehouse and
  // partner first (kMsgChooseWarehouse, kMsgChooseCustomer / Supplier).
  // Goods entry (these three) needs a warehouse declared (addWarehouse); a
  // form without one has none.
  void ChooseGoods();
  // Enter in column 1 of `line` with text: the chooser searches it.
  void SearchGoods(int line);
  // Enter in the scan field.
  void ScanBarcode();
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
  // The trading-unit chooser into the partner field and its contact fields.
  void ChoosePartner();
  // "..." on the price column (the trading kinds): the recent prices of the
  // current line's goods with this partner; the chosen one becomes the
  // line's unit price. The partner and the goods first.
  void ChooseRecentPrice();
  // "从…中选择": the source bill chooser for bills of `source`; the marked
  // lines replace every line, in marking order from line 1 (kMsgGridFull
  // when they do not fit). Returns the number of lines copied.
  int CopyFromSource(bills::BillKind source);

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
  QLineEdit* edtJK = nullptr;  // "一键打折", when the kind adds it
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
  // The account set for the engine calls of this form.
  data::AccountSetHandle accountSet() const;
  const bills::NumberFormats& formats() const { return formats_; }

 signals:
  // The Print command ran (PrintBill follows).
  void printRequested();

 protected:
  // ---- the header a kind declares (constructor) ----
  using TextMember = QString bills::BillHeader::*;
  using AmountMember = Money bills::BillHeader::*;
  enum class AmountFormat { Money, Count };

  // A text box bound to a header text (`column`: the header table's column,
  // whose custom caption the label takes).
  QLineEdit* addText(int row, int column, const QString& caption, const QString& name,
                     TextMember member, const char* dbColumn, int span = 1);
  // A name chosen from a dictionary (TfrmGroup list `dictionaryList`).
  LookupField* addDictionary(int row, int column, const QString& caption, const QString& name,
                             TextMember member, const char* dbColumn, int dictionaryList);
  // The partner (trading unit): code and name; its chooser fills the bound
  // contact fields (CUSADDR, CUSPHONE, CUSMAN); Enter in it opens the
  // chooser; required when the kind's partner rule says so.
  LookupField* addPartner(int row, int column, const QString& caption, const QString& name,
                          int span = 1);
  // A warehouse list; `fault` is the field the checks name for it. The
  // first warehouse added is where goods come from (the chooser's stock)
  // and takes the default warehouse on a new bill.
  WarehouseBox* addWarehouse(int row, int column, const QString& caption, const QString& name,
                             TextMember member, const char* dbColumn,
                             bills::BillField fault = bills::BillField::Warehouse);
  // An amount typed in the header (freight, discount amount): blank is 0
  // once the header is complete; `recalcOnEdit`: the totals follow typing.
  QLineEdit* addAmount(int row, int column, const QString& caption, const QString& name,
                       AmountMember member, const char* dbColumn, bool recalcOnEdit = false);
  // The same in the totals band.
  QLineEdit* addTotalAmount(const QString& caption, const QString& name, AmountMember member,
                            const char* dbColumn, bool recalcOnEdit = false);
  // A computed total in the totals band (read only, shown after every
  // recalculation and save).
  QLineEdit* addTotal(const QString& caption, const QString& name, AmountMember member,
                      const char* dbColumn, AmountFormat format = AmountFormat::Money);
  // Places a field made by the base (edtEmp, edtNote) or by the kind.
  void addHeaderField(int row, int column, const QString& caption, QWidget* field,
                      bool required = false, int span = 1);
  // "一键打折" with its hint in the scan band.
  void addWholeBillDiscount();
  // The "从…中选择" commands of the kind's sources in the "更多" menu.
  void addSourceCommands();
  void addScanWidget(QWidget* w);
  void addTotalField(const QString& caption, QWidget* field);
  // A field of the kind's own: how it reads into the header, shows the
  // header and empties for a new bill (any may be null).
  void addBinding(QWidget* widget, const char* dbColumn,
                  std::function<void(bills::BillHeader&)> read,
                  std::function<void(const bills::BillHeader&)> show,
                  std::function<void()> clear);
  // What happens after the checks name `field` (besides the message).
  void onFault(bills::BillField field, std::function<void()> action);
  // Once every field is declared: the grid, the custom captions.
  void finishSetup();

  // Recalculates lines and totals after the lines changed (deletion,
  // clearing, goods filled); the base recalculates.
  virtual void afterLinesChanged() { recalculate(); }
  // The menu item whose control rights apply.
  virtual QString rightsModule() const { return config_.rightsModule; }
  // The warehouses goods entry needs are chosen; else the message
  // (kMsgChooseWarehouse) and, with `dropDown`, the list opened. A kind with
  // two warehouses checks both.
  virtual bool warehousesReadyForGoods(bool dropDown);
  // The grid column the cursor goes to after goods are entered and that a
  // repeated scan counts up: the quantity (the counted quantity of a
  // stocktake).
  int entryQtyColumn() const;
  WarehouseBox* goodsWarehouseBox() const { return goodsWarehouse_; }

  // The log entry of each stored line an edited bill's save deleted.
  void logRemovedLines(const QString& billCode, const std::vector<int>& removed);
  // Shows the form (modally unless setShowModal(false)).
  void showForm();
  // The stamps: audited or not.
  void showAudited(bool audited);
  // Shows the computed totals of `h`.
  void showTotals(const bills::BillHeader& h);
  QMenu* moreMenu() const { return pmMore; }

  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

  data::Tdm& dm_;
  bills::NumberFormats formats_;

 private:
  struct Binding {
    QWidget* widget = nullptr;
    QString column;  // of the header table
    std::function<void(bills::BillHeader&)> read;
    std::function<void(const bills::BillHeader&)> show;
    std::function<void()> clear;
    bool total = false;        // a computed total
    bool zeroIfBlank = false;  // a typed amount
  };
  void bind(Binding b) { bindings_.push_back(std::move(b)); }
  void bindCommonFields();
  void buildLayout();
  QWidget* buildToolbar();
  QWidget* buildTitleBand();
  void connectGrid();
  void warehouseActivated(int index);
  void applyCaptions();
  void focusFault(const bills::BillFault& fault);
  // The stored bill shown; nullopt (after a message) when it cannot be.
  std::optional<bills::Bill> loadBill(const QString& billCode);
  QString goodsWarehouse() const;
  // Warehouse and partner for goods entry; false after the message.
  bool readyForGoods(bool askPartner);
  void chooseDictionary(LookupField* field, int list);
  QLineEdit* makeNumberBox(const QString& name, bool readOnly);

  BillFormConfig config_;
  // The first marked cell of the grid after the last recalculation.
  GridMark lineFault_;
  std::vector<Binding> bindings_;
  std::map<bills::BillField, std::function<void()>> faultActions_;
  LookupField* partner_ = nullptr;
  WarehouseBox* goodsWarehouse_ = nullptr;
  QHash<QWidget*, QLabel*> captions_;
  QGridLayout* header_ = nullptr;
  QHBoxLayout* scan_ = nullptr;
  QHBoxLayout* totals_ = nullptr;
  bool showModal_ = true;
  bool shownOnce_ = false;
  bool closing_ = false;
};

}  // namespace qm::ui
