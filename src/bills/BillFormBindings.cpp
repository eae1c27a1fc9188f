// TfrmBaseBillForm: the header a bill kind declares (widgets bound to the
// Bill's header), the mapping between the screen and the Bill, the line
// grid of each layout, the line arithmetic on screen and the custom
// captions.

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include "bills/BaseBillForm.h"
#include "engine/bills/SourceBills.h"
#include "bills/BillLineCells.h"
#include "bills/BillLineGrid.h"
#include "bills/WarehouseBox.h"
#include "engine/data/Tdm.h"
#include "forms/base/LookupField.h"
#include "masterdata/GroupPage.h"
#include "masterdata/UnitChooser.h"

namespace qm::ui {

using bills::BillHeader;

namespace {

// Field names of the goods table whose captions go to grid columns 1 to 7, in this order;
// applyCaptions pairs entry i with column i + 1.
const char* const kGoodsColumns[] = {"SPCODE", "SPNAME",   "SPKG",   "SPDW",
                                     "SPSN",   "SPPINPAI", "SPCOLOR"};

}  // namespace

// ---- declaring the header ----

void TfrmBaseBillForm::bindCommonFields() {
  // Each binding is widget, column name, read, show and clear, in that order. The bill code, date
  // and own code pass nullptr as clear, so the clear loop of NewBill skips them and NewBill fills
  // those three itself.
  bind({edtCode, QStringLiteral("BILLCODE"),
        [this](BillHeader& h) { h.billCode = edtCode->text().trimmed(); },
        [this](const BillHeader& h) { edtCode->setText(h.billCode); }, nullptr});
  bind({dDate, QStringLiteral("DDATE"), [this](BillHeader& h) { h.dDate = dDate->date(); },
        [this](const BillHeader& h) {
          // A stored bill without a valid date shows today's date rather than a blank one.
          dDate->setDate(h.dDate.isValid() ? h.dDate : QDate::currentDate());
        },
        nullptr});
  bind({edtMyCode, QStringLiteral("MYBILLCODE"),
        [this](BillHeader& h) { h.myBillCode = edtMyCode->text().trimmed(); },
        [this](const BillHeader& h) { edtMyCode->setText(h.myBillCode); }, nullptr});
  bind({edtEmp, QStringLiteral("BILLMAN"),
        [this](BillHeader& h) { h.billMan = edtEmp->name().trimmed(); },
        [this](const BillHeader& h) { edtEmp->setValue(QString(), h.billMan); },
        [this] { edtEmp->clear(); }});
  bind({edtNote, QStringLiteral("BILLNOTE"),
        [this](BillHeader& h) { h.billNote = edtNote->text().trimmed(); },
        [this](const BillHeader& h) { edtNote->setText(h.billNote); },
        [this] { edtNote->clear(); }});
}

// The text box is added at the given row and column, never marked required, and its binding copies
// the trimmed text into the BillHeader member that member points to.
QLineEdit* TfrmBaseBillForm::addText(int row, int column, const QString& caption,
                                     const QString& name, TextMember member, const char* dbColumn,
                                     int span) {
  auto* e = new QLineEdit(this);
  e->setObjectName(name);
  addHeaderField(row, column, caption, e, false, span);
  bind({e, QString::fromLatin1(dbColumn),
        [e, member](BillHeader& h) { h.*member = e->text().trimmed(); },
        [e, member](const BillHeader& h) { e->setText(h.*member); }, [e] { e->clear(); }});
  return e;
}

// The value stored is the name part of the lookup; the code part is shown empty. The list number
// chooses which dictionary chooseDictionary opens.
LookupField* TfrmBaseBillForm::addDictionary(int row, int column, const QString& caption,
                                             const QString& name, TextMember member,
                                             const char* dbColumn, int dictionaryList) {
  auto* f = new LookupField(this);
  f->setObjectName(name);
  addHeaderField(row, column, caption, f);
  bind({f, QString::fromLatin1(dbColumn),
        [f, member](BillHeader& h) { h.*member = f->name().trimmed(); },
        [f, member](const BillHeader& h) { f->setValue(QString(), h.*member); },
        [f] { f->clear(); }});
  connect(f, &LookupField::chooseRequested, this,
          [this, f, dictionaryList] { chooseDictionary(f, dictionaryList); });
  return f;
}

// The partner box is marked required only when the kind's partner rule is Customer or Supplier.
// Any other rule leaves it optional.
LookupField* TfrmBaseBillForm::addPartner(int row, int column, const QString& caption,
                                          const QString& name, int span) {
  auto* f = new LookupField(this);
  f->setObjectName(name);
  const bills::PartnerRule rule = kindInfo().partner;
  const bool required =
      rule == bills::PartnerRule::Customer || rule == bills::PartnerRule::Supplier;
  addHeaderField(row, column, caption, f, required, span);
  // One binding fills both cusCode and cusName, under the single column CUSNAME.
  bind({f, QStringLiteral("CUSNAME"),
        [f](BillHeader& h) {
          h.cusCode = f->code().trimmed();
          h.cusName = f->name().trimmed();
        },
        [f](const BillHeader& h) { f->setValue(h.cusCode, h.cusName); }, [f] { f->clear(); }});
  // partner_ is what eventFilter and ChoosePartner test; a kind without a partner box leaves it
  // null, so both do nothing.
  partner_ = f;
  connect(f, &LookupField::chooseRequested, this, &TfrmBaseBillForm::ChoosePartner);
  // When the save check reports the partner field, focusFault opens the customer chooser.
  onFault(bills::BillField::Partner, [this] { ChoosePartner(); });
  // Enter in the partner box opens its chooser.
  FormBehaviour::keepEnter(f->edit());
  // The form filters the edit's keys so that eventFilter can take Return and Enter.
  f->edit()->installEventFilter(this);
  return f;
}

WarehouseBox* TfrmBaseBillForm::addWarehouse(int row, int column, const QString& caption,
                                             const QString& name, TextMember member,
                                             const char* dbColumn, bills::BillField fault) {
  // Warehouse boxes are always added as required fields.
  auto* box = new WarehouseBox(this);
  box->setObjectName(name);
  addHeaderField(row, column, caption, box, true);
  bind({box, QString::fromLatin1(dbColumn),
        [box, member](BillHeader& h) { h.*member = box->warehouse(); },
        [box, member](const BillHeader& h) { box->setWarehouse(h.*member); },
        [box] { box->setWarehouse(QString()); }});
  // Only the first warehouse box added becomes goodsWarehouse_, which NewBill sets to the default
  // warehouse.
  if (!goodsWarehouse_) goodsWarehouse_ = box;
  // Before the list drops down, FillCkInfo fills it.
  connect(box, &WarehouseBox::aboutToDrop, this, [this, box] { FillCkInfo(box); });
  // The fault passed in decides which save-check fault opens this box's list.
  onFault(fault, [box] { box->showPopup(); });
  return box;
}

// Read-only boxes get no validator, because only the program writes them.
QLineEdit* TfrmBaseBillForm::makeNumberBox(const QString& name, bool readOnly) {
  auto* e = new QLineEdit(this);
  e->setObjectName(name);
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  e->setReadOnly(readOnly);
  // Digits and a decimal point only: no sign, the amounts of the header
  // (freight, discount amount, whole-bill discount) are never negative.
  if (!readOnly)
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*(\\.[0-9]*)?")), e));
  return e;
}

// Blank or unparsable text is read as a zero Money. The shown value is formatted with
// formats_.money.
QLineEdit* TfrmBaseBillForm::addAmount(int row, int column, const QString& caption,
                                       const QString& name, AmountMember member,
                                       const char* dbColumn, bool recalcOnEdit) {
  QLineEdit* e = makeNumberBox(name, false);
  addHeaderField(row, column, caption, e);
  Binding b{
      e, QString::fromLatin1(dbColumn),
      [e, member](BillHeader& h) { h.*member = cellNumber(e->text()).value_or(Money()); },
      [this, e, member](const BillHeader& h) { e->setText((h.*member).format(formats_.money)); },
      [this, e] { e->setText(Money().format(formats_.money)); }};
  // zeroIfBlank makes CheckBillInput write "0" into this box when it is left blank.
  b.zeroIfBlank = true;
  bind(std::move(b));
  // textEdited fires only on the operator's typing, not on setText, so showing a bill does not
  // trigger recalculation.
  if (recalcOnEdit) connect(e, &QLineEdit::textEdited, this, [this] { recalculate(); });
  return e;
}

// This is the same as addAmount, but the box sits among the totals and is capped at 120 pixels.
QLineEdit* TfrmBaseBillForm::addTotalAmount(const QString& caption, const QString& name,
                                            AmountMember member, const char* dbColumn,
                                            bool recalcOnEdit) {
  QLineEdit* e = makeNumberBox(name, false);
  e->setMaximumWidth(120);
  addTotalField(caption, e);
  Binding b{
      e, QString::fromLatin1(dbColumn),
      [e, member](BillHeader& h) { h.*member = cellNumber(e->text()).value_or(Money()); },
      [this, e, member](const BillHeader& h) { e->setText((h.*member).format(formats_.money)); },
      [this, e] { e->setText(Money().format(formats_.money)); }};
  b.zeroIfBlank = true;
  bind(std::move(b));
  if (recalcOnEdit) connect(e, &QLineEdit::textEdited, this, [this] { recalculate(); });
  return e;
}

// The box is read-only and marked total, so showTotals refreshes it after every recalculation and
// save.
QLineEdit* TfrmBaseBillForm::addTotal(const QString& caption, const QString& name,
                                      AmountMember member, const char* dbColumn,
                                      AmountFormat format) {
  QLineEdit* e = makeNumberBox(name, true);
  e->setMaximumWidth(120);
  addTotalField(caption, e);
  // The pattern reads formats_ each time a value is shown, and Count picks the count format. For
  // example, a quantity total shows with formats_.count while amounts use formats_.money.
  const auto pattern = [this, format] {
    return format == AmountFormat::Count ? formats_.count : formats_.money;
  };
  Binding b{
      e, QString::fromLatin1(dbColumn),
      [e, member](BillHeader& h) { h.*member = cellNumber(e->text()).value_or(Money()); },
      [e, member, pattern](const BillHeader& h) { e->setText((h.*member).format(pattern())); },
      [e, pattern] { e->setText(Money().format(pattern())); }};
  b.total = true;
  bind(std::move(b));
  return e;
}

void TfrmBaseBillForm::addWholeBillDiscount() {
  // edtJK has no binding. It is never read into the BillHeader and is not cleared by NewBill.
  edtJK = makeNumberBox(QStringLiteral("edtJK"), false);
  edtJK->setMaximumWidth(80);
  auto* caption = new QLabel(QStringLiteral("一键打折"), this);
  auto* hintLabel = new QLabel(QStringLiteral("（如：0.8即整单商品打8折）"), this);
  hintLabel->setObjectName(QStringLiteral("lblJKHint"));
  hintLabel->setStyleSheet(QStringLiteral("color: #808080;"));
  addScanWidget(caption);
  addScanWidget(edtJK);
  addScanWidget(hintLabel);
  // Each keystroke copies the factor into the lines and recalculates.
  connect(edtJK, &QLineEdit::textEdited, this, [this] { applyWholeBillDiscount(); });
}

void TfrmBaseBillForm::addBinding(QWidget* widget, const char* dbColumn,
                                  std::function<void(BillHeader&)> read,
                                  std::function<void(const BillHeader&)> show,
                                  std::function<void()> clear) {
  bind({widget, QString::fromLatin1(dbColumn), std::move(read), std::move(show), std::move(clear)});
}

// One action is kept per field, so a later registration for the same field replaces the earlier
// one.
void TfrmBaseBillForm::onFault(bills::BillField field, std::function<void()> action) {
  faultActions_[field] = std::move(action);
}

// Captions run after the grid has been laid out, because applyCaptions retitles grid columns and
// so needs the titles that InitBillGrid set.
void TfrmBaseBillForm::finishSetup() {
  InitBillGrid();
  applyCaptions();
}

bool TfrmBaseBillForm::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses on the partner edit are taken. Return or Enter opens the chooser and is
  // consumed, and every other event goes to TfrmBase.
  if (partner_ && watched == partner_->edit() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ChoosePartner();
      return true;
    }
  }
  return TfrmBase::eventFilter(watched, event);
}

// ---- the bill on screen ----

bills::Bill TfrmBaseBillForm::billFromScreen() const {
  // The kind is set first, then each binding reads in declaration order; a later binding that
  // writes the same member overrides an earlier one.
  bills::Bill bill;
  bill.header.kind = billKind();
  for (const Binding& b : bindings_)
    if (b.read) b.read(bill.header);
  // The grid lines are read with the layout of this kind.
  bill.lines = readLines(*strGrid, kindInfo().layout);
  return bill;
}

void TfrmBaseBillForm::showBill(const bills::Bill& bill) {
  for (const Binding& b : bindings_)
    if (b.show) b.show(bill.header);

  const bills::LineLayout layout = kindInfo().layout;
  strGrid->clearLines();
  while (static_cast<int>(bill.lines.size()) > strGrid->lineCount()) strGrid->appendLine();
  int line = 0;
  int lastSh = 0;
  for (const bills::BillLine& l : bill.lines) {
    ++line;
    writeLine(*strGrid, line, l, layout, formats_);
    // Column 0 shows each stored line's own sh number.
    strGrid->setCell(line, 0, QString::number(l.sh));
    lastSh = l.sh;
  }
  for (++line; line <= strGrid->lineCount(); ++line)
    strGrid->setCell(line, 0, QString::number(++lastSh));
}

void TfrmBaseBillForm::showTotals(const BillHeader& h) {
  for (const Binding& b : bindings_)
    if (b.total) b.show(h);
}

// The numbers are recalculated from a fresh read of the screen, and only the cells that changed
// are written back.
void TfrmBaseBillForm::recalculate() {
  bills::Bill bill = billFromScreen();
  const bills::LineLayout layout = kindInfo().layout;
  const std::vector<bills::BillLine> before = bill.lines;
  const int moneyColumn = lineColumns(layout).money;
  const int current = strGrid->currentLine();
  int typedAmountLine = -1;
  if (current > 0 && moneyColumn >= 0 && strGrid->currentColumnIndex() == moneyColumn &&
      !strGrid->cell(current, moneyColumn).trimmed().isEmpty())
    typedAmountLine = current - 1;
  // A line past the range of the amounts keeps its cells and is marked;
  // the save refuses it (CheckBillInput).
  const std::vector<bills::LineCalcFault> faults =
      bills::recalcBillReporting(bill, formats_, typedAmountLine);
  // Each line is compared as it was read against its recalculated value; only numbers that differ
  // are rewritten.
  for (size_t i = 0; i < before.size(); ++i)
    writeChangedNumbers(*strGrid, static_cast<int>(i) + 1, before[i], bill.lines[i], layout,
                        formats_);
  // lineFault_ keeps the first marked fault, and CheckBillInput refuses the save while its line is
  // above 0.
  lineFault_ = markLineFaults(*strGrid, layout, faults);
  showTotals(bill.header);
}

void TfrmBaseBillForm::applyWholeBillDiscount() {
  const bills::LineLayout layout = kindInfo().layout;
  const int jkColumn = lineColumns(layout).jk;
  // Nothing happens when the layout has no discount column or the box does not exist.
  if (!edtJK || jkColumn < 0) return;
  const QString factor = edtJK->text().trimmed();
  // Only filled lines get the factor. For example, typing 0.8 puts "0.8" in the discount cell of
  // every filled line, and blank lines stay blank.
  for (int line = 1; line <= strGrid->lineCount(); ++line)
    if (strGrid->isFilled(line)) strGrid->setCell(line, jkColumn, factor);
  recalculate();
}

// ---- the grid of each layout ----

void TfrmBaseBillForm::InitBillGrid() {
  // These are the eight leading columns of every layout, with the sequence number at 0 and the
  // goods code at 1.
  const QStringList goods = {QStringLiteral("序号"),     QStringLiteral("商品编码"),
                             QStringLiteral("商品名称"), QStringLiteral("规格型号"),
                             QStringLiteral("单位"),     QStringLiteral("条形码"),
                             QStringLiteral("品牌"),     QStringLiteral("颜色")};
  const LineColumns& c = lineColumns(kindInfo().layout);
  // The goods name and specification take the room of a wider window.
  strGrid->setGrowingColumns({2, 3});
  switch (kindInfo().layout) {
    case bills::LineLayout::Trading: {
      // This gives 15 columns: the 8 goods columns, then price, quantity, discount, discounted
      // price, amount, note and an untitled last column, matching the 15 widths below.
      strGrid->setColumnTitles(goods + QStringList{QStringLiteral("单价"), QStringLiteral("数量"),
                                                   QStringLiteral("折扣"), QStringLiteral("折后价"),
                                                   QStringLiteral("金额"), QStringLiteral("备注"),
                                                   QString()});
      // all of them fit the designed width of the form
      const int widths[] = {34, 80, 110, 60, 40, 95, 50, 40, 60, 50, 40, 60, 70, 80, 70};
      for (int col = 0; col < strGrid->columnCount(); ++col) strGrid->setWidth(col, widths[col]);
      // A width of -1 hides the inPrice column.
      strGrid->setWidth(c.inPrice, -1);
      // Column 1 is the goods code, and the other editable columns come from the layout's column
      // map.
      strGrid->setEditableColumns({1, c.price, c.qty, c.jk, c.jkPrice, c.money, c.note});
      strGrid->setNumericColumns({c.price, c.qty, c.jk, c.jkPrice, c.money});
      // Enter moves quantity, then price, discount, discounted price and note, then on to the next
      // line. The amount column is not in the chain.
      strGrid->setEnterMoves({{c.qty, c.price},
                              {c.price, c.jk},
                              {c.jk, c.jkPrice},
                              {c.jkPrice, c.note},
                              {c.note, BillLineGrid::kNextLine}});
      strGrid->setPriceButtonColumn(c.price);
      break;
    }
    case bills::LineLayout::Simple: {
      strGrid->setColumnTitles(goods + QStringList{QStringLiteral("单价"), QStringLiteral("数量"),
                                                   QStringLiteral("金额"), QStringLiteral("备注")});
      // There are 12 widths for the 8 goods columns plus price, quantity, amount and note.
      const int widths[] = {34, 80, 120, 70, 40, 95, 60, 40, 70, 60, 80, 120};
      for (int col = 0; col < strGrid->columnCount(); ++col) strGrid->setWidth(col, widths[col]);
      strGrid->setEditableColumns({1, c.price, c.qty, c.money, c.note});
      strGrid->setNumericColumns({c.price, c.qty, c.money});
      strGrid->setEnterMoves(
          {{c.qty, c.price}, {c.price, c.note}, {c.note, BillLineGrid::kNextLine}});
      // The price button appears only for kinds that keep recent prices.
      if (bills::hasRecentPrices(billKind())) strGrid->setPriceButtonColumn(c.price);
      break;
    }
    case bills::LineLayout::Stocktake: {
      strGrid->setColumnTitles(goods +
                               QStringList{QStringLiteral("系统库存"), QStringLiteral("实际库存"),
                                           QStringLiteral("损溢数量"), QStringLiteral("备注")});
      const int widths[] = {34, 80, 120, 70, 40, 95, 60, 40, 70, 70, 70, 120};
      for (int col = 0; col < strGrid->columnCount(); ++col) strGrid->setWidth(col, widths[col]);
      strGrid->setEditableColumns({1, c.pdQty, c.note});
      // On a stocktake, only the actual stock and the note are editable. The system stock and the
      // gain or loss quantity are numeric but filled by the program.
      strGrid->setNumericColumns({c.sysQty, c.pdQty, c.qty});
      strGrid->setEnterMoves({});  // Enter does not move on a stocktake
      break;
    }
  }
  // The grid starts empty after its columns are set.
  strGrid->clearLines();
}

// ---- captions of the kind's list ----

void TfrmBaseBillForm::applyCaptions() {
  // Captions the operator gave the columns of the kind's list carry over:
  // the header's from the bill table, the grid's from the goods table.
  std::vector<data::CaptionTarget> headerTargets;
  // Only bound widgets that have a caption label take part. The label is retitled with the caption
  // stored for the binding's column.
  for (const Binding& b : bindings_)
    if (QLabel* label = captionOf(b.widget))
      headerTargets.emplace_back(b.column,
                                 [label](const QString& title) { label->setText(title); });
  const LineColumns& c = lineColumns(kindInfo().layout);
  std::vector<std::pair<int, QString>> columns;
  for (int i = 0; i < 7; ++i) columns.emplace_back(i + 1, QString::fromLatin1(kGoodsColumns[i]));
  const std::pair<int, const char*> numbers[] = {
      {c.price, "SPPRICE"}, {c.qty, "SPQTY"},   {c.jk, "JK"},           {c.jkPrice, "JKPRICE"},
      {c.money, "SPMONEY"}, {c.note, "SPNOTE"}, {c.sysQty, "SPSYSQTY"}, {c.pdQty, "SPPDQTY"}};
  // A column index below 0 means the layout lacks that column, so its field is skipped. For
  // example, the stocktake fields drop out of a Trading grid.
  for (const auto& [col, field] : numbers)
    if (col >= 0) columns.emplace_back(col, QString::fromLatin1(field));
  std::vector<data::CaptionTarget> gridTargets;
  for (const auto& [col, field] : columns)
    gridTargets.emplace_back(
        field, [this, col = col](const QString& title) { strGrid->setTitle(col, title); });
  try {
    // The bill's captions are read from the kind's header table and filtered by
    // config_.captionFlag. The goods captions are read from ZLSPINFO without a flag.
    data::FieldCaptionFilter bill;
    bill.tableName = QString::fromLatin1(kindInfo().headerTable);
    bill.flag = config_.captionFlag;
    dm_.GetFieldInfo(bill, headerTargets);
    data::FieldCaptionFilter goodsFilter;
    goodsFilter.tableName = QStringLiteral("ZLSPINFO");
    dm_.GetFieldInfo(goodsFilter, gridTargets);
  } catch (...) {
    // captions never stop the bill from opening
  }
}

// ---- header choosers ----

void TfrmBaseBillForm::ChoosePartner() {
  // In view mode, or with no partner box, the chooser does not open.
  if (FOpt == optView || !partner_) return;
  if (std::optional<CustomChoice> c = TfrmSelectCustom::pick(dm_, this)) {
    // The header holds only the chosen partner's data. It is shown only through the four contact
    // bindings, so the other header widgets keep their values.
    BillHeader h;
    h.cusCode = c->code;
    h.cusName = c->name;
    h.cusAddr = c->address;
    h.cusPhone = c->phone;
    h.cusMan = c->contact;
    static const QStringList contact = {QStringLiteral("CUSNAME"), QStringLiteral("CUSADDR"),
                                        QStringLiteral("CUSPHONE"), QStringLiteral("CUSMAN")};
    for (const Binding& b : bindings_)
      if (contact.contains(b.column) && b.show) b.show(h);
  }
}

// A dictionary cannot be chosen in view mode. If the chooser returns a blank name, for example
// when it is closed without a choice, the field keeps its old value.
void TfrmBaseBillForm::chooseDictionary(LookupField* field, int list) {
  if (FOpt == optView) return;
  TfrmGroup group(dm_, this);
  group.ShowME(list);
  if (!group.FClassName.trimmed().isEmpty()) field->setValue(QString(), group.FClassName.trimmed());
}

}  // namespace qm::ui
