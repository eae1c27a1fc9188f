#pragma once
// The input dialogs of master data and single-line money bills.
//
// TfrmBaseInput is the bare dialog: the code box edtCode ("编码") on top, the
// concrete dialog's fields below it (addField), the buttons btnAdd
// "新增(&A)", btnSave "保存(&S)" and btnClose "关闭(&C)" at the bottom; fixed
// size, light lilac background.
//
// TfrmBaseBaseInfoInput adds the three modes (otAdd, otEdit, otView), the
// save sequence with its messages and the automatic codes. A concrete dialog
// fills in:
//
//   class TfrmEditBank : public TfrmBaseBaseInfoInput {
//    public:
//     TfrmEditBank(data::Tdm& dm, QWidget* parent)
//         : TfrmBaseBaseInfoInput(dm, parent) {
//       setObjectName("frmEditBank");            // the form name
//       lblCode->setText("帐户编码");
//       edtName = new QLineEdit; edtName->setObjectName("edtName");
//       addField("帐户名称", edtName);
//       finishLayout();                           // after the last field
//     }
//    protected:
//     void PrepareNew() override { cbbState->setCurrentIndex(0); }   // defaults
//     bool LoadRecord(const QString& code) override;  // fill; false: not shown
//     void CheckInput() override {
//       if (edtName->text().trimmed().isEmpty())
//         RefuseInput("帐户名称不能为空。", edtName);   // warning, focus, abort
//     }
//     bool SaveNewRecord() override;      // one engine call; false after own message
//     bool SaveChangedRecord() override;
//   };
//
//   TfrmEditBank dlg(dm, this);
//   dlg.AddRecord();            // or EditRecord(code) / ViewRecord(code)
//
// AddRecord, EditRecord and ViewRecord set the mode and show the dialog
// modally through runModal(), which tests replace with a driver
// (ModalDriverGuard) so that nothing blocks.

#include <QString>
#include <exception>
#include <functional>

#include "ui/FormBase.h"

class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

// The modes of an input dialog.
enum TOpType { otAdd = 0, otEdit = 1, otView = 2 };

// The background of the input dialogs: Delphi colour value 15130333
// ($00E6DEDD, blue-green-red) is red 221, green 222, blue 230.
inline constexpr unsigned kInputDialogColor = 15130333;

// ---- routines over a whole window ----

// Empties the input controls of `window`: every plain line edit and every
// text/plain-text edit is cleared, every date (and date-time) editor is set
// to today. Combo boxes (also editable ones), spin boxes, check boxes and
// lookup fields (edit boxes with a button) keep their values. A control
// (and everything inside it) with the property "qmKeepOnClear" set to true
// is left alone.
void ClearInputs(QWidget* window);
// Disables every control of `window` except the buttons named btnClose and
// btnPrint (names compared without regard to case); labels are disabled too.
void SetViewOnly(QWidget* window);

// ---- showing a dialog modally ----

// Shows `dialog` modally (exec) and returns its result. While a driver is
// installed (tests), the dialog is shown without a modal loop, the driver is
// called with it, and the dialog is closed when the driver leaves it open;
// the result is then the dialog's result().
int runModal(QDialog& dialog);

using ModalDriver = std::function<void(QDialog&)>;
// Installs `driver` for its lifetime (drivers nest; the innermost answers).
class ModalDriverGuard {
 public:
  explicit ModalDriverGuard(ModalDriver driver);
  ~ModalDriverGuard();
  ModalDriverGuard(const ModalDriverGuard&) = delete;
  ModalDriverGuard& operator=(const ModalDriverGuard&) = delete;

 private:
  ModalDriver previous_;
};

// ---- the bare input dialog ----

class TfrmBaseInput : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmBaseInput(QWidget* parent = nullptr);

  // The code box (initial focus), its label and the three buttons.
  QLabel* lblCode;
  QLineEdit* edtCode;
  QPushButton* btnAdd;
  QPushButton* btnSave;
  QPushButton* btnClose;

  // Adds a labelled row under the code box; returns the label (the dialogs
  // that follow a page's grid titles change it). `field` may be a layout
  // holder widget (a box with a button beside it, …).
  QLabel* addField(const QString& caption, QWidget* field);
  // Adds a row without a label (a check box, a note).
  void addRow(QWidget* widget);
  // A button beside the three standard ones, left of them (a print button),
  // or just before `before` ("审核" before "关闭").
  void addButton(QPushButton* button, QPushButton* before = nullptr);
  // The form of the rows, for dialogs that need more than addField.
  QFormLayout* form() const { return form_; }
  // Fixes the size of the window to fit its rows; call once after the last
  // row was added (later rows make it grow again on the next call).
  void finishLayout();

 private:
  QVBoxLayout* outer_;
  QFormLayout* form_;
  QHBoxLayout* buttons_;
};

// ---- the input dialog with modes and the save sequence ----

// Thrown by RefuseInput to end a save without a further message.
class SilentAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "silent abort"; }
};

class TfrmBaseBaseInfoInput : public TfrmBaseInput {
  Q_OBJECT
 public:
  TfrmBaseBaseInfoInput(data::Tdm& dm, QWidget* parent = nullptr);

  // The mode (FOpt).
  TOpType FOpt = otAdd;
  TOpType opt() const { return FOpt; }
  data::Tdm& dm() const { return dm_; }
  // Records saved since the dialog was made (a new-record loop saves
  // several). "关闭" accepts the dialog when any was saved, so the caller
  // knows to reload its list.
  int savedRecords() const { return saved_; }

  // New record: mode otAdd, caption "新增记录", inputs emptied, PrepareNew,
  // automatic code; shows the dialog modally and returns its result.
  int AddRecord();
  // Change: mode otEdit, btnAdd disabled, caption "修改记录", LoadRecord;
  // shows the dialog modally. When LoadRecord fails the dialog is not shown
  // and the result is Rejected.
  int EditRecord(const QString& ACode);
  // View: LoadRecord, everything disabled but btnClose/btnPrint (SetViewOnly),
  // mode otView, caption "查看记录"; shows the dialog modally.
  int ViewRecord(const QString& ACode);

  // The same steps without showing (tests, and callers that show the
  // dialog themselves).
  void prepareAdd();
  bool prepareEdit(const QString& ACode);
  bool prepareView(const QString& ACode);

 public slots:
  // "新增": mode otAdd, caption "新增记录", inputs emptied, PrepareNew, focus
  // on the code box, btnSave enabled, btnAdd disabled, automatic code.
  void btnAddClick();
  // "保存": CheckInput, then SaveNewRecord (information
  // "保存成功，可继续录入下笔记录。" and "新增") or SaveChangedRecord
  // (information "保存成功，即将关闭该窗口。" and close, result Accepted).
  // An exception: "保存失败，错误信息：…" / "修改失败，错误信息：…". In view
  // mode: "保存失败，不是新增或修改状态。". Returns whether a record was
  // saved.
  bool btnSaveClick();
  // "关闭".
  void btnCloseClick();

 protected:
  // Defaults of a new record, after the inputs were emptied (each AddRecord
  // and each "新增"). Base: nothing.
  virtual void PrepareNew() {}
  // Fills the dialog with the record `code` for change or view; shows its
  // own message and returns false when it cannot. Base: true.
  virtual bool LoadRecord(const QString& code) { return true; }
  // First step of every save: on a fault call RefuseInput. Base: nothing.
  virtual void CheckInput() {}
  // Insert / update: one engine call each; return false after reporting
  // their own failure. An exception escaping them is reported by the save
  // sequence. Base: true.
  virtual bool SaveNewRecord() { return true; }
  virtual bool SaveChangedRecord() { return true; }

  // After a save: a new record says "保存成功，可继续录入下笔记录。" and
  // starts the next new record; a change says "保存成功，即将关闭该窗口。"
  // and closes (Accepted). Dialogs whose records are drafts to audit say
  // their own and stay.
  virtual void RecordSaved(bool adding);

  // Warning box `text`, focus (and select) `focus`, then ends the save
  // silently (throws SilentAbort).
  [[noreturn]] void RefuseInput(const QString& text, QWidget* focus = nullptr);

  // The automatic code of this dialog for a new record: by the form name
  // (objectName, compared without regard to case) frmEditSp with AutoSpCode
  // → GetAutoCode("ZlSpInfo", "SpCode", "S"), frmEditCustom with
  // AutoCusCode → ("ZlCustom", "CusCode", "K"), frmEditEmployee with
  // AutoEmpCode → ("ZlEmployee", "EmpCode", "E"); otherwise nothing. Goes
  // into edtCode when one is found.
  virtual void fillAutoCode();

 private:
  void enterAddMode();
  data::Tdm& dm_;
  int saved_ = 0;
};

}  // namespace qm::ui
