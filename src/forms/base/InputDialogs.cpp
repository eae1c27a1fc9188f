/*
 * Helpers and base dialogs for record input windows. Window-wide routines clear the inputs or
 * disable the controls. runModal shows a dialog with exec(), or through a ModalDriver installed by
 * a scoped ModalDriverGuard that restores the previous driver. TfrmBaseInput builds a fixed-size
 * form with a code row and Add, Save and Close buttons; subclasses add rows and then call
 * finishLayout. TfrmBaseBaseInfoInput adds add, edit and view modes. Save runs CheckInput and then
 * SaveNewRecord or SaveChangedRecord; RefuseInput aborts a save with SilentAbort, which the save
 * sequence catches without a second message.
 */
#include "forms/base/InputDialogs.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "forms/base/AutoCode.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

// A widget, or any ancestor below the window, with this property true is left alone by
// ClearInputs.
const char* const kKeepOnClear = "qmKeepOnClear";

// A Delphi colour value ($00BBGGRR) as a Qt colour.
QColor fromDelphiColor(unsigned value) {
  // Red is the low byte: 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

// Whether `w` lies inside (or is) a control that keeps its value, up to
// `window`.
bool keepsValue(const QWidget* w, const QWidget* window) {
  // The walk stops before `window`, so the property set on the window itself is not checked.
  for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
    if (p->property(kKeepOnClear).toBool()) return true;
    // The line edit inside a combo box or a spin box belongs to that control.
    if (p != w && (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)))
      return true;
  }
  return false;
}

// One driver shared by the process; it is empty until a guard installs one, and runModal then
// falls back to exec().
ModalDriver& currentDriver() {
  static ModalDriver driver;
  return driver;
}

}  // namespace

// ---- routines over a whole window ----

void ClearInputs(QWidget* window) {
  if (!window) return;
  // Date and date-time edits are reset to today, not emptied; their inner line edits are skipped
  // because keepsValue treats them as part of a spin box.
  const QDate today = QDate::currentDate();
  // findChildren is recursive, so inputs inside nested containers are reached too.
  const auto widgets = window->findChildren<QWidget*>();
  for (QWidget* w : widgets) {
    if (keepsValue(w, window)) continue;
    if (auto* date = qobject_cast<QDateTimeEdit*>(w)) {
      date->setDate(today);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      edit->clear();
    } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
      text->clear();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
      plain->clear();
    }
  }
}

void SetViewOnly(QWidget* window) {
  if (!window) return;
  const auto widgets = window->findChildren<QWidget*>();
  for (QWidget* w : widgets) {
    const QString name = w->objectName();
    // Close and Print (any case) stay enabled, so a view-only window can still be printed and
    // closed.
    if (name.compare(QLatin1String("btnClose"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("btnPrint"), Qt::CaseInsensitive) == 0)
      continue;
    // Only the controls themselves: disabling a container would take the
    // close button with it.
    const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                         qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                         qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                         qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractSlider*>(w) ||
                         qobject_cast<QLabel*>(w);
    // Labels are disabled as well, so they appear greyed with the inputs.
    if (control) w->setEnabled(false);
  }
}

// ---- showing a dialog modally ----

int runModal(QDialog& dialog) {
  // The driver is copied, so a guard that changes the driver while this dialog runs does not
  // affect this call.
  ModalDriver driver = currentDriver();
  if (!driver) return dialog.exec();
  // Preset to Rejected, so a driver that only hides the dialog yields Rejected.
  dialog.setResult(QDialog::Rejected);
  dialog.show();
  driver(dialog);
  // A dialog still open after the driver returns counts as rejected.
  if (dialog.isVisible()) dialog.reject();
  return dialog.result();
}

// The previous driver is saved and the destructor restores it, so nested guards unwind in reverse
// order.
ModalDriverGuard::ModalDriverGuard(ModalDriver driver) : previous_(currentDriver()) {
  currentDriver() = std::move(driver);
}

ModalDriverGuard::~ModalDriverGuard() { currentDriver() = std::move(previous_); }

// ---- the bare input dialog ----

TfrmBaseInput::TfrmBaseInput(QWidget* parent) : TfrmBase(parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, fromDelphiColor(kInputDialogColor));
  setPalette(pal);
  setAutoFillBackground(true);

  outer_ = new QVBoxLayout(this);
  // The dialog takes the layout's size hint and cannot be resized by the user.
  outer_->setSizeConstraint(QLayout::SetFixedSize);
  form_ = new QFormLayout;
  form_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  outer_->addLayout(form_);

  lblCode = new QLabel(QStringLiteral("编码"));
  lblCode->setObjectName(QStringLiteral("lblCode"));
  edtCode = new QLineEdit;
  edtCode->setObjectName(QStringLiteral("edtCode"));
  edtCode->setMinimumWidth(260);
  lblCode->setBuddy(edtCode);
  form_->addRow(lblCode, edtCode);

  outer_->addSpacing(8);
  buttons_ = new QHBoxLayout;
  buttons_->addStretch(1);
  btnAdd = new QPushButton(QStringLiteral("新增(&A)"));
  btnAdd->setObjectName(QStringLiteral("btnAdd"));
  btnSave = new QPushButton(QStringLiteral("保存(&S)"));
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnClose = new QPushButton(QStringLiteral("关闭(&C)"));
  btnClose->setObjectName(QStringLiteral("btnClose"));
  for (QPushButton* b : {btnAdd, btnSave, btnClose}) {
    // Without auto-default, Enter in a field does not click a button.
    b->setAutoDefault(false);
    buttons_->addWidget(b);
  }
  outer_->addLayout(buttons_);
  edtCode->setFocus();
}

QLabel* TfrmBaseInput::addField(const QString& caption, QWidget* field) {
  auto* label = new QLabel(caption);
  label->setBuddy(field);
  form_->addRow(label, field);
  return label;
}

void TfrmBaseInput::addRow(QWidget* widget) { form_->addRow(widget); }

void TfrmBaseInput::addButton(QPushButton* button, QPushButton* before) {
  button->setAutoDefault(false);
  const int at = before ? buttons_->indexOf(before) : -1;
  // A missing or null `before` puts the button at index 1, right after the stretch, which is left
  // of Add.
  buttons_->insertWidget(at >= 0 ? at : 1, button);
}

void TfrmBaseInput::finishLayout() {
  // The tab order follows the rows, then the buttons.
  QWidget* previous = nullptr;
  for (int r = 0; r < form_->rowCount(); ++r) {
    QLayoutItem* item = form_->itemAt(r, QFormLayout::FieldRole);
    // Widgets added with addRow span the whole row and sit in the spanning role, not the field
    // role.
    if (!item) item = form_->itemAt(r, QFormLayout::SpanningRole);
    QWidget* w = item ? item->widget() : nullptr;
    // Rows that cannot take focus are left out of the chain, unless they have a focus proxy.
    if (!w || (w->focusPolicy() == Qt::NoFocus && !w->focusProxy())) continue;
    if (previous) setTabOrder(previous, w);
    previous = w;
  }
  // Only the three built-in buttons are chained; buttons from addButton keep Qt's default tab
  // order.
  if (previous) setTabOrder(previous, btnAdd);
  setTabOrder(btnAdd, btnSave);
  setTabOrder(btnSave, btnClose);
  adjustSize();
}

// ---- the input dialog with modes and the save sequence ----

TfrmBaseBaseInfoInput::TfrmBaseBaseInfoInput(data::Tdm& dm, QWidget* parent)
    : TfrmBaseInput(parent), dm_(dm) {
  btnAdd->setEnabled(false);
  connect(btnAdd, &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::btnAddClick);
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnClose, &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::btnCloseClick);
}

void TfrmBaseBaseInfoInput::enterAddMode() {
  FOpt = otAdd;
  setWindowTitle(QStringLiteral("新增记录"));
  ClearInputs(this);
  PrepareNew();
  // Focus goes to the code only when it is shown and enabled; setFocus on a hidden or disabled
  // edit would do nothing useful.
  if (edtCode->isVisibleTo(this) && edtCode->isEnabled()) edtCode->setFocus();
  btnSave->setEnabled(true);
  btnAdd->setEnabled(false);
  // Filled after ClearInputs, which would otherwise empty the generated code again.
  fillAutoCode();
}

void TfrmBaseBaseInfoInput::prepareAdd() { enterAddMode(); }

bool TfrmBaseBaseInfoInput::prepareEdit(const QString& ACode) {
  FOpt = otEdit;
  btnAdd->setEnabled(false);
  setWindowTitle(QStringLiteral("修改记录"));
  // When LoadRecord fails, EditRecord returns Rejected without showing the dialog.
  return LoadRecord(ACode);
}

bool TfrmBaseBaseInfoInput::prepareView(const QString& ACode) {
  FOpt = otView;
  setWindowTitle(QStringLiteral("查看记录"));
  const bool loaded = LoadRecord(ACode);
  // Disabled after loading, so the loaded values stay visible in greyed controls while Close stays
  // usable.
  SetViewOnly(this);
  return loaded;
}

int TfrmBaseBaseInfoInput::AddRecord() {
  prepareAdd();
  return runModal(*this);
}

int TfrmBaseBaseInfoInput::EditRecord(const QString& ACode) {
  if (!prepareEdit(ACode)) return QDialog::Rejected;
  return runModal(*this);
}

int TfrmBaseBaseInfoInput::ViewRecord(const QString& ACode) {
  if (!prepareView(ACode)) return QDialog::Rejected;
  return runModal(*this);
}

void TfrmBaseBaseInfoInput::btnAddClick() { enterAddMode(); }

bool TfrmBaseBaseInfoInput::btnSaveClick() {
  const bool adding = FOpt == otAdd;
  const QString failure =
      adding ? QStringLiteral("保存失败，错误信息：") : QStringLiteral("修改失败，错误信息：");
  bool saved = false;
  try {
    // The subclass check runs before the view-mode test, so a refusal from CheckInput can come
    // first even in view mode.
    CheckInput();
    if (FOpt == otView) {
      ShowError(QStringLiteral("保存失败，不是新增或修改状态。"));
      return false;
    }
    saved = adding ? SaveNewRecord() : SaveChangedRecord();
  } catch (const SilentAbort&) {
    return false;
  } catch (const std::exception& e) {
    ShowError(failure + errorText(e));
    return false;
  }
  if (!saved) return false;
  // Counting saves lets Close report Accepted once anything was saved.
  ++saved_;
  RecordSaved(adding);
  return true;
}

void TfrmBaseBaseInfoInput::RecordSaved(bool adding) {
  // After an add the dialog stays open in a fresh add mode for the next record; after an edit it
  // closes as accepted.
  if (adding) {
    ShowInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
    enterAddMode();
  } else {
    ShowInfo(QStringLiteral("保存成功，即将关闭该窗口。"));
    accept();
  }
}

void TfrmBaseBaseInfoInput::btnCloseClick() {
  if (saved_ > 0)
    accept();  // the caller reloads its list
  else
    reject();
}

void TfrmBaseBaseInfoInput::RefuseInput(const QString& text, QWidget* focus) {
  ShowWarning(text);
  if (focus && focus->isEnabled()) {
    focus->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) edit->selectAll();
    // The popup opens only when the dialog is already shown.
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && isVisible()) combo->showPopup();
  }
  // The throw ends the save sequence through btnSaveClick's SilentAbort handler; called from
  // anywhere else, it reaches that caller.
  throw SilentAbort();
}

void TfrmBaseBaseInfoInput::fillAutoCode() {
  const QString form = objectName();
  const Settings& s = dm_.settings();
  QString code;
  auto is = [&](const char* name) {
    return form.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
  };
  // The form is chosen by its object name in any case, and only when that form's auto-code setting
  // is on; other forms get no code.
  if (is("frmEditSp") && s.AutoSpCode)
    code =
        GetAutoCode(dm_, QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), QStringLiteral("S"));
  else if (is("frmEditCustom") && s.AutoCusCode)
    code = GetAutoCode(dm_, QStringLiteral("ZlCustom"), QStringLiteral("CusCode"),
                       QStringLiteral("K"));
  else if (is("frmEditEmployee") && s.AutoEmpCode)
    code = GetAutoCode(dm_, QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"),
                       QStringLiteral("E"));
  // An empty code leaves the cleared field as it is.
  if (!code.isEmpty()) edtCode->setText(code);
}

}  // namespace qm::ui
