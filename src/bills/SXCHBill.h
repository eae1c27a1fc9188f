#pragma once
// TfrmSXCHBill, the sales delivery bill (销售送货单, kind XS): goods leave a
// warehouse for a customer, with prices, discounts, the amount due and the
// cost of the goods. Header fields, the 15-column line grid, the line
// arithmetic (the engine's recalcBill, so that the screen and the command
// line agree to the last digit), goods entry by chooser, by a code typed in
// column 1 and by barcode scan, and save and audit through the bill
// services.
//
//   TfrmSXCHBill form(dm, listPage);
//   form.AddRecord();            // or EditRecord(code) / ViewRecord(code)

#include <optional>

#include "bills/BaseBillForm.h"
#include "bills/BillLineCells.h"
#include "engine/bills/BillService.h"

class QLabel;

namespace qm::ui {

class WarehouseBox;

inline const QString kMsgChooseWarehouse = QStringLiteral("请选择仓库。");
inline const QString kMsgChooseCustomer = QStringLiteral("请选择客户。");
inline const QString kMsgAuditUnsaved =
    QStringLiteral("单据还没有保存，不能执行审核操作，请录好本张单据信息点保存");

class TfrmSXCHBill : public TfrmBaseBillForm {
  Q_OBJECT
 public:
  // Grid columns.
  enum Column {
    colSh = 0,
    colCode = 1,
    colName = 2,
    colPrice = 8,
    colQty = 9,
    colJK = 10,
    colJKPrice = 11,
    colMoney = 12,
    colNote = 13,
    colInPrice = 14,
  };

  explicit TfrmSXCHBill(data::Tdm& dm, QWidget* parent = nullptr);
  ~TfrmSXCHBill() override;

  void InitBillGrid() override;
  bool AuditBill() override;
  bool SaveNewBill() override;
  bool SaveEditedBill() override;
  void PrintBill() override;
  bool CheckBillInput() override;
  bool NewBill() override;
  void AddRecord() override;
  void EditRecord(const QString& billCode) override;
  void ViewRecord(const QString& billCode) override;

  // The bill as the screen holds it.
  bills::Bill billFromScreen() const;
  // Shows a stored bill (header, lines with their numbers, totals).
  void showBill(const bills::Bill& bill);

  // Line recalculation: after every key in the grid, every click on it,
  // the whole-bill discount, a scan, goods chosen, lines deleted.
  void recalculate();
  // "一键打折": the factor into the discount of every filled line.
  void applyWholeBillDiscount();

  // ---- commands ----
  void ChooseCustomer();
  // The goods button (or a double click in column 1 or 2).
  void ChooseGoods();
  // Enter in column 1 of `line` with text: the chooser searches it.
  void SearchGoods(int line);
  // Enter in the scan field.
  void ScanBarcode();

  // ---- controls ----
  LookupField* edtCustom = nullptr;
  QLineEdit* edtAddr = nullptr;
  QLineEdit* edtPhone = nullptr;
  QLineEdit* edtMan = nullptr;
  WarehouseBox* cbbStock = nullptr;
  LookupField* edtShType = nullptr;
  LookupField* edtMoneyType = nullptr;
  LookupField* edtCarNo = nullptr;
  QLineEdit* edtDBillCode = nullptr;
  QLineEdit* edtFPCode = nullptr;
  QLineEdit* edtWLMoney = nullptr;
  QLineEdit* edtSumMoney = nullptr;
  QLineEdit* edtSumQty = nullptr;
  QLineEdit* edtYhMoney = nullptr;
  QLineEdit* edtYsMoney = nullptr;
  QLineEdit* edtJK = nullptr;
  QAction* actFromJH = nullptr;  // "从采购进货单中选择"
  QAction* actFromRK = nullptr;  // "从其它入库单中选择"

 protected:
  bills::BillKind billKind() const override { return bills::BillKind::XS; }
  void afterLinesChanged() override { recalculate(); }
  QString rightsModule() const override { return QStringLiteral("mmSXCH"); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildHeader();
  void connectSignals();
  void applyCaptions();
  void showTotals(const bills::BillHeader& h);
  // The stored bill shown; nullopt (after a message) when it cannot be.
  std::optional<bills::Bill> loadBill(const QString& billCode);
  void chooseDictionary(LookupField* field, int kind);
  bills::BillContext context() const;
  // The first marked cell of the grid after the last recalculation.
  GridMark lineFault_;
};

}  // namespace qm::ui
