/*
 * Builds and drives the goods edit form for the base input dialog. The constructor inserts an
 * auto-code row above the code and rebuilds the code row to hold the code-change button. It also
 * records each field's label under its column name in labels_; applyGridTitles uses these at show
 * time to copy the page's column titles. Four text fields carry a dictionary button that opens
 * TfrmGroup, and both that chooser and the class chooser are announced through chooserOpened.
 * goodsOf turns the inputs into masterdata::Goods: CheckInput checks them without amounts, while
 * the saves read the amounts and can throw on a non-number.
 */
#include "masterdata/EditSpDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include "engine/common/NumberFormats.h"
#include "engine/data/Tdm.h"
#include "engine/masterdata/ClassTrees.h"
#include "engine/masterdata/Dictionaries.h"
#include "engine/masterdata/Goods.h"
#include "forms/base/DataGrid.h"
#include "forms/base/LookupField.h"
#include "masterdata/ClassDialogs.h"
#include "masterdata/GroupPage.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

// The state box lists stopped first, so index 1 is enabled; the code that reads the state goes by
// text, not by index.
const QString kEnabled = QStringLiteral("启用");
const QString kStopped = QStringLiteral("停用");

// A price or limit text as an amount: empty is zero; anything else must be
// a number.
Money amountOf(const QLineEdit* edit) {
  // Examples: "" gives zero and "12.5" gives the parsed amount. Text that Money::parse rejects
  // throws, with the text quoted in the message; the save methods catch this and show it as a
  // warning.
  const QString text = edit->text().trimmed();
  if (text.isEmpty()) return Money();
  if (auto m = Money::parse(text)) return *m;
  throw std::runtime_error(QStringLiteral("“%1”不是有效的数值。").arg(text).toUtf8().toStdString());
}

}  // namespace

TfrmEditSp::TfrmEditSp(data::Tdm& dm, QWidget* parent) : TfrmBaseBaseInfoInput(dm, parent) {
  setObjectName(QStringLiteral("frmEditSp"));
  setWindowTitle(QStringLiteral("商品资料"));

  // "自动编码" above the code box, and the code box with "修改编码".
  cbxAutoCode = new QCheckBox(QStringLiteral("自动编码"));
  cbxAutoCode->setObjectName(QStringLiteral("cbxAutoCode"));
  // Inserting at row 0 moves the base form's code row to row 1, which the block below relies on.
  form()->insertRow(0, QString(), cbxAutoCode);
  lblCode->setText(QStringLiteral("商品编码"));
  labels_.insert(QStringLiteral("SPCODE"), lblCode);
  {
    const int row = 1;
    // The code row is taken out and put back with a holder that contains edtCode and the
    // code-change button; the original label widget is reused.
    QFormLayout::TakeRowResult taken = form()->takeRow(row);
    delete taken.fieldItem;  // the layout item only; edtCode is kept
    auto* holder = new QWidget;
    auto* h = new QHBoxLayout(holder);
    h->setContentsMargins(0, 0, 0, 0);
    btnModCode = new QPushButton(QStringLiteral("修改编码"));
    btnModCode->setObjectName(QStringLiteral("btnModCode"));
    btnModCode->setAutoDefault(false);
    btnModCode->hide();
    h->addWidget(edtCode, 1);
    h->addWidget(btnModCode);
    // Focus given to the holder goes on to the code box.
    holder->setFocusProxy(edtCode);
    form()->insertRow(row, taken.labelItem->widget(), holder);
    // Only the layout item is deleted; its label widget was reinserted just above.
    delete taken.labelItem;
  }

  edtName = new QLineEdit;
  edtName->setObjectName(QStringLiteral("edtName"));
  add(QStringLiteral("商品名称"), edtName, QStringLiteral("SPNAME"));
  edtSn = new QLineEdit;
  edtSn->setObjectName(QStringLiteral("edtSn"));
  add(QStringLiteral("条形码"), edtSn, QStringLiteral("SPSN"));
  edtClass = new LookupField;
  edtClass->setObjectName(QStringLiteral("edtClass"));
  add(QStringLiteral("所属类别"), edtClass, QStringLiteral("CLASSID"));
  cbbState = new QComboBox;
  cbbState->setObjectName(QStringLiteral("cbbState"));
  cbbState->addItems({kStopped, kEnabled});
  // Selects enabled, given the order just added.
  cbbState->setCurrentIndex(1);
  add(QStringLiteral("使用状态"), cbbState, QStringLiteral("SPSTATE"));
  edtKg = new QLineEdit;
  edtKg->setObjectName(QStringLiteral("edtKg"));
  add(QStringLiteral("商品规格"),
      withDictionary(edtKg, &btnKg, masterdata::dictionary::kModelSize, "btnKg"),
      QStringLiteral("SPKG"));
  edtPinPai = new QLineEdit;
  edtPinPai->setObjectName(QStringLiteral("edtPinPai"));
  add(QStringLiteral("品牌名称"),
      withDictionary(edtPinPai, &btnPinPai, masterdata::dictionary::kBrand, "btnPinPai"),
      QStringLiteral("SPPINPAI"));
  edtColor = new QLineEdit;
  edtColor->setObjectName(QStringLiteral("edtColor"));
  add(QStringLiteral("商品颜色"),
      withDictionary(edtColor, &btnColor, masterdata::dictionary::kColour, "btnColor"),
      QStringLiteral("SPCOLOR"));
  edtDw = new QLineEdit;
  edtDw->setObjectName(QStringLiteral("edtDw"));
  add(QStringLiteral("计量单位"),
      withDictionary(edtDw, &btnDw, masterdata::dictionary::kUnit, "btnDw"),
      QStringLiteral("SPDW"));

  // Prices and limits take digits and the decimal point only.
  const QRegularExpression number(QStringLiteral("[0-9.]*"));
  auto amount = [&](QLineEdit*& edit, const char* name, const QString& caption,
                    const char* column) {
    edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    // The validator is parented to its edit, so Qt deletes it with the edit.
    edit->setValidator(new QRegularExpressionValidator(number, edit));
    add(caption, edit, QLatin1String(column));
  };
  amount(edtInPrice, "edtInPrice", QStringLiteral("成本单价"), "SPINPRICE");
  amount(edtOutPrice, "edtOutPrice", QStringLiteral("送货单价"), "SPOUTPRICE");
  amount(edtHi, "edtHi", QStringLiteral("库存上限"), "SPHI");
  amount(edtLow, "edtLow", QStringLiteral("库存下限"), "SPLOW");

  edtIMCode = new QLineEdit;
  edtIMCode->setObjectName(QStringLiteral("edtIMCode"));
  edtIMCode->setReadOnly(true);
  edtIMCode->setFocusPolicy(Qt::NoFocus);
  edtIMCode->setStyleSheet(QStringLiteral("QLineEdit { background: #e4e4e4; color: #404040; }"));
  add(QStringLiteral("拼音简码"), edtIMCode, QStringLiteral("IMCODE"));
  edtNote = new QLineEdit;
  edtNote->setObjectName(QStringLiteral("edtNote"));
  add(QStringLiteral("备注"), edtNote, QStringLiteral("SPNOTE"));
  for (QLineEdit* e : {edtCode, edtName, edtSn, edtKg, edtPinPai, edtColor, edtDw, edtInPrice,
                       edtOutPrice, edtHi, edtLow, edtIMCode, edtNote})
    e->setMinimumWidth(300);
  finishLayout();

  // The short code comes from goodsShortCode, and goodsOf reads this box back, so the saved imCode
  // is what the box shows.
  connect(edtName, &QLineEdit::textChanged, this,
          [this](const QString& name) { edtIMCode->setText(masterdata::goodsShortCode(name)); });
  connect(cbxAutoCode, &QCheckBox::clicked, this, &TfrmEditSp::autoCodeClicked);
  connect(btnModCode, &QPushButton::clicked, this, &TfrmEditSp::changeCode);
  connect(edtClass, &LookupField::chooseRequested, this, &TfrmEditSp::chooseClass);
}

// Stores the label under the column name as given; every caller passes an upper-case name, which
// labelOf matches by upper-casing its argument.
QLabel* TfrmEditSp::add(const QString& caption, QWidget* field, const QString& column) {
  QLabel* label = addField(caption, field);
  labels_.insert(column, label);
  return label;
}

// Trims and upper-cases the column; a column without a label gives null.
QLabel* TfrmEditSp::labelOf(const QString& column) const {
  return labels_.value(column.trimmed().toUpper(), nullptr);
}

// Wraps an edit in a holder with a dictionary button on its right and returns the holder for the
// form. The new button is handed back through the button argument.
QWidget* TfrmEditSp::withDictionary(QLineEdit* edit, QToolButton** button, int list,
                                    const char* name) {
  auto* holder = new QWidget;
  // An edit box with a button keeps its value for the next record.
  holder->setProperty("qmKeepOnClear", true);
  auto* h = new QHBoxLayout(holder);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  auto* b = new QToolButton;
  b->setObjectName(QLatin1String(name));
  b->setText(QStringLiteral("…"));
  b->setFocusPolicy(Qt::NoFocus);
  h->addWidget(edit, 1);
  h->addWidget(b);
  holder->setFocusProxy(edit);
  *button = b;
  // Opens the group list for the given dictionary and forwards its editDialogOpened as
  // chooserOpened. After the modal run, a non-empty FClassName replaces the edit's text, while an
  // empty one leaves the text as it was.
  connect(b, &QToolButton::clicked, this, [this, edit, list] {
    TfrmGroup group(dm(), this);
    connect(&group, &TfrmGroup::editDialogOpened, this, &TfrmEditSp::chooserOpened);
    group.prepare(list);
    emit chooserOpened(&group);
    runModal(group);
    if (!group.FClassName.isEmpty()) edit->setText(group.FClassName);
  });
  return holder;
}

void TfrmEditSp::applyGridTitles() {
  // Without an open caption source, the built-in captions stay.
  if (!captionSource_ || !captionSource_->isOpen()) return;
  for (auto it = labels_.constBegin(); it != labels_.constEnd(); ++it) {
    // Only the columns the page shows have a title of its own.
    if (!captionSource_->hasField(it.key()) || !captionSource_->isColumnVisible(it.key())) continue;
    const QString title = captionSource_->columnTitle(it.key());
    // An empty page title leaves the built-in caption.
    if (!title.isEmpty()) it.value()->setText(title);
  }
}

// Titles are applied on every show, before the base class handles the event, so they follow the
// page's current columns.
void TfrmEditSp::showEvent(QShowEvent* event) {
  applyGridTitles();
  TfrmBaseBaseInfoInput::showEvent(event);
}

bool TfrmEditSp::autoCodeTicked() const { return cbxAutoCode->isChecked(); }

// Runs for a new record: auto code follows AutoSpCode, the code-change button hides, and the state
// goes back to enabled.
void TfrmEditSp::PrepareNew() {
  cbxAutoCode->setEnabled(true);
  cbxAutoCode->setChecked(dm().settings().AutoSpCode);
  edtCode->setEnabled(!cbxAutoCode->isChecked());
  btnModCode->hide();
  cbbState->setCurrentIndex(cbbState->findText(kEnabled));
}

// When no code comes back, the failure text (if any) is shown and the form falls back to manual
// entry with the box unticked. The AutoSpCode setting is left as it was.
void TfrmEditSp::fillAutoCode() {
  if (!cbxAutoCode->isChecked()) return;
  QString failure;
  const QString code = masterdata::nextGoodsCode(dm(), &failure);
  if (code.isEmpty()) {
    if (!failure.isEmpty()) ShowInfo(failure);
    cbxAutoCode->setChecked(false);
    edtCode->setEnabled(true);
    edtCode->setFocus();
    return;
  }
  edtCode->setText(code);
  edtName->setFocus();
}

// Stores the tick as "1" or "0" under AutoSpCode, which the next PrepareNew reads; unticking also
// clears the code box.
void TfrmEditSp::autoCodeClicked(bool on) {
  dm().saveSetting(QStringLiteral("AutoSpCode"), on ? QStringLiteral("1") : QStringLiteral("0"));
  edtCode->setEnabled(!on);
  if (on)
    fillAutoCode();
  else
    edtCode->clear();
}

// The chooser is announced with chooserOpened before it runs modally, and its result fills the
// class field.
void TfrmEditSp::chooseClass() {
  TfrmClassSelect dialog(dm(), this);
  dialog.prepare(QStringLiteral("ZlSpClass"));
  emit chooserOpened(&dialog);
  runModal(dialog);
  showClassReference(edtClass, dialog.GetClass());
}

bool TfrmEditSp::LoadRecord(const QString& code) {
  std::optional<masterdata::Goods> g;
  QString classRef;
  try {
    g = masterdata::loadGoods(dm(), code.trimmed());
    if (g && g->classId != 0)
      classRef = masterdata::classReference(dm(), masterdata::ClassTable::Goods, g->classId);
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    return false;
  }
  if (!g) {
    ShowWarning(masterdata::kGoodsNoRows);
    return false;
  }
  // Prices are shown in the price format and the stock limits in the count format taken from the
  // settings.
  const NumberFormats formats = NumberFormats::fromSettings(dm().settings());
  const QString& price = formats.price;
  const QString& count = formats.count;
  edtCode->setText(g->code);
  edtName->setText(g->name);
  edtSn->setText(g->barcode);
  if (!showClassReference(edtClass, classRef)) edtClass->clear();
  // findText maps the flag to the right index whatever the item order.
  cbbState->setCurrentIndex(cbbState->findText(g->inUse ? kEnabled : kStopped));
  edtKg->setText(g->modelSize);
  edtPinPai->setText(g->brand);
  edtColor->setText(g->colour);
  edtDw->setText(g->unit);
  edtInPrice->setText(g->inPrice.format(price));
  edtOutPrice->setText(g->outPrice.format(price));
  edtHi->setText(g->high.format(count));
  edtLow->setText(g->low.format(count));
  edtNote->setText(g->note);
  edtIMCode->setText(g->imCode);
  cbxAutoCode->setChecked(false);
  cbxAutoCode->setEnabled(false);
  edtCode->setEnabled(false);
  // Unlike the trading-unit form, this form shows the button for every loaded record.
  btnModCode->show();
  edtName->setFocus();
  return true;
}

namespace {

// With withAmounts false, the prices and limits stay at their defaults, so the check cannot fail
// on a non-number. The saves pass true and can throw from amountOf.
masterdata::Goods goodsOf(const TfrmEditSp& d, bool withAmounts) {
  masterdata::Goods g;
  g.code = d.edtCode->text().trimmed();
  g.name = d.edtName->text().trimmed();
  g.barcode = d.edtSn->text().trimmed();
  g.classId = masterdata::classIdFromReference(d.edtClass->text()).value_or(0);
  g.inUse = d.cbbState->currentText() == kEnabled;
  g.modelSize = d.edtKg->text().trimmed();
  g.brand = d.edtPinPai->text().trimmed();
  g.colour = d.edtColor->text().trimmed();
  g.unit = d.edtDw->text().trimmed();
  g.note = d.edtNote->text().trimmed();
  g.imCode = d.edtIMCode->text().trimmed();
  if (withAmounts) {
    g.inPrice = amountOf(d.edtInPrice);
    g.outPrice = amountOf(d.edtOutPrice);
    g.high = amountOf(d.edtHi);
    g.low = amountOf(d.edtLow);
  }
  return g;
}

// Settings left empty keep SaveContext's own formats.
masterdata::SaveContext saveContextOf(data::Tdm& dm) {
  masterdata::SaveContext ctx;
  ctx.operatorName = dm.CurUserName();
  const Settings& s = dm.settings();
  if (!s.PriceSet.isEmpty()) ctx.priceFormat = s.PriceSet;
  if (!s.CountSet.isEmpty()) ctx.countFormat = s.CountSet;
  if (!s.MoneySet.isEmpty()) ctx.moneyFormat = s.MoneySet;
  return ctx;
}

}  // namespace

void TfrmEditSp::CheckInput() {
  const bool adding = FOpt == otAdd;
  const masterdata::EditMode mode =
      adding ? masterdata::EditMode::New : masterdata::EditMode::Change;
  std::optional<masterdata::InputProblem> problem;
  try {
    // An engine failure during the check is shown and ends the save with SilentAbort.
    problem = masterdata::checkGoods(dm(), goodsOf(*this, false), mode, dm().settings(),
                                     adding && autoCodeTicked());
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    throw SilentAbort();
  }
  // Maps the problem's field to the widget to focus; any other field gives null.
  auto focusOf = [this](const QString& field) -> QWidget* {
    if (field == QLatin1String("SPCODE")) return edtCode;
    if (field == QLatin1String("SPNAME")) return edtName;
    if (field == QLatin1String("CLASSID")) return edtClass;
    if (field == QLatin1String("SPKG")) return edtKg;
    return nullptr;
  };
  // The empty fields come first, then the state, then the duplicates.
  const bool emptyField = problem && (problem->message == masterdata::kGoodsCodeEmpty ||
                                      problem->message == masterdata::kGoodsNameEmpty ||
                                      problem->message == masterdata::kGoodsClassEmpty);
  if (emptyField) RefuseInput(problem->message, focusOf(problem->field));
  if (cbbState->currentText().trimmed().isEmpty())
    RefuseInput(masterdata::kGoodsStateEmpty, cbbState);
  const NumberFormats formats = NumberFormats::fromSettings(dm().settings());
  const QString zeroPrice = Money().format(formats.price);
  const QString zeroCount = Money().format(formats.count);
  // Blank prices and limits are filled with zero in the configured format, that is Money()
  // formatted with the price or count format. This happens before the duplicate check, so the
  // boxes show zero even when that check refuses.
  for (QLineEdit* e : {edtInPrice, edtOutPrice})
    if (e->text().trimmed().isEmpty()) e->setText(zeroPrice);
  for (QLineEdit* e : {edtHi, edtLow})
    if (e->text().trimmed().isEmpty()) e->setText(zeroCount);
  if (problem) RefuseInput(problem->message, focusOf(problem->field));
  // Stopping a product needs a yes; answering no throws SilentAbort.
  if (cbbState->currentText() == kStopped && !AskYesNo(masterdata::kGoodsAskStop))
    throw SilentAbort();
}

bool TfrmEditSp::SaveNewRecord() {
  try {
    // insertGoods returns the stored code, which with auto code ticked can be a freshly allocated
    // one.
    lastSavedCode_ =
        masterdata::insertGoods(dm(), goodsOf(*this, true), saveContextOf(dm()), autoCodeTicked());
  } catch (const std::exception& e) {
    ShowWarning(QStringLiteral("提示：") + errorText(e));
    return false;
  }
  return true;
}

bool TfrmEditSp::SaveChangedRecord() {
  try {
    // The key comes from the code box, which LoadRecord disabled, so it is the loaded code. A
    // false return means no row matched it.
    if (!masterdata::updateGoods(dm(), goodsOf(*this, true), saveContextOf(dm()))) {
      ShowWarning(QStringLiteral("提示：") + masterdata::kGoodsNoRows);
      return false;
    }
  } catch (const std::exception& e) {
    ShowWarning(QStringLiteral("提示：") + errorText(e));
    return false;
  }
  return true;
}

void TfrmEditSp::changeCode() {
  // The old code is read from the code box, which holds the loaded code.
  const QString oldCode = edtCode->text().trimmed();
  const QString newCode =
      InputText(masterdata::kCodeChangeCaption, masterdata::kCodeChangePrompt).trimmed();
  if (newCode.isEmpty()) return;
  masterdata::CodeChangeOutcome outcome;
  try {
    outcome = masterdata::changeGoodsCode(dm(), oldCode, newCode);
  } catch (const std::exception& e) {
    ShowInfo(masterdata::kCodeChangeFailedPrefix + errorText(e));
    return;
  }
  if (outcome == masterdata::CodeChangeOutcome::NewCodeExists) {
    ShowWarning(masterdata::kCodeExists);
    return;
  }
  // Outcomes other than Changed and NewCodeExists end without a message.
  if (outcome != masterdata::CodeChangeOutcome::Changed) return;
  edtCode->setText(newCode);
  ShowInfo(masterdata::kGoodsCodeChanged);
  accept();  // the page reloads its list
}

}  // namespace qm::ui
