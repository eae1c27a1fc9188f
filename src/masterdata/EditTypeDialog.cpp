/*
 * Edits one dictionary entry through the base dialog's new and change flow. setEntry stores the id
 * and trimmed text that LoadRecord shows, and CheckInput refuses a name the dictionary check
 * rejects. The two saves add a name to list FType or rename entry entryId_, and a store exception
 * becomes a warning and a false return. Each successful save emits entrySaved.
 */
#include "masterdata/EditTypeDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/data/Tdm.h"
#include "engine/masterdata/Dictionaries.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

TfrmEditType::TfrmEditType(data::Tdm& dm, QWidget* parent) : TfrmBaseBaseInfoInput(dm, parent) {
  setObjectName(QStringLiteral("frmEditType"));
  // The entry has no code of its own.
  lblCode->hide();
  edtCode->hide();
  edtName = new QLineEdit;
  edtName->setObjectName(QStringLiteral("edtName"));
  edtName->setMinimumWidth(260);
  addField(QStringLiteral("输入名称"), edtName);
  // Enter in the name saves instead of moving on.
  FormBehaviour::keepEnter(edtName);
  edtName->installEventFilter(this);
  finishLayout();
  edtName->setFocus();
}

void TfrmEditType::setEntry(std::int64_t id, const QString& text) {
  entryId_ = id;
  entryText_ = text.trimmed();
}

// The text comes from setEntry, not from the code argument, so setEntry must run before EditRecord
// or the box starts empty.
bool TfrmEditType::LoadRecord(const QString&) {
  edtName->setText(entryText_);
  edtName->setFocus();
  return true;
}

void TfrmEditType::CheckInput() {
  if (auto problem = masterdata::checkDictionaryEntry(edtName->text()))
    RefuseInput(problem->message, edtName);
}

bool TfrmEditType::SaveNewRecord() {
  try {
    masterdata::addDictionaryEntry(dm(), FType, edtName->text().trimmed());
  } catch (const std::exception& e) {
    ShowWarning(QStringLiteral("提示：") + errorText(e));
    return false;
  }
  emit entrySaved();
  edtName->setFocus();
  return true;
}

bool TfrmEditType::SaveChangedRecord() {
  try {
    masterdata::renameDictionaryEntry(dm(), entryId_, edtName->text().trimmed());
  } catch (const std::exception& e) {
    ShowWarning(QStringLiteral("提示：") + errorText(e));
    return false;
  }
  emit entrySaved();
  return true;
}

bool TfrmEditType::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtName && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      if (btnSave->isEnabled()) btnSaveClick();
      // The key is consumed even when saving is disabled, so Enter never reaches the default
      // button or moves focus on.
      return true;
    }
  }
  return TfrmBaseBaseInfoInput::eventFilter(watched, event);
}

}  // namespace qm::ui
