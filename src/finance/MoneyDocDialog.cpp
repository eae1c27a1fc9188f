// TfrmMoneyDocDialog: the fields of a kind, the new-document set-up, the
// checks, the save and the audit, each one engine call.

#include "finance/MoneyDocDialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "bills/WarehouseBox.h"
#include "engine/data/Tdm.h"
#include "engine/finance/MoneyDocService.h"
#include "finance/AccountBox.h"
#include "engine/masterdata/Dictionaries.h"
#include "forms/base/LookupField.h"
#include "masterdata/EmployeeChooser.h"
#include "masterdata/GroupPage.h"
#include "masterdata/UnitChooser.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

using finance::MoneyDocField;
using finance::MoneyDocKind;

namespace {

bool isOpening(MoneyDocKind k) { return k == MoneyDocKind::YS || k == MoneyDocKind::YF; }

QString formName(MoneyDocKind k) {
  if (k == MoneyDocKind::SZ) return QStringLiteral("frmSZBill");
  if (isOpening(k)) return QStringLiteral("frmInitMoneyBill");
  return QStringLiteral("frmYsYfMoneyBill");
}

QString amountCaption(MoneyDocKind k) {
  if (k == MoneyDocKind::SZ) return QStringLiteral("收支金额");
  if (isOpening(k)) return QStringLiteral("期初金额");
  return QStringLiteral("本次金额");
}

}  // namespace

TfrmMoneyDocDialog::TfrmMoneyDocDialog(data::Tdm& dm, MoneyDocKind kind, QWidget* parent)
    : TfrmBaseBaseInfoInput(dm, parent), kind_(kind) {
  const finance::MoneyDocKindInfo& info = finance::moneyDocKindInfo(kind);
  setObjectName(formName(kind));
  setWindowTitle(QStringLiteral("新增记录"));
  lblCode->setText(QStringLiteral("单据编码"));
  edtCode->setReadOnly(true);

  dDate = new QDateEdit;
  dDate->setObjectName(QStringLiteral("dDate"));
  dDate->setCalendarPopup(true);
  dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  addField(QStringLiteral("业务日期"), dDate);

  if (info.hasAccount) {
    cbbBank = new WarehouseBox;
    cbbBank->setObjectName(QStringLiteral("cbbBank"));
    addField(QStringLiteral("结算帐户"), cbbBank);
    connect(cbbBank, &WarehouseBox::aboutToDrop, this, &TfrmMoneyDocDialog::FillBanks);
    connect(cbbBank, QOverload<int>::of(&QComboBox::activated), this,
            &TfrmMoneyDocDialog::markChanged);
  }
  if (info.hasUnit) {
    edtCustom = new LookupField;
    edtCustom->setObjectName(QStringLiteral("edtCustom"));
    addField(QStringLiteral("往来单位"), edtCustom);
    connect(edtCustom, &LookupField::chooseRequested, this, &TfrmMoneyDocDialog::ChooseCustomer);
    connect(edtCustom, &LookupField::valueChanged, this, &TfrmMoneyDocDialog::markChanged);
  }
  if (kind == MoneyDocKind::SZ) {
    cbbSZType = new QComboBox;
    cbbSZType->setObjectName(QStringLiteral("cbbSZType"));
    cbbSZType->addItems({finance::kIncomeType, finance::kExpenseType});
    cbbSZType->setCurrentIndex(-1);
    addField(QStringLiteral("收支类型"), cbbSZType);
    connect(cbbSZType, QOverload<int>::of(&QComboBox::activated), this,
            &TfrmMoneyDocDialog::markChanged);

    auto* fee = new QWidget;
    auto* row = new QHBoxLayout(fee);
    row->setContentsMargins(0, 0, 0, 0);
    edtFeeType = new QLineEdit(fee);
    edtFeeType->setObjectName(QStringLiteral("edtFeeType"));
    btnFeeType = new QPushButton(QStringLiteral("…"), fee);
    btnFeeType->setObjectName(QStringLiteral("btnFeeType"));
    btnFeeType->setAutoDefault(false);
    btnFeeType->setFixedWidth(28);
    row->addWidget(edtFeeType, 1);
    row->addWidget(btnFeeType);
    fee->setFocusProxy(edtFeeType);
    addField(QStringLiteral("费用类型"), fee);
    connect(btnFeeType, &QPushButton::clicked, this, &TfrmMoneyDocDialog::ChooseFeeType);
    connect(edtFeeType, &QLineEdit::textEdited, this, &TfrmMoneyDocDialog::markChanged);
  }

  edtEmp = new LookupField;
  edtEmp->setObjectName(QStringLiteral("edtEmp"));
  addField(QStringLiteral("经手人"), edtEmp);
  connect(edtEmp, &LookupField::chooseRequested, this, &TfrmMoneyDocDialog::ChooseEmployee);
  connect(edtEmp, &LookupField::valueChanged, this, &TfrmMoneyDocDialog::markChanged);

  edtMoney = new QLineEdit;
  edtMoney->setObjectName(QStringLiteral("edtMoney"));
  edtMoney->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Digits, "-" and "."; Backspace and Enter work as ever.
  edtMoney->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[-0-9.]*")), edtMoney));
  addField(amountCaption(kind), edtMoney);
  connect(edtMoney, &QLineEdit::textEdited, this, &TfrmMoneyDocDialog::markChanged);

  edtNote = new QLineEdit;
  edtNote->setObjectName(QStringLiteral("edtNote"));
  addField(QStringLiteral("摘要说明"), edtNote);
  connect(edtNote, &QLineEdit::textEdited, this, &TfrmMoneyDocDialog::markChanged);
  connect(dDate, &QDateEdit::dateChanged, this, &TfrmMoneyDocDialog::markChanged);

  if (info.audited) {
    btnAudit = new QPushButton(QStringLiteral("审核(&Y)"));
    btnAudit->setObjectName(QStringLiteral("btnAudit"));
    addButton(btnAudit, btnClose);
    connect(btnAudit, &QPushButton::clicked, this, [this] { AuditRecord(); });
  }
  finishLayout();
}

TfrmMoneyDocDialog::~TfrmMoneyDocDialog() = default;

int TfrmMoneyDocDialog::iBillType() const { return finance::moneyDocKindInfo(kind_).billType; }

void TfrmMoneyDocDialog::markChanged() {
  if (filling_ || FOpt == otView) return;
  // A change after a save is stored by the next save.
  saved_ = false;
  btnSave->setEnabled(true);
}

finance::MoneyDoc TfrmMoneyDocDialog::docFromScreen() const {
  finance::MoneyDoc d;
  d.kind = kind_;
  d.billCode = edtCode->text().trimmed();
  d.dDate = dDate->date();
  if (edtCustom) {
    d.cusCode = edtCustom->code().trimmed();
    d.cusName = edtCustom->name().trimmed();
  }
  if (cbbBank) d.setAccountText(cbbBank->warehouse());
  if (cbbSZType) d.szType = cbbSZType->currentText().trimmed();
  if (edtFeeType) d.feeType = edtFeeType->text().trimmed();
  d.billMan = edtEmp->name().trimmed();
  d.billNote = edtNote->text().trimmed();
  return d;
}

// ---- choosers ----

void TfrmMoneyDocDialog::ChooseCustomer() {
  if (auto c = TfrmSelectCustom::pick(dm(), this)) edtCustom->setValue(c->code, c->name);
}

void TfrmMoneyDocDialog::ChooseEmployee() {
  if (auto e = TfrmSelectEmp::pick(dm(), this)) edtEmp->setValue(QString(), e->name);
}

void TfrmMoneyDocDialog::ChooseFeeType() {
  TfrmGroup group(dm(), this);
  group.ShowME(masterdata::dictionary::kFeeType);
  if (!group.FClassName.trimmed().isEmpty()) {
    edtFeeType->setText(group.FClassName.trimmed());
    markChanged();
  }
}

void TfrmMoneyDocDialog::FillBanks() { fillAccountBox(dm(), *cbbBank); }

// ---- new, load ----

void TfrmMoneyDocDialog::PrepareNew() {
  filling_ = true;
  try {
    edtCode->setText(finance::NextMoneyDocCode(dm().accountSet(), kind_));
  } catch (const std::exception& e) {
    edtCode->clear();
    ShowError(errorText(e));
  }
  dDate->setDate(QDate::currentDate());
  if (cbbBank) cbbBank->setWarehouse(QString());
  if (edtCustom) edtCustom->clear();
  if (cbbSZType) cbbSZType->setCurrentIndex(-1);
  if (edtFeeType) edtFeeType->clear();
  edtEmp->clear();
  edtNote->clear();
  edtMoney->setText(QStringLiteral("0"));
  if (btnAudit) btnAudit->setEnabled(true);
  saved_ = false;
  startedNew_ = true;
  filling_ = false;
  dDate->setFocus();
}

bool TfrmMoneyDocDialog::LoadRecord(const QString& code) {
  std::optional<finance::MoneyDoc> d;
  try {
    d = finance::LoadMoneyDoc(dm().accountSet(), kind_, code);
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    return false;
  }
  if (!d) {
    ShowWarning(bills::kMsgBillNotFound);
    return false;
  }
  filling_ = true;
  edtCode->setText(d->billCode);
  dDate->setDate(d->dDate.isValid() ? d->dDate : QDate::currentDate());
  if (cbbBank) cbbBank->setWarehouse(d->accountText());
  if (edtCustom) edtCustom->setValue(d->cusCode, d->cusName);
  if (cbbSZType) cbbSZType->setCurrentIndex(cbbSZType->findText(d->szType));
  if (edtFeeType) edtFeeType->setText(d->feeType);
  edtEmp->setValue(QString(), d->billMan);
  edtMoney->setText(d->billMoney.toString());
  edtNote->setText(d->billNote);
  btnSave->setEnabled(FOpt == otEdit);
  if (btnAudit) btnAudit->setEnabled(FOpt == otEdit && !d->isSh);
  saved_ = true;
  startedNew_ = false;
  filling_ = false;
  return true;
}

// ---- checks and save ----

QWidget* TfrmMoneyDocDialog::fieldOf(MoneyDocField field) const {
  switch (field) {
    case MoneyDocField::BillCode:
      return edtCode;
    case MoneyDocField::Account:
      return cbbBank;
    case MoneyDocField::SzType:
      return cbbSZType;
    case MoneyDocField::FeeType:
      return edtFeeType;
    case MoneyDocField::Handler:
      return edtEmp ? edtEmp->edit() : nullptr;
    case MoneyDocField::Amount:
      return edtMoney;
    case MoneyDocField::Unit:
      return edtCustom ? edtCustom->edit() : nullptr;
  }
  return nullptr;
}

void TfrmMoneyDocDialog::CheckInput() {
  finance::MoneyDoc d = docFromScreen();
  std::optional<finance::MoneyDocFault> fault;
  try {
    fault = finance::CheckMoneyDocInput(dm().accountSet(), d, edtMoney->text(), FOpt == otAdd);
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    throw SilentAbort();
  }
  if (fault) RefuseInput(fault->message, fieldOf(fault->field));
}

bool TfrmMoneyDocDialog::save(bool edited) {
  finance::MoneyDoc d = docFromScreen();
  try {
    finance::CheckAndSaveMoneyDoc(dm().accountSet(), d, edtMoney->text(), edited);
  } catch (const std::exception& e) {
    // Opening rows report through the dialog's save sequence.
    if (isOpening(kind_)) throw;
    ShowWarning(errorText(e, QStringLiteral("提示：")));
    ShowError(QStringLiteral("保存失败"));
    return false;
  }
  return true;
}

bool TfrmMoneyDocDialog::SaveNewRecord() { return save(false); }
bool TfrmMoneyDocDialog::SaveChangedRecord() { return save(true); }

void TfrmMoneyDocDialog::RecordSaved(bool adding) {
  if (isOpening(kind_)) {
    if (adding) {
      TfrmBaseBaseInfoInput::RecordSaved(adding);
    } else {
      ShowInfo(QStringLiteral("保存成功。"));
      accept();
    }
    return;
  }
  // A draft: stored as shown, ready for the audit; a second save changes it.
  saved_ = true;
  FOpt = otEdit;
  btnSave->setEnabled(false);
  if (adding) btnAdd->setEnabled(true);
  ShowInfo(QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
}

// ---- audit ----

bool TfrmMoneyDocDialog::AuditRecord() {
  if (!btnAudit) return false;
  if (!saved_) {
    ShowWarning(QStringLiteral("单据未保存，不能执行审核过程。"));
    return false;
  }
  bills::AuditResult r;
  try {
    r = finance::AuditMoneyDoc(dm().accountSet(), kind_, edtCode->text().trimmed());
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    ShowError(QStringLiteral("单据（审核）失败！"));
    return false;
  }
  if (r.status == bills::AuditStatus::NotFound) {
    ShowWarning(QStringLiteral("本单据尚未保存，不能执行审核操作。"));
    return false;
  }
  if (!r.ok()) {
    ShowError(r.message);
    ShowError(QStringLiteral("单据（审核）失败！"));
    return false;
  }
  btnAudit->setEnabled(false);
  btnSave->setEnabled(false);
  if (startedNew_) btnAdd->setEnabled(true);
  ShowInfo(QStringLiteral("单据审核成功,本单已生效！"));
  return true;
}

}  // namespace qm::ui
