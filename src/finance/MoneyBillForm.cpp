// TfrmMoneyBillForm: header, grid, choosing open bills, the total, and the
// save, audit and loading of a receipt or payment, each one engine call.

#include "finance/MoneyBillForm.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "bills/BillLineCells.h"
#include "bills/BillLineGrid.h"
#include "bills/WarehouseBox.h"
#include "engine/data/Tdm.h"
#include "engine/finance/MoneyBillService.h"
#include "engine/finance/MoneyLookups.h"
#include "finance/AccountBox.h"
#include "finance/SelectBill.h"
#include "forms/base/LookupField.h"
#include "masterdata/UnitChooser.h"
#include "printing/BillReport.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

using finance::MoneyBillKind;

namespace {

// Builds a right-aligned, read-only amount field at most 140 pixels wide; the prepayment balance
// and the total are built this way and are set only by code.
QLineEdit* amountBox(const QString& name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  e->setReadOnly(true);
  e->setMaximumWidth(140);
  return e;
}

// The error text prefixed with "提示：", used for the warnings of the check and the save.
QString hint(const std::exception& e) { return errorText(e, QStringLiteral("提示：")); }

}  // namespace

namespace {

// The base's configuration: the stock kind is only a placeholder (the
// money form replaces every step that reads it); the payment form leaves
// its rights to its list page.
BillFormConfig moneyFormConfig(MoneyBillKind kind) {
  // Any kind other than SK takes the payment side: form name "frmJHFKBill" and an empty third
  // field.
  const bool receipt = kind == MoneyBillKind::SK;
  return {bills::BillKind::XS,
          receipt ? QStringLiteral("frmSXSKBill") : QStringLiteral("frmJHFKBill"),
          receipt ? QStringLiteral("mmSXSK") : QString(), QString()};
}

}  // namespace

// Order matters: buildHeader creates edtCustom and cbbBank, which connectSignals wires, so it must
// run first.
TfrmMoneyBillForm::TfrmMoneyBillForm(data::Tdm& dm, MoneyBillKind kind, QWidget* parent)
    : TfrmBaseBillForm(dm, moneyFormConfig(kind), parent), kind_(kind) {
  const QString title = QString::fromUtf8(finance::moneyBillKindInfo(kind).title);
  setObjectName(moneyFormConfig(kind).formName);
  setWindowTitle(title);
  lbTitle->setText(title);
  buildHeader();
  InitBillGrid();
  connectSignals();
}

TfrmMoneyBillForm::~TfrmMoneyBillForm() = default;

QString TfrmMoneyBillForm::captionOf(const char* receipt, const char* payment) const {
  return QString::fromUtf8(kind_ == MoneyBillKind::SK ? receipt : payment);
}

void TfrmMoneyBillForm::buildHeader() {
  // The new header fields go into the panel that holds edtNote, beside the base's controls; if
  // edtNote has no parent, the form itself is used.
  QWidget* panel = edtNote->parentWidget() ? edtNote->parentWidget() : this;
  edtCustom = new LookupField(panel);
  edtCustom->setObjectName(QStringLiteral("edtCustom"));
  // The account list: typing blocked, read again on every drop-down.
  cbbBank = new WarehouseBox(panel);
  cbbBank->setObjectName(QStringLiteral("cbbBank"));
  edtYsMoney = amountBox(QStringLiteral("edtYsMoney"), panel);
  chkYsYf = new QCheckBox(captionOf("预收款余额结算", "预付款余额结算"), panel);
  chkYsYf->setObjectName(QStringLiteral("chkYsYf"));

  // The unit spans two columns from column 0, so the account sits at column 2 and the handler at
  // 3; the note also spans two columns from column 2.
  addHeaderField(0, 0, captionOf("客户名称", "供 应 商"), edtCustom, true, 2);
  addHeaderField(0, 2, QStringLiteral("结算帐户 "), cbbBank, true);
  addHeaderField(0, 3, QStringLiteral("经  手  人"), edtEmp, true);
  addHeaderField(1, 0, captionOf("预收余额", "预付余额"), edtYsMoney);
  addHeaderField(1, 1, QString(), chkYsYf);
  addHeaderField(1, 2, QStringLiteral("摘要说明"), edtNote, false, 2);

  // Money bills are not scanned.
  if (auto* scan = findChild<QFrame*>(QStringLiteral("pnlScan"))) scan->hide();

  edtSumMoney = amountBox(QStringLiteral("edtSumMoney"), this);
  QFont bold = edtSumMoney->font();
  bold.setBold(true);
  edtSumMoney->setFont(bold);
  addTotalField(QStringLiteral("合计金额"), edtSumMoney);
  edtSumMoney->setText(QStringLiteral("0"));
}

void TfrmMoneyBillForm::InitBillGrid() {
  strGrid->setColumnTitles({QStringLiteral("序号"), QStringLiteral("业务单号"),
                            QStringLiteral("单据类型"), QStringLiteral("单据金额"),
                            QStringLiteral("优惠金额"), captionOf("本单应收", "本单应付"),
                            captionOf("已收金额", "已付金额"), captionOf("未收金额", "未付金额"),
                            captionOf("本次收款", "本次付款"), QStringLiteral("备注说明")});
  // There are ten widths for the ten titles, and the loop indexes this array by columnCount, so a
  // new column needs a width here.
  const int widths[] = {32, 130, 93, 81, 76, 72, 81, 86, 105, 112};
  for (int c = 0; c < strGrid->columnCount(); ++c) strGrid->setWidth(c, widths[c]);
  // Only this time's amount and the note can be typed; Enter moves from the amount to the note,
  // and from the note to the next line.
  strGrid->setEditableColumns({colAmount, colNote});
  strGrid->setNumericColumns({colAmount});
  strGrid->setEnterMoves({{colAmount, colNote}, {colNote, BillLineGrid::kNextLine}});
  strGrid->clearLines();
}

void TfrmMoneyBillForm::connectSignals() {
  // The grid settles bills, not goods: the base's goods entry and line
  // arithmetic give way to the money form's.
  disconnect(strGrid, &BillLineGrid::cellTyped, this, nullptr);
  disconnect(strGrid, &BillLineGrid::lineClicked, this, nullptr);
  disconnect(strGrid, &BillLineGrid::goodsRequested, this, nullptr);
  disconnect(strGrid, &BillLineGrid::enterPressed, this, nullptr);
  connect(strGrid, &BillLineGrid::cellTyped, this, [this] { recalculate(); });
  connect(strGrid, &BillLineGrid::lineClicked, this, [this] { recalculate(); });
  // On Enter in the amount column, a readable number is rewritten in the money format (with two
  // decimals, "12.5" becomes "12.50"); unreadable text stays as typed, and the total is
  // recalculated either way.
  connect(strGrid, &BillLineGrid::enterPressed, this, [this](int line, int column) {
    // This time's amount as the money format shows it, once typed.
    if (column == colAmount)
      if (const std::optional<Money> v = cellNumber(strGrid->cell(line, colAmount)))
        strGrid->setCell(line, colAmount, v->format(formats_.money));
    recalculate();
  });
  // The grid's goods request opens the open-bill chooser in place of the goods chooser.
  connect(strGrid, &BillLineGrid::goodsRequested, this, &TfrmMoneyBillForm::ChooseBills);
  connect(edtCustom, &LookupField::chooseRequested, this, &TfrmMoneyBillForm::ChooseCustomer);
  connect(cbbBank, &WarehouseBox::aboutToDrop, this, &TfrmMoneyBillForm::FillBanks);
  // "删除选中行" removes a stored line of this bill's own table.
  disconnect(actDeleteLine, &QAction::triggered, this, nullptr);
  connect(actDeleteLine, &QAction::triggered, this, &TfrmMoneyBillForm::DeleteLine);
  FormBehaviour::keepEnter(edtCustom->edit());
  edtCustom->edit()->installEventFilter(this);
}

// Return and Enter on the unit's edit open the chooser and are consumed by returning true; every
// other event goes to the base.
bool TfrmMoneyBillForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtCustom->edit() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ChooseCustomer();
      return true;
    }
  }
  return TfrmBaseBillForm::eventFilter(watched, event);
}

// ---- the bill on screen ----

finance::MoneyBill TfrmMoneyBillForm::moneyBillFromScreen() const {
  // Reads the header and every grid line from 1 to lineCount, blank lines included; a cell that is
  // not a number becomes an empty optional, and the engine computes the total at the money
  // format's decimals.
  finance::MoneyBill bill;
  finance::MoneyBillHeader& h = bill.header;
  h.kind = kind_;
  h.billCode = edtCode->text().trimmed();
  h.dDate = dDate->date();
  h.myBillCode = edtMyCode->text().trimmed();
  h.billMan = edtEmp->name().trimmed();
  h.cusCode = edtCustom->code().trimmed();
  h.cusName = edtCustom->name().trimmed();
  h.setAccountText(cbbBank->warehouse());
  h.ysyf = chkYsYf->isChecked();
  h.billNote = edtNote->text().trimmed();
  // An unreadable prepayment balance counts as zero.
  h.unitBalance = cellNumber(edtYsMoney->text()).value_or(Money());
  for (int line = 1; line <= strGrid->lineCount(); ++line) {
    finance::MoneyBillLine l;
    l.sh = strGrid->lineNumber(line);
    l.busBillCode = strGrid->cell(line, colCode).trimmed();
    l.busBillType = strGrid->cell(line, colType).trimmed();
    l.billMoney = cellNumber(strGrid->cell(line, colBillMoney));
    l.yhMoney = cellNumber(strGrid->cell(line, colYhMoney));
    l.ysMoney = cellNumber(strGrid->cell(line, colYsMoney));
    l.getedMoney = cellNumber(strGrid->cell(line, colGeted));
    l.noMoney = cellNumber(strGrid->cell(line, colNoMoney));
    l.amount = cellNumber(strGrid->cell(line, colAmount));
    l.note = strGrid->cell(line, colNote).trimmed();
    bill.lines.push_back(l);
  }
  h.billMoney = finance::moneyBillTotal(bill, bills::formatDecimals(formats_.money));
  return bill;
}

void TfrmMoneyBillForm::writeLine(int line, const finance::MoneyBillLine& l) {
  // Every column but colSh is written here; the caller decides the sequence number (showMoneyBill
  // sets it, and placeBills keeps the line's own).
  strGrid->emptyLine(line);
  strGrid->setCell(line, colCode, l.busBillCode);
  strGrid->setCell(line, colType, l.busBillType);
  strGrid->setCell(line, colBillMoney, formatNumber(l.billMoney, formats_.money));
  strGrid->setCell(line, colYhMoney, formatNumber(l.yhMoney, formats_.money));
  strGrid->setCell(line, colYsMoney, formatNumber(l.ysMoney, formats_.money));
  strGrid->setCell(line, colGeted, formatNumber(l.getedMoney, formats_.money));
  strGrid->setCell(line, colNoMoney, formatNumber(l.noMoney, formats_.money));
  strGrid->setCell(line, colAmount, formatNumber(l.amount, formats_.money));
  strGrid->setCell(line, colNote, l.note);
}

void TfrmMoneyBillForm::showMoneyBill(const finance::MoneyBill& bill) {
  const finance::MoneyBillHeader& h = bill.header;
  edtCode->setText(h.billCode);
  // An invalid stored date is shown as today.
  dDate->setDate(h.dDate.isValid() ? h.dDate : QDate::currentDate());
  edtMyCode->setText(h.myBillCode);
  edtEmp->setValue(QString(), h.billMan);
  edtCustom->setValue(h.cusCode, h.cusName);
  cbbBank->setWarehouse(h.accountText());
  edtYsMoney->setText(h.unitBalance.format(formats_.money));
  chkYsYf->setChecked(h.ysyf);
  edtNote->setText(h.billNote);
  edtSumMoney->setText(h.billMoney.format(formats_.money));

  // The grid is grown until it can hold every stored line; for example, 12 lines in a 10-line grid
  // append 2 rows.
  strGrid->clearLines();
  while (static_cast<int>(bill.lines.size()) > strGrid->lineCount()) strGrid->appendLine();
  int line = 0;
  int lastSh = 0;
  for (const finance::MoneyBillLine& l : bill.lines) {
    ++line;
    writeLine(line, l);
    strGrid->setCell(line, colSh, QString::number(l.sh));
    lastSh = l.sh;
  }
  // The rows after the last stored line go on from its number.
  for (++line; line <= strGrid->lineCount(); ++line)
    strGrid->setCell(line, colSh, QString::number(++lastSh));
}

void TfrmMoneyBillForm::recalculate() {
  try {
    // Each recalculation rebuilds the whole bill from the screen, so every typed cell, click and
    // Enter reads the full grid once.
    edtSumMoney->setText(moneyBillFromScreen().header.billMoney.format(formats_.money));
  } catch (const MoneyError&) {
    // a number too large to add up: the total stays as it was
  }
}

// ---- choosers ----

void TfrmMoneyBillForm::ChooseCustomer() {
  if (FOpt == optView) return;
  if (std::optional<CustomChoice> c = TfrmSelectCustom::pick(dm_, this)) {
    edtCustom->setValue(c->code, c->name);
    // A chosen unit also brings its advance balance: the advance received for receipts, or the
    // advance paid for payments; lines already in the grid stay.
    const Money balance = kind_ == MoneyBillKind::SK ? c->advanceReceived : c->advancePaid;
    edtYsMoney->setText(balance.format(formats_.money));
  }
}

void TfrmMoneyBillForm::FillBanks() { fillAccountBox(dm_, *cbbBank); }

void TfrmMoneyBillForm::ChooseBills() {
  if (FOpt == optView) return;
  const finance::MoneyBillKindInfo& info = finance::moneyBillKindInfo(kind_);
  // Open bills are listed per unit, so a unit must be chosen before the chooser opens.
  if (edtCustom->isEmpty()) {
    ShowWarning(QString::fromUtf8(info.chooserUnitMissing));
    return;
  }
  TfrmSelectBill chooser(dm_, this);
  chooser.FCusCode = edtCustom->code().trimmed();
  chooser.ShowMe(QString::fromLatin1(info.salesCode));
  // Only a confirmed choice is placed.
  if (!chooser.FisSelect) return;
  placeBills(chooser.chosen());
}

int TfrmMoneyBillForm::placeBills(const std::vector<finance::OpenBill>& bills) {
  if (bills.empty()) return 0;
  // The current line is read before anything is written, because both the duplicate check and
  // single-bill placement depend on it.
  const int current = strGrid->currentLine();
  // A bill already on another line is refused; onto its own line it may
  // come again.
  for (int p = 1; p <= strGrid->lineCount(); ++p) {
    const QString there = strGrid->cell(p, colCode).trimmed();
    if (there.isEmpty() || p == current) continue;
    for (const finance::OpenBill& b : bills)
      if (b.billCode.trimmed() == there) {
        ShowWarning(finance::kMsgSettledBillTwice + b.billCode.trimmed());
        return 0;
      }
  }
  int placed = 0;
  int lastLine = 0;
  for (const finance::OpenBill& b : bills) {
    // A single bill goes onto the current line when there is one; several bills, or no current
    // line, each take the first free line, so a full grid stops at the first bill with no line and
    // keeps those already placed.
    int line = bills.size() == 1 && current > 0 ? current : strGrid->firstFreeLine();
    if (line <= 0) {
      ShowWarning(kMsgTooManyBills);
      break;
    }
    finance::MoneyBillLine l;
    // A bill the engine will not turn into a line is skipped without a message and is not counted;
    // its line stays free for the next bill.
    if (!finance::fillLineFromOpenBill(kind_, b, l)) continue;
    writeLine(line, l);
    lastLine = line;
    ++placed;
  }
  // The cursor lands on the amount of the last line placed, ready for typing.
  if (lastLine > 0) strGrid->goTo(lastLine, colAmount);
  recalculate();
  return placed;
}

void TfrmMoneyBillForm::DeleteLine() {
  ifDel = true;
  if (!AskYesNo(kMsgAskDeleteLine)) return;
  const int line = strGrid->currentLine();
  if (line <= 0) return;
  // The stored line is identified by its sequence number, not by its grid position.
  const int sh = strGrid->lineNumber(line);
  const QString code = edtCode->text().trimmed();
  try {
    // Only a bill being edited has stored lines; a new bill just loses the grid row. The stored
    // delete and the log run before the row is removed, so a failure leaves the row on screen.
    if (FOpt == optEdit) {
      finance::DeleteMoneyBillLine(dm_.accountSet(), kind_, code, sh);
      dm_.WriteLog(QStringLiteral("删除了单据编码为【") + code +
                   QStringLiteral("】关联的明细表序号为【") + QString::number(sh) +
                   QStringLiteral("】的数据"));
    }
    strGrid->removeLine(line);
  } catch (const std::exception& e) {
    ShowError(errorText(e, QStringLiteral("删除失败：")));
    return;
  }
  recalculate();
}

// ---- check, save, audit ----

bool TfrmMoneyBillForm::CheckBillInput() {
  // The open cell editor is committed first, so its text counts in the total and in the check.
  strGrid->commitOpenEditor();
  recalculate();
  finance::MoneyBill bill = moneyBillFromScreen();
  std::vector<finance::MoneyBillFault> faults;
  try {
    faults = finance::CheckMoneyBillInput(dm_.accountSet(), bill);
  } catch (const std::exception& e) {
    ShowWarning(hint(e));
    return false;
  }
  // The balance the check used is the one stored now.
  if (!bill.header.cusCode.isEmpty())
    edtYsMoney->setText(bill.header.unitBalance.format(formats_.money));
  if (faults.empty()) return true;
  // The engine returns every fault, but only the first is shown, and focus goes to its field.
  const finance::MoneyBillFault& f = faults.front();
  ShowWarning(f.message);
  switch (f.field) {
    case finance::MoneyBillField::BillCode:
      edtCode->setFocus();
      break;
    case finance::MoneyBillField::Handler:
      edtEmp->edit()->setFocus();
      break;
    case finance::MoneyBillField::Account:
      // The account list allows no typing, so it is dropped down instead of focused.
      cbbBank->showPopup();
      break;
    case finance::MoneyBillField::Unit:
      edtCustom->edit()->setFocus();
      break;
    case finance::MoneyBillField::Prepaid:
      chkYsYf->setFocus();
      break;
    case finance::MoneyBillField::Lines:
      // A line fault names a sequence number, and the grid line holding that number is sought; a
      // number of 0 or below moves nothing.
      for (int line = 1; f.line > 0 && line <= strGrid->lineCount(); ++line)
        if (strGrid->lineNumber(line) == f.line) {
          strGrid->goTo(line, colAmount);
          break;
        }
      break;
  }
  return false;
}

bool TfrmMoneyBillForm::SaveNewBill() {
  // Checking and writing happen in one engine call; on success, the bill's code and total replace
  // what the screen shows.
  finance::MoneyBill bill = moneyBillFromScreen();
  try {
    // Checked again inside the save's own unit: the balance may have moved.
    finance::CheckAndSaveMoneyBill(dm_.accountSet(), bill, false);
  } catch (const std::exception& e) {
    ShowWarning(hint(e));
    return false;
  }
  edtCode->setText(bill.header.billCode);
  edtSumMoney->setText(bill.header.billMoney.format(formats_.money));
  return true;
}

bool TfrmMoneyBillForm::SaveEditedBill() {
  finance::MoneyBill bill = moneyBillFromScreen();
  try {
    // true marks an edit of a stored bill, so the shown code stays.
    finance::CheckAndSaveMoneyBill(dm_.accountSet(), bill, true);
  } catch (const std::exception& e) {
    ShowWarning(hint(e));
    return false;
  }
  edtSumMoney->setText(bill.header.billMoney.format(formats_.money));
  return true;
}

bool TfrmMoneyBillForm::AuditBill() {
  try {
    const bills::AuditResult r =
        finance::AuditMoneyBill(dm_.accountSet(), kind_, edtCode->text().trimmed());
    // NotFound on a new form means the bill was never saved; in other modes it falls through to
    // the engine's message.
    if (r.status == bills::AuditStatus::NotFound && FOpt == optNew) {
      ShowWarning(QStringLiteral("本单据尚未保存，不能执行审核操作。"));
      return false;
    }
    if (!r.ok()) {
      ShowError(r.message);
      return false;
    }
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    return false;
  }
  // The base's audit steps run only after the engine's audit succeeds; then audit and save are
  // switched off.
  TfrmBaseBillForm::AuditBill();
  btnSH->setEnabled(false);
  btnSave->setEnabled(false);
  return true;
}

void TfrmMoneyBillForm::PrintBill() {
  // Only the bill code goes to the print, not the bill as the screen holds it.
  printing::PrintBillOfForm(
      dm_, kind_ == MoneyBillKind::SK ? printing::TBillType::btSXSK : printing::TBillType::btJHFK,
      edtCode->text().trimmed(), this);
}

// ---- opening ----

bool TfrmMoneyBillForm::NewBill() {
  // The base's reset runs first; an exception in any step after it, for example in GetBillCode,
  // makes NewBill return false.
  TfrmBaseBillForm::NewBill();
  try {
    dDate->setDate(QDate::currentDate());
    // The new code comes from the BillCode column of SKFKBILL with the kind's prefix, a table
    // shared by receipts and payments.
    edtCode->setText(
        dm_.GetBillCode(QStringLiteral("SKFKBILL"), QStringLiteral("BillCode"),
                        QString::fromLatin1(finance::moneyBillKindInfo(kind_).prefix)));
    edtMyCode->clear();
    edtCustom->clear();
    edtNote->clear();
    edtSumMoney->setText(QStringLiteral("0"));
    edtYsMoney->setText(QStringLiteral("0"));
    chkYsYf->setChecked(false);
    // The handler is the DefaultEmp setting as it stands, unchecked.
    edtEmp->setValue(QString(), dm_.settings().DefaultEmp);
    strGrid->clearLines();
    return true;
  } catch (...) {
    return false;
  }
}

void TfrmMoneyBillForm::AddRecord() {
  // If NewBill fails, an error is shown and the form is never opened.
  TfrmBaseBillForm::AddRecord();
  setWindowTitle(captionOf("新建销售收款单", "新建采购付款单"));
  if (!NewBill()) {
    ShowError(QStringLiteral("新建单据失败。原因：生成单据出错。"));
    return;
  }
  showForm();
}

std::optional<finance::MoneyBill> TfrmMoneyBillForm::loadBill(const QString& billCode) {
  // Both a missing bill and a read exception show the kind's load-failed text, and in neither case
  // is the form filled.
  const QString failed = QString::fromUtf8(finance::moneyBillKindInfo(kind_).loadFailed);
  try {
    std::optional<finance::MoneyBill> bill =
        finance::LoadMoneyBill(dm_.accountSet(), kind_, billCode.trimmed());
    if (!bill)
      ShowError(failed);
    else
      showMoneyBill(*bill);
    return bill;
  } catch (const std::exception& e) {
    ShowError(errorText(e, failed));
    return std::nullopt;
  }
}

void TfrmMoneyBillForm::EditRecord(const QString& billCode) {
  TfrmBaseBillForm::EditRecord(billCode);
  setWindowTitle(captionOf("编辑销售收款单", "编辑采购付款单"));
  if (!loadBill(billCode)) return;
  showForm();
}

void TfrmMoneyBillForm::ViewRecord(const QString& billCode) {
  TfrmBaseBillForm::ViewRecord(billCode);
  setWindowTitle(captionOf("查看销售收款单", "查看采购付款单"));
  const std::optional<finance::MoneyBill> bill = loadBill(billCode);
  if (!bill) return;
  // View mode also locks the account and the prepayment check box, and shows the stored audit
  // state.
  cbbBank->setEnabled(false);
  chkYsYf->setEnabled(false);
  showAudited(bill->header.isSh);
  showForm();
}

}  // namespace qm::ui
