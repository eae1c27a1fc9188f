// TfrmSXCHBill: fields, grid, loading and showing a bill, the line
// arithmetic on screen and the goods entry.

#include "bills/SXCHBill.h"

#include <QAction>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include "bills/BillLineCells.h"
#include "bills/BillLineGrid.h"
#include "bills/WarehouseBox.h"
#include "engine/bills/BillService.h"
#include "engine/data/Tdm.h"
#include "forms/base/LookupField.h"
#include "masterdata/GroupPage.h"
#include "masterdata/UnitChooser.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

constexpr auto kLayout = bills::LineLayout::Trading;

QLineEdit* numberBox(const QString& name, QWidget* parent, bool readOnly = false) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  e->setReadOnly(readOnly);
  if (!readOnly)
    // Digits and a decimal point only: no sign, the amounts here are never
    // negative.
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*(\\.[0-9]*)?")), e));
  return e;
}

QLineEdit* textBox(const QString& name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

LookupField* lookup(const QString& name, QWidget* parent) {
  auto* f = new LookupField(parent);
  f->setObjectName(name);
  return f;
}

}  // namespace

TfrmSXCHBill::TfrmSXCHBill(data::Tdm& dm, QWidget* parent) : TfrmBaseBillForm(dm, parent) {
  setObjectName(QStringLiteral("frmSXCHBill"));
  setWindowTitle(QStringLiteral("销售送货单"));
  lbTitle->setText(QStringLiteral("销售送货单"));
  buildHeader();
  InitBillGrid();
  connectSignals();
  applyCaptions();
}

TfrmSXCHBill::~TfrmSXCHBill() = default;

void TfrmSXCHBill::buildHeader() {
  QWidget* panel = edtNote->parentWidget() ? edtNote->parentWidget() : this;
  edtCustom = lookup(QStringLiteral("edtCustom"), panel);
  edtAddr = textBox(QStringLiteral("edtAddr"), panel);
  edtPhone = textBox(QStringLiteral("edtPhone"), panel);
  edtMan = textBox(QStringLiteral("edtMan"), panel);
  cbbStock = new WarehouseBox(panel);
  cbbStock->setObjectName(QStringLiteral("cbbStock"));
  edtShType = lookup(QStringLiteral("edtShType"), panel);
  edtMoneyType = lookup(QStringLiteral("edtMoneyType"), panel);
  edtCarNo = lookup(QStringLiteral("edtCarNo"), panel);
  edtDBillCode = textBox(QStringLiteral("edtDBillCode"), panel);
  edtFPCode = textBox(QStringLiteral("edtFPCode"), panel);
  edtWLMoney = numberBox(QStringLiteral("edtWLMoney"), panel);

  addHeaderField(0, 0, QStringLiteral("客户名称"), edtCustom, true, 2);
  addHeaderField(0, 2, QStringLiteral("联系地址"), edtAddr, false, 2);
  addHeaderField(1, 0, QStringLiteral("联  系  人"), edtMan);
  addHeaderField(1, 1, QStringLiteral("联系电话"), edtPhone);
  addHeaderField(1, 2, QStringLiteral("经  手  人"), edtEmp, true);
  addHeaderField(1, 3, QStringLiteral("发货仓库"), cbbStock, true);
  addHeaderField(2, 0, QStringLiteral("送货方式"), edtShType);
  addHeaderField(2, 1, QStringLiteral("结算方式"), edtMoneyType);
  addHeaderField(2, 2, QStringLiteral("送货车号"), edtCarNo);
  addHeaderField(2, 3, QStringLiteral("订单号"), edtDBillCode);
  addHeaderField(3, 0, QStringLiteral("发票号码"), edtFPCode);
  addHeaderField(3, 1, QStringLiteral("运输费用"), edtWLMoney);
  addHeaderField(3, 2, QStringLiteral("摘要说明"), edtNote, false, 2);

  edtJK = numberBox(QStringLiteral("edtJK"), this);
  edtJK->setMaximumWidth(80);
  auto* jkCaption = new QLabel(QStringLiteral("一键打折"), this);
  auto* jkHint = new QLabel(QStringLiteral("（如：0.8即整单商品打8折）"), this);
  jkHint->setObjectName(QStringLiteral("lblJKHint"));
  jkHint->setStyleSheet(QStringLiteral("color: #808080;"));
  addScanWidget(jkCaption);
  addScanWidget(edtJK);
  addScanWidget(jkHint);

  edtSumQty = numberBox(QStringLiteral("edtSumQty"), this, true);
  edtSumMoney = numberBox(QStringLiteral("edtSumMoney"), this, true);
  edtYhMoney = numberBox(QStringLiteral("edtYhMoney"), this);
  edtYsMoney = numberBox(QStringLiteral("edtYsMoney"), this, true);
  for (QLineEdit* e : {edtSumQty, edtSumMoney, edtYhMoney, edtYsMoney}) e->setMaximumWidth(120);
  addTotalField(QStringLiteral("合计数量"), edtSumQty);
  addTotalField(QStringLiteral("合计金额"), edtSumMoney);
  addTotalField(QStringLiteral("优惠金额"), edtYhMoney);
  addTotalField(QStringLiteral("应收金额"), edtYsMoney);
  QFont due = edtYsMoney->font();
  due.setBold(true);
  edtYsMoney->setFont(due);

  // Copying lines from a source bill and the recent prices come with the
  // source-bill windows; printing with the report templates.
  moreMenu()->addSeparator();
  actFromJH = moreMenu()->addAction(QStringLiteral("从采购进货单中选择"));
  actFromRK = moreMenu()->addAction(QStringLiteral("从其它入库单中选择"));
  actFromJH->setEnabled(false);
  actFromRK->setEnabled(false);
  btnPrint->setEnabled(false);
  actPrintBill->setEnabled(false);
}

void TfrmSXCHBill::InitBillGrid() {
  strGrid->setColumnTitles(
      {QStringLiteral("序号"), QStringLiteral("商品编码"), QStringLiteral("商品名称"),
       QStringLiteral("规格型号"), QStringLiteral("单位"), QStringLiteral("条形码"),
       QStringLiteral("品牌"), QStringLiteral("颜色"), QStringLiteral("单价"),
       QStringLiteral("数量"), QStringLiteral("折扣"), QStringLiteral("折后价"),
       QStringLiteral("金额"), QStringLiteral("备注"), QString()});
  // all of them fit the designed width of the form
  const int widths[] = {34, 80, 110, 60, 40, 95, 50, 40, 60, 50, 40, 60, 70, 80, 70};
  for (int c = 0; c < strGrid->columnCount(); ++c) strGrid->setWidth(c, widths[c]);
  strGrid->setWidth(colInPrice, -1);
  strGrid->setEditableColumns({colCode, 8, 9, 10, 11, 12, 13});
  strGrid->setNumericColumns({8, 9, 10, 11, 12});
  strGrid->setEnterMoves({{9, 8}, {8, 10}, {10, 11}, {11, 13}, {13, BillLineGrid::kNextLine}});
  strGrid->setPriceButtonColumn(colPrice);
  strGrid->priceButton()->setEnabled(false);  // the recent prices come later
  strGrid->clearLines();
}

void TfrmSXCHBill::connectSignals() {
  connect(strGrid, &BillLineGrid::cellTyped, this, [this] { recalculate(); });
  connect(strGrid, &BillLineGrid::lineClicked, this, [this] { recalculate(); });
  connect(strGrid, &BillLineGrid::goodsRequested, this, &TfrmSXCHBill::ChooseGoods);
  connect(strGrid, &BillLineGrid::enterPressed, this, [this](int line, int column) {
    recalculate();
    if (column == colCode && FOpt != optView) SearchGoods(line);
  });
  connect(edtJK, &QLineEdit::textEdited, this, [this] { applyWholeBillDiscount(); });
  connect(edtYhMoney, &QLineEdit::textEdited, this, [this] { recalculate(); });
  connect(edtSN, &QLineEdit::returnPressed, this, &TfrmSXCHBill::ScanBarcode);
  connect(edtCustom, &LookupField::chooseRequested, this, &TfrmSXCHBill::ChooseCustomer);
  connect(cbbStock, &WarehouseBox::aboutToDrop, this, [this] { FillCkInfo(cbbStock); });
  connect(edtShType, &LookupField::chooseRequested, this,
          [this] { chooseDictionary(edtShType, 8); });
  connect(edtMoneyType, &LookupField::chooseRequested, this,
          [this] { chooseDictionary(edtMoneyType, 7); });
  connect(edtCarNo, &LookupField::chooseRequested, this, [this] { chooseDictionary(edtCarNo, 9); });
  // Enter in the customer box opens its chooser.
  FormBehaviour::keepEnter(edtCustom->edit());
  edtCustom->edit()->installEventFilter(this);
}

bool TfrmSXCHBill::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtCustom->edit() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ChooseCustomer();
      return true;
    }
  }
  return TfrmBaseBillForm::eventFilter(watched, event);
}

void TfrmSXCHBill::applyCaptions() {
  // Captions the operator gave the columns of the sales list carry over:
  // the header's from the bill table, the grid's from the goods table.
  const std::pair<const char*, QWidget*> header[] = {
      {"BILLCODE", edtCode},       {"MYBILLCODE", edtMyCode},   {"DDATE", dDate},
      {"CUSNAME", edtCustom},      {"CUSADDR", edtAddr},        {"CUSMAN", edtMan},
      {"CUSPHONE", edtPhone},      {"BILLMAN", edtEmp},         {"SHTYPE", edtShType},
      {"MONEYTYPE", edtMoneyType}, {"DBILLCODE", edtDBillCode}, {"CARNO", edtCarNo},
      {"CKNAME", cbbStock},        {"FPCODE", edtFPCode},       {"WLMONEY", edtWLMoney},
      {"BILLNOTE", edtNote},       {"BILLMONEY", edtSumMoney},  {"BILLQTY", edtSumQty},
      {"YHMONEY", edtYhMoney},     {"YSMONEY", edtYsMoney}};
  std::vector<data::CaptionTarget> headerTargets;
  for (const auto& [field, widget] : header)
    if (QLabel* label = captionOf(widget))
      headerTargets.emplace_back(QString::fromLatin1(field),
                                 [label](const QString& title) { label->setText(title); });
  static const char* const columns[] = {nullptr, "SPCODE",   "SPNAME",  "SPKG",    "SPDW",
                                        "SPSN",  "SPPINPAI", "SPCOLOR", "SPPRICE", "SPQTY",
                                        "JK",    "JKPRICE",  "SPMONEY", "SPNOTE"};
  std::vector<data::CaptionTarget> gridTargets;
  for (int c = 1; c < 14; ++c)
    gridTargets.emplace_back(QString::fromLatin1(columns[c]),
                             [this, c](const QString& title) { strGrid->setTitle(c, title); });
  try {
    data::FieldCaptionFilter bill;
    bill.tableName = QStringLiteral("BUSBILL");
    bill.flag = QStringLiteral("SXCH");
    dm_.GetFieldInfo(bill, headerTargets);
    data::FieldCaptionFilter goods;
    goods.tableName = QStringLiteral("ZLSPINFO");
    dm_.GetFieldInfo(goods, gridTargets);
  } catch (...) {
    // captions never stop the bill from opening
  }
}

// ---- the bill on screen ----

bills::Bill TfrmSXCHBill::billFromScreen() const {
  bills::Bill bill;
  bills::BillHeader& h = bill.header;
  h.kind = bills::BillKind::XS;
  h.billCode = edtCode->text().trimmed();
  h.dDate = dDate->date();
  h.myBillCode = edtMyCode->text().trimmed();
  h.cusCode = edtCustom->code().trimmed();
  h.cusName = edtCustom->name().trimmed();
  h.cusAddr = edtAddr->text().trimmed();
  h.cusPhone = edtPhone->text().trimmed();
  h.cusMan = edtMan->text().trimmed();
  h.billMan = edtEmp->name().trimmed();
  h.ckName = cbbStock->warehouse();
  h.shType = edtShType->name().trimmed();
  h.moneyType = edtMoneyType->name().trimmed();
  h.carNo = edtCarNo->name().trimmed();
  h.dBillCode = edtDBillCode->text().trimmed();
  h.fpCode = edtFPCode->text().trimmed();
  h.billNote = edtNote->text().trimmed();
  h.wlMoney = cellNumber(edtWLMoney->text()).value_or(Money());
  h.yhMoney = cellNumber(edtYhMoney->text()).value_or(Money());
  h.billMoney = cellNumber(edtSumMoney->text()).value_or(Money());
  h.billQty = cellNumber(edtSumQty->text()).value_or(Money());
  h.ysMoney = cellNumber(edtYsMoney->text()).value_or(Money());
  bill.lines = readLines(*strGrid, kLayout);
  return bill;
}

void TfrmSXCHBill::showBill(const bills::Bill& bill) {
  const bills::BillHeader& h = bill.header;
  edtCode->setText(h.billCode);
  dDate->setDate(h.dDate.isValid() ? h.dDate : QDate::currentDate());
  edtMyCode->setText(h.myBillCode);
  edtCustom->setValue(h.cusCode, h.cusName);
  edtAddr->setText(h.cusAddr);
  edtPhone->setText(h.cusPhone);
  edtMan->setText(h.cusMan);
  edtEmp->setValue(QString(), h.billMan);
  cbbStock->setWarehouse(h.ckName);
  edtShType->setValue(QString(), h.shType);
  edtMoneyType->setValue(QString(), h.moneyType);
  edtCarNo->setValue(QString(), h.carNo);
  edtDBillCode->setText(h.dBillCode);
  edtFPCode->setText(h.fpCode);
  edtNote->setText(h.billNote);
  edtWLMoney->setText(h.wlMoney.format(formats_.money));
  edtYhMoney->setText(h.yhMoney.format(formats_.money));
  showTotals(h);

  strGrid->clearLines();
  while (static_cast<int>(bill.lines.size()) > strGrid->lineCount()) strGrid->appendLine();
  int line = 0;
  int lastSh = 0;
  for (const bills::BillLine& l : bill.lines) {
    ++line;
    writeLine(*strGrid, line, l, kLayout, formats_);
    strGrid->setCell(line, colSh, QString::number(l.sh));
    lastSh = l.sh;
  }
  for (++line; line <= strGrid->lineCount(); ++line)
    strGrid->setCell(line, colSh, QString::number(++lastSh));
}

void TfrmSXCHBill::showTotals(const bills::BillHeader& h) {
  edtSumQty->setText(h.billQty.format(formats_.count));
  edtSumMoney->setText(h.billMoney.format(formats_.money));
  edtYsMoney->setText(h.ysMoney.format(formats_.money));
}

void TfrmSXCHBill::recalculate() {
  bills::Bill bill;
  bill.header.kind = bills::BillKind::XS;
  bill.header.yhMoney = cellNumber(edtYhMoney->text()).value_or(Money());
  bill.lines = readLines(*strGrid, kLayout);
  const std::vector<bills::BillLine> before = bill.lines;
  const int current = strGrid->currentLine();
  int typedAmountLine = -1;
  if (current > 0 && strGrid->currentColumnIndex() == colMoney &&
      !strGrid->cell(current, colMoney).trimmed().isEmpty())
    typedAmountLine = current - 1;
  // A line past the range of the amounts keeps its cells and is marked;
  // the save refuses it.
  const std::vector<bills::LineCalcFault> faults =
      bills::recalcBillReporting(bill, formats_, typedAmountLine);
  for (size_t i = 0; i < before.size(); ++i)
    writeChangedNumbers(*strGrid, static_cast<int>(i) + 1, before[i], bill.lines[i], kLayout,
                        formats_);
  lineFault_ = markLineFaults(*strGrid, kLayout, faults);
  showTotals(bill.header);
}

void TfrmSXCHBill::applyWholeBillDiscount() {
  const QString factor = edtJK->text().trimmed();
  for (int line = 1; line <= strGrid->lineCount(); ++line)
    if (strGrid->isFilled(line)) strGrid->setCell(line, colJK, factor);
  recalculate();
}

// ---- opening ----

bool TfrmSXCHBill::NewBill() {
  TfrmBaseBillForm::NewBill();
  try {
    dDate->setDate(QDate::currentDate());
    edtMyCode->clear();
    edtCode->setText(dm_.GetBillCode(QStringLiteral("BUSBILL"), QStringLiteral("BillCode"),
                                     QStringLiteral("XS.")));
    edtCustom->clear();
    for (QLineEdit* e : {edtAddr, edtPhone, edtMan, edtDBillCode, edtFPCode, edtNote}) e->clear();
    for (LookupField* f : {edtMoneyType, edtShType, edtCarNo}) f->clear();
    edtEmp->setValue(QString(), dm_.GetDefaultEmp());
    cbbStock->setWarehouse(dm_.GetDefaultCK());
    const QString zero = Money().format(formats_.money);
    for (QLineEdit* e : {edtWLMoney, edtSumMoney, edtYhMoney, edtYsMoney}) e->setText(zero);
    edtSumQty->setText(Money().format(formats_.count));
    strGrid->clearLines();
    return true;
  } catch (...) {
    return false;
  }
}

void TfrmSXCHBill::AddRecord() {
  TfrmBaseBillForm::AddRecord();
  setWindowTitle(QStringLiteral("新建销售送货单"));
  NewBill();
  showForm();
}

std::optional<bills::Bill> TfrmSXCHBill::loadBill(const QString& billCode) {
  try {
    std::optional<bills::Bill> bill =
        bills::LoadBill(dm_.fdCon(), bills::BillKind::XS, billCode.trimmed());
    if (!bill)
      ShowWarning(bills::kMsgBillNotFound);
    else
      showBill(*bill);
    return bill;
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    return std::nullopt;
  }
}

void TfrmSXCHBill::EditRecord(const QString& billCode) {
  TfrmBaseBillForm::EditRecord(billCode);
  setWindowTitle(QStringLiteral("编辑销售送货单"));
  if (!loadBill(billCode)) return;
  showForm();
}

void TfrmSXCHBill::ViewRecord(const QString& billCode) {
  TfrmBaseBillForm::ViewRecord(billCode);
  setWindowTitle(QStringLiteral("查看销售送货单"));
  const std::optional<bills::Bill> bill = loadBill(billCode);
  if (!bill) return;
  showAudited(bill->header.isSh);
  showForm();
}

// ---- choosers and goods entry ----

void TfrmSXCHBill::ChooseCustomer() {
  if (FOpt == optView) return;
  if (std::optional<CustomChoice> c = TfrmSelectCustom::pick(dm_, this)) {
    edtCustom->setValue(c->code, c->name);
    edtAddr->setText(c->address);
    edtPhone->setText(c->phone);
    edtMan->setText(c->contact);
  }
}

void TfrmSXCHBill::chooseDictionary(LookupField* field, int kind) {
  if (FOpt == optView) return;
  TfrmGroup group(dm_, this);
  group.ShowME(kind);
  if (!group.FClassName.trimmed().isEmpty()) field->setValue(QString(), group.FClassName.trimmed());
}

void TfrmSXCHBill::ChooseGoods() {
  if (FOpt == optView) return;
  const QString ck = cbbStock->warehouse();
  if (ck.isEmpty()) {
    ShowInfo(kMsgChooseWarehouse);
    cbbStock->showPopup();
    return;
  }
  if (edtCustom->isEmpty()) {
    ShowInfo(kMsgChooseCustomer);
    edtCustom->edit()->setFocus();
    return;
  }
  TfrmSelectSp chooser(dm_, this);
  chooser.FCKName = ck;
  chooser.ShowSpInfo(QStringLiteral("XS"));
  if (!chooser.FIsSelect) return;
  FillSpToGrid(chooser.selectedGoods(), QStringLiteral("XS"), ck);
  recalculate();
  strGrid->goTo(std::max(1, strGrid->currentLine()), colQty);
}

void TfrmSXCHBill::SearchGoods(int line) {
  const QString text = strGrid->cell(line, colCode).trimmed();
  if (text.isEmpty()) return;
  const QString ck = cbbStock->warehouse();
  if (ck.isEmpty()) {
    ShowInfo(kMsgChooseWarehouse);
    return;
  }
  TfrmSelectSp chooser(dm_, this);
  chooser.FCKName = ck;
  chooser.setSearchText(text);
  chooser.ShowSpInfo(QStringLiteral("XS"));
  if (!chooser.FIsSelect) return;
  const std::vector<ChosenGoods> chosen = chooser.selectedGoods();
  // The typed text is no goods code: with several goods chosen its line is
  // freed for them rather than left half filled.
  if (chosen.size() > 1) strGrid->emptyLine(line);
  strGrid->goTo(line, colCode);
  FillSpToGrid(chosen, QStringLiteral("XS"), ck);
  recalculate();
  strGrid->goTo(line, colQty);
}

void TfrmSXCHBill::ScanBarcode() {
  if (FOpt == optView) return;
  const QString ck = cbbStock->warehouse();
  if (ck.isEmpty()) {
    ShowInfo(kMsgChooseWarehouse);
    return;
  }
  if (edtCustom->isEmpty()) {
    ShowInfo(kMsgChooseCustomer);
    return;
  }
  const QString code = edtSN->text().trimmed();
  if (code.isEmpty()) return;
  FillSpToGrid_SN(code, QStringLiteral("XS"), ck);
  recalculate();
  edtSN->selectAll();
  edtSN->setFocus();
}

void TfrmSXCHBill::PrintBill() {
  // Printing comes with the report templates.
}

}  // namespace qm::ui
